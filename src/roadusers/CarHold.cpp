// The hold of a car held behind a car that blocks its way (the rule is in
// CarHold.h).
#include "roadusers/CarHold.h"

#include "roadusers/Vehicle.h"
#include "roadusers/VehicleManager.h"

#include <algorithm>
#include <cmath>

MakeWayHook g_pfnMakeWay = nullptr;

const CVehicle* FindBlocker(const CVehicle& car)
{
    const float radius = car.m_fSphereRadius;
    // FindCarAhead is stepped by passing the previous result; it starts from null and ends when it
    // returns null.
    for (const CVehicle* other = g_VehicleManager.FindCarAhead(&car, nullptr); other;
         other = g_VehicleManager.FindCarAhead(&car, other)) {
        D3DXVECTOR3 local;
        car.WorldToLocal(&local, &other->m_vPosition);
        // In the car's own frame, +z is forwards. With a radius of 2, a car at local (-1, 0, 5)
        // blocks, one at (-3, 0, 5) does not, and one at (10, 0, 5) does.
        if (local.z >= radius && local.x >= -radius)
            return other;
    }
    return nullptr;
}

const CVehicle* LastBlocker(const CVehicle& car)
{
    if (car.m_Hold.m_nBlocker == HOLD_NO_BLOCKER)
        return nullptr;
    // The blocker is found again by number, not pointer, so a car no longer listed gives null. The
    // loop is bounded by both the count and the array size, and it skips the car itself.
    for (std::uint32_t i = 0; i < g_VehicleManager.m_nCars && i < VEHICLE_MANAGER_CARS; ++i) {
        const CVehicle* other = g_VehicleManager.m_Cars[i];
        if (other && other != &car && other->m_nNumber == car.m_Hold.m_nBlocker)
            return other;
    }
    return nullptr;
}

void NewBlocker(CVehicle& car, const CVehicle& blocker)
{
    const CVehicle* last = LastBlocker(car);
    // Only a change of blocker away from a last blocker that moved or got going restarts the
    // standing second; finding the same blocker again leaves m_fStood alone.
    if (last && last != &blocker && (Moves(*last) || GetsGoingAway(*last, car)))
        car.m_Hold.m_fStood = 0.0f;
    car.m_Hold.m_nBlocker = blocker.m_nNumber;
}

const CVehicle* HoldBlocker(const CVehicle& car)
{
    return car.m_bObstacle ? LastBlocker(car) : nullptr;
}

bool Standing(const CVehicle& car)
{
    // Takes the larger of the speed now and the speed as the update began, in either direction: 3
    // now and 6 before gives 6, so the car is not standing.
    return std::max(std::fabs(car.m_fSpeed), std::fabs(car.m_Hold.m_fSpeedBefore)) < HOLD_SPEED;
}

bool Moves(const CVehicle& blocker)
{
    const std::int32_t n = blocker.m_Hold.m_nDrivingOn;
    // A count of HOLD_CHAIN or more, as round a ring of cars blocking each other, counts as
    // standing.
    return !Standing(blocker) || (n > 0 && n < HOLD_CHAIN);
}

bool StandsHeld(const CVehicle& car, const CVehicle* blocker)
{
    return blocker && Standing(car) && !Moves(*blocker);
}

std::int32_t DrivingOn(const CVehicle& car, const CVehicle* blocker)
{
    if (!blocker)
        return !car.m_bObstacle && car.m_fSpeed >= HOLD_SPEED ? 1 : 0;
    if (!Standing(*blocker))
        return 1;
    // A blocker driving on at 7 gives 8, which is HOLD_CHAIN, so Moves of this car is false and
    // the chain stops there.
    return Moves(*blocker) ? blocker->m_Hold.m_nDrivingOn + 1 : 0;
}

bool PullsAway(const CVehicle& car)
{
    return car.m_bAlive && car.m_nAIState != AI_STATE_TRAFFIC && car.m_Hold.m_bPowered && !car.m_bHandBrake &&
           car.m_fSpeed > 0.0f;
}

std::int32_t Going(const CVehicle& car)
{
    if (car.m_nAIState != AI_STATE_TRAFFIC)
        return PullsAway(car) ? 1 : 0;
    if (!car.m_bAlive)
        return 0;
    // Its hold keeps the count as it looked in the car's last update; the
    // car ahead of it may have gone since (later in that frame), and that
    // frees it now.
    return std::max(car.m_Hold.m_nGoing, GoingBehind(car, LastBlocker(car), false));
}

bool GetsGoing(const CVehicle& car)
{
    const std::int32_t n = Going(car);
    return n > 0 && n < HOLD_CHAIN;
}

bool GetsGoingAway(const CVehicle& ahead, const CVehicle& car)
{
    if (!GetsGoing(ahead))
        return false;
    if (ahead.m_nAIState == AI_STATE_TRAFFIC)
        return true; // freed, its way is clear: it passes the car behind, whichever way it faces
    const D3DXVECTOR3 away = ahead.m_vPosition - car.m_vPosition;
    // The third row of the world matrix is the car ahead's forward axis. A positive dot product
    // with the offset from the car behind means the car ahead faces away from it.
    return ahead.m_matWorld._31 * away.x + ahead.m_matWorld._32 * away.y + ahead.m_matWorld._33 * away.z > 0.0f;
}

std::int32_t GoingBehind(const CVehicle& car, const CVehicle* last, bool lastGoingAway)
{
    // Free to go, it is where a queue gets going, however far down a
    // chain of getting going the car ahead of it is.
    if (!car.m_bObstacle && (!last || Moves(*last)))
        return 1;
    // lastGoingAway is only true when last is non-null, so this dereference is reached only with a
    // car.
    return lastGoingAway ? Going(*last) + 1 : 0;
}

HoldLook LookAtHold(const CVehicle& car)
{
    const CVehicle* last = LastBlocker(car);
    // m_bObstacle is read once here, as HoldBlocker would read it, so held and drivingOn go by the
    // same blocker.
    const CVehicle* blocker = car.m_bObstacle ? last : nullptr; // HoldBlocker, looked up once
    const bool held = StandsHeld(car, blocker);
    const bool lastGoingAway = last && GetsGoingAway(*last, car);
    // aheadWaited is read only when held, and then blocker is non-null.
    return {held,
            DrivingOn(car, blocker),
            last && Moves(*last),
            lastGoingAway,
            GoingBehind(car, last, lastGoingAway),
            held ? QueueWait(blocker->m_Hold) : 0.0f};
}

bool StepHold(CarHold* hold, const HoldLook& look, float dt)
{
    CarHold& h = *hold;
    // Counted first, so the HOLD_AGAIN checks below see this frame's time.
    CountSinceMadeWay(&h, dt);
    h.m_nDrivingOn = look.drivingOn;
    h.m_nGoing = look.going;
    h.m_fStood = look.drivingOn || look.lastBlockerMoves || look.lastBlockerGoing ? 0.0f : h.m_fStood + dt;
    const bool inHold = h.m_nState == HOLD_HELD || h.m_nState == HOLD_WAITING;
    h.m_fDrivenOn = inHold && look.drivingOn ? h.m_fDrivenOn + dt : 0.0f;
    // Inside a hold, only HOLD_DRIVE_ON seconds of driving on end it; outside one, a hold begins
    // only when the car stands held.
    if (inHold ? h.m_fDrivenOn >= HOLD_DRIVE_ON : !look.held) {
        h.m_nState = HOLD_OVER;
        h.m_fWaited = h.m_fDrivenOn = 0.0f;
        return false;
    }
    if (!inHold) // a new hold begins
        h.m_fWaited = 0.0f;
    h.m_nState = look.held ? HOLD_HELD : HOLD_WAITING;
    h.m_fWaited += dt;
    if (look.held && h.m_fSinceMadeWay >= HOLD_AGAIN)
        h.m_fWaited = std::max(h.m_fWaited, look.aheadWaited);
    return look.held && h.m_fWaited > HOLD_WAIT && h.m_fStood >= HOLD_STOOD && h.m_fSinceMadeWay >= HOLD_AGAIN;
}

float QueueWait(const CarHold& hold)
{
    // A car in HOLD_WAITING passes on no wait.
    return hold.m_nState == HOLD_HELD || hold.m_nState == HOLD_MAKING_WAY ? hold.m_fWaited : 0.0f;
}

void StartMakingWay(CarHold* hold)
{
    hold->m_nState = HOLD_MAKING_WAY;
    // Starting at 0, StepHold returns false until HOLD_AGAIN seconds are counted again.
    hold->m_fSinceMadeWay = 0.0f;
}

void EndMakingWay(CarHold* hold)
{
    hold->m_nState = HOLD_OVER;
    hold->m_nTurn = TURN_NONE;
    hold->m_fWaited = hold->m_fDrivenOn = hold->m_fStood = 0.0f;
    hold->m_fSinceMadeWay = 0.0f;
}

void LeaveHold(CarHold* hold)
{
    const float since = hold->m_fSinceMadeWay; // 0 while it turns
    *hold = CarHold{};
    hold->m_fSinceMadeWay = since;
}

void CountSinceMadeWay(CarHold* hold, float dt)
{
    // Capped, so HOLD_AGAIN, the default, stands for any time long ago.
    hold->m_fSinceMadeWay = std::min(hold->m_fSinceMadeWay + dt, HOLD_AGAIN);
}
