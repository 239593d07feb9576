// A fresh interface with the player's car (the sample first car) on the
// headless device, keys at rest, saves counted instead of written.
#pragma once

#include "game/GameInterface.h"
#include "game/PlayerStats.h"
#include "game/ScreenKeys.h"
#include "game/ShopScreens.h"
#include "roadusers/vehicle_fixture.h"
#include "shell/GameTimer.h"
#include "shell/Profile.h"
#include "world/PropManager.h"

#include <cstring>
#include <memory>

namespace test {

// Counts the saves asked for since SetUp, which resets it to zero, so a test can compare it after
// an action.
inline int g_nSaves = 0;
// Installed as g_pWriteSaveFile for each test. It ignores its arguments, counts the call and
// reports success, so no save reaches the disk.
inline bool CountSave(const char*, const void*, std::size_t, plat::FileFailure*)
{
    ++g_nSaves;
    return true;
}

class ShopTest : public VehicleTest {
protected:
    void SetUp() override
    {
        VehicleTest::SetUp();
        m_ui = std::make_unique<CGameInterface>();
        // Every player statistic starts at zero, and a test sets only the figures it needs.
        std::memset(&g_PlayerStats, 0, sizeof(g_PlayerStats));
        g_GameTimer.m_fGameTime = 60000.0;
        g_GameTimer.m_fTimeScale = 1.0f;
        // The same car is the player's vehicle and the manager's one listed car; TearDown unlists
        // it before the base fixture tears down.
        m_car = Spawned(VEHICLE_PLAYER, "Data/Vehicles/02/Main.obj");
        g_pPlayerVehicle = m_car;
        g_VehicleManager.m_Cars[0] = m_car;
        g_VehicleManager.m_nCars = 1;
        g_nSaves = 0;
        // The writer in place before the test is kept so TearDown can put it back.
        m_writer = g_pWriteSaveFile;
        g_pWriteSaveFile = CountSave;
        g_nProfile = 0;
        g_PropManager.m_fShopTimer = 0.0f;
    }
    void TearDown() override
    {
        g_pWriteSaveFile = m_writer;
        g_nProfile = -1;
        // The fixture owns its cars; the manager only lists them.
        g_VehicleManager.m_Cars[0] = nullptr;
        g_VehicleManager.m_nCars = 0;
        g_pPlayerVehicle = nullptr;
        m_ui.reset();
        VehicleTest::TearDown();
    }

    // Sets only the one pointed-to member to 1, as in Key(&ScreenKeys::enter); the others keep
    // their default.
    static ScreenKeys Key(int ScreenKeys::*key)
    {
        ScreenKeys k;
        k.*key = 1;
        return k;
    }
    void Workshop(int ScreenKeys::*key)
    {
        ScreenKeys k = Key(key);
        // One panel step with a delta of 0.05, as CarShop below does.
        m_ui->m_WorkshopPanel.Step(*m_ui, k, 0.05f);
    }
    void CarShop(int ScreenKeys::*key)
    {
        ScreenKeys k = Key(key);
        m_ui->m_CarShopPanel.Step(*m_ui, k, 0.05f);
    }
    void OpenWorkshopAt(int page, int row)
    {
        // SetWorkshop runs first, so the page and row given here override whatever it chose.
        m_ui->SetWorkshop(1);
        m_ui->m_WorkshopPanel.m_nWorkshopPage = page;
        m_ui->m_WorkshopPanel.m_nShopItem = row;
    }

    std::unique_ptr<CGameInterface> m_ui;
    CVehicle* m_car = nullptr;
    SaveFileWriter m_writer = nullptr;
};

} // namespace test
