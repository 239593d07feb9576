// Races: the offer's figures, the route's acceptance and map, the places,
// the grid, the markers and the finish bookkeeping.
#include "roadusers/vehicle_fixture.h"

#include "game/PlayerStats.h"
#include "graphics/WorldCamera.h"
#include "objects/ParticleEffects.h"
#include "roadusers/RaceInfo.h"
#include "shell/GameTimer.h"
#include "shell/Keywords.h"
#include "world/Prop.h"
#include "world/PropManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

namespace {

// Builds a route of `count` points along +z, `step` apart from the origin, so point i lies at z =
// step*i. For example, with the default step point 3 is at z = 12 and point 9 at z = 36. Several
// distance cases below rely on this.
std::vector<D3DXVECTOR3> StraightRoute(std::uint32_t count, float step = 4.0f)
{
    std::vector<D3DXVECTOR3> route(count);
    for (std::uint32_t i = 0; i < count; ++i)
        route[i] = D3DXVECTOR3(0.0f, 0.0f, step * static_cast<float>(i));
    return route;
}

// One row of the offer table. `timeRace`, `level`, `grid` and `rating` are the inputs passed to
// SetRaceFigures. `prizes`, `damageLimit`, `cars`, `gridSize` and `limits` are the figures the
// call must write. `limits` stays zero for rival races, so their time limits must come out zero.
struct OfferCase {
    const char* name;
    float length;
    int timeRace, level, grid, rating;
    int prizes[3];
    int damageLimit, cars, gridSize;
    float limits[3];
};

// Each row runs on a value-initialised RaceInfo, so no figure carries over between rows.
TEST(RaceOffer, FiguresFromLengthLevelRatingAndGrid)
{
    // The expected time limits step down by a factor of 0.85: 100, then 85, then 72.25. The two
    // overflow rows share the expected prizes, and the second prize there is well above 60% of the
    // first.
    const OfferCase cases[] = {
        {"time race, level 0", 1500.0f, 1, 0, 0, 0, {2650, 1600, 800}, 75, 1, 0, {72.25f, 85.0f, 100.0f}},
        {"time race, level 2, rating", 1900.0f, 1, 2, 0, 4, {5850, 3500, 1750}, 75, 1, 0, {72.25f, 85.0f, 100.0f}},
        {"rival race of 4, level 2", 900.0f, 0, 2, 4, 3, {3350, 2000, 1000}, 50, 4, 4, {}},
        // A first prize already in fifties still goes up by 50.
        {"rival race of 8, no length", 0.0f, 0, 0, 8, 0, {1550, 950, 500}, 50, 8, 8, {}},
        {"rival race of 6, level 1", 1200.0f, 0, 1, 6, 0, {3950, 2350, 1200}, 50, 6, 6, {}},
        // Rating points enough to take the first prize past the int range:
        // it stops at the last fifty, the others follow from it.
        {"time race, rating 2^31-1", 1500.0f, 1, 0, 0, INT_MAX, {2147483600, 1288490250, 644245150}, 75, 1, 0,
         {72.25f, 85.0f, 100.0f}},
        {"rival race of 4, rating 214,748,365", 900.0f, 0, 2, 4, 214748365, {2147483600, 1288490250, 644245150}, 50, 4,
         4, {}},
    };
    for (const OfferCase& c : cases) {
        SCOPED_TRACE(c.name);
        RaceInfo info{};
        SetRaceFigures(&info, c.length, c.timeRace, c.level, c.grid, c.rating);
        EXPECT_EQ(info.m_bTimeRace, c.timeRace);
        EXPECT_EQ(info.m_nLevel, c.level);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(info.m_nPrize[k], c.prizes[k]) << k;
            // Every prize must be a multiple of 50, including the ones capped at the top of the
            // int range.
            EXPECT_EQ(info.m_nPrize[k] % 50, 0);
            EXPECT_NEAR(info.m_fTimeLimit[k], c.limits[k], 0.01f) << k;
        }
        EXPECT_EQ(info.m_nDamageLimit, c.damageLimit);
        EXPECT_EQ(info.m_nCars, c.cars);
        EXPECT_EQ(info.m_nGridSize, c.gridSize);
        // The prize level equals the offer's level only for rival races, so it is checked there
        // alone.
        if (!c.timeRace) {
            EXPECT_EQ(info.m_nPrizeLevel, c.level);
        }
    }
}

// A route is kept only if at least 100 points remain once the points a bridge touches are taken
// off its end. For example, 103 points lose three and keep 100, while 102 points fall to 99 and
// the route is rejected with 0.
TEST(RaceOffer, RouteNeedsAHundredPointsClearOfBridgesAtItsEnd)
{
    CProp bridge;
    bridge.m_nType = GTYPE_BRIDGE;
    bridge.m_fSphereRadius = 5.0f;
    struct Case {
        const char* name;
        std::uint32_t points;
        bool bridgeAtEnd;
        std::uint32_t kept;
    } cases[] = {
        {"exactly 100", 100, false, 100},
        {"99 is too short", 99, false, 0},
        {"bridge trims 103 to 100", 103, true, 100},
        {"bridge trims 102 to 99", 102, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Points 20 apart; a bridge 60 beside the second-last point touches
        // (within 60) the last three.
        const std::vector<D3DXVECTOR3> route = StraightRoute(c.points, 20.0f);
        // The bridge sits 60 to the side of the second-last point, so its position moves with the
        // route length in each case.
        bridge.m_vPosition = route[c.points - 2] + D3DXVECTOR3(60.0f, 0.0f, 0.0f);
        // The bridge is the only prop the manager lists, and only when the case wants it; with
        // zero props slot 0 is ignored.
        g_PropManager.m_pProps[0] = &bridge;
        g_PropManager.m_nProps = c.bridgeAtEnd ? 1 : 0;
        EXPECT_EQ(TrimRaceRoute(route.data(), c.points), c.kept);
    }
    // The global prop list is emptied so that later tests see no bridge pointing at this stack
    // object.
    g_PropManager.m_pProps[0] = nullptr;
    g_PropManager.m_nProps = 0;
}

// An elliptical route is drawn into the race map for three lengths. The check covers the vertex
// count and keeps every vertex inside a box 80 either side of x = 151 and 72 either side of y =
// 344.
TEST(RaceOffer, MapStaysWithinItsVerticesAndTheHudCircle)
{
    for (std::uint32_t count : {100u, 2047u, 2048u}) {
        SCOPED_TRACE(count);
        std::vector<D3DXVECTOR3> route(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const float a = static_cast<float>(i) * 0.01f;
            route[i] = D3DXVECTOR3(300.0f * std::cos(a), 5.0f, 200.0f * std::sin(a));
        }
        auto info = std::make_unique<RaceInfo>();
        SetRaceRouteShape(info.get(), route.data(), count, 1.0f, 1.0f);
        // Each group of up to three route steps gives one vertex pair, i.e. ceil((count - 1) / 3).
        // That is 33 pairs for 100 points, 682 for 2047 and 683 for 2048. The vertex count is
        // twice that, capped at RACE_MAP_VERTICES.
        const std::uint32_t pairs = (count - 1 + 2) / 3;
        EXPECT_EQ(info->m_nMapVertices, std::min<std::uint32_t>(2 * pairs, RACE_MAP_VERTICES));
        for (std::uint32_t v = 0; v < info->m_nMapVertices; ++v) {
            const RaceMapVertex& m = info->m_MapVertices[v];
            ASSERT_GE(m.x, 151.0f - 80.0f) << v;
            ASSERT_LE(m.x, 151.0f + 80.0f) << v;
            ASSERT_GE(m.y, 344.0f - 72.0f) << v;
            ASSERT_LE(m.y, 344.0f + 72.0f) << v;
            // Every vertex must carry the same fixed colour.
            ASSERT_EQ(m.colour, 0x5CC89600u);
        }
    }
}

// A clock at or below limit k gives place k, and anything over the last limit gives place 3. For
// example, 72.25 is still place 0, while 72.3 is already place 1.
TEST(RacePlaces, TimeRaceThresholds)
{
    const float limits[3] = {72.25f, 85.0f, 100.0f};
    const struct {
        float clock;
        int place;
    } cases[] = {{0.0f, 0}, {72.25f, 0}, {72.3f, 1}, {85.0f, 1}, {99.9f, 2}, {100.0f, 2}, {100.01f, 3}, {1e6f, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(TimeRacePlace(c.clock, limits), c.place) << c.clock;
}

// SortRacePlaces orders cars by remaining distance, shortest first, and equal distances keep their
// grid order. Places are numbered from the given base.
TEST(RacePlaces, RivalsSortByRemainingDistanceKeepingTiesInOrder)
{
    std::vector<std::unique_ptr<CVehicle>> cars;
    const float remaining[] = {50.0f, 20.0f, 20.0f, 10.0f, 20.0f};
    CVehicle* grid[5];
    for (int i = 0; i < 5; ++i) {
        cars.push_back(std::make_unique<CVehicle>());
        cars.back()->m_fRemainingDistance = remaining[i];
        grid[i] = cars.back().get();
    }
    SortRacePlaces(grid, 5, 2);
    // Car 3 leads with 10. Cars 1, 2 and 4 tie at 20 and stay in that order. Car 0, with 50, comes
    // last. With base 2 they get places 2 to 6.
    const int order[] = {3, 1, 2, 4, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(grid[i], cars[order[i]].get()) << i;
        EXPECT_EQ(grid[i]->m_nRacePlace, 2 + i);
    }
}

} // namespace

namespace test {

// RaceTest adds clean race state on top of the vehicle fixture: empty race info, fresh effects
// pools and player stats, and a fixed frame delta.
class RaceTest : public VehicleTest {
protected:
    void SetUp() override
    {
        VehicleTest::SetUp();
        g_ParticleEffects.Reset();
        g_RaceInfo = RaceInfo{};
        g_PlayerStats = CPlayerStats{};
        // A fixed 0.05 s frame delta is what the countdown arithmetic in the start tests depends
        // on.
        g_GameTimer.m_fDelta = 0.05f;
    }
    void TearDown() override
    {
        // ResetRace runs before the effects reset, so marker emitters the manager still holds are
        // removed through it first.
        g_VehicleManager.ResetRace();
        g_ParticleEffects.Reset();
        // The places counted here would make the next test's rivals stronger.
        g_PlayerStats = CPlayerStats{};
        VehicleTest::TearDown();
    }
    // The player's car in the manager's list with a route of the given length.
    CVehicle* OfferRace(std::uint32_t points, int cars, int timeRace)
    {
        // The car in slot 0 is reused when the manager already lists one, so repeated offers
        // within a test do not add player cars.
        CVehicle* player = g_VehicleManager.m_nCars ? g_VehicleManager.m_Cars[0]
                                                    : g_VehicleManager.CreateVehicle("Data/Vehicles/01/Main.obj");
        const D3DXVECTOR3 at(0, 1, -10), to(0, 1, 0), up(0, 1, 0);
        // The player spawns 10 behind the route's start, facing along +z, which is the direction
        // StraightRoute runs.
        player->Spawn(&at, &to, &up, 2, VEHICLE_PLAYER, 1);
        g_pPlayerVehicle = player;
        const std::vector<D3DXVECTOR3> route = StraightRoute(points);
        std::copy(route.begin(), route.end(), g_VehicleManager.m_RaceRoute);
        g_VehicleManager.m_nRaceRoutePoints = points;
        // The figures use level 0 and rating 0, and the route length is measured from the same
        // points that were copied into the manager.
        SetRaceFigures(&g_RaceInfo, RouteLength(route.data(), points), timeRace, 0, cars, 0);
        // The race info points at the manager's own route array, not the temporary vector, which
        // goes out of scope on return.
        g_RaceInfo.m_pRoute = g_VehicleManager.m_RaceRoute;
        return player;
    }
    // A time race started and led by the player a second in.
    CVehicle* LeadingTimeRace()
    {
        // A time race has no rivals, so after the first place update the player alone holds place
        // 0.
        CVehicle* player = OfferRace(120, 0, 1);
        g_VehicleManager.SetupRaceGrid();
        g_VehicleManager.StartRace();
        g_RaceInfo.m_fClock = 1.0f;
        g_VehicleManager.UpdateRacePlaces();
        return player;
    }
    // Counts active emitters across the whole effects pool, whether or not a race marker owns
    // them.
    static int LiveEmitters()
    {
        int n = 0;
        for (const CSparkEmitter& e : g_ParticleEffects.m_Emitters)
            n += e.m_bActive ? 1 : 0;
        return n;
    }
};

// Offering a race of 4 puts three rivals and the player on the grid, with the player in the last
// entry. The test also checks police removal, AI state, routes, slots and markers.
TEST_F(RaceTest, GridPutsThePlayerLastAndRivalsOnHold)
{
    CVehicle* player = OfferRace(120, 4, 0);
    // The grid clears the street of police too, and they give their places
    // back to the spawner.
    CVehicle* police = g_VehicleManager.CreateVehicle("Data/Vehicles/01/Police.obj");
    police->m_nKind = VEHICLE_POLICE;
    police->m_bCountedPolice = 1;
    // The police count is set by hand so the test can see the grid hand the counted car back.
    g_VehicleManager.m_nPolice = 1;
    g_VehicleManager.SetupRaceGrid();
    EXPECT_EQ(g_VehicleManager.m_nPolice, 0u);
    ASSERT_EQ(g_VehicleManager.m_nRaceCars, 4u);
    EXPECT_EQ(g_RaceInfo.m_nCars, 4);
    EXPECT_EQ(g_RaceInfo.m_bGridReady, 1);
    EXPECT_EQ(g_VehicleManager.m_RaceCars[3], player);
    for (std::uint32_t i = 0; i < 4; ++i) {
        CVehicle* car = g_VehicleManager.m_RaceCars[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(car->m_nKind, i == 3 ? VEHICLE_PLAYER : VEHICLE_RIVAL);
        EXPECT_EQ(car->m_nAIState, 1);
        EXPECT_EQ(car->m_nRoutePoints, 120u);
        // Two abreast: cars 0 and 1 at point 2, cars 2 and 3 at point 0.
        EXPECT_EQ(car->m_nRouteIndex, i < 2 ? 2u : 0u);
    }
    // Markers go up with the grid: both sides of point 0, 3, ... 18.
    EXPECT_NE(g_VehicleManager.m_RouteMarkers[0][0], -1);
    // Markers stand on every third point up to 18, so points 1 and 21 must stay at -1.
    EXPECT_NE(g_VehicleManager.m_RouteMarkers[18][1], -1);
    EXPECT_EQ(g_VehicleManager.m_RouteMarkers[1][0], -1);
    EXPECT_EQ(g_VehicleManager.m_RouteMarkers[21][0], -1);

    // A time race is the player alone, entry 0.
    g_VehicleManager.ResetRace();
    OfferRace(120, 0, 1);
    g_VehicleManager.SetupRaceGrid();
    EXPECT_EQ(g_VehicleManager.m_nRaceCars, 1u);
    EXPECT_EQ(g_VehicleManager.m_RaceCars[0], g_pPlayerVehicle);
    // The grid leaves only the player in the manager's list, so the rival cars from the first
    // offer are gone.
    EXPECT_EQ(g_VehicleManager.m_nCars, 1u);
}

// All rival models except model 01 are deleted from disk. The grid must then shrink to the cars
// actually made, and the race info, the manager's list and the player's last slot must all agree
// on that count.
TEST_F(RaceTest, GridLeavesOutCarsThatCannotBeMade)
{
    for (int model = 1; model <= 8; ++model) {
        char path[64];
        std::snprintf(path, sizeof(path), "Data/Vehicles/%02d/Main.obj", model);
        if (model != 1)
            std::filesystem::remove(path);
    }
    // Every rival draws a model; only the first can be loaded.
    CVehicle* player = OfferRace(120, 8, 0);
    g_VehicleManager.SetupRaceGrid();
    // The race info's car count must follow the cars actually made, not the 8 that were offered.
    EXPECT_EQ(g_RaceInfo.m_nCars, static_cast<int>(g_VehicleManager.m_nRaceCars));
    EXPECT_EQ(g_VehicleManager.m_nCars, g_VehicleManager.m_nRaceCars);
    EXPECT_LT(g_VehicleManager.m_nRaceCars, 8u);
    EXPECT_EQ(g_VehicleManager.m_RaceCars[g_VehicleManager.m_nRaceCars - 1], player);
    for (std::uint32_t i = 0; i < g_VehicleManager.m_nRaceCars; ++i)
        EXPECT_NE(g_VehicleManager.m_RaceCars[i], nullptr);
}

// Marker updates run only on routes of 100 points or more. They fill only slots still at -1, and
// they clear markers behind the player while raising the finish gate near the end.
TEST_F(RaceTest, MarkersAskOnlyForMissingEmittersAndNeedARoute)
{
    CVehicle* player = OfferRace(120, 0, 1);
    std::copy(g_VehicleManager.m_RaceRoute, g_VehicleManager.m_RaceRoute + 120, player->m_Route);
    player->m_nRouteIndex = 0;
    const D3DXVECTOR3 at(0, 0, 0), up(0, 1, 0);
    const int kept = g_ParticleEffects.AddSparkEmitter(&at, &up, 0.1f, 1, 0, 0, 1);
    // The pre-made emitter stands in slot [0][0], so the update has to keep it rather than replace
    // it.
    g_VehicleManager.m_RouteMarkers[0][0] = kept;

    player->m_nRoutePoints = 99;
    // The marker timer is primed before each call, so the update is not skipped on its timer.
    g_VehicleManager.m_fMarkerTimer = 1.0f;
    g_VehicleManager.UpdateRaceMarkers();
    EXPECT_EQ(g_VehicleManager.m_RouteMarkers[0][1], -1) << "a route below 100 points gets no markers";

    player->m_nRoutePoints = 120;
    g_VehicleManager.UpdateRaceMarkers();
    EXPECT_EQ(g_VehicleManager.m_RouteMarkers[0][0], kept);
    EXPECT_NE(g_VehicleManager.m_RouteMarkers[0][1], -1);
    // Seven marker points times two sides gives 14, and the kept emitter is one of them, so
    // nothing was doubled.
    EXPECT_EQ(LiveEmitters(), 14) << "points 0, 3 .. 18, two each";

    // Driving on: markers behind the player go, the finish gate comes.
    player->m_nRouteIndex = 110;
    g_VehicleManager.m_fMarkerTimer = 1.0f;
    g_VehicleManager.UpdateRaceMarkers();
    EXPECT_EQ(g_VehicleManager.m_RouteMarkers[0][0], -1);
    EXPECT_EQ(g_VehicleManager.m_RouteMarkers[18][1], -1);
    EXPECT_NE(g_VehicleManager.m_RouteMarkers[115][0], -1);
    EXPECT_NE(g_VehicleManager.m_RouteMarkers[115][1], -1);
    EXPECT_EQ(g_VehicleManager.m_bFinishCrowd, 0);
}

// The markers go up while the camera stands 147 beyond the route's start:
// the effects switch off the emitters out of their reach. Once the camera
// comes near, every marker point shows a live emitter again, and the ones
// that stayed live are not doubled.
TEST_F(RaceTest, MarkersSwitchedOffFarFromTheCameraComeBackWhenItNears)
{
    // Camera reach decides which markers the effects keep live. The test then checks that new
    // emitters replace only the ones switched off.
    CVehicle* player = OfferRace(120, 0, 1);
    std::copy(g_VehicleManager.m_RaceRoute, g_VehicleManager.m_RaceRoute + 120, player->m_Route);
    player->m_nRoutePoints = 120;
    player->m_nRouteIndex = 0;
    CWorldCamera camera{};
    camera.m_nMode = 1;
    CWorldCamera* const saved = g_Game.m_pCamera;
    g_Game.m_pCamera = &camera;
    const auto liveMarkers = [] {
        int live = 0;
        // Only the 7 marker points from 0 to 18 are counted, two slots each.
        for (std::uint32_t i = 0; i <= 18; i += 3)
            for (int id : g_VehicleManager.m_RouteMarkers[i])
                live += g_ParticleEffects.IsSparkEmitterLive(id) ? 1 : 0;
        return live;
    };
    // Points 0, 3 and 6 lie beyond 120 of the eye, 9 .. 18 within.
    camera.m_vEye = g_VehicleManager.m_RaceRoute[0] + D3DXVECTOR3(0.0f, 0.0f, 147.0f);
    g_VehicleManager.m_fMarkerTimer = 1.0f;
    g_VehicleManager.UpdateRaceMarkers();
    g_ParticleEffects.Update();
    EXPECT_EQ(liveMarkers(), 8) << "6 of 14 switched off";

    camera.m_vEye = D3DXVECTOR3(0.0f, 5.0f, -20.0f);
    // Three ticks are run so that every switched-off marker has been re-requested and updated once
    // the camera is near the route start.
    for (int tick = 0; tick < 3; ++tick) {
        g_VehicleManager.m_fMarkerTimer = 1.0f;
        g_VehicleManager.UpdateRaceMarkers();
        g_ParticleEffects.Update();
    }
    EXPECT_EQ(liveMarkers(), 14);
    EXPECT_EQ(LiveEmitters(), 14);
    // The saved camera pointer is restored because the local camera dies with the test.
    g_Game.m_pCamera = saved;
}

// Reset removes the emitters held in marker slots, including the last slot, 2047. It leaves the
// unrelated emitter running and clears the route, the prizes, the player's route and the finish
// crowd.
TEST_F(RaceTest, ResetRemovesEveryLiveMarkerAndNoOtherEmitter)
{
    OfferRace(120, 0, 1);
    const D3DXVECTOR3 at(0, 0, 0), up(0, 1, 0);
    // This emitter is made with different arguments from the two marker emitters and belongs to no
    // marker slot, so reset must leave it live.
    const int other = g_ParticleEffects.AddSparkEmitter(&at, &up, 0.1f, 1, 1, 1, 1);
    g_VehicleManager.m_RouteMarkers[5][0] = g_ParticleEffects.AddSparkEmitter(&at, &up, 0.1f, 1, 0, 0, 1);
    g_VehicleManager.m_RouteMarkers[2047][1] = g_ParticleEffects.AddSparkEmitter(&at, &up, 0.1f, 1, 0, 0, 1);
    g_VehicleManager.m_bFinishCrowd = 1;
    ASSERT_EQ(LiveEmitters(), 3);
    g_VehicleManager.ResetRace();
    EXPECT_EQ(LiveEmitters(), 1);
    EXPECT_TRUE(g_ParticleEffects.m_Emitters[other & 127].m_bActive);
    EXPECT_EQ(g_VehicleManager.m_RouteMarkers[5][0], -1);
    EXPECT_EQ(g_VehicleManager.m_RouteMarkers[2047][1], -1);
    EXPECT_EQ(g_VehicleManager.m_bFinishCrowd, 0);
    EXPECT_EQ(g_VehicleManager.m_nRaceRoutePoints, 0u);
    EXPECT_EQ(g_RaceInfo.m_nPrize[0], 0);
    EXPECT_EQ(g_pPlayerVehicle->m_nRoutePoints, 0u);
    // A second reset (the game reset after a withdrawn offer) is harmless.
    g_VehicleManager.ResetRace();
    // After a repeated reset there is no board left.
    EXPECT_EQ(g_VehicleManager.m_pRaceInfoScreen, nullptr);
}

// This test follows a 4-car race from start to finish. It covers the place updates, one rival
// finishing, the player finishing with its place frozen, the release of the remaining rivals and
// the final count in the player stats.
TEST_F(RaceTest, FinishBookkeeping)
{
    CVehicle* player = OfferRace(120, 4, 0);
    g_VehicleManager.SetupRaceGrid();
    g_VehicleManager.StartRace();
    ASSERT_EQ(g_VehicleManager.m_bRaceRunning, 1);
    CVehicle* first = g_VehicleManager.m_RaceCars[0];
    CVehicle* second = g_VehicleManager.m_RaceCars[1];
    EXPECT_EQ(first->m_nAIState, 3);
    EXPECT_EQ(first->m_bHandBrake, 0);

    // Remaining distances put the player second; a rival finishes first.
    player->m_fRemainingDistance = 20.0f;
    first->m_fRemainingDistance = 10.0f;
    second->m_fRemainingDistance = 30.0f;
    g_VehicleManager.m_RaceCars[2]->m_fRemainingDistance = 40.0f;
    g_VehicleManager.UpdateRacePlaces();
    EXPECT_EQ(player->m_nRacePlace, 1);
    g_VehicleManager.CarFinished(first);
    // A finished rival becomes traffic with no route. The race info's car count drops from 4 to 3
    // and the finished count rises to 1.
    EXPECT_EQ(first->m_nKind, VEHICLE_TRAFFIC);
    EXPECT_EQ(first->m_nAIState, 2);
    EXPECT_EQ(first->m_nRoutePoints, 0u);
    EXPECT_EQ(g_VehicleManager.m_nFinished, 1u);
    EXPECT_EQ(g_RaceInfo.m_nCars, 3);
    g_VehicleManager.CarFinished(first); // not on the grid any more: nothing
    EXPECT_EQ(g_RaceInfo.m_nCars, 3);

    g_VehicleManager.UpdateRacePlaces();
    EXPECT_EQ(player->m_nRacePlace, 1);
    g_VehicleManager.CarFinished(player);
    EXPECT_EQ(g_VehicleManager.m_nFinished, 2u);
    // After the player finished its place no longer moves.
    second->m_fRemainingDistance = 0.0f;
    g_VehicleManager.UpdateRacePlaces();
    EXPECT_EQ(player->m_nRacePlace, 1);

    // A rival backing off at the finish is released with the racing one.
    second->SetAIState(AI_STATE_BACKOFF);
    // The two rivals left may sit in either grid slot after the finish, so the other one is picked
    // by exclusion.
    CVehicle* third = g_VehicleManager.m_RaceCars[0] == second ? g_VehicleManager.m_RaceCars[1]
                                                               : g_VehicleManager.m_RaceCars[0];
    ASSERT_EQ(g_VehicleManager.m_nRaceCars, 2u);
    ASSERT_EQ(third->m_nAIState, AI_STATE_RACE);
    // Rivals in both the backoff and race states are released, and each leaves the grid as traffic
    // with no route.
    g_VehicleManager.ReleaseRivals();
    EXPECT_EQ(g_VehicleManager.m_nRaceCars, 0u);
    for (const CVehicle* rival : {second, third}) {
        EXPECT_EQ(rival->m_nKind, VEHICLE_TRAFFIC);
        EXPECT_EQ(rival->m_nAIState, AI_STATE_TRAFFIC);
        EXPECT_EQ(rival->m_nRoutePoints, 0u) << "no race route to return to";
    }
    g_VehicleManager.FinishRace();
    // The player's place 1 counts once in the stats when the race is finished.
    EXPECT_EQ(g_PlayerStats.m_nRacesPlaced, 1);
    EXPECT_EQ(g_VehicleManager.m_bRaceRunning, 0);
    EXPECT_EQ(player->m_nRacePlace, 1);
}

TEST_F(RaceTest, AbandonedRaceCountsNoPlace)
{
    CVehicle* player = LeadingTimeRace();
    ASSERT_EQ(player->m_nRacePlace, 0);
    // The race ends without the player having finished. Its place becomes -1 and the stats gain
    // nothing.
    g_VehicleManager.FinishRace(); // stopped by an arrest or a shop
    EXPECT_EQ(player->m_nRacePlace, -1);
    EXPECT_EQ(g_PlayerStats.m_nRacesPlaced, 0);
}

// A count of places at the int range's end stays there when one more comes.
TEST_F(RaceTest, PlacesCountedAtTheIntRangesEndStayThere)
{
    CVehicle* player = LeadingTimeRace();
    g_VehicleManager.CarFinished(player);
    ASSERT_EQ(player->m_nRacePlace, 0);
    // The stats counter already sits at INT_MAX. Finishing must keep the place and leave the
    // counter at INT_MAX rather than wrapping it.
    g_PlayerStats.m_nRacesPlaced = INT_MAX;
    g_VehicleManager.FinishRace();
    EXPECT_EQ(player->m_nRacePlace, 0) << "a place was counted";
    EXPECT_EQ(g_PlayerStats.m_nRacesPlaced, INT_MAX);
}

} // namespace test

#include "game/CityLogic.h"
#include "game/TaxiJob.h"
#include "writers/PropDescriptions.h"
#include "graphics/MeshContainer.h"
#include "graphics/MeshRecord.h"
#include "objects/MaterialEffects.h"
#include "shell/VectorHelpers.h"

namespace test {

// An offer with its real board beside the start; the player drives up to
// the board's start point under various conditions.
class RaceStartTest : public RaceTest {
protected:
    // The sample prop files are written before the prop manager initialises, so the board model
    // can be loaded from disk.
    void SetUp() override
    {
        RaceTest::SetUp();
        for (const tools::SampleFile& f : tools::SamplePropFiles())
            WriteRaw(f.path, f.bytes);
        g_PropManager.Init();
        m_player = OfferRace(120, 4, 0);
        // The board stands at (12, 0, 20) and faces +z.
        const D3DXVECTOR3 at(12.0f, 0.0f, 20.0f), facing(12.0f, 0.0f, 40.0f), up(0, 1, 0);
        g_VehicleManager.m_pRaceInfoScreen =
            g_PropManager.AddProp("Data/Static/InfoScreen/01/Main1.obj", &at, &facing, &up, 0);
        ASSERT_NE(g_VehicleManager.m_pRaceInfoScreen, nullptr);
        const CMeshRecord* mesh = g_VehicleManager.m_pRaceInfoScreen->m_pMesh;
        ASSERT_TRUE(mesh && mesh->m_nPoints[8] > 0);
        // The start spot is the first point of the board mesh's point set 8, moved into world
        // space with the board's transform. The mesh check above makes sure that set exists.
        D3DXVec3TransformCoord(&m_start, &mesh->m_pPoints[8][0], &g_VehicleManager.m_pRaceInfoScreen->m_matWorld);
        m_savedCamera = g_Game.m_pCamera;
        g_Game.m_pCamera = &g_Game.m_Cameras[0];
        g_Game.m_pCamera->m_nMode = 1;
        // The eye is put near the route start, so the offer is not withdrawn for camera distance.
        g_Game.m_pCamera->m_vEye = D3DXVECTOR3(0.0f, 5.0f, -20.0f);
        g_CityLogic.Init();
        g_TaxiJob = CTaxiJob{};
    }
    // The camera is restored and the scene and taxi job are reset before the race and the props
    // are cleared, then the race fixture tears down.
    void TearDown() override
    {
        g_Game.m_pCamera = m_savedCamera;
        g_CityLogic.Init();
        g_TaxiJob = CTaxiJob{};
        g_VehicleManager.ResetRace();
        g_PropManager.Clear();
        RaceTest::TearDown();
    }
    // One offer check with the player at distance from the start point (or
    // from another point).
    void Check(float distance, float speed, const D3DXVECTOR3* from = nullptr)
    {
        // The player is placed `distance` along +x from the start spot, or from `from` when given.
        m_player->m_vPosition = (from ? *from : m_start) + D3DXVECTOR3(distance, 0.0f, 0.0f);
        m_player->m_fSpeed = speed;
        m_player->m_nControlMode = 2;
        // The check timer is primed at 0.25 s so each UpdateRace runs one offer check.
        g_VehicleManager.m_fRaceCheckTimer = 0.25f;
        g_VehicleManager.UpdateRace();
    }

    CVehicle* m_player = nullptr;
    D3DXVECTOR3 m_start;
    CWorldCamera* m_savedCamera = nullptr;
};

// The board's start spot and the race's flag on the map (the route's first
// point, 18 before the spot here) both start the race.
TEST_F(RaceStartTest, StartsOnlySlowAtTheBoardOrTheFlagInADrivingViewWithNoScene)
{
    // The flag and the board's start spot must be more than 8 apart, so that the two are tested as
    // separate places.
    ASSERT_GT(Vec3Distance(&m_start, &g_VehicleManager.m_RaceRoute[0]), 8.0f);
    const struct {
        const char* name;
        bool atFlag;
        float distance, speed;
        int scene, cameraMode;
        bool starts;
    } cases[] = {
        {"slow at the start", false, 3.9f, 7.5f, SCENE_IDLE, 1, true},
        {"in the third driving view", false, 0.0f, 0.0f, SCENE_IDLE, 3, true},
        {"too far", false, 4.1f, 0.0f, SCENE_IDLE, 1, false},
        {"too fast", false, 0.0f, 7.6f, SCENE_IDLE, 1, false},
        {"a scene runs", false, 0.0f, 0.0f, SCENE_TRICK_BONUS, 1, false},
        {"free camera", false, 0.0f, 0.0f, SCENE_IDLE, 4, false},
        {"slow on the flag", true, 3.9f, 7.5f, SCENE_IDLE, 2, true},
        {"too far from the flag", true, 4.1f, 0.0f, SCENE_IDLE, 1, false},
        {"too fast over the flag", true, 0.0f, 7.6f, SCENE_IDLE, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_CityLogic.SetScene(c.scene, nullptr, nullptr);
        g_Game.m_pCamera->m_nMode = c.cameraMode;
        // The countdown is cleared for each case, so a decline left by an earlier case cannot hold
        // the start back.
        g_VehicleManager.m_fRaceCountdown = 0.0f;
        Check(c.distance, c.speed, c.atFlag ? &g_VehicleManager.m_RaceRoute[0] : nullptr);
        EXPECT_EQ(g_CityLogic.m_nScene == SCENE_RACE_START, c.starts);
        // A case that does not start the race must still leave the offer's route in place for the
        // next case.
        ASSERT_EQ(g_VehicleManager.m_nRaceRoutePoints, 120u) << "the offer stays";
    }
}

// With a 5 s countdown and 0.3 s taken off per check, 16 checks leave 0.2 s. The 17th takes the
// countdown past zero and the race starts.
TEST_F(RaceStartTest, DeclinedOfferWaitsForItsCountdown)
{
    g_VehicleManager.m_fRaceCountdown = 5.0f; // set by a decline
    int checks = 0;
    while (g_CityLogic.m_nScene == SCENE_IDLE && checks < 100) {
        Check(0.0f, 0.0f);
        ++checks;
    }
    // Each check takes 0.25 s plus the frame's 0.05 s off the countdown.
    EXPECT_EQ(checks, 17);
}

TEST_F(RaceStartTest, OfferWithdrawnFarFromTheCameraOrWithAPassenger)
{
    // An eye 174 from the route start keeps the offer.
    g_Game.m_pCamera->m_vEye = g_VehicleManager.m_RaceRoute[0] + D3DXVECTOR3(0.0f, 0.0f, -174.0f);
    Check(50.0f, 0.0f);
    EXPECT_EQ(g_VehicleManager.m_nRaceRoutePoints, 120u);
    // The introduction keeps its offer wherever the camera goes.
    g_Game.m_pCamera->m_vEye = g_VehicleManager.m_RaceRoute[0] + D3DXVECTOR3(0.0f, 0.0f, -176.0f);
    // At 176 the offer survives during the new-game scene, but it is withdrawn once the scene
    // returns to idle, and the board goes with it.
    g_CityLogic.SetScene(SCENE_NEW_GAME, nullptr, nullptr);
    Check(50.0f, 0.0f);
    EXPECT_EQ(g_VehicleManager.m_nRaceRoutePoints, 120u);
    g_CityLogic.SetScene(SCENE_IDLE, nullptr, nullptr);
    Check(50.0f, 0.0f);
    EXPECT_EQ(g_VehicleManager.m_nRaceRoutePoints, 0u);
    EXPECT_EQ(g_VehicleManager.m_pRaceInfoScreen, nullptr);

    g_Game.m_pCamera->m_vEye = D3DXVECTOR3(0.0f, 5.0f, -20.0f);
    // The route count is restored by hand so that the passenger case has an offer to withdraw.
    g_VehicleManager.m_nRaceRoutePoints = 120;
    g_TaxiJob.m_bOnBoard = 1;
    Check(50.0f, 0.0f);
    EXPECT_EQ(g_VehicleManager.m_nRaceRoutePoints, 0u);
}

// A board model without point set 8 has no start spot. The check then withdraws the offer instead
// of starting the scene.
TEST_F(RaceStartTest, BoardWithoutAStartPointWithdrawsTheOffer)
{
    g_PropManager.RemoveProp(g_VehicleManager.RaceBoard());
    const D3DXVECTOR3 at(12.0f, 0.0f, 20.0f), facing(12.0f, 0.0f, 40.0f), up(0, 1, 0);
    g_VehicleManager.m_pRaceInfoScreen = g_PropManager.AddProp("Data/Static/TaxiPoint/Main.obj", &at, &facing, &up, 0);
    ASSERT_NE(g_VehicleManager.m_pRaceInfoScreen, nullptr);
    g_VehicleManager.m_fRaceCountdown = 0.0f;
    Check(0.0f, 0.0f);
    EXPECT_EQ(g_CityLogic.m_nScene, SCENE_IDLE);
    EXPECT_EQ(g_VehicleManager.m_nRaceRoutePoints, 0u);
    EXPECT_EQ(g_VehicleManager.m_pRaceInfoScreen, nullptr);
}

} // namespace test

namespace test {

// The grid switches the board's light maps off. The overlay draws with the
// board's own mesh, which must stay loaded for the board itself.
TEST_F(RaceStartTest, GridDimsTheBoardButKeepsItsMesh)
{
    // This runs on the fixture's board, which has light maps. Setting up the grid must detach the
    // overlay mesh without releasing the board's mesh.
    CStaticObject* board = g_VehicleManager.m_pRaceInfoScreen;
    ASSERT_NE(board->m_pLightMaps, nullptr) << "the sample board has light maps";
    const CMeshRecord* mesh = board->m_pMesh;
    const std::uint32_t references = mesh->m_nRefCount;
    // This lambda reports whether a mesh record is still linked in the container's list.
    auto listed = [](const CMeshRecord* record) {
        for (const CMeshRecord* r = g_MeshContainer.m_pHead; r; r = r->m_pNext)
            if (r == record)
                return true;
        return false;
    };

    g_VehicleManager.SetupRaceGrid();

    EXPECT_EQ(board->m_pLightMaps->m_pMesh, nullptr) << "the overlay is off";
    ASSERT_TRUE(listed(mesh)) << "the board's mesh is still loaded";
    // The reference count is unchanged, so the grid neither took nor dropped a reference to the
    // board's mesh.
    EXPECT_EQ(mesh->m_nRefCount, references);
    EXPECT_EQ(board->m_pMesh, mesh);
}

} // namespace test
