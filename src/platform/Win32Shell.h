// Files, directories and the desktop shell of the stand-in layer.
#pragma once

#include "platform/Win32Types.h"

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Copies the working directory into buffer; returns its length, or the size
// needed (with terminator) when the buffer is too small, or 0 on failure.
DWORD GetCurrentDirectoryA(DWORD bufferLength, char* buffer);

// "open" on an address starts the desktop's opener detached, so the caller
// never waits for it. Does nothing headless. Returns a value above 32 on success.
HINSTANCE ShellExecuteA(HWND hwnd, const char* operation, const char* file,
                        const char* parameters, const char* directory, int showCmd);

namespace plat {

// Game code builds some paths with '\\'; on this system every separator is
// '/'. A path that starts with the working directory (as the game's save and
// settings paths do) keeps that part as it is: the folder's own name may
// hold a backslash, and only the game's relative part is translated.
std::string NativePath(const char* path);
// fopen over NativePath; only regular files open (a folder, a named pipe or
// a device named like a data file gives null at once, without waiting for a
// writer). "w" empties the file only once it is known to be a regular one.
// A mode that writes ("w", "a", "+") never opens through a link. On a
// refusal errno tells why: EISDIR for a folder, ENXIO for a named pipe, a
// socket or a device, ELOOP for a link opened to be written.
std::FILE* OpenFile(const char* path, const char* mode);

// The largest text file read whole here (a profile file through the plain
// profile calls, an input tape): far above any real one.
constexpr std::size_t MAX_TEXT_FILE_BYTES = 16u << 20;

// Reads a whole file (path as NativePath takes it). False when it cannot be
// opened or read, or holds more than maxBytes.
bool ReadWholeFile(const char* path, std::vector<std::uint8_t>* bytes, std::size_t maxBytes);
// The same for a file already open, from its start; the file stays open.
bool ReadOpenFile(std::FILE* file, std::vector<std::uint8_t>* bytes, std::size_t maxBytes);

// Addresses ShellExecuteA was asked to open (tests).
const char* LastShellOpen();

} // namespace plat
