// The renderer's post effects and the scene lights drawn through OpenGL:
// the glow adds light around bright parts where they are, the motion blur
// fades out by itself, and the sky's lights light a quad by day and night.
#include "GlFixture.h"

#include "platform/D3D9Gl.h"

#include "graphics/render_fixture.h"
#include "graphics/SceneLights.h"
#include "objects/MaterialEffects.h"
#include "roadusers/Human.h"
#include "roadusers/HumanManager.h"
#include "roadusers/Vehicle.h"
#include "roadusers/VehicleManager.h"
#include "game/GameMenu.h"
#include "shell/FileManager.h"
#include "shell/Game.h"
#include "shell/Settings.h"
#include "shell/GameTimer.h"
#include "shell/GameSteps.h"
#include "shell/RenderPasses.h"
#include "shell/WinMain.h"
#include "world/FieldObjectManager.h"
#include "world/InfoScreenManager.h"
#include "world/Landscape.h"
#include "world/LandscapeSector.h"
#include "world/Prop.h"
#include "world/PropManager.h"
#include "world/Sky.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace gltest {
namespace {

constexpr int kFrameWidth = 256;
constexpr int kFrameHeight = 192;

class PostEffectsTest : public test::RenderTest {
protected:
    void SetUp() override
    {
        test::RenderTest::SetUp();
        plat::UseGlDevice(true);
        g_bEditorMode = 1; // the frame at the size asked for
        ASSERT_EQ(Start(TRUE, kFrameWidth, kFrameHeight), 0);
        ASSERT_NE(g_D3DRender.m_pEffect, nullptr);
        m_sky = g_Sky;
    }
    void TearDown() override
    {
        g_Sky = m_sky;
        g_SceneLights.Release();
        test::RenderTest::TearDown();
        plat::UseGlDevice(false);
        g_bEditorMode = 0;
    }

    plat::Pixels Read()
    {
        plat::Pixels pixels;
        EXPECT_TRUE(plat::ReadRenderTarget(Device(), nullptr, &pixels));
        return pixels;
    }
    // A white block over the given rows and columns on black.
    void PaintBlock(int x0, int x1, int y0, int y1)
    {
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        const D3DRECT block{x0, y0, x1, y1};
        Device()->Clear(1, &block, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    }

    CSky m_sky;
};

// The bright block in the top rows spreads a little light below its edge;
// the rows mirrored at the bottom stay dark, so the copy is read upright.
TEST_F(PostEffectsTest, GlowAddsLightAroundBrightPartsWhereTheyAre)
{
    PaintBlock(0, kFrameWidth, 0, kFrameHeight / 4);
    Device()->BeginScene();
    g_D3DRender.RenderGlow();
    Device()->EndScene();
    const plat::Pixels frame = Read();
    const int x = kFrameWidth / 2;
    EXPECT_EQ(Red(frame.At(x, 4)), 255);
    EXPECT_GT(Red(frame.At(x, kFrameHeight / 4)), 20) << "glow just below the block";
    EXPECT_EQ(Red(frame.At(x, kFrameHeight - kFrameHeight / 4 - 1)), 0) << "nothing where a flipped copy would be";
    EXPECT_EQ(Red(frame.At(x, kFrameHeight / 2)), 0);
}

// A blurred frame darkens the white side of an edge away from the centre;
// once the amount has run out the frame is left as it is.
TEST_F(PostEffectsTest, MotionBlurSmearsTowardsTheCentreAndFadesByItself)
{
    const int edge = kFrameWidth / 4;
    g_D3DRender.m_fMotionBlur = 4.0f; // a strong blur, so the small frame shows it
    g_GameTimer.m_fRealDelta = 2.0f;
    for (int frame = 0; frame < 2; ++frame) {
        PaintBlock(0, edge, 0, kFrameHeight);
        Device()->BeginScene();
        g_D3DRender.RenderMotionBlur();
        Device()->EndScene();
        EXPECT_LT(Red(Read().At(edge - 2, kFrameHeight / 8)), 200) << frame;
    }
    EXPECT_EQ(g_D3DRender.m_fMotionBlur, 0.0f);
    PaintBlock(0, edge, 0, kFrameHeight);
    Device()->BeginScene();
    g_D3DRender.RenderMotionBlur();
    Device()->EndScene();
    EXPECT_EQ(Red(Read().At(edge - 2, kFrameHeight / 8)), 255);
}

// A grey quad facing up, lit by the scene lights from the sky's noon and
// midnight values through the fixed-function lights.
TEST_F(PostEffectsTest, QuadIsLitByTheSunAtNoonAndTheMoonAtNight)
{
    struct Vertex {
        float x, y, z, nx, ny, nz;
    };
    const Vertex quad[4] = {{-1, 0, 1, 0, 1, 0}, {1, 0, 1, 0, 1, 0}, {-1, 0, -1, 0, 1, 0}, {1, 0, -1, 0, 1, 0}};
    D3DXMATRIX view, proj;
    const D3DXVECTOR3 eye(0, 5, -0.01f), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 3, 4.0f / 3.0f, 1.0f, 100.0f);
    const struct {
        float daylight, moonlight;
        int red, blue; // ambient 0.5 x fog colour, plus 0.5 x the light x its angle
    } cases[] = {{1.0f, 0.0f, 44 + 90, 58 + 90}, {0.0f, 1.0f, 44 + 44, 58 + 58}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.daylight);
        g_Sky = m_sky;
        // Noon's sun and fog colour, the moon straight overhead.
        g_Sky.m_vSunDir = D3DXVECTOR3(0.0f, -0.707f, 0.707f);
        const float fog[4] = {90.0f / 260.0f, 90.0f / 260.0f, 120.0f / 260.0f, 1.0f};
        std::copy(fog, fog + 4, g_Sky.m_FogColour);
        std::fill(g_Sky.m_Colour, g_Sky.m_Colour + 4, 1.0f);
        g_Sky.m_fDaylight = c.daylight;
        g_Sky.m_fMoonlight = c.moonlight;
        g_Sky.m_vMoonDir = D3DXVECTOR3(0.0f, -1.0f, 0.0f);
        g_SceneLights.Init();
        g_GameTimer.m_fGameTime = 1000.0f;
        g_SceneLights.Update();

        Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        Device()->BeginScene();
        Device()->SetTransform(D3DTS_VIEW, &view);
        Device()->SetTransform(D3DTS_PROJECTION, &proj);
        D3DMATERIAL9 grey{};
        grey.Diffuse = grey.Ambient = {0.5f, 0.5f, 0.5f, 1.0f};
        g_D3DRender.SetMaterial(&grey);
        g_D3DRender.SetLighting(1);
        g_D3DRender.SetFogEnable(0);
        g_D3DRender.SetCullMode(D3DCULL_NONE);
        g_D3DRender.SetTexture(INVALID_TEXTURE_ID, 0);
        Device()->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
        Device()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
        Device()->EndScene();
        const std::uint32_t p = Read().At(kFrameWidth / 2, kFrameHeight / 2);
        EXPECT_NEAR(Red(p), c.red, 4);
        EXPECT_NEAR(Blue(p), c.blue, 4);
        g_SceneLights.Release();
    }
}

// The whole world frame (no world loaded yet) through OpenGL: every pass
// finds its targets, and the frame ends on the main camera, target and
// viewport with the water reflection drawn into.
TEST_F(PostEffectsTest, WorldFrameRunsEveryPassAndEndsOnTheFrame)
{
    ASSERT_EQ(g_Game.Init(), 1);
    g_D3DRender.m_fMotionBlur = 0.5f;
    // The cube map's faces take turns for the whole run, whatever drew before.
    const int firstFace = g_Game.m_nCubeFace;
    IDirect3DSurface9* frame = nullptr;
    Device()->GetRenderTarget(0, &frame);
    for (int i = 0; i < 2; ++i) {
        Device()->BeginScene();
        g_Game.RenderWorld();
        Device()->EndScene();
        EXPECT_EQ(g_D3DRender.PresentFrame(), 0);
    }
    IDirect3DSurface9* now = nullptr;
    Device()->GetRenderTarget(0, &now);
    EXPECT_EQ(now, frame);
    D3DVIEWPORT9 vp{};
    Device()->GetViewport(&vp);
    EXPECT_EQ(vp.Width, UINT(kFrameWidth));
    EXPECT_EQ(g_Game.m_pCamera, &g_Game.m_Cameras[0]);
    EXPECT_EQ(g_Game.m_nCubeFace, (firstFace + 2) % 6) << "one face a frame";
    now->Release();
    frame->Release();
    g_Game.Release();
}

// A caster of a single texel of the shadow map, drawn where the pass draws
// its field objects' casters.
D3DRECT s_casterTexel{};

void DrawCasterTexel(const char* step)
{
    if (std::strcmp(step, "g_FieldObjects.RenderShadowCasters()") == 0)
        g_D3DRender.m_pDevice->Clear(1, &s_casterTexel, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
}

// The largest shadow map is smoothed into maps of half its side: a caster a
// single texel wide, wherever it falls on the map's texel grid, still darkens
// the smoothed map at its place, and the map stays clear away from it.
TEST_F(PostEffectsTest, ShadowSmoothingKeepsSingleTexelCastersOfTheLargestMap)
{
    g_D3DRender.FreeD3DRender();
    g_nShadows = 3;
    g_nDetails = 1;
    ASSERT_EQ(Start(TRUE, kFrameWidth, kFrameHeight), 0);
    ASSERT_NE(g_D3DRender.m_pShadowTarget, nullptr);
    ASSERT_NE(g_D3DRender.m_pShadowTexture, nullptr);
    ASSERT_EQ(g_Game.Init(), 1); // no world: the pass draws no caster of its own
    g_Sky.m_fShadowFactor = 1.0f;
    IDirect3DSurface9* smoothed = nullptr;
    ASSERT_EQ(g_D3DRender.m_pShadowTexture->GetSurfaceLevel(0, &smoothed), D3D_OK);
    g_pGameStepObserver = DrawCasterTexel;
    // Each corner of a square of four texels of the map.
    const struct {
        LONG x, y;
    } dots[] = {{600, 400}, {601, 400}, {600, 401}, {601, 401}};
    for (const auto& dot : dots) {
        SCOPED_TRACE(dot.x * 10000 + dot.y);
        s_casterTexel = D3DRECT{dot.x, dot.y, dot.x + 1, dot.y + 1};
        Device()->BeginScene();
        g_Game.RenderShadowPass();
        Device()->EndScene();
        plat::Pixels pixels;
        ASSERT_TRUE(plat::ReadRenderTarget(Device(), smoothed, &pixels));
        ASSERT_EQ(pixels.width, 512u);
        int darkest = 0;
        for (UINT y = UINT(dot.y / 2 - 2); y <= UINT(dot.y / 2 + 2); ++y)
            for (UINT x = UINT(dot.x / 2 - 2); x <= UINT(dot.x / 2 + 2); ++x)
                darkest = std::max(darkest, Red(pixels.At(x, y)));
        EXPECT_GT(darkest, 0) << "the caster reaches the smoothed map";
        EXPECT_EQ(Red(pixels.At(UINT(dot.x / 2 - 40), UINT(dot.y / 2))), 0);
    }
    g_pGameStepObserver = nullptr;
    smoothed->Release();
    g_Game.Release();
}

// The sample city's game started, and every program compiled from then on
// a failure.
class WarmGameTest : public PostEffectsTest {
protected:
    // The game plays in a copy of the sample city, its folder the current
    // one until the test ends: what comes in play loads from it, and what
    // the game writes (its log) stays there.
    // At night the clock stands at midnight when the game loads.
    void StartGame(bool night = false)
    {
        m_city = std::make_unique<test::ScopedTempDir>();
        std::filesystem::copy(std::string(MORVAINE_BUILD_DIR) + "/run", m_city->Path(),
                              std::filesystem::copy_options::recursive);
        g_bFileManager = 0;
        g_FileManager.Init();
        ASSERT_EQ(g_Game.Init(), 1);
        if (night)
            g_GameTimer.m_fGameTime = SKY_DAY_LENGTH - 500000.0; // the sky's time of day 0
        g_Game.NewGame();
        m_warm = plat::ProgramCacheSize(Device());
        EXPECT_GT(m_warm, 0u);
        s_compiles = 0;
        s_frame = 0;
        plat::SetShaderCompileListener([](const char* what, double) {
            ++s_compiles;
            ADD_FAILURE() << "compiled during play: " << what << " frame " << s_frame;
        });
    }
    void EndGame()
    {
        EXPECT_EQ(s_compiles, 0) << m_warm << " programs made while loading";
        plat::SetShaderCompileListener(nullptr);
        g_Game.Reset();
        g_Game.Release();
        g_bFileManager = 1;
    }
    void TearDown() override
    {
        // Out of play, the clock as at start-up.
        g_pGameStepObserver = nullptr;
        g_bInGame = 0;
        g_GameMenu.m_bOpen = 0;
        g_GameTimer.Reset();
        m_city.reset();
        PostEffectsTest::TearDown();
    }
    // Frames of play as the main loop runs them, 40 ms apart: each drawn
    // whole (the interface and its boards too), then the world updated.
    static void PlayFrames(int count)
    {
        g_bActive = 1;
        g_bInGame = 1;
        g_GameMenu.m_bOpen = 0;
        for (int i = 0; i < count; ++i, ++s_frame) {
            plat::AdvanceFakeClock(40);
            g_Game.Tick();
        }
    }
    void DrawWorldFrame()
    {
        Device()->BeginScene();
        g_Game.RenderWorld();
        Device()->EndScene();
        EXPECT_EQ(g_D3DRender.PresentFrame(), 0);
    }

    // The sky's light by day or at night, the scene's lights following it.
    static void LightAs(bool night)
    {
        g_Sky.m_fDaylight = night ? 0.0f : 1.0f;
        g_Sky.m_fMoonlight = night ? 1.0f : 0.0f;
        g_SceneLights.Update();
    }

    size_t m_warm = 0;
    std::unique_ptr<test::ScopedTempDir> m_city;
    static inline int s_compiles = 0;
    static inline int s_frame = 0;
};

// The programs a world frame needs are made while the game loads: after the
// warm-up, frames of every pass by day, at night with the lamps and the
// headlight on, and back by day compile nothing.
TEST_F(WarmGameTest, AfterTheWarmUpAWorldFrameCompilesNoProgram)
{
    StartGame();
    const D3DXVECTOR3 lamp(0.0f, 5.0f, 0.0f);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (int frame = 0; frame < 3; ++frame) {
        s_frame = frame;
        const bool night = frame == 1;
        g_Sky.m_fDaylight = night ? 0.0f : 1.0f;
        g_Sky.m_fMoonlight = night ? 1.0f : 0.0f;
        if (night)
            for (int i = 0; i < MAX_POINT_LIGHTS; ++i)
                g_SceneLights.AddPointLight(&lamp, white, 50.0f, 1);
        g_SceneLights.Update();
        DrawWorldFrame();
    }
    EndGame();
}

// The sectors around the start stream in only with the first frame of
// play: their ground, roads, water and its reflection, grass and trees,
// drawn then by day and at night, and the fade in over them, compile
// nothing.
TEST_F(WarmGameTest, TheFirstFramesOfPlayCompileNoProgram)
{
    g_bEditorMode = 0; // the city's props and plants as in play
    StartGame();
    g_Landscape.Update();
    g_Game.UpdateVisibility(1);
    ASSERT_GT(g_Landscape.m_nActiveSectors, 0u) << "nothing streamed in";
    ASSERT_GT(g_FieldObjects.m_nGrassFields[0] + g_FieldObjects.m_nTreeFields[0], 0) << "no plants placed";
    g_Game.m_pCamera->StartFadeIn(1.0f, 0);
    for (int frame = 0; frame < 3; ++frame) {
        s_frame = frame;
        LightAs(frame == 1);
        Device()->BeginScene();
        g_Game.RenderWorld();
        g_Game.m_pCamera->DrawFade();
        Device()->EndScene();
        EXPECT_EQ(g_D3DRender.PresentFrame(), 0);
    }
    EndGame();
}

// A race's board is put up in play, and its surface is drawn in the frame
// it comes, before the interface's pass draws its picture: that draw, by
// day and at night, compiles nothing.
TEST_F(WarmGameTest, ARaceBoardsFirstSurfaceCompilesNoProgram)
{
    StartGame();
    const CWorldCamera& camera = *g_Game.m_pCamera;
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    CProp* board = g_PropManager.AddProp("Data/Static/InfoScreen/01/Main1.obj", &camera.m_vTarget, &camera.m_vEye,
                                         &up, 0);
    ASSERT_NE(board, nullptr);
    ASSERT_NE(board->m_pSelfIllum, nullptr) << "the board has no self-lit surface";
    ASSERT_NE(board->m_pSelfIllum->m_pInfoScreen, nullptr) << "the board shows no picture";
    ASSERT_EQ(board->m_pSelfIllum->m_pInfoScreen->m_pTexture, nullptr) << "the picture exists already";
    for (int frame = 0; frame < 2; ++frame) {
        s_frame = frame;
        LightAs(frame == 1);
        board->m_bVisible = 1;
        board->m_fCameraDistance = 8.0f;
        DrawWorldFrame();
    }
    g_PropManager.RemoveProp(board);
    EndGame();
}

// No traffic car or pedestrian is out when the game starts: the first ones
// to come, fading in and then solid, by day and at night, compile nothing.
TEST_F(WarmGameTest, TheFirstTrafficCarAndPedestrianCompileNoProgram)
{
    g_bEditorMode = 0; // pedestrians are out of the editor's city
    StartGame();
    CVehicle* car = g_VehicleManager.CreateVehicle(g_VehicleModelPaths[0]);
    ASSERT_NE(car, nullptr);
    ASSERT_NE(car->m_pBodyVB, nullptr) << "the traffic car has no body to draw";
    CHuman* human = g_HumanManager.CreateHuman(g_HumanModelPaths[1], nullptr, nullptr, 1);
    ASSERT_NE(human, nullptr);
    ASSERT_NE(human->m_pMesh, nullptr) << "the pedestrian has no figure to draw";
    CStaticObject* const comers[] = {car, human};
    for (int frame = 0; frame < 4; ++frame) {
        s_frame = frame;
        const bool night = frame >= 2;
        g_Sky.m_fDaylight = night ? 0.0f : 1.0f;
        g_Sky.m_fMoonlight = night ? 1.0f : 0.0f;
        g_SceneLights.Update();
        for (CStaticObject* comer : comers) {
            comer->m_bVisible = 1;
            comer->m_fCameraDistance = 8.0f;
        }
        car->m_Material.Diffuse.a = frame % 2 ? 1.0f : 0.4f;
        human->m_Material.Diffuse.a = frame % 2 ? 1.0f : 0.4f;
        DrawWorldFrame();
    }
    EndGame();
}

// The active sector list against the streaming's own marks: each map sector
// listed once and made active by the streaming, every active one listed.
::testing::AssertionResult ListedAsStreamed()
{
    const CLandscape& land = g_Landscape;
    size_t active = 0;
    for (const CLandscapeSector* sector : land.m_pSectors)
        active += sector && sector->m_bActive ? 1 : 0;
    size_t listed = 0;
    for (std::uint32_t i = 0; i < land.m_nActiveSectors; ++i) {
        const CLandscapeSector* sector = land.m_pActiveSectors[i];
        if (!sector || !sector->IsMapSector())
            continue;
        ++listed;
        if (!sector->m_bActive || std::count(land.m_pActiveSectors, land.m_pActiveSectors + i, sector) > 0)
            return ::testing::AssertionFailure() << "sector " << sector->m_nCol << "," << sector->m_nRow
                                                 << " is listed but not streamed in, or listed twice";
    }
    if (listed != active)
        return ::testing::AssertionFailure() << listed << " map sectors listed, " << active << " streamed in";
    return ::testing::AssertionSuccess();
}

// A streamed-in sector with water away from the map's edge: the city is
// reflected in water closed in by land.
CLandscapeSector* StreamedLake()
{
    const CLandscape& land = g_Landscape;
    const int n = land.m_nSectorsPerSide;
    for (std::uint32_t i = 0; i < land.m_nActiveSectors; ++i) {
        CLandscapeSector* sector = land.m_pActiveSectors[i];
        if (sector && sector->IsMapSector() && sector->m_pWaterIB && sector->m_nCol >= 1 && sector->m_nCol < n - 1 &&
            sector->m_nRow >= 1 && sector->m_nRow < n - 1)
            return sector;
    }
    return nullptr;
}

int s_reflectedCities = 0;

void CountReflectedCity(const char* step)
{
    if (g_WaterPassActive && std::strcmp(step, "g_PropManager.Render(PROPS_BRIDGES_AND_BUILDINGS)") == 0)
        ++s_reflectedCities;
}

// A game loaded at midnight with reflection, glow and shadows on plays its
// first frames at the start (the sectors around it stream in, the lamps are
// lit), then by a lake with a race's board facing the camera (the city in
// the water, the board's picture): nothing compiles. The sectors the loading
// listed for its unseen frames are off the active list again, before play
// and after it.
TEST_F(WarmGameTest, TheFirstFramesOfANightGameCompileNoProgram)
{
    ASSERT_TRUE(g_nShadows == 3 && g_bGlow == 1 && g_bReflect == 1 && g_nWater == 2) << "not every effect is on";
    g_bEditorMode = 0; // the city's props and plants as in play
    StartGame(true);
    EXPECT_TRUE(ListedAsStreamed()) << "after loading";
    PlayFrames(4);
    ASSERT_EQ(g_Sky.m_fLightsFactor, 1.0f) << "the lamps are not lit";
    ASSERT_GT(g_Landscape.m_nActiveSectors, 0u) << "nothing streamed in";
    EXPECT_TRUE(ListedAsStreamed()) << "after the first frames";

    const CLandscapeSector* lake = StreamedLake();
    ASSERT_NE(lake, nullptr) << "no lake streamed in";
    const D3DXVECTOR3 eye = lake->m_vCentre + D3DXVECTOR3(0.0f, 15.0f, 0.0f);
    const D3DXVECTOR3 at = lake->m_vCentre + D3DXVECTOR3(30.0f, 5.0f, 0.0f);
    const D3DXVECTOR3 beyond = at * 2.0f - eye;
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    g_Game.m_pCamera->SetView(&eye, &at, &up);
    CProp* board = g_PropManager.AddProp("Data/Static/InfoScreen/01/Main1.obj", &at, &beyond, &up, 0);
    ASSERT_NE(board, nullptr);
    ASSERT_NE(board->m_pSelfIllum, nullptr);
    const CInfoScreen* screen = board->m_pSelfIllum->m_pInfoScreen;
    ASSERT_NE(screen, nullptr) << "the board shows no picture";
    s_reflectedCities = 0;
    g_pGameStepObserver = CountReflectedCity;
    // The streaming counts the water in view every 125 ms: a few frames go
    // by before the city is drawn in it.
    for (int frame = 0; frame < 5; ++frame) {
        board->m_bVisible = 1;
        board->m_fCameraDistance = 8.0f;
        PlayFrames(1);
    }
    g_pGameStepObserver = nullptr;
    EXPECT_GT(s_reflectedCities, 0) << "the city was not drawn in the water";
    EXPECT_NE(screen->m_nItem[0], -1) << "the board's picture was not drawn";
    EXPECT_TRUE(ListedAsStreamed()) << "by the lake";
    g_PropManager.RemoveProp(board);
    EndGame();
}

} // namespace
} // namespace gltest
