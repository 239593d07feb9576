#include "graphics/ScreenVertex.h"
#include "platform/Win32Profile.h"
#include "shell/Input.h"
#include "shell/Log.h"
#include "shell/Settings.h"
#include "support/HangGuard.h"
#include "support/TempDir.h"
#include "writers/GameIniWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memcpy(m_savedMax, g_SettingMax, sizeof(m_savedMax));
        std::copy(std::begin(g_KeyBindings), std::end(g_KeyBindings), std::begin(m_savedBindings));
    }
    // The driving keys a loaded file rebinds are put back: the window
    // procedure's tests press the arrows expecting their own bindings.
    void TearDown() override
    {
        std::memcpy(g_SettingMax, m_savedMax, sizeof(m_savedMax));
        std::copy(std::begin(m_savedBindings), std::end(m_savedBindings), std::begin(g_KeyBindings));
        g_bDebugLog = 0;
    }

    // Writes "Game.ini" with the defaults and one changed key, then loads it.
    void LoadWith(const char* section, const char* key, const char* value)
    {
        std::vector<tools::IniEntry> ini = tools::DefaultGameIni();
        tools::SetIniValue(&ini, section, key, value);
        ASSERT_TRUE(tools::WriteIni("Game.ini", ini));
        LoadSettings("Game.ini");
    }

    test::ScopedTempDir m_dir;
    int m_savedMax[9];
    KeyBinding m_savedBindings[KEY_BINDING_COUNT];
};

TEST_F(Settings, MissingFileGivesEveryDefault)
{
    g_nVideoMode = 3;
    g_bDebugOut = 1;
    g_KeyBindings[0].nKey = 0;
    LoadSettings("Game.ini");
    EXPECT_STREQ(g_szVersion, "1.0.1");
    const int expected[] = {1, 600, 1, 1, 3, 1, 1, 2, 1, 0, 1, 100, 100, 100, 1, 1, 1, 0, 0};
    const int actual[] = {g_nVideoMode,   g_nViewDistance, g_nDetails,     g_nTraffic,     g_nShadows,
                          g_bGlow,        g_bBlur,         g_nWater,       g_bReflect,     g_bWindowed,
                          g_bAudio,       g_nMasterVolume, g_nMusicVolume, g_nEffectsVolume, g_bFileManager,
                          g_bBmpToJpg,    g_bGameMenu,     g_bDebugOut,    g_bEditorMode};
    for (std::size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "key " << i;
    EXPECT_EQ(g_bDebugLog, 0);
    const int keys[] = {38, 40, 37, 39};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g_KeyBindings[i].nKey, keys[i]);
}

TEST_F(Settings, ConvertsAndClamps)
{
    struct Case {
        const char* section;
        const char* key;
        const char* text;
        const int* global;
        int expected;
    };
    const Case cases[] = {
        {"Video", "Distance", "0", &g_nViewDistance, 200},
        {"Video", "Distance", "1", &g_nViewDistance, 400},
        {"Video", "Distance", "3", &g_nViewDistance, 600},
        {"Video", "Distance", "-5", &g_nViewDistance, 0},
        {"Video", "Distance", "99999999999", &g_nViewDistance, 600},
        {"Video", "Distance", "-99999999999", &g_nViewDistance, 0},
        {"Audio", "Master", "150", &g_nMasterVolume, 100},
        {"Audio", "Music", "-1", &g_nMusicVolume, 0},
        {"Audio", "Effects", "55", &g_nEffectsVolume, 55},
        {"Video", "Mode", "7", &g_nVideoMode, 3},
        {"Video", "Mode", "fast", &g_nVideoMode, 0},
        {"Video", "Water", "9", &g_nWater, 2},
        {"Video", "Reflect", "5", &g_bReflect, 1},
        {"Video", "Shadows", "2x", &g_nShadows, 2},
        {"Video", "Windowed", "7", &g_bWindowed, 7},
        {"Misc", "Editor mode", "-3", &g_bEditorMode, -3},
        {"Controls", "Act02", "83", &g_KeyBindings[1].nKey, 83},
    };
    for (const Case& c : cases) {
        LoadWith(c.section, c.key, c.text);
        EXPECT_EQ(*c.global, c.expected) << c.key << "=" << c.text;
    }
}

TEST_F(Settings, ClampFollowsLoweredBounds)
{
    LoadWith("Video", "Mode", "7");
    g_SettingMax[0] = 1;
    g_SettingMax[7] = 0;
    ClampSettings();
    EXPECT_EQ(g_nVideoMode, 1);
    EXPECT_EQ(g_nWater, 0);
}

TEST_F(Settings, DebugOutSwitchesTheLog)
{
    LoadWith("Misc", "Debug out", "1");
    EXPECT_EQ(g_bDebugOut, 1);
    EXPECT_EQ(g_bDebugLog, 1);
}

TEST_F(Settings, VersionKeepsNineCharacters)
{
    LoadWith("Game", "Version", "2.3.4-beta-build");
    EXPECT_STREQ(g_szVersion, "2.3.4-bet");
}

TEST_F(Settings, SaveWritesBackOnlyItsKeys)
{
    test::WriteWholeFile("Game.ini", "; player options\r\n"
                                     "[Video]\r\n"
                                     "Mode=1\r\n"
                                     "Distance=3\r\n"
                                     "Windowed= yes please \r\n"
                                     "[Audio]\r\n"
                                     "Master=150\r\n"
                                     "Audio=1\r\n"
                                     "[Misc]\r\n"
                                     "File manager=0\r\n"
                                     "[Controls]\r\n"
                                     "Act01=87\r\n");
    LoadSettings("Game.ini");
    ASSERT_EQ(g_nViewDistance, 600);
    ASSERT_NE(SaveSettings(), 0);
    EXPECT_EQ(test::ReadWholeFile("Game.ini"), "; player options\r\n"
                                               "[Video]\r\n"
                                               "Mode=1\r\n"
                                               "Distance=2\r\n"
                                               "Windowed= yes please \r\n"
                                               "Details=1\r\n"
                                               "Traffic=1\r\n"
                                               "Shadows=3\r\n"
                                               "Glow=1\r\n"
                                               "Blur=1\r\n"
                                               "Water=2\r\n"
                                               "Reflect=1\r\n"
                                               "[Audio]\r\n"
                                               "Master=100\r\n"
                                               "Audio=1\r\n"
                                               "Music=100\r\n"
                                               "Effects=100\r\n"
                                               "[Misc]\r\n"
                                               "File manager=0\r\n"
                                               "[Controls]\r\n"
                                               "Act01=87\r\n");
}

TEST_F(Settings, SaveAndLoadRoundTrip)
{
    LoadSettings("Game.ini");
    g_nViewDistance = 400;
    g_nMusicVolume = 35;
    g_bBlur = 0;
    ASSERT_NE(SaveSettings(), 0);
    g_nViewDistance = 0;
    g_nMusicVolume = 0;
    g_bBlur = 1;
    LoadSettings("Game.ini");
    EXPECT_EQ(g_nViewDistance, 400);
    EXPECT_EQ(g_nMusicVolume, 35);
    EXPECT_EQ(g_bBlur, 0);
}

// Makes a run folder whose full path is exactly length characters long
// under the working directory, one level at a time (a path past the
// system's limit cannot be made at once), and goes into it. Returns the
// names of its levels, to leave it again.
std::vector<std::string> EnterRunFolderOfLength(std::size_t length)
{
    std::vector<std::string> levels;
    std::size_t left = length - std::filesystem::current_path().string().size();
    while (left > 0) {
        std::size_t name = std::min<std::size_t>(left - 1, 200);
        name -= left - 1 - name == 1 ? 1 : 0; // a level takes at least two characters
        levels.push_back(std::string(name - 1, 'd') + static_cast<char>('a' + levels.size() % 26));
        std::filesystem::create_directory(levels.back());
        std::filesystem::current_path(levels.back());
        left -= name + 1;
    }
    return levels;
}

void LeaveRunFolder(const std::vector<std::string>& levels)
{
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        std::filesystem::current_path("..");
        std::filesystem::remove_all(*level);
    }
}

// The settings file of a run folder of any length is "Game.ini" in it, read
// and written, and no other file: the folder, a separator and the name
// together may be too long for the path the settings build (256 bytes with
// its terminator), which must then never cut the name.
TEST_F(Settings, EveryLengthOfRunFolderReadsAndWritesGameIni)
{
    for (std::size_t length : {200u, 245u, 246u, 247u, 248u, 250u, 252u, 253u, 254u, 255u, 256u, 257u, 300u,
                               4000u, 4200u}) {
        SCOPED_TRACE(length);
        const std::vector<std::string> levels = EnterRunFolderOfLength(length);
        char cwd[4096];
        if (length < sizeof cwd) {
            ASSERT_EQ(std::string(getcwd(cwd, sizeof cwd)).size(), length);
        }
        test::WriteWholeFile("Game.ini", "[Audio]\nMaster=40\n");
        LoadSettings("Game.ini");
        EXPECT_EQ(g_nMasterVolume, 40);
        g_nMasterVolume = 30;
        EXPECT_NE(SaveSettings(), 0);
        EXPECT_NE(test::ReadWholeFile("Game.ini").find("Master=30"), std::string::npos);
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator("."))
            files.push_back(entry.path().filename().string());
        EXPECT_EQ(files, std::vector<std::string>{"Game.ini"});
        LeaveRunFolder(levels);
    }
}

TEST_F(Settings, FillsTheDiscFan)
{
    LoadSettings("Game.ini");
    const CScreenVertex& centre = g_DiscVertices[0];
    EXPECT_EQ(centre.x, 0.0f);
    EXPECT_EQ(centre.y, 0.0f);
    EXPECT_EQ(centre.u, 0.5f);
    EXPECT_EQ(centre.v, 0.5f);
    for (int i = 1; i < DISC_VERTEX_COUNT; ++i) {
        const CScreenVertex& p = g_DiscVertices[i];
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-5) << i;
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_EQ(p.rhw, 1.0f);
        EXPECT_EQ(p.colour, 0u);
        EXPECT_FLOAT_EQ(p.u, p.x / 2 + 0.5f);
        EXPECT_FLOAT_EQ(p.v, p.y / 2 + 0.5f);
    }
    // Clockwise in screen terms: the second rim vertex has a negative y.
    EXPECT_LT(g_DiscVertices[2].y, 0.0f);
    EXPECT_NEAR(g_DiscVertices[1].x, g_DiscVertices[16].x, 1e-5);
    EXPECT_NEAR(g_DiscVertices[1].y, g_DiscVertices[16].y, 1e-5);
}

} // namespace

namespace {

// A save that cannot be written whole (here the disk fills up half way)
// keeps every byte of the old file and says so.
TEST_F(Settings, FailedSaveKeepsTheOldFileAndReportsFailure)
{
    LoadWith("Controls", "Act03", "37");
    const std::string before = test::ReadWholeFile("Game.ini");
    g_nMasterVolume = 55;
    {
        test::ScopedFileSizeLimit full(16);
        EXPECT_EQ(SaveSettings(), 0);
    }
    EXPECT_EQ(test::ReadWholeFile("Game.ini"), before);
    EXPECT_TRUE(test::TemporaryFilesIn(".").empty());
    EXPECT_NE(SaveSettings(), 0);
    EXPECT_NE(test::ReadWholeFile("Game.ini").find("Master=55"), std::string::npos);
}

// A large settings file must not be read again for every key: start-up and
// a save each read it once.
TEST_F(Settings, LoadAndSaveReadTheFileOnce)
{
    LoadWith("Audio", "Master", "70");
    const unsigned before = plat::ProfileReadCount();
    LoadSettings("Game.ini");
    EXPECT_EQ(plat::ProfileReadCount() - before, 1u);
    EXPECT_EQ(g_nMasterVolume, 70);
    EXPECT_NE(SaveSettings(), 0);
    EXPECT_EQ(plat::ProfileReadCount() - before, 2u);
}

// A settings file far larger than any real one, a folder or a named pipe
// under its name is neither read nor overwritten, and nothing waits for the
// pipe's writer: the defaults hold and a log line names the file.
TEST_F(Settings, OversizedOrSpecialFileIsNotReadNorOverwritten)
{
    const struct {
        const char* kind;
        void (*make)();
    } cases[] = {
        {"oversized", [] {
             test::WriteWholeFile("Game.ini", "[Video]\nMode=3\n");
             std::filesystem::resize_file("Game.ini", 64u << 20);
         }},
        {"folder", [] { std::filesystem::create_directory("Game.ini"); }},
        {"named pipe", [] { ASSERT_TRUE(test::MakeNamedPipe("Game.ini")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        c.make();
        const auto kind = std::filesystem::status("Game.ini").type();
        g_bDebugLog = 1;
        std::remove("debug.txt");
        g_nVideoMode = 0;
        test::ScopedHangGuard guard(5);
        LoadSettings("Game.ini");
        EXPECT_EQ(g_nVideoMode, 1);
        EXPECT_NE(test::ReadWholeFile("debug.txt").find("Game.ini"), std::string::npos);
        EXPECT_EQ(SaveSettings(), 0);
        EXPECT_FALSE(guard.Fired());
        EXPECT_EQ(std::filesystem::status("Game.ini").type(), kind);
        if (kind == std::filesystem::file_type::regular) {
            EXPECT_EQ(std::filesystem::file_size("Game.ini"), 64u << 20);
        }
        std::filesystem::remove_all("Game.ini");
    }
}

// A run folder whose name holds a backslash: the settings are saved into
// it, not into a folder named after part of it.
TEST_F(Settings, SavesIntoARunFolderWithABackslash)
{
    const std::filesystem::path run = m_dir.Path() / "run\\folder";
    std::filesystem::create_directories(run);
    std::filesystem::current_path(run);
    LoadSettings("Game.ini");
    g_nMasterVolume = 30;
    EXPECT_NE(SaveSettings(), 0);
    g_nMasterVolume = 100;
    LoadSettings("Game.ini");
    EXPECT_EQ(g_nMasterVolume, 30);
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "run"));
    std::filesystem::current_path(m_dir.Path());
}

// A file that the options save would push past the size the game reads
// keeps only the keys the game knows, so the next start still reads it; a
// file that stays within that size keeps every line it had.
TEST_F(Settings, AFileNearTheSizeTheGameReadsStaysReadableAfterASave)
{
    const std::size_t cap = 1u << 20;
    const std::string head = "[Controls]\nAct01=32\n[Misc]\n; the player's notes\n";
    const struct {
        std::size_t size;
        bool keepsNotes;
    } cases[] = {{cap - 9, false}, {cap - 4096, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        std::string text = head;
        while (text.size() < c.size)
            text += "Unknown key=" + std::string(std::min<std::size_t>(60, c.size - text.size()), 'x') + "\n";
        text.resize(c.size);
        test::WriteWholeFile("Game.ini", text);
        LoadSettings("Game.ini");
        g_nMasterVolume = 37;
        g_bDebugLog = 1;
        std::remove("debug.txt");
        EXPECT_NE(SaveSettings(), 0);
        EXPECT_LE(std::filesystem::file_size("Game.ini"), cap);
        EXPECT_EQ(test::ReadWholeFile("Game.ini").find("the player's notes") != std::string::npos, c.keepsNotes);
        EXPECT_EQ(test::ReadWholeFile("debug.txt").find("Game.ini") != std::string::npos, !c.keepsNotes);
        g_nMasterVolume = 100;
        LoadSettings("Game.ini");
        EXPECT_EQ(g_nMasterVolume, 37);
        EXPECT_EQ(g_KeyBindings[0].nKey, 32);
        EXPECT_NE(SaveSettings(), 0) << "and it is saved again";
    }
}

} // namespace
