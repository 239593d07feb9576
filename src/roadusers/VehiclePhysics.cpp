// A car's place in the world: spawning, the chassis body on its compound
// shape and the raycast vehicle, taking them into and out of the physics
// world, and releasing everything the car owns.
#include "roadusers/Vehicle.h"

#include "game/PlayerStats.h"
#include "graphics/D3DRender.h"
#include "objects/ParticleEffects.h"
#include "roadusers/VehicleManager.h"
#include "shell/AudioManager.h"
#include "shell/Game.h"
#include "shell/VectorHelpers.h"
#include "world/Landscape.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

D3DXVECTOR3 Row(const D3DXMATRIX& m, int row)
{
    // Spawn reads row 3 as the position, row 2 as forward and row 1 as up.
    return D3DXVECTOR3(m.m[row][0], m.m[row][1], m.m[row][2]);
}

btTransform PlacementTransform(const D3DXVECTOR3& pos, const D3DXVECTOR3& target, const D3DXVECTOR3& up)
{
    D3DXMATRIX placement;
    BuildLookAtMatrix(&placement, &pos, &target, &up);
    btTransform transform;
    MatrixToBtTransform(&placement, &transform);
    // The origin is set from pos directly, whatever the matrix conversion put there.
    transform.setOrigin(btVector3(pos.x, pos.y, pos.z));
    return transform;
}

void CleanPairs(btRigidBody* body)
{
    // The broadphase drops every cached pair that involves the body, so no pair from its old place
    // or world membership survives.
    if (body->getBroadphaseHandle() && g_Game.m_pBroadphase && g_Game.m_pDispatcher)
        g_Game.m_pBroadphase->getOverlappingPairCache()->cleanProxyFromPairs(body->getBroadphaseHandle(),
                                                                              g_Game.m_pDispatcher);
}

void ResetWheels(btRaycastVehicle* vehicle)
{
    // Each wheel's ray suspension length is also zeroed after the library reset.
    vehicle->resetSuspension();
    for (int i = 0; i < vehicle->getNumWheels(); ++i)
        vehicle->getWheelInfo(i).m_raycastInfo.m_suspensionLength = 0.0f;
}

// A wheel just added holds only its build figures: what the physics step
// writes (the ray's hit, the skid, the suspension's force) is left as the
// memory held before. A car out of the physics world, whose wheels no step
// reaches, reads it every frame: its wheels stand at rest off the ground,
// not skidding, until the first step.
void SettleNewWheels(btRaycastVehicle* vehicle)
{
    ResetWheels(vehicle);
    for (int i = 0; i < vehicle->getNumWheels(); ++i) {
        btWheelInfo& wheel = vehicle->getWheelInfo(i);
        wheel.m_raycastInfo.m_contactPointWS = wheel.m_raycastInfo.m_hardPointWS;
        wheel.m_raycastInfo.m_isInContact = false;
        wheel.m_raycastInfo.m_groundObject = nullptr;
        wheel.m_skidInfo = 1.0f;
        wheel.m_wheelsSuspensionForce = 0.0f;
        // The client pointer is cleared so that nothing reads the memory that was held before.
        wheel.m_clientInfo = nullptr;
    }
}

// Draws a factor 0.8 .. 1.0 for a rival's base figures.
float RivalFactor()
{
    // rand() % 201 gives 0 to 200, so the factor runs from 0.800 to 1.000 in steps of 0.001.
    return static_cast<float>(std::rand() % 201) / 1000.0f + 0.8f;
}

} // namespace

int CVehicle::HasPhysicsModel() const
{
    const CMeshRecord* mesh = m_pMesh;
    // Five wheel points are required: four wheel mounts and point 4, which BuildPhysics uses to
    // size the suspension.
    return mesh && mesh->m_nFrames[VEHICLE_MESH_COLLISION_PART] > 0 && mesh->m_pBoxes[VEHICLE_MESH_COLLISION_PART] &&
           mesh->m_nPoints[VEHICLE_MESH_WHEEL_PART] >= 5 && mesh->m_pPoints[VEHICLE_MESH_WHEEL_PART] &&
           m_pWheelModelA && m_pWheelModelB && m_pWheelModelA->m_pMesh;
}

void CVehicle::Spawn(const D3DXVECTOR3* pos, const D3DXVECTOR3* target, const D3DXVECTOR3* up, int controlMode,
                     int kind, int resetRoute)
{
    D3DXVECTOR3 at, look, upward;
    // With no position, the car spawns again at its stored placement and keeps its kind. With a
    // position, target and up must also be given.
    if (!pos) {
        at = Row(m_matPlacement, 3);
        look = at + Row(m_matPlacement, 2) * 100.0f;
        upward = Row(m_matPlacement, 1);
    } else {
        at = *pos;
        look = *target;
        upward = *up;
        m_nKind = kind;
    }
    SetLookAtTransform(&at, &look, &upward);
    m_matPlacement = m_matWorld;
    m_vBodyPos = at;
    m_vPosition = at;

    // The player's car keeps its engine sound index. Any other car draws one of 0 to 7.
    if (m_nKind != VEHICLE_PLAYER)
        m_nEngineSound = std::rand() % 8;
    const int names = m_nBodyTextureNames;
    if (m_nKind == VEHICLE_RIVAL) {
        DrawBodyTexture(1);
        // A rival's gloss is 64, 96 or 128; traffic draws 64 or 96.
        m_nPaintGloss = 64 + 32 * (std::rand() % 3);
    } else if (m_nKind == VEHICLE_POLICE) {
        for (int c = 0; c < 3; ++c) {
            // Police paint is a grey, the same value in each of the three channels, taken from the
            // paint range bytes.
            m_PaintColor[c] = static_cast<float>(m_nPaintRange) / 255.0f;
            m_PaintColor2[c] = static_cast<float>(m_nPaintRange2) / 255.0f;
        }
        m_PaintColor[3] = m_PaintColor2[3] = 1.0f;
        if (names > 0)
            DrawBodyTexture(0);
        m_nPaintGloss = 64;
    } else if (m_nKind == VEHICLE_TRAFFIC) {
        if (names > 0)
            DrawBodyTexture(0);
        m_nPaintGloss = 64 + 32 * (std::rand() % 2);
    }
    g_D3DRender.m_TextureManager.FillSolidTexture(&m_pPaintTexture, m_PaintColor, 8);

    BuildPhysics(m_fMass, &at, &look, &upward);
    SetControlMode(controlMode);
    // Without resetRoute the route and its index survive the respawn.
    if (resetRoute)
        m_nRoutePoints = m_nRouteIndex = 0;
    m_nTrailPoints = 0;
    m_nSmokeStamp = 0;
    m_fRepairFraction = m_fReplanTimer = m_fFlasherTimer = m_fSmokeTimer = m_fStuckTimer = 0.0f;
    m_fPoliceVoiceTimer = 0.0f;
    m_bObstacle = 0;
    m_fObstacleTimer = 0.0f;
    m_Hold = CarHold{};
}

// A rival races the player's car with its levels raised by the offer level
// and drawn figures around the player's own; without a player car it keeps
// its own figures at level 0.
static void TakeRivalFigures(CVehicle* car)
{
    const CVehicle* player = g_pPlayerVehicle;
    if (!player || player == car) {
        std::fill(std::begin(car->m_UpgradeLevels), std::end(car->m_UpgradeLevels), 0);
        return;
    }
    const int level = g_VehicleManager.GetRaceOfferLevel();
    // A player placed in more than 8 races faces rivals one level higher in every part.
    const int bonus = g_PlayerStats.m_nRacesPlaced > 8 ? 1 : 0;
    car->m_UpgradeLevels[ENGINE] = player->m_UpgradeLevels[ENGINE] + bonus;
    // With offer level 2 and no bonus, the rival's engine matches the player's, its transmission
    // is 2 higher, and its chassis and tires are 3 higher.
    car->m_UpgradeLevels[TRANSMISSION] = player->m_UpgradeLevels[TRANSMISSION] + level + bonus;
    car->m_UpgradeLevels[CHASSIS] = player->m_UpgradeLevels[CHASSIS] + level + 1 + bonus;
    car->m_UpgradeLevels[TIRES] = player->m_UpgradeLevels[TIRES] + level + 1 + bonus;
    car->m_fBasePower = player->m_fBasePower * RivalFactor();
    car->m_fBaseTransmission = player->m_fBaseTransmission * RivalFactor();
    car->m_fBaseHandling = player->m_fBaseHandling * RivalFactor();
    car->m_fBaseFrontGrip = player->m_fBaseFrontGrip * RivalFactor();
    car->m_fBaseRearGrip = player->m_fBaseRearGrip * RivalFactor();
}

// The compound of one child: a traffic car's own box (returned in ownBox,
// the car deletes it) or the model's shared hull, raised by height.
btCompoundShape* CVehicle::BuildChassisShape(float height, btCollisionShape** ownBox)
{
    *ownBox = nullptr;
    btTransform child;
    child.setIdentity();
    btCollisionShape* shape = nullptr;
    if (m_nKind == VEHICLE_TRAFFIC) {
        const MeshBox& box = m_pMesh->m_pBoxes[VEHICLE_MESH_COLLISION_PART][0];
        const D3DXVECTOR3 size = box.vMax - box.vMin;
        const D3DXVECTOR3 centre = (box.vMax + box.vMin) * 0.5f;
        // Half extents are 0.475 of the size, so the box is 95% of the collision box. The centre
        // is raised by height.
        auto* boxShape = new btBoxShape(btVector3(size.x * 0.475f, size.y * 0.475f, size.z * 0.475f));
        boxShape->setMargin(0.05f);
        child.setOrigin(btVector3(centre.x, centre.y + height, centre.z));
        shape = boxShape;
        *ownBox = boxShape;
    } else {
        // The hull is built on the mesh and shared by each car of the model.
        m_pMesh->BuildConvexHullShape();
        shape = m_pMesh->m_pConvexHullShape;
        child.setOrigin(btVector3(0.0f, height, 0.0f));
    }
    if (!shape)
        return nullptr;
    auto* compound = new btCompoundShape();
    compound->addChildShape(child, shape);
    return compound;
}

void CVehicle::BuildPhysics(float mass, const D3DXVECTOR3* pos, const D3DXVECTOR3* target, const D3DXVECTOR3* up)
{
    // A model that fails the check gets no body at all. The rest of the code tests m_pRigidBody or
    // m_pRaycastVehicle before use.
    if (!HasPhysicsModel())
        return;
    m_vBodyPos = *pos;
    const btTransform transform = PlacementTransform(*pos, *target, *up);
    m_fMass = mass;

    // The first call builds everything. Later calls only move the existing body, so the traffic
    // grip halving below happens once.
    if (!m_pRigidBody) {
        if (m_nKind == VEHICLE_RIVAL)
            TakeRivalFigures(this);
        // Rival figures are taken first, so the performance update works from them.
        if (m_nKind == VEHICLE_RIVAL || m_nKind == VEHICLE_PLAYER)
            UpdatePerformance(1, 1);
        if (m_nKind == VEHICLE_TRAFFIC) {
            m_fFrontGrip *= 0.5f;
            m_fRearGrip *= 0.5f;
        }
        const float minY = std::fabs(m_pMesh->m_pBoxes[VEHICLE_MESH_COLLISION_PART][0].vMin.y);
        // Collision box bottom 0.4 below origin: traffic 0.1, police 0.4, player or rival with
        // ride bonus 0 gives 0.2.
        float h = minY * 0.25f;
        if (m_nKind == VEHICLE_PLAYER || m_nKind == VEHICLE_RIVAL)
            h = (m_fRideHeightBonus + 0.5f) * minY;
        else if (m_nKind == VEHICLE_POLICE)
            h = minY;
        // SetPhysicsActive(1) subtracts this offset from the body position before placing the
        // body.
        m_vCentreOffset = D3DXVECTOR3(0.0f, h, 0.0f);

        btCollisionShape* ownBox = nullptr;
        btCompoundShape* compound = BuildChassisShape(h, &ownBox);
        // A missing shape leaves the car without a body.
        if (!compound)
            return;
        m_pChassisShape = compound;
        m_pOwnBoxShape = ownBox;
        btVector3 inertia(0, 0, 0);
        compound->calculateLocalInertia(mass, inertia);
        auto* motion = new btDefaultMotionState(transform);
        motion->m_userPointer = nullptr;
        m_pRigidBody = new btRigidBody(mass, motion, compound, inertia);

        const D3DXVECTOR3* wheel = m_pMesh->m_pPoints[VEHICLE_MESH_WHEEL_PART];
        // Rest length is half of (point 4 height above point 0 minus the wheel radius). A 1.0
        // height difference and radius 0.3 give 0.35.
        m_fSuspensionRest = (wheel[4].y - wheel[0].y - m_fWheelRadius) / 2.0f;
        m_Tuning.m_suspensionStiffness = m_fSuspensionStiffness;
        m_Tuning.m_suspensionCompression = 2.5f;
        m_Tuning.m_suspensionDamping = m_fSuspensionDamping;
        // Travel in centimetres is three times the rest length in metres: 0.35 gives 105.
        m_Tuning.m_maxSuspensionTravelCm = m_fSuspensionRest * 300.0f;
        m_Tuning.m_frictionSlip = 5.0f;
        m_Tuning.m_maxSuspensionForce = VEHICLE_MAX_SUSPENSION_FORCE;
        m_pRaycastVehicle = new btRaycastVehicle(m_Tuning, m_pRigidBody, g_Game.m_pVehicleRaycaster);
        // Right is x, up is y, forward is z.
        m_pRaycastVehicle->setCoordinateSystem(0, 1, 2);
        const float w = m_fWheelWidth / 2.5f;
        for (int i = 0; i < 4; ++i) {
            // Wheels 0 and 2 move out along −x, and 1 and 3 along +x, by width / 2.5.
            const float side = (i == 0 || i == 2) ? -w : w;
            const btVector3 connection(wheel[i].x + side, wheel[i].y + h, wheel[i].z);
            btWheelInfo& info = m_pRaycastVehicle->addWheel(connection, btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                                            m_fSuspensionRest, m_fWheelRadius, m_Tuning, i < 2);
            // Each wheel's grip replaces the tuning's 5.0 slip: the front pair uses the front
            // figure and the rear pair uses the rear figure.
            info.m_frictionSlip = i < 2 ? m_fFrontGrip : m_fRearGrip;
            info.m_rollInfluence = i < 2 ? m_fFrontRollInfluence : m_fRearRollInfluence;
        }
        SettleNewWheels(m_pRaycastVehicle);
    } else {
        if (btMotionState* motion = m_pRigidBody->getMotionState()) {
            auto* state = static_cast<btDefaultMotionState*>(motion);
            // Both stored transforms are overwritten, so interpolation does not blend from the old
            // place.
            state->m_startWorldTrans = transform;
            state->m_graphicsWorldTrans = transform;
        }
        m_pRigidBody->setCenterOfMassTransform(transform);
        m_pRigidBody->setInterpolationWorldTransform(transform);
        CleanPairs(m_pRigidBody);
        if (m_pRaycastVehicle)
            m_pRaycastVehicle->resetSuspension();
        m_fSpeed = 0.0f;
        m_fEngineForce = 0.0f;
    }

    m_pRigidBody->setFriction(0.5f);
    m_pRigidBody->setDamping(0.1f, 0.1f);
    m_pRigidBody->setRestitution(0.0f);
    m_pRigidBody->setHitFraction(1.0f);
    m_pRigidBody->setLinearVelocity(btVector3(0, 0, 0));
    m_pRigidBody->setAngularVelocity(btVector3(0, 0, 0));
    // forceActivationState sets the state even from states that setActivationState leaves
    // unchanged.
    m_pRigidBody->setActivationState(DISABLE_DEACTIVATION);
    m_pRigidBody->forceActivationState(DISABLE_DEACTIVATION);
    m_pRigidBody->setDeactivationTime(0.8f);
    m_pRigidBody->setSleepingThresholds(1.6f, 2.5f);
    // Code holding only the body can reach the car through this pointer.
    m_pRigidBody->setUserPointer(this);
    g_Landscape.OnVehicleBodyBuilt(this);
    UpdateCameraDistance();
    // Every placement ends with the driving state cleared, whether the body was built or moved.
    m_fSpeed = m_fThrottleTarget = m_fEngineForce = m_fBrakeTarget = m_fBrake = 0.0f;
    m_bHandBrake = 0;
    m_fSteerInput = m_fSteering = 0.0f;
    m_vLinearVelocity = m_vAngularVelocity = D3DXVECTOR3(0, 0, 0);
}

void CVehicle::SetPhysicsActive(int active)
{
    // Normalised to 0 or 1 so that the comparison with the stored flag works for any nonzero
    // input.
    active = active ? 1 : 0;
    if (active == m_bPhysicsActive || !m_pRigidBody || !m_pRaycastVehicle)
        return;
    btDiscreteDynamicsWorld* world = g_Game.m_pDynamicsWorld;
    if (!world)
        return;
    if (!active) {
        CleanPairs(m_pRigidBody);
        world->removeRigidBody(m_pRigidBody);
        world->removeVehicle(m_pRaycastVehicle);
        m_bInWorld = 0;
    } else {
        world->addRigidBody(m_pRigidBody);
        world->addVehicle(m_pRaycastVehicle);
        m_bInWorld = 1;
        // Entering the world lowers the body by the centre offset before ResetBody places it
        // there.
        m_vBodyPos -= m_vCentreOffset;
        ResetBody();
    }
    m_bPhysicsActive = active;
    // The wheels' suspension is reset on both entering and leaving.
    ResetWheels(m_pRaycastVehicle);
}

void CVehicle::ResetBody()
{
    if (!m_pRigidBody)
        return;
    btTransform transform;
    // Rotation comes from the stored placement and the origin from m_vBodyPos. Only the linear
    // velocity is restored.
    MatrixToBtTransform(&m_matPlacement, &transform);
    transform.setOrigin(btVector3(m_vBodyPos.x, m_vBodyPos.y, m_vBodyPos.z));
    if (btMotionState* motion = m_pRigidBody->getMotionState()) {
        auto* state = static_cast<btDefaultMotionState*>(motion);
        state->m_startWorldTrans = transform;
        state->m_graphicsWorldTrans = transform;
    }
    m_pRigidBody->setCenterOfMassTransform(transform);
    m_pRigidBody->setWorldTransform(transform);
    m_pRigidBody->setInterpolationWorldTransform(transform);
    m_pRigidBody->setLinearVelocity(btVector3(m_vLinearVelocity.x, m_vLinearVelocity.y, m_vLinearVelocity.z));
}

// The shared hull belongs to the mesh and outlives every car of the model.
void CVehicle::DestroyPhysics()
{
    // This takes the car out of the world if it was active. The removals below run whether or not
    // it was.
    SetPhysicsActive(0);
    if (m_pRaycastVehicle && g_Game.m_pDynamicsWorld)
        g_Game.m_pDynamicsWorld->removeVehicle(m_pRaycastVehicle);
    // The raycast vehicle goes before the body it refers to.
    delete m_pRaycastVehicle;
    m_pRaycastVehicle = nullptr;
    if (m_pRigidBody && g_Game.m_pDynamicsWorld)
        g_Game.m_pDynamicsWorld->removeRigidBody(m_pRigidBody);
    m_bInWorld = 0;
    // The body must not point at a deleted shape.
    DestroyRigidBody();
    // Only the car's own compound and traffic box are deleted.
    delete m_pChassisShape;
    m_pChassisShape = nullptr;
    delete m_pOwnBoxShape;
    m_pOwnBoxShape = nullptr;
}

// Gives the pooled sounds back: engines, impacts, squeals and horns. The
// pool keeps a sound while the car's distance is near, and only the car's
// own update keeps that distance current.
void CVehicle::ReleaseSounds()
{
    // An engine sound is given back only while one is held.
    if (m_pEngineSound && m_nEngineSound >= 0)
        g_AudioManager.ReleaseEngineSounds(static_cast<DWORD>(m_nEngineSound), this);
    g_AudioManager.StopImpactSounds(this);
    g_AudioManager.StopWheelSounds(this);
    g_AudioManager.StopHornSounds(this);
    // Every sound pointer is cleared, so later frames acquire afresh.
    m_pEngineSound = m_pWheelSound = m_pHornSound = nullptr;
}

void CVehicle::Release()
{
    // A police car that goes (out of reach, the race grid, a wreck that
    // turned traffic) gives its place back, so that the spawner sends more.
    if (m_bCountedPolice && g_VehicleManager.m_nPolice > 0)
        --g_VehicleManager.m_nPolice;
    m_bCountedPolice = 0;
    // The route is zeroed, along with its counts.
    std::memset(static_cast<void*>(m_Route), 0, sizeof(m_Route));
    m_nRoutePoints = m_nRouteIndex = 0;
    m_nTrailPoints = 0;
    ReleaseSounds();
    DestroyPhysics();
    // Both wheel models are released, deleted and nulled.
    for (CStaticObject** wheel : {&m_pWheelModelA, &m_pWheelModelB}) {
        if (*wheel) {
            (*wheel)->Release();
            delete *wheel;
            *wheel = nullptr;
        }
    }
    CStaticObject::Release();
    ReleaseBody();
    ReleaseBodyTexture();
    if (m_pPaintTexture)
        m_pPaintTexture->Release();
    m_pPaintTexture = nullptr;
    // Sparks are found by the address of this car's world matrix, so they are removed before the
    // car goes.
    g_ParticleEffects.RemoveSparksOf(&m_matWorld);
}
