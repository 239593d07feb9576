// The chassis body and raycast vehicle a car builds, re-spawning, taking the
// body in and out of the world, and cars standing on a ground.
#include "vehicle_fixture.h"

#include "game/CityLogic.h"
#include "game/PlayerStats.h"
#include "graphics/MeshContainer.h"
#include "shell/GameTimer.h"
#include "shell/Input.h"
#include "shell/VectorHelpers.h"
#include "world/Landscape.h"

#include <cstring>
#include <filesystem>

namespace {

using test::VehicleTest;

// Returns point i of the mesh's wheel part as a Bullet vector. The tests use points 0 to 3 as the
// four wheel hubs and compare point 4's height with point 0's to derive the suspension rest
// length.
btVector3 Hub(const CVehicle* car, int i)
{
    const D3DXVECTOR3 p = car->m_pMesh->m_pPoints[VEHICLE_MESH_WHEEL_PART][i];
    return btVector3(p.x, p.y, p.z);
}

TEST_F(VehicleTest, BuildPhysicsPlacesTheWheelsAndSuspensionByKind)
{
    // For each kind, gripFactor scales the base front and rear grip into each wheel's friction
    // slip. ownBox says whether the car gets its own box shape instead of the mesh's shared convex
    // hull.
    const struct {
        int kind;
        float gripFactor;
        bool ownBox;
    } cases[] = {{VEHICLE_PLAYER, 1.0f, false}, {VEHICLE_POLICE, 1.0f, false}, {VEHICLE_TRAFFIC, 0.5f, true}};
    for (const auto& c : cases) {
        CVehicle* car = Spawned(c.kind);
        ASSERT_NE(car->m_pRaycastVehicle, nullptr) << c.kind;
        const float minY = std::fabs(car->m_pMesh->m_pBoxes[VEHICLE_MESH_COLLISION_PART][0].vMin.y);
        // The expected centre offset is a share of the collision box's depth below the origin:
        // half for the player, all of it for the police, a quarter for traffic. With vMin.y = -0.8
        // that gives 0.4, 0.8 and 0.2.
        const float h = c.kind == VEHICLE_PLAYER ? 0.5f * minY : c.kind == VEHICLE_POLICE ? minY : 0.25f * minY;
        EXPECT_FLOAT_EQ(car->m_vCentreOffset.y, h) << c.kind;
        // Rest length is half the height gap between point 4 and point 0, less the wheel radius. A
        // gap of 1.0 with radius 0.3 gives 0.35, and so a maximum travel of 0.35 * 300 = 105 cm.
        const float rest = (Hub(car, 4).y() - Hub(car, 0).y() - car->m_fWheelRadius) / 2.0f;
        EXPECT_GT(rest, 0.0f);
        EXPECT_FLOAT_EQ(car->m_fSuspensionRest, rest);
        EXPECT_FLOAT_EQ(car->m_Tuning.m_maxSuspensionTravelCm, rest * 300.0f);
        EXPECT_FLOAT_EQ(car->m_Tuning.m_maxSuspensionForce, VEHICLE_MAX_SUSPENSION_FORCE);
        // Each wheel connects at its hub, moved sideways by the wheel width / 2.5 and raised by
        // the centre offset. Even-numbered wheels move to -x and odd-numbered ones to +x, so a
        // width of 0.25 gives ±0.1.
        const float w = car->m_fWheelWidth / 2.5f;
        ASSERT_EQ(car->m_pRaycastVehicle->getNumWheels(), 4);
        for (int i = 0; i < 4; ++i) {
            const btWheelInfo& wheel = car->m_pRaycastVehicle->getWheelInfo(i);
            const btVector3 expected = Hub(car, i) + btVector3(i % 2 == 0 ? -w : w, h, 0.0f);
            EXPECT_NEAR((wheel.m_chassisConnectionPointCS - expected).length(), 0.0f, 1e-5f) << c.kind << " " << i;
            // The first two wheels are the front pair, and they take the front grip.
            EXPECT_EQ(wheel.m_bIsFrontWheel, i < 2);
            EXPECT_FLOAT_EQ(wheel.m_suspensionRestLength1, rest);
            EXPECT_FLOAT_EQ(wheel.m_frictionSlip, (i < 2 ? car->m_fBaseFrontGrip : car->m_fBaseRearGrip) * c.gripFactor)
                << c.kind << " " << i;
        }
        EXPECT_EQ(car->m_pOwnBoxShape != nullptr, c.ownBox) << c.kind;
        // The hull is built here so the mesh's hull pointer can be compared with the chassis
        // compound's first child. Own-box (traffic) cars must not use it; the others must.
        car->m_pMesh->BuildConvexHullShape();
        EXPECT_EQ(car->m_pChassisShape->getChildShape(0) == car->m_pMesh->m_pConvexHullShape, !c.ownBox);
        EXPECT_EQ(car->m_pRigidBody->getUserPointer(), car);
        // DISABLE_DEACTIVATION keeps Bullet from putting the chassis to sleep while it stands
        // still.
        EXPECT_EQ(car->m_pRigidBody->getActivationState(), DISABLE_DEACTIVATION);
        EXPECT_EQ(car->m_bPhysicsActive, 0) << "the world only takes it through SetPhysicsActive";
    }
}

TEST_F(VehicleTest, RespawnKeepsBodyAndVehicleAndStopsThem)
{
    // The body is put into the world first, so the respawn is tested on a live, moving body.
    CVehicle* car = Spawned(VEHICLE_PLAYER);
    car->SetPhysicsActive(1);
    btRigidBody* body = car->m_pRigidBody;
    btRaycastVehicle* vehicle = car->m_pRaycastVehicle;
    body->setLinearVelocity(btVector3(5, 0, 0));
    car->m_fSpeed = 50.0f;
    const D3DXVECTOR3 at(10, 2, 10), target(20, 2, 10), up(0, 1, 0);
    // Respawning in place reuses the same rigid body and raycast vehicle rather than building new
    // ones. It also zeroes the body's velocity and the car's speed and takes the given control
    // mode (2).
    car->Spawn(&at, &target, &up, 2, VEHICLE_PLAYER, 0);
    EXPECT_EQ(car->m_pRigidBody, body);
    EXPECT_EQ(car->m_pRaycastVehicle, vehicle);
    EXPECT_EQ(body->getLinearVelocity().length(), 0.0f);
    EXPECT_EQ(car->m_fSpeed, 0.0f);
    EXPECT_EQ(car->m_nControlMode, 2);
    // The target lies along +x from the spawn point, so the placement should turn the body's local
    // +z onto world +x.
    EXPECT_NEAR(body->getCenterOfMassPosition().x(), 10.0f, 1e-4f);
    // Facing +x: the body's forward axis follows.
    const btVector3 forward = body->getWorldTransform().getBasis() * btVector3(0, 0, 1);
    EXPECT_NEAR(forward.x(), 1.0f, 1e-4f);
}

TEST_F(VehicleTest, PhysicsActiveMovesBodyAndVehicleInAndOutOnce)
{
    CVehicle* car = Spawned(VEHICLE_PLAYER);
    btDiscreteDynamicsWorld* world = g_Game.m_pDynamicsWorld;
    const int before = world->getNumCollisionObjects();
    const float y = car->m_vBodyPos.y;
    // Each call is made twice to show that repeating a state is a no-op: only one collision object
    // is added, and later only one is removed.
    car->SetPhysicsActive(1);
    car->SetPhysicsActive(1);
    EXPECT_EQ(world->getNumCollisionObjects(), before + 1);
    // Entering the world lowers m_vBodyPos by the centre offset. With y = 2.0 and an offset of
    // 0.4, it becomes 1.6.
    EXPECT_FLOAT_EQ(car->m_vBodyPos.y, y - car->m_vCentreOffset.y);
    car->SetPhysicsActive(0);
    car->SetPhysicsActive(0);
    EXPECT_EQ(world->getNumCollisionObjects(), before);
    // Leaving the world clears each wheel's suspension length, so nothing stale is left from the
    // last raycast.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(car->m_pRaycastVehicle->getWheelInfo(i).m_raycastInfo.m_suspensionLength, 0.0f);
}

TEST_F(VehicleTest, TwoHundredTrafficCarsComeAndGoWithoutLeftovers)
{
    // Load keeps one reference to the shared mesh for the whole loop, so the temporary cars'
    // releases never free it. This gives the texture count, reference count and hull a stable
    // baseline.
    Load(); // the model's mesh stays loaded throughout
    // Counts the texture slots in use, so any texture a temporary car leaves behind shows up as a
    // difference.
    const int textures = [] {
        int n = 0;
        for (IDirect3DTexture9* t : g_D3DRender.m_TextureManager.m_pTextures)
            n += t != nullptr;
        return n;
    }();
    const std::uint32_t refs = m_cars[0]->m_pMesh->m_nRefCount;
    btCollisionShape* hull = nullptr;
    for (int i = 0; i < 200; ++i) {
        CVehicle car;
        car.LoadModel("Data/Vehicles/01/Main.obj");
        const D3DXVECTOR3 at(float(i), 1, 0), target(float(i), 1, 10), up(0, 1, 0);
        // Every fifth car is a player car, which uses the shared hull; the rest are traffic cars
        // with their own box. Alternating i % 2 releases half the cars while in the world and half
        // while out of it.
        car.Spawn(&at, &target, &up, 1, i % 5 == 0 ? VEHICLE_PLAYER : VEHICLE_TRAFFIC, 1);
        car.SetPhysicsActive(i % 2);
        if (i % 5 == 0)
            hull = car.m_pChassisShape->getChildShape(0);
        car.Release();
    }
    int after = 0;
    for (IDirect3DTexture9* t : g_D3DRender.m_TextureManager.m_pTextures)
        after += t != nullptr;
    EXPECT_EQ(after, textures);
    EXPECT_EQ(m_cars[0]->m_pMesh->m_nRefCount, refs);
    // No collision object may remain, so the car loaded by Load must also be out of the world
    // here.
    EXPECT_EQ(g_Game.m_pDynamicsWorld->getNumCollisionObjects(), 0);
    EXPECT_EQ(m_cars[0]->m_pMesh->m_pConvexHullShape, hull) << "the shared hull outlives the cars";
}

// Every sample car, dropped onto a flat ground, comes to rest on its four
// wheels with the body above the ground.
TEST_F(VehicleTest, EverySampleCarStandsOnItsWheels)
{
    // A static ground: an upward plane at y = 0 on a zero-mass body with no motion state.
    auto* ground = new btStaticPlaneShape(btVector3(0, 1, 0), 0.0f);
    btTransform at;
    at.setIdentity();
    auto* plane = new btRigidBody(0.0f, nullptr, ground);
    plane->setWorldTransform(at);
    g_Game.m_pDynamicsWorld->addRigidBody(plane);
    float x = 0.0f;
    std::vector<CVehicle*> cars;
    // The cars stand 10 apart along x, 0.5 above the ground. Paths containing "Police" get the
    // police kind and so the police centre offset.
    for (const std::string& path : tools::SampleVehiclePaths()) {
        CVehicle* car = Spawned(path.find("Police") != std::string::npos ? VEHICLE_POLICE : VEHICLE_PLAYER,
                                path.c_str(), D3DXVECTOR3(x, 0.5f, 0.0f));
        car->SetPhysicsActive(1);
        cars.push_back(car);
        x += 10.0f;
    }
    // 180 fixed steps of 1/60 s, one substep each, simulate 3 seconds for the cars to settle.
    for (int step = 0; step < 180; ++step)
        g_Game.m_pDynamicsWorld->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
    for (CVehicle* car : cars) {
        int contacts = 0;
        for (int i = 0; i < 4; ++i)
            contacts += car->m_pRaycastVehicle->getWheelInfo(i).m_raycastInfo.m_isInContact;
        EXPECT_EQ(contacts, 4) << car->m_szPath;
        const btVector3 p = car->m_pRigidBody->getCenterOfMassPosition();
        const float bottom = car->m_pMesh->m_pBoxes[VEHICLE_MESH_COLLISION_PART][0].vMin.y;
        // The world height of the collision box's bottom is the body's centre plus the centre
        // offset plus vMin.y, which is negative. For example, 0.9 + 0.4 - 0.8 = 0.5 is above the
        // ground.
        EXPECT_GT(p.y() + car->m_vCentreOffset.y + bottom, 0.0f) << car->m_szPath << ": the body is off the ground";
        EXPECT_LT(p.y(), 2.0f) << car->m_szPath;
        EXPECT_LT(car->m_pRigidBody->getLinearVelocity().length(), 0.2f) << car->m_szPath;
    }
    // The plane body is removed from the world and deleted before its shape, since the body refers
    // to the shape.
    g_Game.m_pDynamicsWorld->removeRigidBody(plane);
    delete plane;
    delete ground;
}

// The cars on the sample city the build wrote, with its physics ground: the
// cars go before the city does.
class SampleCityTest : public VehicleTest {
protected:
    void SetUp() override
    {
        VehicleTest::SetUp();
        // Init runs from the build's run directory. The previous directory is restored before the
        // assertion, because a failing ASSERT returns from SetUp at once.
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(std::string(MORVAINE_BUILD_DIR) + "/run");
        const int result = g_Landscape.Init();
        std::filesystem::current_path(previous);
        ASSERT_EQ(result, 1);
        g_Landscape.Update();
        // Update must have built the terrain's physics body, or the cars would fall through.
        ASSERT_NE(g_Landscape.m_pTerrainBody, nullptr);
    }
    void TearDown() override
    {
        // The player pointer is cleared and the cars are released before the landscape, so nothing
        // is left pointing at freed cars. m_fWorldSize is zeroed so later tests do not see this
        // city's size.
        g_pPlayerVehicle = nullptr;
        for (auto& car : m_cars)
            car->Release();
        m_cars.clear();
        g_Landscape.Release();
        g_Landscape.m_fWorldSize = 0.0f;
        VehicleTest::TearDown();
    }
};

// Every sample car placed on the street at the player's start stands there on
// its own wheels.
TEST_F(SampleCityTest, EverySampleCarStandsOnTheSampleCity)
{
    std::vector<CVehicle*> cars;
    // The cars are lined up along the street, 12 apart in decreasing z. Each starts 1.5 above the
    // exact ground height under it.
    float z = -730.0f;
    for (const std::string& path : tools::SampleVehiclePaths()) {
        D3DXVECTOR3 at(226.0f, 0.0f, z);
        at.y = GetExactAltitude(&at) + 1.5f;
        cars.push_back(Spawned(VEHICLE_PLAYER, path.c_str(), at));
        cars.back()->SetPhysicsActive(1);
        z -= 12.0f;
    }
    for (int step = 0; step < 180; ++step)
        g_Game.m_pDynamicsWorld->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
    for (CVehicle* car : cars) {
        int contacts = 0;
        for (int i = 0; i < 4; ++i)
            contacts += car->m_pRaycastVehicle->getWheelInfo(i).m_raycastInfo.m_isInContact;
        EXPECT_EQ(contacts, 4) << car->m_szPath;
        const btVector3 p = car->m_pRigidBody->getCenterOfMassPosition();
        const D3DXVECTOR3 under(p.x(), 0.0f, p.z());
        const float ground = GetExactAltitude(&under);
        const float bottom = car->m_pMesh->m_pBoxes[VEHICLE_MESH_COLLISION_PART][0].vMin.y;
        // The ground is sampled again under each car's settled centre, since the terrain is not
        // flat like the plane in the test above.
        EXPECT_GT(p.y() + car->m_vCentreOffset.y + bottom, ground) << car->m_szPath;
        EXPECT_LT(p.y(), ground + 2.0f) << car->m_szPath;
        EXPECT_LT(car->m_pRigidBody->getLinearVelocity().length(), 0.2f) << car->m_szPath;
    }
}

TEST_F(SampleCityTest, ResetToRoadPutsTheCarOnTheNearestRoad)
{
    D3DXVECTOR3 off(300.0f, 0.0f, -700.0f); // inside a block, off the streets
    off.y = GetExactAltitude(&off) + 1.0f;
    CVehicle* car = Spawned(VEHICLE_PLAYER, "Data/Vehicles/01/Main.obj", off);
    g_pPlayerVehicle = car;
    // The car is made its own last contact as a marker. A reset that takes place clears it to
    // null, so if it still equals the car, no reset happened.
    car->m_pLastContact = car;
    g_bActRestore = 1;

    // In control mode 1, ResetToRoad leaves the car alone but still clears the restore key.
    car->SetControlMode(1);
    car->ResetToRoad(nullptr, nullptr);
    EXPECT_EQ(g_bActRestore, 0) << "the key is consumed";
    EXPECT_EQ(car->m_pLastContact, car) << "a car without its driver stays";

    car->SetControlMode(2);
    // At 2 units/s along x the car counts as moving and is not reset.
    car->m_vLinearVelocity = D3DXVECTOR3(2.0f, 0.0f, 0.0f);
    car->ResetToRoad(nullptr, nullptr);
    EXPECT_EQ(car->m_pLastContact, car) << "a moving car stays";

    car->m_vLinearVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    car->ResetToRoad(nullptr, nullptr);
    // Standing still in mode 2, the car is reset: placed on a road cell, about 2 above the ground
    // there, with its kind and control mode kept.
    EXPECT_EQ(car->m_pLastContact, nullptr);
    const D3DXVECTOR3 placed(car->m_matPlacement.m[3][0], car->m_matPlacement.m[3][1], car->m_matPlacement.m[3][2]);
    EXPECT_EQ(g_Landscape.GetRouteCellType(&placed), ROUTE_ROAD);
    EXPECT_NEAR(placed.y, GetExactAltitude(&placed) + 2.0f, 0.5f);
    EXPECT_EQ(car->m_nKind, VEHICLE_PLAYER);
    EXPECT_EQ(car->m_nControlMode, 2);

    // With a given position and target, the car is placed at the given z. Row 2 of the placement,
    // its forward axis, points along +z toward the target.
    const D3DXVECTOR3 given(226.0f, 20.0f, -730.0f), target(226.0f, 20.0f, -700.0f);
    car->ResetToRoad(&given, &target);
    EXPECT_EQ(car->m_matPlacement.m[3][2], -730.0f);
    EXPECT_NEAR(car->m_matPlacement.m[2][2], 1.0f, 1e-5f) << "facing the target";
}

// Where the sea by the southern beach is about 1.3 deep: the police reach a
// car there and make the arrest.
const D3DXVECTOR3 kShallowSea(402.7f, 0.0f, -1169.1f);
// Where it is about 2.2 deep.
const D3DXVECTOR3 kSea(402.7f, 0.0f, -1174.2f);

// The wanted player's car spawned at a place on the sample city (set on the
// ground), in the player's control and standing still, with a pursuer the
// given distance east of it.
class PursuedCarTest : public SampleCityTest {
protected:
    // Nobody wanted, no arrests made and no scene, whatever ran before.
    void SetUp() override
    {
        SampleCityTest::SetUp();
        // The global player stats and scene are reset, so a wanted level, arrest or scene left by
        // an earlier test cannot change the outcome.
        g_PlayerStats = CPlayerStats{};
        g_CityLogic.SetScene(SCENE_IDLE, nullptr, nullptr);
    }
    void TearDown() override
    {
        // The manager's slot is emptied before the base TearDown releases the cars, so it does not
        // keep a pointer to the released police car. The timer is reset because the arrest test
        // writes its delta.
        g_VehicleManager.m_Cars[0] = nullptr;
        g_VehicleManager.m_nCars = 0;
        g_PlayerStats = CPlayerStats{};
        g_CityLogic.SetScene(SCENE_IDLE, nullptr, nullptr);
        g_GameTimer.Reset();
        SampleCityTest::TearDown();
    }
    CVehicle* Pursued(D3DXVECTOR3 at, float pursuerAt, int wheelsInWater)
    {
        // Pursued places the car 1 above the ground, gives it control mode 2 and makes it the
        // player car. It adds a police pursuer pursuerAt east of it as the manager's only car. It
        // then sets the wheels-in-water count and zeroes the motion, so ResetToRoad does not treat
        // the car as moving.
        at.y = GetExactAltitude(&at) + 1.0f;
        CVehicle* car = Spawned(VEHICLE_PLAYER, "Data/Vehicles/01/Main.obj", at);
        car->SetControlMode(2);
        g_pPlayerVehicle = car;
        CVehicle* police =
            Spawned(VEHICLE_POLICE, "Data/Vehicles/03/Police.obj", at + D3DXVECTOR3(pursuerAt, 0.0f, 0.0f));
        police->SetAIState(AI_STATE_PURSUIT);
        g_VehicleManager.m_Cars[0] = police;
        g_VehicleManager.m_nCars = 1;
        car->m_nWheelsInWater = wheelsInWater;
        car->m_vLinearVelocity = car->m_vAngularVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        car->m_fSpeed = 0.0f;
        return car;
    }
    static D3DXVECTOR3 Placed(const CVehicle* car)
    {
        // Placed reads the translation, row 3, of the placement matrix.
        return D3DXVECTOR3(car->m_matPlacement.m[3][0], car->m_matPlacement.m[3][1], car->m_matPlacement.m[3][2]);
    }
};

// A wanted car with a pursuer at hand waits for its arrest rather than
// being put back on the road, on land and, while the arrest is under way,
// in the shallow sea. One in the water with no arrest under way (its
// pursuer beyond the arrest's distance) is put back all the same.
TEST_F(PursuedCarTest, RestoreKeyNearThePoliceTakesTheCarOutOfTheWaterOnly)
{
    // A pursuer at 4 is close enough for an arrest and one at 9 is not; an arrest timer of 3 marks
    // an arrest under way. A criminal level equal to PLAYER_WANTED_LEVEL is expected to be treated
    // like not being wanted, so that car is restored.
    const struct {
        const char* what;
        D3DXVECTOR3 at;
        float pursuerAt;
        int wheelsInWater;
        float criminalLevel, arrestTimer;
        bool restored;
    } cases[] = {
        {"wanted, on land", {300.0f, 0.0f, -700.0f}, 9.0f, 0, 0.5f, 0.0f, false},
        {"wanted, on land, the arrest under way", {300.0f, 0.0f, -700.0f}, 4.0f, 0, 0.5f, 3.0f, false},
        {"wanted, in the sea", kSea, 9.0f, 4, 0.5f, 0.0f, true},
        {"wanted, a wheel in the sea", kSea, 9.0f, 1, 0.5f, 0.0f, true},
        {"wanted, in the shallow sea, the arrest under way", kShallowSea, 4.0f, 4, 0.5f, 3.0f, false},
        {"barely wanted, on land", {300.0f, 0.0f, -700.0f}, 9.0f, 0, PLAYER_WANTED_LEVEL, 0.0f, true},
    };
    for (const auto& c : cases) {
        CVehicle* car = Pursued(c.at, c.pursuerAt, c.wheelsInWater);
        g_PlayerStats.m_fCriminalLevel = c.criminalLevel;
        g_PlayerStats.m_fArrestTimer = c.arrestTimer;
        car->m_pLastContact = car;

        car->ResetToRoad(nullptr, nullptr);
        // A restore both clears the marker and lands the car on a road cell, so the two checks
        // must agree with the case.
        EXPECT_EQ(car->m_pLastContact == nullptr, c.restored) << c.what;
        const D3DXVECTOR3 placed = Placed(car);
        EXPECT_EQ(g_Landscape.GetRouteCellType(&placed) == ROUTE_ROAD, c.restored) << c.what;
    }
}

// Pushed into the shallow sea by the southern beach, the arrest timer at
// 3 s: the restore key leaves the car where it is, and the police make the
// arrest.
TEST_F(PursuedCarTest, RestoreKeyInTheShallowSeaLeavesTheCarToTheArrest)
{
    CVehicle* car = Pursued(kShallowSea, 4.0f, 4);
    // The water level minus the ground height must be about 1.3, confirming the car is in the
    // shallows.
    ASSERT_NEAR(LandscapeWaterLevel() - GetExactAltitude(&car->m_vPosition), 1.3f, 0.1f) << "the shallows";
    const D3DXVECTOR3 at = Placed(car);
    g_PlayerStats.m_fCriminalLevel = 0.5f;
    g_PlayerStats.m_fArrestTimer = 3.0f;
    g_bActRestore = 1;
    // Runs up to 150 frames of 0.02 s, 3 s in all, stopping as soon as the scene leaves idle.
    // UpdatePlayerInput consumes the key and lets the arrest proceed.
    for (int frame = 0; frame < 150 && g_CityLogic.m_nScene == SCENE_IDLE; ++frame) {
        g_GameTimer.m_fDelta = 0.02f;
        car->UpdatePlayerInput();
    }
    EXPECT_EQ(g_bActRestore, 0) << "the key is consumed";
    const D3DXVECTOR3 placed = Placed(car);
    EXPECT_LT(Vec3Distance(&placed, &at), 0.01f) << "the car stays in the sea";
    EXPECT_EQ(g_CityLogic.m_nScene, SCENE_ARREST);
    EXPECT_EQ(g_PlayerStats.m_nArrests, 1);
}

} // namespace

namespace {

using test::VehicleTest;

TEST_F(VehicleTest, RivalsFollowThePlayersLevelsOrKeepTheirOwn)
{
    // With no player car set, a rival keeps level 0 in every slot, and its power equals its base
    // power.
    CVehicle* alone = Spawned(VEHICLE_RIVAL, "Data/Vehicles/05/Main.obj");
    for (int level : alone->m_UpgradeLevels)
        EXPECT_EQ(level, 0) << "no player car: level 0";
    EXPECT_FLOAT_EQ(alone->m_fPower, alone->m_fBasePower);

    CVehicle* player = Spawned(VEHICLE_PLAYER, "Data/Vehicles/02/Main.obj");
    // The player's levels {1, 0, 2, 1} are copied in slot order. The rival's expected levels below
    // are derived from them but are not a plain copy.
    const std::int32_t levels[4] = {1, 0, 2, 1};
    std::memcpy(player->m_UpgradeLevels, levels, sizeof(levels));
    g_pPlayerVehicle = player;
    for (int i = 0; i < 10; ++i) {
        CVehicle* rival = Spawned(VEHICLE_RIVAL, "Data/Vehicles/05/Main.obj");
        EXPECT_EQ(rival->m_UpgradeLevels[ENGINE], 1);
        EXPECT_EQ(rival->m_UpgradeLevels[TRANSMISSION], 0);
        EXPECT_EQ(rival->m_UpgradeLevels[CHASSIS], 3);
        EXPECT_EQ(rival->m_UpgradeLevels[TIRES], 2);
        // Ten spawns check on each one that the rival's base power stays between 0.8 and 1.0 of
        // the player's. With these levels, its power is 200 above its base.
        const float k = rival->m_fBasePower / player->m_fBasePower;
        EXPECT_GE(k, 0.8f - 1e-5f);
        EXPECT_LE(k, 1.0f + 1e-5f);
        EXPECT_FLOAT_EQ(rival->m_fPower, rival->m_fBasePower + 200.0f);
    }
}

} // namespace

namespace {

TEST_F(VehicleTest, ResetDuringARaceTakesTheRoutePointClampedToTheRoute)
{
    CVehicle* car = Spawned(VEHICLE_PLAYER);
    g_pPlayerVehicle = car;
    car->SetControlMode(2);
    // The route holds six points 10 apart along z, at height 0.
    for (int i = 0; i < 6; ++i)
        car->m_Route[i] = D3DXVECTOR3(0.0f, 0.0f, float(i) * 10.0f);
    car->m_nRoutePoints = 6;
    g_VehicleManager.m_bRaceRunning = 1;
    const struct {
        std::uint32_t index;
        float z;
    } cases[] = {{2, 20.0f}, {4, 40.0f}, {5, 40.0f}, {900, 40.0f}};
    for (const auto& c : cases) {
        car->m_nRouteIndex = c.index;
        car->ResetToRoad(nullptr, nullptr);
        EXPECT_EQ(car->m_matPlacement.m[3][2], c.z) << c.index;
        EXPECT_EQ(car->m_matPlacement.m[3][1], 2.5f) << c.index;
        EXPECT_NEAR(car->m_matPlacement.m[2][2], 1.0f, 1e-5f) << c.index << ": facing the next point";
        EXPECT_EQ(car->m_nRoutePoints, 6u) << "the route is kept";
    }
    // The race flag is global, so it is cleared again for later tests.
    g_VehicleManager.m_bRaceRunning = 0;
}

} // namespace
