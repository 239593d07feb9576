// The profile load path with a real car: the car comes back as it was
// saved, dents, wheel wear and engine damage, and drives with the figures
// that damage gives.
#include "vehicle_fixture.h"

#include "game/PlayerStats.h"
#include "platform/Win32.h"
#include "shell/Profile.h"
#include "shell/VectorHelpers.h"
#include "writers/ProfileWriter.h"

#include <cstring>
#include <vector>

namespace {

using test::VehicleTest;

struct DrivingFigures {
    float power, transmission, handling, frontGrip, rearGrip, topSpeed;
};

DrivingFigures FiguresOf(const CVehicle& car)
{
    return {car.m_fPower,    car.m_fTransmission, car.m_fHandling,
            car.m_fFrontGrip, car.m_fRearGrip,    car.m_fTopSpeedFigure};
}

TEST_F(VehicleTest, ProfileLoadBringsBackTheSavedDamageAndItsFigures)
{
    plat::SetHeadless(true);
    g_Game.m_pCamera = &g_Game.m_Cameras[0];
    g_nProfile = 0;
    g_pWriteSaveFile = plat::ReplaceFileWhole;

    CVehicle* saved = Spawned(VEHICLE_PLAYER);
    saved->ApplyRandomDamage(20, 1.0f);
    saved->m_fBodyDamage = 0.9f;
    const float wear[4] = {0.8f, 0.9f, 1.0f, 0.7f};
    std::memcpy(saved->m_WheelWear, wear, sizeof wear);
    saved->UpdatePerformance(1, 1);
    const DrivingFigures savedFigures = FiguresOf(*saved);
    const float savedRatio = saved->GetDamageRatio();
    std::vector<float> amounts(saved->m_nBodyVertices);
    for (std::uint32_t i = 0; i < saved->m_nBodyVertices; ++i)
        amounts[i] = saved->m_pDeform[i].fAmount;
    g_pPlayerVehicle = saved;
    SaveGame();

    ASSERT_EQ(g_Game.LoadGame(), 1);
    CVehicle* car = g_pPlayerVehicle;
    ASSERT_NE(car, nullptr);
    ASSERT_NE(car, saved);
    EXPECT_STREQ(car->m_szPath, "Data/Vehicles/01/Main.obj");
    EXPECT_EQ(car->GetDamageRatio(), savedRatio) << "the HUD shows the damage that was saved";
    EXPECT_EQ(car->m_fBodyDamage, 0.9f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(car->m_WheelWear[i], wear[i]) << "wheel " << i;
    ASSERT_EQ(car->m_nBodyVertices, amounts.size());
    std::uint32_t dents = 0;
    for (std::uint32_t i = 0; i < car->m_nBodyVertices; ++i) {
        const DeformRecord& r = car->m_pDeform[i];
        ASSERT_EQ(r.fAmount, amounts[i]) << i;
        // At the dented place, give or take the 0.025 of crumple on each axis.
        const D3DXVECTOR3 dented = r.vBase + (r.vDented - r.vBase) * r.fAmount;
        const D3DXVECTOR3 at = BodyVertex(car, i);
        ASSERT_LT(Vec3Distance(&at, &dented), 0.05f) << i;
        dents += r.fAmount > 0.0f ? 1u : 0u;
    }
    EXPECT_GT(dents, 0u);

    const DrivingFigures figures = FiguresOf(*car);
    EXPECT_EQ(figures.power, savedFigures.power);
    EXPECT_EQ(figures.transmission, savedFigures.transmission);
    EXPECT_EQ(figures.handling, savedFigures.handling);
    EXPECT_EQ(figures.frontGrip, savedFigures.frontGrip);
    EXPECT_EQ(figures.rearGrip, savedFigures.rearGrip);
    EXPECT_EQ(figures.topSpeed, savedFigures.topSpeed);
    EXPECT_GT(car->GetRepairPrice(1), 0) << "the workshop has the damage to repair";
    // At the player's start, facing north, in the physics world.
    EXPECT_EQ(car->m_matPlacement.m[3][0], 226.0f);
    EXPECT_EQ(car->m_matPlacement.m[3][2], -730.0f);
    EXPECT_NEAR(car->m_matPlacement.m[2][2], 1.0f, 1e-5f);
    EXPECT_EQ(car->m_bPhysicsActive, 1);
    EXPECT_EQ(car->m_nKind, VEHICLE_PLAYER);
    EXPECT_EQ(car->m_nControlMode, 2);

    g_nProfile = -1;
    g_Game.m_pCamera = nullptr;
}

// The played save the sample tools write (a fuzz seed among others) fits
// the sample car's body: every one of its dents is on the loaded car.

TEST_F(VehicleTest, ThePlayedSampleSaveDentsTheSampleCar)
{
    plat::SetHeadless(true);
    g_Game.m_pCamera = &g_Game.m_Cameras[0];
    g_nProfile = 0;
    const tools::ProfileSave played = tools::PlayedProfile();
    WriteRaw("Save/Profile01.sav", tools::EncodeProfile(played));
    std::uint32_t dents = 0;
    for (std::uint32_t i = 0; i < played.dentCount; ++i) {
        float amount = 0.0f;
        std::memcpy(&amount, played.dentRecords.data() + 40 * i + 24, sizeof amount);
        dents += amount > 0.0f ? 1 : 0;
    }

    ASSERT_EQ(g_Game.LoadGame(), 1);
    ASSERT_NE(g_pPlayerVehicle, nullptr);
    EXPECT_EQ(played.dentCount, g_pPlayerVehicle->m_nBodyVertices);
    EXPECT_GT(dents, 0u);
    std::uint32_t loadedDents = 0;
    for (std::uint32_t i = 0; i < g_pPlayerVehicle->m_nBodyVertices; ++i)
        loadedDents += g_pPlayerVehicle->m_pDeform[i].fAmount > 0.0f ? 1u : 0u;
    EXPECT_EQ(loadedDents, dents);
    EXPECT_EQ(g_pPlayerVehicle->m_UpgradeLevels[CHASSIS], 3);
    EXPECT_EQ(g_PlayerStats.m_nRatingPoints, 96);

    // Its places would make the next test's rivals stronger.
    g_PlayerStats = CPlayerStats{};
    g_nProfile = -1;
    g_Game.m_pCamera = nullptr;
}

} // namespace
