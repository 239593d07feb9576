// Saving and loading the game of the current profile ("Save/Profile%02d.sav",
// numbered from 01). CGame::LoadGame is declared with the game object.
#pragma once

#include "platform/Win32Files.h"

#include <cstddef>

// Index of the current profile; -1 while none is chosen.
extern int g_nProfile;

// Saves the running game of the current profile. Does nothing without a
// profile or a player car; a failure shows its error box and leaves the
// previous save as it was.
void SaveGame();

// Replaces a file whole or leaves it untouched (plat::ReplaceFileWhole),
// telling on failure why and which file; tests put a failing writer here to
// interrupt a save.
using SaveFileWriter = bool (*)(const char* path, const void* data, std::size_t size, plat::FileFailure* failure);
extern SaveFileWriter g_pWriteSaveFile;

// Writes a profile file whole through g_pWriteSaveFile; on failure the file
// at path is as it was, no temporary file is removed here (the writer's own
// is gone already, and any other is another copy's save under way), and a
// log line names the file the writer's failure belongs to (the save's path
// when it names none) and the cause it gave.
bool WriteProfileFile(const char* path, const void* data, std::size_t size);

// Writes a new profile file whole (plat::CreateFileWhole), never over
// another file: NameTaken, with nothing changed, when something has path's
// name already (another copy of the game took the number meanwhile). A
// failure is logged as WriteProfileFile logs it.
plat::NewFile CreateProfileFile(const char* path, const void* data, std::size_t size);
