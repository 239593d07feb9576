// Cars turning round in the camera's sight to make way at the player's car
// standing in the sample city's street: in the lane the street's oncoming
// traffic keeps to, with cars parked in a turn's way, and with a car in the
// next lane beside a held car's tail.
#include "street_fixture.h"

#include "roadusers/CarHold.h"
#include "roadusers/CarTurn.h"
#include "shell/Input.h"
#include "support/MakeWayCount.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using test::ListedCar;
using test::StandingCarTest;
using test::StraightRoadCar;

constexpr float kDegrees = 57.29578f;
// The street's lanes lie 3 to either side of the street start's centre line;
// the southbound one, on the west, is the lane of the traffic coming towards
// a car facing north.
constexpr float kOncomingLane = -3.0f;

D3DXVECTOR3 Heading(const CVehicle& car)
{
    return D3DXVECTOR3(car.m_matWorld._31, 0.0f, car.m_matWorld._33);
}

// Degrees between where the car faces and north, the way back of a car that
// came south.
float FromNorth(const CVehicle& car)
{
    const D3DXVECTOR3 f = Heading(car);
    const float length = std::hypot(f.x, f.z);
    return length > 0.0f ? std::acos(std::clamp(f.z / length, -1.0f, 1.0f)) * kDegrees : 0.0f;
}

// A car coming south down the oncoming lane, `ahead` metres north of the
// street start.
CVehicle* Southbound(const D3DXVECTOR3& start, float ahead)
{
    return StraightRoadCar(VEHICLE_TRAFFIC, start + D3DXVECTOR3(kOncomingLane, 0.0f, ahead), {0.0f, 0.0f, -1.0f});
}

class TurnStreetTest : public StandingCarTest {
protected:
    // The player's car standing in the oncoming lane, and a car kept for the
    // test coming down that lane 30 m north of it.
    bool OncomingCar(CVehicle** player, const CVehicle** car)
    {
        *player = StandingPlayer(kOncomingLane);
        *car = *player ? Southbound(StreetStart(), 30.0f) : nullptr;
        if (*car)
            m_kept.insert((*car)->m_nNumber);
        return *car != nullptr;
    }

    // A car kept for the test that came south and has turned round to face
    // the way back (north) at `x` metres east of the street's centre line,
    // 40 m north of the street start, facing `facing` degrees east of north,
    // its wheels at `wheels` radians (right positive): the lane part of its
    // turn. Its route back runs up the northbound lane, north (`way` 1), or
    // the way it came, south (-1).
    CVehicle* FacingBackInItsTurn(float x, float facing, float wheels, float way)
    {
        const D3DXVECTOR3 start = StreetStart();
        const float a = facing / kDegrees;
        CVehicle* car =
            StraightRoadCar(VEHICLE_TRAFFIC, start + D3DXVECTOR3(x, 0.0f, 40.0f), {std::sin(a), 0.0f, std::cos(a)});
        if (!car)
            return nullptr;
        m_kept.insert(car->m_nNumber);
        for (std::uint32_t i = 0; i < 30; ++i) {
            const float along = 8.0f * static_cast<float>(i);
            car->m_Route[i] = start + D3DXVECTOR3(-kOncomingLane * way, 0.0f, way > 0.0f ? 30.0f + along : 50.0f - along);
            car->m_Route[i].y = GetExactAltitude(&car->m_Route[i]);
        }
        StartMakingWay(&car->m_Hold);
        car->SetAIState(AI_STATE_BACKOFF);
        car->m_Hold.m_nTurn = TURN_LANE;
        car->m_Hold.m_fFromX = 0.0f;
        car->m_Hold.m_fFromZ = -1.0f;
        car->m_fSteering = wheels;
        return car;
    }
};

// How one car's turn went: its longest run backwards, how far from north it
// faced and how far east of the street's centre line it stood when its turn
// ended (the northbound lane lies east of it), and whether it came back to
// stand at the player's car.
struct TurnWatch {
    std::uint32_t number = 0;
    float centreX = 0.0f;
    bool turning = false, turned = false, ended = false, cameBack = false;
    D3DXVECTOR3 backFrom{0.0f, 0.0f, 0.0f};
    bool backing = false;
    float longestBack = 0.0f, endedFromNorth = 0.0f, endedEast = 0.0f;

    static TurnWatch Of(std::uint32_t number, float centreX)
    {
        TurnWatch watch;
        watch.number = number;
        watch.centreX = centreX;
        return watch;
    }

    void Look(const CVehicle* car, const CVehicle& player)
    {
        if (!car)
            return;
        const bool turningNow = car->m_nAIState == AI_STATE_BACKOFF && car->m_Hold.m_nState == HOLD_MAKING_WAY;
        if (turning && !turningNow && !ended) {
            ended = true;
            endedFromNorth = FromNorth(*car);
            endedEast = car->m_vPosition.x - centreX;
        }
        turned = turned || turningNow;
        turning = turningNow;
        const bool backingNow = turningNow && car->m_Hold.m_nTurn == TURN_REVERSE;
        if (backingNow && !backing)
            backFrom = car->m_vPosition;
        backing = backingNow;
        if (backing)
            longestBack = std::max(longestBack, Vec3Distance(&car->m_vPosition, &backFrom));
        if (ended && car->m_nAIState == AI_STATE_TRAFFIC && car->m_bObstacle && std::fabs(car->m_fSpeed) < 1.0f &&
            Vec3Distance(&car->m_vPosition, &player.m_vPosition) < 15.0f)
            cameBack = true;
    }
};

// A watched car's turn went as a turn should: no run backwards longer than
// 8 m, ended facing the way back, before the turn's time bound.
void ExpectTurnedRound(const TurnWatch& watch)
{
    EXPECT_LE(watch.longestBack, 8.0f) << "it ran backwards farther than a turn needs";
    ASSERT_TRUE(watch.ended) << "its turn ended";
    EXPECT_LE(watch.endedFromNorth, TURN_DONE_ANGLE + 1.0f) << "its turn ended facing away from the way back";
    if (const CVehicle* turned = ListedCar(watch.number)) {
        EXPECT_LT(turned->m_Hold.m_fTurnAll, TURN_MOST) << "its turn ran to the time bound";
    }
}

// The player's car stands in the lane of the oncoming traffic, facing it,
// and a car comes down that lane every 4 s for 40 s. Each queues at the
// player's car and turns round in sight: none makes way twice within 20 s,
// none runs backwards farther than 8 m in one go, each ends its turn facing
// the way back in the lane that runs that way (none at the turn's time
// bound), none comes back to stand at the player's car, and none backs into
// a standing car.
TEST_F(TurnStreetTest, CarsMeetingThePlayersCarInTheirLaneTurnOnceAndDriveAway)
{
    CVehicle* player = StandingPlayer(kOncomingLane);
    ASSERT_NE(player, nullptr);
    std::vector<TurnWatch> watches;
    const auto join = [&](float ahead) {
        if (const CVehicle* car = Southbound(StreetStart(), ahead)) {
            m_kept.insert(car->m_nNumber);
            watches.emplace_back();
            watches.back().number = car->m_nNumber;
            watches.back().centreX = StreetStart().x;
        }
    };
    for (int i = 0; i < 3; ++i)
        join(30.0f + 12.0f * static_cast<float>(i));
    test::MakeWayCount ways;
    const test::BackingContacts backing;
    const D3DXVECTOR3 entry = StreetStart() + D3DXVECTOR3(kOncomingLane, 0.0f, 72.0f);
    float nextJoin = 4.0f;
    for (int frame = 0; frame < 80 * 50; ++frame) {
        const float now = static_cast<float>(frame) * kStep;
        if (now >= nextJoin && now < 40.0f && !g_VehicleManager.FindVehicleInSphere(nullptr, &entry, 10.0f)) {
            join(72.0f);
            nextJoin += 4.0f;
        }
        ways.Look();
        StreetFrame(player, true);
        for (TurnWatch& w : watches)
            w.Look(ListedCar(w.number), *player);
    }
    int turned = 0;
    for (const TurnWatch& w : watches) {
        SCOPED_TRACE(testing::Message() << "car " << (&w - watches.data()));
        turned += w.turned ? 1 : 0;
        EXPECT_LE(w.longestBack, 8.0f) << "it ran backwards farther than a turn needs";
        if (w.ended) {
            EXPECT_LE(w.endedFromNorth, TURN_DONE_ANGLE + 1.0f) << "its turn ended facing away from the way back";
            EXPECT_GE(w.endedEast, 0.0f) << "its turn ended in the lane it came down";
        }
        EXPECT_FALSE(w.cameBack) << "it came back to stand at the player's car";
    }
    EXPECT_GE(turned, 8) << "cars kept turning round";
    EXPECT_EQ(ways.Again(), 0) << "a car made way twice within 20 s";
    EXPECT_EQ(ways.TurnsAtBound(), 0) << "a turn ran to its time bound";
    EXPECT_EQ(backing.Count(), 0) << "a car backed into a standing car";
}

// Contacts of one car's front half with another given car, as the contact
// pass reports them (the car's own damage handler still runs).
struct FrontContacts {
    static inline const CVehicle* s_car = nullptr;
    static inline const CVehicle* s_other = nullptr;
    static inline int s_count = 0;
    static inline CarContactHook s_kept = nullptr;

    FrontContacts(const CVehicle* car, const CVehicle* other)
    {
        s_car = car;
        s_other = other;
        s_count = 0;
        s_kept = g_pfnCarContact;
        g_pfnCarContact = Heard;
    }
    ~FrontContacts() { g_pfnCarContact = s_kept; }
    FrontContacts(const FrontContacts&) = delete;
    FrontContacts& operator=(const FrontContacts&) = delete;

    static void Heard(CStaticObject* car, const D3DXVECTOR3* localPoint, const D3DXVECTOR3* normal, void* other,
                      float strength)
    {
        if (car == s_car && other == s_other && localPoint->z > 0.0f)
            ++s_count;
        if (s_kept)
            s_kept(car, localPoint, normal, other, strength);
    }
};

// A car turning round at the player's standing car (in the lane of the
// oncoming traffic) meets a car parked across its way once the forward part
// of its turn has turned it 65 to 140 degrees: the parked car stays, or
// drives off after 2 s. The turning car stops short of it, never running
// into it; it backs up in goes of at most 8 m, as far as the forward part
// can finish from, and not for good; and it ends its turn facing the way
// back, before the turn's time bound (held up short of the lane that runs
// that way, it may end short of it).
TEST_F(TurnStreetTest, ATurnHeldUpAtAnyAngleBacksAFewMetresAndEndsFacingTheWayBack)
{
    struct Case {
        float angle; // degrees turned when the car is parked in its way
        bool staying;
    };
    std::vector<Case> cases;
    for (float angle = 65.0f; angle <= 140.0f; angle += 15.0f)
        for (const bool staying : {true, false})
            cases.push_back({angle, staying});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "parked in its way at " << c.angle << " degrees, "
                                        << (c.staying ? "staying" : "going after 2 s"));
        CVehicle* player = nullptr;
        const CVehicle* car = nullptr;
        ASSERT_TRUE(OncomingCar(&player, &car));
        const std::uint32_t number = car->m_nNumber;
        TurnWatch watch = TurnWatch::Of(number, StreetStart().x);
        CVehicle* parked = nullptr;
        float parkedAt = -1.0f;
        int contacts = 0;
        for (int frame = 0; frame < 50 * 50 && !watch.ended; ++frame) {
            const float now = static_cast<float>(frame) * kStep;
            car = ListedCar(number);
            ASSERT_NE(car, nullptr);
            const bool forward = car->m_nAIState == AI_STATE_BACKOFF && car->m_Hold.m_nTurn == TURN_FORWARD;
            if (!parked && forward && 180.0f - FromNorth(*car) >= c.angle) {
                // Across its way, its near side a metre beyond the car's nose.
                const D3DXVECTOR3 f = Heading(*car) / std::hypot(Heading(*car).x, Heading(*car).z);
                const D3DXVECTOR3 at = car->m_vPosition + f * (car->m_fSphereRadius + 2.0f);
                parked = StraightRoadCar(VEHICLE_TRAFFIC, at, D3DXVECTOR3(f.z, 0.0f, -f.x));
                ASSERT_NE(parked, nullptr);
                m_kept.insert(parked->m_nNumber);
                parked->Park();
                parkedAt = now;
            }
            if (parked && !c.staying && now >= parkedAt + 2.0f) {
                m_kept.erase(parked->m_nNumber);
                parked = nullptr;
                parkedAt = 1e9f;
            }
            {
                const FrontContacts front(car, parked);
                StreetFrame(player, true);
                contacts += FrontContacts::s_count;
            }
            watch.Look(ListedCar(number), *player);
        }
        ASSERT_GE(parkedAt, 0.0f) << "the car turned that far";
        EXPECT_EQ(contacts, 0) << "it ran into the parked car";
        ASSERT_NO_FATAL_FAILURE(ExpectTurnedRound(watch));
    }
}

// The player's car across the turning car's flank (`side` 1 right, -1
// left), facing it, `along` metres ahead of the car's middle, its nose
// `gap` metres off.
void AcrossFlank(CVehicle* player, const CVehicle& car, float side, float along, float gap)
{
    const D3DXVECTOR3 f = Heading(car) / std::hypot(Heading(car).x, Heading(car).z);
    const D3DXVECTOR3 right(f.z, 0.0f, -f.x);
    const D3DXVECTOR3 at = car.m_vPosition + f * along;
    D3DXVECTOR3 from = at + right * (side * (3.1f + gap));
    from.y = GetExactAltitude(&from) + 0.5f;
    player->ResetToRoad(&from, &at);
}

// A car turning round at the player's standing car (in the lane of the
// oncoming traffic) is nudged: once its turn has turned it 20 to 140
// degrees, the player's car stands across either of its flanks, its nose at
// the car's front, middle or back, creeps into it (at most 2 km/h, under
// power) for 1.5, 3 or 6 s, backs off for 2 s and stands. The car still
// gets on with its turn: it backs up in goes of at most 8 m and ends its
// turn facing the way back, before the turn's time bound.
TEST_F(TurnStreetTest, ATurnShovedByThePlayersCarGetsOnAndEndsFacingTheWayBack)
{
    struct Case {
        float angle; // degrees turned when the player's car comes
        float side;  // 1 at its right flank, -1 at its left
        float along; // metres ahead of its middle
        float pushFor; // seconds, at the most
    };
    std::vector<Case> cases;
    for (float angle = 20.0f; angle <= 140.0f; angle += 20.0f)
        for (const float side : {1.0f, -1.0f})
            for (const float along : {-1.2f, 0.0f, 1.2f})
                for (const float pushFor : {1.5f, 3.0f, 6.0f})
                    cases.push_back({angle, side, along, pushFor});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shoved at " << c.angle << " degrees on its "
                                        << (c.side > 0.0f ? "right" : "left") << " flank, " << c.along
                                        << " m ahead of its middle, for up to " << c.pushFor << " s");
        CVehicle* player = nullptr;
        const CVehicle* car = nullptr;
        ASSERT_TRUE(OncomingCar(&player, &car));
        const std::uint32_t number = car->m_nNumber;
        TurnWatch watch = TurnWatch::Of(number, StreetStart().x);
        float pushedAt = -1.0f, turnedBy = 0.0f;
        for (int frame = 0; frame < 50 * 50 && !watch.ended; ++frame) {
            const float now = static_cast<float>(frame) * kStep;
            car = ListedCar(number);
            ASSERT_NE(car, nullptr);
            if (watch.turning)
                turnedBy = std::max(turnedBy, 180.0f - FromNorth(*car));
            if (pushedAt < 0.0f && watch.turning && turnedBy >= c.angle) {
                AcrossFlank(player, *car, c.side, c.along, 0.1f); // a hand's width
                pushedAt = now;
            }
            // Then it backs off 2 s and stands.
            const bool pushing = pushedAt >= 0.0f && now < pushedAt + c.pushFor;
            const bool backing = pushedAt >= 0.0f && !pushing && now < pushedAt + c.pushFor + 2.0f;
            g_bActAccelerate = pushing && player->m_fSpeed < 2.0f ? 1 : 0;
            g_bActBrake = backing ? 1 : 0;
            g_bActHandBrake = pushedAt >= 0.0f && !pushing && !backing ? 1 : 0;
            StreetFrame(player, true);
            watch.Look(ListedCar(number), *player);
        }
        g_bActAccelerate = g_bActBrake = g_bActHandBrake = 0;
        ASSERT_GE(pushedAt, 0.0f) << "the car turned that far";
        ASSERT_NO_FATAL_FAILURE(ExpectTurnedRound(watch));
    }
}

// A car turning round at the player's standing car (in the lane of the
// oncoming traffic) stands, as it begins its turn or as it stops backing to
// drive round forwards, when the player's car comes across its right flank
// (the one its nose swings away from as it drives round), its nose touching
// just behind, at or just ahead of the car's middle. There the player's car
// stands braked, or creeps into it under power at up to 2 or 4 km/h, for
// good. The car drives away from it forwards and ends its turn facing the
// way back, before the turn's time bound.
TEST_F(TurnStreetTest, ATurnPushedForGoodAtTheFlankItSwingsAwayFromDrivesOnForwards)
{
    struct Case {
        bool backedFirst; // it has backed up some way before it stands
        float along;      // metres ahead of its middle
        float creep;      // km/h the player's car pushes at, at the most (0: it stands braked)
    };
    std::vector<Case> cases;
    for (const bool backedFirst : {false, true})
        for (const float along : {-0.6f, 0.0f, 0.6f})
            for (const float creep : {0.0f, 2.0f, 4.0f})
                cases.push_back({backedFirst, along, creep});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.backedFirst ? "as it stops backing, " : "as it begins, ") << c.along
                                        << " m ahead of its middle, at up to " << c.creep << " km/h");
        CVehicle* player = nullptr;
        const CVehicle* car = nullptr;
        ASSERT_TRUE(OncomingCar(&player, &car));
        const std::uint32_t number = car->m_nNumber;
        TurnWatch watch = TurnWatch::Of(number, StreetStart().x);
        bool pushing = false;
        float turnedBy = 0.0f;
        for (int frame = 0; frame < 50 * 50 && !watch.ended; ++frame) {
            car = ListedCar(number);
            ASSERT_NE(car, nullptr);
            if (watch.turning)
                turnedBy = std::max(turnedBy, 180.0f - FromNorth(*car));
            if (!pushing && watch.turning && turnedBy >= (c.backedFirst ? 10.0f : 0.0f) &&
                std::fabs(car->m_fSpeed) < 0.5f) {
                AcrossFlank(player, *car, 1.0f, c.along, 0.0f);
                pushing = true;
            }
            g_bActAccelerate = pushing && player->m_fSpeed < c.creep ? 1 : 0;
            g_bActHandBrake = pushing && c.creep <= 0.0f ? 1 : 0;
            StreetFrame(player, true);
            watch.Look(ListedCar(number), *player);
        }
        g_bActAccelerate = g_bActHandBrake = 0;
        ASSERT_TRUE(pushing) << "the car stood in its turn";
        ASSERT_NO_FATAL_FAILURE(ExpectTurnedRound(watch));
    }
}

// A turning car that has come to face the way back (north) short of the
// lane that runs that way, anywhere from the far kerb to the centre line,
// facing up to 20 degrees either side of north, its wheels straight or
// still on the full lock of its turn, steers across for that lane: it keeps
// facing the way back all the way, and ends its turn in that lane well
// before the turn's time bound. From the far half of the road it pulls away
// across faster than the crawl it turned round at.
TEST_F(TurnStreetTest, ATurnFacingBackShortOfItsLaneKeepsFacingBackAllTheWayAcross)
{
    struct Case {
        float x;       // metres east of the street's centre line
        float facing;  // degrees east of north
        float wheels;  // radians, right positive
    };
    std::vector<Case> cases;
    for (const float x : {-7.0f, -5.0f, -3.0f, -1.0f})
        for (const float facing : {-20.0f, 0.0f, 20.0f})
            for (const float wheels : {0.0f, -0.8f})
                cases.push_back({x, facing, wheels});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " m east of the centre line, facing " << c.facing
                                        << " degrees east of north, wheels at " << c.wheels);
        CVehicle* player = StandingPlayer(kOncomingLane);
        ASSERT_NE(player, nullptr);
        const D3DXVECTOR3 start = StreetStart();
        CVehicle* turning = FacingBackInItsTurn(c.x, c.facing, c.wheels, 1.0f);
        ASSERT_NE(turning, nullptr);
        const std::uint32_t number = turning->m_nNumber;
        TurnWatch watch;
        watch.centreX = start.x;
        watch.Look(turning, *player);
        float widest = 0.0f, fastest = 0.0f;
        for (int frame = 0; frame < 25 * 50 && !watch.ended; ++frame) {
            StreetFrame(player, true);
            const CVehicle* car = ListedCar(number);
            ASSERT_NE(car, nullptr);
            watch.Look(car, *player);
            if (watch.turning) {
                widest = std::max(widest, FromNorth(*car));
                fastest = std::max(fastest, car->m_fSpeed);
            }
        }
        ASSERT_TRUE(watch.ended) << "its turn ended";
        EXPECT_LE(widest, TURN_DONE_ANGLE) << "it swung away from the way back";
        EXPECT_GT(watch.endedEast, 0.0f) << "it ended short of the northbound lane";
        EXPECT_LT(ListedCar(number)->m_Hold.m_fTurnAll, 10.0f) << "it took long to get across";
        if (c.x <= -5.0f) {
            EXPECT_GT(fastest, TURN_FORWARD_SPEED + 3.0f) << "it crawled across";
        }
    }
}

// A turning car has come to face the way back (north), but the random road
// route it was given runs south, the way it came (as one made from a queue
// at a crossing may). Anywhere across the street, facing up to 20 degrees
// either side of north, it ends its turn facing north at once, or, swung
// 50 degrees off, as soon as it has steered back to face north; and it
// drives on north: it does not turn round again towards the queue it left.
TEST_F(TurnStreetTest, ATurnWhoseRouteRunsTheWayItCameEndsFacingBackAndDrivesOn)
{
    for (const float x : {-5.0f, -1.0f, 3.0f})
        for (const float facing : {-50.0f, -20.0f, 0.0f, 20.0f, 50.0f}) {
            SCOPED_TRACE(testing::Message() << x << " m east of the centre line, facing " << facing
                                            << " degrees east of north");
            CVehicle* player = StandingPlayer(kOncomingLane);
            ASSERT_NE(player, nullptr);
            CVehicle* turning = FacingBackInItsTurn(x, facing, 0.0f, -1.0f);
            ASSERT_NE(turning, nullptr);
            const std::uint32_t number = turning->m_nNumber;
            TurnWatch watch = TurnWatch::Of(number, StreetStart().x);
            watch.Look(turning, *player);
            const float fromZ = turning->m_vPosition.z;
            float widest = 0.0f, endedAt = -1.0f, north = 0.0f;
            // Until it has driven off out of the street's watch.
            for (int frame = 0; frame < 12 * 50; ++frame) {
                StreetFrame(player, true);
                const CVehicle* car = ListedCar(number);
                if (!car)
                    break;
                watch.Look(car, *player);
                if (watch.ended && endedAt < 0.0f)
                    endedAt = static_cast<float>(frame) * kStep;
                widest = std::max(widest, FromNorth(*car));
                north = std::max(north, car->m_vPosition.z - fromZ);
            }
            ASSERT_TRUE(watch.ended) << "its turn ended";
            EXPECT_LT(endedAt, std::fabs(facing) > TURN_DONE_ANGLE ? 3.0f : 1.0f) << "it went on turning";
            EXPECT_LE(watch.endedFromNorth, TURN_DONE_ANGLE + 1.0f) << "its turn ended facing away from the way back";
            EXPECT_LT(widest, 90.0f) << "it turned round again";
            EXPECT_GT(north, 20.0f) << "it did not drive on north";
        }
}

// A car held head-on at the player's standing car, in sight, with a car
// standing in the next lane beside its back half: 2.5 m or more from it,
// centre to centre, to either side, that car does not keep it from turning
// round once its wait has run out; one right beside it, 2 m off, does.
TEST_F(TurnStreetTest, ACarInTheNextLaneBesideTheTailLeavesTheHeldCarRoomToTurn)
{
    struct Case {
        float beside; // metres to the held car's right, centre to centre (negative: to its left)
        bool turns;
    } const cases[] = {{2.5f, true}, {2.8f, true}, {3.0f, true}, {3.5f, true}, {-2.5f, true}, {-3.0f, true}, {2.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "a car " << c.beside << " m beside the tail");
        CVehicle* player = nullptr;
        const CVehicle* car = nullptr;
        ASSERT_TRUE(OncomingCar(&player, &car));
        const std::uint32_t number = car->m_nNumber;
        const CVehicle* beside = nullptr;
        float heldFor = 0.0f, besideAt = -1.0f, turnedAt = -1.0f;
        for (int frame = 0; frame < 20 * 50 && turnedAt < 0.0f; ++frame) {
            const float now = static_cast<float>(frame) * kStep;
            StreetFrame(player, true);
            car = ListedCar(number);
            ASSERT_NE(car, nullptr);
            if (car->m_nAIState == AI_STATE_BACKOFF)
                turnedAt = now;
            const bool held = car->m_Hold.m_nState != HOLD_OVER && std::fabs(car->m_fSpeed) < 1.0f;
            heldFor = held ? heldFor + kStep : 0.0f;
            if (!beside && heldFor >= 1.0f) {
                // Beside its back half, facing the same way.
                const D3DXVECTOR3 f = Heading(*car) / std::hypot(Heading(*car).x, Heading(*car).z);
                const D3DXVECTOR3 right(f.z, 0.0f, -f.x);
                CVehicle* other = StraightRoadCar(VEHICLE_TRAFFIC, car->m_vPosition - f * 1.0f + right * c.beside, f);
                ASSERT_NE(other, nullptr);
                m_kept.insert(other->m_nNumber);
                other->Park();
                beside = other;
                besideAt = now;
            }
        }
        ASSERT_GE(besideAt, 0.0f) << "the car stood held";
        if (c.turns) {
            EXPECT_GE(turnedAt, 0.0f) << "it never turned round";
        } else {
            EXPECT_LT(turnedAt, 0.0f) << "it turned round with a car right beside its tail";
        }
    }
}

} // namespace
