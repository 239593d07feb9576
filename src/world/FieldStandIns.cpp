// The field objects' stand-ins for the loading's program warm-up: the
// sectors place their stones and trees only once play streams them in, and
// the first stone drawn, or the first leaves in the shadow pass, would make
// their programs then.
#include "world/FieldObjectManager.h"

#include "graphics/D3DRender.h"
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
