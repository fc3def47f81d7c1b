/*
 * Wraps a file that may own its name on disk. A file made by CreateCVLTempFile gets a generated
 * temporary name and is marked as owner, and that file is closed and unlinked when the object is
 * destroyed or re-initialized with another name. The create-temp and create-from overrides are
 * refused; GenerateTempFile only produces a name.
 */
#include "CVLTempFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

CVLTempFile::CVLTempFile() = default;

CVLTempFile::CVLTempFile(const CVLString& name)
    : CVLFile(name)
{
}

CVLTempFile::~CVLTempFile()
{
    RemoveCreatedTempFileIfNeeded();
}

void CVLTempFile::Initialize(const CVLString& name)
{
    // The owned file is removed before the name changes, because the removal unlinks whatever
    // m_Name holds.
    RemoveCreatedTempFileIfNeeded();
    CVLFile::Initialize(name);
}

bool CVLTempFile::CreateTempFile(const CVLString&)
{
    return false;
}

bool CVLTempFile::CreateTempFile(const CVLString*)
{
    return false;
}

bool CVLTempFile::IsMemFile() const
{
    return false;
}

bool CVLTempFile::IsSubFile() const
{
    return false;
}

bool CVLTempFile::CreateFromMemFile(CVLMemFile&, unsigned*)
{
    return false;
}

bool CVLTempFile::CreateFromFile(CVLFile&, unsigned*)
{
    return false;
}

void CVLTempFile::RemoveCreatedTempFileIfNeeded()
{
    if (!m_OwnsFile)
        return;
    Close();
    if (unlink(m_Name.GetBufferPtr()) != 0)
        SetError(kFileError_System);
    // The flag is cleared even when unlink fails, so a later call does not try again and set the
    // error a second time.
    m_OwnsFile = false;
}

std::unique_ptr<CVLTempFile> CVLTempFile::CreateCVLTempFile(CVLString* error)
{
    CVLString name;
    if (!GetTempFilename(name, CVLString())) {
        // The message comes from errno as the failed name lookup left it.
        if (error)
            *error = strerror(errno);
        return nullptr;
    }
    std::unique_ptr<CVLTempFile> file(new CVLTempFile(name));
    // Only files made here are owned; a CVLTempFile built straight from a name is never unlinked.
    file->m_OwnsFile = true;
    return file;
}

bool CVLTempFile::GenerateTempFile(CVLString& name, CVLString* error)
{
    if (!GetTempFilename(name, CVLString())) {
        if (error)
            *error = strerror(errno);
        return false;
    }
    return true;
}
