/*
 * Builds the running game's save record in memory and writes it whole to Save\ProfileNN.sav under
 * the current directory through the replaceable writer g_pWriteSaveFile. A failure is logged with
 * its file and cause, and SaveGame then shows an error box. CreateProfileFile writes a new profile
 * file that never replaces an existing one.
 */
#include "shell/Profile.h"

#include "game/GameInterface.h"
#include "game/PlayerStatsRecord.h"
#include "platform/Win32.h"
#include "roadusers/Vehicle.h"
#include "shell/FileManager.h"
#include "shell/Game.h"
#include "shell/GameTimer.h"
#include "shell/Log.h"
#include "shell/ProfileFile.h"
#include "shell/SaveRecord.h"

#include <cstdio>
#include <cstring>
#include <string>

int g_nProfile = -1;
SaveFileWriter g_pWriteSaveFile = plat::ReplaceFileWhole;

namespace {

// Buffer length handed to GetCurrentDirectoryA; the buffers below add room for the folder and file
// names.
constexpr DWORD kDirectorySize = 254;

// The bytes after the name's terminator are zero, so a shorter name saved
// over a longer one leaves no trace of it.
void WriteName(CSaveWriter& out)
{
    char name[PROFILE_NAME_SIZE] = {};
    // Copies at most PROFILE_NAME_SIZE - 1 characters, so the last byte always stays a terminator.
    std::memcpy(name, g_szPlayerName, strnlen(g_szPlayerName, PROFILE_NAME_SIZE - 1));
    out.Bytes(name, sizeof name);
}

void WriteProfile(CSaveWriter& out, CVehicle& car)
{
    WriteName(out);
    // The fields follow one another without tags, so their order here is the file's layout.
    out.U32(0); // a game is saved: the menu may offer to continue it
    WritePlayerStats(out, g_PlayerStats);
    // The path is cut to PROFILE_PATH_SIZE - 1 characters, written after its length and followed
    // by one zero byte.
    const std::size_t length = strnlen(car.m_szPath, PROFILE_PATH_SIZE - 1);
    out.U32(static_cast<std::uint32_t>(length));
    out.Bytes(car.m_szPath, length);
    out.Zeros(1);
    car.Save(out);
    // Without a camera, view 0 is saved.
    out.U32(static_cast<std::uint32_t>(ClampLastView(g_Game.m_pCamera ? g_Game.m_pCamera->m_nLastView : 0)));
    g_GameTimer.Save(out);
    g_GameInterface.SaveMessageHistory(out);
}

} // namespace

void SaveGame()
{
    if (g_nProfile < 0 || !g_pPlayerVehicle)
        return;
    CSaveWriter out;
    WriteProfile(out, *g_pPlayerVehicle);

    char directory[kDirectorySize + 1] = {};
    const DWORD length = GetCurrentDirectoryA(kDirectorySize, directory);
    // GetCurrentDirectoryA returns 0 on failure and the needed size when the buffer is too small;
    // both fall back to "." so the path becomes relative.
    if (length == 0 || length >= kDirectorySize)
        std::strcpy(directory, ".");
    char folder[kDirectorySize + 16];
    char path[kDirectorySize + 64];
    std::snprintf(folder, sizeof folder, "%s\\Save", directory);
    // Profile index 0 is written as Profile01.sav.
    std::snprintf(path, sizeof path, "%s\\Save\\Profile%02d.sav", directory, g_nProfile + 1);
    g_FileManager.MakeDirectory(folder); // an existing folder is fine
    if (!WriteProfileFile(path, out.Data(), out.Size()))
        ErrorBox("Could't save game!", "SaveGame() error!", MB_ICONEXCLAMATION);
}

namespace {

// The box says only that the save failed: the log says where and why.
void LogWriteFailure(const char* path, const plat::FileFailure& failure, const char* outcome)
{
    std::string problem = "the save could not be written here or put in place";
    // A cause of 0 adds no reason text to the line.
    if (failure.cause != 0)
        problem += std::string(" (") + std::strerror(failure.cause) + ")";
    // When the writer names no file, the save's own path is logged in native form.
    const std::string file = failure.file.empty() ? plat::NativePath(path) : failure.file;
    LogFileProblem(file.c_str(), (problem + ": " + outcome).c_str());
}

} // namespace

bool WriteProfileFile(const char* path, const void* data, std::size_t size)
{
    plat::FileFailure failure;
    if (g_pWriteSaveFile(path, data, size, &failure))
        return true;
    LogWriteFailure(path, failure, "any earlier save is kept");
    return false;
}

plat::NewFile CreateProfileFile(const char* path, const void* data, std::size_t size)
{
    plat::FileFailure failure;
    const plat::NewFile made = plat::CreateFileWhole(path, data, size, &failure);
    // NameTaken is not logged: only a failed write is.
    if (made == plat::NewFile::Failed)
        LogWriteFailure(path, failure, "no profile is created");
    return made;
}
