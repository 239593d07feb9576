// The soak: the whole game run headless at full traffic for many ticks while
// a scripted player tours the city's streets through the driving keys. It
// asserts that the run drove (the distance along the ground) in every
// stretch of it, not only on average, that the city
// streamed sectors in and out around the moving car, and that the street
// made its effects (skid marks, sparks, dust, blood) from the slots the pools
// hand out; at the end every car, pedestrian and prop stands at a finite
// place, the pools and the physics world are within their sizes, the memory
// has not grown past what the first lap of the city took, and no error box
// was shown; LeakSanitizer checks the heap when the program ends. The test
// command runs a short stretch; scripts/soak.sh runs the full length
// (MORVAINE_SOAK_TICKS, MORVAINE_SOAK_DISTANCE).
#include "objects/BloodEffect.h"
#include "objects/ParticleEffects.h"
#include "objects/WaterCircles.h"
#include "platform/Backend.h"
#include "platform/D3D9Recording.h"
#include "platform/InputTape.h"
#include "platform/Win32.h"
#include "roadusers/Human.h"
#include "roadusers/HumanManager.h"
#include "roadusers/Vehicle.h"
#include "roadusers/VehicleManager.h"
#include "shell/Game.h"
#include "shell/WinMain.h"
#include "support/CityTour.h"
#include "support/DriveStretches.h"
#include "support/MakeWayCount.h"
#include "support/TempDir.h"
#include "world/Landscape.h"
#include "world/LandscapeSector.h"
#include "world/Prop.h"
#include "world/PropManager.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

unsigned EnvNumber(const char* name, unsigned fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? unsigned(std::strtoul(v, nullptr, 10)) : fallback;
}

long ResidentKb()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * 4;
}

std::size_t LiveHeapBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

bool Finite(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The effects one pool started, at the least: the rises of its live count
// from one look to the next (one that ended and one that started between
// two looks are not told apart).
class StartWatch {
public:
    void Look(unsigned frame, unsigned live, bool counted)
    {
        if (counted && live > m_nLive) {
            if (m_nStarted == 0)
                m_nFirstFrame = frame;
            m_nStarted += live - m_nLive;
        }
        m_nLive = live;
    }
    unsigned Started() const { return m_nStarted; }
    unsigned FirstFrame() const { return m_nFirstFrame; }

private:
    unsigned m_nLive = 0;
    unsigned m_nStarted = 0;
    unsigned m_nFirstFrame = 0;
};

// m/s: well below the driver's 45 km/h cruise, its turns and stops included.
const double kLeastAverageSpeed = 4.0;
// The run drives in every stretch of this many ticks (200 s of game time) at
// least this far (1 m/s): time for a scene, a jam, a chase and an arrest, or
// for a car that stopped for good to be put back on the road.
const unsigned kStretchTicks = 10000;
const float kLeastStretchMetres = 200.0f;
// Metres of road driven for each sector streamed in and out, at the most.
const float kMostMetresPerSector = 250.0f;

enum Effect { EFFECT_SKID_MARKS, EFFECT_SPARKS, EFFECT_DUST, EFFECT_BLOOD, EFFECTS };
const char* const kEffectNames[EFFECTS] = {"skid marks", "sparks", "dust", "blood drops"};

struct Soak {
    test::CityTour tour;
    unsigned tourFrom = 0; // the frame the player's car took its first leg
    test::DriveStretches stretches{kStretchTicks};
    test::MakeWayCount makeWays;
    D3DXVECTOR3 leastStretchAt{0.0f, 0.0f, 0.0f}; // where the car stood as that stretch ended
    // Which map sectors were streamed in at the last look.
    bool active[LANDSCAPE_MAX_SECTORS] = {};
    unsigned sectorsIn = 0, sectorsOut = 0;
    StartWatch effects[EFFECTS];
    // The most memory the first lap of the city took.
    long residentLap = 0;
    std::size_t heapLap = 0;
    bool lapDone = false;

    bool reached = false;
    int badCars = 0, badHumans = 0, badProps = 0;
    std::uint32_t cars = 0, humans = 0, props = 0, activeSectors = 0;
    int bodies = -1;
    long residentAtEnd = 0;
    std::size_t heapAtEnd = 0;
};

Soak* s_soak = nullptr;

// Sectors streamed in and out since the last look, by their place on the map.
void LookAtSectors(Soak& soak, bool counted)
{
    const int count = std::clamp(g_Landscape.m_nSectorsPerSide * g_Landscape.m_nSectorsPerSide, 0,
                                 int(LANDSCAPE_MAX_SECTORS));
    for (int i = 0; i < count; ++i) {
        const CLandscapeSector* sector = g_Landscape.m_pSectors[i];
        const bool active = sector && sector->m_bActive;
        if (counted && active != soak.active[i])
            ++(active ? soak.sectorsIn : soak.sectorsOut);
        soak.active[i] = active;
    }
}

template <class Item, class Live>
unsigned CountLive(const Item* items, int count, Live live)
{
    return unsigned(std::count_if(items, items + count, live));
}

void LookAtEffects(Soak& soak, unsigned frame, bool counted)
{
    const unsigned live[EFFECTS] = {
        CountLive(g_WaterCircles.m_SkidTrails, SKID_TRAILS, [](const CSkidTrail& t) { return t.m_bActive != 0; }),
        unsigned(std::clamp(g_ParticleEffects.m_nSparks, 0, int(PARTICLES_PER_POOL))),
        unsigned(std::clamp(g_ParticleEffects.m_nDust, 0, int(PARTICLES_PER_POOL))),
        CountLive(g_BloodEffect.m_Particles, BLOOD_DROPS, [](const CBloodParticle& d) { return d.m_bLive != 0; }),
    };
    for (int e = 0; e < EFFECTS; ++e)
        soak.effects[e].Look(frame, live[e], counted);
}

// The memory's high mark while the first lap runs: by its end the car has
// been everywhere the tour goes, with what each place streams in.
void LookAtMemory(Soak& soak)
{
    if (soak.lapDone)
        return;
    soak.residentLap = std::max(soak.residentLap, ResidentKb());
    soak.heapLap = std::max(soak.heapLap, LiveHeapBytes());
    soak.lapDone = soak.tour.Legs() > test::CityTour::CornerCount();
}

void DriveAndWatch(unsigned frame, HWND window)
{
    Soak& soak = *s_soak;
    soak.makeWays.Look();
    soak.tour.Step(window);
    const bool touring = soak.tour.Legs() > 0;
    if (!touring)
        return;
    LookAtSectors(soak, soak.tourFrom != 0);
    LookAtEffects(soak, frame, soak.tourFrom != 0);
    if (frame % 50 == 0 || soak.tourFrom == 0)
        LookAtMemory(soak);
    if (soak.tourFrom == 0)
        soak.tourFrom = frame;
    const int ended = soak.stretches.Count();
    soak.stretches.Look(frame, soak.tour.Driven());
    if (soak.stretches.Count() > ended && soak.stretches.Least() == ended)
        soak.leastStretchAt = g_pPlayerVehicle->m_vPosition;
}

void ReadSoakEnd(unsigned)
{
    Soak& soak = *s_soak;
    soak.reached = true;
    soak.cars = g_VehicleManager.m_nCars;
    for (std::uint32_t i = 0; i < VEHICLE_MANAGER_CARS; ++i)
        if (CVehicle* car = g_VehicleManager.m_Cars[i])
            soak.badCars += !Finite(car->m_vPosition);
    soak.humans = g_HumanManager.m_nHumans;
    for (std::uint32_t i = 0; i < HUMAN_MANAGER_CAPACITY; ++i)
        if (CHuman* human = g_HumanManager.m_pHumans[i])
            soak.badHumans += !Finite(human->m_vPosition);
    soak.props = g_PropManager.m_nProps;
    for (std::uint32_t i = 0; i < PROP_POOL_SIZE && i < g_PropManager.m_nProps; ++i)
        if (CProp* prop = g_PropManager.m_pProps[i])
            soak.badProps += !Finite(prop->m_vPosition);
    soak.activeSectors = g_Landscape.m_nActiveSectors;
    if (g_Game.m_pDynamicsWorld)
        soak.bodies = g_Game.m_pDynamicsWorld->getNumCollisionObjects();
    soak.residentAtEnd = ResidentKb();
    soak.heapAtEnd = LiveHeapBytes();
}

// Through the menu: the sample profile chosen and its game continued; the
// tour drives from there.
plat::Tape MenuTape(unsigned ticks)
{
    plat::Tape tape;
    tape.end = ticks;
    for (unsigned f : {20u, 40u}) {
        tape.events.push_back({f, WM_KEYDOWN, 13, 0});
        tape.events.push_back({f + 2, WM_KEYUP, 13, 0});
    }
    return tape;
}

void SetIni(std::string& ini, const std::string& key, const std::string& value)
{
    const std::size_t at = ini.find("\n" + key + "=");
    ASSERT_NE(at, std::string::npos) << key;
    const std::size_t end = ini.find_first_of("\r\n", at + 1);
    ini.replace(at + 1, end - at - 1, key + "=" + value);
}

void PrintStretches(const Soak& soak)
{
    const test::DriveStretches& stretches = soak.stretches;
    if (stretches.Count() == 0) {
        std::printf("soak: no whole stretch of %u ticks\n", stretches.Ticks());
        return;
    }
    std::printf("soak: %d stretches of %u ticks, the least %.0f m (the one ending at tick %u, the car at "
                "(%.1f, %.1f, %.1f)); metres in each:",
                stretches.Count(), stretches.Ticks(), double(stretches.LeastDriven()), stretches.LeastEnd(),
                double(soak.leastStretchAt.x), double(soak.leastStretchAt.y), double(soak.leastStretchAt.z));
    for (int i = 0; i < stretches.Count() && i < test::DriveStretches::MAX_KEPT; ++i)
        std::printf(" %.0f", double(stretches.Driven(i)));
    std::printf("\n");
}

void PrintSoak(const Soak& soak, unsigned ticks, unsigned distance)
{
    std::printf("soak: %u ticks, distance %u: drove %.0f m in %d legs (%d message boxes closed, %d offers declined, "
                "%d restore key presses), sectors %u in and %u out, %u active at the end\n",
                ticks, distance, double(soak.tour.Driven()), soak.tour.Legs(), soak.tour.MessagesClosed(),
                soak.tour.OffersDeclined(), soak.tour.Restores(), soak.sectorsIn, soak.sectorsOut, soak.activeSectors);
    PrintStretches(soak);
    const test::MakeWayCount& ways = soak.makeWays;
    std::printf("soak: %d cars made way (%d left out of sight, %d turned round in sight); in the frame before, %d "
                "stood held, %d drove on, %d did neither, %d were not yet listed; the car blocking the way stood "
                "in %d, moved in %d, was free to go in %d (of which %d drove off within 1 s), crept up to a standing car in %d, "
                "was not found in %d; "
                "%d made way again within 20 s; fastest reverse making way %.1f km/h\n",
                ways.Total(), ways.Left(), ways.Turned(), ways.Before(test::BEFORE_HELD),
                ways.Before(test::BEFORE_DRIVING_ON), ways.Before(test::BEFORE_OTHER), ways.Before(test::BEFORE_UNSEEN),
                ways.Blocker(test::BLOCKER_STANDING), ways.Blocker(test::BLOCKER_MOVING),
                ways.Blocker(test::BLOCKER_FREE), ways.FreeThenDroveOff(), ways.Blocker(test::BLOCKER_CREEPING),
                ways.Blocker(test::BLOCKER_NONE),
                ways.Again(), double(-ways.FastestBack()));
    std::printf("soak: %d turns ended, %d at the time bound, %d not facing the way back; %d stuck back-offs within "
                "20 s of a turn, fastest reverse %.1f km/h\n",
                ways.TurnsEnded(), ways.TurnsAtBound(), ways.TurnsEndedAskew(), ways.BackOffsAfterTurn(),
                double(-ways.FastestBackOffAfterTurn()));
    std::printf("soak: the tour began at tick %u; effects started, at the least (from tick):", soak.tourFrom);
    for (int e = 0; e < EFFECTS; ++e)
        std::printf(" %u %s (%u)%s", soak.effects[e].Started(), kEffectNames[e], soak.effects[e].FirstFrame(),
                    e + 1 < EFFECTS ? "," : "\n");
    std::printf("soak: %u cars, %u pedestrians, %u props, %d bodies, resident %ld kB, heap %zu bytes (first lap's "
                "most: %ld kB, %zu bytes%s)\n",
                soak.cars, soak.humans, soak.props, soak.bodies, soak.residentAtEnd, soak.heapAtEnd, soak.residentLap,
                soak.heapLap, soak.lapDone ? "" : ", lap unfinished");
}

TEST(Soak, CityTourAtFullTrafficDrivesStreamsAndStaysWithinItsPools)
{
    const unsigned ticks = EnvNumber("MORVAINE_SOAK_TICKS", 2500);
    const unsigned distance = EnvNumber("MORVAINE_SOAK_DISTANCE", 2);
    test::ScopedTempDir dir;
    std::filesystem::copy(std::string(MORVAINE_BUILD_DIR) + "/run", dir.Path(),
                          std::filesystem::copy_options::recursive);
    std::string ini = test::ReadWholeFile(dir.File("Game.ini"));
    SetIni(ini, "Traffic", "2");
    SetIni(ini, "Distance", std::to_string(distance));
    test::WriteWholeFile(dir.File("Game.ini"), ini);

    Soak soak;
    s_soak = &soak;
    plat::SetHeadless(true);
    plat::ResetWindowing();
    plat::SetFrameBudget(0);
    // The device's call log is not read here; kept, it would cost most of
    // the run's time and weigh on the heap the soak watches.
    const bool callsKept = plat::DeviceCallsKept();
    plat::KeepDeviceCalls(false);
    const unsigned boxesBefore = plat::MessageBoxCount();
    plat::g_pTapeEndObserver = ReadSoakEnd;
    plat::g_pTapeFrameObserver = DriveAndWatch;
    const plat::Tape tape = MenuTape(ticks);
    plat::StartReplay(tape);
    const int status = WinMain(nullptr, nullptr, nullptr, 1);
    plat::g_pTapeEndObserver = nullptr;
    plat::g_pTapeFrameObserver = nullptr;
    plat::StopTape();
    plat::ResetWindowing();
    plat::KeepDeviceCalls(callsKept);
    g_bInGame = 0;
    s_soak = nullptr;
    PrintSoak(soak, ticks, distance);

    EXPECT_EQ(status, 0);
    ASSERT_TRUE(soak.reached) << "the run ended before tick " << ticks;
    EXPECT_EQ(plat::MessageBoxCount(), boxesBefore) << plat::LastMessageBoxText();
    EXPECT_EQ(soak.badCars, 0);
    EXPECT_EQ(soak.badHumans, 0);
    EXPECT_EQ(soak.badProps, 0);
    EXPECT_LE(soak.cars, std::uint32_t(VEHICLE_MANAGER_CARS));
    EXPECT_LE(soak.humans, std::uint32_t(HUMAN_MANAGER_CAPACITY));
    EXPECT_LE(soak.props, std::uint32_t(PROP_POOL_SIZE));
    EXPECT_GE(soak.bodies, 1) << "the player's car at least";
    EXPECT_LE(soak.activeSectors, std::uint32_t(LANDSCAPE_MAX_SECTORS));
    EXPECT_LE(soak.bodies, int(VEHICLE_MANAGER_CARS + HUMAN_MANAGER_CAPACITY * 16 + PROP_POOL_SIZE));

    // It drove, all the way: at the least a slow average over every tick
    // since the first leg began, the stops, turns and scenes included.
    ASSERT_NE(soak.tourFrom, 0u) << "the player's car never came under the player's control";
    const double tourSeconds = double(ticks - soak.tourFrom) * tape.step / 1000.0;
    EXPECT_GE(double(soak.tour.Driven()), kLeastAverageSpeed * tourSeconds)
        << "the tour stalled: " << soak.tour.Legs() << " legs";
    // And it kept driving: no stretch of the run (a short run has none
    // whole: the average above is its one stretch) stood still.
    if (soak.stretches.Count() > 0) {
        EXPECT_GE(soak.stretches.LeastDriven(), kLeastStretchMetres)
            << "the tour stood: stretch " << soak.stretches.Least() << " ended at tick " << soak.stretches.LeastEnd()
            << " with the car at (" << soak.leastStretchAt.x << ", " << soak.leastStretchAt.y << ", "
            << soak.leastStretchAt.z << ")";
    }
    // Cars make way only while they and the car blocking their way stand:
    // none driving on, none whose blocker drives away, is sent away. A car
    // that made way turns round at a driver's pace and seldom makes way again
    // soon, nor behind a car free to go that then drives off. Turns seldom
    // run to their time bound (one more in a short run), and neither they
    // nor a stuck back-off soon after one reverse faster than a driver
    // turning round. Queues clear, so the tour's car is seldom left standing
    // at one for good: the restore key, at most 50 times in 1,000,000 ticks.
    const test::MakeWayCount& ways = soak.makeWays;
    EXPECT_EQ(ways.Before(test::BEFORE_DRIVING_ON), 0);
    EXPECT_EQ(ways.Blocker(test::BLOCKER_MOVING), 0);
    EXPECT_EQ(ways.FreeThenDroveOff(), 0) << "made way behind a car that was free to go and drove off";
    EXPECT_LE(50 * ways.Again(), ways.Total()) << "made way again within 20 s";
    EXPECT_GE(ways.FastestBack(), -15.0f) << "a car making way reversed at speed";
    EXPECT_GE(ways.FastestBackOffAfterTurn(), -15.0f) << "a stuck back-off soon after a turn reversed at speed";
    EXPECT_LE(50 * (ways.TurnsAtBound() - 1), ways.TurnsEnded()) << "turns ran to their time bound";
    EXPECT_LE(double(soak.tour.Restores()), 5.0 + 50.0 * double(ticks) / 1.0e6);
    // The city streamed around the moving car, and kept on streaming.
    const unsigned leastStreamed = std::max(1u, unsigned(soak.tour.Driven() / kMostMetresPerSector));
    EXPECT_GE(soak.sectorsIn, leastStreamed);
    EXPECT_GE(soak.sectorsOut, leastStreamed);
    // Braking cars leave skid marks, and wheels at the road's edges throw
    // dust (the player's car throws about half of it: a car standing in
    // traffic throws none); a whole lap at full traffic brings collisions
    // and their sparks.
    EXPECT_GE(soak.effects[EFFECT_SKID_MARKS].Started(), 1u);
    EXPECT_GE(soak.effects[EFFECT_DUST].Started(), 1u);
    if (soak.lapDone) {
        EXPECT_GE(soak.effects[EFFECT_SPARKS].Started(), 1u);
    }
    // Only a long run tells growth from the city still settling: past the
    // first lap, the memory stays within what that lap took.
    if (soak.lapDone) {
        EXPECT_LE(double(soak.residentAtEnd), 1.05 * double(soak.residentLap));
        EXPECT_LE(double(soak.heapAtEnd), 1.05 * double(soak.heapLap));
    }
}

} // namespace
