// The hold of a car held behind a car that blocks its way (the rule is in
// CarHold.h).
#include "roadusers/CarHold.h"

#include "roadusers/Vehicle.h"

#include <algorithm>
#include <cmath>

MakeWayHook g_pfnMakeWay = nullptr;

bool StandsHeld(const CVehicle& car)
{
    return car.m_bObstacle && std::fabs(car.m_fSpeed) < HOLD_SPEED;
}

bool DrivesOn(const CVehicle& car)
{
    return !car.m_bObstacle && car.m_fSpeed >= HOLD_SPEED;
}

bool StepHold(CarHold* hold, bool held, bool drivingOn, float dt)
{
    CarHold& h = *hold;
    const bool inHold = h.m_nState == HOLD_HELD || h.m_nState == HOLD_WAITING;
    h.m_fDrivenOn = inHold && drivingOn ? h.m_fDrivenOn + dt : 0.0f;
    if (inHold ? h.m_fDrivenOn >= HOLD_DRIVE_ON : !held) {
        h.m_nState = HOLD_OVER;
        h.m_fWaited = h.m_fDrivenOn = 0.0f;
        return false;
    }
    if (!inHold) // a new hold begins
        h.m_fWaited = 0.0f;
    h.m_nState = held ? HOLD_HELD : HOLD_WAITING;
    h.m_fWaited += dt;
    if (held)
        h.m_fWaited = std::max(h.m_fWaited, h.m_fAheadWaited);
    return held && h.m_fWaited > HOLD_WAIT;
}

float QueueWait(const CarHold& hold)
{
    return hold.m_nState == HOLD_OVER ? 0.0f : hold.m_fWaited;
}

void StartMakingWay(CarHold* hold)
{
    hold->m_nState = HOLD_MAKING_WAY;
}
