// Compiling a GL program mid-drive stalls a frame for tens of milliseconds
// (on the software renderer a program's first draw in a new set of states
// compiles its code too), so the programs the views ask for are made while
// the loading screen is up: unseen frames of every render pass of the world
// at the start position (its sectors stream in only with the first frame
// of play). A lit program serves every set of lights (the sun and the moon,
// the street lamps, the headlight), so lamps coming on later make none.
// What play brings into view later is drawn by stand-ins: a prop of every
// model the city loaded, a stone, a leaf shadow caster and a skid trail in
// those frames, drawn as at night; the traffic and the pedestrians in their
// own passes; and a board of each kind into its own target. The ground of
// a few sectors, its water, a grass tuft and a leaf quad, a board's surface
// before its picture exists, and the fade over the screen are drawn in
// passes of their own too, into the frame that is
// never shown: the whole world frames would draw them into the render
// targets (the environment cube's faces) that play goes on showing.
#include "graphics/D3DRender.h"
#include "graphics/ScreenDraw.h"
#include "objects/WaterCircles.h"
#include "platform/D3D9Gl.h"
#include "roadusers/HumanManager.h"
#include "roadusers/VehicleManager.h"
#include "shell/Game.h"
#include "shell/RenderPasses.h"
#include "world/FieldObjectManager.h"
#include "world/InfoScreenManager.h"
#include "world/Landscape.h"
#include "world/PropManager.h"
#include "world/Sky.h"

namespace {

// Twice: the first draws of a frame meet the states the last one left.
void DrawUnseenFrames(IDirect3DDevice9* device)
{
    for (int frame = 0; frame < 2; ++frame)
        if (SUCCEEDED(device->BeginScene())) {
            g_Game.RenderWorld();
            device->EndScene();
        }
}

// The passes that draw the traffic and the pedestrians, without the rest of
// the world: the sky draws a random number each time it is drawn, and the
// warm-up must not move the game's random sequence.
void DrawStandInPasses(IDirect3DDevice9* device, DWORD fog)
{
    if (FAILED(device->BeginScene()))
        return;
    // In play the ground drawn before them leaves the fog on, the sky off.
    g_D3DRender.SetFogEnable(fog);
    g_VehicleManager.RenderVehicles();
    g_VehicleManager.RenderVehiclesSecondPass();
    g_HumanManager.Render();
    g_VehicleManager.RenderLights();
    g_VehicleManager.RenderShadows();
    g_HumanManager.RenderShadows();
    device->EndScene();
}

// Every car model and both figures, as each comes (fading in) and solid,
// each pass twice so that its first draws meet what its last ones left.
void DrawStandIns(IDirect3DDevice9* device)
{
    for (const float alpha : {0.5f, 1.0f}) {
        g_VehicleManager.ShowTemplates(1, alpha);
        g_HumanManager.ShowFigures(1, alpha);
        for (const DWORD fog : {0u, 1u})
            for (int frame = 0; frame < 2; ++frame)
                DrawStandInPasses(device, fog);
    }
    g_HumanManager.ShowFigures(0, 1.0f);
    g_VehicleManager.ShowTemplates(0, 1.0f);
}

// What play brings into view later, shown in the unseen frames: a prop of
// every model, a stone and a leaf quad among the shadow casters, and a skid
// trail at the point looked at.
void ShowWorldStandIns(int shown, const D3DXVECTOR3& at)
{
    g_PropManager.ShowStandIns(shown);
    g_FieldObjects.ShowStandIns(shown, &at);
    g_WaterCircles.ShowStandInTrail(shown ? &at : nullptr);
}

// The ground in the reflection (clipped at the water), in the cube face,
// in the shadow map (drawn in the caster's grey) and in the main scene with
// the shadow over it, the grass, the leaves and the water, a board's
// surface without its picture at the point, then the fade.
void DrawGroundPasses(IDirect3DDevice9* device, const D3DXVECTOR3& at)
{
    g_WaterPassActive = 1;
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
    g_Landscape.Render();
    g_FieldObjects.RenderTreeBranches();
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    g_WaterPassActive = 0;
    g_CubePassActive = 1;
    g_Landscape.Render();
    g_FieldObjects.RenderTreeBranches();
    g_CubePassActive = 0;
    g_ShadowPassActive = 1;
    g_D3DRender.SetColorStage(0, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTA_TEMP, D3DTA_CURRENT);
    g_Landscape.RenderShadowCasters();
    g_D3DRender.SetColorStage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTA_TEMP, D3DTA_CURRENT);
    g_ShadowPassActive = 0;
    g_Landscape.Render();
    g_Landscape.RenderTerrainShadow();
    g_FieldObjects.RenderGrass();
    g_FieldObjects.RenderTreeBranches();
    g_Landscape.RenderWater();
    g_InfoScreens.DrawStandInSurface(at);
    CScreenDraw::DrawRect(-1.0f, -1.0f, 801.0f, 601.0f, 0, INVALID_TEXTURE_ID);
}

// The sectors around the shadow map's centre (placed by the frames drawn
// before) and the plants at the point looked at, each pass twice; the
// water's animation frame is left where it was.
void DrawGroundStandIns(IDirect3DDevice9* device, const D3DXVECTOR3& shadowCentre, const D3DXVECTOR3& at)
{
    const float waterFrame = g_Landscape.m_fWaterFrame;
    g_Landscape.ShowStandIns(1, shadowCentre);
    g_FieldObjects.ShowPlantStandIns(1, &at);
    if (SUCCEEDED(device->BeginScene())) {
        for (int round = 0; round < 2; ++round)
            DrawGroundPasses(device, at);
        device->EndScene();
    }
    g_FieldObjects.ShowPlantStandIns(0, nullptr);
    g_Landscape.ShowStandIns(0, shadowCentre);
    g_Landscape.m_fWaterFrame = waterFrame;
}

} // namespace

void CGame::WarmUpPrograms()
{
    IDirect3DDevice9* device = g_D3DRender.m_pDevice;
    if (!device || !plat::CompilesPrograms(device) || !m_pCamera)
        return;
    UpdateVisibility(1);
    m_bDrawEveryPass = 1;
    // The motion blur shows only after a hard knock: the unseen frames draw
    // it too, so that its program is ready by then.
    const float blur = g_D3DRender.m_fMotionBlur;
    g_D3DRender.m_fMotionBlur = 1.0f;
    // The street lamps' lights and the pools they cast show only at night:
    // the unseen frames are drawn as at night.
    const float lights = g_Sky.m_fLightsFactor;
    g_Sky.m_fLightsFactor = 1.0f;
    ShowWorldStandIns(1, m_pCamera->m_vTarget);
    DrawUnseenFrames(device);
    ShowWorldStandIns(0, m_pCamera->m_vTarget);
    g_Sky.m_fLightsFactor = lights;
    g_D3DRender.m_fMotionBlur = blur;
    DrawGroundStandIns(device, D3DXVECTOR3(m_vShadowCenter[0], m_vShadowCenter[1], m_vShadowCenter[2]),
                       m_pCamera->m_vTarget);
    DrawStandIns(device);
    if (SUCCEEDED(device->BeginScene())) {
        g_InfoScreens.RenderStandIns();
        device->EndScene();
    }
    m_bDrawEveryPass = 0;
    // The frames are never presented: the next one clears over them.
}
