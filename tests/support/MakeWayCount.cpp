#include "support/MakeWayCount.h"

#include "roadusers/CarHold.h"
#include "roadusers/CarTurn.h"
#include "roadusers/Vehicle.h"
#include "shell/GameTimer.h"

#include <algorithm>
#include <cmath>

namespace test {

namespace {

MakeWayCount* s_counting = nullptr;
constexpr double kAgainMs = 20000.0;
constexpr double kDroveOffMs = 1000.0;
// km/h a car's speed changes in one frame at the most under its own engine
// and brakes: a bigger change is a knock from another car.
constexpr float kKnockKmh = 3.0f;
constexpr float kDegrees = 57.29578f;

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
    if (std::fabs(blocker->m_fSpeed) >= HOLD_SPEED)
        return BLOCKER_MOVING;
    if (blocker->m_nAIState != AI_STATE_TRAFFIC || blocker->m_bObstacle)
        return BLOCKER_STANDING;
    const CVehicle* ahead = LastBlocker(*blocker);
    return !ahead || std::fabs(ahead->m_fSpeed) >= HOLD_SPEED ? BLOCKER_FREE : BLOCKER_CREEPING;
}

// A car in its turn round, and a car backing off because it is stuck.
bool Turning(const CVehicle& car)
{
    return car.m_nAIState == AI_STATE_BACKOFF && car.m_Hold.m_nState == HOLD_MAKING_WAY;
}

bool BackingOff(const CVehicle& car)
{
    return car.m_nAIState == AI_STATE_BACKOFF && car.m_Hold.m_nState != HOLD_MAKING_WAY;
}

// Degrees between the way the car faces and the way back it turned for.
float FromWayBack(const CVehicle& car)
{
    const float x = car.m_matWorld._31, z = car.m_matWorld._33, length = std::hypot(x, z);
    if (length <= 0.0f)
        return 0.0f;
    const float cosine = -(x * car.m_Hold.m_fFromX + z * car.m_Hold.m_fFromZ) / length;
    return std::acos(std::clamp(cosine, -1.0f, 1.0f)) * kDegrees;
}

// Degrees between the way the car faces and the road it drives on: the
// segment of its route nearest to it, where that runs back at all (a car may
// turn round into a side road, or stand askew to its road); else 180.
float FromRoadBack(const CVehicle& car)
{
    const std::uint32_t count = std::min<std::uint32_t>(car.m_nRoutePoints, VEHICLE_ROUTE_SIZE);
    float nearest = 1e30f, degrees = 180.0f;
    for (std::uint32_t i = 0; i + 1 < count; ++i) {
        const D3DXVECTOR3 a = car.m_Route[i], way = car.m_Route[i + 1] - a;
        const float length2 = way.x * way.x + way.z * way.z;
        if (length2 <= 0.0f)
            continue;
        const float t = std::clamp(((car.m_vPosition.x - a.x) * way.x + (car.m_vPosition.z - a.z) * way.z) / length2,
                                   0.0f, 1.0f);
        const float d = std::hypot(a.x + t * way.x - car.m_vPosition.x, a.z + t * way.z - car.m_vPosition.z);
        if (d >= nearest)
            continue;
        nearest = d;
        const float x = car.m_matWorld._31, z = car.m_matWorld._33, lengths = std::sqrt(length2) * std::hypot(x, z);
        const bool back = way.x * car.m_Hold.m_fFromX + way.z * car.m_Hold.m_fFromZ < 0.0f;
        degrees = back && lengths > 0.0f
                      ? std::acos(std::clamp((way.x * x + way.z * z) / lengths, -1.0f, 1.0f)) * kDegrees
                      : 180.0f;
    }
    return degrees;
}

const CVehicle* ListedNumber(std::uint32_t number)
{
    for (std::uint32_t i = 0; i < g_VehicleManager.m_nCars && i < VEHICLE_MANAGER_CARS; ++i)
        if (g_VehicleManager.m_Cars[i] && g_VehicleManager.m_Cars[i]->m_nNumber == number)
            return g_VehicleManager.m_Cars[i];
    return nullptr;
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
    const double now = g_GameTimer.m_fGameTime;
    std::copy(m_Seen, m_Seen + m_nSeen, m_Last);
    m_nLast = m_nSeen;
    m_nSeen = 0;
    for (std::uint32_t i = 0; i < g_VehicleManager.m_nCars && i < VEHICLE_MANAGER_CARS; ++i) {
        const CVehicle* car = g_VehicleManager.m_Cars[i];
        if (!car)
            continue;
        bool wasTurning = false, wasBackingOff = false;
        float speedBefore = car->m_fSpeed;
        for (int j = 0; j < m_nLast; ++j)
            if (m_Last[j].number == car->m_nNumber) {
                wasTurning = m_Last[j].turning;
                wasBackingOff = m_Last[j].backingOff;
                speedBefore = m_Last[j].speed;
            }
        m_Seen[m_nSeen++] = {car->m_nNumber, BeforeOf(*car), BlockerOf(*car), car->m_Hold.m_nBlocker, Turning(*car),
                             BackingOff(*car), car->m_fSpeed};
        const bool knocked = std::fabs(car->m_fSpeed - speedBefore) > kKnockKmh;
        if (Turning(*car) && car->m_Hold.m_nTurn == TURN_REVERSE && !car->m_bHandBrake && !knocked)
            m_fFastestBack = std::min(m_fFastestBack, car->m_fSpeed);
        LookAtTurn(*car, wasTurning, wasBackingOff, knocked, now);
    }
    LookAtFreeBlockers(now);
}

// A turn ends (by its bound, or facing the way back or not), and a stuck
// back-off soon after a turn begins and reverses.
void MakeWayCount::LookAtTurn(const CVehicle& car, bool wasTurning, bool wasBackingOff, bool knocked, double now)
{
    std::erase_if(m_TurnEnded, [now](const auto& ended) { return now - ended.second >= kAgainMs; });
    if (wasTurning && !Turning(car) && car.m_nAIState == AI_STATE_TRAFFIC) {
        ++m_nTurnsEnded;
        m_nTurnsAtBound += car.m_Hold.m_fTurnAll >= TURN_MOST ? 1 : 0;
        const bool atBound = car.m_Hold.m_fTurnAll >= TURN_MOST;
        const float askew = std::min(FromWayBack(car), FromRoadBack(car));
        m_nTurnsAskew += !atBound && askew > TURN_DONE_ANGLE + 1.0f ? 1 : 0;
        m_TurnEnded[car.m_nNumber] = now;
    }
    if (!BackingOff(car) || !m_TurnEnded.count(car.m_nNumber))
        return;
    m_nBackOffsAfterTurn += wasBackingOff ? 0 : 1;
    if (!car.m_bHandBrake && !knocked)
        m_fFastestBackOff = std::min(m_fFastestBackOff, car.m_fSpeed);
}

// Blockers that were free to go when a car made way behind them: whether
// they moved off within a second.
void MakeWayCount::LookAtFreeBlockers(double now)
{
    for (auto it = m_FreeBlockers.begin(); it != m_FreeBlockers.end();) {
        const CVehicle* blocker = ListedNumber(it->first);
        const bool drove = blocker && blocker->m_fSpeed >= HOLD_SPEED;
        m_nFreeThenDrove += drove ? 1 : 0;
        if (drove || !blocker || now - it->second > kDroveOffMs)
            it = m_FreeBlockers.erase(it);
        else
            ++it;
    }
}

void MakeWayCount::Heard(const CVehicle& car, bool seen)
{
    MakeWayCount& count = *s_counting;
    ++(seen ? count.m_nTurned : count.m_nLeft);
    int before = BEFORE_UNSEEN, blocker = BLOCKER_NONE;
    std::uint32_t blockerNumber = HOLD_NO_BLOCKER;
    for (int i = 0; i < count.m_nSeen; ++i)
        if (count.m_Seen[i].number == car.m_nNumber) {
            before = count.m_Seen[i].before;
            blocker = count.m_Seen[i].blocker;
            blockerNumber = count.m_Seen[i].blockerNumber;
        }
    ++count.m_nBefore[before];
    ++count.m_nBlocker[blocker];
    const double now = g_GameTimer.m_fGameTime;
    if (blocker == BLOCKER_FREE)
        count.m_FreeBlockers.emplace(blockerNumber, now);
    // Only the make-ways of the last 20 s are kept: a long run's list stays
    // as short as the street's.
    std::erase_if(count.m_LastMadeWay, [now](const auto& made) { return now - made.second >= kAgainMs; });
    count.m_nAgain += count.m_LastMadeWay.count(car.m_nNumber) != 0 ? 1 : 0;
    count.m_LastMadeWay[car.m_nNumber] = now;
}

} // namespace test
