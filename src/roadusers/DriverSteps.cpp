/*
 * Helpers the AI drivers share, all working on one car's state: a random road route is written
 * into the car's route array, and RouteCount and ClampIndex keep every read of it within that
 * array. PassRoutePoint moves the route index on along it. The other helpers turn targets into
 * steering, throttle and brake, keep the stuck timer, and look up the horn in the audio manager's
 * pool.
 */
#include "roadusers/DriverSteps.h"

#include "roadusers/Vehicle.h"
#include "shell/AudioManager.h"
#include "shell/GameSound.h"
#include "shell/GameTimer.h"
#include "shell/VectorHelpers.h"
#include "world/Landscape.h"

#include <algorithm>
#include <cmath>

bool FillRoadRoute(CVehicle& car, const D3DXVECTOR3& from, const D3DXVECTOR3& towards)
{
    // The counts are reset first, so a failed build leaves an empty route, and the caller gets
    // false for fewer than two points.
    car.m_nRoutePoints = car.m_nRouteIndex = 0;
    g_Landscape.MakeRandomRoadRoute(car.m_Route, &car.m_nRoutePoints, &from, &towards, ROUTE_ROAD, ROUTE_ROAD, 20);
    return RouteCount(car) >= 2;
}

D3DXVECTOR3 LocalTarget(CVehicle& car, const D3DXVECTOR3& target)
{
    D3DXVECTOR3 local;
    car.WorldToLocal(&local, &target);
    local.y = 0.0f;
    Vec3Normalize(&local, &local);
    car.m_vLocalTarget = local;
    return local;
}

// Divides only by a positive speed or target, so a target of 0 never
// divides by nothing.
void ApplySpeedLaw(CVehicle& car, float s, float v, float throttle, float brake)
{
    // For example, s = 12 and v = 6 give a throttle of (1 - 6/12) x 2000 = 1000.
    if (v < s && s > 0.0f)
        car.m_fThrottleTarget = (1.0f - v / s) * throttle;
    else
        car.m_fThrottleTarget = 0.0f;
    // Otherwise the brake target is left as it was. For example, s = 10 and v = 20 give a brake of
    // 0.5 x 100 = 50.
    if (v > s && v > 0.0f)
        car.m_fBrakeTarget = (1.0f - s / v) * brake;
}

void LimitOverSteer(CVehicle& car, const D3DXVECTOR3& local)
{
    if (local.z <= 0.0f)
        return;
    // For example, local.x = 0.5 gives a limit of 0.4: wheels at 0.6 are set back to 0.4, and the
    // input is zeroed so they turn no further.
    const float limit = 0.8f * local.x;
    if ((local.x < 0.0f && car.m_fSteering < limit) || (local.x > 0.0f && car.m_fSteering > limit)) {
        car.m_fSteering = limit;
        car.m_fSteerInput = 0.0f;
    }
}

D3DXVECTOR3 InRouteFrame(const D3DXVECTOR3& point, const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX frame;
    BuildLookAtMatrix(&frame, &from, &to, &up);
    const D3DXVECTOR3 d = point - from;
    // The offset from `from` is projected onto the frame's right and forward axes; height is
    // dropped.
    return D3DXVECTOR3(d.x * frame._11 + d.y * frame._12 + d.z * frame._13, 0.0f,
                       d.x * frame._31 + d.y * frame._32 + d.z * frame._33);
}

D3DXVECTOR3 RouteFrameRight(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX frame;
    BuildLookAtMatrix(&frame, &from, &to, &up);
    return D3DXVECTOR3(frame._11, frame._12, frame._13);
}

std::uint32_t RouteCount(const CVehicle& car)
{
    return std::min<std::uint32_t>(car.m_nRoutePoints, VEHICLE_ROUTE_SIZE);
}

std::uint32_t ClampIndex(const CVehicle& car, std::uint64_t index)
{
    const std::uint32_t count = RouteCount(car);
    if (count == 0)
        return 0;
    // An empty route gives index 0. The 64-bit index lets a caller pass index + 1 without
    // wrapping.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(index, count - 1));
}

bool PassRoutePoint(CVehicle& car, std::uint32_t ahead)
{
    const std::uint32_t index = ClampIndex(car, car.m_nRouteIndex);
    const D3DXVECTOR3 local = InRouteFrame(car.m_vPosition, car.m_Route[index], car.m_Route[ClampIndex(car, ahead)]);
    // The car still lies more than its own radius short of the point, so the index stays.
    if (local.z < -car.m_fSphereRadius)
        return false;
    car.m_nRouteIndex = ClampIndex(car, std::uint64_t{index} + 1);
    return true;
}

void UpdateStuckTimer(CVehicle& car, bool more)
{
    // The timer grows only while the car moves slower than 5 and its engine pushes; anything else
    // resets it.
    if (more && std::fabs(car.m_fSpeed) < 5.0f && car.m_fEngineForce > 0.0f)
        car.m_fStuckTimer += g_GameTimer.m_fDelta;
    else
        car.m_fStuckTimer = 0.0f;
}

// The pool lends a horn for as long as it sounds, then may give it away.
bool HornSounding(const CVehicle& car)
{
    CGameSound* sound = car.m_pHornSound;
    if (!sound || !sound->IsPlaying())
        return false;
    // The horn counts only while a pool entry still pairs that sound with this car.
    for (const PooledSound<CVehicle>& entry : g_AudioManager.m_HornSounds)
        if (entry.pSound == sound && entry.pOwner == &car)
            return true;
    return false;
}

void SoundHorn(CVehicle& car)
{
    if (!HornSounding(car))
        car.m_pHornSound = g_AudioManager.PlayHornSound(&car);
}
