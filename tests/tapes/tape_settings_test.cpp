// A replay runs on the settings its tape pinned without touching the
// player's own "Game.ini", and a tape that cannot be used ends the run.
#include "platform/Backend.h"
#include "platform/InputTape.h"
#include "platform/Win32Shell.h"
#include "shell/Settings.h"
#include "shell/WinMain.h"
#include "support/HangGuard.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const std::string kPlayersIni = "[Video]\r\nMode=2\r\n; the player's own comment\r\n";

class TapeSettings : public ::testing::Test {
protected:
    void SetUp() override { plat::SetHeadless(true); }
    void TearDown() override
    {
        plat::StopTape();
        unsetenv("MORVAINE_TAPE");
        g_nVideoMode = m_mode;
    }
    int m_mode = g_nVideoMode;
    test::ScopedTempDir m_dir;
};

TEST_F(TapeSettings, ReplayReadsThePinnedSettingsAndLeavesThePlayersFileAsItWas)
{
    test::WriteWholeFile("Game.ini", kPlayersIni);
    plat::Tape tape;
    tape.ini = {"[Video]", "Mode=0"};
    tape.end = 1;
    plat::StartReplay(tape);
    LoadSettings("Game.ini");
    EXPECT_EQ(g_nVideoMode, 0) << "the tape's settings are the ones played";
    g_nVideoMode = 1;
    EXPECT_EQ(SaveSettings(), 1) << "an options change during the replay";
    EXPECT_EQ(test::ReadWholeFile("Game.ini"), kPlayersIni);

    plat::StopTape();
    EXPECT_EQ(test::ReadWholeFile("Game.ini"), kPlayersIni);
    EXPECT_TRUE(test::TemporaryFilesIn(".").empty());
    LoadSettings("Game.ini");
    EXPECT_EQ(g_nVideoMode, 2) << "after the tape the player's own file is read again";
}

// A tape that is missing, malformed, beyond the cap of the text files read
// whole (refused before any of it is held in memory) or a named pipe (no
// writer is waited for) is reported and ends the run.
TEST_F(TapeSettings, ATapeThatCannotBeUsedEndsTheRunWithStatusOne)
{
    test::WriteWholeFile("bad.tape", "morvaine-tape 1\nstep 0\nend 5\n");
    test::WriteWholeFile("good.tape", "morvaine-tape 1\nend 5\n");
    test::WriteWholeFile("oversize.tape",
                         "morvaine-tape 1\n# " + std::string(plat::MAX_TEXT_FILE_BYTES, 'x') + "\nend 5\n");
    ASSERT_TRUE(test::MakeNamedPipe("pipe.tape"));
    const struct {
        const char* tape;
        bool usable;
        const char* said; // on the standard error stream
    } cases[] = {{"missing.tape", false, "Tape missing.tape could not be read"},
                 {"bad.tape", false, "Tape bad.tape: "},
                 {"oversize.tape", false, "Tape oversize.tape could not be read"},
                 {"pipe.tape", false, "Tape pipe.tape could not be read"},
                 {"good.tape", true, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tape);
        setenv("MORVAINE_TAPE", c.tape, 1);
        test::ScopedHangGuard guard(10);
        testing::internal::CaptureStderr();
        EXPECT_EQ(plat::StartTapeFromEnvironment(), c.usable);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(plat::ActiveTapeMode() == plat::TapeMode::Replay, c.usable);
        plat::StopTape();
        if (!c.usable) {
            EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 1), START_UP_FAILED);
        }
        EXPECT_FALSE(guard.Fired());
    }
}

} // namespace
