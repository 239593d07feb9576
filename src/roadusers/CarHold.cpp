// The hold of a car held behind a car that blocks its way (the rule is in
// CarHold.h).
#include "roadusers/CarHold.h"

#include <algorithm>

MakeWayHook g_pfnMakeWay = nullptr;

bool StepHold(CarHold* hold, bool held, bool drivingOn, float dt)
{
    CarHold& h = *hold;
    if (h.m_nState == HOLD_OVER || h.m_nState == HOLD_MAKING_WAY) {
        if (!held) {
            h.m_nState = HOLD_OVER;
            h.m_fWaited = h.m_fDrivenOn = 0.0f;
            return false;
        }
        h.m_nState = HOLD_HELD;
        h.m_fWaited = h.m_fDrivenOn = 0.0f;
    } else {
        h.m_nState = held ? HOLD_HELD : HOLD_WAITING;
        h.m_fDrivenOn = drivingOn ? h.m_fDrivenOn + dt : 0.0f;
        if (h.m_fDrivenOn >= HOLD_DRIVE_ON) {
            h.m_nState = HOLD_OVER;
            h.m_fWaited = h.m_fDrivenOn = 0.0f;
            return false;
        }
    }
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
    hold->m_fDrivenOn = 0.0f;
}
