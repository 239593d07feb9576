// The sky drawn through the drawing device from the sample sky files at
// noon, at dusk and at night, against references made on this renderer.
#include "GlFixture.h"

#include "graphics/D3DRender.h"
#include "graphics/MeshContainer.h"
#include "graphics/SceneLights.h"
#include "graphics/WorldCamera.h"
#include "shell/FileManager.h"
#include "shell/Game.h"
#include "shell/GameTimer.h"
#include "shell/RenderPasses.h"
#include "shell/Settings.h"
#include "support/TempDir.h"
#include "world/Sky.h"
#include "writers/RenderDataWriter.h"
#include "writers/SkyDataWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace gltest {
namespace {

class SkyPixelsTest : public GlDeviceTest {
protected:
    void SetUp() override
    {
        GlDeviceTest::SetUp();
        ASSERT_TRUE(tools::WriteSkyData(m_dir.Path().string()));
        g_bFileManager = 0;
        g_bBmpToJpg = 1;
        g_bGlow = 0;
        g_FileManager.Init();
        g_D3DRender.SetDefaults();
        g_D3DRender.m_pDevice = device;
        CD3DRender& r = g_D3DRender;
        r.m_nZWriteEnable = r.m_nZEnable = r.m_nLighting = r.m_nSrcBlend = r.m_nDestBlend = RENDER_STATE_UNSET;
        r.m_nAlphaBlendEnable = r.m_nFogEnable = r.m_nCullMode = RENDER_STATE_UNSET;
        r.SetCullMode(D3DCULL_CW);
        m_savedSky = g_Sky;
        m_savedCamera = g_Game.m_pCamera;
        m_camera.SetProjection(D3DX_PI / 2.0f, float(kWidth) / float(kHeight), 0.5f, 600.0f);
        g_Game.m_pCamera = &m_camera;
        g_SceneLights.Init();
        // Earlier tests that started the game without sky files left the
        // failed sky meshes in the container, which refuses them from then on.
        g_MeshContainer.Release();
        std::srand(5);
        ASSERT_EQ(g_Sky.Init(), 1);
    }

    void TearDown() override
    {
        g_Sky.Release();
        g_Sky = m_savedSky;
        g_SceneLights.Release();
        g_Game.m_pCamera = m_savedCamera;
        g_D3DRender.m_TextureManager.ReleaseAllTextures();
        g_D3DRender.SetDefaults();
        GlDeviceTest::TearDown();
    }

    test::ScopedTempDir m_dir;
    CWorldCamera m_camera{};
    CWorldCamera* m_savedCamera = nullptr;
    CSky m_savedSky;
};

TEST_F(SkyPixelsTest, NoonDuskAndNightMatchTheirReferences)
{
    const struct {
        const char* name;
        double hour;
        D3DXVECTOR3 look; // from the eye: towards the sun, the sunset, the moon
    } cases[] = {
        {"sky_noon", 1000000.0, {0.0f, 0.47f, -1.0f}},
        {"sky_dusk", 1540000.0, {-1.0f, 0.15f, -0.3f}},
        {"sky_night", 0.0, {0.0f, 0.6f, 1.0f}},
    };
    double clock = 100000.0; // turns the clouds; each case moves the lights on
    for (const auto& c : cases) {
        const D3DXVECTOR3 eye(0.0f, 2.0f, 0.0f), target = eye + c.look, up(0.0f, 1.0f, 0.0f);
        m_camera.SetView(&eye, &target, &up);
        g_Sky.SetTimeOfDay(c.hour);
        clock += 100000.0;
        g_GameTimer.m_fGameTime = clock;
        g_SceneLights.Update();
        std::srand(9); // the same twinkle each run
        g_Sky.Render();
        EXPECT_TRUE(MatchesReference(c.name, Frame(), 4, 40)) << c.name;
    }
}

// What the dome alone shows of the sky above the horizon band's haze and
// away from the sun (its halo is paler), looked at from every side.
struct UpperSky {
    int blueMargin = 255; // the least by which blue leads red and green
    int redCast = -255;   // the most by which red leads green and blue
    int step = 0;         // the largest change between pixels one above the other
};

// The way the eye looks through a pixel's centre: 90 degrees high, the
// frame's width in proportion.
D3DXVECTOR3 PixelRay(const D3DXVECTOR3& look, UINT x, UINT y)
{
    D3DXVECTOR3 forward, right, up;
    const D3DXVECTOR3 worldUp(0.0f, 1.0f, 0.0f);
    D3DXVec3Normalize(&forward, &look);
    D3DXVec3Cross(&right, &worldUp, &forward);
    D3DXVec3Normalize(&right, &right);
    D3DXVec3Cross(&up, &forward, &right);
    const float across = (2.0f * (float(x) + 0.5f) / float(kWidth) - 1.0f) * float(kWidth) / float(kHeight);
    const float down = 2.0f * (float(y) + 0.5f) / float(kHeight) - 1.0f;
    D3DXVECTOR3 ray = forward + right * across - up * down;
    D3DXVec3Normalize(&ray, &ray);
    return ray;
}

void AddUpperSky(const plat::Pixels& frame, const D3DXVECTOR3& look, UpperSky* sky)
{
    const D3DXVECTOR3 sunward = -g_Sky.m_vSunDir, moonward = -g_Sky.m_vMoonDir;
    for (UINT y = 0; y + 1 < frame.height; ++y) {
        for (UINT x = 0; x < frame.width; ++x) {
            // Above 15 degrees; the colours only more than 45 degrees from the
            // sun and clear of the moon, which takes the fog's colour.
            const D3DXVECTOR3 ray = PixelRay(look, x, y), next = PixelRay(look, x, y + 1);
            if (ray.y < 0.26f || next.y < 0.26f)
                continue;
            const std::uint32_t p = frame.At(x, y), below = frame.At(x, y + 1);
            if (D3DXVec3Dot(&ray, &sunward) < 0.7f && D3DXVec3Dot(&ray, &moonward) < 0.98f) {
                sky->blueMargin = std::min(sky->blueMargin, Blue(p) - std::max(Red(p), Green(p)));
                sky->redCast = std::max(sky->redCast, Red(p) - std::max(Green(p), Blue(p)));
            }
            for (int c = 0; c < 3; ++c) {
                const int shift = 8 * c;
                const int a = int((p >> shift) & 0xFF), b = int((below >> shift) & 0xFF);
                sky->step = std::max(sky->step, std::abs(a - b));
            }
        }
    }
}

// By day the dome is blue from every side, with no edge of its pattern
// crossing the sky; before dawn and after dusk, while the sunlight is red,
// the night sky above the horizon glow stays dark instead of turning red.
TEST_F(SkyPixelsTest, DomeReadsAsSkyByDayAndAtNight)
{
    const struct {
        const char* name;
        double hour;
        int leastBlueMargin; // by day
        int mostRedCast;     // by night
        int largestStep;     // by day; the stars are sharp by night
    } cases[] = {
        {"late morning", 865000.0, 30, 255, 12},
        {"noon", 1000000.0, 30, 255, 12},
        {"afternoon", 1200000.0, 30, 255, 12},
        {"before dawn", 360000.0, -255, 20, 255},
        {"after dusk", 1750000.0, -255, 20, 255},
    };
    // The dome without the clouds over it, so that its own colours show, and
    // without the sun's disc (as the environment cube draws it), so that any
    // edge round the sun is the dome's own.
    CMeshRecord* const clouds = g_Sky.m_pClouds;
    const int cubePass = g_CubePassActive;
    g_Sky.m_pClouds = nullptr;
    g_CubePassActive = 1;
    for (const auto& c : cases) {
        g_Sky.SetTimeOfDay(c.hour);
        g_SceneLights.Update();
        UpperSky sky;
        for (int side = 0; side < 8; ++side) {
            const float turn = float(side) * D3DX_PI / 4.0f;
            const D3DXVECTOR3 eye(0.0f, 2.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
            const D3DXVECTOR3 look(std::sin(turn), 0.45f, std::cos(turn)), target = eye + look;
            m_camera.SetView(&eye, &target, &up);
            std::srand(9);
            g_Sky.Render();
            AddUpperSky(Frame(), look, &sky);
        }
        EXPECT_GE(sky.blueMargin, c.leastBlueMargin) << c.name;
        EXPECT_LE(sky.redCast, c.mostRedCast) << c.name;
        EXPECT_LE(sky.step, c.largestStep) << c.name;
    }
    g_CubePassActive = cubePass;
    g_Sky.m_pClouds = clouds;
}

} // namespace
} // namespace gltest
