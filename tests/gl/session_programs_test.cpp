// The programs a GL device compiles for one game of a run are given back by
// the game's reset: every game starts with what its own start compiles, not
// with every program the games before it drew with. What a pass leaves set
// on a stage that does nothing to the colour makes no program of its own.
#include "GlFixture.h"

#include "graphics/D3DRender.h"
#include "shell/Game.h"

#include <utility>
#include <vector>

namespace gltest {
namespace {

class SessionProgramsTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        m_saved = g_D3DRender.m_pDevice;
        g_D3DRender.m_pDevice = device;
    }
    void TearDown() override
    {
        g_D3DRender.m_pDevice = m_saved;
        SceneTest::TearDown();
    }

    // The material given, lit by one white sun straight ahead.
    void LightWithSun(const D3DMATERIAL9& material)
    {
        device->SetMaterial(&material);
        D3DLIGHT9 sun{};
        sun.Type = D3DLIGHT_DIRECTIONAL;
        sun.Diffuse = sun.Specular = {1, 1, 1, 1};
        sun.Direction = {0, 0, 1};
        device->SetLight(0, &sun);
        device->LightEnable(0, TRUE);
    }

    IDirect3DDevice9* m_saved = nullptr;
};

TEST_F(SessionProgramsTest, EveryGameOfARunStartsWithTheProgramsOfItsOwnStart)
{
    D3DMATERIAL9 material{};
    material.Diffuse = {1, 1, 1, 1};
    LightWithSun(material);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    // What each game meets in play that its start did not show: a lit draw
    // with an alpha test of its own.
    const DWORD sights[] = {D3DCMP_GREATER, D3DCMP_LESS, D3DCMP_EQUAL};
    std::vector<size_t> atStart;
    for (DWORD sight : sights) {
        // The start's warm-up draws.
        device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        DrawQuad();
        atStart.push_back(plat::ProgramCacheSize(device));
        device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        device->SetRenderState(D3DRS_ALPHAFUNC, sight);
        DrawQuad();
        EXPECT_GT(plat::ProgramCacheSize(device), atStart.back()) << "play compiled a program of its own";
        g_Game.Reset();
    }
    ASSERT_GT(atStart[0], 0u);
    EXPECT_EQ(atStart[1], atStart[0]) << "the second game";
    EXPECT_EQ(atStart[2], atStart[0]) << "the third game";
}

// What the passes drawn before leave set where a draw does not read it (an
// argument its operation does not use, a texture on a stage that only
// hands the colour on, at the end of the chain or before a stage that
// works, such a stage itself): the same drawing, no program of its own. A
// stage that does read what was left still makes one.
TEST_F(SessionProgramsTest, StatesADrawDoesNotReadMakeNoProgram)
{
    IDirect3DTexture9* picture = MakeTexture(1, 1, {0xFF8040C0});
    IDirect3DTexture9* leftOver = MakeTexture(1, 1, {0xFF00FF00});
    using State = std::pair<D3DTEXTURESTAGESTATETYPE, DWORD>;
    const std::vector<State> base0 = {{D3DTSS_COLOROP, D3DTOP_SELECTARG1}, {D3DTSS_COLORARG0, D3DTA_CURRENT},
                                      {D3DTSS_COLORARG1, D3DTA_TEXTURE},   {D3DTSS_COLORARG2, D3DTA_CURRENT},
                                      {D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}, {D3DTSS_ALPHAARG1, D3DTA_TEXTURE}};
    auto set = [this](DWORD stage, const std::vector<State>& states) {
        for (const State& s : states)
            device->SetTextureStageState(stage, s.first, s.second);
    };
    auto passing = [](DWORD op, DWORD arg1, DWORD arg2) {
        return std::vector<State>{{D3DTSS_COLOROP, op}, {D3DTSS_COLORARG1, arg1}, {D3DTSS_COLORARG2, arg2},
                                  {D3DTSS_ALPHAOP, op}, {D3DTSS_ALPHAARG1, arg1}, {D3DTSS_ALPHAARG2, arg2}};
    };
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTexture(0, picture);
    set(0, base0);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    DrawQuad();
    const std::uint32_t drawn = Frame().At(kWidth / 2, kHeight / 2);
    // A stage after it that still works (the colour times the vertices'
    // white) keeps a passing stage inside the chain.
    const std::vector<State> working = {{D3DTSS_COLOROP, D3DTOP_MODULATE}, {D3DTSS_COLORARG1, D3DTA_CURRENT},
                                        {D3DTSS_COLORARG2, D3DTA_DIFFUSE}, {D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
                                        {D3DTSS_ALPHAARG1, D3DTA_CURRENT}};
    struct Case {
        const char* what;
        DWORD stage;
        std::vector<State> states;
        IDirect3DTexture9* bound; // on stage 1
        bool ownProgram;
        std::vector<State> next = {}; // the stage after it, else disabled
    } cases[] = {
        {"a first argument the operation does not use", 0, {{D3DTSS_COLORARG0, D3DTA_TEMP}}, nullptr, false},
        {"a second argument the first is selected over", 0, {{D3DTSS_COLORARG2, D3DTA_TFACTOR}}, nullptr, false},
        {"a texture left on a stage passing the colour on", 1,
         passing(D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE), leftOver, false},
        {"a stage passing the colour on, no texture", 1, passing(D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_DIFFUSE),
         nullptr, false},
        {"a stage passing it on by its second argument", 1, passing(D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_CURRENT),
         leftOver, false},
        {"a stage reading its texture", 1, passing(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT), leftOver, true},
        {"a texture left on a stage passing the colour on to a working one", 1,
         passing(D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE), leftOver, false, working},
    };
    for (const Case& c : cases) {
        set(c.stage, c.states);
        // With a stage after it, that chain is drawn first without the
        // texture: the texture left bound is all that differs.
        set(c.stage + 1, c.next);
        if (!c.next.empty())
            DrawQuad();
        const size_t before = plat::ProgramCacheSize(device);
        device->SetTexture(1, c.bound);
        DrawQuad();
        EXPECT_EQ(plat::ProgramCacheSize(device) > before, c.ownProgram) << c.what;
        EXPECT_EQ(Frame().At(kWidth / 2, kHeight / 2) == drawn, !c.ownProgram) << c.what;
        set(0, base0);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetTexture(1, nullptr);
    }
    device->SetTexture(0, nullptr);
    leftOver->Release();
    picture->Release();
}

// The specular switch, left on or off by the passes before: an unlit draw
// whose vertices carry no specular colour adds black either way and keeps
// its program; a lit draw adds the lights' highlights and needs its own.
TEST_F(SessionProgramsTest, SpecularSwitchMakesAProgramOnlyWhereItAddsLight)
{
    IDirect3DTexture9* picture = MakeTexture(1, 1, {0xFF8040C0});
    D3DMATERIAL9 material{};
    material.Diffuse = {1, 1, 1, 1};
    material.Specular = {1, 1, 1, 1};
    material.Power = 8.0f;
    LightWithSun(material);
    device->SetTexture(0, picture);
    const struct {
        const char* what;
        BOOL lighting;
        bool ownProgram;
    } cases[] = {
        {"an unlit draw without a specular colour", FALSE, false},
        {"a lit draw", TRUE, true},
    };
    for (const auto& c : cases) {
        device->SetRenderState(D3DRS_LIGHTING, c.lighting);
        device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
        DrawQuad();
        const std::uint32_t drawn = Frame().At(kWidth / 2, kHeight / 2);
        const size_t before = plat::ProgramCacheSize(device);
        device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
        DrawQuad();
        EXPECT_EQ(plat::ProgramCacheSize(device) > before, c.ownProgram) << c.what;
        if (!c.ownProgram) {
            EXPECT_EQ(Frame().At(kWidth / 2, kHeight / 2), drawn) << c.what;
        }
    }
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTexture(0, nullptr);
    picture->Release();
}

} // namespace
} // namespace gltest
