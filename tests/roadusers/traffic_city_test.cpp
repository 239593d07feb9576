// Traffic on the sample city the build wrote: the spawner's rules with a
// fixed generator, and the player's car driven by keys among full traffic.
#include "street_fixture.h"

#include "game/CityLogic.h"
#include "game/PlayerStats.h"
#include "graphics/WorldCamera.h"
#include "objects/ContactHooks.h"
#include "roadusers/RaceOffer.h"
#include "shell/GameTimer.h"
#include "shell/Input.h"
#include "shell/Settings.h"
#include "shell/VectorHelpers.h"
#include "support/MakeWayCount.h"
#include "support/PlayHooks.h"
#include "support/ScriptedDriver.h"
#include "world/Landscape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

namespace {

using test::ListedCar;
using test::SpawnAttempts;
using test::SpawnPolice;
using test::StandingCarTest;
using test::StraightRoadCar;
using test::TrafficCityTest;




TEST_F(TrafficCityTest, SpawnedCarsStartOnTheRoadAheadRollingAndKeepTheirDistance)
{
    LookFrom(StreetStart(), D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    std::srand(11);
    SpawnAttempts(200);
    ASSERT_GE(g_VehicleManager.m_nCars, 3u);
    EXPECT_EQ(g_VehicleManager.m_nSpawnLimit, 15u) << "full density, Traffic 2";
    EXPECT_LE(g_VehicleManager.m_nCars, g_VehicleManager.m_nSpawnLimit);
    for (std::uint32_t i = 0; i < g_VehicleManager.m_nCars; ++i) {
        const CVehicle* car = g_VehicleManager.m_Cars[i];
        SCOPED_TRACE(i);
        EXPECT_GE(car->m_nRoutePoints, 2u);
        EXPECT_EQ(car->m_nRouteIndex, 0u);
        EXPECT_EQ(car->m_nAIState, AI_STATE_TRAFFIC);
        EXPECT_EQ(car->m_nControlMode, 1);
        EXPECT_FLOAT_EQ(car->m_fSpeed, 22.5f);
        EXPECT_FLOAT_EQ(car->m_fEngineForce, 375.0f);
        EXPECT_NEAR(Vec3Length(&car->m_vLinearVelocity), 45.0f / 3.6f * 0.5f, 1e-3f);
        const D3DXVECTOR3 at(car->m_matPlacement._41, car->m_matPlacement._42, car->m_matPlacement._43);
        EXPECT_NEAR(at.y, car->m_Route[0].y + std::abs(car->m_pMesh->m_vBoxMin.y) + 0.25f, 1e-3f);
        for (std::uint32_t k = 0; k < i; ++k) {
            const CVehicle* earlier = g_VehicleManager.m_Cars[k];
            EXPECT_GE(Vec3Distance(&earlier->m_vPosition, &car->m_Route[0]), 10.0f)
                << "no spawn within 10 of a car already there";
        }
    }
}


std::vector<CVehicle*> ListedPolice()
{
    std::vector<CVehicle*> police;
    for (std::uint32_t i = 1; i < g_VehicleManager.m_nCars; ++i)
        if (g_VehicleManager.m_Cars[i]->m_nKind == VEHICLE_POLICE)
            police.push_back(g_VehicleManager.m_Cars[i]);
    return police;
}

// Moves the cars out of every reach of the player's car and runs one frame
// of the manager, as when the player leaves them behind.
void DriveAwayFrom(const std::vector<CVehicle*>& cars, const CVehicle* player)
{
    for (CVehicle* car : cars)
        car->m_vPosition = player->m_vPosition + D3DXVECTOR3(500.0f, 0.0f, 0.0f);
    g_GameTimer.m_fDelta = g_GameTimer.m_fRealDelta = 1.0f / 30.0f;
    g_VehicleManager.Update();
}

TEST_F(TrafficCityTest, PoliceShareAndCapAndModelFollowTheCriminalLevel)
{
    CVehicle* player = WantedPlayer();
    ASSERT_NE(player, nullptr);
    int made = 0;
    ASSERT_EQ(SpawnPolice(600, TRAFFIC_MAX_POLICE, &made), TRAFFIC_MAX_POLICE);
    EXPECT_GT(made, TRAFFIC_MAX_POLICE * 3) << "about one car in ten is police";
    std::vector<CVehicle*> police = ListedPolice();
    ASSERT_EQ(police.size(), 4u);
    for (const CVehicle* car : police) {
        EXPECT_STREQ(car->m_szPath, "Data/Vehicles/03/Police.obj") << "criminal level above 0.8";
        EXPECT_LT(Vec3Distance(&car->m_Route[0], &player->m_vPosition), 54.0f + 40.0f);
    }
    EXPECT_EQ(g_VehicleManager.m_nPolice, 4u);
    EXPECT_EQ(SpawnPolice(40, 1), 0) << "four on the street: every further car is traffic";
}

// Police that go give their places back to the spawner, whether left
// behind or disabled in a chase (a wreck that turned traffic).
TEST_F(TrafficCityTest, PoliceThatGoAreFollowedByMore)
{
    CVehicle* player = WantedPlayerWithFourPolice();
    ASSERT_NE(player, nullptr);
    std::vector<CVehicle*> police = ListedPolice();
    ASSERT_EQ(police.size(), 4u);

    police[0]->m_nKind = VEHICLE_TRAFFIC; // disabled in a chase
    g_VehicleManager.DestroyVehicle(police[0]);
    EXPECT_EQ(g_VehicleManager.m_nPolice, 3u) << "the wreck gives its place back as it goes";
    DriveAwayFrom({police[1], police[2], police[3]}, player);
    EXPECT_TRUE(ListedPolice().empty()) << "left behind";
    EXPECT_EQ(g_VehicleManager.m_nPolice, 0u);

    ASSERT_EQ(SpawnPolice(2000, TRAFFIC_MAX_POLICE), TRAFFIC_MAX_POLICE) << "four more come";
    EXPECT_EQ(g_VehicleManager.m_nPolice, 4u);
    EXPECT_EQ(SpawnPolice(600, 1), 0) << "and no fifth beside them";
}

// Removing the police starts the count afresh; a wreck that survived the
// removal as traffic does not lower the new count when it goes.
TEST_F(TrafficCityTest, WreckThatOutlivesAPoliceRemovalLeavesTheNewCount)
{
    CVehicle* player = WantedPlayerWithFourPolice();
    ASSERT_NE(player, nullptr);
    CVehicle* wreck = ListedPolice()[2];
    wreck->m_nKind = VEHICLE_TRAFFIC;
    wreck->m_vPosition += D3DXVECTOR3(0.0f, 0.0f, 400.0f); // clear of the police's spawn points
    g_VehicleManager.RemovePoliceCars();
    EXPECT_EQ(g_VehicleManager.m_nPolice, 0u);
    EXPECT_TRUE(ListedPolice().empty());
    EXPECT_EQ(g_VehicleManager.m_Cars[0], player);
    ASSERT_EQ(SpawnPolice(2000, TRAFFIC_MAX_POLICE), TRAFFIC_MAX_POLICE);
    g_VehicleManager.DestroyVehicle(wreck);
    EXPECT_EQ(g_VehicleManager.m_nPolice, 4u);
    EXPECT_EQ(SpawnPolice(600, 1), 0) << "no fifth police car";
}

// The game's frames with the player wanted and standing at the street
// start: once the first four police were left behind, new police come and
// one gives chase.
TEST_F(TrafficCityTest, PursuitStartsAfterTheFirstPoliceHaveGone)
{
    CVehicle* player = WantedPlayerWithFourPolice();
    ASSERT_NE(player, nullptr);
    g_PlayerStats.m_fCriminalLevel = 1.0f;
    DriveAwayFrom(ListedPolice(), player);
    ASSERT_TRUE(ListedPolice().empty());
    const std::uint32_t left = g_VehicleManager.m_nPolice;

    const CVehicle* chaser = nullptr;
    for (int frame = 0; frame < 120 * 30 && !chaser; ++frame) {
        Frame(1.0f / 30.0f);
        g_Game.StepPhysics();
        g_VehicleManager.Update();
        for (const CVehicle* car : ListedPolice())
            if (car->m_nAIState == AI_STATE_PURSUIT)
                chaser = car;
    }
    EXPECT_EQ(left, 0u) << "the police left behind hold no places";
    EXPECT_NE(chaser, nullptr) << "no pursuit within two minutes";
}

// The numbers of the listed cars. A car is known by its object number, not
// its address: the heap hands a new car the place of one that just went.
std::set<std::uint32_t> ListedNumbers()
{
    std::set<std::uint32_t> numbers;
    for (std::uint32_t i = 0; i < g_VehicleManager.m_nCars; ++i)
        numbers.insert(g_VehicleManager.m_Cars[i]->m_nNumber);
    return numbers;
}

// The player's car under scripted keys for two minutes of game time on the
// sample city, the manager running traffic around it as the game's tick does.
TEST_F(TrafficCityTest, PlayerDrivesAmongTrafficThatComesAndGoes)
{
    CVehicle* player = g_VehicleManager.CreatePlayerCar(nullptr, nullptr, nullptr);
    ASSERT_NE(player, nullptr);
    const D3DXVECTOR3 start = player->m_vPosition;
    std::srand(3);
    std::set<std::uint32_t> seen;
    std::uint32_t most = 0;
    int despawned = 0, advanced = 0;
    float farthest = 0.0f;
    const float dt = 1.0f / 30.0f;
    for (int frame = 0; frame < 120 * 30; ++frame) {
        const int second = frame / 30;
        g_bActAccelerate = second % 10 < 7;
        g_bActBrake = second % 10 == 9;
        g_bActTurnLeft = second % 20 == 4;
        g_bActTurnRight = second % 20 == 14;
        Frame(dt);
        g_Game.StepPhysics();
        player->Update();
        LookFrom(player->m_vPosition, Forward(player));
        const std::set<std::uint32_t> live = ListedNumbers();
        g_VehicleManager.Update();
        const std::set<std::uint32_t> after = ListedNumbers();
        for (std::uint32_t number : live)
            despawned += after.count(number) == 0 ? 1 : 0;
        most = std::max(most, g_VehicleManager.m_nCars);
        ASSERT_LE(g_VehicleManager.m_nCars, 64u);
        ASSERT_EQ(g_VehicleManager.m_Cars[0], player);
        for (std::uint32_t i = 0; i < g_VehicleManager.m_nCars; ++i) {
            const CVehicle* car = g_VehicleManager.m_Cars[i];
            ASSERT_TRUE(std::isfinite(car->m_vPosition.x) && std::isfinite(car->m_vPosition.y) &&
                        std::isfinite(car->m_vPosition.z))
                << "car " << i << " at frame " << frame;
            if (seen.insert(car->m_nNumber).second)
                continue;
            if (car != player && car->m_nRouteIndex > 3)
                ++advanced;
        }
        farthest = std::max(farthest, Vec3Distance(&player->m_vPosition, &start));
    }
    EXPECT_GT(seen.size(), 20u) << "traffic keeps coming";
    EXPECT_GE(most, 8u);
    EXPECT_GT(despawned, 5) << "cars left behind go";
    EXPECT_GT(advanced, 0) << "traffic follows its routes";
    EXPECT_GT(farthest, 30.0f) << "the keys drive the player's car";
}

void PressKeys(const test::DriveKeys& keys)
{
    g_bActAccelerate = keys.down[test::DRIVE_ACCELERATE];
    g_bActBrake = keys.down[test::DRIVE_BRAKE];
    g_bActTurnLeft = keys.down[test::DRIVE_LEFT];
    g_bActTurnRight = keys.down[test::DRIVE_RIGHT];
    g_bActHandBrake = keys.down[test::DRIVE_HAND_BRAKE];
}

// Where every listed car stands, x and z after another.
std::vector<float> ListedPlaces()
{
    std::vector<float> places;
    for (std::uint32_t i = 0; i < g_VehicleManager.m_nCars; ++i)
        for (float c : {g_VehicleManager.m_Cars[i]->m_vPosition.x, g_VehicleManager.m_Cars[i]->m_vPosition.z})
            places.push_back(c);
    return places;
}

} // namespace

// The player drives round the sample city's street grid among full traffic,
// stopping and going as in a jam: 5 s driving, 4 s standing, the camera
// behind the car, the generator on a fixed seed. Returns where every listed
// car stands at the end (none without the player's car).
std::vector<float> test::TrafficCityTest::DriveStopAndGo(int seconds, test::MakeWayCount& ways)
{
    CVehicle* player = g_VehicleManager.CreatePlayerCar(nullptr, nullptr, nullptr);
    if (!player)
        return {};
    const D3DXVECTOR3 corners[] = {
        {104.0f, 17.0f, -1104.0f}, {104.0f, 17.0f, -384.0f}, {464.0f, 17.0f, -384.0f}, {464.0f, 17.0f, -1104.0f}};
    std::vector<D3DXVECTOR3> route(test::DRIVER_MAX_POINTS);
    int points = 0, next = 0, corner = 0;
    std::srand(7);
    for (int frame = 0; frame < seconds * 50; ++frame) {
        if (next >= points - 1) {
            points = test::PlanRoadRoute(player->m_vPosition, corners[corner], route.data(), test::DRIVER_MAX_POINTS);
            corner = (corner + 1) % 4;
            next = 0;
        }
        while (next < points - 1 && Vec3Distance(&player->m_vPosition, &route[std::size_t(next)]) < 9.0f)
            ++next;
        const bool driving = frame % (9 * 50) < 5 * 50;
        const D3DXVECTOR3 target = points > 0 ? route[std::size_t(next)] : player->m_vPosition;
        PressKeys(test::DecideKeys(test::ViewOf(*player), target, driving ? 30.0f : 0.0f));
        ways.Look();
        Frame(1.0f / 50.0f);
        g_Game.StepPhysics();
        player->Update();
        LookFrom(player->m_vPosition, Forward(player));
        g_VehicleManager.Update();
        for (std::uint32_t i = 1; i < g_VehicleManager.m_nCars; ++i)
            g_VehicleManager.m_Cars[i]->m_bVisible = 1;
    }
    return ListedPlaces();
}

namespace {

// Three minutes of stop and go. Every car that makes way does so while it
// stands held behind a car that stands too, never while it or the car ahead
// drives on; a car that turned round in sight does so at a driver's pace and
// seldom makes way again soon after, ends its turn facing the way back, and
// no car backing up runs into a standing car.
TEST_F(TrafficCityTest, StopAndGoAmongTrafficMakesWayOnlyBehindStandingCars)
{
    test::MakeWayCount ways;
    const test::BackingContacts backing;
    ASSERT_FALSE(DriveStopAndGo(180, ways).empty());
    std::printf("stop and go: %d cars made way (%d left, %d turned round); the car ahead stood in %d, moved in %d, "
                "was free to go in %d (%d then drove off), crept up in %d, none in %d; %d made way again within 20 s; fastest "
                "reverse %.1f km/h; %d turns ended, %d at the bound, %d askew; %d stuck back-offs after a turn, "
                "fastest %.1f km/h; %d cars backed into another\n",
                ways.Total(), ways.Left(), ways.Turned(), ways.Blocker(test::BLOCKER_STANDING),
                ways.Blocker(test::BLOCKER_MOVING), ways.Blocker(test::BLOCKER_FREE), ways.FreeThenDroveOff(), ways.Blocker(test::BLOCKER_CREEPING),
                ways.Blocker(test::BLOCKER_NONE), ways.Again(), double(-ways.FastestBack()), ways.TurnsEnded(),
                ways.TurnsAtBound(), ways.TurnsEndedAskew(), ways.BackOffsAfterTurn(),
                double(-ways.FastestBackOffAfterTurn()), backing.Count());
    EXPECT_GE(ways.Total(), 10) << "too few cars made way for the counts to tell";
    EXPECT_GE(ways.Turned(), 3) << "too few cars turned round in sight";
    EXPECT_EQ(ways.Before(test::BEFORE_DRIVING_ON), 0) << "a car driving on made way";
    EXPECT_EQ(ways.Blocker(test::BLOCKER_MOVING), 0) << "a car made way while the car ahead of it drove away";
    EXPECT_LE(10 * ways.Again(), ways.Total()) << "cars made way again within 20 s";
    EXPECT_GE(ways.FastestBack(), -15.0f) << "a car making way reversed at speed";
    EXPECT_EQ(ways.FreeThenDroveOff(), 0) << "a car made way behind a car that was free to go and drove off";
    EXPECT_GE(ways.FastestBackOffAfterTurn(), -15.0f) << "a stuck back-off soon after a turn reversed at speed";
    EXPECT_EQ(ways.TurnsEndedAskew(), 0) << "a turn ended facing away from the way back";
    EXPECT_EQ(backing.Count(), 0) << "a car backed into another";
}

// What a test may leave behind in the game's globals.
struct Leftovers {
    const char* what;
    D3DXVECTOR3 eye; // the camera's, looking along x
    int cameraMode;
    bool poolsFull; // the effects' pools, else empty
    unsigned seed;  // the generator's
};

void LeaveBehind(const Leftovers& left)
{
    CWorldCamera& camera = g_Game.m_Cameras[0];
    camera.m_nMode = left.cameraMode;
    camera.m_vEye = left.eye;
    camera.m_vTarget = left.eye + D3DXVECTOR3(10.0f, 0.0f, 0.0f);
    g_ParticleEffects.Reset();
    g_WaterCircles.Reset();
    const D3DXVECTOR3 at(0.0f, 0.0f, 0.0f), still(0.0f, 0.0f, 0.0f);
    const D3DXCOLOR4 grey{0.5f, 0.5f, 0.5f, 0.5f};
    for (int i = 0; left.poolsFull && i < PARTICLES_PER_POOL; ++i)
        g_ParticleEffects.AddDust(&at, &still, 1.0f, 1.0f, 1.0f, &grey);
    for (int i = 0; left.poolsFull && i < WATER_RINGS; ++i)
        g_WaterCircles.SpawnRing(&at);
    std::srand(left.seed);
}

// A street plays the same in every test, whatever the test before left: a
// stretch of stop and go on a fresh street ends with the same cars at the
// same places and as many make-ways after any leftovers.
TEST_F(TrafficCityTest, StopAndGoPlaysTheSameWhateverTheTestBeforeLeft)
{
    const Leftovers leftovers[] = {
        {"the camera far off in a driving view, the pools full", {-500.0f, 40.0f, 500.0f}, 1, true, 12345u},
        {"the camera at the street start in free flight, the pools empty", {218.0f, 20.0f, -738.0f}, 0, false, 1u},
    };
    std::vector<float> placed[2];
    int made[2] = {};
    for (int i = 0; i < 2; ++i) {
        TearDown();
        LeaveBehind(leftovers[i]);
        SetUp();
        test::MakeWayCount ways;
        placed[i] = DriveStopAndGo(40, ways);
        made[i] = ways.Total();
    }
    ASSERT_FALSE(placed[0].empty());
    EXPECT_EQ(placed[1], placed[0]) << "after " << leftovers[1].what << " as after " << leftovers[0].what;
    EXPECT_EQ(made[1], made[0]);
}




// The cars that made way, by number.
std::set<std::uint32_t> s_madeWay;

void NoteMadeWay(const CVehicle& car, bool)
{
    s_madeWay.insert(car.m_nNumber);
}

// A police car that queued as traffic behind the player's standing car
// takes up the chase when the player becomes wanted and stays for the
// arrest, which comes five seconds on, in the camera's sight or out of it.
// One that queued behind another car farther back is not held by that
// queue once the chase begins: it drives up at once and makes the arrest.
// Behind a traffic car queued at the player's car it never makes way
// either: out of sight the traffic car leaves when its wait runs out; in
// sight the chase pushes at it and backs off, as a chase stuck behind a car
// does, until the traffic car has room to back away.
TEST_F(StandingCarTest, PoliceQueuedAtAStandingCarStayForTheArrest)
{
    enum { AT_PLAYER, BEHIND_PARKED, BEHIND_TRAFFIC };
    struct Case {
        const char* what;
        int queue; // BEHIND_PARKED: a car standing 9 behind the player's, gone when the player is wanted;
                   // BEHIND_TRAFFIC: a traffic car that queued at the player's car first, and stays
        float wantedAfter;  // seconds after the police car stopped in the queue
        bool seen;
        float arrestBy; // seconds after becoming wanted
    } const cases[] = {
        {"at the player's car, wanted 2 s on, in sight", AT_PLAYER, 2.0f, true, 5.5f},
        {"at the player's car, wanted 4 s on, in sight", AT_PLAYER, 4.0f, true, 5.5f},
        {"at the player's car, wanted 2 s on, out of sight", AT_PLAYER, 2.0f, false, 5.5f},
        {"at the player's car, wanted 4 s on, out of sight", AT_PLAYER, 4.0f, false, 5.5f},
        {"behind another car, wanted 1 s on, in sight", BEHIND_PARKED, 1.0f, true, 10.0f},
        {"behind another car, wanted 1 s on, out of sight", BEHIND_PARKED, 1.0f, false, 10.0f},
        {"behind queued traffic, wanted 1 s on, in sight", BEHIND_TRAFFIC, 1.0f, true, 30.0f},
        {"behind queued traffic, wanted 1 s on, out of sight", BEHIND_TRAFFIC, 1.0f, false, 12.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVehicle* player = StandingPlayer();
        ASSERT_NE(player, nullptr);
        CVehicle* standing = nullptr;
        if (c.queue == BEHIND_PARKED) {
            standing = Keep(VEHICLE_TRAFFIC, -9.0f, 1.0f);
            ASSERT_NE(standing, nullptr);
            standing->Park();
        }
        if (c.queue == BEHIND_TRAFFIC) {
            ASSERT_NE(Keep(VEHICLE_TRAFFIC, -20.0f, 1.0f), nullptr);
        }
        const CVehicle* police = Keep(VEHICLE_POLICE, -40.0f, 1.0f);
        ASSERT_NE(police, nullptr);
        const std::uint32_t number = police->m_nNumber;
        s_madeWay.clear();
        g_pfnMakeWay = NoteMadeWay;

        float heldAt = -1.0f, wantedAt = -1.0f, arrestAt = -1.0f, gap = 0.0f;
        bool drove = false, backedOff = false;
        for (int frame = 0; frame < 60 * 50 && arrestAt < 0.0f; ++frame) {
            const float now = static_cast<float>(frame) * kStep;
            StreetFrame(player, c.seen);
            police = ListedCar(number);
            if (!police)
                break;
            backedOff = backedOff || police->m_nAIState == AI_STATE_BACKOFF;
            drove = drove || police->m_fSpeed > 5.0f;
            if (heldAt < 0.0f && drove && std::fabs(police->m_fSpeed) < 1.0f)
                heldAt = now; // it came to a stop in the queue
            if (wantedAt < 0.0f && heldAt >= 0.0f && now >= heldAt + c.wantedAfter) {
                wantedAt = now;
                gap = Vec3Distance(&police->m_vPosition, &player->m_vPosition);
                g_PlayerStats.m_fCriminalLevel = 1.0f;
                if (standing) // the car ahead of the queue leaves the streets
                    g_VehicleManager.DestroyVehicle(standing);
            }
            if (g_PlayerStats.m_nArrests > 0)
                arrestAt = now;
        }
        ASSERT_GE(wantedAt, 0.0f) << "the police car queued";
        EXPECT_EQ(s_madeWay.count(number), 0u) << "the police car made way";
        if (c.queue != AT_PLAYER)
            EXPECT_GT(gap, 8.0f) << "queued farther back than an arrest";
        else
            EXPECT_LT(gap, 8.0f) << "queued within an arrest of the player's car";
        EXPECT_NE(police, nullptr) << "the police car stayed on the street";
        if (c.queue != BEHIND_TRAFFIC) {
            EXPECT_FALSE(backedOff) << "the police car never backed off";
        }
        if (arrestAt < 0.0f) {
            ADD_FAILURE() << "no arrest";
            continue;
        }
        EXPECT_GE(arrestAt - wantedAt, 5.0f);
        EXPECT_LE(arrestAt - wantedAt, c.arrestBy);
    }
}

// Cars that meet the player's standing car head-on (in the player's hands,
// or parked as the taxi offer and the scenes leave it) queue before it. Each
// waits braked where it stopped and makes way five to eleven seconds after
// it first stopped (a car that moves up as the one ahead goes stands a
// second after that car got going): in the camera's sight it turns round,
// backing no farther in each go than a turn needs, and drives away; out of
// it it leaves the streets.
// None rolls or is shoved back in the lane while it waits, and none comes
// back to stop at the standing car again.
TEST_F(StandingCarTest, CarsHeadOnToAStandingCarWaitThenMakeWay)
{
    struct Case {
        const char* what;
        int cars;
        bool seen;
        bool parked; // the player's car parked, as the taxi offer and the scenes leave it
    } const cases[] = {
        {"one car, in sight", 1, true, false},
        {"a queue of three, in sight", 3, true, false},
        {"a queue of three, out of sight", 3, false, false},
        {"a queue of three at the parked car, in sight", 3, true, true},
    };
    struct Watch {
        std::uint32_t number = 0;
        bool drove = false, gone = false, madeWay = false, backedOff = false, cameBack = false;
        float stoppedAt = -1.0f, madeWayAt = -1.0f, fastestBack = 0.0f;
        D3DXVECTOR3 backFrom{0.0f, 0.0f, 0.0f}; // where its latest run backwards in its turn began
        bool backing = false;
        float reversed = 0.0f; // its longest run backwards in its turn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVehicle* player = StandingPlayer();
        ASSERT_NE(player, nullptr);
        if (c.parked)
            player->Park();
        std::vector<Watch> watches(static_cast<std::size_t>(c.cars));
        for (int i = 0; i < c.cars; ++i) {
            const CVehicle* car = Keep(VEHICLE_TRAFFIC, 30.0f + 12.0f * static_cast<float>(i), -1.0f);
            ASSERT_NE(car, nullptr);
            watches[static_cast<std::size_t>(i)].number = car->m_nNumber;
        }
        for (int frame = 0; frame < 40 * 50; ++frame) {
            const float now = static_cast<float>(frame) * kStep;
            StreetFrame(player, c.seen);
            for (Watch& w : watches) {
                const CVehicle* car = ListedCar(w.number);
                if (!car) { // it left the streets
                    if (!w.madeWay)
                        w.madeWayAt = now;
                    w.gone = w.madeWay = true;
                    continue;
                }
                const bool waiting = car->m_nAIState == AI_STATE_TRAFFIC && !w.madeWay;
                w.drove = w.drove || car->m_fSpeed > 5.0f;
                if (waiting && w.drove && w.stoppedAt < 0.0f && std::fabs(car->m_fSpeed) < 1.0f)
                    w.stoppedAt = now;
                if (waiting && w.stoppedAt >= 0.0f)
                    w.fastestBack = std::min(w.fastestBack, car->m_fSpeed);
                if (!w.madeWay && car->m_nAIState == AI_STATE_BACKOFF) {
                    w.madeWay = w.backedOff = true;
                    w.madeWayAt = now;
                }
                const bool backing = car->m_Hold.m_nTurn == TURN_REVERSE;
                if (backing && !w.backing)
                    w.backFrom = car->m_vPosition;
                w.backing = backing;
                if (backing)
                    w.reversed = std::max(w.reversed, Vec3Distance(&car->m_vPosition, &w.backFrom));
                if (w.madeWay && car->m_nAIState == AI_STATE_TRAFFIC && car->m_bObstacle && std::fabs(car->m_fSpeed) < 1.0f &&
                    Vec3Distance(&car->m_vPosition, &player->m_vPosition) < 15.0f)
                    w.cameBack = true;
            }
        }
        for (const Watch& w : watches) {
            SCOPED_TRACE(testing::Message() << "car " << (&w - watches.data()));
            ASSERT_GE(w.stoppedAt, 0.0f) << "it queued";
            ASSERT_TRUE(w.madeWay) << "it made way";
            EXPECT_LE(w.madeWayAt - w.stoppedAt, 11.0f) << "it made way soon after it first stopped";
            EXPECT_GT(w.fastestBack, -5.0f) << "it went backwards while it waited";
            EXPECT_FALSE(w.cameBack) << "it came back to stop at the standing car again";
            EXPECT_EQ(w.backedOff, c.seen) << "in sight it turns round and drives away, out of sight it leaves";
            // One go backwards turns the car 60 degrees on full lock, about
            // 5 m, after backing straight past a car beside its nose.
            EXPECT_LE(w.reversed, 6.0f) << "it backed farther than a go of its turn needs";
        }
    }
}

// A car held at the player's standing car keeps its brakes on while it
// stands, not only while it slows: knocked back as by a car backing into
// it, it stops where it is instead of rolling on down the lane.
TEST_F(StandingCarTest, HeldCarKnockedBackStopsWhereItIs)
{
    CVehicle* player = StandingPlayer();
    ASSERT_NE(player, nullptr);
    CVehicle* car = Keep(VEHICLE_TRAFFIC, 30.0f, -1.0f);
    ASSERT_NE(car, nullptr);
    float heldFor = 0.0f, farthest = 0.0f;
    bool knocked = false;
    D3DXVECTOR3 knockedAt{0.0f, 0.0f, 0.0f};
    for (int frame = 0; frame < 15 * 50 && car->m_nAIState == AI_STATE_TRAFFIC; ++frame) {
        StreetFrame(player, true);
        heldFor = car->m_bObstacle && std::fabs(car->m_fSpeed) < 1.0f ? heldFor + kStep : 0.0f;
        if (!knocked && heldFor >= 1.0f) {
            const D3DXVECTOR3 back = -Forward(car) * (4.0f / 3.6f); // 4 km/h
            car->m_pRigidBody->setLinearVelocity(btVector3(back.x, back.y, back.z));
            knocked = true;
            knockedAt = car->m_vPosition;
        }
        if (knocked)
            farthest = std::max(farthest, Vec3Distance(&car->m_vPosition, &knockedAt));
    }
    ASSERT_TRUE(knocked) << "the car stood held for a second";
    EXPECT_LT(farthest, 0.25f) << "the knock sent the car rolling back";
}

// A car held behind the player's standing car follows it when the player
// drives off: its hold is over once it drives on, and it is never sent away
// while it drives, in the camera's sight or out of it. When the player stops
// again the car stands held afresh and waits its full time before it makes
// way.
TEST_F(StandingCarTest, CarHeldBehindTheStandingCarFollowsItWhenItDrivesOff)
{
    struct Case {
        const char* what;
        float heldFor; // seconds it stood held before the player drove off
        bool seen;
    } const cases[] = {
        {"held 1.5 s, in sight", 1.5f, true},
        {"held 2.5 s, in sight", 2.5f, true},
        {"held 1.5 s, out of sight", 1.5f, false},
        {"held 2.5 s, out of sight", 2.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVehicle* player = StandingPlayer();
        ASSERT_NE(player, nullptr);
        const CVehicle* car = Keep(VEHICLE_TRAFFIC, -30.0f, 1.0f);
        ASSERT_NE(car, nullptr);
        const std::uint32_t number = car->m_nNumber;
        float stoppedAt = -1.0f, offAt = -1.0f, stoppedAgainAt = -1.0f, madeWayAt = -1.0f;
        bool drove = false, playerStopped = false;
        for (int frame = 0; frame < 40 * 50 && madeWayAt < 0.0f; ++frame) {
            const float now = static_cast<float>(frame) * kStep;
            // The player drives off, runs on for three seconds and stops.
            const bool driving = offAt >= 0.0f && now < offAt + 3.0f;
            g_bActAccelerate = driving ? 1 : 0;
            g_bActBrake = offAt >= 0.0f && !driving ? 1 : 0;
            StreetFrame(player, c.seen);
            car = ListedCar(number);
            if (!car || car->m_nAIState == AI_STATE_BACKOFF) {
                madeWayAt = now;
                break;
            }
            drove = drove || car->m_fSpeed > 5.0f;
            const bool standing = drove && std::fabs(car->m_fSpeed) < 1.0f;
            if (stoppedAt < 0.0f && standing)
                stoppedAt = now;
            if (offAt < 0.0f && stoppedAt >= 0.0f && now >= stoppedAt + c.heldFor)
                offAt = now;
            playerStopped = playerStopped || (offAt >= 0.0f && now >= offAt + 3.0f && std::fabs(player->m_fSpeed) < 1.0f);
            if (stoppedAgainAt < 0.0f && playerStopped && standing)
                stoppedAgainAt = now;
        }
        g_bActAccelerate = g_bActBrake = 0;
        ASSERT_GE(offAt, 0.0f) << "the car queued behind the player's";
        ASSERT_GE(stoppedAgainAt, 0.0f) << "the car followed the player and stood again behind it";
        ASSERT_GE(madeWayAt, 0.0f) << "it made way in the end";
        EXPECT_GE(madeWayAt - stoppedAgainAt, 4.5f) << "its second stop is a hold of its own";
        EXPECT_LE(madeWayAt - stoppedAgainAt, 10.0f);
    }
}

// The cars of a released queue by number, and when each made way.
struct ReleasedQueue {
    std::vector<std::uint32_t> numbers;
    std::vector<float> madeWayAt;
    float now = 0.0f;
};
ReleasedQueue* s_queue = nullptr;

void NoteQueueMakingWay(const CVehicle& car, bool)
{
    ReleasedQueue& q = *s_queue;
    for (std::size_t i = 0; i < q.numbers.size(); ++i)
        if (q.numbers[i] == car.m_nNumber && q.madeWayAt[i] < 0.0f)
            q.madeWayAt[i] = q.now;
}

// The player's keys driving off from the queue's head for `driveFor`
// seconds, at once or first creeping at about 4 km/h for two seconds (under
// power, below the speed at which a car moves); then braking to a stand.
void DriveOffKeys(const CVehicle& player, float sinceOff, float driveFor, bool creep)
{
    const bool driving = sinceOff >= 0.0f && sinceOff < driveFor;
    const bool creeping = creep && sinceOff < 2.0f;
    g_bActAccelerate = driving && (!creeping || player.m_fSpeed < 4.0f) ? 1 : 0;
    g_bActBrake = sinceOff >= driveFor && player.m_fSpeed > 1.0f ? 1 : 0;
}

// Two to four cars queue behind a standing car, and that car drives off at
// any moment of the front car's wait, from 2 s after it stood to well past
// the end of its wait: the player's car (at once, or creeping first) or a
// parked street car that drives on as traffic. From the moment the car at
// the head pulls away until it stands again, no car of the queue turns round
// or leaves the streets while every car ahead of it follows, in the camera's
// sight or out of it: a car ahead that gets going (the player's car under
// power, a car freed because the car ahead of it went) restarts the second
// the car behind must stand before it makes way. When the player stops again
// a queue released before its wait ran out stands afresh: no car makes way
// sooner than a full wait after the front car stood again.
TEST_F(StandingCarTest, AReleasedQueueDrivesOnBehindThePlayersCar)
{
    struct Case {
        int cars;
        float stoodFor; // seconds the front car had stood when the head drove off
        bool seen, creep, streetCar;
    };
    std::vector<Case> cases;
    for (int step = 0; step <= 24; ++step) // 2.0 s to 8.0 s, every quarter second
        for (const bool seen : {true, false})
            cases.push_back({2 + (step + (seen ? 0 : 1)) % 3, 2.0f + 0.25f * static_cast<float>(step), seen,
                             step % 4 == 1, step % 4 == 3});
    int released = 0, queued = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cars << " cars, off " << c.stoodFor << " s after the front car stood, "
                                        << (c.seen ? "in sight" : "out of sight") << (c.creep ? ", creeping" : "")
                                        << (c.streetCar ? ", behind a parked street car" : ""));
        CVehicle* player = StandingPlayer();
        ASSERT_NE(player, nullptr);
        // Behind the player's car northwards, or behind a parked street car
        // southwards in the other lane, beside the player's car.
        CVehicle* head = player;
        const float heading = c.streetCar ? -1.0f : 1.0f, lane = c.streetCar ? -3.0f : 0.0f;
        if (c.streetCar) {
            head = StraightRoadCar(VEHICLE_TRAFFIC, StreetStart() + D3DXVECTOR3(lane, 0.0f, -15.0f), {0.0f, 0.0f, -1.0f});
            ASSERT_NE(head, nullptr);
            m_kept.insert(head->m_nNumber);
            head->Park();
        }
        ReleasedQueue queue;
        for (int i = 0; i < c.cars; ++i) {
            const float back = 14.0f + 8.0f * static_cast<float>(i);
            const CVehicle* car = StraightRoadCar(
                VEHICLE_TRAFFIC, head->m_vPosition + D3DXVECTOR3(0.0f, 0.0f, -back * heading), {0.0f, 0.0f, heading});
            ASSERT_NE(car, nullptr);
            m_kept.insert(car->m_nNumber);
            queue.numbers.push_back(car->m_nNumber);
        }
        queued += c.cars;
        queue.madeWayAt.assign(queue.numbers.size(), -1.0f);
        s_queue = &queue;
        g_pfnMakeWay = NoteQueueMakingWay;
        const float driveFor = c.creep ? 5.0f : 3.0f;
        float frontStoodAt = -1.0f, offAt = -1.0f, stoodAgainAt = -1.0f;
        bool frontDrove = false;
        for (int frame = 0; frame < 45 * 50 && (stoodAgainAt < 0.0f || queue.now < stoodAgainAt + 6.0f); ++frame) {
            const float now = queue.now = static_cast<float>(frame) * kStep;
            const float sinceOff = offAt >= 0.0f ? now - offAt : -1.0f;
            if (!c.streetCar)
                DriveOffKeys(*player, sinceOff, driveFor, c.creep);
            StreetFrame(player, c.seen);
            if (const CVehicle* front = ListedCar(queue.numbers[0])) {
                frontDrove = frontDrove || front->m_fSpeed > 5.0f;
                if (frontStoodAt < 0.0f && frontDrove && std::fabs(front->m_fSpeed) < 1.0f)
                    frontStoodAt = now;
            }
            if (offAt < 0.0f && frontStoodAt >= 0.0f && now >= frontStoodAt + c.stoodFor) {
                offAt = now;
                if (c.streetCar) {
                    head->m_bHandBrake = 0;
                    head->SetAIState(AI_STATE_TRAFFIC);
                }
            }
            // The street car drives on down the street: the watch ends 8 s on.
            const bool stood = c.streetCar ? sinceOff >= 8.0f : sinceOff >= driveFor && std::fabs(player->m_fSpeed) < 1.0f;
            if (stoodAgainAt < 0.0f && stood)
                stoodAgainAt = now;
        }
        g_bActAccelerate = g_bActBrake = 0;
        g_pfnMakeWay = nullptr;
        s_queue = nullptr;
        ASSERT_GE(offAt, 0.0f) << "the queue formed behind the standing car";
        ASSERT_GE(stoodAgainAt, 0.0f) << "the player's car stood again";
        // From the first moment the head rolls forwards under power (a tenth
        // of a second after it set off) until it stands again.
        const float pulledAway = offAt + 0.1f;
        for (std::size_t i = 0; i < queue.numbers.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "car " << i);
            const float at = queue.madeWayAt[i];
            if (at >= 0.0f && at <= pulledAway)
                continue; // it made way before the head drove off
            ++released;
            // Behind a car of the queue that made way first, it need not follow.
            bool followed = true;
            for (std::size_t j = 0; j < i; ++j)
                followed = followed && (queue.madeWayAt[j] < 0.0f || queue.madeWayAt[j] > at);
            EXPECT_FALSE(followed && at > pulledAway && at <= stoodAgainAt)
                << "it made way " << at - offAt << " s after the head drove off";
            if (at > stoodAgainAt && !c.streetCar && c.stoodFor < HOLD_WAIT) {
                EXPECT_GE(at - stoodAgainAt, 4.5f) << "its second stop is a hold of its own";
            }
        }
    }
    EXPECT_GE(3 * released, queued) << "too few cars were still queued when the head drove off";
}

// In the camera's sight a held car whose wait has run out backs off only
// once no car stands right behind it: with a parked car there it waits,
// braked where it stands, and backs off when that car has gone.
TEST_F(StandingCarTest, HeldCarWaitsForTheCarRightBehindItToGo)
{
    CVehicle* player = StandingPlayer();
    ASSERT_NE(player, nullptr);
    const CVehicle* car = Keep(VEHICLE_TRAFFIC, 30.0f, -1.0f);
    ASSERT_NE(car, nullptr);
    const std::uint32_t number = car->m_nNumber;
    CVehicle* behind = nullptr;
    float heldFor = 0.0f, gone = -1.0f, backedOffAt = -1.0f;
    for (int frame = 0; frame < 30 * 50 && backedOffAt < 0.0f; ++frame) {
        const float now = static_cast<float>(frame) * kStep;
        if (gone < 0.0f && behind && now >= 15.0f) {
            g_VehicleManager.DestroyVehicle(behind);
            gone = now;
        }
        StreetFrame(player, true);
        car = ListedCar(number);
        ASSERT_NE(car, nullptr);
        if (car->m_nAIState == AI_STATE_BACKOFF)
            backedOffAt = now;
        heldFor = car->m_bObstacle && std::fabs(car->m_fSpeed) < 1.0f ? heldFor + kStep : 0.0f;
        if (!behind && heldFor >= 1.0f) {
            const D3DXVECTOR3 at = car->m_vPosition - Forward(car) * (2.0f * car->m_fSphereRadius + 0.5f);
            behind = Keep(VEHICLE_TRAFFIC, at.z - StreetStart().z, -1.0f);
            ASSERT_NE(behind, nullptr);
            behind->Park();
        }
    }
    ASSERT_NE(behind, nullptr) << "the car stood held";
    ASSERT_GE(gone, 0.0f) << "it waited while the parked car stood behind it";
    EXPECT_GE(backedOffAt, gone);
    EXPECT_LE(backedOffAt - gone, 1.0f) << "it backed off once the way back was clear";
}

// Three cars queue head-on at the player's standing car, and a new car comes
// down the lane every 4 s for 40 s. However many keep coming, every car that
// stops in the queue makes way within 20 s of its last stop (it follows the
// queue up while the cars ahead leave it) and 30 s of its first; none backs
// into another car or is shoved back down the lane while it waits.
TEST_F(StandingCarTest, AQueueClearsWhileCarsKeepJoiningIt)
{
    struct Case {
        const char* what;
        bool seen;
    } const cases[] = {{"in sight", true}, {"out of sight", false}};
    struct Watch {
        std::uint32_t number = 0;
        bool drove = false, madeWay = false, backedOff = false, reversed = false;
        float stoppedAt = -1.0f, lastStopAt = -1.0f, madeWayAt = -1.0f, fastestBack = 0.0f;
        bool movedSinceStop = false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::BackingContacts backing;
        CVehicle* player = StandingPlayer();
        ASSERT_NE(player, nullptr);
        std::vector<Watch> watches;
        const auto join = [&](float ahead) {
            if (const CVehicle* car = Keep(VEHICLE_TRAFFIC, ahead, -1.0f)) {
                watches.emplace_back();
                watches.back().number = car->m_nNumber;
            }
        };
        for (int i = 0; i < 3; ++i)
            join(30.0f + 12.0f * static_cast<float>(i));
        ASSERT_EQ(watches.size(), 3u);
        test::MakeWayCount ways;
        const D3DXVECTOR3 entry = StreetStart() + D3DXVECTOR3(0.0f, 0.0f, 72.0f);
        float nextJoin = 4.0f;
        const float until = 80.0f;
        for (int frame = 0; frame < static_cast<int>(until * 50.0f); ++frame) {
            const float now = static_cast<float>(frame) * kStep;
            // A newcomer enters down the lane once its place is clear.
            if (now >= nextJoin && now < 40.0f && !g_VehicleManager.FindVehicleInSphere(nullptr, &entry, 10.0f)) {
                join(72.0f);
                nextJoin += 4.0f;
            }
            ways.Look();
            StreetFrame(player, c.seen);
            for (Watch& w : watches) {
                const CVehicle* car = ListedCar(w.number);
                const bool madeWay = !car || car->m_nAIState == AI_STATE_BACKOFF;
                if (madeWay && !w.madeWay)
                    w.madeWayAt = now;
                w.madeWay = w.madeWay || madeWay;
                if (car && car->m_nAIState == AI_STATE_BACKOFF) {
                    w.backedOff = true;
                    w.reversed = w.reversed || car->m_fSpeed < -2.0f;
                }
                if (w.madeWay)
                    continue;
                w.drove = w.drove || car->m_fSpeed > 5.0f;
                w.movedSinceStop = w.movedSinceStop || car->m_fSpeed > 5.0f;
                if (w.drove && std::fabs(car->m_fSpeed) < 1.0f && (w.stoppedAt < 0.0f || w.movedSinceStop)) {
                    w.lastStopAt = now;
                    w.movedSinceStop = false;
                    if (w.stoppedAt < 0.0f)
                        w.stoppedAt = now;
                }
                if (w.stoppedAt >= 0.0f)
                    w.fastestBack = std::min(w.fastestBack, car->m_fSpeed);
            }
        }
        int stopped = 0;
        for (const Watch& w : watches) {
            if (w.stoppedAt < 0.0f)
                continue;
            ++stopped;
            SCOPED_TRACE(testing::Message() << "car " << (&w - watches.data()) << " stopped at " << w.stoppedAt);
            ASSERT_TRUE(w.madeWay) << "it made way";
            EXPECT_LE(w.madeWayAt - w.lastStopAt, 20.0f) << "it made way within 20 s of its last stop";
            EXPECT_LE(w.madeWayAt - w.stoppedAt, 30.0f) << "it made way within 30 s of its first stop";
            EXPECT_GT(w.fastestBack, -5.0f) << "it went backwards while it waited";
            EXPECT_EQ(w.reversed, w.backedOff) << "it began backing off with no room to reverse";
        }
        EXPECT_GE(watches.size(), 10u) << "cars kept joining";
        EXPECT_GE(stopped, 6) << "cars kept stopping in the queue";
        EXPECT_EQ(backing.Count(), 0) << "a car backed into another";
        // A car that made way left the queue for good, turning at a
        // driver's pace.
        EXPECT_EQ(ways.Again(), 0) << "a car made way again within 20 s";
        EXPECT_GE(ways.FastestBack(), -15.0f) << "a car making way reversed at speed";
    }
}

} // namespace
