/*
 * Replays a recorded tape through the program's own WinMain in this process and keeps what the
 * game shows at its end. SetUp copies the built run folder into the test's temporary directory,
 * puts the platform in headless mode and hooks two observers. Each frame the frame observer notes
 * the frame number and calls the fixture's script; at the tape's end the end observer copies game
 * and player-car figures into g_TapeEnd. Play then compares the frame that observer saw with the
 * tape's end frame. TearDown unhooks the observers and restores the device-call setting.
 */
#include "support/TapePlay.h"

#include "game/CityLogic.h"
#include "game/GameInterface.h"
#include "game/GameMenu.h"
#include "game/InterfaceLinks.h"
#include "game/PlayerStats.h"
#include "game/RaceState.h"
#include "game/ShopScreens.h"
#include "game/TaxiJob.h"
#include "platform/Backend.h"
#include "platform/D3D9Recording.h"
#include "platform/InputTape.h"
#include "platform/Win32Window.h"
#include "platform/sound/SoundBackend.h"
#include "roadusers/Vehicle.h"
#include "roadusers/VehicleManager.h"
#include "shell/AudioManager.h"
#include "shell/Game.h"
#include "shell/GameSound.h"
#include "shell/WinMain.h"

#include <cstdlib>
#include <filesystem>

namespace test {

TapeFigures g_TapeEnd;

namespace {

// Points at the running fixture's m_script, so a script assigned after SetUp is still the one
// called; null outside SetUp and TearDown.
FrameScript* s_pScript = nullptr;
unsigned s_lastFrame = 0; // the run's own tape counter is cleared at its close

// Car fields are written only when a player vehicle exists; otherwise they keep their TapeFigures
// defaults (-2, -1), which lets a test tell there was no car.
void ReadFigures(unsigned frame)
{
    TapeFigures& f = g_TapeEnd;
    f.frame = frame;
    f.menuState = g_GameMenu.m_nState;
    f.inGame = g_bInGame;
    f.scene = g_CityLogic.m_nScene;
    f.money = g_PlayerStats.m_nMoney;
    f.ratingPoints = g_PlayerStats.m_nRatingPoints;
    f.earnings = g_PlayerStats.m_nEarningsTotal;
    f.racesPlaced = g_PlayerStats.m_nRacesPlaced;
    f.roadIncidents = g_PlayerStats.m_nRoadIncidents;
    f.pedestriansHit = g_PlayerStats.m_nPedestriansHit;
    f.pursuit = g_PlayerStats.m_bPursuit;
    f.criminalLevel = g_PlayerStats.m_fCriminalLevel;
    f.arrestTimer = g_PlayerStats.m_fArrestTimer;
    if (const CVehicle* car = g_pPlayerVehicle) {
        f.carPosition = car->m_vPosition;
        f.carUp = car->m_matWorld._22;
        f.carSpeed = car->m_fSpeed;
        f.racePlace = car->m_nRacePlace;
        f.carDamage = car->GetDamageRatio();
        f.controlMode = car->m_nControlMode;
        f.handBrake = car->m_bHandBrake;
    }
    f.raceRunning = g_VehicleManager.IsRaceRunning();
    f.raceResultOpen = int(g_GameInterface.m_RaceResultPanel.m_bRaceResultOpen);
    f.raceResultBooked = int(g_GameInterface.m_RaceResultPanel.m_bRaceResultBooked);
    f.passengerOnBoard = g_TaxiJob.m_bOnBoard;
    f.arrests = g_PlayerStats.m_nArrests;
    f.finesTotal = g_PlayerStats.m_nFinesTotal;
    f.workshopOpen = int(g_GameInterface.m_WorkshopPanel.m_bWorkshopOpen);
    f.carShopOpen = int(g_GameInterface.m_CarShopPanel.m_bCarShopOpen);
    // atoi takes the leading digits of the second repair text, and gives 0 when the text starts
    // with none.
    f.repairPriceShown = std::atoi(g_GameInterface.m_WorkshopPanel.m_szRepairTexts[1]);
    if (const CVehicle* car = g_pPlayerVehicle)
        f.carModel = car->m_szPath;
    f.carBudget = g_GameInterface.m_CarShopPanel.m_nCarBudget;
    f.carPrice = g_GameInterface.m_CarShopPanel.m_nCarPrice;
    f.playTime = g_PlayerStats.m_fPlayTime;
    f.continueOffered = g_GameMenu.m_Continue.m_bEnabled;
    f.messageShown = int(g_GameInterface.m_bMessageVisible);
    // Each set pointer adds one, so the value is 0, 1 or 2.
    f.figures = (g_pMechanic != nullptr) + (g_pPlayerFigure != nullptr);
}

// The frame is stored before the script runs so that a failed Play can name the last frame
// reached; an empty std::function is skipped because calling it would throw.
void RunScript(unsigned frame, HWND window)
{
    s_lastFrame = frame;
    if (s_pScript && *s_pScript)
        (*s_pScript)(frame, window);
}

} // namespace

// A frame counts only while the menu is closed and audio is not paused. It is counted as heard at
// most once, so the loop returns at the first playing track.
void AmbienceCount::Frame()
{
    if (g_GameMenu.m_bOpen || g_AudioManager.m_bPaused)
        return;
    ++played;
    for (CGameSound* track : g_AudioManager.m_pAmbient)
        if (track && track->IsPlaying()) {
            ++heard;
            return;
        }
}

std::string TapeFile(const char* name)
{
    return std::string(MORVAINE_SOURCE_DIR) + "/tests/data/tapes/" + name;
}

void PlayTape::SetUp()
{
    std::filesystem::copy(std::string(MORVAINE_BUILD_DIR) + "/run", m_dir.Path(),
                          std::filesystem::copy_options::recursive);
    plat::SetHeadless(true);
    plat::ResetWindowing();
    plat::SetFrameBudget(0);
    // A tape reads the game's figures, never the device's calls: keeping a
    // log of every call of thousands of frames only costs time.
    m_callsKept = plat::DeviceCallsKept();
    // The earlier setting is saved in m_callsKept so that TearDown can put it back.
    plat::KeepDeviceCalls(false);
    plat::g_pTapeEndObserver = ReadFigures;
    plat::g_pTapeFrameObserver = RunScript;
    s_pScript = &m_script;
}

void PlayTape::TearDown()
{
    // The script pointer is cleared first, so no observer can reach the member of a fixture that
    // is going away; g_bInGame is reset so the next test starts outside a game.
    s_pScript = nullptr;
    plat::g_pTapeFrameObserver = nullptr;
    plat::g_pTapeEndObserver = nullptr;
    plat::StopTape();
    plat::SetSoundBackend(plat::SoundBackendKind::Default);
    plat::ResetWindowing();
    plat::KeepDeviceCalls(m_callsKept);
    g_bInGame = 0;
}

bool PlayTape::Play(const char* name)
{
    // Figures and the frame counter left over from an earlier Play are cleared. Without this, a
    // run that never reached the end observer could pass on old values.
    g_TapeEnd = TapeFigures{};
    s_lastFrame = 0;
    plat::Tape tape;
    std::string error;
    if (!plat::ParseTape(ReadWholeFile(TapeFile(name)), &tape, &error)) {
        // A tape that will not parse is a non-fatal failure carrying the parser's message, and no
        // run starts.
        ADD_FAILURE() << name << ": " << error;
        return false;
    }
    plat::StartReplay(tape);
    const int status = WinMain(nullptr, nullptr, nullptr, 1);
    // Read after the run, so an end that a script brought forward is the one compared.
    const unsigned end = plat::TapeEndFrame();
    EXPECT_EQ(status, 0) << name;
    // If the end observer never ran, g_TapeEnd.frame is still 0 and the check fails unless the
    // tape ends at frame 0.
    EXPECT_EQ(g_TapeEnd.frame, end) << name << " stopped before its end: last frame " << s_lastFrame
                                    << ", scene " << g_CityLogic.m_nScene << ", menu " << g_GameMenu.m_nState;
    return g_TapeEnd.frame == end;
}

} // namespace test
