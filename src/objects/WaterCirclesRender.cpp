/*
 * Draws the cars' ground decoration from the pools in CWaterCircles: skid strips as triangle
 * strips and water rings as additive quads. Both draw calls first set the same fixed-function
 * states, then skip inactive or off-screen entries, testing each against a bounding sphere.
 * ShowStandInTrail lays and removes a two-point strip in the last slot, for the loading's warm-up.
 */
#include "objects/WaterCircles.h"

#include "graphics/D3DRender.h"
#include "objects/EffectView.h"
#include "shell/VectorHelpers.h"

// Ground and water decoration: unfogged, depth-tested, never hiding what is
// drawn after it, at the world origin.
static void SetDecorationStates()
{
    g_D3DRender.SetFogEnable(0);
    g_D3DRender.SetZEnable(1);
    g_D3DRender.SetZWriteEnable(0);
    g_D3DRender.SetLighting(0);
    g_D3DRender.m_pDevice->SetFVF(EFFECT_VERTEX_FVF);
    g_D3DRender.m_pDevice->SetTransform(D3DTS_WORLD, &g_matIdentity);
}

// The sphere round a strip: centred on its left edge, reaching its first vertex.
static bool TrailVisible(const CSkidTrail& trail)
{
    D3DXVECTOR3 centre(0.0f, 0.0f, 0.0f);
    for (std::uint32_t i = 0; i < trail.m_nPoints; ++i)
        centre += VertexPosition(trail.m_Vertices[2 * i]);
    // Callers reach this only with at least two points, so the division never sees zero.
    centre = centre / static_cast<float>(trail.m_nPoints);
    const D3DXVECTOR3 first = VertexPosition(trail.m_Vertices[0]);
    return EffectSphereVisible(&centre, Vec3Distance(&centre, &first));
}

void CWaterCircles::ShowStandInTrail(const D3DXVECTOR3* at)
{
    CSkidTrail& trail = m_SkidTrails[SKID_TRAILS - 1];
    if (!at) {
        // A strip that a wheel has taken since (non-zero ticket) is left to its holder.
        if (trail.m_nTicket == 0)
            trail.Clear();
        return;
    }
    // A slot already in use is never written over.
    if (trail.m_bActive)
        return;
    const D3DXVECTOR3 side(0.1f, 0.0f, 0.0f), ahead(0.0f, 0.0f, 1.0f);
    SetEffectVertex(&trail.m_Vertices[0], *at - side, 0, 0.0f, 0.0f);
    SetEffectVertex(&trail.m_Vertices[1], *at + side, 0, 0.0f, 0.0f);
    // The first pair stays transparent and the second is dark, so the strip fades in along its
    // one-unit length.
    SetEffectVertex(&trail.m_Vertices[2], *at + ahead - side, 0x40000000u, 0.0f, 0.0f);
    SetEffectVertex(&trail.m_Vertices[3], *at + ahead + side, 0x40000000u, 0.0f, 0.0f);
    // The ticket stays 0, so the null call can later clear it.
    trail.m_nPoints = 2;
    trail.m_bActive = 1;
}

void CWaterCircles::RenderSkidTrails()
{
    if (!g_D3DRender.m_pDevice)
        return;
    SetDecorationStates();
    g_D3DRender.SetTexture(INVALID_TEXTURE_ID, 1, 0, 0);
    for (const CSkidTrail& trail : m_SkidTrails) {
        if (!trail.m_bActive || trail.m_nPoints < 2 || !TrailVisible(trail))
            continue;
        // n points give 2n vertices and 2n − 2 triangles: 5 points draw 8 triangles.
        g_D3DRender.m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2 * trail.m_nPoints - 2, trail.m_Vertices,
                                               sizeof(CEffectVertex));
    }
}

// Light rings added onto the water.
void CWaterCircles::RenderRings()
{
    if (!g_D3DRender.m_pDevice)
        return;
    SetDecorationStates();
    g_D3DRender.SetTexture(m_nRingTexture, 1, 0, 0);
    // Additive blending: the rings only brighten the water beneath them.
    g_D3DRender.SetBlendMode(D3DBLEND_ONE, D3DBLEND_ONE);
    for (const CWaterRing& ring : m_Rings) {
        if (!ring.m_bActive || !EffectSphereVisible(&ring.m_vPosition, ring.m_fRadius))
            continue;
        g_D3DRender.m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, ring.m_Vertices, sizeof(CEffectVertex));
    }
}
