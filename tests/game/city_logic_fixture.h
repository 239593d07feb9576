// The scene machine over the interface's own panels and the player's car of
// the vehicle fixture, on a city with no streets: the scenes' clocks moved
// by hand, one scene step at a time.
#pragma once

#include "roadusers/vehicle_fixture.h"

#include "game/CityLogic.h"
#include "game/GameInterface.h"
#include "game/GameMenu.h"
#include "game/PlayerStats.h"
#include "game/TaxiJob.h"
#include "graphics/WorldCamera.h"
#include "roadusers/Human.h"
#include "roadusers/HumanManager.h"
#include "roadusers/RaceInfo.h"
#include "shell/GameTimer.h"
#include "shell/Profile.h"
#include "world/Prop.h"
#include "world/Landscape.h"
#include "world/PropManager.h"
#include "writers/ProfileWriter.h"
#include "writers/PropDescriptions.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace test {

class CityLogicTest : public VehicleTest {
protected:
    void SetUp() override
    {
        VehicleTest::SetUp();
        // The scenes run here on a city with no streets: a landscape a
        // whole run of the game left loaded is set aside.
        m_savedWorldSize = g_Landscape.m_fWorldSize;
        g_Landscape.m_fWorldSize = 0.0f;
        m_savedStreamPoint = g_Landscape.m_vStreamPoint;
        m_savedSortPoint = g_Landscape.m_vSortPoint;
        m_savedHeight = g_Landscape.m_fHeight;
        g_Landscape.m_fHeight = 0.0f; // water at 0, under the car
        g_GameInterface.ResetScreenPanels();
        g_GameTimer.Reset();
        g_GameTimer.m_fDelta = 0.02f;
        g_PlayerStats = CPlayerStats{};
        g_TaxiJob = CTaxiJob{};
        g_RaceInfo = RaceInfo{};
        g_GameInterface.m_bMessageVisible = 0;
        g_GameInterface.m_bDialogueVisible = 0;
        g_CityLogic.Init();
        SpawnPlayer();
    }
    void SpawnPlayer()
    {
        m_player = g_VehicleManager.CreateVehicle("Data/Vehicles/01/Main.obj");
        const D3DXVECTOR3 at(0, 1, -10), to(0, 1, 0), up(0, 1, 0);
        m_player->Spawn(&at, &to, &up, 2, VEHICLE_PLAYER, 1);
        g_pPlayerVehicle = m_player;
    }
    void TearDown() override
    {
        // As the game's reset: the props a scene placed (the taxi marker) go
        // before the scenes forget them.
        g_PropManager.Clear();
        g_CityLogic.Reset();
        g_VehicleManager.ResetRace();
        g_HumanManager.Clear();
        g_GameInterface.ResetScreenPanels();
        g_GameTimer.Reset();
        g_Landscape.m_fWorldSize = m_savedWorldSize;
        g_Landscape.m_vStreamPoint = m_savedStreamPoint;
        g_Landscape.m_vSortPoint = m_savedSortPoint;
        g_Landscape.m_fHeight = m_savedHeight;
        VehicleTest::TearDown();
    }
    float m_savedWorldSize = 0.0f, m_savedHeight = 0.0f;
    D3DXVECTOR3 m_savedStreamPoint, m_savedSortPoint;
    // Game and real clocks move on together (or the real clock alone at a
    // time scale), then one scene step.
    void Step(float gameSeconds, float realSeconds = -1.0f)
    {
        g_GameTimer.m_fGameTime += gameSeconds * 1000.0;
        g_GameTimer.m_fRealTime += (realSeconds < 0.0f ? gameSeconds : realSeconds) * 1000.0;
        g_CityLogic.Update();
    }
    void Start(int scene, CProp* object = nullptr) { g_CityLogic.SetScene(scene, m_player, object); }
    void OfferRace(int cars)
    {
        for (std::uint32_t i = 0; i < 120; ++i)
            g_VehicleManager.m_RaceRoute[i] = D3DXVECTOR3(0.0f, 0.0f, 4.0f * static_cast<float>(i));
        g_VehicleManager.m_nRaceRoutePoints = 120;
        SetRaceFigures(&g_RaceInfo, 476.0f, cars == 1, 0, cars, 0);
    }
    void RunRace(int cars)
    {
        OfferRace(cars);
        g_VehicleManager.SetupRaceGrid();
        g_VehicleManager.StartRace();
    }
    // The race offer as the panel leaves it when the player answers.
    static void AnswerOffer(int accept)
    {
        g_GameInterface.m_RaceOfferPanel.m_nRaceOfferChoice = accept ? 1u : 0u;
        g_GameInterface.m_RaceOfferPanel.m_bRaceOfferOpen = 0;
    }
    static bool ResultOpen() { return g_GameInterface.m_RaceResultPanel.m_bRaceResultOpen != 0; }
    // The sample trick ramp under the player's car.
    void PutRampUnderCar()
    {
        for (const tools::SampleFile& f : tools::SamplePropFiles())
            WriteRaw(f.path, f.bytes);
        const D3DXVECTOR3 at = m_player->m_vPosition, ahead = at + D3DXVECTOR3(0.0f, 0.0f, 10.0f), up(0, 1, 0);
        ASSERT_NE(g_PropManager.AddProp("Data/Static/Decors/Ramp01/Main.obj", &at, &ahead, &up, 0), nullptr);
    }
    // The player's car flies off fast and upwards, no wheel on the ground,
    // and its wheel step, which looks for a trick, runs.
    void LeaveTheRamp()
    {
        ASSERT_NE(m_player->m_pRaycastVehicle, nullptr);
        for (int i = 0; i < m_player->m_pRaycastVehicle->getNumWheels(); ++i)
            m_player->m_pRaycastVehicle->getWheelInfo(i).m_raycastInfo.m_isInContact = false;
        m_player->m_vLinearVelocity = D3DXVECTOR3(0.0f, 8.0f, 12.0f);
        m_player->UpdateWheels();
    }

    CVehicle* m_player = nullptr;
};

} // namespace test
