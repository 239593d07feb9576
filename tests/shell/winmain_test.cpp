// The program entry in this process on the sample data: its start-up and
// shut-down order, each start-up failure that ends it early, and what its
// start-up makes of a file-size limit.
#include "graphics/D3DRender.h"
#include "platform/Backend.h"
#include "platform/Win32.h"
#include "platform/sound/SoundBackend.h"
#include "roadusers/Vehicle.h"
#include "shell/AudioManager.h"
#include "shell/Game.h"
#include "shell/FileManager.h"
#include "shell/GameSteps.h"
#include "shell/Input.h"
#include "shell/Profile.h"
#include "shell/Settings.h"
#include "shell/WinMain.h"
#include "support/TempDir.h"
#include "writers/ProfileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::vector<std::string> s_entrySteps;
const char* s_refusedStep = nullptr;

// The steps of the program entry itself (the game object's own steps are
// recorded too and left out here).
const char* const kEntrySteps[] = {
    "LoadSettings(\"Game.ini\")",
    "DebugLog(nullptr)",
    "CreateMainWindow(instance)",
    "g_FileManager.Init()",
    "LoadKeyScanCodes()",
    "g_D3DRender.InitD3DRender(g_hWnd, g_bWindowed)",
    "g_AudioManager.Init(g_hWnd)",
    "ClampSettings()",
    "g_GameMenu.PlayStartLogos()",
    "g_Game.Init()",
    "g_Game.ResetSession()",
    "g_AudioManager.Compact()",
    "g_GameMenu.Show(10)",
    "g_D3DRender.SetCursorPosition(400, 300)",
    "g_Game.Release()",
    "g_D3DRender.FreeD3DRender()",
    "g_AudioManager.Release()",
    "ShellExecuteA(nullptr, \"open\", g_pszWebPage, nullptr, nullptr, SW_SHOWMAXIMIZED)",
};

void RecordEntryStep(const char* step)
{
    if (std::find_if(std::begin(kEntrySteps), std::end(kEntrySteps),
                     [step](const char* s) { return std::string(s) == step; }) != std::end(kEntrySteps))
        s_entrySteps.push_back(step);
}

std::vector<std::string> s_allSteps;

void RecordEveryStep(const char* step)
{
    s_allSteps.push_back(step);
}

int RefuseNamedStep(const char* step)
{
    return s_refusedStep && std::string(step) == s_refusedStep;
}

// What a run of the program reads into globals from its data folder: the
// settings file, the key bindings and the limits the renderer lowers.
int* const kRunSettings[] = {&g_nVideoMode, &g_nViewDistance, &g_nDetails,     &g_nTraffic,      &g_nShadows,
                             &g_bGlow,      &g_bBlur,         &g_nWater,       &g_bReflect,      &g_bWindowed,
                             &g_bAudio,     &g_nMasterVolume, &g_nMusicVolume, &g_nEffectsVolume, &g_bFileManager,
                             &g_bBmpToJpg,  &g_bGameMenu,     &g_bDebugOut,    &g_bEditorMode,   &g_KeyBindings[0].nKey,
                             &g_KeyBindings[1].nKey, &g_KeyBindings[2].nKey, &g_KeyBindings[3].nKey};

class WinMainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (std::size_t i = 0; i < std::size(kRunSettings); ++i)
            m_savedSettings[i] = *kRunSettings[i];
        std::memcpy(m_savedMax, g_SettingMax, sizeof m_savedMax);
        std::filesystem::copy(std::string(MORVAINE_BUILD_DIR) + "/run", m_dir.Path(),
                              std::filesystem::copy_options::recursive);
        plat::SetHeadless(true);
        plat::SetSoundBackend(plat::SoundBackendKind::Silent);
        plat::ResetWindowing();
        plat::SetFrameBudget(3);
        s_entrySteps.clear();
        g_pGameStepObserver = RecordEntryStep;
        g_pGameStepRefusal = RefuseNamedStep;
    }
    void TearDown() override
    {
        g_pGameStepObserver = nullptr;
        g_pGameStepRefusal = nullptr;
        s_refusedStep = nullptr;
        plat::SetFrameBudget(0);
        plat::ResetWindowing();
        g_bInGame = 0;
        for (std::size_t i = 0; i < std::size(kRunSettings); ++i)
            *kRunSettings[i] = m_savedSettings[i];
        std::memcpy(g_SettingMax, m_savedMax, sizeof m_savedMax);
        // The run left the copied data's archive tables open: the next test
        // would read the sample city through them from its own folder. Opened
        // again in an empty folder, the file manager holds none, as before.
        test::ScopedTempDir empty;
        g_FileManager.Init();
    }
    test::ScopedTempDir m_dir;
    int m_savedSettings[std::size(kRunSettings)] = {};
    int m_savedMax[9] = {};
};

TEST_F(WinMainTest, StartsRunsAndShutsDownInOrder)
{
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 1), 0);
    EXPECT_EQ(s_entrySteps, std::vector<std::string>(std::begin(kEntrySteps), std::end(kEntrySteps)));
    EXPECT_STREQ(plat::LastShellOpen(), g_pszWebPage);
}

// A run that follows one which ended in a game, in the same process, starts
// in the menu as the first run did: its frames run the menu's updates, not
// the running game's.
TEST_F(WinMainTest, RunAfterOneThatEndedInAGameStartsOutsideIt)
{
    g_bInGame = 1;
    s_allSteps.clear();
    g_pGameStepObserver = RecordEveryStep;
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 1), 0);
    const auto ran = [](const char* step) { return std::ranges::count(s_allSteps, std::string(step)); };
    EXPECT_GT(ran("g_GameMenu.Update()"), 0);
    EXPECT_EQ(ran("StepPhysics()"), 0);
    EXPECT_EQ(ran("g_VehicleManager.Update()"), 0);
}

int s_earlierKeyUps = 0;

LRESULT CountKeyUps(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYUP)
        ++s_earlierKeyUps;
    return WndProc(hwnd, message, wParam, lParam);
}

// A tap the run before took in its last frame leaves its release held back
// for the next drain; a new run starts without it, so no key-up of the run
// before reaches a window in this one.
TEST_F(WinMainTest, ARunDeliversNoReleaseHeldBackByTheRunBefore)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = CountKeyUps;
    wc.lpszClassName = "EarlierRun";
    RegisterClassA(&wc);
    HWND earlier = CreateWindowExA(0, "EarlierRun", "", 0, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    s_earlierKeyUps = 0;
    PostMessageA(earlier, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageA(earlier, WM_KEYUP, VK_RETURN, 0);
    MSG msg{};
    DrainWindowMessages(&msg);
    ASSERT_EQ(s_earlierKeyUps, 0) << "the tap's release is held back";
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 1), 0);
    EXPECT_EQ(s_earlierKeyUps, 0);
}

// Each failing start-up step ends the entry at once, with the failure
// status, before any later step and without shutting anything down.
TEST_F(WinMainTest, EachFailingStartUpStepEndsTheEntryThere)
{
    const int failing[] = {5, 6, 9}; // renderer, audio, game object
    for (const int at : failing) {
        s_refusedStep = kEntrySteps[at];
        SCOPED_TRACE(s_refusedStep);
        s_entrySteps.clear();
        EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 1), START_UP_FAILED);
        EXPECT_EQ(s_entrySteps, std::vector<std::string>(kEntrySteps, kEntrySteps + at + 1));
        // What was made stays made; release it for the next case.
        g_pGameStepObserver = nullptr;
        g_Game.Release();
        g_D3DRender.FreeD3DRender();
        g_AudioManager.Release();
        g_pGameStepObserver = RecordEntryStep;
        plat::ResetWindowing();
    }
}

// A file-size limit ("ulimit -f") that a save runs into fails the save as a
// full disk does: the box, the earlier save kept, no temporary file left.
// The signal such a write raises ends a process by default, so the game's
// own start-up must be what ignores it: the child process here takes the
// signal's default handling, as a fresh process has it, and then only the
// program entry. The limit stays in the child.
TEST_F(WinMainTest, AFileSizeLimitFailsTheSaveInsteadOfEndingTheGame)
{
    const std::string earlier = tools::EncodeProfile(tools::SampleProfile());
    test::WriteWholeFile("Save/Profile01.sav", earlier);
    enum { NO_BOX = 1, SAVE_LOST = 2, TEMPORARY_LEFT = 4, NOT_STARTED = 8 };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        s_refusedStep = kEntrySteps[5]; // the renderer: the entry ends there, quickly
        int result = WinMain(nullptr, nullptr, nullptr, 1) == START_UP_FAILED ? 0 : NOT_STARTED;
        static CVehicle car;
        std::strcpy(car.m_szPath, "Data/Vehicles/02/Main.obj");
        g_pPlayerVehicle = &car;
        g_nProfile = 0;
        const unsigned boxes = plat::MessageBoxCount();
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 300; // the save is 550 bytes
        setrlimit(RLIMIT_FSIZE, &limit);
        SaveGame();
        result |= plat::MessageBoxCount() == boxes + 1 ? 0 : NO_BOX;
        result |= test::ReadWholeFile("Save/Profile01.sav") == earlier ? 0 : SAVE_LOST;
        result |= test::TemporaryFilesIn("Save").empty() ? 0 : TEMPORARY_LEFT;
        _exit(result);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "the save ended the game: " << strsignal(WTERMSIG(status));
    ASSERT_TRUE(WIFEXITED(status));
    const int result = WEXITSTATUS(status);
    EXPECT_EQ(result & NOT_STARTED, 0) << "the entry did not end where it was refused";
    EXPECT_EQ(result & NO_BOX, 0) << "no box said the save failed";
    EXPECT_EQ(result & SAVE_LOST, 0) << "the earlier save was not kept";
    EXPECT_EQ(result & TEMPORARY_LEFT, 0) << "the temporary file was left";
}

} // namespace
