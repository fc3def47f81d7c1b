# Run at install time (install(SCRIPT)), when the final prefix is known: writes the desktop
# entries with the installed program's full path in their Exec lines, so that a desktop finds
# the program whether or not its folder is on the session's PATH, and installs them.
# Set before: VL_DESKTOP_TEMPLATES (the .desktop.in files), VL_BINDIR, VL_DATADIR (absolute, or
# relative to the prefix), VL_STAGING_DIR (a build folder to write the entries into).

foreach(dir VL_BINDIR VL_DATADIR)
    if(NOT IS_ABSOLUTE "${${dir}}")
        set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
    endif()
endforeach()
set(program "${VL_BINDIR}/vlurlredirector")

if(program MATCHES "[\n\r]")
    message(FATAL_ERROR "A desktop entry cannot name a program whose path holds a line break: ${program}")
endif()
# An Exec argument with a reserved character is double-quoted, and inside the quotes \ " ` $ get
# a backslash; the value as a whole then doubles every backslash, and % is a field code's sign.
set(exec "${program}")
if(exec MATCHES "[] \t\"'\\\\><~|&;$*?#()`[]")
    string(REPLACE "\\" "\\\\" exec "${exec}")
    string(REPLACE "\"" "\\\"" exec "${exec}")
    string(REPLACE "`" "\\`" exec "${exec}")
    string(REPLACE "$" "\\$" exec "${exec}")
    set(exec "\"${exec}\"")
    string(REPLACE "\\" "\\\\" exec "${exec}")
endif()
string(REPLACE "%" "%%" exec "${exec}")

set(entries "")
foreach(template IN LISTS VL_DESKTOP_TEMPLATES)
    get_filename_component(name "${template}" NAME)
    string(REGEX REPLACE "\\.in$" "" name "${name}")
    file(READ "${template}" text)
    string(REPLACE "@VL_EXEC@" "${exec}" text "${text}")
    file(WRITE "${VL_STAGING_DIR}/${name}" "${text}")
    list(APPEND entries "${VL_STAGING_DIR}/${name}")
endforeach()
# file(INSTALL) honours DESTDIR and records the files in the install manifest.
file(INSTALL DESTINATION "${VL_DATADIR}/applications" TYPE FILE PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     FILES ${entries})
