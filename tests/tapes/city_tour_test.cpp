// The scripted tour of the city, as the soak drives it: a car that ends up
// in the sea beyond the southern street, where no road leads on and the
// game only lets the camera circle it, is put back on the road with the
// restore key and the tour drives on, in every stretch after it.
#include "game/PlayerStats.h"
#include "platform/InputTape.h"
#include "roadusers/Vehicle.h"
#include "support/CityTour.h"
#include "support/DriveStretches.h"
#include "support/ScriptedDriver.h"
#include "support/TapePlay.h"
#include "world/Landscape.h"

#include <gtest/gtest.h>

namespace {

using test::g_TapeEnd;
using test::PlayTape;

// The sea 70 m south of the southern street, 2 m deep, the car's nose
// pointing out to sea.
const D3DXVECTOR3 kOutAtSea(402.7f, 12.0f, -1174.2f);
const D3DXVECTOR3 kFurtherOut(402.7f, 12.0f, -1274.2f);
// 20 s stretches: at the tour's 45 km/h about 250 m each.
const unsigned kTourStretch = 1000;
const float kLeastTourStretch = 100.0f;
const int kTourStretches = 2;

TEST_F(PlayTape, CityTourPutsACarThatSankBackOnTheRoadAndDrivesOn)
{
    test::CityTour tour;
    test::DriveStretches stretches(kTourStretch);
    unsigned sankAt = 0;
    bool wet = false;
    float waterLevel = 0.0f;
    m_script = [&](unsigned frame, HWND window) {
        tour.Step(window);
        if (!sankAt && tour.Driven() > 50.0f && test::PlayerInControl()) {
            sankAt = frame;
            waterLevel = g_Landscape.WaterLevel();
            g_pPlayerVehicle->ResetToRoad(&kOutAtSea, &kFurtherOut);
            plat::EndTapeAt(frame + kTourStretch * kTourStretches);
        }
        if (sankAt) {
            stretches.Look(frame, tour.Driven());
            wet = wet || g_pPlayerVehicle->m_nWheelsInWater > 0;
        }
    };
    ASSERT_TRUE(Play("drive_sample.tape"));
    ASSERT_NE(sankAt, 0u) << "the tour never drove";
    EXPECT_TRUE(wet) << "the car never reached the water";
    EXPECT_GE(tour.Restores(), 1);
    ASSERT_EQ(stretches.Count(), kTourStretches);
    EXPECT_GE(stretches.LeastDriven(), kLeastTourStretch)
        << "stretch " << stretches.Least() << " after the car sank stood; it drove " << tour.Driven() << " m in all";
    EXPECT_GT(g_TapeEnd.carPosition.y, waterLevel + 2.0f) << "the car ended in the water";
}

// With the police making an arrest at the car (the arrest timer running), a
// car standing in the sea is left to them as on land: the tour does not
// press the restore key a second after it sank, as it does with no arrest.
TEST_F(PlayTape, CityTourWaitsInTheSeaForAnArrest)
{
    for (const bool arrest : {false, true}) {
        SCOPED_TRACE(arrest ? "an arrest under way" : "no arrest");
        test::CityTour tour;
        unsigned sankAt = 0;
        int restoresBy = -1;
        m_script = [&](unsigned frame, HWND window) {
            if (sankAt && arrest)
                g_PlayerStats.m_fArrestTimer = 0.5f;
            tour.Step(window);
            if (!sankAt && tour.Driven() > 50.0f && test::PlayerInControl()) {
                sankAt = frame;
                g_pPlayerVehicle->ResetToRoad(&kOutAtSea, &kFurtherOut);
                plat::EndTapeAt(frame + 300); // 6 s
            }
            if (sankAt)
                restoresBy = tour.Restores();
        };
        ASSERT_TRUE(Play("drive_sample.tape"));
        ASSERT_NE(sankAt, 0u) << "the tour never drove";
        if (arrest) {
            EXPECT_EQ(restoresBy, 0) << "the tour took the car from the police";
        } else {
            EXPECT_GE(restoresBy, 1) << "the tour left a sunk car in the sea";
        }
        g_PlayerStats.m_fArrestTimer = 0.0f;
    }
}

} // namespace
