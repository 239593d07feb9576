// The game menu in a fresh working directory holding the sample menu
// pictures and fonts as loose files, drawn on a headless device, with the
// real clock of the menu set by hand.
#pragma once

#include "game/GameMenu.h"
#include "game/MenuBackground.h"
#include "graphics/D3DRender.h"
#include "platform/Win32.h"
#include "shell/FileManager.h"
#include "shell/Game.h"
#include "shell/GameTimer.h"
#include "shell/Input.h"
#include "shell/Profile.h"
#include "shell/Settings.h"
#include "shell/WinMain.h"
#include "support/HeadlessDevice.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace test {

// Resets every key, mouse and text-input global and drops any queued typed characters. SetUp and
// TearDown both call it, so input left by one test never reaches the next.
inline void ClearMenuInput()
{
    g_bKeyUp = g_bKeyDown = g_bKeyEnter = g_bKeySpace = g_bKeyEscape = 0;
    g_bMouseLeft = 0;
    g_nMouseX = g_nMouseY = 0;
    g_nTextInput = 0;
    g_nTypedChar = 0;
    ClearTypedChars();
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only Data/Interface is copied. The Data folder is created first because a recursive copy
        // creates the destination directory but not its parent.
        const std::filesystem::path run = std::filesystem::path(MORVAINE_BUILD_DIR) / "run";
        std::filesystem::create_directories(m_dir.Path() / "Data");
        std::filesystem::copy(run / "Data/Interface", m_dir.Path() / "Data/Interface",
                              std::filesystem::copy_options::recursive);
        plat::SetHeadless(true);
        // Both flags are saved before they are cleared for Init and are put back in TearDown.
        m_savedFileManager = g_bFileManager;
        m_savedAudio = g_bAudio;
        g_bFileManager = 0;
        g_bAudio = 0;
        g_FileManager.Init();
        m_device = std::make_unique<HeadlessDevice>();
        g_D3DRender.m_pDevice = m_device->Get();
        g_D3DRender.m_fScaleX = g_D3DRender.m_fScaleY = 1.0f;
        // The real clock counts in milliseconds (Frame adds seconds x 1000). It starts at an
        // arbitrary nonzero 10000.
        g_GameTimer.m_fRealTime = 10000.0;
        g_GameTimer.m_fDelta = 0.0f;
        g_GameTimer.m_fRealDelta = 0.0f;
        g_bQuit = 0;
        g_bInGame = 0;
        g_nProfile = -1;
        // The whole name buffer is saved, so TearDown can restore it byte for byte.
        std::memcpy(m_savedName, g_szPlayerName, sizeof m_savedName);
        std::strcpy(g_szPlayerName, "Player");
        ClearMenuInput();
        // This is the baseline that NewBoxes subtracts from.
        m_boxes = plat::MessageBoxCount();
        // A failed Init stops the test before its body runs.
        ASSERT_EQ(g_GameMenu.Init(), 1);
    }
    void TearDown() override
    {
        g_GameMenu.Show(MENU_CLOSED);
        g_GameMenu.Release();
        g_MenuBackground.Release();
        // The global pointer is cleared here, while m_device still owns the device, so nothing
        // keeps pointing at it once the fixture is destroyed.
        g_D3DRender.m_pDevice = nullptr;
        g_bFileManager = m_savedFileManager;
        g_bAudio = m_savedAudio;
        g_bMenuContinue = g_bMenuNewGame = 0;
        g_bQuit = 0;
        g_bInGame = 0;
        g_nProfile = -1;
        std::memcpy(g_szPlayerName, m_savedName, sizeof m_savedName);
        ClearMenuInput();
    }

    // Moves the menu's real clock on and runs one frame: draw, then update.
    void Frame(double seconds = 0.0)
    {
        g_GameTimer.m_fRealTime += seconds * 1000.0;
        // Both deltas get the same seconds, and Render always runs before Update.
        g_GameTimer.m_fRealDelta = static_cast<float>(seconds);
        g_GameTimer.m_fDelta = static_cast<float>(seconds);
        g_GameMenu.Render();
        g_GameMenu.Update();
    }

    // Presses the focused button with Enter and lets it be released.
    void Enter()
    {
        g_bKeyEnter = 1;
        // The first frame, at zero time, registers the press. The second moves the clock 110 ms
        // on, past the tenth of a second after which a pressed button acts.
        Frame();
        Frame(0.11);
    }

    void Focus(CMenuButton& button)
    {
        g_GameMenu.SetFocus(&button);
        // A failed ASSERT returns only from Focus, so Choose still goes on to press Enter after
        // the failure is recorded.
        ASSERT_EQ(g_GameMenu.m_pFocus, &button) << button.m_szText << " is not in the focus list";
    }

    void Choose(CMenuButton& button)
    {
        Focus(button);
        Enter();
    }

    // This counts the message boxes shown since SetUp.
    unsigned NewBoxes() const { return plat::MessageBoxCount() - m_boxes; }

    // "Save/ProfileNN.sav" holding the given bytes.
    void WriteProfile(int number, const std::string& bytes)
    {
        std::filesystem::create_directories(m_dir.Path() / "Save");
        char name[32];
        // Number 1 gives "Save/Profile01.sav".
        std::snprintf(name, sizeof name, "Save/Profile%02d.sav", number);
        WriteWholeFile(m_dir.File(name), bytes);
    }

    ScopedTempDir m_dir;
    std::unique_ptr<HeadlessDevice> m_device;
    int m_savedFileManager = 1;
    int m_savedAudio = 1;
    char m_savedName[sizeof g_szPlayerName] = {};
    unsigned m_boxes = 0;
};

// A 20-byte profile header.
inline std::string ProfileHeader(const std::string& name, std::uint32_t flag)
{
    // The header takes 16 bytes for the name, zero-padded and cut at 16, then the flag least
    // significant byte first in bytes 16 to 19. For example, "Ann" with flag 1 gives A n n,
    // thirteen zeros, then 01 00 00 00. A 16-character name gets no terminator.
    std::string bytes(20, '\0');
    std::memcpy(bytes.data(), name.data(), std::min<std::size_t>(name.size(), 16));
    for (int i = 0; i < 4; ++i)
        bytes[16 + i] = static_cast<char>(flag >> (8 * i));
    return bytes;
}

} // namespace test
