// The drivers: speed law and over-steer, the player's keys with the
// criminal level and arrest, the AI transitions, route ends and the trail.
#include "vehicle_fixture.h"

#include "game/CityLogic.h"
#include "game/PlayerStats.h"
#include "roadusers/CarTurn.h"
#include "roadusers/DriverSteps.h"
#include "shell/GameTimer.h"
#include "shell/Input.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

using test::VehicleTest;

constexpr float kDt = 1.0f / 60.0f;

class DriverTest : public VehicleTest {
protected:
    void SetUp() override
    {
        VehicleTest::SetUp();
        g_GameTimer.m_fDelta = g_GameTimer.m_fRealDelta = kDt;
        g_PlayerStats = CPlayerStats{};
        g_CityLogic.SetScene(0, nullptr, nullptr);
    }
    void TearDown() override
    {
        for (int* key : {&g_bActAccelerate, &g_bActBrake, &g_bActTurnLeft, &g_bActTurnRight, &g_bActHandBrake})
            *key = 0;
        g_VehicleManager.m_nCars = 0;
        std::fill(std::begin(g_VehicleManager.m_Cars), std::end(g_VehicleManager.m_Cars), nullptr);
        g_pPlayerVehicle = nullptr;
        g_CityLogic.SetScene(0, nullptr, nullptr);
        g_PlayerStats = CPlayerStats{};
        VehicleTest::TearDown();
    }
    static D3DXVECTOR3 Forward(const CVehicle* car)
    {
        return D3DXVECTOR3(car->m_matWorld._31, car->m_matWorld._32, car->m_matWorld._33);
    }
    // A car listed with the manager (the fixture frees it).
    CVehicle* Listed(int kind, D3DXVECTOR3 at = {0, 1, 0})
    {
        CVehicle* car = Spawned(kind, "Data/Vehicles/01/Main.obj", at);
        g_VehicleManager.AddVehicle(car);
        return car;
    }
    // The player's car, listed and under the player's control.
    CVehicle* Player()
    {
        CVehicle* car = Listed(VEHICLE_PLAYER);
        g_pPlayerVehicle = car;
        car->SetControlMode(2);
        return car;
    }
    // A police car chasing the player with its body wrecked.
    CVehicle* WreckedPursuer(D3DXVECTOR3 at)
    {
        CVehicle* police = Listed(VEHICLE_POLICE, at);
        police->SetAIState(AI_STATE_PURSUIT);
        police->m_fBodyDamage = 1.0f;
        return police;
    }
    // A straight route north from the car's position.
    static void StraightRoute(CVehicle* car, std::uint32_t points, std::uint32_t index = 0)
    {
        for (std::uint32_t i = 0; i < points; ++i)
            car->m_Route[i] = car->m_vPosition + D3DXVECTOR3(0.0f, 0.0f, 8.0f * static_cast<float>(i + 1));
        car->m_nRoutePoints = points;
        car->m_nRouteIndex = index;
    }
    // A listed car driven as traffic along a straight route ahead of it.
    CVehicle* TrafficCar(int kind = VEHICLE_TRAFFIC, D3DXVECTOR3 at = {0, 1, 0})
    {
        CVehicle* car = Listed(kind, at);
        car->SetAIState(AI_STATE_TRAFFIC);
        StraightRoute(car, 20);
        return car;
    }
    // Out of the camera's sight: a car that makes way leaves the streets.
    static void OutOfSight(CVehicle* car)
    {
        car->m_bVisible = 0;
        car->m_fCameraDistance = 100.0f;
    }
};

TEST_F(DriverTest, SpeedLawAndOverSteerLimit)
{
    CVehicle* car = Spawned(VEHICLE_TRAFFIC);
    struct Law {
        float s, v, throttle, brake;
    } const laws[] = {
        {45.0f, 0.0f, 2000.0f, 0.0f},  {45.0f, 45.0f, 0.0f, 0.0f}, {45.0f, 90.0f, 0.0f, 50.0f},
        {45.0f, -9.0f, 2400.0f, 0.0f}, {0.0f, 10.0f, 0.0f, 100.0f}, {0.0f, -5.0f, 0.0f, 0.0f},
    };
    for (const Law& c : laws) {
        SCOPED_TRACE(testing::Message() << "s " << c.s << " v " << c.v);
        car->m_fThrottleTarget = car->m_fBrakeTarget = 0.0f;
        ApplySpeedLaw(*car, c.s, c.v);
        EXPECT_NEAR(car->m_fThrottleTarget, c.throttle, 1e-3f);
        EXPECT_NEAR(car->m_fBrakeTarget, c.brake, 1e-3f);
        EXPECT_TRUE(std::isfinite(car->m_fThrottleTarget) && std::isfinite(car->m_fBrakeTarget));
    }
    struct Steer {
        float x, z, steering, wantSteering;
        bool inputCleared;
    } const steers[] = {
        {-0.5f, 1.0f, -0.6f, -0.4f, true},  {-0.5f, 1.0f, -0.3f, -0.3f, false}, {0.5f, 1.0f, 0.6f, 0.4f, true},
        {0.5f, 1.0f, 0.1f, 0.1f, false},   {-0.5f, -1.0f, -0.6f, -0.6f, false},
    };
    for (const Steer& c : steers) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " z " << c.z << " steering " << c.steering);
        car->m_fSteering = c.steering;
        car->m_fSteerInput = 0.7f;
        LimitOverSteer(*car, D3DXVECTOR3(c.x, 0.0f, c.z));
        EXPECT_FLOAT_EQ(car->m_fSteering, c.wantSteering);
        EXPECT_EQ(car->m_fSteerInput == 0.0f, c.inputCleared);
    }
}

TEST_F(DriverTest, PlayerKeysSetTheTargets)
{
    CVehicle* car = Player();
    struct Keys {
        int accelerate, brake, handBrake, left, right;
        float throttle, brakeTarget, steer;
    } const cases[] = {
        {0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f},       {1, 0, 0, 0, 0, 2000.0f, 0.0f, 0.0f},
        {0, 1, 0, 0, 0, 0.0f, 100.0f, 0.0f},     {0, 0, 1, 0, 0, 0.0f, 100.0f, 0.0f},
        {0, 0, 0, 1, 0, 0.0f, 0.0f, -0.8f},      {0, 0, 0, 0, 1, 0.0f, 0.0f, 0.8f},
        {0, 0, 0, 1, 1, 0.0f, 0.0f, 0.8f}, // both held: right wins
    };
    for (const Keys& c : cases) {
        g_bActAccelerate = c.accelerate;
        g_bActBrake = c.brake;
        g_bActHandBrake = c.handBrake;
        g_bActTurnLeft = c.left;
        g_bActTurnRight = c.right;
        car->UpdatePlayerInput();
        EXPECT_EQ(car->m_fThrottleTarget, c.throttle);
        EXPECT_EQ(car->m_fBrakeTarget, c.brakeTarget);
        EXPECT_EQ(car->m_bHandBrake, c.handBrake);
        EXPECT_EQ(car->m_fSteerInput, c.steer);
    }
    car->SetControlMode(1);
    g_bActAccelerate = 1;
    car->m_fThrottleTarget = 0.0f;
    car->UpdatePlayerInput();
    EXPECT_EQ(car->m_fThrottleTarget, 0.0f) << "no keys without player control";
}

TEST_F(DriverTest, CriminalLevelArrestTimerAndArrest)
{
    CVehicle* car = Player();
    CVehicle* police = Listed(VEHICLE_POLICE, {0, 1, 30});
    police->SetAIState(AI_STATE_PURSUIT);
    struct Case {
        const char* what;
        float level, gap, speed;
        bool pursuer, grows;
    } const cases[] = {
        {"no pursuer: the level falls", 0.5f, 0.0f, 0.0f, false, false},
        {"pursuer at 7.9", 0.5f, 7.9f, 0.0f, true, true},
        {"pursuer at 8.0", 0.5f, 8.0f, 0.0f, true, false},
        {"speed 9.9", 0.5f, 4.0f, 9.9f, true, true},
        {"speed 10.0", 0.5f, 4.0f, 10.0f, true, false},
        {"level at 0.25", 0.25f, 4.0f, 0.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        police->m_vPosition = c.pursuer ? car->m_vPosition + D3DXVECTOR3(c.gap, 0.0f, 0.0f)
                                        : car->m_vPosition + D3DXVECTOR3(500.0f, 0.0f, 0.0f);
        car->m_fSpeed = c.speed;
        g_PlayerStats.m_fCriminalLevel = c.level;
        g_PlayerStats.m_fArrestTimer = 1.0f;
        car->UpdatePlayerInput();
        EXPECT_FLOAT_EQ(g_PlayerStats.m_fArrestTimer, c.grows ? 1.0f + kDt : 0.0f);
        EXPECT_EQ(g_PlayerStats.m_bPursuit, c.pursuer ? 1 : 0);
        EXPECT_FLOAT_EQ(g_PlayerStats.m_fCriminalLevel, c.pursuer ? c.level : c.level - kDt * 0.025f);
    }

    // Held long enough the arrest scene is asked for, once: the scene stops
    // the car and takes the player's control.
    police->m_vPosition = car->m_vPosition + D3DXVECTOR3(4.0f, 0.0f, 0.0f);
    car->m_fSpeed = 0.0f;
    g_PlayerStats.m_fCriminalLevel = 0.5f;
    g_PlayerStats.m_fArrestTimer = 5.0f - kDt / 2.0f;
    car->UpdatePlayerInput();
    EXPECT_EQ(g_CityLogic.m_nScene, 60);
    EXPECT_EQ(g_CityLogic.m_pCar, car);
    EXPECT_EQ(g_PlayerStats.m_nArrests, 1);
    car->StopImmediately();
    EXPECT_EQ(car->m_nControlMode, 1);
    car->UpdateBehaviour();
    EXPECT_EQ(g_PlayerStats.m_nArrests, 1);
}

// Alone and stuck a traffic car backs off, then drives on; stuck behind a
// car it waits.
TEST_F(DriverTest, TrafficBacksOffOnlyWhenStuckAlone)
{
    CVehicle* car = TrafficCar();
    int frames = 0;
    for (; car->m_nAIState == AI_STATE_TRAFFIC && frames < 200; ++frames) {
        car->m_fSpeed = 0.0f;
        car->m_fEngineForce = 100.0f;
        car->DriveTraffic();
    }
    EXPECT_EQ(car->m_nAIState, AI_STATE_BACKOFF);
    EXPECT_NEAR(frames * kDt, 1.0f, 2.5f * kDt);
    frames = 0;
    for (; car->m_nAIState == AI_STATE_BACKOFF && frames < 300; ++frames) {
        car->BackOff();
        EXPECT_EQ(car->m_fBrakeTarget, 100.0f);
    }
    EXPECT_EQ(car->m_nAIState, AI_STATE_TRAFFIC);
    EXPECT_NEAR(frames * kDt, 2.0f, 2.5f * kDt);

    CVehicle* ahead = Listed(VEHICLE_TRAFFIC, car->m_vPosition + D3DXVECTOR3(0.0f, 0.0f, 6.0f));
    StraightRoute(ahead, 20);
    for (int i = 0; i < 200; ++i) {
        car->m_fSpeed = 0.0f;
        car->m_fEngineForce = 100.0f;
        car->DriveTraffic();
        ASSERT_EQ(car->m_nAIState, AI_STATE_TRAFFIC) << "frame " << i;
    }
    EXPECT_EQ(car->m_bObstacle, 1);
    EXPECT_EQ(car->m_fStuckTimer, 0.0f);
}

// A car held behind a standing one for long makes way: out of the camera's
// sight a street car leaves, in sight it backs off onto a new route. The
// player's car driving the introduction is never sent away nor re-routed.
TEST_F(DriverTest, CarsHeldBehindAStandingCarMakeWay)
{
    struct Case {
        const char* what;
        int kind;
        bool seen, introduction;
        bool wantedAhead; // the car ahead is the wanted player's, not in the player's hands
        bool alive;
        int state; // after six seconds held
    } const cases[] = {
        {"traffic out of sight", VEHICLE_TRAFFIC, false, false, false, false, AI_STATE_TRAFFIC},
        {"traffic in sight", VEHICLE_TRAFFIC, true, false, false, true, AI_STATE_BACKOFF},
        {"police out of sight", VEHICLE_POLICE, false, false, false, false, AI_STATE_TRAFFIC},
        {"the introduction's car out of sight", VEHICLE_PLAYER, false, true, false, true, AI_STATE_TRAFFIC},
        {"police at the wanted player's car, out of sight", VEHICLE_POLICE, false, false, true, true, AI_STATE_TRAFFIC},
        {"police at the wanted player's car, in sight", VEHICLE_POLICE, true, false, true, true, AI_STATE_TRAFFIC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVehicle* car = TrafficCar(c.kind);
        const D3DXVECTOR3 routeEnd = car->m_Route[19];
        CVehicle* ahead = Listed(VEHICLE_TRAFFIC, car->m_vPosition + D3DXVECTOR3(0.0f, 0.0f, 6.0f));
        StraightRoute(ahead, 20);
        if (c.introduction) {
            g_pPlayerVehicle = car;
            g_CityLogic.m_nScene = SCENE_NEW_GAME;
        }
        if (c.wantedAhead) {
            g_pPlayerVehicle = ahead;
            g_PlayerStats.m_fCriminalLevel = 1.0f;
        }
        for (int i = 0; i < 360 && car->m_bAlive && car->m_nAIState == AI_STATE_TRAFFIC; ++i) {
            car->m_bVisible = c.seen ? 1 : 0;
            car->m_fCameraDistance = c.seen ? 10.0f : 100.0f;
            car->m_fSpeed = 0.0f;
            car->DriveTraffic();
        }
        EXPECT_EQ(car->m_bAlive != 0, c.alive);
        EXPECT_EQ(car->m_nAIState, c.state);
        if (c.introduction) {
            EXPECT_EQ(car->m_Route[19], routeEnd) << "the introduction's route is kept";
        }
        g_CityLogic.SetScene(0, nullptr, nullptr);
        g_pPlayerVehicle = nullptr;
        g_PlayerStats = CPlayerStats{};
        g_VehicleManager.m_nCars = 0;
    }
}

// A car's hold runs from its first stop: creeping up behind the car ahead
// or being shoved back keeps it, driving on ends it, and a car that stands
// behind a car standing in an older hold waits no longer than that car,
// unless it made way itself less than 20 s ago: then it waits its own time
// and leaves no sooner than 20 s after it made way. The player's car ahead
// pulling away under its engine's power, however slowly, restarts the second
// the car must stand before it leaves; pushing without rolling, or at the
// car head-on, it does not.
// The car ahead must stand
// too: behind a car that moves, or that drives on behind one that moves (a
// crossing's traffic going past), the car never leaves; behind a car in a
// hold that does not stand held (it creeps up, or drives on) it waits its
// own time; and once the car ahead has moved, even out of the look ahead's
// reach, it leaves no sooner than a second after that car stands again. Out
// of sight the car leaves when the wait runs out, and only while it stands
// held.
TEST_F(DriverTest, AHoldRunsFromTheFirstStopUntilTheCarDrivesOn)
{
    struct Step {
        float seconds, speed;
        bool ahead;                 // the car ahead is on the street
        bool aheadDrivesOn = false; // behind a car that moves
        bool aheadAway = false;     // it drives off beyond the look ahead's reach
        bool aheadPowered = false;  // the car ahead, not driven as traffic, pushes under its engine's power
    };
    struct Ahead {
        int hold;       // the car ahead's own hold
        float waited;
        float speed;    // km/h, held there
        bool drivingOn; // it drives on behind a car that moves
        float speedBefore = 0.0f; // km/h as its last update began
        bool player = false;      // not driven as traffic (the player's car)
        float poweredSpeed = 3.0f; // km/h it rolls at while its engine pushes it
        bool headOn = false;      // it faces the car, not away from it
    };
    struct Case {
        const char* what;
        Step before[2]; // after standing held for 2 s
        Ahead ahead;
        float sinceMadeWay; // seconds since the car itself made way
        float leftAfter;    // seconds after the first stop; below 0: it stays
    } const cases[] = {
        {"standing", {{0.0f, 0.0f, true}, {0.0f, 0.0f, true}}, {HOLD_OVER, 0.0f, 0.0f, false}, HOLD_AGAIN, 5.0f},
        {"shoved back", {{0.5f, -8.0f, true}, {0.0f, 0.0f, true}}, {HOLD_OVER, 0.0f, 0.0f, false}, HOLD_AGAIN, 5.0f},
        {"creeping up", {{1.0f, 8.0f, false}, {0.5f, 3.0f, true}}, {HOLD_OVER, 0.0f, 0.0f, false}, HOLD_AGAIN, 5.0f},
        {"driving slowly on behind the car ahead",
         {{3.0f, 8.0f, true}, {0.0f, 0.0f, true}},
         {HOLD_OVER, 0.0f, 0.0f, false},
         HOLD_AGAIN,
         5.0f},
        {"driving on", {{2.5f, 20.0f, false}, {0.0f, 0.0f, true}}, {HOLD_OVER, 0.0f, 0.0f, false}, HOLD_AGAIN, 9.5f},
        // (the car ahead is not driven here: its wait stands still, and the
        // car takes it on at its first look ahead, 0.2 s in)
        {"behind a car that has waited 4 s",
         {{0.0f, 0.0f, true}, {0.0f, 0.0f, true}},
         {HOLD_HELD, 4.0f, 0.0f, false},
         HOLD_AGAIN,
         1.2f},
        {"behind a car that has waited 1 s",
         {{0.0f, 0.0f, true}, {0.0f, 0.0f, true}},
         {HOLD_HELD, 1.0f, 0.0f, false},
         HOLD_AGAIN,
         4.2f},
        {"behind a car that has waited 4 s, having made way 10 s ago",
         {{0.0f, 0.0f, true}, {0.0f, 0.0f, true}},
         {HOLD_HELD, 4.0f, 0.0f, false},
         10.0f,
         10.0f},
        {"behind a car in a hold of 4 s that does not stand held",
         {{0.0f, 0.0f, true}, {0.0f, 0.0f, true}},
         {HOLD_WAITING, 4.0f, 0.0f, false},
         HOLD_AGAIN,
         5.0f},
        {"behind a car that keeps moving",
         {{0.0f, 0.0f, true}, {0.0f, 0.0f, true}},
         {HOLD_OVER, 0.0f, 20.0f, false},
         HOLD_AGAIN,
         -1.0f},
        {"behind a car that drives on behind a moving car",
         {{0.0f, 0.0f, true}, {0.0f, 0.0f, true}},
         {HOLD_WAITING, 4.0f, 0.0f, true},
         HOLD_AGAIN,
         -1.0f},
        {"behind a car that was moving as its last update began",
         {{0.0f, 0.0f, true}, {0.0f, 0.0f, true}},
         {HOLD_OVER, 0.0f, 0.0f, false, 20.0f},
         HOLD_AGAIN,
         -1.0f},
        {"behind a car the look ahead misses for 1.5 s as it drives, then finds standing again",
         {{2.5f, 0.0f, true}, {1.5f, 0.0f, true, false, true}},
         {HOLD_OVER, 0.0f, 0.0f, false},
         HOLD_AGAIN,
         7.0f},
        {"standing, having made way 10 s ago",
         {{0.0f, 0.0f, true}, {0.0f, 0.0f, true}},
         {HOLD_OVER, 0.0f, 0.0f, false},
         10.0f,
         10.0f},
        {"behind the player's car pulling away under power below 5 km/h for 3 s, then standing",
         {{3.0f, 0.0f, true, false, false, true}, {0.0f, 0.0f, true}},
         {HOLD_OVER, 0.0f, 0.0f, false, 0.0f, true},
         HOLD_AGAIN,
         6.0f},
        {"behind the player's car pushing at it head-on under power",
         {{3.0f, 0.0f, true, false, false, true}, {0.0f, 0.0f, true}},
         {HOLD_OVER, 0.0f, 0.0f, false, 0.0f, true, 3.0f, true},
         HOLD_AGAIN,
         5.0f},
        {"behind the player's car pushing under power without rolling",
         {{3.0f, 0.0f, true, false, false, true}, {0.0f, 0.0f, true}},
         {HOLD_OVER, 0.0f, 0.0f, false, 0.0f, true, 0.0f},
         HOLD_AGAIN,
         5.0f},
        {"behind a car that drives on behind a moving car for 3 s, then stands",
         {{3.0f, 0.0f, true, true}, {0.0f, 0.0f, true}},
         {HOLD_OVER, 0.0f, 0.0f, false},
         HOLD_AGAIN,
         10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVehicle* car = TrafficCar();
        car->m_Hold.m_fSinceMadeWay = c.sinceMadeWay;
        CVehicle* ahead = Listed(VEHICLE_TRAFFIC, car->m_vPosition + D3DXVECTOR3(0.0f, 0.0f, 6.0f));
        StraightRoute(ahead, 20);
        const D3DXVECTOR3 aheadAt = ahead->m_vPosition;
        ahead->m_Hold.m_nState = c.ahead.hold;
        ahead->m_Hold.m_fWaited = c.ahead.waited;
        if (c.ahead.player)
            ahead->SetAIState(AI_STATE_NONE);
        if (c.ahead.headOn) {
            ahead->m_matWorld._31 = -ahead->m_matWorld._31;
            ahead->m_matWorld._33 = -ahead->m_matWorld._33;
        }
        float now = 0.0f;
        const auto drive = [&](const Step& step) {
            g_VehicleManager.m_nCars = step.ahead ? 2 : 1;
            for (float t = 0.0f; t < step.seconds && car->m_bAlive; t += kDt, now += kDt) {
                OutOfSight(car);
                car->m_fSpeed = step.speed;
                ahead->m_vPosition = aheadAt + D3DXVECTOR3(0.0f, 0.0f, step.aheadAway ? 40.0f : 0.0f);
                ahead->m_fSpeed = step.aheadAway ? 20.0f : step.aheadPowered ? c.ahead.poweredSpeed : c.ahead.speed;
                ahead->m_Hold.m_bPowered = step.aheadPowered;
                ahead->m_Hold.m_nDrivingOn = c.ahead.drivingOn || step.aheadDrivesOn ? 1 : 0;
                ahead->m_Hold.m_fSpeedBefore = c.ahead.speedBefore;
                car->DriveTraffic();
            }
        };
        drive({2.0f, 0.0f, true});
        if (c.leftAfter >= 0.0f) {
            EXPECT_EQ(car->m_Hold.m_nState, c.leftAfter < 2.0f ? HOLD_MAKING_WAY : HOLD_HELD);
        }
        for (const Step& step : c.before)
            drive(step);
        drive({20.0f, 0.0f, true});
        if (c.leftAfter < 0.0f) {
            EXPECT_TRUE(car->m_bAlive) << "it stays behind the car ahead";
        } else {
            EXPECT_FALSE(car->m_bAlive) << "it left";
            EXPECT_NEAR(now, c.leftAfter, 0.3f);
        }
        g_VehicleManager.m_nCars = 0;
    }
}

// A car held for most of its wait behind a car ahead that then moves off out
// of the look ahead, in the very frame the look ahead next finds a car
// standing beyond it: the move restarts its standing second, so it leaves
// no sooner than HOLD_STOOD after, though its wait has run out by then. A
// car ahead that slips out of the look ahead standing does not.
TEST_F(DriverTest, ACarAheadMovingOutOfTheLookAheadRestartsTheStandingSecond)
{
    for (const bool moving : {true, false}) {
        SCOPED_TRACE(moving ? "moving off" : "standing");
        g_VehicleManager.m_nCars = 0;
        CVehicle* car = TrafficCar();
        CVehicle* ahead = Listed(VEHICLE_TRAFFIC, car->m_vPosition + D3DXVECTOR3(0.0f, 0.0f, 6.0f));
        CVehicle* beyond = Listed(VEHICLE_TRAFFIC, car->m_vPosition + D3DXVECTOR3(50.0f, 0.0f, 0.0f));
        const D3DXVECTOR3 aheadAt = ahead->m_vPosition;
        float now = 0.0f, movedAt = -1.0f, leftAt = -1.0f;
        for (; now < 10.0f && leftAt < 0.0f; now += kDt) {
            if (movedAt < 0.0f && now >= 4.9f) {
                // Off to one side, out of the look ahead, as it looks next,
                // and the car beyond it standing where it stood.
                movedAt = now;
                const auto place = [](CVehicle* c, const D3DXVECTOR3& at) {
                    c->m_vPosition = at;
                    c->m_matWorld._41 = at.x;
                    c->m_matWorld._42 = at.y;
                    c->m_matWorld._43 = at.z;
                };
                place(ahead, aheadAt + D3DXVECTOR3(-6.0f, 0.0f, 0.0f));
                place(beyond, aheadAt);
                car->m_fObstacleTimer = 0.2f;
            }
            ahead->m_fSpeed = ahead->m_Hold.m_fSpeedBefore = movedAt >= 0.0f && moving ? 8.0f : 0.0f;
            OutOfSight(car);
            car->m_fSpeed = car->m_Hold.m_fSpeedBefore = 0.0f;
            car->DriveTraffic();
            if (!car->m_bAlive)
                leftAt = now;
        }
        ASSERT_GE(leftAt, 0.0f) << "it left in the end";
        if (moving) {
            EXPECT_GE(leftAt - movedAt, HOLD_STOOD - kDt);
        } else {
            EXPECT_LT(leftAt - movedAt, HOLD_STOOD - kDt);
        }
    }
}

// Out of sight, a car has stood long past its wait behind a car whose look
// ahead falls short of the car standing ahead of that one. The front car
// leaves the streets after the middle car's update: the middle car is free
// to go from then on, though its hold has not looked since, so the car
// behind it does not make way in its next update. While the front car stays,
// the car behind makes way.
TEST_F(DriverTest, ACarFreedByTheCarAheadGoingGetsGoingBeforeItLooksAgain)
{
    for (const bool frontGone : {true, false}) {
        SCOPED_TRACE(frontGone ? "the front car gone" : "the front car standing");
        g_VehicleManager.m_nCars = 0;
        CVehicle* car = TrafficCar();
        CVehicle* middle = TrafficCar(VEHICLE_TRAFFIC, car->m_vPosition + D3DXVECTOR3(0.0f, 0.0f, 6.0f));
        CVehicle* front = Listed(VEHICLE_TRAFFIC, car->m_vPosition + D3DXVECTOR3(0.0f, 0.0f, 16.0f));
        // The middle car's hold as it looked in its last update: the front
        // car beyond its look ahead, standing.
        middle->m_bObstacle = 0;
        middle->m_Hold.m_nBlocker = front->m_nNumber;
        middle->m_Hold.m_nGoing = 0;
        middle->m_fSpeed = middle->m_Hold.m_fSpeedBefore = 0.0f;
        if (frontGone)
            g_VehicleManager.m_nCars = 2;
        // The car behind, long held behind the middle one.
        car->m_bObstacle = 1;
        car->m_Hold.m_nBlocker = middle->m_nNumber;
        car->m_Hold.m_nState = HOLD_HELD;
        car->m_Hold.m_fWaited = HOLD_WAIT + 3.0f;
        car->m_Hold.m_fStood = HOLD_STOOD + 1.0f;
        OutOfSight(car);
        car->m_fSpeed = car->m_Hold.m_fSpeedBefore = 0.0f;
        car->DriveTraffic();
        EXPECT_EQ(car->m_bAlive != 0, frontGone);
    }
}

// A car free to go because the car ahead of it moves is where a queue gets
// going, however far down a chain of getting going that car is: it counts
// 1, so the car behind it restarts its standing second. Behind a car that
// gets going at n it otherwise counts n + 1 (past HOLD_CHAIN - 1 that is no
// longer getting going), and behind one that does not, nothing.
TEST_F(DriverTest, AFreedCarStartsTheChainOfGettingGoingAfresh)
{
    struct Case {
        const char* what;
        bool blocked;      // its look ahead finds a car
        float aheadSpeed;  // km/h of the car ahead of it
        int aheadGoing;    // that car's count
        int going;
    } const cases[] = {
        {"free, the car ahead moving, itself at the end of a chain", false, 7.0f, HOLD_CHAIN - 1, 1},
        {"free, the car ahead moving", false, 7.0f, 0, 1},
        {"creeping up to a standing car that gets going at 3", false, 0.0f, 3, 4},
        {"creeping up to a standing car", false, 0.0f, 0, 0},
        {"held behind a standing car that gets going at 3", true, 0.0f, 3, 4},
        {"held behind a car moving at the end of a chain", true, 7.0f, HOLD_CHAIN - 1, HOLD_CHAIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_VehicleManager.m_nCars = 0;
        CVehicle* car = Listed(VEHICLE_TRAFFIC);
        car->SetAIState(AI_STATE_TRAFFIC);
        CVehicle* ahead = Listed(VEHICLE_TRAFFIC, car->m_vPosition + D3DXVECTOR3(0.0f, 0.0f, 8.0f));
        ahead->SetAIState(AI_STATE_TRAFFIC);
        ahead->m_fSpeed = ahead->m_Hold.m_fSpeedBefore = c.aheadSpeed;
        ahead->m_Hold.m_nGoing = c.aheadGoing;
        ahead->m_bObstacle = 1; // itself held up: only its count says whether it gets going
        ahead->m_Hold.m_nBlocker = HOLD_NO_BLOCKER;
        car->m_bObstacle = c.blocked ? 1 : 0;
        car->m_Hold.m_nBlocker = ahead->m_nNumber;
        car->m_fSpeed = car->m_Hold.m_fSpeedBefore = 0.0f;
        EXPECT_EQ(LookAtHold(*car).going, c.going);
    }
}

// Cars that block one another round a ring, each the next one's car ahead
// (two head-on, or five round a block, each facing away from the one
// behind), all standing, hold no driving on and no getting going between
// them whatever they did a moment ago: out of sight all leave once their
// waits run out.
TEST_F(DriverTest, CarsBlockingOneAnotherMakeWay)
{
    for (const int count : {2, 5}) {
        SCOPED_TRACE(testing::Message() << count << " cars round a ring");
        std::vector<CVehicle*> ring;
        const float radius = count == 2 ? 3.0f : 4.0f;
        for (int i = 0; i < count; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
            ring.push_back(Listed(VEHICLE_TRAFFIC, {radius * std::sin(a), 1.0f, radius * std::cos(a)}));
        }
        for (int i = 0; i < count; ++i) {
            CVehicle* car = ring[std::size_t(i)];
            const CVehicle* next = ring[std::size_t((i + 1) % count)];
            const D3DXVECTOR3 at = car->m_vPosition, up(0.0f, 1.0f, 0.0f);
            D3DXVECTOR3 way = next->m_vPosition - at;
            way = way * (1.0f / std::hypot(way.x, way.z));
            const D3DXVECTOR3 look = at + way;
            car->Spawn(&at, &look, &up, 1, VEHICLE_TRAFFIC, 1);
            car->SetAIState(AI_STATE_TRAFFIC);
            for (std::uint32_t k = 0; k < 20; ++k)
                car->m_Route[k] = at + way * (8.0f * static_cast<float>(k + 1));
            car->m_nRoutePoints = 20;
            car->m_nRouteIndex = 0;
            // It stands braked for the next car, having driven on behind a
            // moving car and got going a moment ago.
            car->m_Hold.m_nBlocker = next->m_nNumber;
            car->m_bObstacle = 1;
            car->m_Hold.m_nDrivingOn = 1;
            car->m_Hold.m_nGoing = 1;
            OutOfSight(car);
        }
        float t = 0.0f;
        const auto anyAlive = [&] {
            return std::any_of(ring.begin(), ring.end(), [](const CVehicle* car) { return car->m_bAlive != 0; });
        };
        for (; t < 15.0f && anyAlive(); t += kDt) {
            for (CVehicle* car : ring) {
                car->m_fSpeed = 0.0f;
                if (car->m_bAlive)
                    car->DriveTraffic();
            }
        }
        EXPECT_FALSE(anyAlive()) << "they left";
        EXPECT_LT(t, 7.0f);
        g_VehicleManager.m_nCars = 0;
    }
}

// A car made to make way in the camera's sight, standing braked behind a car
// 6 ahead of it: it begins its turn round (the fixture frees it).
CVehicle* TurningCar(CVehicle* car, CVehicle* ahead)
{
    car->SetAIState(AI_STATE_TRAFFIC);
    for (CVehicle* c : {car, ahead})
        for (std::uint32_t i = 0; i < 20; ++i)
            c->m_Route[i] = c->m_vPosition + D3DXVECTOR3(0.0f, 0.0f, 8.0f * static_cast<float>(i + 1));
    car->m_nRoutePoints = ahead->m_nRoutePoints = 20;
    car->m_bVisible = 1;
    car->m_fCameraDistance = 10.0f;
    for (int i = 0; i < 600 && car->m_nAIState == AI_STATE_TRAFFIC; ++i) {
        car->m_fSpeed = 0.0f;
        car->DriveTraffic();
    }
    return car->m_nAIState == AI_STATE_BACKOFF ? car : nullptr;
}

// The same, then the only car listed: the car it was held behind leaves the
// list (the fixture frees both), so only the cars a case adds stand near.
CVehicle* AloneInItsTurn(CVehicle* car, CVehicle* ahead)
{
    if (!TurningCar(car, ahead))
        return nullptr;
    g_VehicleManager.m_nCars = 1;
    g_VehicleManager.m_Cars[0] = car;
    return car;
}

// A police car turning round to make way takes up the chase within a second
// of the player becoming wanted near it, as it does from traffic; a traffic
// car goes on turning.
TEST_F(DriverTest, APoliceCarInItsTurnTakesUpTheChase)
{
    for (const int kind : {VEHICLE_POLICE, VEHICLE_TRAFFIC}) {
        SCOPED_TRACE(kind == VEHICLE_POLICE ? "police" : "traffic");
        CVehicle* player = Player();
        player->m_vPosition = D3DXVECTOR3(10.0f, 1.0f, 0.0f);
        CVehicle* car = Listed(kind);
        ASSERT_NE(TurningCar(car, Listed(VEHICLE_TRAFFIC, car->m_vPosition + D3DXVECTOR3(0.0f, 0.0f, 6.0f))), nullptr);
        for (int i = 0; i < 30; ++i) // well into its turn
            car->BackOff();
        g_PlayerStats.m_fCriminalLevel = 1.0f;
        int frames = 0;
        for (; frames < 60 && car->m_nAIState == AI_STATE_BACKOFF; ++frames)
            car->BackOff();
        EXPECT_EQ(car->m_nAIState, kind == VEHICLE_POLICE ? AI_STATE_PURSUIT : AI_STATE_BACKOFF);
        g_PlayerStats = CPlayerStats{};
        g_VehicleManager.m_nCars = 0;
    }
}

// A police car that takes up the chase soon after it made way, from its turn
// or from traffic a few seconds after the turn, keeps the time since: when
// the chase gets it stuck within 20 s of the turn, its back-off reverses no
// faster than a turn does, and once that time is up it backs off at full
// reverse again. A chase from traffic with no turn behind it backs off at
// full reverse.
TEST_F(DriverTest, AChaseTakenUpSoonAfterATurnBacksOffGently)
{
    struct Case {
        const char* what;
        bool fromTurn;
        float sinceTurn; // seconds since the turn ended, taken up from traffic
        float chased;    // seconds of chase before it gets stuck
        bool braked;     // at 14 km/h backwards
    } const cases[] = {
        {"taken up from its turn, stuck 2 s on", true, 0.0f, 2.0f, true},
        {"taken up 5 s after its turn, stuck 2 s on", false, 5.0f, 2.0f, true},
        {"taken up 5 s after its turn, stuck 16 s on", false, 5.0f, 16.0f, false},
        {"no turn behind it", false, HOLD_AGAIN, 2.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVehicle* player = Player();
        player->m_vPosition = D3DXVECTOR3(10.0f, 1.0f, 0.0f);
        CVehicle* police = Listed(VEHICLE_POLICE);
        if (c.fromTurn) {
            ASSERT_NE(TurningCar(police, Listed(VEHICLE_TRAFFIC, police->m_vPosition + D3DXVECTOR3(0.0f, 0.0f, 6.0f))),
                      nullptr);
        } else {
            police->SetAIState(AI_STATE_TRAFFIC);
            StraightRoute(police, 20);
            police->m_Hold.m_fSinceMadeWay = c.sinceTurn;
        }
        g_PlayerStats.m_fCriminalLevel = 1.0f;
        if (c.fromTurn)
            police->BackOff();
        else
            police->DriveTraffic();
        ASSERT_EQ(police->m_nAIState, AI_STATE_PURSUIT);
        for (float t = 0.0f; t < c.chased; t += g_GameTimer.m_fDelta)
            police->DrivePursuit();
        police->SetAIState(AI_STATE_BACKOFF); // as its stuck timer sends it
        police->m_fSpeed = -14.0f;
        police->BackOff();
        EXPECT_EQ(police->m_bHandBrake != 0, c.braked);
        g_PlayerStats = CPlayerStats{};
        g_VehicleManager.m_nCars = 0;
    }
}

// A turn at its time bound with the car still rolling backwards brakes
// first and ends only once the car has stopped. Once it has ended, a car
// held behind the turned car waits its own full time: the turned car hands
// no wait on.
TEST_F(DriverTest, ATurnEndsStoppedAndHandsNoWaitOn)
{
    CVehicle* car = Listed(VEHICLE_TRAFFIC);
    CVehicle* heldBehind = Listed(VEHICLE_TRAFFIC, car->m_vPosition + D3DXVECTOR3(0.0f, 0.0f, 6.0f));
    ASSERT_NE(TurningCar(car, heldBehind), nullptr);
    car->m_Hold.m_fTurnAll = TURN_MOST;
    for (int i = 0; i < 30; ++i) {
        car->m_fSpeed = -8.0f;
        car->BackOff();
        ASSERT_EQ(car->m_nAIState, AI_STATE_BACKOFF) << "it ended its turn rolling backwards";
        EXPECT_EQ(car->m_bHandBrake, 1) << "it does not brake";
    }
    car->m_fSpeed = 0.0f;
    car->BackOff();
    ASSERT_EQ(car->m_nAIState, AI_STATE_TRAFFIC) << "stopped, the turn ends";

    // Behind it now, out of sight, a car stands held. The car it made way
    // for still stands where it stood (gone, it would leave the turned car
    // free to go, and the car behind would wait for it to drive off).
    g_VehicleManager.m_nCars = 2;
    g_VehicleManager.m_Cars[0] = car;
    g_VehicleManager.m_Cars[1] = heldBehind;
    CVehicle* behind = Listed(VEHICLE_TRAFFIC, car->m_vPosition - Forward(car) * 6.0f);
    behind->SetAIState(AI_STATE_TRAFFIC);
    const D3DXVECTOR3 ahead = Forward(car);
    for (std::uint32_t i = 0; i < 20; ++i)
        behind->m_Route[i] = behind->m_vPosition + ahead * (8.0f * static_cast<float>(i + 1));
    behind->m_nRoutePoints = 20;
    float t = 0.0f;
    for (; t < 10.0f && behind->m_bAlive; t += kDt) {
        car->m_fSpeed = behind->m_fSpeed = 0.0f;
        car->m_Hold.m_fSpeedBefore = 0.0f;
        OutOfSight(behind);
        behind->DriveTraffic();
    }
    EXPECT_FALSE(behind->m_bAlive) << "it left";
    EXPECT_GE(t, 5.0f) << "it took on the turned car's wait";
}

// A turning car that does not get on the way it goes for TURN_STUCK
// seconds goes the other way, even while another car shoves it along at a
// crawl: braked for a car in front yet pushed forwards, or reversing yet
// pushed forwards. One that gets on keeps going its way.
TEST_F(DriverTest, ATurnShovedAlongAtACrawlStillGoesTheOtherWay)
{
    struct Case {
        const char* what;
        int phase;
        float inFront; // metres to a car ahead, centre to centre (0: none)
        float speed;   // km/h, held there as if shoved
        int after;     // its phase 2 s later
    } const cases[] = {
        {"reversing, shoved forwards", TURN_REVERSE, 0.0f, 1.5f, TURN_FORWARD},
        {"reversing, standing", TURN_REVERSE, 0.0f, 0.0f, TURN_FORWARD},
        {"reversing at 5 km/h", TURN_REVERSE, 0.0f, -5.0f, TURN_REVERSE},
        {"forwards, braked for a car in front, shoved on", TURN_FORWARD, 4.5f, 1.5f, TURN_REVERSE},
        {"forwards, braked for a car in front, shoved back", TURN_FORWARD, 4.5f, -1.5f, TURN_REVERSE},
        {"forwards, clear, shoved back", TURN_FORWARD, 0.0f, -1.5f, TURN_REVERSE},
        {"forwards at 8 km/h", TURN_FORWARD, 0.0f, 8.0f, TURN_FORWARD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_VehicleManager.m_nCars = 0;
        CVehicle* car = Listed(VEHICLE_TRAFFIC);
        ASSERT_NE(AloneInItsTurn(car, Listed(VEHICLE_TRAFFIC, car->m_vPosition + D3DXVECTOR3(0.0f, 0.0f, 6.0f))), nullptr);
        if (c.inFront > 0.0f)
            Listed(VEHICLE_TRAFFIC, car->m_vPosition + Forward(car) * c.inFront);
        car->m_Hold.m_nTurn = c.phase;
        car->m_fStuckTimer = 0.0f;
        for (float t = 0.0f; t < 2.0f; t += kDt) {
            car->m_fSpeed = car->m_Hold.m_fSpeedBefore = c.speed;
            car->BackOff();
        }
        ASSERT_EQ(car->m_nAIState, AI_STATE_BACKOFF);
        EXPECT_EQ(car->m_Hold.m_nTurn, c.after);
    }
}

// A turning car about to drive round forwards, standing braked for a car
// right in front of it, turns its wheels to the lock it will drive round on
// (the left, towards the lane of the way back) while it waits.
TEST_F(DriverTest, ATurnWaitingToDriveRoundTurnsItsWheelsMeanwhile)
{
    CVehicle* car = Listed(VEHICLE_TRAFFIC);
    ASSERT_NE(AloneInItsTurn(car, Listed(VEHICLE_TRAFFIC, car->m_vPosition + D3DXVECTOR3(0.0f, 0.0f, 6.0f))), nullptr);
    Listed(VEHICLE_TRAFFIC, car->m_vPosition + Forward(car) * 4.5f);
    car->m_Hold.m_nTurn = TURN_FORWARD;
    car->m_fStuckTimer = 0.0f;
    for (float t = 0.0f; t < 1.0f; t += kDt) {
        car->m_fSpeed = car->m_Hold.m_fSpeedBefore = 0.0f;
        car->BackOff();
        ASSERT_EQ(car->m_Hold.m_nTurn, TURN_FORWARD);
        EXPECT_EQ(car->m_bHandBrake, 1) << "it drove on into the car in front";
        EXPECT_LT(car->m_fSteerInput, 0.0f) << "its wheels waited as they were";
    }
}

// A turning car backs on full lock, its nose swinging wide, unless a car
// stands right beside its front half: then it backs straight until past it.
TEST_F(DriverTest, ATurnBacksStraightPastACarBesideItsNose)
{
    struct Case {
        const char* what;
        float x, z; // the other car, in the turning car's axes (metres; 0, 0: none)
        bool onLock;
    } const cases[] = {
        {"nothing beside it", 0.0f, 0.0f, true},
        {"a car right beside its front half on its left", -2.0f, 1.2f, false},
        {"a car right beside its front half on its right", 2.0f, 1.2f, false},
        {"a car a lane away beside its front half", -4.5f, 1.2f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_VehicleManager.m_nCars = 0;
        CVehicle* car = Listed(VEHICLE_TRAFFIC);
        ASSERT_NE(AloneInItsTurn(car, Listed(VEHICLE_TRAFFIC, car->m_vPosition + D3DXVECTOR3(0.0f, 0.0f, 6.0f))), nullptr);
        if (c.x != 0.0f) {
            const D3DXVECTOR3 f = Forward(car), right(f.z, 0.0f, -f.x);
            Listed(VEHICLE_TRAFFIC, car->m_vPosition + right * c.x + f * c.z);
        }
        car->m_Hold.m_nTurn = TURN_REVERSE;
        car->m_fSpeed = car->m_Hold.m_fSpeedBefore = -5.0f;
        car->BackOff();
        ASSERT_EQ(car->m_Hold.m_nTurn, TURN_REVERSE);
        EXPECT_EQ(car->m_fSteerInput != 0.0f, c.onLock);
    }
}

// In its turn a car comes within a metre of the cars at its ends, closer
// than the room behind it it needs to back up on lock: with less, it goes
// forwards if it can, else it backs straight.
TEST_F(DriverTest, ATurnComesWithinAMetreOfTheCarsAtItsEnds)
{
    struct Case {
        const char* what;
        int turn;           // the part of its turn it stands in
        float ahead, behind; // metres from its nose and its tail to a car in line with it (0: none)
        int then;           // the part it goes on in
        bool braked;
        bool onLock; // backing
    } const cases[] = {
        {"driving round, a car 1.25 m ahead", TURN_FORWARD, 1.25f, 0.0f, TURN_FORWARD, false, false},
        {"driving round, a car 0.75 m ahead", TURN_FORWARD, 0.75f, 0.0f, TURN_FORWARD, true, false},
        {"backing, boxed in, a car 2 m behind", TURN_REVERSE, 0.5f, 2.0f, TURN_REVERSE, false, true},
        {"backing, boxed in, a car 1.25 m behind", TURN_REVERSE, 0.5f, 1.25f, TURN_REVERSE, false, false},
        {"backing, boxed in, a car 0.75 m behind", TURN_REVERSE, 0.5f, 0.75f, TURN_REVERSE, true, false},
        {"backing, a car 1.25 m behind, nothing ahead", TURN_REVERSE, 0.0f, 1.25f, TURN_FORWARD, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_VehicleManager.m_nCars = 0;
        CVehicle* car = Listed(VEHICLE_TRAFFIC);
        ASSERT_NE(AloneInItsTurn(car, Listed(VEHICLE_TRAFFIC, car->m_vPosition + D3DXVECTOR3(0.0f, 0.0f, 6.0f))), nullptr);
        ASSERT_NE(car->m_pMesh, nullptr);
        const float length = car->m_pMesh->m_vBoxSize.z; // both cars' alike
        const D3DXVECTOR3 f = Forward(car);
        if (c.ahead > 0.0f)
            Listed(VEHICLE_TRAFFIC, car->m_vPosition + f * (length + c.ahead));
        if (c.behind > 0.0f)
            Listed(VEHICLE_TRAFFIC, car->m_vPosition - f * (length + c.behind));
        car->m_Hold.m_nTurn = c.turn;
        car->m_fStuckTimer = 0.0f;
        car->m_fSpeed = car->m_Hold.m_fSpeedBefore = 0.0f;
        car->BackOff();
        ASSERT_EQ(car->m_nAIState, AI_STATE_BACKOFF);
        EXPECT_EQ(car->m_Hold.m_nTurn, c.then);
        if (c.then != c.turn)
            continue;
        EXPECT_EQ(car->m_bHandBrake != 0, c.braked);
        if (c.turn == TURN_REVERSE && !c.braked) {
            EXPECT_EQ(car->m_fSteerInput != 0.0f, c.onLock) << "on lock, not straight";
        }
    }
}

// A turning car standing in the forward part of its turn, turned to face
// `heading` (radians from the world's z axis towards x), for up to three
// frames of its turn while it still turns.
void FacingOnRound(CVehicle* car, float heading)
{
    car->m_matWorld._11 = car->m_matWorld._33 = std::cos(heading);
    car->m_matWorld._31 = std::sin(heading);
    car->m_matWorld._13 = -std::sin(heading);
    car->m_Hold.m_nTurn = TURN_FORWARD;
    for (int i = 0; i < 3 && car->m_nAIState == AI_STATE_BACKOFF; ++i) {
        car->m_fSpeed = car->m_Hold.m_fSpeedBefore = 0.0f;
        car->BackOff();
    }
}

// A turning car faces the way back once it faces within TURN_DONE_ANGLE of
// the road route back where it stands (a queue may stand askew to its road),
// or, where that road does not run back at all, of the way opposite to where
// it faced when it began; facing back in the lane of the way back, its turn
// ends, and facing back short of that lane it steers for it.
TEST_F(DriverTest, ATurnEndsFacingTheRoadBackInItsLane)
{
    struct Case {
        const char* what;
        float road;   // degrees from the way opposite to the car's start to the way the route back runs
        float facing; // degrees from that way to the way the car faces
        float side;   // metres the car stands right of the route back's line (the lane's centre)
        bool ends;
        int phase; // while it still turns
    } const cases[] = {
        {"the road 40 degrees off, facing along it, in its lane", 40.0f, 40.0f, 0.5f, true, 0},
        {"the road 40 degrees off, facing straight back", 40.0f, 0.0f, 0.5f, false, TURN_FORWARD},
        {"the road running the way it came, facing straight back", 180.0f, 0.0f, 0.5f, true, 0},
        {"a straight road back, facing back in the lane it came down", 0.0f, 0.0f, -6.0f, false, TURN_LANE},
        {"a straight road back, facing back 12 m off its lane", 0.0f, 0.0f, -12.0f, false, TURN_LANE},
        {"a straight road back, facing 50 degrees off in its lane", 0.0f, 50.0f, 0.5f, false, TURN_FORWARD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_VehicleManager.m_nCars = 0;
        CVehicle* car = Listed(VEHICLE_TRAFFIC);
        ASSERT_NE(AloneInItsTurn(car, Listed(VEHICLE_TRAFFIC, car->m_vPosition + D3DXVECTOR3(0.0f, 0.0f, 6.0f))), nullptr);
        const float back = std::atan2(-car->m_Hold.m_fFromX, -car->m_Hold.m_fFromZ);
        const float road = back + c.road / 57.29578f, faces = back + c.facing / 57.29578f;
        const D3DXVECTOR3 way(std::sin(road), 0.0f, std::cos(road)), right(way.z, 0.0f, -way.x);
        const D3DXVECTOR3 start = car->m_vPosition - right * c.side - way * 4.0f;
        for (std::uint32_t i = 0; i < 20; ++i)
            car->m_Route[i] = start + way * (8.0f * static_cast<float>(i));
        car->m_nRoutePoints = 20;
        car->m_nRouteIndex = 0;
        FacingOnRound(car, faces);
        EXPECT_EQ(car->m_nAIState == AI_STATE_TRAFFIC, c.ends);
        if (!c.ends) {
            EXPECT_EQ(car->m_Hold.m_nTurn, c.phase);
        }
        if (car->m_Hold.m_nTurn == TURN_LANE) {
            // However far off its lane, it steers for it no steeper than it
            // may face away from the road and still face back.
            const D3DXVECTOR3 target = car->m_vLocalTarget;
            EXPECT_LE(std::fabs(std::atan2(target.x, target.z)) * 57.29578f + c.facing, TURN_DONE_ANGLE);
        }
    }
}

// A car that has driven on along its route back in its lane, round a bend
// 60 degrees to the right, past the first few of the route's points, faces
// the way back where it is when it faces along the road there: its turn
// ends.
TEST_F(DriverTest, ATurnFacesTheRoadBackWhereItIsRoundABend)
{
    CVehicle* car = Listed(VEHICLE_TRAFFIC);
    ASSERT_NE(AloneInItsTurn(car, Listed(VEHICLE_TRAFFIC, car->m_vPosition + D3DXVECTOR3(0.0f, 0.0f, 6.0f))), nullptr);
    const float back = std::atan2(-car->m_Hold.m_fFromX, -car->m_Hold.m_fFromZ);
    const float bent = back + 60.0f / 57.29578f;
    const D3DXVECTOR3 way(std::sin(back), 0.0f, std::cos(back));
    const D3DXVECTOR3 after(std::sin(bent), 0.0f, std::cos(bent)), right(after.z, 0.0f, -after.x);
    // The bend lies 12 m behind the car along the road after it; the car
    // stands half a metre right of that road's line.
    const D3DXVECTOR3 bend = car->m_vPosition - right * 0.5f - after * 12.0f;
    for (std::uint32_t i = 0; i < 20; ++i)
        car->m_Route[i] = i <= 8 ? bend - way * (8.0f * static_cast<float>(8 - i))
                                 : bend + after * (8.0f * static_cast<float>(i - 8));
    car->m_nRoutePoints = 20;
    car->m_nRouteIndex = 0;
    FacingOnRound(car, bent);
    EXPECT_EQ(car->m_nAIState, AI_STATE_TRAFFIC) << "it went on turning, facing along the road where it is";
}

// A car backing off because it is stuck stops short of a car behind it, the
// farther the faster it goes back, and within 20 s of its own turn round it
// reverses no faster than the turn does; otherwise it backs off at full
// reverse.
TEST_F(DriverTest, ABackOffStopsShortOfACarBehindAndSoonAfterATurnGoesGently)
{
    struct Case {
        const char* what;
        float behind;    // metres to a car behind it, centre to centre (0: none)
        float sinceTurn; // seconds since its turn round ended
        float speed;     // km/h
        bool braked;
    } const cases[] = {
        {"nothing behind, no turn lately, standing", 0.0f, HOLD_AGAIN, 0.0f, false},
        {"nothing behind, no turn lately, at 14 km/h backwards", 0.0f, HOLD_AGAIN, -14.0f, false},
        {"nothing behind, 5 s after a turn, at 14 km/h backwards", 0.0f, 5.0f, -14.0f, true},
        {"nothing behind, 5 s after a turn, at 6 km/h backwards", 0.0f, 5.0f, -6.0f, false},
        {"a car right behind, standing", 5.0f, HOLD_AGAIN, 0.0f, true},
        {"a car right behind, at 6 km/h backwards", 5.0f, HOLD_AGAIN, -6.0f, true},
        {"a car 7 m behind, standing", 7.0f, HOLD_AGAIN, 0.0f, false},
        {"a car 7 m behind, at 20 km/h backwards", 7.0f, HOLD_AGAIN, -20.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVehicle* car = Listed(VEHICLE_TRAFFIC);
        car->SetAIState(AI_STATE_TRAFFIC);
        car->SetAIState(AI_STATE_BACKOFF);
        car->m_Hold.m_fSinceMadeWay = c.sinceTurn;
        if (c.behind > 0.0f)
            Listed(VEHICLE_TRAFFIC, car->m_vPosition - D3DXVECTOR3(0.0f, 0.0f, c.behind));
        car->m_fSpeed = c.speed;
        car->BackOff();
        EXPECT_EQ(car->m_bHandBrake != 0, c.braked);
        EXPECT_EQ(car->m_fBrakeTarget, 100.0f) << "the full brake: reverse force from a standstill";
        g_VehicleManager.m_nCars = 0;
    }
}

// A police car held in a queue that takes up the chase leaves the queue's
// brakes behind: its full brake without the hand brake would turn into
// reverse force and pull it back from the wanted car.
TEST_F(DriverTest, ChaseFromAQueueStartsWithoutReverseForce)
{
    Player();
    CVehicle* police = TrafficCar(VEHICLE_POLICE, {0.0f, 1.0f, -20.0f});
    StraightRoute(Listed(VEHICLE_TRAFFIC, police->m_vPosition + D3DXVECTOR3(0.0f, 0.0f, 6.0f)), 20);
    for (int i = 0; i < 60; ++i) {
        police->m_fSpeed = 0.0f;
        police->DriveTraffic();
        police->UpdateEngine();
    }
    ASSERT_EQ(police->m_bObstacle, 1);
    ASSERT_EQ(police->m_fBrake, 100.0f) << "held and braked";

    g_PlayerStats.m_fCriminalLevel = 1.0f;
    police->m_fSpeed = -0.5f; // settling back on its springs
    police->DriveTraffic();
    ASSERT_EQ(police->m_nAIState, AI_STATE_PURSUIT);
    police->UpdateEngine();
    EXPECT_GE(police->m_fEngineForce, 0.0f);
}

// Rolling back out of a back-off while the engine pulls forward again is not
// being stuck: the car turns and drives on instead of backing off once more.
TEST_F(DriverTest, TrafficRollingBackIsNotStuck)
{
    CVehicle* car = Listed(VEHICLE_TRAFFIC);
    for (const float speed : {-4.9f, -1.0f}) {
        SCOPED_TRACE(speed);
        car->SetAIState(AI_STATE_HOLD);
        car->SetAIState(AI_STATE_TRAFFIC);
        StraightRoute(car, 20);
        for (int i = 0; i < static_cast<int>(2.0f / kDt); ++i) {
            car->m_fSpeed = speed;
            car->m_fEngineForce = 100.0f;
            car->DriveTraffic();
        }
        EXPECT_EQ(car->m_nAIState, AI_STATE_TRAFFIC);
    }
}

// The work counts its smoke puffs, one each 0.1 s of game time, so it lasts
// as long at any frame rate.
TEST_F(DriverTest, WorkshopWorkLastsItsTimeWhateverTheFrameRate)
{
    CVehicle* car = Spawned(VEHICLE_PLAYER);
    struct Case {
        int state;
        float fraction;
        float seconds; // from the first puff to the last
    } const cases[] = {{AI_STATE_REPAIR, 0.5f, 1.1f}, {AI_STATE_REPAIR, 0.0f, 0.5f}, {AI_STATE_PAINT, 0.0f, 2.1f}};
    for (const float fps : {60.0f, 144.0f})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << fps << " fps, state " << c.state << " fraction " << c.fraction);
            const float dt = 1.0f / fps;
            g_GameTimer.m_fDelta = dt;
            g_GameTimer.m_fGameTime = 50000.0;
            car->SetAIState(AI_STATE_HOLD);
            car->SetAIState(c.state);
            car->m_fRepairFraction = c.fraction;
            float worked = 0.0f;
            for (int frame = 0; car->m_nAIState == c.state && frame < 1000; ++frame) {
                c.state == AI_STATE_REPAIR ? car->DriveWorkshopRepair() : car->DriveWorkshopPaint();
                g_GameTimer.m_fGameTime += dt * 1000.0;
                worked += dt;
            }
            EXPECT_EQ(car->m_nAIState, AI_STATE_HOLD);
            // The last puff's frame counts too, and each wait may end up to
            // a frame late.
            EXPECT_GE(worked, c.seconds);
            EXPECT_LE(worked, c.seconds * 1.1f + dt);
        }
}

TEST_F(DriverTest, DisabledPoliceCarPaysOnceAndNoPlayerMeansTraffic)
{
    CVehicle* player = Player();
    CVehicle* police = WreckedPursuer({0, 1, 15});
    for (int i = 0; i < 3; ++i)
        police->UpdateBehaviour();
    EXPECT_EQ(g_PlayerStats.m_nMoney, 200);
    EXPECT_EQ(g_PlayerStats.m_nEarningsTotal, 200);
    EXPECT_EQ(g_PlayerStats.m_nRatingPoints, 1);
    EXPECT_EQ(police->m_nKind, VEHICLE_TRAFFIC);
    EXPECT_NE(police->m_nAIState, AI_STATE_PURSUIT);

    // An empty trail: the chaser aims ahead of the player instead.
    CVehicle* chaser = Listed(VEHICLE_POLICE, {0, 1, -30});
    chaser->SetAIState(AI_STATE_PURSUIT);
    player->m_nTrailPoints = 0;
    chaser->m_fReplanTimer = 0.0f;
    chaser->DrivePursuit();
    EXPECT_TRUE(std::isfinite(chaser->m_vSteerTarget.z));
    EXPECT_GE(chaser->m_vSteerTarget.z, player->m_vPosition.z - 1e-3f);

    g_pPlayerVehicle = nullptr;
    chaser->DrivePursuit();
    EXPECT_EQ(chaser->m_nAIState, AI_STATE_TRAFFIC);
}

// A career at the int range's end (a long one, or a save that says so)
// stays there: the wrecked police car's pay and point and an arrest add
// nothing past it.
TEST_F(DriverTest, FiguresAtTheIntRangesEndStayThere)
{
    CVehicle* player = Player();
    g_PlayerStats.m_nMoney = g_PlayerStats.m_nEarningsTotal = g_PlayerStats.m_nRatingPoints = INT_MAX;
    g_PlayerStats.m_nArrests = INT_MAX;
    CVehicle* wreck = WreckedPursuer({0, 1, 15});
    wreck->UpdateBehaviour();
    ASSERT_EQ(wreck->m_nKind, VEHICLE_TRAFFIC) << "the wreck has paid";

    CVehicle* police = Listed(VEHICLE_POLICE, player->m_vPosition + D3DXVECTOR3(4.0f, 0.0f, 0.0f));
    police->SetAIState(AI_STATE_PURSUIT);
    player->m_fSpeed = 0.0f;
    g_PlayerStats.m_fCriminalLevel = 0.5f;
    g_PlayerStats.m_fArrestTimer = 5.0f - kDt / 2.0f;
    player->UpdatePlayerInput();
    ASSERT_EQ(g_CityLogic.m_nScene, 60) << "arrested";
    for (std::int32_t figure : {g_PlayerStats.m_nMoney, g_PlayerStats.m_nEarningsTotal, g_PlayerStats.m_nRatingPoints,
                                g_PlayerStats.m_nArrests})
        EXPECT_EQ(figure, INT_MAX);
}

// A police car wrecked in the chase stops pursuing: standing still beside
// it for longer than an arrest takes, the player is not arrested and the
// criminal level falls as without a pursuer.
TEST_F(DriverTest, WreckedPoliceCarNoLongerHoldsThePlayer)
{
    CVehicle* player = Player();
    CVehicle* police = WreckedPursuer({0, 1, 4});
    police->DrivePursuit();
    ASSERT_EQ(police->m_nKind, VEHICLE_TRAFFIC);
    EXPECT_EQ(g_VehicleManager.FindPursuingPolice(&player->m_vPosition, 60.0f), nullptr);

    g_PlayerStats.m_fCriminalLevel = 0.5f;
    player->m_fSpeed = 0.0f;
    const int steps = static_cast<int>(6.0f / kDt);
    for (int i = 0; i < steps; ++i)
        player->UpdatePlayerInput();
    EXPECT_EQ(g_PlayerStats.m_nArrests, 0);
    EXPECT_NE(g_CityLogic.m_nScene, 60);
    EXPECT_EQ(g_PlayerStats.m_fArrestTimer, 0.0f);
    EXPECT_EQ(g_PlayerStats.m_bPursuit, 0);
    EXPECT_LT(g_PlayerStats.m_fCriminalLevel, 0.5f);
}

// Short routes with the index at their last points never step past the
// count; the advanced index stays on the route.
TEST_F(DriverTest, RouteEndsStayInsideTheRoute)
{
    CVehicle* car = Listed(VEHICLE_RIVAL);
    car->m_fHandling = 0.0f; // the look-ahead must not divide by it
    car->m_fTopSpeedFigure = 100.0f;
    for (std::uint32_t count : {2u, 3u})
        for (std::uint32_t index : {count - 2, count - 1}) {
            SCOPED_TRACE(testing::Message() << "count " << count << " index " << index);
            StraightRoute(car, count, index);
            for (std::uint32_t i = count; i < count + 4; ++i)
                car->m_Route[i] = D3DXVECTOR3(NAN, NAN, NAN); // poison past the end
            car->m_fSpeed = 30.0f;
            car->DriveRace();
            EXPECT_LT(car->m_nRouteIndex, count);
            EXPECT_TRUE(std::isfinite(car->m_vSteerTarget.x) && std::isfinite(car->m_fSteerInput));
            StraightRoute(car, count, index);
            car->m_Route[count] = D3DXVECTOR3(NAN, NAN, NAN);
            car->UpdateRaceProgress();
            EXPECT_LT(car->m_nRouteIndex, count);
        }
}

TEST_F(DriverTest, TrailKeepsAPointEveryFourUnits)
{
    CVehicle* car = Listed(VEHICLE_PLAYER);
    g_pPlayerVehicle = car;
    car->m_nTrailPoints = 0;
    for (int step = 0; step <= 60; ++step) {
        car->m_vPosition = D3DXVECTOR3(0.0f, 1.0f, static_cast<float>(step));
        car->UpdateTrail();
    }
    ASSERT_EQ(car->m_nTrailPoints, VEHICLE_TRAIL_SIZE);
    for (int i = 0; i + 1 < VEHICLE_TRAIL_SIZE; ++i)
        EXPECT_NEAR(car->m_Trail[i].z - car->m_Trail[i + 1].z, 4.0f, 1e-4f);
}

} // namespace
