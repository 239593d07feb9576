#include "support/MakeWayCount.h"

#include "roadusers/CarHold.h"
#include "roadusers/Vehicle.h"
#include "shell/GameTimer.h"

#include <algorithm>
#include <cmath>

namespace test {

namespace {

MakeWayCount* s_counting = nullptr;
constexpr double kAgainMs = 20000.0;

int BeforeOf(const CVehicle& car)
{
    const HoldLook look = LookAtHold(car);
    if (look.held)
        return BEFORE_HELD;
    if (look.drivingOn)
        return BEFORE_DRIVING_ON;
    return BEFORE_OTHER;
}

// The car the look ahead last found blocking the way (the car keeps its
// number), its speed read here.
int BlockerOf(const CVehicle& car)
{
    const CVehicle* blocker = LastBlocker(car);
    if (!blocker)
        return BLOCKER_NONE;
    return std::fabs(blocker->m_fSpeed) < HOLD_SPEED ? BLOCKER_STANDING : BLOCKER_MOVING;
}

} // namespace

MakeWayCount::MakeWayCount()
{
    s_counting = this;
    g_pfnMakeWay = Heard;
}

MakeWayCount::~MakeWayCount()
{
    g_pfnMakeWay = nullptr;
    s_counting = nullptr;
}

void MakeWayCount::Look()
{
    m_nSeen = 0;
    for (std::uint32_t i = 0; i < g_VehicleManager.m_nCars && i < VEHICLE_MANAGER_CARS; ++i) {
        const CVehicle* car = g_VehicleManager.m_Cars[i];
        if (!car)
            continue;
        m_Seen[m_nSeen++] = {car->m_nNumber, BeforeOf(*car), BlockerOf(*car)};
        if (car->m_Hold.m_nState == HOLD_MAKING_WAY && car->m_Hold.m_nTurn == TURN_REVERSE)
            m_fFastestBack = std::min(m_fFastestBack, car->m_fSpeed);
    }
}

void MakeWayCount::Heard(const CVehicle& car, bool seen)
{
    MakeWayCount& count = *s_counting;
    ++(seen ? count.m_nTurned : count.m_nLeft);
    int before = BEFORE_UNSEEN, blocker = BLOCKER_NONE;
    for (int i = 0; i < count.m_nSeen; ++i)
        if (count.m_Seen[i].number == car.m_nNumber) {
            before = count.m_Seen[i].before;
            blocker = count.m_Seen[i].blocker;
        }
    ++count.m_nBefore[before];
    ++count.m_nBlocker[blocker];
    // Only the make-ways of the last 20 s are kept: a long run's list stays
    // as short as the street's.
    const double now = g_GameTimer.m_fGameTime;
    std::erase_if(count.m_LastMadeWay, [now](const auto& made) { return now - made.second >= kAgainMs; });
    count.m_nAgain += count.m_LastMadeWay.count(car.m_nNumber) != 0 ? 1 : 0;
    count.m_LastMadeWay[car.m_nNumber] = now;
}

} // namespace test
