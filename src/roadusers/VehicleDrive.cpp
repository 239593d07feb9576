// The driver's inputs turned into the raycast vehicle's steering, engine
// force and brakes, with the engine's smoke and sound, and the two stops.
#include "roadusers/Vehicle.h"

#include "game/CityLogic.h"
#include "objects/ParticleEffects.h"
#include "shell/AudioManager.h"
#include "shell/GameSound.h"
#include "shell/GameTimer.h"
#include "shell/Settings.h"
#include "shell/VectorHelpers.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace {

// The steering limit in either direction; it also scales how fast the wheels turn back toward
// straight.
constexpr float kMaxSteering = 0.8f;
// The brake's ceiling. UpdateEngineForce clamps to it with std::min, so the brake can reach it
// exactly and the equality test there can fire.
constexpr float kFullBrake = 100.0f;
// The camera distance under which a car holds a pooled engine sound.
constexpr float kEngineSoundReach = 50.0f;

} // namespace

void CVehicle::UpdateSteering()
{
    const float dt = g_GameTimer.m_fDelta;
    // The per-frame return rate. With dt 0.02 and handling 1 it is 0.8 × 0.02 × 1 × 0.85 = 0.0136.
    const float back = kMaxSteering * dt * m_fHandling * 0.85f;
    if (m_fSteerInput != 0.0f) {
        // Counter-steering brings the wheels back before turning them over.
        if (m_fSteerInput < 0.0f && m_fSteering > 0.0f)
            m_fSteering -= back;
        else if (m_fSteerInput > 0.0f && m_fSteering < 0.0f)
            m_fSteering += back;
        // Turning slows with speed in either direction: at 40 km/h the divisor is 2, so dt 0.02,
        // input 1 and handling 1 add 0.01 instead of 0.02.
        m_fSteering += dt * m_fSteerInput * m_fHandling / (std::fabs(m_fSpeed) / 40.0f + 1.0f);
        m_fSteering = std::clamp(m_fSteering, -kMaxSteering, kMaxSteering);
    } else if (m_fSteering > 0.0f) {
        m_fSteering = std::max(0.0f, m_fSteering - back);
    } else if (m_fSteering < 0.0f) {
        m_fSteering = std::min(0.0f, m_fSteering + back);
    }
    // The input is used up each frame, so a driver must set it again every frame or the wheels
    // return to centre.
    m_fSteerInput = 0.0f;
    // Only wheels 0 and 1 steer. The wheel count check keeps both indices in range.
    if (m_pRaycastVehicle && m_pRaycastVehicle->getNumWheels() >= 2) {
        m_pRaycastVehicle->setSteeringValue(m_fSteering, 0);
        m_pRaycastVehicle->setSteeringValue(m_fSteering, 1);
    }
}

// The engine force builds up with the throttle and falls away without it;
// a held brake at full pressure turns it into reverse force.
void CVehicle::UpdateEngineForce(float dt)
{
    // Above the power cap the throttle is dropped for this frame, so the force can only decay.
    // WheelForce then also sees no throttle.
    if (m_fEngineForce > m_fPower)
        m_fThrottleTarget = 0.0f;
    if (m_fThrottleTarget != 0.0f) {
        // Growth slows as the force rises, with divisor 1 + force / 250. At force 500 it builds at
        // a third of the rate it has at zero.
        m_fEngineForce += dt * m_fThrottleTarget * m_fTransmission / (std::max(m_fEngineForce, 0.0f) / 250.0f + 1.0f);
        m_fEngineForce = std::min(m_fEngineForce, m_fPower);
    } else if (m_fEngineForce > 0.0f) {
        // With no throttle, forward force falls by 400 × transmission per second.
        m_fEngineForce = std::max(0.0f, m_fEngineForce - 2000.0f * dt * m_fTransmission * 0.2f);
    }

    if (m_fBrakeTarget != 0.0f) {
        // The brake rises by 7.5 × target per second.
        m_fBrake = std::min(kFullBrake, m_fBrake + dt * m_fBrakeTarget * 7.5f);
        if (m_fBrake == kFullBrake) {
            if (m_bHandBrake)
                m_fEngineForce = 0.0f;
            else if (m_fSpeed < 0.0f) // reverse force fades out at 80 km/h backwards
                m_fEngineForce = -(1.0f - std::min(std::fabs(m_fSpeed) / 80.0f, 1.0f)) * m_fPower;
            else
                m_fEngineForce -= 2000.0f * dt * m_fTransmission * 2.0f;
            // Reverse force never exceeds the engine's power backwards.
            m_fEngineForce = std::max(m_fEngineForce, -m_fPower);
        }
    } else {
        // A released brake falls by 200 per second.
        m_fBrake = std::max(0.0f, m_fBrake - 100.0f * dt * 2.0f);
        if (m_fEngineForce < 0.0f) {
            // Reverse force eases back toward zero at 1000 × transmission per second.
            m_fEngineForce = std::min(0.0f, m_fEngineForce + 2000.0f * dt * m_fTransmission * 0.5f);
            // The accelerator while reversing brakes first.
            if (m_fThrottleTarget != 0.0f)
                m_fBrakeTarget = kFullBrake;
        }
    }
}

float CVehicle::WheelForce() const
{
    // Without throttle, only a negative (reverse) force reaches the wheels.
    float force = std::min(m_fEngineForce, 0.0f); // coasting pushes nothing forward
    if (m_fThrottleTarget != 0.0f && m_fBrakeTarget == 0.0f) {
        // Pulling away gets extra force below 50 km/h. At 0 km/h with transmission 1 the boost is
        // 50 × 0.5 / 20 = 1.25, so the force is multiplied by 2.25. At 50 km/h and above it is
        // multiplied by 1.
        const float boost = std::max(0.0f, 50.0f - std::max(m_fSpeed, 0.0f)) * m_fTransmission * 0.5f / 20.0f;
        force = m_fEngineForce * (1.0f + boost);
    }
    // While braking above 1 km/h the drive is cut, so the brakes act alone.
    if (m_fBrakeTarget != 0.0f && m_fSpeed > 1.0f)
        force = 0.0f;
    // A car held by an obstacle gets no drive once it is nearly stopped.
    if (m_bObstacle && m_fSpeed < 1.0f)
        force = 0.0f;
    return force;
}

void CVehicle::UpdateEngine()
{
    const float dt = g_GameTimer.m_fDelta;
    // Outside the physics world the speed keeps its last value.
    if (m_bPhysicsActive && m_pRaycastVehicle)
        m_fSpeed = m_pRaycastVehicle->getCurrentSpeedKmHour();
    UpdateEngineForce(dt);

    const float force = WheelForce();
    // The hold logic sees whether forward drive was applied this frame.
    m_Hold.m_bPowered = force > 0.0f;
    if (m_pRaycastVehicle && m_pRaycastVehicle->getNumWheels() >= 4) {
        // The front pair (0, 1) and the rear pair (2, 3) are driven by separate flags, so both
        // pairs can be driven at once. Brakes act only on wheels 2 and 3.
        if (m_nDriveValue) {
            m_pRaycastVehicle->applyEngineForce(force, 0);
            m_pRaycastVehicle->applyEngineForce(force, 1);
        }
        if (m_nDrivenAxle) {
            m_pRaycastVehicle->applyEngineForce(force, 2);
            m_pRaycastVehicle->applyEngineForce(force, 3);
        }
        // No braking while the brake key drives the car backwards.
        const float brake = (m_fBrakeTarget != 0.0f && force < 0.0f && !m_bHandBrake) ? 0.0f : m_fBrake;
        m_pRaycastVehicle->setBrake(brake, 2);
        m_pRaycastVehicle->setBrake(brake, 3);
    }

    PuffEngineSmoke(dt);
    if (g_bAudio)
        UpdateEngineSound(dt);
    // Targets are used up each frame. A set hand brake asks for a full brake again, so the next
    // frame's UpdateEngineForce keeps the brake at full.
    m_fThrottleTarget = 0.0f;
    m_fBrakeTarget = m_bHandBrake ? kFullBrake : 0.0f;
}

// A damaged engine smokes, blacker and more often the worse it is.
void CVehicle::PuffEngineSmoke(float dt)
{
    m_fSmokeTimer += dt;
    const float damage = m_fBodyDamage;
    // Smoke needs damage above 0.25, and the interval shrinks as damage grows: 0.175 s at damage
    // 0.5, 0.05 s at damage 1.
    if (!(damage > 0.25f) || !(m_fSmokeTimer > 0.3f - 0.25f * damage))
        return;
    if (!m_pMesh || m_pMesh->m_nPoints[VEHICLE_MESH_ENGINE_PART] == 0 || !m_pMesh->m_pPoints[VEHICLE_MESH_ENGINE_PART])
        return;
    D3DXVECTOR3 at;
    // The smoke leaves from the first engine point, moved into world space.
    D3DXVec3TransformCoord(&at, &m_pMesh->m_pPoints[VEHICLE_MESH_ENGINE_PART][0], &m_matWorld);
    const D3DXVECTOR3 velocity = m_vLinearVelocity * 0.5f + D3DXVECTOR3(0.0f, 2.0f, 0.0f);
    // Opacity grows from 0 at damage 0.25 to 0.65 at damage 1. For example, damage 0.625 gives
    // 0.325.
    const D3DXCOLOR4 black{0.0f, 0.0f, 0.0f, 0.65f * (damage - 0.25f) / 0.75f};
    g_ParticleEffects.AddFlame(&at, &velocity, 0.5f * damage, 1.5f - damage, 1.0f, &black, 0, nullptr);
    m_fSmokeTimer = 0.0f;
}

float VehicleEngineLoad(float speed, float topSpeed, float throttle, float engineForce)
{
    const float pace = std::fabs(speed);
    // The gear is the number of whole 20 km/h bands, at most 5, and the load is the place within
    // the band. At 55 km/h: gear 2, load (55 − 40) / 20 = 0.75. Pace is capped at 120 km/h, so 130
    // km/h gives gear 5 and load 1.
    const float gear = std::trunc(std::min(pace / 20.0f, 5.0f));
    float load = (std::min(pace, 120.0f) - 20.0f * gear) / 20.0f;
    if (load < 0.05f && pace < 5.0f && engineForce > 500.0f)
        load = std::min(throttle / 2000.0f, 1.0f); // revving at a standstill
    // The speed ratio uses the signed speed, so reversing lowers the load.
    return std::min(load + 0.5f * VehicleSpeedRatio(speed, topSpeed), 1.0f);
}

// A car without a top speed counts as flat out.
float VehicleSpeedRatio(float speed, float topSpeed)
{
    // The ratio is negative while reversing and is capped at 1 above top speed.
    return topSpeed > 0.0f ? std::min(speed / topSpeed, 1.0f) : 1.0f;
}

void CVehicle::UpdateEngineSound(float dt)
{
    const bool near = m_fCameraDistance < kEngineSoundReach;
    if (!m_pEngineSound) {
        if (!near || m_nEngineSound < 0)
            return;
        // The pool may have nothing free. The pitch then starts at the sound's base frequency once
        // one is acquired.
        m_pEngineSound = g_AudioManager.AcquireEngineSound(static_cast<DWORD>(m_nEngineSound), this);
        if (!m_pEngineSound)
            return; // none free: no sound this frame
        m_fEnginePitch = static_cast<float>(m_pEngineSound->m_nBaseFrequency);
    }
    // Leaving reach gives the sound back, so a far car holds no sound slot.
    if (!near) {
        if (m_nEngineSound >= 0)
            g_AudioManager.ReleaseEngineSounds(static_cast<DWORD>(m_nEngineSound), this);
        m_pEngineSound = nullptr;
        return;
    }
    // By default the pitch falls by 20000 per second.
    float load = 0.0f, fall = 20000.0f;
    if (m_fThrottleTarget > 0.0f) {
        load = VehicleEngineLoad(m_fSpeed, m_fTopSpeedFigure, m_fThrottleTarget, m_fEngineForce);
        if (load < 0.2f)
            fall = 9000000.0f; // a gear change drops the revs at once
    }
    // Full load raises the target pitch to 1.75 × the base frequency.
    const float target = static_cast<float>(m_pEngineSound->m_nBaseFrequency) * (1.0f + 0.75f * load);
    if (m_fEnginePitch < target)
        m_fEnginePitch = std::min(target, m_fEnginePitch + 40000.0f * dt);
    else if (m_fEnginePitch > target)
        m_fEnginePitch = std::max(target, m_fEnginePitch - dt * fall);
    // For example, idle at a standstill gives 60; flat out at full load gives 60 − 30 + 40 = 70.
    float volume = 60.0f - 30.0f * VehicleSpeedRatio(m_fSpeed, m_fTopSpeedFigure) + 40.0f * load;
    if (this == g_pPlayerVehicle)
        volume = g_CityLogic.m_nScene == SCENE_NEW_GAME ? 100.0f : std::min(volume, 70.0f);
    m_fEngineVolume = std::clamp(volume, 0.0f, 100.0f);
}

void CVehicle::StopImmediately()
{
    // The body's velocities are zeroed as well, so the physics step carries no motion over.
    m_fSpeed = m_fThrottleTarget = m_fEngineForce = 0.0f;
    m_fSteering = m_fSteerInput = 0.0f;
    m_fBrake = m_fBrakeTarget = kFullBrake;
    m_bHandBrake = 1;
    m_vLinearVelocity = m_vAngularVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    if (m_pRigidBody) {
        m_pRigidBody->setLinearVelocity(btVector3(0, 0, 0));
        m_pRigidBody->setAngularVelocity(btVector3(0, 0, 0));
    }
    SetControlMode(1);
    // Written directly: the previous state and the behaviour timers stay.
    m_nAIState = AI_STATE_NONE;
}

void CVehicle::Park()
{
    // Unlike StopImmediately, speed, steering and velocities are left alone, and the full brake
    // slows the car.
    m_fThrottleTarget = 0.0f;
    m_fBrake = m_fBrakeTarget = kFullBrake;
    m_bHandBrake = 1;
    SetControlMode(1);
    m_nAIState = AI_STATE_NONE;
}
