// The batched passes of the field objects: grass tufts through their
// billboard technique, leaf clusters through the fixed pipeline.
#include "world/FieldObjectManager.h"

#include "graphics/D3DRender.h"
#include "graphics/SceneLights.h"
#include "shell/RenderPasses.h"
#include "shell/VectorHelpers.h"
#include "world/Landscape.h"
#include "world/LandscapeSector.h"

namespace {

// Branches of a sector at or beyond this distance (420) are skipped in every pass.
constexpr float kBranchFar = 600.0f * 0.7f;          // 420
// In the environment cube pass, sectors closer than this (84) are drawn even when their sector is
// not flagged visible.
constexpr float kBranchCubeFar = 600.0f * 0.7f * 0.2f; // 84
// Beyond 210, or in the water pass, branches use the sparsest index buffer and a quarter of the
// triangles.
constexpr float kBranchQuarter = 600.0f * 0.7f * 0.5f; // 210: every fourth quad beyond
// Between 126 and 210 branches use the odd-quad index buffer and half of the triangles.
constexpr float kBranchHalf = 600.0f * 0.7f * 0.3f;    // 126: every second quad beyond
// Only sectors closer than 40 draw their leaves into the shadow casters.
constexpr float kShadowFar = 40.0f;

// Reads the renderer's device on each call; every pass returns early while it is null.
IDirect3DDevice9* Device()
{
    return g_D3DRender.m_pDevice;
}

} // namespace

void CFieldObjectManager::RenderGrass()
{
    if (g_WaterPassActive || g_CubePassActive || !g_D3DRender.m_bShader11 || !Device() || !g_D3DRender.m_pEffect)
        return;
    g_D3DRender.SetTechnique("techDirectVertex");
    ID3DXEffect* effect = g_D3DRender.m_pEffect;
    D3DXMATRIX viewProj;
    effect->SetMatrix("matViewProj", GetViewProjMatrix(&viewProj));
    // Tufts fade out between these distances instead of popping.
    const D3DXVECTOR4 fade(52.5f, 105.0f, 0.0f, 0.0f);
    effect->SetVector("AlphaFactor", &fade);
    g_D3DRender.SetEffectTexture("texBaseMap1", g_D3DRender.GetTexture(m_nGrassTexture));
    g_D3DRender.SetFogEnable(1);
    g_D3DRender.SetZEnable(1);
    g_D3DRender.SetZWriteEnable(1);
    g_D3DRender.SetLighting(0);
    g_D3DRender.SetAlphaBlendEnable(1);
    g_D3DRender.SetBlendMode(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    Device()->SetFVF(GRASS_FVF);
    Device()->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // The count is reset before the loop so that it holds only this frame's records.
    m_nGrassFields[2] = 0;
    for (int i = 0; i < m_nGrassFields[0]; ++i) {
        GrassRecord* record = m_pGrass[0][i];
        const CLandscapeSector* sector = record->pSector;
        // A buffer released by Update for a far sector is made again here once the sector is back
        // within FIELD_GRASS_FAR; a record whose buffer cannot be made is skipped.
        if (!sector || !sector->m_bVisible || sector->m_fDistance >= FIELD_GRASS_FAR || !MakeGrassBuffer(record))
            continue;
        Device()->SetStreamSource(0, record->pVB, 0, sizeof(CGrassVertex));
        Device()->SetIndices(m_pQuadIndices[0]);
        UINT passes = 0;
        effect->Begin(&passes, 0);
        effect->Pass(0);
        // Each tuft is one quad of 4 vertices and 2 triangles: 100 tufts draw 400 vertices and 200
        // triangles through the all-quads index buffer.
        Device()->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, record->nCount * 4, 0, record->nCount * 2);
        effect->End();
        g_D3DRender.AddDrawnFaces(record->nCount * 2);
        ++m_nGrassFields[2];
    }
    if (m_bPlantStandIns) {
        UINT passes = 0;
        effect->Begin(&passes, 0);
        effect->Pass(0);
        DrawStandInGrass();
        effect->End();
    }
    // Alpha test is switched on only for this pass and is turned off again before returning.
    Device()->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
}

// Neighbouring sectors alternate between the two branch atlases.
int CFieldObjectManager::BranchTextureIndex(const CLandscapeSector* sector) const
{
    // The sector centre is measured from the world's corner at minus half the world size, in units
    // of half a sector.
    const CLandscape& land = g_Landscape;
    const int halfSector = land.m_nCellsPerSector / 2;
    // A zero cell size or fewer than two cells per sector would divide by zero, so atlas 0 is
    // used.
    if (land.m_fCellSize <= 0.0f || halfSector <= 0)
        return 0;
    const float half = land.m_fWorldSize / 2;
    // Example: world size 1000, cell size 10, 16 cells per sector (half 8), centre x 40: (500 +
    // 40) / 10 / 8 = 6.75, so a is 6.
    const int a = static_cast<int>((half + sector->m_vCentre.x) / land.m_fCellSize / static_cast<float>(halfSector));
    const int b = static_cast<int>((half + sector->m_vCentre.z) / land.m_fCellSize / static_cast<float>(halfSector));
    // Example: a 6, b 5, 12 sectors per side: 6 + 120 = 126, 126 % 2 = 0, the first atlas.
    const int index = (a + 2 * b * land.m_nSectorsPerSide) % 2;
    // A centre below the world's corner gives a negative remainder, which C++ keeps; -1 becomes 1.
    return index < 0 ? -index : index;
}

// Draws one record's leaf quads, thinned by distance: 800 vertices give 400 triangles near, 200 at
// 150 with odd quads, 100 beyond 210 or in the water pass.
void CFieldObjectManager::DrawBranches(TreeRecord* record, bool water, bool counted)
{
    const float distance = record->pSector->m_fDistance;
    IDirect3DIndexBuffer9* indices = m_pQuadIndices[0];
    UINT triangles = record->nBranchVertices / 2;
    if (distance > kBranchQuarter || water) {
        indices = m_pQuadIndices[2];
        triangles /= 4;
    } else if (distance > kBranchHalf) {
        indices = m_pQuadIndices[1];
        triangles /= 2;
    }
    g_D3DRender.SetMaterial(&m_BranchMaterial);
    Device()->SetStreamSource(0, record->pVB, 0, sizeof(CBranchVertex));
    Device()->SetIndices(indices);
    // Few vertices can round the count down to zero (fewer than 8 in the sparsest case), and the
    // draw is then skipped; the record still counts as drawn.
    if (triangles > 0) {
        Device()->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, record->nBranchVertices, 0, triangles);
        g_D3DRender.AddDrawnFaces(triangles);
    }
    if (counted)
        ++m_nTreeFields[2];
}

// Draws the leaves of all near active tree records with fixed-function lighting; only the main
// scene pass counts the records drawn.
void CFieldObjectManager::RenderTreeBranches()
{
    if (!Device())
        return;
    const bool water = g_WaterPassActive != 0, cube = g_CubePassActive != 0;
    const bool counted = !water && !cube && !g_ShadowPassActive;
    // The branch vertices are already in world space, so the world transform is identity.
    Device()->SetTransform(D3DTS_WORLD, &g_matIdentity);
    g_D3DRender.SetFogEnable(1);
    g_D3DRender.SetZEnable(1);
    g_D3DRender.SetZWriteEnable(1);
    g_D3DRender.SetLighting(1);
    Device()->SetFVF(BRANCH_FVF);
    Device()->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    g_D3DRender.SaveCullMode();
    // Leaf quads must show from both sides, so culling is off and the previous mode is restored at
    // the end.
    g_D3DRender.SetCullMode(D3DCULL_NONE);
    // In the water pass the clip plane is off while the branches draw and is switched back on
    // afterwards.
    if (water)
        Device()->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    if (counted)
        m_nTreeFields[2] = 0;
    for (int i = 0; i < m_nTreeFields[0]; ++i) {
        TreeRecord* record = m_pTrees[0][i];
        CLandscapeSector* sector = record->pSector;
        if (!record->pVB || !sector || sector->m_fDistance >= kBranchFar)
            continue;
        if (!(sector->m_bVisible || (cube && sector->m_fDistance < kBranchCubeFar)))
            continue;
        // Each sector binds its own atlas and light set before its draw.
        g_D3DRender.SetTexture(m_nBranchTextures[BranchTextureIndex(sector)], 0, 0);
        g_SceneLights.ApplyLightSet(&sector->m_LightSet);
        DrawBranches(record, water, counted);
    }
    if (m_bPlantStandIns)
        DrawStandInBranches();
    Device()->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    g_D3DRender.RestoreCullMode();
    if (water)
        Device()->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
}

// Draws the leaves of sectors closer than 40 into the shadow casters without depth test or write,
// always with every quad and no visibility check.
void CFieldObjectManager::RenderShadowCasters()
{
    if (!Device())
        return;
    g_D3DRender.SetZEnable(0);
    g_D3DRender.SetZWriteEnable(0);
    Device()->SetTransform(D3DTS_WORLD, &g_matIdentity);
    Device()->SetFVF(BRANCH_FVF);
    g_D3DRender.SaveCullMode();
    g_D3DRender.SetCullMode(D3DCULL_NONE);
    // The leaves' outline comes from the texture's alpha alone.
    g_D3DRender.SetAlphaStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTA_TEMP);
    // Mip bias is 0 on both stages for the casters and is set back to 2.0 afterwards, together
    // with an unbound texture and modulated alpha.
    g_D3DRender.SetMipLodBias(0.0f, 0);
    g_D3DRender.SetMipLodBias(0.0f, 1);
    for (int i = 0; i < m_nTreeFields[0]; ++i) {
        TreeRecord* record = m_pTrees[0][i];
        const CLandscapeSector* sector = record->pSector;
        if (!record->pVB || !sector || sector->m_fDistance >= kShadowFar)
            continue;
        g_D3DRender.SetTexture(m_nBranchTextures[BranchTextureIndex(sector)], 1, 0);
        Device()->SetStreamSource(0, record->pVB, 0, sizeof(CBranchVertex));
        Device()->SetIndices(m_pQuadIndices[0]);
        const UINT triangles = record->nBranchVertices / 2;
        if (triangles > 0) {
            Device()->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, record->nBranchVertices, 0, triangles);
            g_D3DRender.AddDrawnFaces(triangles);
        }
    }
    if (m_bStandIns)
        DrawStandInShadowCaster();
    g_D3DRender.SetMipLodBias(2.0f, 0);
    g_D3DRender.SetMipLodBias(2.0f, 1);
    g_D3DRender.SetTexture(INVALID_TEXTURE_ID, 0, 0);
    g_D3DRender.SetAlphaStage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTA_TEMP);
    g_D3DRender.RestoreCullMode();
}
