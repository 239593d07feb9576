// Directory and file operations of the stand-in layer.
#pragma once

#include "platform/Win32Types.h"

#include <cstddef>
#include <string>

#include <sys/types.h>

struct SECURITY_ATTRIBUTES;

// Creates one directory; nonzero on success, 0 when it exists already or its
// parent is missing. The security attributes are ignored.
BOOL CreateDirectoryA(const char* path, SECURITY_ATTRIBUTES* attributes);
// Deletes one file; nonzero on success.
BOOL DeleteFileA(const char* path);

namespace plat {

// Why a file operation failed: the system's error number and the file it
// belongs to, named as the system names it.
struct FileFailure {
    int cause = 0;
    std::string file;
};

// Replaces the file at path with size bytes without ever leaving a half
// written file behind: the bytes go to a temporary file of this writer's own
// beside it (CreateTemporaryFile: another copy of the game writing the same
// file at once has its own, and whatever lies under a name already taken is
// left alone), every write is checked, the data is flushed to disk and the
// temporary file is renamed over the old one. On any failure the temporary
// file is removed, the old file stays as it was, the result is false and
// errno tells why. A failure given a place is told there too: the cause,
// and the temporary file when it could not be made or written, or the file
// at path when the temporary one could not take its place.
bool ReplaceFileWhole(const char* path, const void* data, size_t size, FileFailure* failure = nullptr);

// A write past the process's file-size limit ("ulimit -f") raises SIGXFSZ,
// which by default ends the process in the middle of the write: a save would
// vanish with no word and leave its temporary file. Ignored, the write fails
// with EFBIG and the save reports it like a full disk. Called at start-up.
void IgnoreFileSizeSignal();

// The system's write(), which every file write here goes through; a test
// replaces it to make the disk misbehave.
extern ssize_t (*g_pSystemWrite)(int fd, const void* bytes, size_t size);

} // namespace plat
