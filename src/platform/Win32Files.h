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

enum class NewFile { Created, NameTaken, Failed };

// Writes a new file at path as ReplaceFileWhole writes one (a temporary file
// of this writer's own, every write checked, flushed to disk), but never in
// place of another: the temporary file takes path's name only while nothing
// has it, in one step, so of two copies of the game creating one file at
// once exactly one gets it. NameTaken when something has the name (a file,
// a folder, a link, even a link to no file, none of them touched), with
// errno EEXIST; Failed on any other failure, told as ReplaceFileWhole tells
// it. Either way the temporary file is removed. Files held in memory are
// not looked at: the new file is always made on disk.
NewFile CreateFileWhole(const char* path, const void* data, size_t size, FileFailure* failure = nullptr);

// A write past the process's file-size limit ("ulimit -f") raises SIGXFSZ,
// which by default ends the process in the middle of the write: a save would
// vanish with no word and leave its temporary file. Ignored, the write fails
// with EFBIG and the save reports it like a full disk. Called at start-up.
void IgnoreFileSizeSignal();

// The system's write(), which every file write here goes through; a test
// replaces it to make the disk misbehave.
extern ssize_t (*g_pSystemWrite)(int fd, const void* bytes, size_t size);

// The system's rename that refuses to replace (renameat2 with
// RENAME_NOREPLACE), which CreateFileWhole puts its file in place with; a
// test replaces it to stand for a file system that cannot do it (EINVAL),
// where CreateFileWhole links the file under the new name instead.
extern int (*g_pSystemRenameNoReplace)(const char* from, const char* to);

} // namespace plat
