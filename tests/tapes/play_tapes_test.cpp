// Whole tapes through the game: a first start, the introduction played to
// its hand-over, a game saved and continued, and a continued career.
#include "game/CityLogic.h"
#include "game/GameInterface.h"
#include "game/GameMenu.h"
#include "graphics/WorldCamera.h"
#include "roadusers/Vehicle.h"
#include "roadusers/VehicleManager.h"
#include "shell/Game.h"
#include "shell/GameTimer.h"
#include "shell/VectorHelpers.h"
#include "support/TapePlay.h"
#include "writers/ProfileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using test::g_TapeEnd;
using test::PlayTape;

// The saved profile file whose player name is the given one, or "".
std::string ProfileNamed(const std::string& name)
{
    if (!std::filesystem::exists("Save"))
        return "";
    for (const auto& entry : std::filesystem::directory_iterator("Save")) {
        const std::string bytes = test::ReadWholeFile(entry.path().string());
        if (bytes.compare(0, name.size() + 1, name.c_str(), name.size() + 1) == 0)
            return entry.path().string();
    }
    return "";
}

// A 32-bit field of a file's bytes, or 0xFFFFFFFF past their end.
std::uint32_t FieldAt(const std::string& bytes, std::size_t offset)
{
    std::uint32_t value = 0xFFFFFFFFu;
    if (bytes.size() >= offset + sizeof value)
        std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// A first start: no profile yet, a name typed, the new game started from the
// main menu, and the introduction running with the menu closed.
TEST_F(PlayTape, NewProfileThroughTheMenuIntoTheIntroduction)
{
    ASSERT_TRUE(Play("new_profile.tape"));
    EXPECT_EQ(g_TapeEnd.menuState, MENU_CLOSED);
    EXPECT_EQ(g_TapeEnd.inGame, 1);
    EXPECT_EQ(g_TapeEnd.scene, SCENE_NEW_GAME);
    EXPECT_EQ(g_TapeEnd.criminalLevel, 0.0f);
    EXPECT_NE(ProfileNamed("Ada"), "") << "the new profile is on disk";
}

// A name typed in quick taps: three letters come between two frames, and
// every one is kept, in the order typed.
TEST_F(PlayTape, QuickTapsInTheNameEntryKeepEveryLetter)
{
    ASSERT_TRUE(Play("quick_taps.tape"));
    EXPECT_EQ(g_TapeEnd.menuState, MENU_MAIN);
    EXPECT_STREQ(g_szPlayerName, "Alexander Brown");
    EXPECT_NE(ProfileNamed("Alexander Brown"), "") << "the new profile is on disk";
}

// A new game played through its introduction: the battered car drives
// itself along the streets into the mechanic's yard, the talk is clicked
// through, and the player then has the car: free driving with the game's
// start money, no chase, the figures gone, the controls help on screen and
// the car answering the accelerator.
TEST_F(PlayTape, NewGameIntroductionEndsWithThePlayerDrivingFromTheYard)
{
    ASSERT_TRUE(Play("new_game_handover.tape"));
    EXPECT_EQ(g_TapeEnd.menuState, MENU_CLOSED);
    EXPECT_EQ(g_TapeEnd.inGame, 1);
    EXPECT_EQ(g_TapeEnd.scene, SCENE_IDLE) << "the introduction has handed over";
    EXPECT_EQ(g_TapeEnd.money, 1000);
    EXPECT_EQ(g_TapeEnd.pursuit, 0);
    EXPECT_EQ(g_TapeEnd.criminalLevel, 0.0f);
    EXPECT_EQ(g_TapeEnd.arrestTimer, 0.0f);
    EXPECT_EQ(g_TapeEnd.figures, 0) << "the mechanic and the player's figure are gone";
    EXPECT_EQ(g_TapeEnd.messageShown, 1) << "the controls help";
    EXPECT_EQ(g_TapeEnd.controlMode, 2) << "the player's input drives the car";
    EXPECT_EQ(g_TapeEnd.handBrake, 0);
    EXPECT_GT(g_TapeEnd.carSpeed, 5.0f) << "the accelerator moves the car";
    const D3DXVECTOR3 yard(-83.0f, 17.0f, -381.0f);
    EXPECT_LT(Vec3Distance(&g_TapeEnd.carPosition, &yard), 30.0f) << "the drive ended in the yard";
}

// What the introduction's opening shot showed of the car, frame by frame:
// the shot runs from the new game's start to the cut to the yard; its
// clock counts from the start.
struct OpeningShot {
    int frames = 0;
    int drawn = 0;
    int whole = 0;             // drawn without any fade of its own
    float firstSight = -1.0f;  // seconds into the shot
};

void LookAtOpeningShot(OpeningShot& shot)
{
    const CVehicle* car = g_pPlayerVehicle;
    const CWorldCamera* camera = g_Game.m_pCamera;
    if (!car || !camera || g_CityLogic.m_nScene != SCENE_NEW_GAME || g_CityLogic.m_nPhase != 1)
        return;
    ++shot.frames;
    const float fade = car->m_Material.Diffuse.a;
    const bool drawn = car->m_bVisible && car->m_fCameraDistance <= 60.0f && fade > 0.0f &&
                       camera->IsSphereInFrustum(&car->m_vPosition, car->m_fSphereRadius);
    if (!drawn)
        return;
    ++shot.drawn;
    shot.whole += fade >= 1.0f;
    if (shot.firstSight < 0.0f)
        shot.firstSight = g_GameTimer.GetGameTimeSince(static_cast<std::uint32_t>(g_CityLogic.m_nStartTime));
}

// The opening shot of a new game is about the car: it comes into sight (in
// the view and near enough to be drawn) within the shot's first seconds,
// from a standing start 73 units away, and is on screen for most of the
// shot, wholly for a good part of it.
TEST_F(PlayTape, IntroductionOpeningShotShowsItsCar)
{
    OpeningShot shot;
    m_script = [&shot](unsigned, HWND) { LookAtOpeningShot(shot); };
    ASSERT_TRUE(Play("new_game_handover.tape"));
    ASSERT_GT(shot.frames, 100) << "the shot runs until the cut";
    ASSERT_GE(shot.firstSight, 0.0f) << "the car never came into sight";
    EXPECT_LT(shot.firstSight, 5.0f) << "the car came into sight late";
    EXPECT_GT(shot.drawn * 2, shot.frames) << shot.drawn << " of " << shot.frames << " frames show the car";
    EXPECT_GT(shot.whole * 3, shot.frames) << shot.whole << " of " << shot.frames << " frames show it whole";
}

// The game's own save read back: a continued game left through the pause
// menu's "SAVE AND EXIT" writes the profile and offers to continue it; the
// program ends, starts again and continues with what it saved.
TEST_F(PlayTape, SaveAndExitThenContinueAfterARestart)
{
    const tools::ProfileSave sample = tools::SampleProfile();
    test::WriteWholeFile(m_dir.File("Save/Profile01.sav"), tools::EncodeProfile(sample));

    ASSERT_TRUE(Play("save_and_exit.tape"));
    EXPECT_EQ(g_TapeEnd.menuState, MENU_MAIN);
    EXPECT_EQ(g_TapeEnd.inGame, 0);
    EXPECT_EQ(g_TapeEnd.continueOffered, 1) << "the main menu offers the saved game";
    const std::string saved = test::ReadWholeFile(m_dir.File("Save/Profile01.sav"));
    EXPECT_EQ(FieldAt(saved, 16), 0u) << "the file holds a saved game";
    float savedPlayTime = 0.0f;
    const std::uint32_t bits = FieldAt(saved, 24);
    std::memcpy(&savedPlayTime, &bits, sizeof savedPlayTime);
    EXPECT_GT(savedPlayTime, 1805.0f) << "the session's play time was saved";

    // The restarted program plays the city's ambience, though the last run
    // of the same process turned it off as it left for the menu.
    test::AmbienceCount ambience;
    m_script = [&ambience](unsigned, HWND) { ambience.Frame(); };
    ASSERT_TRUE(Play("continue_sample.tape"));
    EXPECT_GT(ambience.played, 0u);
    EXPECT_GE(ambience.heard * 4, ambience.played * 3) << "an ambience track in " << ambience.heard << " of "
                                                       << ambience.played << " frames of play";
    EXPECT_EQ(g_TapeEnd.inGame, 1);
    EXPECT_EQ(g_TapeEnd.scene, SCENE_CONTINUE_GAME);
    EXPECT_EQ(g_TapeEnd.money, int(sample.stats[0]));
    EXPECT_EQ(g_TapeEnd.ratingPoints, int(sample.stats[9]));
    EXPECT_GE(g_TapeEnd.playTime, savedPlayTime);
    EXPECT_EQ(g_TapeEnd.pursuit, 0);
    EXPECT_EQ(g_TapeEnd.criminalLevel, 0.0f);
    EXPECT_EQ(g_TapeEnd.arrestTimer, 0.0f);
    const D3DXVECTOR3 spot(461.0f, 17.0f, -1054.0f);
    EXPECT_LT(Vec3Distance(&g_TapeEnd.carPosition, &spot), 2.0f) << "the continue scene's spot";
}

// A profile whose saved clock stood still (time scale 0): Continue, play and
// "SAVE AND EXIT" go as with any save, the session's play time counts, and
// the profile is written again with the clock running at normal speed.
TEST_F(PlayTape, ASaveWithTheClockStoppedContinuesAndIsSavedRunning)
{
    tools::ProfileSave save = tools::SampleProfile();
    save.timer[7] = tools::FloatBits(0.0f);
    test::WriteWholeFile(m_dir.File("Save/Profile01.sav"), tools::EncodeProfile(save));

    ASSERT_TRUE(Play("save_and_exit.tape"));
    EXPECT_EQ(g_TapeEnd.menuState, MENU_MAIN);
    EXPECT_EQ(g_TapeEnd.continueOffered, 1);
    const std::string saved = test::ReadWholeFile(m_dir.File("Save/Profile01.sav"));
    ASSERT_GT(saved.size(), 260u);
    float scale = 0.0f, playTime = 0.0f, savedPlayTime = 0.0f;
    std::memcpy(&scale, saved.data() + saved.size() - 260, sizeof scale); // just ahead of the message history
    const std::uint32_t bits = FieldAt(saved, 24);
    std::memcpy(&playTime, &bits, sizeof playTime);
    std::memcpy(&savedPlayTime, &save.stats[1], sizeof savedPlayTime);
    EXPECT_EQ(scale, 1.0f);
    EXPECT_GT(playTime, savedPlayTime) << "the session was played";
}

// Keys tapped faster than a frame: the menu's Enters pressed and let go
// within one frame each still pick the profile and continue its game, and
// the information key tapped the same way in play opens the driver's
// information.
TEST_F(PlayTape, KeysTappedWithinOneFrameReachTheMenuAndTheGame)
{
    test::WriteWholeFile(m_dir.File("Save/Profile01.sav"), tools::EncodeProfile(tools::SampleProfile()));
    int infoOpen = -1;
    m_script = [&infoOpen](unsigned, HWND) { infoOpen = g_GameInterface.m_DriverInfoPanel.m_bDriverInfoOpen; };
    ASSERT_TRUE(Play("continue_taps.tape"));
    EXPECT_EQ(g_TapeEnd.inGame, 1) << "the menu took both Enters";
    EXPECT_EQ(infoOpen, 1) << "the game took the information key";
}

// Continue from a profile saved in the middle of a pursuit: the saved career
// comes back, the chase does not (pursuit, criminal level and arrest timer
// are 0), and the player stands in the continue scene.
TEST_F(PlayTape, ContinueBringsBackTheSavedCareerWithoutTheChase)
{
    tools::ProfileSave save = tools::SampleProfile();
    save.stats[10] = 1;                        // pursuit
    save.stats[11] = tools::FloatBits(2.5f);   // criminal level
    save.stats[12] = tools::FloatBits(40.0f);  // arrest timer
    test::WriteWholeFile(m_dir.File("Save/Profile01.sav"), tools::EncodeProfile(save));

    ASSERT_TRUE(Play("continue_sample.tape"));
    EXPECT_EQ(g_TapeEnd.menuState, MENU_CLOSED);
    EXPECT_EQ(g_TapeEnd.inGame, 1);
    EXPECT_EQ(g_TapeEnd.scene, 11) << "the continue scene";
    EXPECT_EQ(g_TapeEnd.money, int(save.stats[0]));
    EXPECT_EQ(g_TapeEnd.ratingPoints, int(save.stats[9]));
    EXPECT_EQ(g_TapeEnd.pursuit, 0);
    EXPECT_EQ(g_TapeEnd.criminalLevel, 0.0f);
    EXPECT_EQ(g_TapeEnd.arrestTimer, 0.0f);
}

// A continued game left alone: the car stands at the continue spot while
// traffic runs along the street beside it. Traffic passes it: nothing
// strikes it and pushes it onto the walkway (no record, no chase), and no
// car queues behind it as if it blocked the lane.
TEST_F(PlayTape, ContinuedCarLeftStandingIsPassedByTraffic)
{
    test::WriteWholeFile(m_dir.File("Save/Profile01.sav"), tools::EncodeProfile(tools::SampleProfile()));
    ASSERT_TRUE(Play("save_and_exit.tape"));

    int heldUp = 0;
    m_script = [&heldUp](unsigned, HWND) {
        const CVehicle* car = g_pPlayerVehicle;
        if (!car)
            return;
        for (const CVehicle* other : g_VehicleManager.m_Cars)
            if (other && other != car && other->m_bObstacle && std::fabs(other->m_fSpeed) < 1.0f &&
                Vec3Distance(&other->m_vPosition, &car->m_vPosition) < 10.0f)
                ++heldUp;
    };
    ASSERT_TRUE(Play("continue_standing.tape"));
    EXPECT_EQ(g_TapeEnd.inGame, 1);
    EXPECT_EQ(g_TapeEnd.pursuit, 0);
    EXPECT_EQ(g_TapeEnd.criminalLevel, 0.0f);
    EXPECT_EQ(g_TapeEnd.arrestTimer, 0.0f);
    const D3DXVECTOR3 spot(461.0f, 17.0f, -1054.0f);
    EXPECT_LT(Vec3Distance(&g_TapeEnd.carPosition, &spot), 0.25f) << "the car still stands at the continue spot";
    EXPECT_LT(std::fabs(g_TapeEnd.carSpeed), 0.5f) << "km/h";
    EXPECT_EQ(heldUp, 0) << "frames with traffic stopped short of the standing car";
}

} // namespace
