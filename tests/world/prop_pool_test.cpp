// The prop pool: linking, its bound, the queries, the shop-entrance check
// and the occlusion by the nearest building.
#include "world/prop_fixture.h"

#include "roadusers/VehicleManager.h"
#include "shell/RayHitInfo.h"
#include "world/Landscape.h"
#include "world/LandscapeSector.h"

#include <memory>
#include <vector>

namespace {

using test::PropTest;

// A bare prop of a type at a place, not loaded from any file.
std::unique_ptr<CProp> Bare(std::uint32_t type, const D3DXVECTOR3& at, float radius,
                            std::uint32_t cls = GCLASS_STATIC)
{
    // The prop has no mesh and comes from no file; only its type, class, place and bounding radius
    // are set.
    auto prop = std::make_unique<CProp>();
    prop->m_nType = type;
    prop->m_nClass = cls;
    prop->m_vPosition = at;
    prop->m_fSphereRadius = radius;
    return prop;
}

// Links without taking ownership, and empties the pool before the props go.
class PoolTest : public PropTest {
protected:
    // The pool is emptied first because its entries point at props owned by m_props, which are
    // destroyed after TearDown.
    void TearDown() override
    {
        g_PropManager.m_nProps = 0;
        PropTest::TearDown();
    }
    // The fixture keeps ownership; the raw pointer stays valid until the test ends.
    CProp* Keep(std::unique_ptr<CProp> prop)
    {
        m_props.push_back(std::move(prop));
        return m_props.back().get();
    }
    std::vector<std::unique_ptr<CProp>> m_props;
};

TEST_F(PoolTest, LinkAndUnlinkKeepOrderAndSkipBridges)
{
    CProp* a = Keep(Bare(GTYPE_DECORS, {0, 0, 0}, 1));
    CProp* bridge = Keep(Bare(GTYPE_BRIDGE, {0, 0, 0}, 1));
    CProp* c = Keep(Bare(GTYPE_BUILDING, {0, 0, 0}, 1));
    CProp* stranger = Keep(Bare(GTYPE_DECORS, {0, 0, 0}, 1));
    // With true as the second argument a bridge is refused; with false, as two lines later, it is
    // linked.
    g_PropManager.LinkProp(a, true);
    g_PropManager.LinkProp(bridge, true);
    EXPECT_EQ(g_PropManager.m_nProps, 1u) << "a sector does not link a bridge";
    g_PropManager.LinkProp(bridge, false);
    g_PropManager.LinkProp(c, true);
    // Linking a prop already in the pool leaves the count unchanged.
    g_PropManager.LinkProp(a, true);
    ASSERT_EQ(g_PropManager.m_nProps, 3u) << "a prop already in the pool is not linked again";
    // Unlinking with true ignores the bridge, as linking did. A prop not in the pool and a null
    // pointer are also ignored.
    g_PropManager.UnlinkProp(bridge, true);
    g_PropManager.UnlinkProp(stranger, false);
    g_PropManager.UnlinkProp(nullptr, false);
    EXPECT_EQ(g_PropManager.m_nProps, 3u);
    // Removing the first entry shifts the rest down in order and clears the slot left at the end.
    g_PropManager.UnlinkProp(a, true);
    ASSERT_EQ(g_PropManager.m_nProps, 2u);
    EXPECT_EQ(g_PropManager.m_pProps[0], bridge);
    EXPECT_EQ(g_PropManager.m_pProps[1], c);
    EXPECT_EQ(g_PropManager.m_pProps[2], nullptr);
}

// The loading's warm-up shows the first prop of each model, in the pool or
// in a sector out of range (linked for the while), wherever it is and
// whether seen or not, and puts each back as it was, the pool too; the
// other props of a model, and a prop without a mesh, are left alone.
TEST_F(PoolTest, StandInsShowOnePropOfEachModelAndPutItBack)
{
    CMeshRecord lamp, bench, kiosk;
    // Row by row: the first lamp in the pool stands in, and the second lamp does not. The first
    // bench stands in though already visible. The mesh-less prop is skipped. The sector's bench is
    // not a first, because a bench in the pool came earlier. The first kiosk, in the sector 900
    // away, stands in, and the second does not.
    struct Case {
        CMeshRecord* mesh;
        bool pooled;
        int visible;
        float distance;
        bool standIn;
    } cases[] = {
        {&lamp, true, 0, 250.0f, true},    {&lamp, true, 0, 90.0f, false},   {&bench, true, 1, 35.0f, true},
        {nullptr, true, 0, 12.0f, false}, {&bench, false, 0, 400.0f, false}, {&kiosk, false, 0, 900.0f, true},
        {&kiosk, false, 1, 20.0f, false},
    };
    CLandscapeSector sector;
    // The sector starts with no props before the out-of-pool rows are added to it.
    sector.m_nProps = 0;
    std::vector<CProp*> props;
    for (const Case& c : cases) {
        CProp* prop = Keep(Bare(GTYPE_DECORS, {0, 0, 0}, 1));
        prop->m_pMesh = c.mesh;
        prop->m_bVisible = c.visible;
        prop->m_fCameraDistance = c.distance;
        if (c.pooled)
            g_PropManager.LinkProp(prop, true);
        else
            sector.m_pProps[sector.m_nProps++] = prop;
        props.push_back(prop);
    }
    const std::vector<CProp*> pool(g_PropManager.m_pProps, g_PropManager.m_pProps + g_PropManager.m_nProps);
    CLandscape& land = g_Landscape;
    const int sides = land.m_nSectorsPerSide;
    CLandscapeSector* first = land.m_pSectors[0];
    // The landscape is narrowed to this one sector for the call and put back at the end.
    land.m_nSectorsPerSide = 1;
    land.m_pSectors[0] = &sector;

    g_PropManager.ShowStandIns(1);
    for (std::size_t i = 0; i < props.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(props[i]->m_bVisible, c.standIn ? 1 : c.visible) << "prop " << i;
        EXPECT_EQ(props[i]->m_fCameraDistance, c.standIn ? 0.0f : c.distance) << "prop " << i;
    }
    // The kiosk from the sector is appended right after the pool's earlier entries.
    EXPECT_EQ(g_PropManager.m_pProps[pool.size()], props[5]) << "the kiosk of the sector out of range is drawn";
    g_PropManager.ShowStandIns(0);
    EXPECT_EQ(std::vector<CProp*>(g_PropManager.m_pProps, g_PropManager.m_pProps + g_PropManager.m_nProps), pool);
    for (std::size_t i = 0; i < props.size(); ++i) {
        EXPECT_EQ(props[i]->m_bVisible, cases[i].visible) << "prop " << i;
        EXPECT_EQ(props[i]->m_fCameraDistance, cases[i].distance) << "prop " << i;
        // The meshes are locals, so no prop is left pointing at them.
        props[i]->m_pMesh = nullptr;
    }
    land.m_pSectors[0] = first;
    land.m_nSectorsPerSide = sides;
    sector.m_nProps = 0;
}

TEST_F(PoolTest, FullPoolRefusesMore)
{
    CProp* one = Keep(Bare(GTYPE_DECORS, {0, 0, 0}, 1));
    // Every slot holds the same prop, since only the count and the bound matter here.
    for (int i = 0; i < PROP_POOL_SIZE; ++i)
        g_PropManager.m_pProps[i] = one;
    g_PropManager.m_nProps = PROP_POOL_SIZE;
    CProp* extra = Keep(Bare(GTYPE_DECORS, {0, 0, 0}, 1));
    g_PropManager.LinkProp(extra, false);
    EXPECT_EQ(g_PropManager.m_nProps, static_cast<std::uint32_t>(PROP_POOL_SIZE));
    const D3DXVECTOR3 at(0, 0, 0), target(0, 0, 1), up(0, 1, 0);
    // AddProp also returns null while the pool is full.
    EXPECT_EQ(g_PropManager.AddProp("Data/Test/Any.obj", &at, &target, &up, 0), nullptr);
}

TEST_F(PoolTest, FindNearestAndTouching)
{
    // Distances minus radius from the origin: 4, 4 (a tie), 2 (landscape
    // class), 9 (a lamp), 11.5.
    CProp* first = Keep(Bare(GTYPE_BUILDING, {5, 0, 0}, 1));
    CProp* tie = Keep(Bare(GTYPE_BUILDING, {0, 0, 6}, 2));
    CProp* shop = Keep(Bare(GTYPE_BUILDING, {0, 0, -3}, 1, GCLASS_LANDSCAPE));
    CProp* lamp = Keep(Bare(GTYPE_LAMPPOST, {10, 0, 0}, 1));
    CProp* far = Keep(Bare(GTYPE_BRIDGE, {0, 12.5f, 0}, 1));
    for (CProp* p : {first, tie, shop, lamp, far})
        g_PropManager.LinkProp(p, false);
    const D3DXVECTOR3 origin(0, 0, 0);
    // A mask of -1 accepts any class. Ties go to the prop linked first, so the static query
    // returns first over tie. A distance equal to the limit does not count: the shop at 2 with
    // limit 2 and the bridge at 11.5 with limit 11.5 are both missed.
    const struct {
        int classMask, typeMask;
        float maxDistance;
        CProp* want;
    } nearest[] = {
        {-1, GTYPE_BUILDING, 12.0f, shop},
        {GCLASS_STATIC, GTYPE_BUILDING, 12.0f, first},
        {GCLASS_LANDSCAPE, GTYPE_BUILDING, 2.0f, nullptr},
        {-1, GTYPE_LAMPPOST, 12.0f, lamp},
        {-1, GTYPE_BRIDGE, 12.0f, far},
        {-1, GTYPE_BRIDGE, 11.5f, nullptr},
        {-1, GTYPE_DECORS, 100.0f, nullptr},
    };
    for (const auto& c : nearest)
        EXPECT_EQ(g_PropManager.FindNearestProp(c.classMask, c.typeMask, &origin, c.maxDistance), c.want)
            << c.classMask << " " << c.typeMask << " " << c.maxDistance;
    // Unlike the nearest query, this returns the first prop in pool order within the radius, not
    // the nearest: at 4.5, first wins though the shop is at 2. The limit is strict again, so 2.0
    // misses the shop and 9.0 misses the lamp. With both types at 12, the lamp wins because it was
    // linked before the bridge.
    const struct {
        int typeMask;
        float radius;
        CProp* want;
    } touching[] = {
        {GTYPE_BUILDING, 4.5f, first},
        {GTYPE_BUILDING, 3.0f, shop},
        {GTYPE_BUILDING, 2.0f, nullptr},
        {GTYPE_LAMPPOST, 9.0f, nullptr},
        {GTYPE_BRIDGE, 11.6f, far},
        {GTYPE_LAMPPOST | GTYPE_BRIDGE, 12.0f, lamp},
    };
    for (const auto& c : touching)
        EXPECT_EQ(g_PropManager.FindPropTouching(c.typeMask, &origin, c.radius), c.want) << c.radius;
}

// From the first bridge or building on, each entry is exchanged with every
// later, nearer one, whatever its type: the pool ends in distance order from
// there, which the occlusion pass relies on.
TEST_F(PoolTest, BuildingSortPutsNearestBuildingsFirst)
{
    const struct {
        std::uint32_t type;
        float distance;
    } props[] = {{GTYPE_DECORS, 1}, {GTYPE_BUILDING, 50}, {GTYPE_LAMPPOST, 3}, {GTYPE_BRIDGE, 20},
                 {GTYPE_BUILDING, 5}, {GTYPE_DECORS, 2}, {GTYPE_BUILDING, 80}};
    std::vector<CProp*> linked;
    for (const auto& p : props) {
        CProp* prop = Keep(Bare(p.type, {0, 0, 0}, 1));
        prop->m_fCameraDistance = p.distance;
        g_PropManager.LinkProp(prop, false);
        linked.push_back(prop);
    }
    // At 0.05 s a step, the first call leaves the timer below 0.1 s and sorts nothing. The second
    // call reaches 0.1 s and sorts.
    g_GameTimer.m_fDelta = 0.05f;
    g_PropManager.m_fSortTimer = 0.0f;
    g_PropManager.SortBuildings();
    EXPECT_EQ(g_PropManager.m_pProps[0], linked[0]) << "no sort before 0.1 s";
    g_PropManager.SortBuildings();
    // Bridges and buildings must come out in non-decreasing distance.
    float last = -1.0f;
    for (std::uint32_t i = 0; i < g_PropManager.m_nProps; ++i) {
        const CProp* p = g_PropManager.m_pProps[i];
        if (p->m_nType == GTYPE_BRIDGE || p->m_nType == GTYPE_BUILDING) {
            EXPECT_GE(p->m_fCameraDistance, last) << i;
            last = p->m_fCameraDistance;
        }
    }
    // Slot 1 (the building at 50) takes each later, nearer entry in turn: first the lamp at 3,
    // then the decor at 2, so it ends with the decor. Slot 2 ends with the lamp at 3, slot 3 with
    // the building at 5 and slot 4 with the bridge at 20. The decor at 1, ahead of any building,
    // stays in slot 0.
    const int order[] = {0, 5, 2, 4, 3, 1, 6};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(g_PropManager.m_pProps[i], linked[order[i]]) << i;
}

// The tree-driven sort gives exactly the pairwise exchange order, ties and
// non-building entries included, over pools of several sizes and sorts in a
// row with moving distances.
TEST_F(PoolTest, FastSortMatchesThePairwiseExchanges)
{
    const std::uint32_t types[] = {GTYPE_BRIDGE, GTYPE_BUILDING, GTYPE_DECORS, GTYPE_LAMPPOST};
    std::srand(11);
    // The sizes cover an empty pool, one entry, a pair, a small pool, a large one and a full pool.
    // Integer distances from -5 to 54 make ties frequent.
    for (int n : {0, 1, 2, 7, 300, static_cast<int>(PROP_POOL_SIZE)}) {
        SCOPED_TRACE(n);
        m_props.clear();
        for (int i = 0; i < n; ++i) {
            CProp* p = Keep(Bare(types[std::rand() % 4], {0, 0, 0}, 1));
            p->m_fCameraDistance = static_cast<float>(std::rand() % 60) - 5.0f;
        }
        std::vector<CProp*> order(n);
        for (int i = 0; i < n; ++i)
            order[i] = m_props[i].get();
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < n; ++i)
                g_PropManager.m_pProps[i] = order[i];
            g_PropManager.m_nProps = static_cast<std::uint32_t>(n);
            // The pairwise sort gives the expected order; the pool is then refilled from the same
            // start for the fast sort.
            g_PropManager.SortBuildingsPairwise();
            std::vector<CProp*> want(g_PropManager.m_pProps, g_PropManager.m_pProps + n);
            for (int i = 0; i < n; ++i)
                g_PropManager.m_pProps[i] = order[i];
            // A timer of 1 s is past the 0.1 s step, so this call sorts at once.
            g_PropManager.m_fSortTimer = 1.0f;
            g_PropManager.SortBuildings();
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(g_PropManager.m_pProps[i], want[i]) << "round " << round << " at " << i;
            // Later rounds start from the last sorted order with each distance moved by -3 to +3,
            // so the input comes nearly sorted.
            order = want;
            for (auto& p : m_props)
                p->m_fCameraDistance += static_cast<float>(std::rand() % 7) - 3.0f;
        }
    }
}

// A stopped player car at a shop entrance asks for the shop scene every
// half second; every gate that fails keeps the scene unasked.
TEST_F(PropTest, ShopEntryStartsTheShopScene)
{
    WriteMeshes();
    tools::PropText shop;
    shop.head = HeadOf("GCLASS_LANDSCAPE", "GTYPE_BUILDING", "Data/Test/Workshop.msh");
    WriteProp("Data/Static/Buildings/WorkShops/T/Main.obj", shop);
    tools::PropText plain = shop;
    plain.head.classKeyword = "GCLASS_STATIC";
    WriteProp("Data/Static/Buildings/WorkShops/Plain/Main.obj", plain);
    // The rows bracket each gate. A delta of 0.5 s passes and 0.49 does not. An offset of 3.9 from
    // the entrance passes and 4.0 does not. A speed of 4.9, forward or back, passes and 5.0 does
    // not. Control mode 2 is required.
    struct Case {
        const char* what;
        const char* building;
        bool car;
        int controlMode;
        float delta, offset, speed;
        int wantScene;
    } const cases[] = {
        {"stopped at the entrance", "T", true, 2, 0.5f, 3.9f, 4.9f, SCENE_SHOP_VISIT},
        {"backing slowly", "T", true, 2, 0.5f, 0.0f, -4.9f, SCENE_SHOP_VISIT},
        {"no car", "T", false, 2, 0.5f, 0.0f, 0.0f, 0},
        {"not under player control", "T", true, 1, 0.5f, 0.0f, 0.0f, 0},
        {"before half a second", "T", true, 2, 0.49f, 0.0f, 0.0f, 0},
        {"4 from the entrance", "T", true, 2, 0.5f, 4.0f, 0.0f, 0},
        {"too fast", "T", true, 2, 0.5f, 0.0f, 5.0f, 0},
        {"no landscape-class building", "Plain", true, 2, 0.5f, 0.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty pool, a zeroed shop timer and no scene.
        g_PropManager.Clear();
        g_PropManager.m_fShopTimer = 0.0f;
        g_CityLogic.SetScene(0, nullptr, nullptr);
        const std::string path = std::string("Data/Static/Buildings/WorkShops/") + c.building + "/Main.obj";
        // Both buildings register one workshop entrance; only the landscape-class one leads to the
        // scene.
        CProp* building = Add(path, D3DXVECTOR3(0, 16, 0), D3DXVECTOR3(0, 0, -1));
        ASSERT_EQ(g_PropManager.m_nWorkShops, 1u);
        // The car is placed at the entrance, moved along x by the case's offset.
        m_car.m_vPosition = g_PropManager.m_WorkShops[0] + D3DXVECTOR3(c.offset, 0, 0);
        m_car.m_fSpeed = c.speed;
        m_car.m_nControlMode = c.controlMode;
        g_pPlayerVehicle = c.car ? &m_car : nullptr;
        g_GameTimer.m_fDelta = c.delta;
        g_PropManager.CheckShopEntry();
        EXPECT_EQ(g_CityLogic.m_nScene, c.wantScene);
        if (c.wantScene) {
            EXPECT_EQ(g_CityLogic.m_pObject, building);
            EXPECT_EQ(g_CityLogic.m_pCar, &m_car);
        }
    }
}

// The shop screens set the timer to -4 when the player drives off: the car
// still at the entrance is not sent back in before 4.5 s.
TEST_F(PropTest, ShopReentryWaitsFourAndAHalfSeconds)
{
    WriteMeshes();
    tools::PropText shop;
    shop.head = HeadOf("GCLASS_LANDSCAPE", "GTYPE_BUILDING", "Data/Test/Workshop.msh");
    WriteProp("Data/Static/Buildings/WorkShops/T/Main.obj", shop);
    Add("Data/Static/Buildings/WorkShops/T/Main.obj", D3DXVECTOR3(0, 16, 0));
    m_car.m_vPosition = g_PropManager.m_WorkShops[0];
    g_pPlayerVehicle = &m_car;
    g_PropManager.m_fShopTimer = -4.0f;
    g_GameTimer.m_fDelta = 0.5f;
    int checks = 0;
    // The cap of 20 keeps the loop finite if the scene never starts.
    while (g_CityLogic.m_nScene == 0 && checks < 20) {
        g_PropManager.CheckShopEntry();
        ++checks;
    }
    // From -4 at 0.5 s a check, nine checks bring the timer to 0.5 s, and the ninth check starts
    // the scene.
    EXPECT_EQ(checks, 9);
}

// A building between the camera and the world behind it: what stands
// behind it disappears from every list the frame draws, what stands in
// front or beside it stays.
class OcclusionPassTest : public PropTest {
protected:
    // The props are unlinked and the car and sector counts reset, so no global list keeps pointers
    // into the vectors below once they are destroyed.
    void TearDown() override
    {
        for (auto& p : m_props)
            g_PropManager.UnlinkProp(p.get(), false);
        g_VehicleManager.m_nCars = 0;
        g_Landscape.m_nActiveSectors = 0;
        PropTest::TearDown();
    }
    std::vector<std::unique_ptr<CProp>> m_props;
    std::vector<std::unique_ptr<CVehicle>> m_cars;
    std::vector<std::unique_ptr<CLandscapeSector>> m_sectors;
};

TEST_F(OcclusionPassTest, ABuildingHidesThePropsCarsAndGroundBehindIt)
{
    CProp* building = AddBuilding("Data/Static/Buildings/Plain/Main.obj", "Data/Test/Building.msh");
    ASSERT_NE(building, nullptr);
    building->m_bVisible = 1;
    // The camera stays at z = -60. The cases vary only where the other objects stand relative to
    // the building.
    m_camera.m_vEye = D3DXVECTOR3(0, 5, -60);
    const struct {
        const char* name;
        D3DXVECTOR3 at;
        int visible;
    } cases[] = {
        {"behind", {0, 5, 40}, 0},
        {"far behind", {3, 3, 120}, 0},
        {"in front", {0, 5, -30}, 1},
        {"beside", {40, 5, 40}, 1},
        {"above the roof line", {0, 60, 40}, 1},
    };
    for (const auto& c : cases) {
        auto prop = std::make_unique<CProp>();
        prop->m_nType = GTYPE_DECORS;
        prop->m_vPosition = c.at;
        prop->m_fSphereRadius = 1.0f;
        prop->m_bVisible = 1;
        g_PropManager.LinkProp(prop.get(), false);
        m_props.push_back(std::move(prop));
        auto car = std::make_unique<CVehicle>();
        car->m_vPosition = c.at;
        car->m_fSphereRadius = 1.0f;
        car->m_bVisible = 1;
        g_VehicleManager.m_Cars[g_VehicleManager.m_nCars++] = car.get();
        m_cars.push_back(std::move(car));
        auto sector = std::make_unique<CLandscapeSector>();
        // Corner k takes its x from bit 0, its y from bit 1 and its z from bit 2, each ±1 around
        // the point; k = 5 gives (+1, -1, +1).
        for (int k = 0; k < 8; ++k)
            sector->m_Corners[k] = c.at + D3DXVECTOR3(k & 1 ? 1.0f : -1.0f, k & 2 ? 1.0f : -1.0f, k & 4 ? 1.0f : -1.0f);
        sector->m_bVisible = 1;
        // Each case adds a prop, a car and a ground sector at the same point, so all three lists
        // must agree.
        g_Landscape.m_pActiveSectors[g_Landscape.m_nActiveSectors++] = sector.get();
        m_sectors.push_back(std::move(sector));
    }
    g_PropManager.ApplyBuildingOcclusion();
    // The occluding building itself stays visible.
    EXPECT_EQ(building->m_bVisible, 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(m_props[i]->m_bVisible, cases[i].visible) << "prop";
        EXPECT_EQ(m_cars[i]->m_bVisible, cases[i].visible) << "car";
        EXPECT_EQ(m_sectors[i]->m_bVisible, cases[i].visible) << "ground sector";
    }
}

} // namespace

namespace {

// Two sectors whose objects both lie across one ray, the nearer listed
// first: the world ray gives the nearer hit and records that object with
// its own class and type, not the kind of the last object tested.
TEST_F(PropTest, TheWorldRayRecordsTheNearestObjectWithItsKind)
{
    CProp* building = AddBuilding("Data/Static/Buildings/Plain/Main.obj", "Data/Test/Building.msh");
    tools::PropText text;
    text.head = HeadOf("GCLASS_STATIC", "GTYPE_LAMPPOST");
    text.mass = 120.0f;
    WriteProp("Data/Test/Lamp.obj", text);
    CProp* lamp = Add("Data/Test/Lamp.obj", D3DXVECTOR3(20, 0, 0));
    ASSERT_NE(building->m_pMesh, nullptr);
    ASSERT_NE(lamp->m_pMesh, nullptr);
    // The lamp at x = 20 is listed in the first active sector and the building in the second, so
    // the ray from x = 60 meets the lamp first.
    CLandscapeSector nearer, farther;
    nearer.m_pProps[nearer.m_nProps++] = lamp;
    farther.m_pProps[farther.m_nProps++] = building;
    g_Landscape.m_pActiveSectors[0] = &nearer;
    g_Landscape.m_pActiveSectors[1] = &farther;
    g_Landscape.m_nActiveSectors = 2;
    const D3DXVECTOR3 from(60, 2, 0), to(-60, 2, 0);
    D3DXVECTOR3 hit;
    // The record is cleared so that a hit from an earlier test cannot be read below.
    g_RayHit.Init();
    const int result = g_Landscape.CastRay(&from, &to, &hit, 1);
    // The globals are reset before any assertion, because a failing ASSERT returns early and would
    // leave the landscape pointing at these locals.
    g_Landscape.m_nActiveSectors = 0;
    g_Landscape.m_pActiveSectors[0] = g_Landscape.m_pActiveSectors[1] = nullptr;
    nearer.m_nProps = farther.m_nProps = 0;
    ASSERT_EQ(result, 1);
    EXPECT_GT(hit.x, 15.0f) << "the lamp's pole, not the building's wall";
    EXPECT_EQ(g_RayHit.m_pObject, lamp);
    EXPECT_EQ(g_RayHit.m_nType, GTYPE_LAMPPOST);
    EXPECT_EQ(g_RayHit.m_nClass, GCLASS_STATIC);
}

} // namespace
