// Turning round to make way (the turn is described in CarTurn.h).
#include "roadusers/CarTurn.h"

#include "graphics/MeshRecord.h"
#include "roadusers/CarHold.h"
#include "roadusers/DriverSteps.h"
#include "roadusers/Vehicle.h"
#include "roadusers/VehicleManager.h"
#include "shell/GameTimer.h"
#include "shell/VectorHelpers.h"
#include "world/Landscape.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kFullBrake = 100.0f;
// Steering input on full lock: the wheels reach it within a few frames.
constexpr float kFullLock = 1.6f;
constexpr float kDegrees = 57.29578f;
// m/s^2 the hand brake takes off a car backing up, at the least.
constexpr float kStopping = 3.0f;
// Radians the front wheels turn at the most, and the steering input given
// for each radian they are short of the angle wanted.
constexpr float kMostWheels = 0.8f;
constexpr float kWheelsGain = 5.0f;
// Traffic keeps to the right: the lane of the way back lies on the left.
constexpr float kWayBackSide = -1.0f;

D3DXVECTOR3 Forward(const CVehicle& car)
{
    return D3DXVECTOR3(car.m_matWorld._31, car.m_matWorld._32, car.m_matWorld._33);
}

// Degrees between the way the car faces and the way it faced when it began.
float Turned(const CVehicle& car)
{
    const D3DXVECTOR3 f = Forward(car);
    const float length = std::hypot(f.x, f.z);
    if (length <= 0.0f)
        return 0.0f;
    const float cosine = (f.x * car.m_Hold.m_fFromX + f.z * car.m_Hold.m_fFromZ) / length;
    return std::acos(std::clamp(cosine, -1.0f, 1.0f)) * kDegrees;
}

// Half the car's width and length, from its mesh's box (a car without one
// is taken as a common car's size).
void HalfSize(const CVehicle& car, float* width, float* length)
{
    *width = 0.9f;
    *length = 2.2f;
    if (car.m_pMesh && car.m_pMesh->m_vBoxSize.x > 0.0f && car.m_pMesh->m_vBoxSize.z > 0.0f) {
        *width = 0.5f * car.m_pMesh->m_vBoxSize.x;
        *length = 0.5f * car.m_pMesh->m_vBoxSize.z;
    }
}

// Whether the other car comes within `reach` of the car's end that way (1
// forwards, -1 backwards) and `side` of its flanks, in the car's own axes:
// the other car taken as three circles along its length, each as wide as it
// is.
bool InTheWay(const CVehicle& car, const CVehicle& other, float way, float side, float reach, float swing)
{
    float width, length, otherWidth, otherLength;
    HalfSize(car, &width, &length);
    HalfSize(other, &otherWidth, &otherLength);
    // From a third of the way to its end: a car beside its middle does not
    // stand in its way, whichever way it goes.
    const float reachX = width + side;
    const float reachZ = length + reach, nearZ = length / 3.0f;
    const D3DXVECTOR3 along = Forward(other) * std::max(0.0f, otherLength - otherWidth);
    for (const float k : {-1.0f, 0.0f, 1.0f}) {
        const D3DXVECTOR3 point = other.m_vPosition + along * k;
        D3DXVECTOR3 local;
        car.WorldToLocal(&local, &point);
        const float z = local.z * way; // ahead the way the car goes
        if (local.x * swing < 0.0f && std::fabs(local.x) >= width && z <= length)
            continue; // beside the flank it swings away from
        const float dx = std::max(0.0f, std::fabs(local.x) - reachX);
        const float dz = z > reachZ ? z - reachZ : (z < nearZ ? nearZ - z : 0.0f);
        if (dx * dx + dz * dz < otherWidth * otherWidth)
            return true;
    }
    return false;
}

// No car within `reach` of the car's end that way (1 forwards, -1
// backwards), `side` to either side of that half. Swinging its nose to one
// side (`swing` -1 left, 1 right, 0 not), its flank on the other side moves
// away from a car beside it, which is then in no way.
bool Clear(const CVehicle& car, float way, float side, float reach, float swing = 0.0f)
{
    for (std::uint32_t i = 0; i < g_VehicleManager.m_nCars && i < VEHICLE_MANAGER_CARS; ++i) {
        const CVehicle* other = g_VehicleManager.m_Cars[i];
        if (other && other != &car && Vec3Distance(&car.m_vPosition, &other->m_vPosition) < 15.0f &&
            InTheWay(car, *other, way, side, reach, swing))
            return false;
    }
    return true;
}

// Nothing within TURN_CLEARANCE in front of the car and to either side of
// its front half, its nose swinging to `swing` (Clear).
bool ClearAhead(const CVehicle& car, float swing = 0.0f)
{
    return Clear(car, 1.0f, TURN_CLEARANCE, TURN_CLEARANCE, swing);
}

void Brake(CVehicle& car)
{
    car.m_fThrottleTarget = 0.0f;
    car.m_fBrakeTarget = kFullBrake;
    car.m_bHandBrake = 1;
}

// The next way to go; the turn so far is where the phase starts from.
void NextPhase(CVehicle& car, int phase)
{
    car.m_Hold.m_nTurn = phase;
    car.m_Hold.m_fPhaseFrom = Turned(car);
    car.m_fStuckTimer = 0.0f;
}

// Where the reverse part ends: TURN_REVERSE_ANGLE further than it began, and
// no further than where the forward part could finish the turn.
float ReverseTarget(const CVehicle& car)
{
    return std::min(car.m_Hold.m_fPhaseFrom + TURN_REVERSE_ANGLE, 180.0f - TURN_DONE_ANGLE);
}

// How far along a segment (0 at its start, 1 at its end) the point lies,
// seen flat.
float AlongSegment(const D3DXVECTOR3& point, const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    const float dx = to.x - from.x, dz = to.z - from.z, length2 = dx * dx + dz * dz;
    if (length2 <= 0.0f)
        return 0.0f;
    return ((point.x - from.x) * dx + (point.z - from.z) * dz) / length2;
}

// The segment of the route back nearest the car (the first of equals): a
// car that has driven on along it, round a bend, is measured against the
// road where it is.
int NearestSegment(const CVehicle& car)
{
    const int count = static_cast<int>(RouteCount(car));
    int best = 0;
    float bestDistance = 1e30f;
    for (int i = 0; i + 1 < count; ++i) {
        const D3DXVECTOR3& from = car.m_Route[i];
        const D3DXVECTOR3& to = car.m_Route[i + 1];
        const float t = std::clamp(AlongSegment(car.m_vPosition, from, to), 0.0f, 1.0f);
        const D3DXVECTOR3 nearest = from + (to - from) * t;
        const float d = std::hypot(nearest.x - car.m_vPosition.x, nearest.z - car.m_vPosition.z);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// Whether segment `i` of the route back runs back at all: less than square
// to the way the car faced when it began. A random route from a queue at a
// crossing may set off the other way.
bool RunsBack(const CVehicle& car, int i)
{
    if (RouteCount(car) < 2)
        return false;
    const D3DXVECTOR3 way = car.m_Route[i + 1] - car.m_Route[i];
    return -(way.x * car.m_Hold.m_fFromX + way.z * car.m_Hold.m_fFromZ) > 0.0f;
}

// The car stands in a lane that runs the way back: on the near side of the
// road's centre line, seen along the route back, by TURN_LANE_MARGIN (the
// route's points lie in the lane, a fifth of the road's width from the
// centre), on segment `i`, the one nearest the car (NearestSegment).
// Where the route back does not run back, any place will do.
bool InWayBackLane(const CVehicle& car, int i)
{
    if (!RunsBack(car, i))
        return true;
    const D3DXVECTOR3& from = car.m_Route[i];
    const D3DXVECTOR3& to = car.m_Route[i + 1];
    const float centre = -0.2f * g_Landscape.GetRouteWidthAt(&from);
    return InRouteFrame(car.m_vPosition, from, to).x >= centre + TURN_LANE_MARGIN;
}

// Steering for the lane of the way back, once the car faces that way: for
// the point TURN_LANE_AHEAD along the road route back beyond the car, on the
// line of segment `i`, the one nearest it; where that does not run back,
// straight on the way opposite to the one it faced when it began.
float SteerForLane(CVehicle& car, int i)
{
    D3DXVECTOR3 aim = car.m_vPosition - D3DXVECTOR3(car.m_Hold.m_fFromX, 0.0f, car.m_Hold.m_fFromZ) * TURN_LANE_AHEAD;
    if (RunsBack(car, i)) {
        const D3DXVECTOR3& from = car.m_Route[i];
        const D3DXVECTOR3& to = car.m_Route[i + 1];
        const D3DXVECTOR3 way = to - from;
        // Never so steep that it no longer faces the way back: the lane at
        // most about 32 degrees off the road's way.
        const float ahead = std::max(TURN_LANE_AHEAD, 1.6f * std::fabs(InRouteFrame(car.m_vPosition, from, to).x));
        aim = from + way * (AlongSegment(car.m_vPosition, from, to) + ahead / std::hypot(way.x, way.z));
    }
    const D3DXVECTOR3 local = LocalTarget(car, aim);
    // The input turns the wheels further for as long as it is held, so it
    // steers the wheels to an angle as large as the bearing of that point
    // and no further: turned until the bearing closes, they would swing the
    // car on past the road's way.
    const float wheels = std::clamp(std::atan2(local.x, local.z), -kMostWheels, kMostWheels);
    return std::clamp(kWheelsGain * (wheels - car.m_fSteering), -kFullLock, kFullLock);
}

// Degrees between the way the car faces and the way back: the way the road
// route back runs where the car is, as long as that runs back at all (a
// queue may stand askew to its road, or at a crossing), else opposite to the
// way the car faced when it began. Segment `i` is the one nearest the car.
float FromWayBack(const CVehicle& car, int i)
{
    const float fromStart = 180.0f - Turned(car);
    if (!RunsBack(car, i))
        return fromStart;
    const D3DXVECTOR3 way = car.m_Route[i + 1] - car.m_Route[i];
    const D3DXVECTOR3 f = Forward(car);
    const float lengths = std::hypot(way.x, way.z) * std::hypot(f.x, f.z);
    if (lengths <= 0.0f)
        return fromStart;
    const float cosine = (way.x * f.x + way.z * f.z) / lengths;
    return std::acos(std::clamp(cosine, -1.0f, 1.0f)) * kDegrees;
}

bool FacingBack(const CVehicle& car, int segment)
{
    return FromWayBack(car, segment) <= TURN_DONE_ANGLE;
}

// Done turning: on along the route back, or, where that does not run back,
// along a fresh route the way the car now faces.
void EndTurn(CVehicle& car)
{
    EndMakingWay(&car.m_Hold);
    car.m_bHandBrake = 0;
    if (RouteCount(car) >= 2 && !RunsBack(car, NearestSegment(car)))
        FillRoadRoute(car, car.m_vBodyPos, car.m_vBodyPos + Forward(car) * 100.0f);
    car.SetAIState(AI_STATE_TRAFFIC);
}

// Whether the car has not got on for TURN_STUCK seconds: it stood braked
// for a car, or went slower than 1 km/h the way it drives (a car shoved the
// other way does not get on either).
bool Stuck(CVehicle& car, float dt, bool gettingOn)
{
    car.m_fStuckTimer = gettingOn ? 0.0f : car.m_fStuckTimer + dt;
    return car.m_fStuckTimer >= TURN_STUCK;
}

// Backwards on full lock at about TURN_REVERSE_SPEED: the full brake from a
// standstill is reverse force, and with the hand brake it is braking, which
// the car takes whenever it goes back faster. With a car right behind it
// and room in front it goes forwards instead.
void Reverse(CVehicle& car, float dt)
{
    const bool room = RoomBehind(car);
    if (!room && ClearAhead(car)) {
        NextPhase(car, TURN_FORWARD);
        return;
    }
    // Backing on lock swings its nose wide: with a car right beside its
    // front half it backs straight until it is past.
    const bool onLock = room && Clear(car, 1.0f, TURN_SIDE_CLEARANCE, 0.0f);
    car.m_fSteerInput = onLock ? -kWayBackSide * kFullLock : 0.0f;
    const bool held = BackUp(car, TURN_REVERSE_SPEED, TURN_CLEARANCE);
    if (Turned(car) >= ReverseTarget(car) || Stuck(car, dt, !held && car.m_fSpeed <= -1.0f))
        NextPhase(car, TURN_FORWARD);
}

// Forwards at `speed` with that steering (its wheels turn even while it
// stands); still rolling back, the hand brake stops it first (the full
// brake alone would push it on backwards), and with a car right in front of
// it, its nose swinging to `swing` (Clear), it stands braked. Whether it
// drives.
bool DriveForward(CVehicle& car, float steering, float swing, float speed)
{
    car.m_fSteerInput = steering;
    if (car.m_fSpeed < -1.0f || !ClearAhead(car, swing)) {
        Brake(car);
        return false;
    }
    car.m_bHandBrake = 0;
    car.m_fBrakeTarget = 0.0f;
    ApplySpeedLaw(car, speed, car.m_fSpeed);
    return true;
}

// Forwards on the other lock until it faces the way back.
void DriveRound(CVehicle& car, float dt)
{
    if (FacingBack(car, NearestSegment(car))) {
        NextPhase(car, TURN_LANE);
        return;
    }
    const bool drives = DriveForward(car, kWayBackSide * kFullLock, kWayBackSide, TURN_FORWARD_SPEED);
    if (Stuck(car, dt, drives && car.m_fSpeed >= 1.0f))
        NextPhase(car, TURN_REVERSE);
}

// Facing the way back, for the lane that runs that way; done once it is in
// it, facing that way. Held up short of it, it goes on from where it stands,
// or, swung away from the way back as it stopped, backs up again.
void DriveToLane(CVehicle& car, float dt)
{
    const int segment = NearestSegment(car);
    const bool facingBack = FacingBack(car, segment);
    if (car.m_fSpeed >= -1.0f && facingBack && InWayBackLane(car, segment)) {
        EndTurn(car);
        return;
    }
    const bool drives = DriveForward(car, SteerForLane(car, segment), 0.0f, TURN_LANE_SPEED);
    if (!Stuck(car, dt, drives && car.m_fSpeed >= 1.0f))
        return;
    if (facingBack)
        EndTurn(car);
    else
        NextPhase(car, TURN_REVERSE);
}

} // namespace

bool RoomBehind(const CVehicle& car)
{
    return Clear(car, -1.0f, TURN_SIDE_CLEARANCE, TURN_ROOM);
}

bool BackUp(CVehicle& car, float fastest, float clearance)
{
    car.m_fThrottleTarget = 0.0f;
    car.m_fBrakeTarget = kFullBrake;
    // It looks farther behind the faster it goes: as far as it takes to stop.
    const float back = std::max(0.0f, -car.m_fSpeed) / 3.6f;
    const float stopping = back * back / (2.0f * kStopping);
    const bool held = !Clear(car, -1.0f, clearance, clearance + stopping);
    car.m_bHandBrake = held || car.m_fSpeed < -fastest ? 1 : 0;
    return held;
}

void StartTurnRound(CVehicle& car)
{
    const D3DXVECTOR3 f = Forward(car);
    const float length = std::hypot(f.x, f.z);
    CarHold& hold = car.m_Hold;
    hold.m_fFromX = length > 0.0f ? f.x / length : 0.0f;
    hold.m_fFromZ = length > 0.0f ? f.z / length : 1.0f;
    FillRoadRoute(car, car.m_vBodyPos, car.m_vBodyPos - f * 100.0f);
    NextPhase(car, TURN_REVERSE);
    hold.m_fTurnAll = 0.0f;
    car.SetAIState(AI_STATE_BACKOFF);
}

void StepTurnRound(CVehicle& car)
{
    const float dt = g_GameTimer.m_fDelta;
    CarHold& hold = car.m_Hold;
    car.m_fThrottleTarget = car.m_fBrakeTarget = car.m_fSteerInput = 0.0f;
    // The whole turn, braked waits included, is bounded; it never ends with
    // the car still rolling backwards.
    hold.m_fTurnAll += dt;
    if (hold.m_fTurnAll >= TURN_MOST) {
        if (car.m_fSpeed < -1.0f)
            Brake(car);
        else
            EndTurn(car);
        return;
    }
    if (hold.m_nTurn == TURN_LANE)
        DriveToLane(car, dt);
    else if (hold.m_nTurn == TURN_FORWARD)
        DriveRound(car, dt);
    else
        Reverse(car, dt);
}
