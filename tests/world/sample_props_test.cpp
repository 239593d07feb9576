// The sample city's placed props, loaded from the sample data set: what the
// shops, the ramp and the lamps need to work, buildings that stand clear of
// the streets, the walkways and the shop entrances, and shops a player sees
// into: the shop cameras' view of the car, the car shop's drive, no tall
// grass beside the roads and the shops.
#include "world/prop_fixture.h"

#include "graphics/MeshRecord.h"
#include "objects/LightsEffect.h"
#include "platform/D3DX9.h"
#include "shell/VectorHelpers.h"
#include "writers/CityPlacement.h"
#include "writers/SampleCity.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class SampleProps : public test::PropTest {
protected:
    void SetUp() override
    {
        PropTest::SetUp();
        for (const auto& list : {tools::SampleObjectDescriptions(), tools::SampleObjectMeshes(),
                                 tools::SampleObjectTextures(), tools::SamplePropFiles()})
            for (const tools::SampleFile& f : list)
                WriteRaw(f.path, f.bytes);
        const D3DXVECTOR3 up(0, 1, 0);
        for (const tools::PlacedProp& p : tools::SampleCityProps()) {
            const D3DXVECTOR3 at(p.x, p.y, p.z), target(p.targetX, p.targetY, p.targetZ);
            ASSERT_NE(g_PropManager.AddProp(p.path.c_str(), &at, &target, &up, 0), nullptr) << p.path;
        }
    }
    static float Reach(const CProp* prop, const D3DXVECTOR3& point)
    {
        return Vec3Distance(&point, &prop->m_vPosition) - prop->m_fSphereRadius;
    }
};

TEST_F(SampleProps, EveryPlacedPropLoadsWithItsMesh)
{
    for (std::uint32_t i = 0; i < g_PropManager.m_nProps; ++i) {
        const CProp* p = g_PropManager.m_pProps[i];
        SCOPED_TRACE(p->m_szPath);
        ASSERT_NE(p->m_pMesh, nullptr);
        EXPECT_NE(p->m_nType & (GTYPE_BUILDING | GTYPE_DECORS | GTYPE_LAMPPOST), 0u);
        EXPECT_NE(p->m_pRigidBody, nullptr);
        if (p->m_nType == GTYPE_LAMPPOST) {
            ASSERT_NE(p->m_pLights, nullptr);
            EXPECT_GT(p->m_pLights->m_fRange, 0.0f);
            EXPECT_GT(p->m_fMass, 0.0f);
            EXPECT_GT(p->m_pMesh->m_nPoints[3], 0u);
        }
    }
}

// A car stopping at either entrance finds its own shop, nearer than any
// other landscape-class building; the showroom places are flat, apart and
// clear of the entrance.
TEST_F(SampleProps, ShopEntrancesFindTheirShops)
{
    ASSERT_EQ(g_PropManager.m_nWorkShops, 1u);
    ASSERT_EQ(g_PropManager.m_nCarShops, 1u);
    for (const D3DXVECTOR3& entrance : {g_PropManager.m_WorkShops[0], g_PropManager.m_CarShops[0]}) {
        CProp* shop = g_PropManager.FindNearestProp(GCLASS_LANDSCAPE, GTYPE_BUILDING, &entrance, 12.0f);
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(shop->m_nClass, static_cast<std::uint32_t>(GCLASS_LANDSCAPE));
        // A car leaving the shop is put here lowered by 1.5 x its mesh's
        // lower bound (the sample bodies start up to 0.4 above the centre):
        // it must come down no lower than its riding height of about 1.0.
        EXPECT_GE(entrance.y - 16.0f - 1.5f * 0.4f, 1.0f - 0.01f) << "no car is put into the ground";
        EXPECT_LT(entrance.y - 16.0f, 2.0f) << "nor dropped from high";
        for (std::uint32_t i = 0; i < g_PropManager.m_nProps; ++i) {
            const CProp* other = g_PropManager.m_pProps[i];
            if (other == shop || other->m_nType != GTYPE_BUILDING)
                continue;
            EXPECT_GE(Reach(other, entrance), 30.0f) << other->m_szPath << " stands at a shop entrance";
        }
    }
    const CProp* carShop = g_PropManager.FindNearestProp(GCLASS_LANDSCAPE, GTYPE_BUILDING,
                                                         &g_PropManager.m_CarShops[0], 12.0f);
    ASSERT_EQ(carShop->m_bCarShop, 1u);
    ASSERT_EQ(carShop->m_pMesh->m_nPoints[9], 4u);
    D3DXVECTOR3 spots[4];
    for (int k = 0; k < 4; ++k)
        D3DXVec3TransformCoord(&spots[k], &carShop->m_pMesh->m_pPoints[9][k], &carShop->m_matWorld);
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            EXPECT_GE(Vec3Distance(&spots[a], &spots[b]), 5.0f) << a << " " << b;
}

// Buildings stand inside the block rings: no route cell (street, crossing
// or walkway) under any of them, and none overlapping another.
TEST_F(SampleProps, BuildingsStandOffTheRoutes)
{
    const tools::LandscapeMaps maps = tools::SampleCityMaps();
    const float half = static_cast<float>(maps.frame.cells) * maps.frame.cellSize / 2;
    std::vector<const CProp*> buildings;
    for (std::uint32_t i = 0; i < g_PropManager.m_nProps; ++i)
        if (g_PropManager.m_pProps[i]->m_nType == GTYPE_BUILDING)
            buildings.push_back(g_PropManager.m_pProps[i]);
    ASSERT_GT(buildings.size(), 50u);
    for (const CProp* b : buildings) {
        SCOPED_TRACE(std::string(b->m_szPath) + " at " + std::to_string(b->m_vPosition.x) + ", " +
                     std::to_string(b->m_vPosition.z));
        ASSERT_NE(b->m_pBoxCorners, nullptr);
        float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
        for (int k = 0; k < 8; ++k) {
            x0 = std::min(x0, b->m_pBoxCorners[k].x);
            x1 = std::max(x1, b->m_pBoxCorners[k].x);
            z0 = std::min(z0, b->m_pBoxCorners[k].z);
            z1 = std::max(z1, b->m_pBoxCorners[k].z);
        }
        const int c0 = static_cast<int>((x0 + half) / maps.frame.cellSize);
        const int c1 = static_cast<int>((x1 + half) / maps.frame.cellSize);
        const int r0 = static_cast<int>((half - z1) / maps.frame.cellSize);
        const int r1 = static_cast<int>((half - z0) / maps.frame.cellSize);
        int onRoute = 0;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                onRoute += maps.route[r * tools::kGridSide + c].type != 0;
        EXPECT_EQ(onRoute, 0);
        for (const CProp* other : buildings)
            if (other != b) {
                EXPECT_GT(Vec3Distance(&other->m_vPosition, &b->m_vPosition), 20.0f);
            }
    }
}

TEST_F(SampleProps, TrickRampIsALandscapeDecorWithABody)
{
    int ramps = 0;
    for (std::uint32_t i = 0; i < g_PropManager.m_nProps; ++i) {
        const CProp* p = g_PropManager.m_pProps[i];
        if (p->m_nClass != GCLASS_LANDSCAPE || p->m_nType != GTYPE_DECORS)
            continue;
        ++ramps;
        EXPECT_EQ(p->m_fMass, 0.0f);
        ASSERT_NE(p->m_pMesh->m_pBoxes[12], nullptr);
        const MeshBox& box = p->m_pMesh->m_pBoxes[12][0];
        EXPECT_NEAR(box.vMax.y - box.vMin.y, 2.5f, 0.01f);
        EXPECT_NEAR(box.vMax.z - box.vMin.z, 5.5f, 0.01f);
    }
    EXPECT_EQ(ramps, 1);
}

} // namespace

namespace {

// Whether the segment a-b passes through the box grown by a margin on every
// side: the rays from either end towards the other both meet it.
bool SegmentMeetsBox(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const MeshBox& box, float margin)
{
    const D3DXVECTOR3 grow(margin, margin, margin), lo = box.vMin - grow, hi = box.vMax + grow;
    const D3DXVECTOR3 ab = b - a, ba = a - b;
    return D3DXBoxBoundProbe(&lo, &hi, &a, &ab) && D3DXBoxBoundProbe(&lo, &hi, &b, &ba);
}

D3DXVECTOR3 ShopPoint(const CProp* shop, int index)
{
    D3DXVECTOR3 p;
    D3DXVec3TransformCoord(&p, &shop->m_pMesh->m_pPoints[9][index], &shop->m_matWorld);
    return p;
}

class SampleShopGround : public SampleProps {
protected:
    CProp* ShopAt(const D3DXVECTOR3& entrance)
    {
        return g_PropManager.FindNearestProp(GCLASS_LANDSCAPE, GTYPE_BUILDING, &entrance, 12.0f);
    }
    // The line of sight of a camera circling a car: from the eye, `height`
    // above the car and `radius` out, to the car, for every 5 degrees of the
    // turn. Fails when a building box, grown by the camera's near plane,
    // stands in the way from any of those eyes.
    void ExpectOrbitClear(const char* what, const D3DXVECTOR3& car, float radius, float height)
    {
        int hidden = 0;
        std::string first;
        for (int degrees = 0; degrees < 360; degrees += 5) {
            const float a = static_cast<float>(degrees) * D3DX_PI / 180.0f;
            const D3DXVECTOR3 eye = car + D3DXVECTOR3(radius * std::cos(a), height, radius * std::sin(a));
            for (std::uint32_t i = 0; i < g_PropManager.m_nProps; ++i) {
                const CProp* b = g_PropManager.m_pProps[i];
                if (b->m_nType != GTYPE_BUILDING || Vec3Distance(&b->m_vPosition, &car) > 60.0f)
                    continue;
                D3DXMATRIX toLocal;
                ASSERT_NE(D3DXMatrixInverse(&toLocal, nullptr, &b->m_matWorld), nullptr);
                D3DXVECTOR3 localEye, localCar;
                D3DXVec3TransformCoord(&localEye, &eye, &toLocal);
                D3DXVec3TransformCoord(&localCar, &car, &toLocal);
                if (SegmentMeetsBox(localEye, localCar, b->m_pMesh->m_pBoxes[0][0], 0.2f) && hidden++ == 0)
                    first = std::string(b->m_szPath) + " at " + std::to_string(degrees) + " degrees";
            }
        }
        EXPECT_EQ(hidden, 0) << what << ": a building hides the car, the first " << first;
    }
};

// While a shop screen is open the camera circles the car: at a shop visit
// 5 out and 4 above the car parked at the entrance, while browsing 3.5 out
// and 2.5 above a showroom car. No wall or canopy of any building comes
// between the eye and the car on any part of the turn. A car stands there
// with its middle up to 0.6 below the marked point (its body's lower bound
// lowered 1.5 times).
TEST_F(SampleShopGround, ShopCamerasSeeTheCarAllRoundTheirTurn)
{
    const D3DXVECTOR3 settled(0.0f, -0.6f, 0.0f);
    ASSERT_EQ(g_PropManager.m_nWorkShops, 1u);
    ASSERT_EQ(g_PropManager.m_nCarShops, 1u);
    ExpectOrbitClear("workshop visit", g_PropManager.m_WorkShops[0] + settled, 5.0f, 4.0f);
    ExpectOrbitClear("car shop visit", g_PropManager.m_CarShops[0] + settled, 5.0f, 4.0f);
    const CProp* carShop = ShopAt(g_PropManager.m_CarShops[0]);
    ASSERT_NE(carShop, nullptr);
    ASSERT_EQ(carShop->m_pMesh->m_nPoints[9], 4u);
    for (int place = 1; place <= 3; ++place)
        ExpectOrbitClear("showroom car", ShopPoint(carShop, place) + settled, 3.5f, 2.5f);
}

// A car leaving the car shop drives straight out of its entrance, the way
// the shop faces, over paved ground (a drive, the carriageway, or the
// walkway it crosses) as wide as a car with room to spare, and reaches the
// street's middle line.
TEST_F(SampleShopGround, CarShopDriveLeadsFromTheEntranceToTheStreet)
{
    const tools::LandscapeMaps maps = tools::SampleCityMaps();
    const float cell = maps.frame.cellSize, half = static_cast<float>(maps.frame.cells) * cell / 2;
    ASSERT_EQ(g_PropManager.m_nCarShops, 1u);
    const D3DXVECTOR3 entrance = g_PropManager.m_CarShops[0];
    const CProp* shop = ShopAt(entrance);
    ASSERT_NE(shop, nullptr);
    D3DXVECTOR3 out(shop->m_matWorld._31, 0.0f, shop->m_matWorld._33);
    Vec3Normalize(&out, &out);
    const D3DXVECTOR3 across(out.z, 0.0f, -out.x);
    bool street = false;
    for (float along = -2.5f; along <= 60.0f && !street; along += 0.5f)
        for (float side : {-1.5f, 0.0f, 1.5f}) {
            const D3DXVECTOR3 p = entrance + out * along + across * side;
            const int column = static_cast<int>((p.x + half) / cell), row = static_cast<int>((half - p.z) / cell);
            const std::uint8_t type = maps.route[static_cast<std::size_t>(row) * tools::kGridSide + column].type;
            ASSERT_TRUE(type == 2 || type == 3 || type == 4)
                << along << " out of the entrance, " << side << " across: cell " << column << ", " << row << " type "
                << int(type);
            street = street || (side == 0.0f && type == 3);
        }
    EXPECT_TRUE(street);
}

// Grass tufts stand 1.5 to 2.25 high, over the bonnet of every sample car
// (at most 1.2 above its middle), so none grows where it would hide a car:
// every grass cell keeps 6 clear of the roads and drives, and of a shop's
// ground: its building, its entrance and showroom places with a parked
// car's half length around them.
TEST_F(SampleShopGround, GrassKeepsClearOfRoadsAndShops)
{
    const tools::LandscapeMaps maps = tools::SampleCityMaps();
    const float cell = maps.frame.cellSize, half = static_cast<float>(maps.frame.cells) * cell / 2;
    const float clear = 6.0f;
    struct Rect {
        float x0, x1, z0, z1;
    };
    std::vector<Rect> shops;
    for (std::uint32_t i = 0; i < g_PropManager.m_nProps; ++i) {
        const CProp* b = g_PropManager.m_pProps[i];
        if (b->m_nType != GTYPE_BUILDING || b->m_pMesh->m_nPoints[9] == 0)
            continue;
        Rect r{1e9f, -1e9f, 1e9f, -1e9f};
        auto take = [&r](const D3DXVECTOR3& p, float grow) {
            r = {std::min(r.x0, p.x - grow), std::max(r.x1, p.x + grow), std::min(r.z0, p.z - grow),
                 std::max(r.z1, p.z + grow)};
        };
        for (int k = 0; k < 8; ++k)
            take(b->m_pBoxCorners[k], 0.0f);
        for (std::uint32_t k = 0; k < b->m_pMesh->m_nPoints[9]; ++k)
            take(ShopPoint(b, static_cast<int>(k)), 2.5f);
        shops.push_back(r);
    }
    ASSERT_EQ(shops.size(), 2u);
    auto gap = [](const Rect& a, const Rect& b) {
        return std::hypot(std::max({0.0f, b.x0 - a.x1, a.x0 - b.x1}), std::max({0.0f, b.z0 - a.z1, a.z0 - b.z1}));
    };
    auto cellRect = [&](int column, int row) {
        const float x0 = static_cast<float>(column) * cell - half, z1 = half - static_cast<float>(row) * cell;
        return Rect{x0, x0 + cell, z1 - cell, z1};
    };
    int tooNear = 0;
    std::string first;
    for (int row = 0; row < maps.frame.cells; ++row)
        for (int column = 0; column < maps.frame.cells; ++column) {
            const std::uint8_t v = maps.placeMap[static_cast<std::size_t>(row) * tools::kGridSide + column];
            if (v == 0 || v > 169)
                continue;
            const Rect tufts = cellRect(column, row);
            bool near = false;
            for (int r = std::max(row - 3, 0); r <= std::min(row + 3, maps.frame.cells - 1); ++r)
                for (int c = std::max(column - 3, 0); c <= std::min(column + 3, maps.frame.cells - 1); ++c) {
                    const std::uint8_t type = maps.route[static_cast<std::size_t>(r) * tools::kGridSide + c].type;
                    near = near || ((type == 2 || type == 3) && gap(tufts, cellRect(c, r)) < clear);
                }
            for (const Rect& s : shops)
                near = near || gap(tufts, s) < clear;
            if (near && tooNear++ == 0)
                first = std::to_string(column) + ", " + std::to_string(row);
        }
    EXPECT_EQ(tooNear, 0) << "grass cells too near a road or a shop, the first " << first;
}

} // namespace
