// Life cycles of the effect pools: filling, refusing, expiring and reusing
// slots, and ids and tickets that outlive what they named.
#include "EffectFixture.h"

#include "objects/BloodEffect.h"
#include "objects/ParticleEffects.h"
#include "objects/WaterCircles.h"

#include <climits>
#include <functional>
#include <memory>

namespace {

// Each test gets its own fresh pools on the heap, freed when the fixture ends, so no pool state
// passes from one test to the next. Frames, kFrame and LookFrom come from the effect world
// fixture.
class EffectPoolsTest : public test::EffectWorldTest {
protected:
    std::unique_ptr<CBloodEffect> blood = std::make_unique<CBloodEffect>();
    std::unique_ptr<CWaterCircles> circles = std::make_unique<CWaterCircles>();
    std::unique_ptr<CParticleEffects> particles = std::make_unique<CParticleEffects>();
};

int LiveDrops(const CBloodEffect& pool)
{
    int n = 0;
    for (const CBloodParticle& drop : pool.m_Particles)
        n += drop.m_bLive ? 1 : 0;
    return n;
}

// Works for any slot array with an m_bActive flag; the count is passed in because only a pointer
// arrives.
template <class Slot>
int Active(const Slot* slots, int count)
{
    int n = 0;
    for (int i = 0; i < count; ++i)
        n += slots[i].m_bActive ? 1 : 0;
    return n;
}

TEST_F(EffectPoolsTest, EachPoolFillsRefusesExpiresAndIsReused)
{
    const D3DXVECTOR3 at(0.0f, 2.0f, 5.0f), still(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    const D3DXCOLOR4 grey{0.5f, 0.5f, 0.5f, 0.5f};
    // One ticket variable serves every skid-trail allocation; each call writes the new holder's
    // ticket into it.
    std::uint32_t ticket = 0;
    struct Case {
        const char* name;
        int capacity;
        std::function<bool()> add; // true when the pool took it
        std::function<int()> live;
        std::function<void()> update;
        float lifetime; // longest life, seconds
    } cases[] = {
        {"blood drops", BLOOD_DROPS, [&] { return blood->Spawn(&at, &up, {0.5f, 0, 0, 1}) != nullptr; },
         [&] { return LiveDrops(*blood); }, [&] { blood->Update(); }, 20.0f},
        {"skid trails", SKID_TRAILS, [&] { return circles->AllocSkidTrail(&ticket) != nullptr; },
         [&] { return Active(circles->m_SkidTrails, SKID_TRAILS); }, [&] { circles->Update(); }, 10.0f},
        {"water rings", WATER_RINGS, [&] { return circles->SpawnRing(&at) != nullptr; },
         [&] { return Active(circles->m_Rings, WATER_RINGS); }, [&] { circles->Update(); }, 4.0f},
        {"sparks", PARTICLES_PER_POOL,
         [&] {
             // The particle pools report nothing when they refuse, so whether a particle was taken
             // is read from the counter, before and after.
             const int before = particles->m_nSparks;
             particles->AddSpark(&at, &up, 0.2f, 1, 1, 1, 1, nullptr);
             return particles->m_nSparks == before + 1;
         },
         [&] { return particles->m_nSparks; }, [&] { particles->Update(); }, 0.6f},
        {"dust", PARTICLES_PER_POOL,
         [&] {
             const int before = particles->m_nDust;
             particles->AddDust(&at, &still, 0.5f, 1.0f, 0.5f, &grey);
             return particles->m_nDust == before + 1;
         },
         [&] { return particles->m_nDust; }, [&] { particles->Update(); }, 1.0f},
        {"flames", PARTICLES_PER_POOL,
         [&] {
             const int before = particles->m_nFlames;
             particles->AddFlame(&at, &up, 0.5f, 1.0f, 0.5f, &grey, 1, nullptr);
             return particles->m_nFlames == before + 1;
         },
         [&] { return particles->m_nFlames; }, [&] { particles->Update(); }, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.capacity; ++i)
            ASSERT_TRUE(c.add()) << i;
        EXPECT_EQ(c.live(), c.capacity);
        EXPECT_FALSE(c.add()) << "a full pool refuses";
        EXPECT_EQ(c.live(), c.capacity);
        // Truncating lifetime/kFrame can drop part of a frame; the two extra updates carry the
        // newest item past its longest life. For example, a lifetime of 0.6 s with frames of 0.25
        // s gives 2 + 2 = 4 updates, or 1.0 s.
        Frames(static_cast<int>(c.lifetime / kFrame) + 2, c.update);
        EXPECT_EQ(c.live(), 0) << "everything expired";
        // One add after expiry shows the pool frees slots rather than only counting down.
        EXPECT_TRUE(c.add()) << "a freed slot is taken again";
        EXPECT_EQ(c.live(), 1);
    }
}

TEST_F(EffectPoolsTest, ResetEmptiesEveryPool)
{
    const D3DXVECTOR3 at(0.0f, 2.0f, 5.0f), up(0.0f, 1.0f, 0.0f);
    const D3DXCOLOR4 grey{0.5f, 0.5f, 0.5f, 0.5f};
    blood->Spawn(&at, &up, {1, 0, 0, 1});
    std::uint32_t ticket = 0;
    circles->AllocSkidTrail(&ticket);
    circles->SpawnRing(&at);
    particles->AddSpark(&at, &up, 0.2f, 1, 1, 1, 1, nullptr);
    particles->AddDust(&at, &up, 0.5f, 1.0f, 0.0f, &grey);
    particles->AddFlame(&at, &up, 0.5f, 1.0f, 0.0f, &grey, 0, nullptr);
    particles->AddSparkEmitter(&at, &up, 0.2f, 1, 1, 1, 1);
    // Reset clears every pool, the spark emitters included, without running any updates.
    blood->Reset();
    circles->Reset();
    particles->Reset();
    EXPECT_EQ(LiveDrops(*blood), 0);
    EXPECT_EQ(Active(circles->m_SkidTrails, SKID_TRAILS) + Active(circles->m_Rings, WATER_RINGS), 0);
    EXPECT_EQ(particles->m_nSparks + particles->m_nDust + particles->m_nFlames, 0);
    EXPECT_EQ(Active(particles->m_Emitters, SPARK_EMITTERS), 0);
}

TEST_F(EffectPoolsTest, FreedSlotsAreReusedLowestFirst)
{
    const D3DXVECTOR3 at(0.0f, 2.0f, 5.0f), up(0.0f, 1.0f, 0.0f);
    for (int i = 0; i < 3; ++i)
        blood->Spawn(&at, &up, {1, 0, 0, 1});
    // Drops 0, 1 and 2 are live; killing 1 leaves a gap below the free slots from 3 up.
    blood->m_Particles[1].Kill();
    // The gap is filled first, and the drop after it goes to slot 3, the lowest free slot left.
    EXPECT_EQ(blood->Spawn(&at, &up, {1, 0, 0, 1}), &blood->m_Particles[1]);
    EXPECT_EQ(blood->Spawn(&at, &up, {1, 0, 0, 1}), &blood->m_Particles[3]);

    circles->SpawnRing(&at);
    circles->SpawnRing(&at);
    // Clearing the flag directly frees ring 0, so the next ring reuses it.
    circles->m_Rings[0].m_bActive = 0;
    EXPECT_EQ(circles->SpawnRing(&at), &circles->m_Rings[0]);
}

// Emitter ids name one emitter: once its slot is taken again the old id is
// stale, and ids never handed out do nothing.
TEST_F(EffectPoolsTest, EmitterIdsActOnlyOnTheEmitterTheyNamed)
{
    const D3DXVECTOR3 at(0.0f, 2.0f, 5.0f), up(0.0f, 1.0f, 0.0f);
    for (int i = 0; i < SPARK_EMITTERS; ++i)
        ASSERT_EQ(particles->AddSparkEmitter(&at, &up, 0.2f, 1, 1, 1, 1), i) << "first ids are the slots";
    // With every emitter slot taken, the add is refused with -1.
    EXPECT_EQ(particles->AddSparkEmitter(&at, &up, 0.2f, 1, 1, 1, 1), -1);
    // Negative ids, ids one past the pool and far beyond, and the int limits, none of them issued,
    // are all ignored.
    for (int id : {-1, -2, INT_MIN, int(SPARK_EMITTERS), SPARK_EMITTERS + 5, 1000, INT_MAX})
        particles->RemoveSparkEmitter(id);
    EXPECT_EQ(Active(particles->m_Emitters, SPARK_EMITTERS), SPARK_EMITTERS) << "no id above was handed out";

    particles->RemoveSparkEmitter(5);
    EXPECT_FALSE(particles->m_Emitters[5].m_bActive);
    // Slot 5 is the only free slot, so it is reused, but the id returned is not 5. An id carries
    // more than its slot, and this keeps the old id from matching.
    const int reused = particles->AddSparkEmitter(&at, &up, 0.2f, 1, 1, 1, 1);
    EXPECT_NE(reused, 5);
    EXPECT_TRUE(particles->m_Emitters[5].m_bActive) << "slot 5 taken again";
    particles->RemoveSparkEmitter(5);
    EXPECT_TRUE(particles->m_Emitters[5].m_bActive) << "the stale id removed nothing";
    particles->RemoveSparkEmitter(reused);
    EXPECT_FALSE(particles->m_Emitters[5].m_bActive);

    // After Reset the first add again takes slot 0, but under a new id, so the 0 issued before the
    // reset no longer names it.
    particles->Reset();
    const int afterReset = particles->AddSparkEmitter(&at, &up, 0.2f, 1, 1, 1, 1);
    particles->RemoveSparkEmitter(0);
    EXPECT_TRUE(particles->m_Emitters[0].m_bActive) << "an id from before the reset is stale";
    particles->RemoveSparkEmitter(afterReset);
    EXPECT_FALSE(particles->m_Emitters[0].m_bActive);
}

TEST_F(EffectPoolsTest, EmittersThrowSparksInViewAndSwitchOffFarAway)
{
    const D3DXVECTOR3 near(0.0f, 1.0f, 5.0f), far(0.0f, 1.0f, 105.0f), behind(0.0f, 1.0f, -30.0f);
    const D3DXVECTOR3 still(0.0f, 0.0f, 0.0f);
    // The emitters stand ahead of, behind and far ahead of the fixture's camera, and do not move.
    const int inView = particles->AddSparkEmitter(&near, &still, 0.2f, 1, 1, 1, 1);
    const int outOfView = particles->AddSparkEmitter(&behind, &still, 0.2f, 1, 1, 1, 1);
    const int distant = particles->AddSparkEmitter(&far, &still, 0.2f, 1, 1, 1, 1);
    Frames(6, [&] { particles->Update(); });
    EXPECT_EQ(particles->m_nSparks, 2) << "one spark per 0.1 s from each emitter in view";
    // An emitter out of view keeps its timer at zero instead of building up sparks to throw later.
    EXPECT_FLOAT_EQ(particles->m_Emitters[outOfView].m_fTimer, 0.0f) << "out of view the timer waits";

    LookFrom(D3DXVECTOR3(0.0f, 1.0f, -10.0f - 6.0f)); // the distant emitter is now 121 away
    particles->Update();
    EXPECT_FALSE(particles->m_Emitters[distant].m_bActive);
    // Bringing the camera back beside the distant emitter does not bring it back on.
    LookFrom(D3DXVECTOR3(0.0f, 1.0f, 100.0f));
    Frames(10, [&] { particles->Update(); });
    EXPECT_FALSE(particles->m_Emitters[distant].m_bActive) << "switched off for good";
    EXPECT_TRUE(particles->m_Emitters[inView].m_bActive);
}

// A wheel's strip is freed by age whoever holds it; the old holder's ticket
// then lays nothing, not even once another wheel has taken the strip.
TEST_F(EffectPoolsTest, SkidTrailTicketsStopAnOldHolder)
{
    std::uint32_t first = 0, second = 0, other = 0;
    // Each allocation returns a strip and writes a new ticket for its holder.
    CSkidTrail* trail = circles->AllocSkidTrail(&first);
    ASSERT_NE(trail, nullptr);
    CSkidTrail* neighbour = circles->AllocSkidTrail(&other);
    EXPECT_NE(neighbour, trail) << "two wheels never share a strip";
    D3DXVECTOR3 point(0.0f, 3.0f, 0.0f);
    // AddPoint returns 1 only when the ticket is the strip's current one, and 0 for any other.
    EXPECT_EQ(trail->AddPoint(&point, 1.0f, first), 1);
    EXPECT_EQ(trail->AddPoint(&point, 1.0f, other), 0) << "another wheel's ticket";

    // Ten seconds is the skid trails' longest life, as in the pool case above, so the strip
    // expires whether or not its holder is done.
    Frames(static_cast<int>(10.0f / kFrame) + 2, [&] { circles->Update(); });
    EXPECT_FALSE(trail->m_bActive);
    EXPECT_EQ(trail->AddPoint(&point, 1.0f, first), 0) << "freed by age";
    EXPECT_EQ(trail->m_nPoints, 0u);

    // The freed strip is the lowest free one again, and its new ticket differs from the old one,
    // so the old wheel cannot write into it.
    EXPECT_EQ(circles->AllocSkidTrail(&second), trail) << "the same strip, for a new wheel";
    EXPECT_NE(second, first);
    EXPECT_EQ(trail->AddPoint(&point, 1.0f, first), 0);
    EXPECT_EQ(trail->m_nPoints, 0u) << "the old wheel writes nothing into the new wheel's strip";
    EXPECT_EQ(trail->AddPoint(&point, 1.0f, second), 1);
    EXPECT_EQ(trail->AddPoint(&point, 1.0f, 0), 0) << "0 is never a ticket";

    // A strip of one point is freed as its holder lets it go, and only then.
    trail->LetGo(first);
    // A stale ticket and 0 both let go of nothing.
    trail->LetGo(0);
    EXPECT_TRUE(trail->m_bActive) << "the old wheel lets go of nothing: the strip is the new wheel's";
    // The holder's own ticket frees the strip at once, even with only one point in it.
    trail->LetGo(second);
    EXPECT_FALSE(trail->m_bActive);
    EXPECT_EQ(circles->AllocSkidTrail(&second), trail) << "free for the next skid at once";
}

TEST_F(EffectPoolsTest, SparksOfAnOwnerGoWithIt)
{
    D3DXMATRIX car, otherCar;
    D3DXMatrixTranslation(&car, 0.0f, 1.0f, 5.0f);
    D3DXMatrixTranslation(&otherCar, 2.0f, 1.0f, 5.0f);
    const D3DXVECTOR3 offset(1.0f, 0.0f, 0.0f);
    // Two sparks ride on the first car, one on the other car and one has no owner.
    const D3DXMATRIX* owners[] = {&car, &otherCar, nullptr, &car};
    for (const D3DXMATRIX* owner : owners)
        particles->AddSpark(&offset, &offset, 0.2f, 1, 1, 1, 1, owner);
    // A null owner removes nothing, not even the spark that has no owner.
    particles->RemoveSparksOf(nullptr);
    EXPECT_EQ(particles->m_nSparks, 4) << "an owner with no sparks changes nothing";
    // Only the first car's two sparks go. The two that stay may have moved in the array, so the
    // one riding the other car is found by its owner.
    particles->RemoveSparksOf(&car);
    ASSERT_EQ(particles->m_nSparks, 2);
    for (int i = 0; i < particles->m_nSparks; ++i)
        EXPECT_NE(particles->m_Sparks[i].m_pOwner, &car);

    // A spark rides on its owner's matrix, at its offset.
    particles->Update();
    const CSparkParticle& riding =
        particles->m_Sparks[0].m_pOwner == &otherCar ? particles->m_Sparks[0] : particles->m_Sparks[1];
    // The position is the owner's translation plus the offset: 2 + 1 = 3.
    EXPECT_FLOAT_EQ(riding.m_vPosition.x, 3.0f);
    // Moving the owner's matrix to 10 moves the spark to 11 at the next update, so the owner's
    // matrix is read again on every update.
    D3DXMatrixTranslation(&otherCar, 10.0f, 1.0f, 5.0f);
    particles->Update();
    EXPECT_FLOAT_EQ(riding.m_vPosition.x, 11.0f);
}

} // namespace
