// The field objects' passes on the recording device: which records draw,
// with which index buffer and count, and the states left behind.
#include "world/field_fixture.h"

#include "shell/RenderPasses.h"
#include "writers/RenderDataWriter.h"

#include <cstdlib>
#include <iterator>

namespace {

using plat::D3DCall;
using plat::D3DOp;
using test::FieldObjectTest;

// Wraps the field-object fixture with an effect compiled from the Vs11 technique text on top of
// the render defaults, so the passes below have an effect to set techniques and parameters on.
// TearDown undoes each of these before the base fixture's own teardown.
class FieldRenderTest : public FieldObjectTest {
protected:
    void SetUp() override
    {
        FieldObjectTest::SetUp();
        // The default states go in before the effect is made, so the states each test reads back
        // start from the same known set.
        g_D3DRender.SetDefaultStates();
        const std::string text = tools::TechniqueFileText(tools::ShaderLevel::Vs11);
        // An effect that fails to compile stops the test here, since every pass under test goes
        // through it.
        ASSERT_EQ(D3DXCreateEffect(m_device, text.data(), UINT(text.size()), nullptr, nullptr, 0, nullptr,
                                   &g_D3DRender.m_pEffect, nullptr),
                  D3D_OK);
        // A fresh effect has no technique set yet: forget the last one's name,
        // as the game does when it compiles its techniques.
        g_D3DRender.m_pszTechnique = nullptr;
        // Set to match the Vs11 technique text compiled above; TearDown returns it to 0 so later
        // tests do not inherit it.
        g_D3DRender.m_bShader11 = 1;
    }
    void TearDown() override
    {
        // SetUp's assertion can stop before the effect exists, so the release is guarded.
        if (g_D3DRender.m_pEffect)
            g_D3DRender.m_pEffect->Release();
        g_D3DRender.m_pEffect = nullptr;
        g_D3DRender.m_pszTechnique = nullptr;
        g_D3DRender.m_bShader11 = 0;
        FieldObjectTest::TearDown();
    }
    plat::DeviceLog& Calls() { return plat::RecordedCalls(m_device); }
    // Each helper reads the log at the moment of the call. A test therefore clears the log, runs a
    // pass, and only then asks for its draws or index bindings.
    std::vector<D3DCall> Draws() { return Calls().Of(D3DOp::DrawIndexedPrimitive); }
    std::vector<D3DCall> Indices() { return Calls().Of(D3DOp::SetIndices); }
};

// Quad k starts at vertex 4k. Buffer 0 starts with quads 0 and 1 (every quad), buffer 1 with quads
// 1 and 3 (the odd quads), and buffer 2 with quads 1 and 5 (every other odd quad).
TEST_F(FieldRenderTest, QuadIndexBuffersHoldAllOddAndEveryOtherOddQuad)
{
    const struct {
        int buffer;
        std::uint16_t firstQuadStart, secondQuadStart;
    } cases[] = {{0, 0, 4}, {1, 4, 12}, {2, 4, 20}};
    for (const auto& k : cases) {
        IDirect3DIndexBuffer9* b = g_FieldObjects.m_pQuadIndices[k.buffer];
        ASSERT_NE(b, nullptr);
        void* data = nullptr;
        ASSERT_EQ(b->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
        const auto* i = static_cast<const std::uint16_t*>(data);
        const std::uint16_t s = k.firstQuadStart;
        // Each quad is the two triangles (s, s+1, s+2) and (s+2, s+1, s+3); for s = 4 that reads 4
        // 5 6 6 5 7.
        const std::uint16_t quad[6] = {s, std::uint16_t(s + 1), std::uint16_t(s + 2), std::uint16_t(s + 2),
                                       std::uint16_t(s + 1), std::uint16_t(s + 3)};
        for (int n = 0; n < 6; ++n)
            EXPECT_EQ(i[n], quad[n]) << "buffer " << k.buffer;
        // Index 6 opens the next quad listed, so the step between listed quads shows: 4, 8 and 16
        // vertices for buffers 0, 1 and 2.
        EXPECT_EQ(i[6], k.secondQuadStart) << "buffer " << k.buffer;
        b->Unlock();
    }
}

TEST_F(FieldRenderTest, GrassDrawsNearVisibleSectorsAlphaTestedThroughItsTechnique)
{
    CLandscapeSector near, far, hidden;
    // 69.9 and 70.0 straddle the grass distance, so only the first is drawn. The hidden sector is
    // skipped however near it is.
    Place(&near, 69.9f);
    Place(&far, 70.0f);
    Place(&hidden, 10.0f);
    hidden.m_bVisible = 0;
    for (CLandscapeSector* s : {&near, &far, &hidden}) {
        Build(FIELD_GRASS, s, 6);
        g_FieldObjects.SetSectorActive(true, s);
    }
    Calls().Clear();
    g_FieldObjects.RenderGrass();
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    // Six tufts built in the one drawn sector give 24 = 6 × 4 and 12 = 6 × 2 here.
    EXPECT_EQ(draws[0].d, 24u);
    EXPECT_EQ(draws[0].f, 12u);
    EXPECT_EQ(g_FieldObjects.m_nGrassFields[2], 1);
    // The grass is bound to buffer 0, the one listing every quad.
    EXPECT_EQ(Indices().back().object, g_FieldObjects.m_pQuadIndices[0]);
    bool fade = false, technique = false;
    for (const D3DCall& c : Calls().Calls()) {
        fade |= c.op == D3DOp::EffectSetParameter && c.name == "AlphaFactor";
        technique |= c.op == D3DOp::EffectSetTechnique && c.name == "techDirectVertex";
    }
    EXPECT_TRUE(fade && technique);
    // Starting at 1 means a missing write cannot pass as "off". The assertion also demands that
    // the pass recorded the state at all.
    DWORD alphaTest = 1;
    ASSERT_TRUE(Calls().LastRenderState(D3DRS_ALPHATESTENABLE, &alphaTest));
    EXPECT_EQ(alphaTest, 0u) << "alpha test off after the pass";

    // Each special pass flag is raised alone and lowered again, and grass draws nothing under
    // either.
    for (int* pass : {&g_WaterPassActive, &g_CubePassActive}) {
        *pass = 1;
        Calls().Clear();
        g_FieldObjects.RenderGrass();
        EXPECT_TRUE(Draws().empty());
        *pass = 0;
    }
}

TEST_F(FieldRenderTest, BranchLevelOfDetailByDistanceAndPass)
{
    CLandscapeSector s;
    Build(FIELD_TREES, &s, 2);
    g_FieldObjects.SetSectorActive(true, &s);
    // The nearest level draws all of these. Each later level halves the count, matching buffers 1
    // and 2, which list half and a quarter of the quads.
    const UINT all = g_FieldObjects.m_pTrees[0][0]->nBranchVertices / 2;
    ASSERT_GT(all, 0u);
    // The distances bracket each level change: 126 and 127 sit either side of the first, 211 is
    // past the second, and 420 is beyond drawing. The water pass at 50 still takes the coarsest
    // buffer, and its counter is not checked.
    const struct {
        float distance;
        int* pass;
        int buffer;
        UINT triangles;
        int counted;
    } cases[] = {
        {126.0f, nullptr, 0, all, 1},
        {127.0f, nullptr, 1, all / 2, 1},
        {211.0f, nullptr, 2, all / 4, 1},
        {50.0f, &g_WaterPassActive, 2, all / 4, 0},
        {420.0f, nullptr, -1, 0, 0},
    };
    for (const auto& k : cases) {
        Place(&s, k.distance);
        // The flag is raised only around the render call, so a failed expectation cannot leave it
        // set for the next case.
        if (k.pass)
            *k.pass = 1;
        Calls().Clear();
        g_FieldObjects.RenderTreeBranches();
        if (k.pass)
            *k.pass = 0;
        const auto draws = Draws();
        if (k.buffer < 0) {
            EXPECT_TRUE(draws.empty()) << k.distance;
            continue;
        }
        ASSERT_EQ(draws.size(), 1u) << k.distance;
        EXPECT_EQ(draws[0].f, k.triangles) << k.distance;
        EXPECT_EQ(Indices().back().object, g_FieldObjects.m_pQuadIndices[k.buffer]) << k.distance;
        // Counters are compared only for main-pass cases; the 420 case has already moved on with
        // no draw.
        if (!k.pass) {
            EXPECT_EQ(g_FieldObjects.m_nTreeFields[2], k.counted) << k.distance;
        }
    }
    // The cube pass takes near sectors whether or not the main camera sees them.
    s.m_bVisible = 0;
    // 80 lies within the cube pass's near range while the sector stays hidden from the main
    // camera.
    s.m_fDistance = 80.0f;
    g_CubePassActive = 1;
    Calls().Clear();
    g_FieldObjects.RenderTreeBranches();
    g_CubePassActive = 0;
    EXPECT_EQ(Draws().size(), 1u);
}

TEST_F(FieldRenderTest, ShadowCastersTakeNearSectorsAndRestoreTheStage)
{
    CLandscapeSector near, far;
    // 39 and 40 straddle the shadow-caster distance, so exactly one of the two sectors casts.
    Place(&near, 39.0f);
    Place(&far, 40.0f);
    for (CLandscapeSector* s : {&near, &far}) {
        Build(FIELD_TREES, s, 1);
        g_FieldObjects.SetSectorActive(true, s);
    }
    Calls().Clear();
    g_FieldObjects.RenderShadowCasters();
    ASSERT_EQ(Draws().size(), 1u);
    DWORD op = 0;
    // The caster pass must leave the states fit for normal drawing. The alpha op is read from the
    // device. The cull mode is read from the call log, where the assertion also demands that the
    // pass set it.
    m_device->GetTextureStageState(0, D3DTSS_ALPHAOP, &op);
    EXPECT_EQ(op, DWORD(D3DTOP_MODULATE));
    DWORD cull = 0;
    ASSERT_TRUE(Calls().LastRenderState(D3DRS_CULLMODE, &cull));
    EXPECT_NE(cull, DWORD(D3DCULL_NONE));
}

TEST_F(FieldRenderTest, TreesAndStonesDrawWithinTheirDistances)
{
    CLandscapeSector s;
    Place(&s, 10.0f);
    Build(FIELD_TREES, &s, 1);
    Build(FIELD_STONES, &s, 1);
    g_FieldObjects.SetSectorActive(true, &s);
    CTreeObject* tree = g_FieldObjects.m_pTrees[0][0]->ppTrees[0];
    CStoneObject* stone = g_FieldObjects.m_pStones[0][0]->ppStones[0];
    // The first row sits on each distance limit and draws both objects. Half a unit past each
    // limit draws neither, so both limits are inclusive.
    const struct {
        float treeDistance, stoneDistance;
        size_t draws;
    } cases[] = {{168.0f, 120.0f, 2}, {168.5f, 120.5f, 0}};
    for (const auto& k : cases) {
        // Visibility is set again each round so that only the distance decides the outcome.
        tree->m_bVisible = stone->m_bVisible = 1;
        tree->m_fCameraDistance = k.treeDistance;
        stone->m_fCameraDistance = k.stoneDistance;
        Calls().Clear();
        g_FieldObjects.RenderTrees();
        g_FieldObjects.RenderStones();
        EXPECT_EQ(Draws().size(), k.draws) << k.treeDistance;
    }
}

// Before any sector has placed its field objects the loading's warm-up
// draws a stone loaded for the while and a leaf quad among the shadow
// casters, then lets them go; the game's random sequence runs on as if it
// had not (the stone's description and turn draw from a generator of their
// own).
TEST_F(FieldRenderTest, StandInsDrawAStoneAndALeafCasterAndLeaveTheSequence)
{
    // The first three values after seeding with 1234 are kept, then the seed is set again so the
    // loop starts from the same point. If nothing below calls std::rand, the three values read at
    // the end match.
    std::srand(1234);
    const int expected[3] = {std::rand(), std::rand(), std::rand()};
    std::srand(1234);
    const D3DXVECTOR3 at(0.0f, 16.0f, 0.0f);
    const struct {
        int shown;
        size_t stoneDraws, casterDraws;
    } cases[] = {{1, 1, 1}, {0, 0, 0}};
    for (const auto& c : cases) {
        g_FieldObjects.ShowStandIns(c.shown, c.shown ? &at : nullptr);
        Calls().Clear();
        g_FieldObjects.RenderStones();
        EXPECT_EQ(Draws().size(), c.stoneDraws) << "shown " << c.shown;
        Calls().Clear();
        g_FieldObjects.RenderShadowCasters();
        // The leaf caster is drawn from user memory, so it is counted among DrawPrimitiveUP calls
        // rather than the indexed draws.
        EXPECT_EQ(Calls().Of(D3DOp::DrawPrimitiveUP).size(), c.casterDraws) << "shown " << c.shown;
    }
    for (int drawn : expected)
        EXPECT_EQ(std::rand(), drawn);
}

// The device holds a sector's grass only while it is near: the pass makes the
// buffer from the kept tufts when it first draws it, and the update lets it
// go once the sector is twice the grass distance away.
TEST_F(FieldRenderTest, GrassBufferLivesOnlyWhileTheSectorIsNear)
{
    CLandscapeSector s;
    // 300 is far beyond the grass distance, so activating the sector makes no device buffer.
    Place(&s, 300.0f);
    Build(FIELD_GRASS, &s, 6);
    g_FieldObjects.SetSectorActive(true, &s);
    GrassRecord* record = g_FieldObjects.m_pGrass[0][0];
    EXPECT_EQ(record->pVB, nullptr) << "a far sector's grass stays off the device";

    enum Step { Render, Update };
    // A far sector and a near hidden one get no buffer. At 69 a visible sector gets a buffer and a
    // draw. The update keeps the buffer at 140, twice the distance of 70, and frees it at 141. A
    // later render near by makes it again.
    const struct {
        Step step;
        float distance;
        int visible;
        bool buffer; // held after the step
        size_t draws;
    } cases[] = {
        {Render, 300.0f, 1, false, 0}, {Render, 10.0f, 0, false, 0}, {Render, 69.0f, 1, true, 1},
        {Update, 140.0f, 1, true, 0},  {Update, 141.0f, 1, false, 0}, {Render, 20.0f, 1, true, 1},
    };
    // No time passes and the update timer is zeroed before each step, so no step depends on time
    // counted by an earlier one.
    g_GameTimer.m_fDelta = 0.0f;
    for (const auto& k : cases) {
        Place(&s, k.distance);
        s.m_bVisible = k.visible;
        Calls().Clear();
        g_FieldObjects.m_fUpdateTimer = 0.0f;
        if (k.step == Render)
            g_FieldObjects.RenderGrass();
        else
            g_FieldObjects.Update();
        EXPECT_EQ(record->pVB != nullptr, k.buffer) << k.distance;
        EXPECT_EQ(Draws().size(), k.draws) << k.distance;
        if (!record->pVB)
            continue;
        // Made again, the buffer holds the very quads the tufts give.
        void* data = nullptr;
        ASSERT_EQ(record->pVB->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
        const auto* held = static_cast<const CGrassVertex*>(data);
        // Vertex i comes from corner i % 4 of tuft i / 4; vertex 9, for example, is corner 1 of
        // tuft 2.
        for (std::uint32_t i = 0; i < record->nCount * 4; ++i) {
            CGrassVertex quad[4];
            record->pTufts[i / 4].Vertices(quad);
            const CGrassVertex& a = held[i];
            const CGrassVertex& b = quad[i % 4];
            // The floats are compared exactly, since the buffer should be filled from the same
            // Vertices output. The colour is compared on its own because it is not one of the
            // floats.
            const float af[] = {a.x, a.y, a.z, a.u, a.v, a.baseX, a.baseY, a.baseZ, a.axisX, a.axisY, a.axisZ};
            const float bf[] = {b.x, b.y, b.z, b.u, b.v, b.baseX, b.baseY, b.baseZ, b.axisX, b.axisY, b.axisZ};
            for (std::size_t f = 0; f < std::size(af); ++f)
                EXPECT_EQ(af[f], bf[f]) << "vertex " << i << " field " << f;
            EXPECT_EQ(a.color, b.color) << "vertex " << i;
        }
        record->pVB->Unlock();
    }
}

} // namespace
