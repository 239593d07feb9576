// Contact damage: the impact strength, the dent pass on a small body, the
// filters, the player's statistics, lamps, repair and random damage.
#include "vehicle_fixture.h"

#include "game/CityLogic.h"
#include "game/GameInterface.h"
#include "game/MessageIds.h"
#include "game/PlayerStats.h"
#include "objects/DirectLightsEffect.h"
#include "objects/ParticleEffects.h"
#include "roadusers/Human.h"
#include "shell/GameTimer.h"
#include "shell/Keywords.h"
#include "world/Landscape.h"
#include "world/Prop.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

using test::VehicleTest;

// Fixture for the contact-damage tests; it clears the global player statistics, sparks, message
// box, scene object and race flag around each test, so one test's counts never leak into the next.
class DamageTest : public VehicleTest {
protected:
    void SetUp() override
    {
        VehicleTest::SetUp();
        // The statistics start at zero, so each test can expect exact counts and totals.
        std::memset(&g_PlayerStats, 0, sizeof(g_PlayerStats));
        g_ParticleEffects.Reset();
        // A fixed game time gives the repeat-window checks a known starting point.
        g_GameTimer.m_fGameTime = 100000.0;
        // Every test stands at the same game time: a message another test
        // showed there would still be within its ration. A box another test
        // left open would turn a new message away, so it closes first.
        g_GameInterface.ResetMessageHistory();
        g_GameInterface.ShowMessage(-1, 0.0f, nullptr, 0.0f);
        // No scene object by default; only the bridge test sets one.
        g_CityLogic.m_pObject = nullptr;
        // The wall is the plain static obstacle: a hit on it dents, while bridges, scene objects
        // and the landscape only spark.
        m_wall.m_nType = GTYPE_STATIC;
        m_wall.m_nClass = GCLASS_STATIC;
    }
    void TearDown() override
    {
        // The player pointer, scene object and race flag are cleared before the base teardown, so
        // the next test never sees this test's player car.
        g_pPlayerVehicle = nullptr;
        g_CityLogic.m_pObject = nullptr;
        g_VehicleManager.m_bRaceRunning = 0;
        g_ParticleEffects.Reset();
        g_GameInterface.ShowMessage(-1, 0.0f, nullptr, 0.0f);
        std::memset(&g_PlayerStats, 0, sizeof(g_PlayerStats));
        VehicleTest::TearDown();
    }
    // The player's sample car, heavy enough to count, 20 m/s head-on.
    CVehicle* Player()
    {
        CVehicle* car = Spawned(VEHICLE_PLAYER);
        g_pPlayerVehicle = car;
        // The control mode, mass and top-speed figure are set for every player car, so the
        // statistics tests see the same strength for the same hit.
        car->m_nControlMode = 2;
        car->m_fMass = 1000.0f;
        car->m_fTopSpeedFigure = 150.0f;
        car->m_vLinearVelocity = D3DXVECTOR3(0.0f, 0.0f, 20.0f);
        return car;
    }

    CStaticObject m_wall;
    const D3DXVECTOR3 m_front{0.0f, 0.5f, 2.0f};
    const D3DXVECTOR3 m_back{0.0f, 0.0f, -1.0f}; // the normal of a hit on the front
};

// Each case puts the same car against the front-hit normal m_back with one mass, velocity and
// other object, and checks the strength. The head-on and very-fast cases expect 20/30 and 1.0: at
// 60 m/s the strength is held at 1. Zero or negative mass must give 0, not a division result.
TEST_F(DamageTest, StrengthFromVelocityNormalAndMasses)
{
    CStaticObject heavy;
    heavy.m_fMass = 4000.0f;
    CVehicle* other = Spawned(VEHICLE_TRAFFIC);
    other->m_fMass = 1000.0f;
    other->m_fTopSpeedFigure = 100.0f; // counts as 120
    const struct {
        const char* name;
        float mass;
        D3DXVECTOR3 velocity;
        const CStaticObject* other;
        float expected;
    } cases[] = {
        {"head-on", 1000.0f, {0, 0, 20}, nullptr, 20.0f / 30.0f},
        {"grazing", 1000.0f, {20, 0, 0}, nullptr, std::sqrt(2.0f) / 2.0f * 20.0f / 30.0f},
        {"moving away", 1000.0f, {0, 0, -20}, nullptr, 0.0f},
        {"standing", 1000.0f, {0, 0, 0}, nullptr, 0.0f},
        {"very fast", 1000.0f, {0, 0, 60}, nullptr, 1.0f},
        {"a massless object counts as none", 1000.0f, {0, 0, 20}, &m_wall, 20.0f / 30.0f},
        {"a heavy prop hits harder", 1000.0f, {0, 0, 10}, &heavy, 10.0f / 30.0f * 2.0f},
        {"car against car", 1000.0f, {0, 0, 20}, other, 10.0f / 27.0f},
        {"no mass: no strength", 0.0f, {0, 0, 20}, nullptr, 0.0f},
        {"negative mass: no strength", -5.0f, {0, 0, 20}, &heavy, 0.0f},
    };
    // One traffic car is reused; its mass and velocity are overwritten by every case before the
    // call.
    CVehicle* car = Spawned(VEHICLE_TRAFFIC);
    car->m_fTopSpeedFigure = 150.0f;
    for (const auto& c : cases) {
        car->m_fMass = c.mass;
        car->m_vLinearVelocity = c.velocity;
        const float s = car->ImpactStrength(&m_back, c.other);
        // The finiteness check catches NaN or infinity from the zero- and negative-mass cases
        // before the value is compared.
        EXPECT_TRUE(std::isfinite(s)) << c.name;
        EXPECT_NEAR(s, c.expected, 1e-5f) << c.name;
    }
}

// A 15-vertex body, three vertices per part group, on the test device.
struct SmallBody {
    // One deform record's test inputs: the base position, the dent already applied (1 means full),
    // and up to four twin vertex indices that must share its position.
    struct Vertex {
        D3DXVECTOR3 base;
        float amount;
        std::uint8_t twins;
        std::uint16_t twin[4];
    };
    // Builds a 15-vertex body buffer and matching deform records on the car, and splits the
    // vertices into five part groups of three. The car's body buffer and record pointers are
    // overwritten, and the destructor frees them again.
    explicit SmallBody(CVehicle* owner, const Vertex (&v)[15]) : car(owner)
    {
        // The buffer lives in system memory so the constructor can lock it and write the vertices
        // directly.
        EXPECT_EQ(g_D3DRender.m_pDevice->CreateVertexBuffer(15 * VEHICLE_BODY_VERTEX_SIZE, 0, 0, D3DPOOL_SYSTEMMEM,
                                                            &car->m_pBodyVB, nullptr),
                  D3D_OK);
        // The records belong to this object and are freed with delete[] in the destructor.
        car->m_pDeform = new DeformRecord[15];
        car->m_nBodyVertices = 15;
        void* data = nullptr;
        car->m_pBodyVB->Lock(0, 0, &data, 0);
        auto* bytes = static_cast<std::uint8_t*>(data);
        for (int i = 0; i < 15; ++i) {
            DeformRecord& r = car->m_pDeform[i];
            r.vBase = v[i].base;
            // The dented target is half the base, so a dent of amount a should draw the vertex at
            // base x (1 - 0.5 a); the dent test checks exactly that.
            r.vDented = v[i].base * 0.5f;
            r.fAmount = v[i].amount;
            r.nTwins = v[i].twins;
            std::memcpy(r.Twins, v[i].twin, sizeof(r.Twins));
            // Where the vertex is drawn now: a fully dented one far from its base.
            const D3DXVECTOR3 at = v[i].amount >= 1.0f ? D3DXVECTOR3(9, 9, 9) : v[i].base;
            // The position is written at byte 0 of each vertex.
            std::memcpy(bytes + i * VEHICLE_BODY_VERTEX_SIZE, &at, sizeof(at));
            const std::uint32_t colour = 0x12345678u;
            // The colour sits at byte 24. Its top byte 0x12 marks an alpha the dent pass did not
            // write.
            std::memcpy(bytes + i * VEHICLE_BODY_VERTEX_SIZE + 24, &colour, sizeof(colour));
        }
        car->m_pBodyVB->Unlock();
        // Group g covers vertices 3g to 3g+2, so group 0 is vertices 0 to 2 and group 4 is
        // vertices 12 to 14.
        for (int g = 0; g < 5; ++g) {
            car->m_PartFirstVertex[g] = 3 * g;
            car->m_PartVertexCount[g] = 3;
        }
    }
    // Puts the car back to having no body, so its own destruction sees no buffer or records.
    ~SmallBody()
    {
        car->m_pBodyVB->Release();
        car->m_pBodyVB = nullptr;
        delete[] car->m_pDeform;
        car->m_pDeform = nullptr;
        car->m_nBodyVertices = 0;
    }
    CVehicle* car;
};

// Turns a 0..1 value into an alpha byte, rounded to the nearest: Alpha(0.3125) is 79.69 + 0.5,
// giving 80.
std::uint32_t Alpha(float a)
{
    return static_cast<std::uint32_t>(a * 255.0f + 0.5f);
}

TEST_F(DamageTest, DentPassMovesEachPointOnceByGroup)
{
    // A bare local vehicle, not a spawned one, so only the small body's fifteen vertices take
    // part.
    CVehicle car;
    car.m_nKind = VEHICLE_TRAFFIC;
    const SmallBody::Vertex v[15] = {
        /* 0 */ {{0.5f, 0, 0}, 0, 2, {3, 12}}, // twins in groups 1 and 4, at their first index
        /* 1 */ {{0, 1.0f, 0}, 0, 0, {}},      // on the radius: untouched
        /* 2 */ {{0, 0.95f, 0}, 0, 0, {}},     // high up: doubled
        /* 3 */ {{0.5f, 0, 0}, 0, 0, {}},
        /* 4 */ {{0, 0.2f, 0}, 1.0f, 0, {}}, // fully dented: never moves
        /* 5 */ {{2, 0, 0}, 0, 0, {}},
        /* 6 */ {{0, 0.7f, 0}, 0, 0, {}},
        /* 7 */ {{0.1f, 0, 0}, 0, 1, {200}}, // a twin past the body is skipped
        /* 8 */ {{2, 0, 0}, 0, 0, {}},
        /* 9 */ {{0, 0, 0.3f}, 0, 0, {}},
        /* 10 */ {{2, 0, 0}, 0, 0, {}},
        /* 11 */ {{2, 0, 0}, 0, 0, {}},
        /* 12 */ {{0.5f, 0, 0}, 0, 0, {}},
        /* 13 */ {{0, 0, 0.2f}, 0, 9, {14, 14, 14, 14}}, // more than four twins count as four
        /* 14 */ {{0, 0, 0.2f}, 0, 0, {}},
    };
    SmallBody body(&car, v);
    const D3DXVECTOR3 point(0, 0, 0), normal(0, 1, 0);
    // Vertex 0, 0.5 from the point, gets (1 - 0.5) x 0.5 x 1.25 = 0.3125. Vertex 6, 0.7 away, gets
    // 0.3 x 0.625 = 0.1875, raised by 1.5 for its height to 0.28125.
    car.ApplyCollisionDamage(&point, &normal, &m_wall, 0.5f); // radius 1.0

    // (1 - d / r) x 0.5 x 1.25 x h, h from the height, at most 1.
    const float expected[15] = {0.3125f, 0, 0.0625f, 0.3125f, 1.0f, 0,      0.28125f, 0.5625f,
                                0,       0.4375f,    0,       0,   0.3125f, 0.5f,     0.5f};
    // Alpha by group: 0 the dent, 1 kept, 2 and 4 fading, 3 at once.
    const std::uint32_t alpha[15] = {
        Alpha(0.3125f), 0, Alpha(0.0625f), 0x12, 0x12, 0x12, Alpha(1 - 0.140625f), Alpha(1 - 0.28125f), 0,
        255, 0, 0, Alpha(1 - 0.15625f), Alpha(0.75f), Alpha(0.75f)};
    for (int i = 0; i < 15; ++i) {
        EXPECT_FLOAT_EQ(car.m_pDeform[i].fAmount, expected[i]) << i;
        const D3DXVECTOR3 at = BodyVertex(&car, i);
        const std::uint32_t colour = BodyColour(&car, i);
        // A vertex on or beyond the radius keeps both its position and the marker colour.
        if (expected[i] == 0.0f) {
            EXPECT_EQ(at, v[i].base) << i;
            EXPECT_EQ(colour, 0x12345678u) << i;
            continue;
        }
        // Vertex 4 was already fully dented. It keeps its drawn position (9,9,9) and colour even
        // though its amount is 1.
        if (i == 4) {
            EXPECT_EQ(at, D3DXVECTOR3(9, 9, 9));
            EXPECT_EQ(colour, 0x12345678u);
            continue;
        }
        // The expected drawn position lies on the line from base toward the half-size dented
        // target.
        const D3DXVECTOR3 dented = v[i].base * (1.0f - 0.5f * expected[i]);
        // The test allows each coordinate to lie up to 0.0375 from that line.
        const float noise = 0.1f * 0.5f * 0.75f;
        EXPECT_NEAR(at.x, dented.x, noise) << i;
        EXPECT_NEAR(at.y, dented.y, noise) << i;
        EXPECT_NEAR(at.z, dented.z, noise) << i;
        // The alpha follows the group table: vertex 7 in group 2 fades to 1 - 0.5625 / 2 =
        // 0.71875, while group 1's vertex 3 keeps 0x12 despite its 0.3125 dent.
        EXPECT_EQ(colour >> 24, alpha[i]) << i;
        // Wherever the pass wrote an alpha, the colour bits below it are expected to be white.
        if (alpha[i] != 0x12) {
            EXPECT_EQ(colour & 0xFFFFFFu, 0xFFFFFFu) << i;
        }
    }
    // Vertices 3 and 12 are vertex 0's twins and take its exact position. Vertex 14 matches vertex
    // 13 even though 13 lists nine twins, all of them 14.
    EXPECT_EQ(BodyVertex(&car, 3), BodyVertex(&car, 0)) << "twins share the position";
    EXPECT_EQ(BodyVertex(&car, 12), BodyVertex(&car, 0));
    EXPECT_EQ(BodyVertex(&car, 14), BodyVertex(&car, 13));
    // The mean is the sum of amounts over all 15 vertices: three twins at 0.3125, vertex 4 at 1,
    // and 13 and 14 at 0.5 each.
    EXPECT_NEAR(car.GetMeanDeformation(), (0.3125f * 3 + 0.0625f + 1 + 0.28125f + 0.5625f + 0.4375f + 1) / 15, 1e-6f);

    // Repair 0 changes nothing; 1 puts every vertex back.
    const D3DXVECTOR3 before = BodyVertex(&car, 0);
    // A repair share of 0 must leave both positions and amounts as they were.
    car.RepairBody(0.0f);
    EXPECT_EQ(BodyVertex(&car, 0), before);
    EXPECT_FLOAT_EQ(car.m_pDeform[0].fAmount, 0.3125f);
    // A full repair clears every amount and draws every vertex at its base, including vertex 4
    // from (9,9,9).
    car.RepairBody(1.0f);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(car.m_pDeform[i].fAmount, 0.0f) << i;
        const D3DXVECTOR3 at = BodyVertex(&car, i);
        EXPECT_NEAR(Vec3Distance(&v[i].base, &at), 0.0f, 1e-5f) << i;
    }
    EXPECT_EQ(car.GetMeanDeformation(), 0.0f);
}

TEST_F(DamageTest, WeakLandscapeHitsOnlySparkOnARoad)
{
    CVehicle* car = Spawned(VEHICLE_TRAFFIC);
    car->m_fMass = 1000.0f;
    car->m_fTopSpeedFigure = 150.0f;
    // 5.5 m/s against the 150 top-speed figure gives 5.5 / 30, about 0.18.
    car->m_vLinearVelocity = D3DXVECTOR3(0, 0, 5.5f); // 0.18, halved below 0.1
    const struct {
        float road;
        int sparks;
    } cases[] = {{0.6f, 1}, {0.4f, 0}};
    for (const auto& c : cases) {
        g_ParticleEffects.Reset();
        car->m_fRoadFactor = c.road;
        // Each hit comes a second after the previous one, well past the eighth-of-a-second repeat
        // window.
        g_GameTimer.m_fGameTime += 1000.0;
        car->ApplyCollisionDamage(&m_front, &m_back, nullptr, 0.0f);
        EXPECT_EQ(g_ParticleEffects.m_nSparks, c.sparks) << c.road;
        // A weak landscape hit neither dents nor stamps an impact sound.
        EXPECT_EQ(car->GetMeanDeformation(), 0.0f);
        EXPECT_EQ(car->m_nImpactSoundStamp, 0);
    }
    // The landscape's own pointer counts as no object.
    g_ParticleEffects.Reset();
    car->m_fRoadFactor = 0.6f;
    g_GameTimer.m_fGameTime += 1000.0;
    // Passing the landscape object itself must behave like passing no object: a spark and no
    // recorded last contact.
    car->ApplyCollisionDamage(&m_front, &m_back, &g_Landscape, 0.0f);
    EXPECT_EQ(g_ParticleEffects.m_nSparks, 1);
    EXPECT_EQ(car->m_pLastContact, nullptr);
}

TEST_F(DamageTest, SameObjectWithinAnEighthOfASecondCountsOnce)
{
    CVehicle* car = Player();
    CVehicle* a = Spawned(VEHICLE_TRAFFIC);
    CVehicle* b = Spawned(VEHICLE_TRAFFIC);
    const struct {
        double atMs;
        CVehicle* other;
        int incidents;
    } hits[] = {{0, a, 1}, {50, a, 1}, {60, b, 2}, {100, a, 3}, {150, a, 3}, {300, a, 4}};
    const double start = g_GameTimer.m_fGameTime;
    float mean = 0.0f;
    for (const auto& h : hits) {
        g_GameTimer.m_fGameTime = start + h.atMs;
        car->ApplyCollisionDamage(&m_front, &m_back, h.other, 0.0f);
        EXPECT_EQ(g_PlayerStats.m_nRoadIncidents, h.incidents) << h.atMs;
        const float now = car->GetMeanDeformation();
        // The body dents exactly on the hits that count; the dropped repeats leave the mean as it
        // was.
        EXPECT_EQ(now > mean, h.incidents > 0 && h.atMs != 50 && h.atMs != 150) << h.atMs;
        mean = now;
    }
}

TEST_F(DamageTest, BridgeSceneObjectAndRampLandingSparkAndCountButDoNotDent)
{
    CVehicle* car = Player();
    CProp bridge;
    bridge.m_nType = GTYPE_BRIDGE;
    CProp shop;
    shop.m_nType = GTYPE_BUILDING;
    // Registering the shop as the city logic's object makes it the scene object for the second
    // iteration.
    g_CityLogic.m_pObject = &shop;
    for (CStaticObject* other : {static_cast<CStaticObject*>(&bridge), static_cast<CStaticObject*>(&shop)}) {
        g_ParticleEffects.Reset();
        const float total = g_PlayerStats.m_fDamageTotal;
        car->ApplyCollisionDamage(&m_front, &m_back, other, 0.0f);
        EXPECT_EQ(g_ParticleEffects.m_nSparks, 1);
        // These hits still add to the player's damage total even though the body does not dent.
        EXPECT_GT(g_PlayerStats.m_fDamageTotal, total);
        EXPECT_EQ(car->GetMeanDeformation(), 0.0f);
        EXPECT_EQ(car->m_pLastContact, nullptr);
    }
    // The same hit on a plain wall dents.
    car->ApplyCollisionDamage(&m_front, &m_back, &m_wall, 0.0f);
    EXPECT_GT(car->GetMeanDeformation(), 0.0f);
    EXPECT_EQ(car->m_pLastContact, &m_wall);
}

TEST_F(DamageTest, PlayersStatistics)
{
    CVehicle* rival = Spawned(VEHICLE_RIVAL);
    CVehicle* police = Spawned(VEHICLE_POLICE);
    CVehicle* traffic = Spawned(VEHICLE_TRAFFIC);
    const struct {
        const char* name;
        float s;
        CVehicle* other;
        int race, aiState, incidents;
        float level;
    } cases[] = {
        {"a scrape", 0.24f, traffic, 0, 0, 0, 0.0f},
        {"a crash", 0.26f, traffic, 0, 0, 1, 0.0125f * 0.26f},
        {"ramming the police", 0.31f, police, 0, 0, 1, 0.3f + 0.0125f * 0.31f},
        {"scraping the police", 0.29f, police, 0, 0, 1, 0.0125f * 0.29f},
        {"a rival in the race", 0.5f, rival, 1, 3, 0, 0.0f},
        {"a rival with no race running", 0.5f, rival, 0, 3, 1, 0.0125f * 0.5f},
        {"traffic during a race", 0.5f, traffic, 1, 2, 1, 0.0125f * 0.5f},
    };
    for (const auto& c : cases) {
        // A fresh player car each case, so earlier dents and contacts cannot filter this hit as a
        // repeat.
        CVehicle* car = Player();
        std::memset(&g_PlayerStats, 0, sizeof(g_PlayerStats));
        g_VehicleManager.m_bRaceRunning = c.race;
        // The AI state is set on the other car before the hit; the cases use 0, 2 and 3.
        c.other->m_nAIState = c.aiState;
        car->ApplyCollisionDamage(&m_front, &m_back, c.other, c.s);
        EXPECT_EQ(g_PlayerStats.m_nRoadIncidents, c.incidents) << c.name;
        EXPECT_FLOAT_EQ(g_PlayerStats.m_fCriminalLevel, c.level) << c.name;
        EXPECT_FLOAT_EQ(g_PlayerStats.m_fDamageTotal, 0.025f * c.s) << c.name;
    }
    g_VehicleManager.m_bRaceRunning = 0;

    // Another car's contacts are not the player's.
    std::memset(&g_PlayerStats, 0, sizeof(g_PlayerStats));
    // A traffic car hitting police at 0.9 changes no player figure: only the player's contacts
    // count.
    traffic->ApplyCollisionDamage(&m_front, &m_back, police, 0.9f);
    EXPECT_EQ(g_PlayerStats.m_nRoadIncidents, 0);
    EXPECT_EQ(g_PlayerStats.m_fDamageTotal, 0.0f);
}

TEST_F(DamageTest, HittingAPedestrian)
{
    CVehicle* car = Player();
    CHuman walker;
    walker.m_nType = GTYPE_HUMAN;
    g_ParticleEffects.Reset();
    car->ApplyCollisionDamage(&m_front, &m_back, &walker, 0.0f);
    EXPECT_EQ(g_PlayerStats.m_nPedestriansHit, 1);
    // A single hit lifts the criminal level from 0 straight to 0.26. It adds no vehicle damage and
    // shows the criminal-level message.
    EXPECT_FLOAT_EQ(g_PlayerStats.m_fCriminalLevel, 0.26f) << "at least 0.26 after a hit";
    EXPECT_EQ(g_PlayerStats.m_fDamageTotal, 0.0f);
    EXPECT_EQ(g_ParticleEffects.m_nSparks, 0) << "no sparks off a pedestrian";
    EXPECT_EQ(g_GameInterface.m_nMessageId, MSG_CRIMINAL_LEVEL);

    // One already down is not counted again.
    int body = 0;
    // Any non-null ragdoll pointer marks the walker as already down; the int is only there to
    // supply an address.
    walker.m_pRagdoll = reinterpret_cast<CHumanRagdoll*>(&body);
    // A second's gap keeps the repeat window from being the reason this hit is ignored.
    g_GameTimer.m_fGameTime += 1000.0;
    car->ApplyCollisionDamage(&m_front, &m_back, &walker, 0.0f);
    EXPECT_EQ(g_PlayerStats.m_nPedestriansHit, 1);
    EXPECT_FLOAT_EQ(g_PlayerStats.m_fCriminalLevel, 0.26f);
    // Cleared so the walker is not left pointing at the local int.
    walker.m_pRagdoll = nullptr;
}

// Counts at the int range's end stay there: a crash and a pedestrian
// knocked down add nothing past it.
TEST_F(DamageTest, CountsAtTheIntRangesEndStayThere)
{
    CVehicle* car = Player();
    CVehicle* traffic = Spawned(VEHICLE_TRAFFIC);
    CHuman walker;
    walker.m_nType = GTYPE_HUMAN;
    // Both counters start at INT_MAX. The criminal level checked below proves each hit was still
    // processed while the counts stay put.
    g_PlayerStats.m_nRoadIncidents = g_PlayerStats.m_nPedestriansHit = INT_MAX;
    car->ApplyCollisionDamage(&m_front, &m_back, traffic, 0.5f);
    EXPECT_FLOAT_EQ(g_PlayerStats.m_fCriminalLevel, 0.0125f * 0.5f) << "the crash was counted";
    g_GameTimer.m_fGameTime += 1000.0;
    car->ApplyCollisionDamage(&m_front, &m_back, &walker, 0.0f);
    EXPECT_FLOAT_EQ(g_PlayerStats.m_fCriminalLevel, 0.26f) << "the pedestrian was counted";
    EXPECT_EQ(g_PlayerStats.m_nRoadIncidents, INT_MAX);
    EXPECT_EQ(g_PlayerStats.m_nPedestriansHit, INT_MAX);
}

TEST_F(DamageTest, LampsNearADentGoOutAndComeBack)
{
    CVehicle* car = Spawned(VEHICLE_TRAFFIC);
    CDirectLightsEffect* lights = car->m_pDirectLights;
    ASSERT_NE(lights, nullptr);
    // Point set 1 of the mesh holds the head-lamp positions that the head and glare sizes are
    // matched against.
    const D3DXVECTOR3* head = car->m_pMesh->m_pPoints[1];
    ASSERT_GE(lights->m_Head.m_nCount, 2u);
    DeformRecord near;
    near.vBase = head[0];
    // Breaking near head lamp 0 zeroes its head and glare sizes only. Lamp 1 and all rear lamps
    // keep their half sizes.
    car->BreakLightsNear(&near);
    const D3DXVECTOR3 dark(0, 0, 0);
    EXPECT_EQ(lights->m_Head.m_pSizes[0], dark);
    EXPECT_EQ(lights->m_Glare.m_pSizes[0], dark);
    EXPECT_EQ(lights->m_Head.m_pSizes[1], lights->m_Head.m_vHalfSize) << "the other head lamp is too far";
    EXPECT_EQ(lights->m_Glare.m_pSizes[1], lights->m_Glare.m_vHalfSize);
    for (std::uint32_t i = 0; i < lights->m_Rear.m_nCount; ++i)
        EXPECT_EQ(lights->m_Rear.m_pSizes[i], lights->m_Rear.m_vHalfSize) << i;
    // A lamp of the third kind within three of its sizes goes out as well.
    for (std::uint32_t i = 0; i < lights->m_Third.m_nCount; ++i) {
        const D3DXVECTOR3 offset = car->m_pMesh->m_pPoints[3][i] - head[0];
        // A lamp of the third kind goes dark only when it lies within three times its half-size y
        // of the dent.
        const bool inReach = Vec3Length(&offset) < 3.0f * lights->m_Third.m_vHalfSize.y;
        EXPECT_EQ(lights->m_Third.m_pSizes[i] == dark, inReach) << i;
    }
    // Restoring near the same point gives lamp 0 its half sizes back.
    car->RestoreLightsNear(&near);
    EXPECT_EQ(lights->m_Head.m_pSizes[0], lights->m_Head.m_vHalfSize);
    EXPECT_EQ(lights->m_Glare.m_pSizes[0], lights->m_Glare.m_vHalfSize);

    // A set shorter than the model's lamp points leaves the others alone.
    lights->m_Head.m_nCount = 1;
    near.vBase = head[1];
    car->BreakLightsNear(&near);
    EXPECT_EQ(lights->m_Head.m_pSizes[1], lights->m_Head.m_vHalfSize);
    lights->m_Head.m_nCount = 2;
}

TEST_F(DamageTest, RandomDamageWearsAndRepairRestores)
{
    CVehicle* car = Spawned(VEHICLE_TRAFFIC);
    // With these arguments the car must show a dent and a damage ratio within (0, 1].
    car->ApplyRandomDamage(20, 1.0f);
    EXPECT_GT(car->GetMeanDeformation(), 0.0f);
    EXPECT_GT(car->GetDamageRatio(), 0.0f);
    EXPECT_LE(car->GetDamageRatio(), 1.0f);
    float wear = 0.0f;
    for (float w : car->m_WheelWear)
        wear += w;
    // Either the wheels or the body damage figure must have taken some wear.
    EXPECT_GT(wear + car->m_fBodyDamage, 0.0f);

    car->RepairBody(1.0f);
    EXPECT_EQ(car->GetMeanDeformation(), 0.0f);
    EXPECT_EQ(car->GetDamageRatio(), 0.0f);
    for (std::uint32_t i = 0; i < car->m_nBodyVertices; ++i)
    {
        const D3DXVECTOR3 at = BodyVertex(car, i);
        // After a full repair every vertex the random pass moved is drawn back at its base.
        ASSERT_NEAR(Vec3Distance(&car->m_pDeform[i].vBase, &at), 0.0f, 1e-6f) << i;
    }

    CVehicle bare;
    // A vehicle with no deform records must come through random damage with a zero mean.
    bare.ApplyRandomDamage(20, 1.0f); // no records: nothing to pick
    EXPECT_EQ(bare.GetMeanDeformation(), 0.0f);
}

// Whatever share a repair takes off, the car drives with the figures of the
// damage it still shows: the same as a fresh recomputation from that damage.
TEST_F(DamageTest, RepairOfAnyShareLeavesTheFiguresOfTheDamageLeft)
{
    for (float fraction : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
        SCOPED_TRACE(fraction);
        CVehicle* car = Spawned(VEHICLE_TRAFFIC);
        car->ApplyRandomDamage(20, 1.0f);
        // Body damage of 0.8 lowers every figure that UpdatePerformance computes, so a repair has
        // something to restore.
        car->m_fBodyDamage = 0.8f; // the engine's share shows in every figure
        car->UpdatePerformance(1, 1);
        const float damagedPower = car->m_fPower;
        // After the repair, the figures must already equal what a fresh UpdatePerformance gives
        // for the damage left, for every share tried.
        car->RepairBody(fraction);
        const float figures[] = {car->m_fPower, car->m_fTransmission, car->m_fHandling,
                                 car->m_fFrontGrip, car->m_fRearGrip, car->m_fTopSpeedFigure};
        car->UpdatePerformance(1, 1);
        const float expected[] = {car->m_fPower, car->m_fTransmission, car->m_fHandling,
                                  car->m_fFrontGrip, car->m_fRearGrip, car->m_fTopSpeedFigure};
        for (std::size_t i = 0; i < std::size(figures); ++i)
            EXPECT_EQ(figures[i], expected[i]) << "figure " << i;
        // A zero share repairs nothing, so power is compared only for shares above 0.
        if (fraction > 0.0f) {
            EXPECT_GT(car->m_fPower, damagedPower) << "the repaired engine pulls harder";
        }
    }
}

// Wear within twice the dent radius (strength + 0.5 before the second
// scaling) of a wheel: S x 0.75 for most cars, police raised and capped.
TEST_F(DamageTest, WheelWearNearTheHit)
{
    // At strength 0.8 a traffic car wears a wheel 0.2 x 0.6 within a 2.6 reach. Police use
    // strength 1.0 and a 3.0 reach. A traffic car hit 1.2 from the hub gets (1 - 1.2 / 2.6) x
    // 0.12, about 0.0646.
    const struct {
        int kind;
        float offset, expected;
    } cases[] = {
        {VEHICLE_TRAFFIC, 0.0f, 0.2f * 0.6f},
        {VEHICLE_POLICE, 0.0f, 0.2f * 1.0f},
        {VEHICLE_TRAFFIC, 1.2f, (1.0f - 1.2f / 2.6f) * 0.2f * 0.6f},
        {VEHICLE_POLICE, 1.2f, (1.0f - 1.2f / 3.0f) * 0.2f * 1.0f},
    };
    for (const auto& c : cases) {
        CVehicle* car = Spawned(c.kind);
        // The first hub of the wheel part set; the hit point is shifted from it along z by the
        // case's offset.
        const D3DXVECTOR3 hub = car->m_pMesh->m_pPoints[VEHICLE_MESH_WHEEL_PART][0];
        const D3DXVECTOR3 at = hub + D3DXVECTOR3(0, 0, c.offset);
        car->ApplyCollisionDamage(&at, &m_back, &m_wall, 0.8f);
        EXPECT_FLOAT_EQ(car->m_WheelWear[0], c.expected) << c.kind << " " << c.offset;
    }
}

} // namespace
