#pragma once

#include "CVLString.h"

// Opening URLs and files with the applications the desktop associates with them, and
// finding the executable inside an application bundle. On Linux the desktop's opener
// (xdg-open) does the work, on macOS the system's `open`; a failure is returned as false,
// with the system's text in *message when message is not null, and logged to syslog.

// A target that begins with a known scheme is opened as a URL, anything else as a file path.
bool MVLaunchAssociatedApplication(const CVLString& target, CVLString* message);
bool MVEditWithAssociatedApplication(const CVLString& target, CVLString* message);
// Opens the non-empty documents, in order, with the given application.
bool MVLaunchApplicationWithDocuments(const CVLString& application, const CVLString& document, CVLString* message);
bool MVLaunchApplicationWithDocuments(const CVLString& application, const CVLString& document1,
                                      const CVLString& document2, CVLString* message);
bool MVLaunchApplicationWithDocuments(const CVLString& application, const CVLString& document1,
                                      const CVLString& document2, const CVLString& document3, CVLString* message);

// The executable a bundle names: CFBundleExecutable from Contents/Info.plist, else the
// bundle's folder name without ".app". False when the bundle folder has no usable name.
bool MVGetBundleExecutableName(const CVLString& bundlePath, CVLString& name);

// When path is an application bundle (a folder ending in ".app") whose named executable exists,
// replaces it by that executable ("Contents/MacOS/" and the name the bundle gives); anything
// else, a bundle without its executable included, is left alone.
void MVResolveBundleExecutable(CVLString& path);

// Where the failure lines go: the system log, unless a sink has been set (tests read the lines
// there). nullptr restores the system log. Not locked: set it while no launch runs.
using MVSystemLogSink = void (*)(int priority, const char* line);
void MVSetSystemLogSink(MVSystemLogSink sink);
// Writes one line there (syslog priority, e.g. LOG_WARNING), control characters made visible.
void MVWriteSystemLogLine(int priority, const CVLString& line);

// The program used as the desktop opener, looked up on PATH (tests put a stand-in first there).
const char* MVGetDesktopOpener();
