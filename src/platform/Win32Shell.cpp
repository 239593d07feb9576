#include "platform/Win32Shell.h"

#include "platform/Backend.h"
#include "platform/MemoryFiles.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
std::string s_lastShellOpen;

// The length of the working directory at the start of path when the path
// ends there or a separator follows it, else 0.
std::size_t WorkingDirectoryPrefix(const std::string& path)
{
    char cwd[4096];
    if (!getcwd(cwd, sizeof(cwd)))
        return 0;
    const std::size_t n = std::strlen(cwd);
    if (path.compare(0, n, cwd) != 0)
        return 0;
    return path.size() == n || path[n] == '\\' || path[n] == '/' ? n : 0;
}

// The open flags of an fopen mode; "w" truncates only once the file is
// known to be a regular one, and a file opened to be written is never
// written through a link (another program's file could lie behind it).
// -1 for a mode fopen would refuse.
int OpenFlags(const char* mode, bool* truncate)
{
    const bool writes = mode[0] != 'r' || std::strchr(mode, '+');
    const int access = std::strchr(mode, '+') ? O_RDWR : (mode[0] == 'r' ? O_RDONLY : O_WRONLY);
    const int flags = access | O_NONBLOCK | O_CLOEXEC | (writes ? O_NOFOLLOW : 0);
    *truncate = mode[0] == 'w';
    if (mode[0] == 'r')
        return flags;
    if (mode[0] == 'w')
        return flags | O_CREAT;
    return mode[0] == 'a' ? flags | O_CREAT | O_APPEND : -1;
}

// Makes an open file ready for its mode: 0, or why it is refused. A folder
// is EISDIR; a named pipe, a socket or a device is ENXIO, as the system
// itself answers for such a file it cannot open.
int PrepareRegularFile(int fd, bool truncate)
{
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        return errno;
    return truncate && ftruncate(fd, 0) != 0 ? errno : 0;
}

// Only a regular file opens. The open does not wait, since a named pipe
// with no writer would block it for ever; a folder opens like a file and
// reports a length in the gigabytes; a pipe or a device never ends. On a
// refusal errno tells why (ELOOP for a link opened to be written).
std::FILE* OpenRegularFile(const std::string& native, const char* mode)
{
    bool truncate = false;
    const int flags = OpenFlags(mode, &truncate);
    const int fd = flags < 0 ? -1 : open(native.c_str(), flags, 0666);
    if (fd < 0) {
        errno = flags < 0 ? EINVAL : errno;
        return nullptr;
    }
    int cause = PrepareRegularFile(fd, truncate);
    std::FILE* file = cause == 0 ? fdopen(fd, mode) : nullptr;
    if (!file) {
        cause = cause == 0 ? errno : cause;
        close(fd);
        errno = cause;
    }
    return file;
}

} // namespace

DWORD GetCurrentDirectoryA(DWORD bufferLength, char* buffer)
{
    char cwd[4096];
    if (!getcwd(cwd, sizeof(cwd)))
        return 0;
    const DWORD len = static_cast<DWORD>(std::strlen(cwd));
    if (!buffer || bufferLength <= len)
        return len + 1;
    std::memcpy(buffer, cwd, len + 1);
    return len;
}

HINSTANCE ShellExecuteA(HWND, const char* operation, const char* file, const char*, const char*, int)
{
    HINSTANCE ok = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(42));
    if (!file || (operation && std::strcmp(operation, "open") != 0))
        return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(2));
    s_lastShellOpen = file;
    if (plat::IsHeadless())
        return ok;
    // The library starts the desktop's opener detached: shut-down never
    // waits for the browser.
    if (SDL_OpenURL(s_lastShellOpen.c_str()) != 0)
        return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(31));
    return ok;
}

namespace plat {

std::string NativePath(const char* path)
{
    std::string p = path ? path : "";
    if (p.find('\\') == std::string::npos)
        return p;
    std::replace(p.begin() + static_cast<std::ptrdiff_t>(WorkingDirectoryPrefix(p)), p.end(), '\\', '/');
    return p;
}

std::FILE* OpenFile(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    const std::string native = NativePath(path);
    if (std::FILE* held = OpenMemoryFile(native.c_str(), mode))
        return held;
    return OpenRegularFile(native, mode);
}

bool ReadOpenFile(std::FILE* file, std::vector<std::uint8_t>* bytes, std::size_t maxBytes)
{
    bytes->clear();
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long length = ok ? std::ftell(file) : -1;
    ok = ok && length >= 0 && static_cast<unsigned long>(length) <= maxBytes && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes->resize(static_cast<std::size_t>(length));
        ok = std::fread(bytes->data(), 1, bytes->size(), file) == bytes->size();
    }
    return ok;
}

bool ReadWholeFile(const char* path, std::vector<std::uint8_t>* bytes, std::size_t maxBytes)
{
    bytes->clear();
    std::FILE* file = OpenFile(path, "rb");
    if (!file)
        return false;
    const bool ok = ReadOpenFile(file, bytes, maxBytes);
    std::fclose(file);
    return ok;
}

const char* LastShellOpen()
{
    return s_lastShellOpen.c_str();
}

} // namespace plat
