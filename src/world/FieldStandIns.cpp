// The field objects' stand-ins for the loading's program warm-up: the
// sectors place their grass, stones and trees only once play streams them
// in, and the first tuft, stone or leaves drawn, in the shadow pass too,
// would make their programs then.
#include "world/FieldObjectManager.h"

#include "graphics/D3DRender.h"
#include "graphics/SceneLights.h"
#include "shell/OwnGenerator.h"

void CFieldObjectManager::ShowStandIns(int shown, const D3DXVECTOR3* at)
{
    m_bStandIns = shown;
    if (m_pStandInStone) {
        m_pStandInStone->Release();
        delete m_pStandInStone;
        m_pStandInStone = nullptr;
    }
    // The stone's description and its turn draw random numbers: from a
    // generator of its own, or not at all.
    if (!shown || !at || !kOwnGenerators)
        return;
    std::int32_t state[OWN_GENERATOR_STATE_WORDS] = {};
    InitOwnGenerator(state);
    const OwnGenerator own(state);
    auto* stone = new CStoneObject;
    if (!stone->Load(1, 1, at)) {
        stone->Release();
        delete stone;
        return;
    }
    stone->m_bVisible = 1;
    stone->m_fCameraDistance = 0.0f;
    m_pStandInStone = stone;
}

void CFieldObjectManager::RenderStandInStone()
{
    if (m_pStandInStone)
        m_pStandInStone->Render(0);
}

// One leaf quad with the states the casters drew with, the first atlas bound.
void CFieldObjectManager::DrawStandInShadowCaster()
{
    IDirect3DDevice9* device = g_D3DRender.m_pDevice;
    if (!device)
        return;
    const CBranchVertex quad[4] = {{0, 0, 0, 0, 1, 0, 0, 0},
                                   {0.1f, 0, 0, 0, 1, 0, 1, 0},
                                   {0, 0.1f, 0, 0, 1, 0, 0, 1},
                                   {0.1f, 0.1f, 0, 0, 1, 0, 1, 1}};
    g_D3DRender.SetTexture(m_nBranchTextures[0], 1, 0);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(CBranchVertex));
}

void CFieldObjectManager::ShowPlantStandIns(int shown, const D3DXVECTOR3* at)
{
    m_bPlantStandIns = shown && at ? 1 : 0;
    if (at)
        m_vPlantStandIn = *at;
}

// One tuft standing at the point, in the pass the grass pass has begun.
void CFieldObjectManager::DrawStandInGrass()
{
    CGrassObject tuft{};
    tuft.m_vBase = m_vPlantStandIn;
    tuft.m_fHalfWidth = 0.75f;
    tuft.m_fHeight = 1.5f;
    tuft.m_nColor = 0xFF40A040u;
    CGrassVertex quad[4];
    tuft.Vertices(quad);
    g_D3DRender.m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(CGrassVertex));
}

// One leaf quad at the point with the states the branches drew with.
void CFieldObjectManager::DrawStandInBranches()
{
    const D3DXVECTOR3& p = m_vPlantStandIn;
    const CBranchVertex quad[4] = {{p.x, p.y, p.z, 0, 1, 0, 0, 0},
                                   {p.x + 1.0f, p.y, p.z, 0, 1, 0, 1, 0},
                                   {p.x, p.y + 1.0f, p.z, 0, 1, 0, 0, 1},
                                   {p.x + 1.0f, p.y + 1.0f, p.z, 0, 1, 0, 1, 1}};
    g_D3DRender.SetTexture(m_nBranchTextures[0], 0, 0);
    g_SceneLights.ApplyLightSet(nullptr);
    g_D3DRender.SetMaterial(&m_BranchMaterial);
    g_D3DRender.m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(CBranchVertex));
}
