// Field objects without drawing: the colour map, one tuft, branch clusters,
// records through their lists, fades and the update cadence.
#include "world/field_fixture.h"

#include "shell/Log.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>

namespace {

using test::FieldObjectTest;

// A 60-cell map reads 30 x 30 pixels of the colour map.
std::string ColourMap(std::size_t bytes)
{
    std::string map(bytes, '\0');
    auto put = [&map](int row, int col, char r, char g, char b) {
        // Rows are 30 pixels of three bytes, so row 29, column 29 starts at (29 * 30 + 29) * 3 =
        // 2697, the last three of 2700 bytes.
        const std::size_t at = (static_cast<std::size_t>(row) * 30 + col) * 3;
        map[at] = r;
        map[at + 1] = g;
        map[at + 2] = b;
    };
    // Red in the first pixel, blue in the last, and green 102 at the end of the first row; 102 /
    // 255 = 0.4 is the green the +x, +z case expects.
    put(0, 0, char(255), 0, 0);
    put(29, 29, 0, 0, char(255));
    put(0, 29, 0, char(102), 0);
    return map;
}

TEST_F(FieldObjectTest, PlaceColourAtTheMapsEdgesAndWithoutTheMap)
{
    // With no colour map loaded yet, GetPlaceColor gives a fixed colour with red 0.3 and green 0.5
    // rather than failing.
    D3DXCOLOR4 c;
    const D3DXVECTOR3 origin(0, 0, 0);
    g_FieldObjects.GetPlaceColor(&c, &origin);
    EXPECT_FLOAT_EQ(c.g, 0.5f) << "no map: a fixed mid green";
    EXPECT_FLOAT_EQ(c.r, 0.3f);

    // 2700 bytes is exactly 30 x 30 pixels of three bytes, so every pixel comes from ColourMap.
    WriteRaw("Data/Landscape/PlaceColor.dat", ColourMap(2700));
    // Init reads the map file again, so each rewrite of the file below is followed by it.
    g_FieldObjects.Init();
    const struct {
        D3DXVECTOR3 at;
        float r, g, b;
    } cases[] = {
        {{-119.9f, 0, 119.9f}, 1, 0, 0},    // the -x, +z corner
        {{-500.0f, 0, 500.0f}, 1, 0, 0},    // off the map: clamped to that corner
        {{119.9f, 0, -119.9f}, 0, 0, 1},    // the +x, -z corner
        {{900.0f, 0, -900.0f}, 0, 0, 1},
        {{119.9f, 0, 119.9f}, 0, 0.4f, 0},  // the +x, +z corner
        {{0.0f, 0, 0.0f}, 0.5f, 0.5f, 0.5f}, // a black pixel: neutral
        {{NAN, 0, NAN}, 1, 0, 0},           // a broken position: the first pixel
    };
    // The cases show columns running along +x and rows along -z: ±119.9 lands in the edge pixels,
    // farther points are clamped, and a NaN position reads pixel 0.
    for (const auto& k : cases) {
        g_FieldObjects.GetPlaceColor(&c, &k.at);
        EXPECT_NEAR(c.r, k.r, 1e-3f) << k.at.x << ", " << k.at.z;
        EXPECT_NEAR(c.g, k.g, 1e-3f) << k.at.x << ", " << k.at.z;
        EXPECT_NEAR(c.b, k.b, 1e-3f) << k.at.x << ", " << k.at.z;
        // Alpha is 1 whatever pixel is read.
        EXPECT_EQ(c.a, 1.0f);
    }

    // Shorter than the loaded map: the rest is black, and the log says so.
    g_bDebugLog = 1;
    // The old log is removed so that only this Init's complaint can match the find below.
    std::remove("debug.txt");
    // 2000 of 2700 bytes leaves the last pixel, at byte 2697, unread, so it must come out black
    // and not keep the blue of the previous load.
    WriteRaw("Data/Landscape/PlaceColor.dat", ColourMap(2700).substr(0, 2000));
    g_FieldObjects.Init();
    EXPECT_NE(test::ReadWholeFile("debug.txt").find("PlaceColor.dat"), std::string::npos);
    // Logging is turned off again so later tests write no debug file.
    g_bDebugLog = 0;
    const D3DXVECTOR3 lastPixel(119.9f, 0, -119.9f);
    EXPECT_FLOAT_EQ(g_FieldObjects.GetPlaceColor(&c, &lastPixel)->b, 0.5f) << "black, not the blue of the map before";

    // Longer than the map holds: only the map's size is read.
    WriteRaw("Data/Landscape/PlaceColor.dat", ColourMap(300000));
    // A 300000-byte file still fills only the 2700 bytes the map holds, and its first pixel stays
    // red.
    g_FieldObjects.Init();
    const D3DXVECTOR3 corner(-119.9f, 0, 119.9f);
    EXPECT_FLOAT_EQ(g_FieldObjects.GetPlaceColor(&c, &corner)->r, 1.0f);
}

TEST_F(FieldObjectTest, TuftStandsOnTheGroundFacingTheEyeWithItsAtlasQuarter)
{
    struct Case {
        float ground;     // altitude of the whole map
        float minHeight;  // the tuft's smallest possible height there
        float maxHeight;
        bool greener;     // low ground adds green
    };
    // Water level 8: 16 is well above, 9 is 1.0 above it (x1.5 and more green).
    for (const Case k : {Case{16.0f, 1.5f, 2.25f, false}, Case{9.0f, 2.25f, 3.375f, true}}) {
        // Every cell gets the same altitude, so the tuft's base height is known whatever position
        // it lands on.
        tools::LandscapeMaps m = test::SmallMap(60);
        for (int row = 0; row < 60; ++row)
            for (int col = 0; col < 60; ++col)
                m.Altitude(col, row) = k.ground;
        ASSERT_EQ(test::LoadMaps(m, 2), 1);
        // Every byte 100 gives a flat grey colour map, so any green bias seen comes only from the
        // altitude.
        WriteRaw("Data/Landscape/PlaceColor.dat", std::string(2700, char(100)));
        g_FieldObjects.Init();
        // Twenty tufts sample the spread of sizes and atlas quarters that Create can produce.
        for (int n = 0; n < 20; ++n) {
            CGrassObject tuft;
            const D3DXVECTOR3 at(10.0f, 0.0f, 10.0f);
            tuft.Create(&at);
            CGrassVertex v[4];
            tuft.Vertices(v);
            // Vertex 0 is the top right corner: its x is the half-width and its y the height,
            // which is twice the half-width.
            const float w = v[0].x, h = v[0].y;
            EXPECT_NEAR(h, 2.0f * w, 1e-4f);
            EXPECT_GE(h, k.minHeight - 1e-4f);
            EXPECT_LE(h, k.maxHeight + 1e-4f);
            // The quad lies in its own z = 0 plane, in the order top right, bottom right, top
            // left, bottom left, around its base point.
            const float expect[4][2] = {{w, h}, {w, 0}, {-w, h}, {-w, 0}};
            for (int i = 0; i < 4; ++i) {
                EXPECT_FLOAT_EQ(v[i].x, expect[i][0]);
                EXPECT_FLOAT_EQ(v[i].y, expect[i][1]);
                EXPECT_EQ(v[i].z, 0.0f);
                // Each vertex's base sits at the map's altitude, so the tuft stands on the ground.
                EXPECT_FLOAT_EQ(v[i].baseY, k.ground);
                EXPECT_NEAR(v[i].baseX, 10.0f, 4.0f * 0.43333f + 1e-3f);
                EXPECT_EQ(v[i].baseX, v[0].baseX);
                EXPECT_EQ(v[i].axisY, 1.0f);
                EXPECT_EQ(v[i].color, v[0].color);
            }
            // The colour's top byte is alpha, and it must be fully opaque.
            EXPECT_EQ(v[0].color >> 24, 255u);
            // One quarter of the atlas: the far corner 0.49 beyond the near one.
            EXPECT_NEAR(v[3].u - v[0].u, 0.49f, 1e-5f);
            EXPECT_NEAR(v[3].v - v[0].v, 0.49f, 1e-5f);
            // The quarter starts at 0.005 or 0.505 and spans 0.49, so it ends at 0.495 or 0.995,
            // inside its half of the atlas.
            EXPECT_TRUE(v[0].u == 0.005f || v[0].u == 0.505f);
            // The colour is packed with red in bits 16 to 23 and green in bits 8 to 15.
            const std::uint32_t g = (v[0].color >> 8) & 0xFF, r = (v[0].color >> 16) & 0xFF;
            // With the first case, green may reach 255 * 0.6 = 153; at ground 9 the boost must
            // lift green more than 5 above red.
            if (k.greener)
                EXPECT_GT(g, r + 5) << "grey ground colour with the green boost";
            else
                EXPECT_LE(g, 153u) << "grey: (1 + at most 0.2) / 2";
        }
    }
}

TEST_F(FieldObjectTest, GrassRecordsThroughTheirLists)
{
    CLandscapeSector a, b, c, empty;
    const D3DXVECTOR3 p(0, 0, 0);
    // The box count is read first because earlier tests may already have shown boxes.
    const unsigned boxes = plat::MessageBoxCount();
    g_FieldObjects.BeginCell(FIELD_GRASS, &a);
    // 4097 tufts is one more than the cell's room of 4096; only the first one over shows a box.
    for (int i = 0; i < 4097; ++i)
        CreateFieldObject(FIELD_GRASS, &p, nullptr);
    EXPECT_EQ(plat::MessageBoxCount(), boxes + 1);
    EXPECT_STREQ(plat::LastMessageBoxText(), "Grass objects too much!");
    EXPECT_STREQ(plat::LastMessageBoxCaption(), "CreateFieldObject() error!");
    // EndCell stores the record in list 1, which holds built but inactive records, and marks the
    // sector built.
    g_FieldObjects.EndCell(FIELD_GRASS, &a);
    ASSERT_EQ(g_FieldObjects.m_nGrassFields[1], 1);
    EXPECT_EQ(g_FieldObjects.m_pGrass[1][0]->nCount, 4096u);
    EXPECT_EQ(a.m_bGrassBuilt, 1);

    // A sector built with no grass gets no record and no built flag.
    Build(FIELD_GRASS, &empty, 0);
    EXPECT_EQ(g_FieldObjects.m_nGrassFields[1], 1) << "nothing stored for a sector without grass";
    EXPECT_EQ(empty.m_bGrassBuilt, 0);

    Build(FIELD_GRASS, &b, 3);
    Build(FIELD_GRASS, &c, 2);
    // Active in the order switched on; the stored ones keep theirs.
    g_FieldObjects.SetSectorActive(true, &c);
    g_FieldObjects.SetSectorActive(true, &a);
    ASSERT_EQ(g_FieldObjects.m_nGrassFields[0], 2);
    EXPECT_EQ(g_FieldObjects.m_pGrass[0][0]->pSector, &c);
    EXPECT_EQ(g_FieldObjects.m_pGrass[0][1]->pSector, &a);
    EXPECT_EQ(g_FieldObjects.m_pGrass[1][0]->pSector, &b);
    EXPECT_NE(g_FieldObjects.m_pGrass[0][1]->pTufts, nullptr);

    // Releasing c removes its record and flag, and list 0 closes up, moving a to index 0.
    g_FieldObjects.ReleaseSectorCells(FIELD_GRASS, &c, 1);
    EXPECT_EQ(c.m_bGrassBuilt, 0);
    ASSERT_EQ(g_FieldObjects.m_nGrassFields[0], 1);
    EXPECT_EQ(g_FieldObjects.m_pGrass[0][0]->pSector, &a);
    // Deactivating a puts it at the end of list 1, after b, without its vertex buffer.
    g_FieldObjects.SetSectorActive(false, &a);
    EXPECT_EQ(g_FieldObjects.m_pGrass[1][1]->pSector, &a);
    EXPECT_EQ(g_FieldObjects.m_pGrass[1][1]->pVB, nullptr);
    // Clear empties both lists so the next test starts with none.
    g_FieldObjects.Clear();
    EXPECT_EQ(g_FieldObjects.m_nGrassFields[0] + g_FieldObjects.m_nGrassFields[1], 0);
}

// A hostile place map can fill every cell of a sector: each object over a
// sector's room showed a modal box, sector after sector. The map is told
// once, by the first object over, and the log names it.
TEST_F(FieldObjectTest, AnOverfullPlaceMapIsToldOnce)
{
    for (const tools::SampleFile& f : tools::SampleObjectTextures())
        if (f.path.find("Nature") != std::string::npos)
            WriteRaw(f.path, f.bytes);
    g_bDebugLog = 1;
    std::remove("debug.txt");
    const struct {
        int kind;
        int room;
    } kinds[] = {{FIELD_GRASS, FIELD_MAX_GRASS}, {FIELD_TREES, FIELD_MAX_OBJECTS}, {FIELD_STONES, FIELD_MAX_OBJECTS}};
    CLandscapeSector sectors[2];
    const unsigned boxes = plat::MessageBoxCount();
    for (CLandscapeSector& s : sectors)
        for (const auto& k : kinds)
            Build(k.kind, &s, k.room + 20);
    // Six overflows still give only one box, and it is the grass one because grass is built first.
    EXPECT_EQ(plat::MessageBoxCount(), boxes + 1);
    EXPECT_STREQ(plat::LastMessageBoxText(), "Grass objects too much!");
    const std::string log = Log();
    const std::size_t named = log.find(LANDSCAPE_PLACE_MAP_FILE);
    EXPECT_NE(named, std::string::npos) << log;
    // A second search from just past the first hit must fail, so the log names the map file once.
    EXPECT_EQ(log.find(LANDSCAPE_PLACE_MAP_FILE, named + 1), std::string::npos) << log;
    g_bDebugLog = 0;
    g_FieldObjects.Clear();
}

TEST_F(FieldObjectTest, FullListsRefuseNewRecords)
{
    // The array is static, so its sectors keep their built flags after the test unless reset
    // below.
    static CLandscapeSector sectors[FIELD_MAX_RECORDS + 1];
    for (CLandscapeSector& s : sectors)
        Build(FIELD_GRASS, &s, 1);
    EXPECT_EQ(g_FieldObjects.m_nGrassFields[1], FIELD_MAX_RECORDS);
    EXPECT_EQ(sectors[FIELD_MAX_RECORDS].m_bGrassBuilt, 0) << "the 401st record is discarded";
    // Releasing the first sector frees a slot in the stored list, so the last sector now gets a
    // record.
    g_FieldObjects.ReleaseSectorCells(FIELD_GRASS, &sectors[0], 1);
    Build(FIELD_GRASS, &sectors[FIELD_MAX_RECORDS], 1);
    // The first sector has no record, so activating it moves nothing, and all 400 records end up
    // in list 0.
    for (CLandscapeSector& s : sectors)
        g_FieldObjects.SetSectorActive(true, &s);
    EXPECT_EQ(g_FieldObjects.m_nGrassFields[0], FIELD_MAX_RECORDS);
    EXPECT_EQ(g_FieldObjects.m_nGrassFields[1], 0);
    // A full active list leaves the next record stored instead of overrunning.
    Build(FIELD_GRASS, &sectors[0], 1);
    g_FieldObjects.SetSectorActive(true, &sectors[0]);
    EXPECT_EQ(g_FieldObjects.m_nGrassFields[0], FIELD_MAX_RECORDS);
    EXPECT_EQ(g_FieldObjects.m_nGrassFields[1], 1);
    g_FieldObjects.Clear();
    // The flags are cleared because the static sectors outlive the test.
    for (CLandscapeSector& s : sectors)
        s.m_bGrassBuilt = 0;
}

TEST_F(FieldObjectTest, TreesAndStonesLoadStandAndCarryBranches)
{
    CLandscapeSector s;
    // Trees and stones in one sector get separate records in their own lists.
    Build(FIELD_TREES, &s, 3);
    Build(FIELD_STONES, &s, 2);
    ASSERT_EQ(g_FieldObjects.m_nTreeFields[1], 1);
    ASSERT_EQ(g_FieldObjects.m_nStoneFields[1], 1);
    TreeRecord* trees = g_FieldObjects.m_pTrees[1][0];
    ASSERT_EQ(trees->nTrees, 3u);
    // The sample trees have six branch points: three clusters of 8 vertices.
    EXPECT_EQ(trees->nBranchVertices, 3u * 24u);
    for (std::uint32_t i = 0; i < trees->nTrees; ++i) {
        const CTreeObject* t = trees->ppTrees[i];
        EXPECT_EQ(t->m_nType, std::uint32_t(GTYPE_TREE));
        // _22 is the model's up axis projected on world up.
        EXPECT_GT(t->m_matWorld._22, 0.8f) << "the model's y axis leans only a little off up";
        EXPECT_EQ(t->m_pRigidBody, nullptr) << "no body until the camera comes near";
    }
    for (std::uint32_t i = 0; i < trees->nBranchVertices; ++i)
        EXPECT_TRUE(std::isfinite(trees->pBranchVertices[i].x) && std::isfinite(trees->pBranchVertices[i].nx));
    for (std::uint32_t i = 0; i < trees->nTrees; ++i)
        EXPECT_EQ(trees->ppTrees[i]->m_pBranchVertices, nullptr) << "only the record keeps the clusters";
    const StoneRecord* stones = g_FieldObjects.m_pStones[1][0];
    ASSERT_EQ(stones->nStones, 2u);
    for (std::uint32_t i = 0; i < stones->nStones; ++i) {
        const D3DXMATRIX& m = stones->ppStones[i]->m_matWorld;
        // The first row of each stone's matrix must have unit length, so scale is not mixed into
        // its rotation.
        EXPECT_NEAR(m._11 * m._11 + m._12 * m._12 + m._13 * m._13, 1.0f, 1e-4f) << "a proper turn";
        EXPECT_EQ(stones->ppStones[i]->m_nType, std::uint32_t(GTYPE_STONE));
    }
    EXPECT_EQ(s.m_bTreesBuilt + s.m_bStonesBuilt, 2);
    g_FieldObjects.ReleaseSectorCells(FIELD_TREES, &s, 1);
    g_FieldObjects.ReleaseSectorCells(FIELD_STONES, &s, 1);
    // Releasing each kind clears only that kind's flag; both end cleared.
    EXPECT_EQ(s.m_bTreesBuilt + s.m_bStonesBuilt, 0);
}

TEST_F(FieldObjectTest, BranchPointsThatCoincideGiveFiniteClusters)
{
    tools::MeshData mesh = tools::TreeMesh(1, 1.0f);
    // The four branch points of part 8 all coincide, so any direction taken between them has zero
    // length.
    mesh.parts[8].points.assign(4, tools::MeshVec3{0.5f, 3.0f, 0.5f});
    Write("Data/Static/Nature/Trees/Tree01S1.msh", mesh);
    CTreeObject tree;
    const D3DXVECTOR3 at(0, 16, 0), up(0, 1, 0);
    ASSERT_EQ(tree.Load(1, 1, &at, &up), 1);
    tree.BuildBranches();
    // Four points make two clusters of 8 vertices, 16 in all, as six points made three in the test
    // above.
    ASSERT_EQ(tree.m_nBranchVertices, 16u);
    for (std::uint32_t i = 0; i < tree.m_nBranchVertices; ++i)
        EXPECT_TRUE(std::isfinite(tree.m_pBranchVertices[i].x) && std::isfinite(tree.m_pBranchVertices[i].y));
    // The branches are released before the tree that owns them.
    tree.ReleaseBranches();
    tree.Release();
}

TEST_F(FieldObjectTest, MissingDescriptionsCountNothing)
{
    // Without the description files no tree or stone can load.
    std::filesystem::remove_all("Data/Static/Nature");
    CLandscapeSector s;
    Build(FIELD_TREES, &s, 2);
    Build(FIELD_STONES, &s, 2);
    EXPECT_EQ(g_FieldObjects.m_nTreeFields[1] + g_FieldObjects.m_nStoneFields[1], 0);
    // A sector whose objects could not load is left unbuilt, so it can be tried again.
    EXPECT_EQ(s.m_bTreesBuilt + s.m_bStonesBuilt, 0);
}

TEST_F(FieldObjectTest, NearTreesFadeOnAnEighthSecondCadence)
{
    CLandscapeSector s;
    Place(&s, 10.0f);
    Build(FIELD_TREES, &s, 1);
    g_FieldObjects.SetSectorActive(true, &s);
    CTreeObject* tree = g_FieldObjects.m_pTrees[0][0]->ppTrees[0];
    const float r = tree->m_fSphereRadius;
    const D3DXVECTOR3 eye = g_Game.m_pCamera->m_vEye;
    // The centre is set distance + radius ahead, so the near side of the sphere is at the given
    // distance from the eye.
    auto placeAt = [&](float distance) { tree->m_vPosition = eye + D3DXVECTOR3(0, 0, distance + r); };
    struct Step {
        float delta;
        float distance;
        float alpha; // after the step
    };
    // The first call updates at once; then once per 0.125 s of frame time.
    const Step steps[] = {
        {0.04f, 84.0f, 1.0f},  {0.04f, 126.0f, 1.0f}, {0.04f, 126.0f, 1.0f}, {0.04f, 126.0f, 0.5f},
        {0.04f, 168.0f, 0.5f}, {0.04f, 168.0f, 0.5f}, {0.04f, 168.0f, 0.0f},
    };
    g_GameTimer.m_fDelta = 0.0f;
    // With delta and timer at zero, the first Update does its work at once.
    g_FieldObjects.m_fUpdateTimer = 0.0f;
    // The move to 126 shows three steps later, at the next update, as half alpha; 168 shows three
    // steps after that as zero alpha.
    for (const Step& k : steps) {
        g_GameTimer.m_fDelta = k.delta;
        placeAt(k.distance);
        g_FieldObjects.Update();
        EXPECT_NEAR(tree->m_Material.Diffuse.a, k.alpha, 1e-4f) << k.distance;
    }
    // Delta is set back to zero so later tests run no frame time.
    g_GameTimer.m_fDelta = 0.0f;
}

// A tree or stone has a body only while the camera is within 20 of it: made
// at its place when it comes near, freed when it leaves.
TEST_F(FieldObjectTest, TreesAndStonesHoldBodiesOnlyNearTheCamera)
{
    ASSERT_EQ(g_Game.InitPhysics(), 1);
    CLandscapeSector s;
    Place(&s, 10.0f);
    Build(FIELD_TREES, &s, 1);
    Build(FIELD_STONES, &s, 1);
    g_FieldObjects.SetSectorActive(true, &s);
    CStaticObject* objects[] = {g_FieldObjects.m_pTrees[0][0]->ppTrees[0], g_FieldObjects.m_pStones[0][0]->ppStones[0]};
    // The body places are copied before the loop, to compare them with each body's origin once it
    // exists.
    const FieldBodyPlace places[] = {g_FieldObjects.m_pTrees[0][0]->ppTrees[0]->m_Body,
                                     g_FieldObjects.m_pStones[0][0]->ppStones[0]->m_Body};
    const D3DXVECTOR3 eye = g_Game.m_pCamera->m_vEye;
    const struct {
        float distance;
        bool body;
    } cases[] = {{30.0f, false}, {19.0f, true}, {20.0f, true}, {21.0f, false}, {5.0f, true}};
    g_GameTimer.m_fDelta = 0.0f;
    for (const auto& k : cases) {
        for (CStaticObject* o : objects)
            o->m_vPosition = eye + D3DXVECTOR3(0, 0, k.distance + o->m_fSphereRadius);
        // The timer is reset each time so every Update checks distances at once instead of waiting
        // for the cadence.
        g_FieldObjects.m_fUpdateTimer = 0.0f;
        g_FieldObjects.Update();
        for (int i = 0; i < 2; ++i) {
            const CStaticObject* o = objects[i];
            // ASSERT stops the test here, since the lines below use the body.
            ASSERT_EQ(o->m_pRigidBody != nullptr, k.body) << i << " at " << k.distance;
            EXPECT_EQ(o->m_bInWorld != 0, k.body) << i << " at " << k.distance;
            if (!o->m_pRigidBody)
                continue;
            EXPECT_TRUE(o->m_pRigidBody->isInWorld());
            // The body is placed exactly at the object's stored place, with no offset.
            const btVector3 at = o->m_pRigidBody->getWorldTransform().getOrigin();
            EXPECT_EQ(at.x(), places[i].at.x);
            EXPECT_EQ(at.y(), places[i].at.y);
            EXPECT_EQ(at.z(), places[i].at.z);
        }
    }
    // Clear runs before the physics is released, so the bodies are freed first.
    g_FieldObjects.Clear();
    g_Game.ReleasePhysics();
}

} // namespace
