// The sample city's streets for the traffic tests: the city loaded with its
// traffic density map, the camera and the player's car, and a street start
// where the player's car stands with only a test's own cars around it.
#pragma once

#include "vehicle_fixture.h"

#include "game/CityLogic.h"
#include "game/PlayerStats.h"
#include "graphics/WorldCamera.h"
#include "objects/ContactHooks.h"
#include "objects/ParticleEffects.h"
#include "objects/WaterCircles.h"
#include "roadusers/CarTurn.h"
#include "shell/GameTimer.h"
#include "shell/Input.h"
#include "shell/Settings.h"
#include "shell/VectorHelpers.h"
#include "roadusers/RaceOffer.h"
#include "support/MakeWayCount.h"
#include "world/Landscape.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace test {


// One attempt every 0.1 s of real time: a few frames of 0.1 s each.
inline int SpawnAttempts(int attempts)
{
    const std::uint32_t before = g_VehicleManager.m_nCars;
    for (int i = 0; i < attempts; ++i) {
        g_GameTimer.m_fRealDelta = 0.1f;
        g_VehicleManager.SpawnTraffic();
    }
    return static_cast<int>(g_VehicleManager.m_nCars - before);
}

// Spawn attempts until `wanted` police cars were made or the attempts ran
// out; every other new car goes again at once, so that the limit never
// stops the spawner. Returns the police cars made.
inline int SpawnPolice(int attempts, int wanted, int* made = nullptr)
{
    int police = 0;
    for (int i = 0; i < attempts && police < wanted; ++i) {
        if (SpawnAttempts(1) == 0)
            continue;
        CVehicle* car = g_VehicleManager.m_Cars[g_VehicleManager.m_nCars - 1];
        if (made)
            ++*made;
        if (car->m_nKind == VEHICLE_POLICE)
            ++police;
        else
            g_VehicleManager.DestroyVehicle(car);
    }
    return police;
}

class TrafficCityTest : public VehicleTest {
protected:
    void SetUp() override
    {
        VehicleTest::SetUp();
        g_VehicleManager.Init();
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(std::string(MORVAINE_BUILD_DIR) + "/run");
        const int landscape = g_Landscape.Init();
        const int density = g_VehicleManager.LoadDensityMap("Data/Landscape/TrafficDensityMap.dat");
        std::filesystem::current_path(previous);
        ASSERT_EQ(landscape, 1);
        ASSERT_EQ(density, 1);
        g_Landscape.Update();
        FreshStreet();
        m_savedTraffic = g_nTraffic;
        g_nTraffic = 2;
        g_PlayerStats = CPlayerStats{};
        g_CityLogic.SetScene(0, nullptr, nullptr);
        g_GameTimer.m_fTimeScale = 1.0f;
        Frame(0.0f);
    }
    void TearDown() override
    {
        // An arrest a test ran into keeps its scene and the car it names,
        // which goes with the manager below.
        g_CityLogic.SetScene(0, nullptr, nullptr);
        g_VehicleManager.Release();
        g_Game.m_pCamera = nullptr;
        g_Landscape.Release();
        g_Landscape.m_fWorldSize = 0.0f;
        // The city's density map and the busier setting would go on
        // spawning pedestrians and cars under the next test's feet.
        std::memset(g_VehicleManager.m_DensityMap, 0, sizeof g_VehicleManager.m_DensityMap);
        g_nTraffic = m_savedTraffic;
        g_pRaceOfferSeed = m_offerSeed;
        for (int* key : {&g_bActAccelerate, &g_bActTurnLeft, &g_bActTurnRight, &g_bActBrake, &g_bActHandBrake})
            *key = 0;
        VehicleTest::TearDown();
    }
    // What a new game starts afresh and a test would otherwise take over
    // from the one before: the camera's place and motion (a car far from the
    // camera drives without its physics), the effects' pools (a full pool
    // starts no puff, so the frames draw fewer numbers from the shared
    // generator) and the race offer's seed, which the game takes from the
    // clock.
    void FreshStreet()
    {
        g_Game.m_pCamera = &g_Game.m_Cameras[0];
        g_Game.m_pCamera->ResetMotion();
        LookFrom(StreetStart(), D3DXVECTOR3(0.0f, 0.0f, 1.0f));
        g_ParticleEffects.Reset();
        g_WaterCircles.Reset();
        g_pRaceOfferSeed = [] { return 7u; };
    }
    static void Frame(float dt)
    {
        g_GameTimer.m_fDelta = g_GameTimer.m_fRealDelta = dt;
        g_GameTimer.m_fGameTime += dt * 1000.0;
        g_GameTimer.m_fRealTime += dt * 1000.0;
    }
    // The camera behind and above a point, looking along a direction.
    static void LookFrom(const D3DXVECTOR3& at, const D3DXVECTOR3& forward)
    {
        CWorldCamera* camera = g_Game.m_pCamera;
        camera->m_vEye = at - forward * 8.0f + D3DXVECTOR3(0.0f, 3.0f, 0.0f);
        camera->m_vTarget = at + forward * 4.0f;
    }
    static D3DXVECTOR3 Forward(const CVehicle* car)
    {
        return D3DXVECTOR3(car->m_matWorld._31, car->m_matWorld._32, car->m_matWorld._33);
    }
    static D3DXVECTOR3 StreetStart()
    {
        D3DXVECTOR3 at(226.0f, 0.0f, -730.0f);
        at.y = GetExactAltitude(&at);
        return at;
    }
    // The player's car at the street start under the camera, a criminal
    // level above 0.8 and the generator on a fixed seed.
    static CVehicle* WantedPlayer()
    {
        LookFrom(StreetStart(), D3DXVECTOR3(0.0f, 0.0f, 1.0f));
        g_PlayerStats.m_fCriminalLevel = 0.9f;
        std::srand(5);
        return g_VehicleManager.CreatePlayerCar(nullptr, nullptr, "Data/Vehicles/02/Main.obj");
    }
    // The same with four police spawned around it; null when any of them
    // could not be made.
    static CVehicle* WantedPlayerWithFourPolice()
    {
        CVehicle* player = WantedPlayer();
        if (!player || SpawnPolice(600, TRAFFIC_MAX_POLICE) != TRAFFIC_MAX_POLICE)
            return nullptr;
        return player;
    }

    static std::vector<float> DriveStopAndGo(int seconds, MakeWayCount& ways);

    int m_savedTraffic = 1;
    std::uint32_t (*const m_offerSeed)() = g_pRaceOfferSeed;
};

// A street car on the sample city standing at `at` facing along `heading`,
// driving as traffic on a straight route that way.
inline CVehicle* StraightRoadCar(int kind, D3DXVECTOR3 at, const D3DXVECTOR3& heading)
{
    CVehicle* car =
        g_VehicleManager.CreateVehicle(kind == VEHICLE_POLICE ? "Data/Vehicles/01/Police.obj" : "Data/Vehicles/04/Main.obj");
    if (!car)
        return nullptr;
    at.y = GetExactAltitude(&at) + 1.5f;
    const D3DXVECTOR3 ahead = at + heading * 10.0f, up(0.0f, 1.0f, 0.0f);
    car->Spawn(&at, &ahead, &up, 1, kind, 1);
    car->SetAIState(AI_STATE_TRAFFIC);
    for (std::uint32_t i = 0; i < 30; ++i) {
        car->m_Route[i] = at + heading * (8.0f * static_cast<float>(i));
        car->m_Route[i].y = GetExactAltitude(&car->m_Route[i]);
    }
    car->m_nRoutePoints = 30;
    car->m_nRouteIndex = 0;
    return car;
}

// The listed car of that number, or null once it has left the streets.
inline CVehicle* ListedCar(std::uint32_t number)
{
    for (std::uint32_t i = 1; i < g_VehicleManager.m_nCars; ++i)
        if (g_VehicleManager.m_Cars[i]->m_nNumber == number)
            return g_VehicleManager.m_Cars[i];
    return nullptr;
}

// The game's frames at the street start with only the test's own cars on
// the street: the player's car stands there, the camera behind it, and the
// spawner's new cars are taken off as they come.
class StandingCarTest : public TrafficCityTest {
protected:
    static constexpr float kStep = 1.0f / 50.0f;

    void SetUp() override
    {
        m_contactHook = g_pfnCarContact;
        TrafficCityTest::SetUp();
    }
    // What a test listened with goes with it, however the test ended.
    void TearDown() override
    {
        g_pfnMakeWay = nullptr;
        g_pfnCarContact = m_contactHook;
        TrafficCityTest::TearDown();
    }

    // A fresh street: the player's car alone, nobody wanted.
    // `side` metres to the right of the street start (the street's centre
    // line; its lanes lie 3 either side).
    CVehicle* StandingPlayer(float side = 0.0f)
    {
        g_VehicleManager.Clear();
        g_PlayerStats = CPlayerStats{};
        g_CityLogic.SetScene(0, nullptr, nullptr);
        m_kept.clear();
        LookFrom(StreetStart(), D3DXVECTOR3(0.0f, 0.0f, 1.0f));
        std::srand(5);
        D3DXVECTOR3 at = StreetStart() + D3DXVECTOR3(side, 0.0f, 0.0f);
        at.y = GetExactAltitude(&at) + 1.5f;
        CVehicle* player = g_VehicleManager.CreatePlayerCar(&at, nullptr, "Data/Vehicles/02/Main.obj");
        // The spawner's centre ahead of the camera, as the manager keeps it.
        g_VehicleManager.m_vSpawnAnchor = StreetStart() + D3DXVECTOR3(0.0f, 0.0f, 16.0f);
        return player;
    }
    // A street car kept for the test, from `ahead` of the street start
    // (along the street) driving along it the other way or the same way.
    CVehicle* Keep(int kind, float ahead, float heading)
    {
        CVehicle* car = StraightRoadCar(kind, StreetStart() + D3DXVECTOR3(0.0f, 0.0f, ahead),
                                        D3DXVECTOR3(0.0f, 0.0f, heading));
        if (car)
            m_kept.insert(car->m_nNumber);
        return car;
    }
    // One frame of the game's tick; the kept cars are in the camera's sight
    // or not.
    void StreetFrame(CVehicle* player, bool seen)
    {
        Frame(kStep);
        g_Game.StepPhysics();
        player->Update();
        g_VehicleManager.Update();
        for (std::uint32_t i = g_VehicleManager.m_nCars; i-- > 1;) {
            CVehicle* car = g_VehicleManager.m_Cars[i];
            if (!m_kept.count(car->m_nNumber))
                g_VehicleManager.DestroyVehicle(car);
            else
                car->m_bVisible = seen ? 1 : 0;
        }
    }

    std::set<std::uint32_t> m_kept;
    CarContactHook m_contactHook = nullptr;
};

// Contacts in which a car backs into another car, as the contact pass
// reports them while one of these lives (the car's own damage handler still
// runs): the car reverses under its own power (backing off, or in the
// reversing part of a turn) into a car standing (slower than 5 km/h), the
// contact is on its back half, and it closes on the other car faster than
// that car closes on it.
class BackingContacts {
public:
    BackingContacts() : m_kept(g_pfnCarContact)
    {
        s_counting = this;
        g_pfnCarContact = Heard;
    }
    ~BackingContacts()
    {
        g_pfnCarContact = m_kept;
        s_counting = nullptr;
    }
    BackingContacts(const BackingContacts&) = delete;
    BackingContacts& operator=(const BackingContacts&) = delete;
    int Count() const { return m_count; }

private:
    static float Closing(const CVehicle& car, const CVehicle& towards)
    {
        D3DXVECTOR3 d = towards.m_vPosition - car.m_vPosition;
        Vec3Normalize(&d, &d);
        return car.m_vLinearVelocity.x * d.x + car.m_vLinearVelocity.y * d.y + car.m_vLinearVelocity.z * d.z;
    }
    static void Heard(CStaticObject* car, const D3DXVECTOR3* localPoint, const D3DXVECTOR3* normal, void* other,
                      float strength)
    {
        const auto* backing = static_cast<const CVehicle*>(car);
        const auto* hit = static_cast<const CStaticObject*>(other);
        if (car && car->m_nType == GTYPE_VEHICLE && backing->m_nAIState == AI_STATE_BACKOFF &&
            (backing->m_Hold.m_nTurn == TURN_REVERSE || backing->m_Hold.m_nTurn == TURN_NONE) &&
            backing->m_fSpeed < -2.0f && localPoint->z < 0.0f &&
            other != &g_Landscape && hit->m_nType == GTYPE_VEHICLE) {
            const auto* struck = static_cast<const CVehicle*>(other);
            if (std::fabs(struck->m_fSpeed) < HOLD_SPEED && Closing(*backing, *struck) >= Closing(*struck, *backing)) {
                ++s_counting->m_count;
            }
        }
        if (s_counting->m_kept)
            s_counting->m_kept(car, localPoint, normal, other, strength);
    }

    inline static BackingContacts* s_counting = nullptr;
    CarContactHook m_kept;
    int m_count = 0;
};

} // namespace test
