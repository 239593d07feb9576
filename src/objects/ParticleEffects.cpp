/*
 * Keeps three packed particle pools (sparks, dust, flames) and a fixed set of spark emitters.
 * Adding a particle appends it to its pool while room remains. UpdateParticles runs the emitters
 * first, since they can append sparks, and then updates each pool. Each pool update compacts out
 * dead particles and counts the quads written for drawing. Emitters are named by ids that pack
 * slot and generation, so an id stops matching once its slot is freed or taken again. Reset
 * empties pools and emitters but keeps each slot's generations.
 */
#include "objects/ParticleEffects.h"

#include "objects/EffectView.h"
#include "shell/GameTimer.h"

#include <cstring>

namespace {

// Emitter ids: the slot in the low bits, the slot's generation above, kept
// within a positive int.
constexpr int kSlotBits = 7;
// 1 << 24 = 16,777,216 generations. The largest id is (2^24 - 1) << 7 | 127 = 2^31 - 1, which
// still fits a positive int.
constexpr std::uint32_t kGenerationLimit = 1u << (31 - kSlotBits);
// With 128 emitters, id & 127 gives the slot and id >> 7 gives the generation.
static_assert(SPARK_EMITTERS == 1 << kSlotBits, "emitter ids hold the slot in 7 bits");

// Packed pools: the first count entries live. Adding appends; a particle
// that dies during the update is replaced by the last one, which is then
// updated in its place.
template <class Particle, class Step>
void UpdatePacked(Particle* pool, int* count, Step step)
{
    // i is not advanced after a swap, so the particle moved into slot i is updated in the same
    // pass. For example, with count 3, if particle 0 dies, slot 0 takes particle 2, count becomes
    // 2, and slot 0 is stepped again. A particle already dead on entry is removed without being
    // stepped.
    for (int i = 0; i < *count;) {
        if (pool[i].m_bLive)
            step(pool[i]);
        if (pool[i].m_bLive) {
            ++i;
            continue;
        }
        pool[i] = pool[*count - 1];
        --*count;
    }
}

} // namespace

CParticleEffects::CParticleEffects()
    : m_nSparkTexture(INVALID_TEXTURE_ID), m_nDustTexture(INVALID_TEXTURE_ID), m_nFlameTexture(INVALID_TEXTURE_ID),
      m_pSparkBuffer(nullptr), m_pDustBuffer(nullptr), m_pFlameBuffer(nullptr), m_pIndexBuffer(nullptr), m_nSparks(0),
      m_nSparkQuads(0), m_Emitters{}, m_DustList{}, m_nDust(0), m_nDustQuads(0), m_FlameList{}, m_nFlames(0),
      m_nFlameQuads(0)
{
}

void CParticleEffects::Reset()
{
    // Counts and particles go back to defaults. The quad counts are zeroed so nothing from the
    // last game is drawn.
    m_nSparks = m_nDust = m_nFlames = 0;
    m_nSparkQuads = m_nDustQuads = m_nFlameQuads = 0;
    for (CSparkParticle& spark : m_Sparks)
        spark = CSparkParticle();
    for (CDustParticle& dust : m_Dust)
        dust = CDustParticle();
    for (CFlameParticle& flame : m_Flames)
        flame = CFlameParticle();
    // Generations survive a reset, so an id from the last game stays stale.
    for (CSparkEmitter& emitter : m_Emitters) {
        // Both generation values are saved before the emitter is cleared, then written back.
        const std::uint32_t generation = emitter.m_nGeneration, next = emitter.m_nNextGeneration;
        emitter = CSparkEmitter{};
        emitter.m_nGeneration = generation;
        emitter.m_nNextGeneration = next;
    }
    // The dust and flame quad lists are zeroed along with their counts.
    std::memset(m_DustList, 0, sizeof(m_DustList));
    std::memset(m_FlameList, 0, sizeof(m_FlameList));
}

void CParticleEffects::AddSpark(const D3DXVECTOR3* position, const D3DXVECTOR3* velocity, float size, float r,
                                float g, float b, float a, const D3DXMATRIX* owner)
{
    // A full pool drops the new spark without notice; AddDust and AddFlame below behave the same
    // way.
    if (m_nSparks < PARTICLES_PER_POOL)
        m_Sparks[m_nSparks++].Start(position, velocity, size, r, g, b, a, owner);
}

void CParticleEffects::AddDust(const D3DXVECTOR3* position, const D3DXVECTOR3* velocity, float size, float life,
                               float growth, const D3DXCOLOR4* colour)
{
    if (m_nDust < PARTICLES_PER_POOL)
        m_Dust[m_nDust++].Start(position, velocity, size, life, growth, colour);
}

void CParticleEffects::AddFlame(const D3DXVECTOR3* position, const D3DXVECTOR3* velocity, float size, float life,
                                float growth, const D3DXCOLOR4* colour, std::uint32_t hot, CStaticObject* owner)
{
    if (m_nFlames < PARTICLES_PER_POOL)
        m_Flames[m_nFlames++].Start(position, velocity, size, life, growth, colour, hot, owner);
}

int CParticleEffects::AddSparkEmitter(const D3DXVECTOR3* position, const D3DXVECTOR3* velocity, float size, float r,
                                      float g, float b, float a)
{
    for (int slot = 0; slot < SPARK_EMITTERS; ++slot) {
        CSparkEmitter& emitter = m_Emitters[slot];
        if (emitter.m_bActive)
            continue;
        // The first tenant of a slot gets generation 0, so its id is the slot.
        const std::uint32_t generation = emitter.m_nNextGeneration;
        // Generations wrap to 0 after 16,777,216 tenants of one slot. An id that old could then
        // match again.
        emitter.m_nNextGeneration = (generation + 1) % kGenerationLimit;
        emitter.m_bActive = 1;
        emitter.m_vPosition = *position;
        emitter.m_vVelocity = *velocity;
        emitter.m_fSize = size;
        emitter.m_Colour = {r, g, b, a};
        emitter.m_fTimer = 0.0f;
        emitter.m_nGeneration = generation;
        // For example, the third tenant of slot 5 has generation 2, giving the id 2 << 7 | 5 =
        // 261.
        return static_cast<int>(generation << kSlotBits) | slot;
    }
    // -1 when all 128 slots are active; IsSparkEmitterLive rejects any negative id.
    return -1;
}

void CParticleEffects::RemoveSparkEmitter(int id)
{
    // A stale id does nothing, so it cannot switch off the slot's newer tenant.
    if (IsSparkEmitterLive(id))
        m_Emitters[id & (SPARK_EMITTERS - 1)].m_bActive = 0;
}

bool CParticleEffects::IsSparkEmitterLive(int id) const
{
    if (id < 0)
        return false;
    const CSparkEmitter& emitter = m_Emitters[id & (SPARK_EMITTERS - 1)];
    // For id 261: slot 261 & 127 = 5, and the generation is 261 >> 7 = 2, which must equal the
    // slot's stored generation.
    return emitter.m_bActive && emitter.m_nGeneration == static_cast<std::uint32_t>(id) >> kSlotBits;
}

void CParticleEffects::RemoveSparksOf(const D3DXMATRIX* owner)
{
    // Sparks added with a null owner, such as those from emitters, are never removed here.
    if (!owner)
        return;
    for (int i = 0; i < m_nSparks;) {
        if (m_Sparks[i].m_pOwner != owner) {
            ++i;
            continue;
        }
        // The last spark fills the gap and the vacated end entry is killed. i stays put so the
        // moved spark is tested too.
        m_Sparks[i] = m_Sparks[m_nSparks - 1];
        m_Sparks[--m_nSparks].Kill();
    }
}

// An emitter far from the eye is switched off for good; one out of view
// waits with its timer held.
void CParticleEffects::UpdateSparkEmitters(float dt)
{
    for (CSparkEmitter& emitter : m_Emitters) {
        if (!emitter.m_bActive)
            continue;
        // Switching off here also makes the emitter's id stop counting as live.
        if (EffectEyeDistance(&emitter.m_vPosition) > 120.0f) {
            emitter.m_bActive = 0;
            continue;
        }
        // The test sphere has a radius of twice the spark size. An emitter out of view does not
        // advance its timer.
        if (!EffectSphereVisible(&emitter.m_vPosition, 2.0f * emitter.m_fSize))
            continue;
        emitter.m_fTimer += dt;
        if (emitter.m_fTimer >= 0.1f) {
            const D3DXCOLOR4& c = emitter.m_Colour;
            AddSpark(&emitter.m_vPosition, &emitter.m_vVelocity, emitter.m_fSize, c.r, c.g, c.b, c.a, nullptr);
            // The timer is zeroed rather than reduced, so leftover time is lost. A timer of 0.08
            // plus a dt of 0.07 fires once, and the extra 0.05 is dropped; each emitter makes at
            // most one spark per update.
            emitter.m_fTimer = 0.0f;
        }
    }
}

void CParticleEffects::UpdateSparks(CLightVertex* vertices)
{
    std::uint32_t written = 0;
    // written counts vertices written into the caller's buffer; four make one quad.
    UpdatePacked(m_Sparks, &m_nSparks, [&](CSparkParticle& spark) { spark.Update(vertices, &written); });
    m_nSparkQuads = written / 4;
}

void CParticleEffects::UpdateDust()
{
    // Zeroed before the update so the list holds only this frame's quads.
    m_nDustQuads = 0;
    UpdatePacked(m_Dust, &m_nDust, [&](CDustParticle& dust) { dust.Update(m_DustList, &m_nDustQuads); });
}

void CParticleEffects::UpdateFlames()
{
    m_nFlameQuads = 0;
    UpdatePacked(m_Flames, &m_nFlames, [&](CFlameParticle& flame) { flame.Update(m_FlameList, &m_nFlameQuads); });
}

void CParticleEffects::UpdateParticles(CLightVertex* sparks)
{
    // Emitters run first so the sparks they add are updated and counted in this same frame.
    UpdateSparkEmitters(g_GameTimer.m_fDelta);
    UpdateSparks(sparks);
    UpdateDust();
    UpdateFlames();
}
