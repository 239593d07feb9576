// A profile save file loaded into the game: the car record lands on the
// sample car the vehicle manager makes from the saved model path, whose
// driving figures are then worked out as the workshop and the shops work
// them out; the loaded statistics and clocks are used as the game goes on
// to use them; whatever loads must save again to a file that loads (the
// save replaces the held file in memory).
#include "CarFuzz.h"
#include "game/CityLogic.h"
#include "game/GameInterface.h"
#include "game/PlayerStats.h"
#include "game/SceneIds.h"
#include "game/ShopScreens.h"
#include "platform/Win32Shell.h"
#include "roadusers/RaceInfo.h"
#include "shell/GameTimer.h"
#include "shell/Profile.h"
#include "shell/ProfileFile.h"

#include <cstdlib>
#include <vector>

namespace {

// A loaded record holds only levels the workshop can sell; the shop rating
// and the repair price come out of any record without overflowing.
void WorkOutFigures(CVehicle* car)
{
    for (int level : car->m_UpgradeLevels)
        if (level < 0 || level > VEHICLE_UPGRADE_LEVEL_MAX)
            __builtin_trap();
    for (int applyDamage : {0, 1}) {
        car->UpdatePerformance(applyDamage, 0);
        (void)car->GetPerformanceRating(applyDamage, 0);
    }
    (void)car->GetRepairPrice(0);
}

// What the game makes of the loaded statistics and clocks as it goes on: the
// race offer's prizes from the rating points, the driver information's rows
// from the play time, the scene stamps from the game and real clocks. Each
// must come out whole: prizes above 0 and highest first, a split of at most
// 23 hours and 59 minutes, stamps of the clocks as they stand. The clock
// runs: the Continue scene waits 5 s of game time before it hands over the
// car, and that must pass within a minute of play, not never.
void UseLoadedGame()
{
    if (g_GameTimer.IsPaused() || !(g_GameTimer.m_fTimeScale * 60.0f >= 5.0f))
        __builtin_trap();
    for (int timeRace : {0, 1}) {
        RaceInfo offer{};
        SetRaceFigures(&offer, 5000.0f, timeRace, 2, 8, g_PlayerStats.m_nRatingPoints);
        if (offer.m_nPrize[2] <= 0 || offer.m_nPrize[1] < offer.m_nPrize[2] || offer.m_nPrize[0] < offer.m_nPrize[1])
            __builtin_trap();
    }
    g_GameInterface.RebuildDriverInfo();
    const PlayTimeSplit split = SplitPlayTime(g_PlayerStats.m_fPlayTime);
    if (split.days < 0 || split.hours < 0 || split.hours > 23 || split.minutes < 0 || split.minutes > 59)
        __builtin_trap();
    g_CityLogic.SetScene(SCENE_CONTINUE_GAME, nullptr, nullptr);
    const std::int32_t stamp = g_CityLogic.m_nStartTime;
    g_CityLogic.SetScene(SCENE_IDLE, nullptr, nullptr);
    if (stamp < 0 || ClockStamp(g_GameTimer.m_fRealTime) < 0)
        __builtin_trap();
}

} // namespace

bool fuzz::SetUpTarget()
{
    return fuzz::StartWithSampleCars();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!fuzz::BeginInput(data, size))
        return 0;
    fuzz::SetFile("Save/Profile01.sav", data, size);
    g_nProfile = 0;
    if (g_Game.LoadGame() == 1) {
        if (!g_pPlayerVehicle)
            __builtin_trap();
        fuzz::KeepLoadedResources();
        WorkOutFigures(g_pPlayerVehicle);
        UseLoadedGame();
        SaveGame();
        std::vector<std::uint8_t> saved;
        CProfileContents contents{};
        if (!plat::ReadWholeFile("Save/Profile01.sav", &saved, 1u << 26) ||
            !ParseProfile(saved.data(), saved.size(), &contents))
            std::abort();
    }
    return 0;
}
