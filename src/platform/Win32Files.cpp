#include "platform/Win32Files.h"

#include "platform/MemoryFiles.h"
#include "platform/TemporaryFiles.h"
#include "platform/Win32Shell.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

BOOL CreateDirectoryA(const char* path, SECURITY_ATTRIBUTES*)
{
    if (!path)
        return FALSE;
    return mkdir(plat::NativePath(path).c_str(), 0777) == 0 ? TRUE : FALSE;
}

BOOL DeleteFileA(const char* path)
{
    if (!path)
        return FALSE;
    return unlink(plat::NativePath(path).c_str()) == 0 ? TRUE : FALSE;
}

namespace plat {

ssize_t (*g_pSystemWrite)(int fd, const void* bytes, size_t size) = write;

namespace {

int RenameNoReplace(const char* from, const char* to)
{
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

} // namespace

int (*g_pSystemRenameNoReplace)(const char* from, const char* to) = RenameNoReplace;

void IgnoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

namespace {

// 0 once every byte is written, else why not. A write that takes no byte
// sets no error number of its own: it is an input/output error, never a
// success with a stale or zero errno.
int WriteAll(int fd, const unsigned char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t written = g_pSystemWrite(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno != 0 ? errno : EIO;
        if (written == 0)
            return EIO;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

// Tells the failure: errno and, when asked, its place. Always false.
bool Failed(int cause, const std::string& file, FileFailure* failure)
{
    if (failure) {
        failure->cause = cause;
        failure->file = file;
    }
    errno = cause;
    return false;
}

// The clean-up after a failure: the temporary file goes, and the failure
// told is the one that stopped the replacement, not the clean-up's own.
bool RemoveTemporary(const std::string& temporary, int cause, const std::string& file, FileFailure* failure)
{
    unlink(temporary.c_str());
    return Failed(cause, file, failure);
}

// Fills a temporary file of this writer's own beside target with the bytes,
// flushed to disk and closed. On failure it is removed again and the
// failure told.
bool WriteTemporary(const std::string& target, const void* data, size_t size, std::string* temporary,
                    FileFailure* failure)
{
    const int fd = CreateTemporaryFile(target, temporary);
    if (fd < 0)
        return Failed(errno, *temporary, failure);
    int cause = WriteAll(fd, static_cast<const unsigned char*>(data), size);
    cause = fsync(fd) != 0 && cause == 0 ? errno : cause;
    cause = close(fd) != 0 && cause == 0 ? errno : cause;
    if (cause != 0)
        return RemoveTemporary(*temporary, cause, *temporary, failure);
    return true;
}

// Gives the temporary file target's name unless something has that name
// already: 0 once placed, else why not (EEXIST when the name is taken). A
// file system that cannot rename without replacing gets a second link to
// the file instead, which fails just the same on a name taken, and the
// temporary name is dropped once the link is made.
int PlaceNew(const std::string& temporary, const std::string& target)
{
    if (g_pSystemRenameNoReplace(temporary.c_str(), target.c_str()) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (link(temporary.c_str(), target.c_str()) != 0)
        return errno;
    unlink(temporary.c_str());
    return 0;
}

} // namespace

bool ReplaceFileWhole(const char* path, const void* data, size_t size, FileFailure* failure)
{
    if (!path || (!data && size > 0))
        return Failed(EINVAL, path ? path : "", failure);
    const std::string target = NativePath(path);
    if (ReplaceMemoryFile(target.c_str(), data, size))
        return true;
    std::string temporary;
    if (!WriteTemporary(target, data, size, &temporary, failure))
        return false;
    if (rename(temporary.c_str(), target.c_str()) != 0)
        return RemoveTemporary(temporary, errno, target, failure);
    return true;
}

NewFile CreateFileWhole(const char* path, const void* data, size_t size, FileFailure* failure)
{
    if (!path || (!data && size > 0)) {
        Failed(EINVAL, path ? path : "", failure);
        return NewFile::Failed;
    }
    const std::string target = NativePath(path);
    std::string temporary;
    if (!WriteTemporary(target, data, size, &temporary, failure))
        return NewFile::Failed;
    const int cause = PlaceNew(temporary, target);
    if (cause == 0)
        return NewFile::Created;
    RemoveTemporary(temporary, cause, target, failure);
    return cause == EEXIST ? NewFile::NameTaken : NewFile::Failed;
}

} // namespace plat
