// The scene machine with the interface's own panels and shop screens, whose
// state the tests read and close by hand: each scene's timing on the game
// or real clock, what it hands back to the player, and the races, arrests,
// shops and taxi fares it books.
#include "city_logic_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <limits>

namespace test {
namespace {

// A scene's stamp is the clock's milliseconds truncated; a clock beyond what
// a stamp holds gives its nearest end.
TEST(CityLogicStamp, ClocksBeyondTheStampRangeStopAtItsEnds)
{
    const struct {
        double ms;
        std::int32_t stamp;
    } cases[] = {
        {61234.9, 61234},
        {-0.5, 0},
        {2147483647.0, INT_MAX},
        {2147483648.0, INT_MAX},
        {1e10, INT_MAX},
        {-1e10, INT_MIN},
        {std::numeric_limits<double>::infinity(), INT_MAX},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClockStamp(c.ms), c.stamp) << c.ms;
}

TEST_F(CityLogicTest, ScenesWithoutACarEndAtOnceAndANewSceneReplacesTheOld)
{
    for (int scene : {SCENE_NEW_GAME, SCENE_CONTINUE_GAME, SCENE_RACE_START, SCENE_RACE_END, SCENE_SHOP_VISIT,
                      SCENE_TRICK_BONUS, SCENE_ARREST, SCENE_PASSENGER_IN, SCENE_PASSENGER_OUT}) {
        g_CityLogic.SetScene(scene, nullptr, nullptr);
        Step(0.0f);
        EXPECT_EQ(g_CityLogic.m_nScene, SCENE_IDLE) << scene;
    }
    // Nothing opened and the landscape not re-streamed.
    const CGameInterface& ui = g_GameInterface;
    EXPECT_EQ(ui.m_RaceOfferPanel.m_bRaceOfferOpen, 0u);
    EXPECT_FALSE(ResultOpen());
    EXPECT_EQ(ui.m_WorkshopPanel.m_bWorkshopOpen, 0u);
    EXPECT_EQ(ui.m_CarShopPanel.m_bCarShopOpen, 0u);
    EXPECT_EQ(g_Landscape.m_vStreamPoint, m_savedStreamPoint);

    Start(SCENE_ARREST);
    Step(0.0f);
    ASSERT_EQ(g_CityLogic.m_nPhase, 1);
    Start(SCENE_CONTINUE_GAME);
    EXPECT_EQ(g_CityLogic.m_nPhase, 0);
    EXPECT_EQ(g_CityLogic.m_fWait, 0.0f);

    // An id without a script stays as it is.
    Start(33);
    Step(10.0f);
    EXPECT_EQ(g_CityLogic.m_nScene, 33);
}

TEST_F(CityLogicTest, PassengerOutPaysOnlyAfterARide)
{
    for (int onBoard : {1, 0}) {
        SCOPED_TRACE(onBoard);
        g_PlayerStats.m_nMoney = 100;
        g_TaxiJob.m_bOnBoard = onBoard;
        g_TaxiJob.m_fFare = 240.0f;
        g_HumanManager.m_nWaitingPassengers = 1;
        g_GameInterface.m_bMessageVisible = 0;
        Start(SCENE_PASSENGER_OUT);
        Step(0.0f);
        Step(1.9f);
        EXPECT_EQ(g_CityLogic.m_nScene, SCENE_PASSENGER_OUT);
        EXPECT_EQ(m_player->m_nControlMode, 1) << "parked while the door opens";
        Step(0.1f);
        EXPECT_EQ(g_CityLogic.m_nScene, SCENE_IDLE);
        EXPECT_EQ(g_PlayerStats.m_nMoney, onBoard ? 340 : 100);
        EXPECT_EQ(g_TaxiJob.m_fFare, 0.0f);
        EXPECT_EQ(g_TaxiJob.m_bOnBoard, 0);
        EXPECT_EQ(g_HumanManager.m_nWaitingPassengers, 0);
        EXPECT_EQ(g_pTaxiMarker, nullptr);
        EXPECT_EQ(m_player->m_nControlMode, 2);
    }
}

TEST_F(CityLogicTest, PassengerInBoardsAndRemovesOnlyAListedPassenger)
{
    CHuman unlisted;
    g_TaxiJob.m_pPassenger = &unlisted;
    g_TaxiJob.m_vLandingPoint = D3DXVECTOR3(30.0f, 0.0f, 40.0f);
    Start(SCENE_PASSENGER_IN);
    Step(0.0f);
    Step(1.99f);
    EXPECT_EQ(g_TaxiJob.m_bOnBoard, 0);
    Step(0.01f);
    EXPECT_EQ(g_TaxiJob.m_bOnBoard, 1);
    EXPECT_EQ(g_TaxiJob.m_pPassenger, nullptr);
    EXPECT_EQ(g_HumanManager.m_nWaitingPassengers, 1);
    EXPECT_EQ(m_player->m_nControlMode, 2);
    Step(5.9f);
    EXPECT_EQ(g_CityLogic.m_nScene, SCENE_PASSENGER_IN);
    Step(0.1f);
    EXPECT_EQ(g_CityLogic.m_nScene, SCENE_IDLE);
}

TEST_F(CityLogicTest, RaceStartDeclinedAndAccepted)
{
    OfferRace(4);
    Start(SCENE_RACE_START);
    Step(0.0f);
    EXPECT_EQ(g_GameInterface.m_RaceOfferPanel.m_bRaceOfferOpen, 1u);
    Step(3.0f);
    EXPECT_EQ(g_CityLogic.m_nPhase, 1) << "waits while the panel is open";
    AnswerOffer(0);
    Step(0.0f);
    EXPECT_EQ(g_CityLogic.m_nScene, SCENE_IDLE);
    EXPECT_EQ(g_VehicleManager.m_fRaceCountdown, 5.0f);
    EXPECT_EQ(g_VehicleManager.m_nRaceCars, 0u) << "no grid after a decline";
    EXPECT_EQ(g_VehicleManager.m_nRaceRoutePoints, 120u) << "the offer stays";
    EXPECT_EQ(m_player->m_nControlMode, 2);

    m_player->m_fBodyDamage = 0.75f;
    Start(SCENE_RACE_START);
    Step(0.0f);
    AnswerOffer(1);
    Step(0.0f);
    ASSERT_EQ(g_CityLogic.m_nPhase, 2);
    Step(0.99f);
    EXPECT_EQ(g_RaceInfo.m_bGridReady, 0);
    Step(0.01f);
    EXPECT_EQ(g_RaceInfo.m_bGridReady, 1);
    EXPECT_EQ(g_VehicleManager.m_nRaceCars, 4u);
    // The start signal counts 8 s from the accepted offer, not the grid.
    Step(6.99f);
    EXPECT_EQ(g_VehicleManager.m_bRaceRunning, 0);
    Step(0.01f);
    EXPECT_EQ(g_VehicleManager.m_bRaceRunning, 1);
    EXPECT_EQ(g_CityLogic.m_nScene, SCENE_IDLE);
    EXPECT_EQ(m_player->m_nControlMode, 2);
    EXPECT_NEAR(m_player->m_fRaceStartDamage, 25.0f, 1e-4f) << "the car's damage ratio as the grid formed";
}

TEST_F(CityLogicTest, RaceEndWaitsForTheResultThenFinishes)
{
    RunRace(4);
    g_VehicleManager.CarFinished(m_player);
    m_player->m_nRacePlace = 0;
    Start(SCENE_RACE_END);
    Step(0.0f);
    EXPECT_TRUE(ResultOpen());
    EXPECT_EQ(g_VehicleManager.m_nRaceCars, 0u) << "rivals released to traffic";
    Step(30.0f);
    EXPECT_EQ(g_CityLogic.m_nScene, SCENE_RACE_END);
    g_GameInterface.ShowRaceResult(0);
    Step(0.0f);
    EXPECT_EQ(g_CityLogic.m_nScene, SCENE_IDLE);
    EXPECT_EQ(g_VehicleManager.m_bRaceRunning, 0);
    EXPECT_EQ(g_PlayerStats.m_nRacesPlaced, 1);
    EXPECT_EQ(m_player->m_nControlMode, 2);
}

TEST_F(CityLogicTest, ArrestDuringARaceFinishesItAndClearsThePolice)
{
    RunRace(1);
    CVehicle* police = g_VehicleManager.CreateVehicle("Data/Vehicles/01/Police.obj");
    police->m_nKind = VEHICLE_POLICE;
    g_PlayerStats.m_bPursuit = 1;
    g_PlayerStats.m_fCriminalLevel = 0.7f;
    m_player->m_fSpeed = 20.0f;
    m_player->m_vLinearVelocity = D3DXVECTOR3(0.0f, 0.0f, 20.0f);
    Start(SCENE_ARREST);
    Step(0.0f);
    EXPECT_EQ(m_player->m_fSpeed, 0.0f) << "the car stopped at once";
    EXPECT_EQ(m_player->m_vLinearVelocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    Step(1.0f);
    ASSERT_EQ(g_CityLogic.m_nPhase, 2);
    EXPECT_EQ(g_GameInterface.m_bMessageVisible, 1u);
    Step(10.0f);
    EXPECT_EQ(g_CityLogic.m_nPhase, 2) << "waits for the message box";
    g_GameInterface.m_bMessageVisible = 0;
    Step(0.0f);
    Step(1.0f);
    EXPECT_EQ(g_CityLogic.m_nScene, SCENE_IDLE);
    EXPECT_EQ(g_VehicleManager.m_bRaceRunning, 0);
    EXPECT_TRUE(ResultOpen());
    EXPECT_EQ(m_player->m_nRacePlace, -1);
    EXPECT_EQ(g_VehicleManager.m_nCars, 1u);
    EXPECT_EQ(g_PlayerStats.m_bPursuit, 0);
    EXPECT_EQ(g_PlayerStats.m_fCriminalLevel, 0.0f);
    EXPECT_EQ(m_player->m_nControlMode, 2);
}

// Cars leave the grid in any order: a rival that was sixth reaches the
// finish first (put back on its route past the others), pedestrians are hit
// and a pursuit begins, the last rival is let go; then the player either
// finishes, passing the rest, or is arrested. Each place shown on the way
// (the HUD draws the place + 1) and the one in the result stay within the
// grid.
TEST_F(CityLogicTest, RacePlacesStayWithinTheGridWhateverOrderCarsLeaveIt)
{
    const int grid = 8;
    for (const bool arrested : {false, true}) {
        SCOPED_TRACE(arrested ? "arrested" : "finished");
        RunRace(grid);
        ASSERT_EQ(g_VehicleManager.m_nRaceCars, static_cast<std::uint32_t>(grid));
        // Rivals 10, 20 .. 70 from the finish, the player fifth at 45.
        CVehicle* rivals[grid - 1];
        for (int i = 0; i < grid - 1; ++i) {
            rivals[i] = g_VehicleManager.m_RaceCars[i];
            rivals[i]->m_fRemainingDistance = 10.0f * static_cast<float>(i + 1);
        }
        m_player->m_fRemainingDistance = 45.0f;
        const auto placesWithinGrid = [&](const char* when) {
            g_VehicleManager.UpdateRacePlaces();
            for (std::uint32_t i = 0; i < g_VehicleManager.m_nRaceCars; ++i) {
                EXPECT_GE(g_VehicleManager.m_RaceCars[i]->m_nRacePlace, 0) << when << " " << i;
                EXPECT_LT(g_VehicleManager.m_RaceCars[i]->m_nRacePlace, grid) << when << " " << i;
            }
        };
        placesWithinGrid("start");
        EXPECT_EQ(m_player->m_nRacePlace, 4);
        g_VehicleManager.CarFinished(rivals[5]);
        placesWithinGrid("sixth finished first");
        EXPECT_EQ(m_player->m_nRacePlace, 5) << "fifth of the cars still racing, behind one finisher";
        g_PlayerStats.m_nPedestriansHit += 2;
        g_PlayerStats.m_fCriminalLevel = 0.7f;
        g_PlayerStats.m_bPursuit = 1;
        g_VehicleManager.CarFinished(rivals[6]);
        placesWithinGrid("last let go");
        EXPECT_EQ(g_RaceInfo.m_nCars, grid - 2);

        if (arrested) {
            CVehicle* police = g_VehicleManager.CreateVehicle("Data/Vehicles/01/Police.obj");
            police->m_nKind = VEHICLE_POLICE;
            Start(SCENE_ARREST);
            for (int frame = 0; frame < 10 && g_CityLogic.m_nScene != SCENE_IDLE; ++frame) {
                Step(1.0f);
                g_GameInterface.m_bMessageVisible = 0;
            }
            ASSERT_EQ(g_CityLogic.m_nScene, SCENE_IDLE);
            EXPECT_EQ(g_GameInterface.m_RaceResultPanel.m_nResultPlace, -1) << "stopped: no place";
        } else {
            m_player->m_fRemainingDistance = 5.0f;
            placesWithinGrid("player leads");
            EXPECT_EQ(m_player->m_nRacePlace, 2) << "after the two that left the grid";
            g_VehicleManager.CarFinished(m_player);
            Start(SCENE_RACE_END);
            Step(0.0f);
            EXPECT_EQ(g_GameInterface.m_RaceResultPanel.m_nResultPlace, 2);
            EXPECT_STREQ(g_GameInterface.m_RaceResultPanel.m_szResultValues[0], "3-st");
            g_GameInterface.ShowRaceResult(0);
            Step(0.0f);
            ASSERT_EQ(g_CityLogic.m_nScene, SCENE_IDLE);
        }
        EXPECT_EQ(g_VehicleManager.m_bRaceRunning, 0);
        g_GameInterface.ResetScreenPanels();
        g_VehicleManager.RemovePoliceCars();
        g_PlayerStats = CPlayerStats{};
    }
}

// The car still rolls after the finish (the race-end scene only parks it)
// and flies off a ramp: the trick does not take the race-end scene's place,
// so the race is still booked and the car handed back. In free driving the
// same jump starts the trick.
TEST_F(CityLogicTest, JumpAfterTheFinishLeavesTheRaceEndToRunOut)
{
    g_PropManager.Init();
    RunRace(4);
    PutRampUnderCar();

    g_VehicleManager.CarFinished(m_player);
    Start(SCENE_RACE_END);
    Step(0.0f);
    ASSERT_TRUE(ResultOpen());
    LeaveTheRamp();
    EXPECT_EQ(g_CityLogic.m_nScene, SCENE_RACE_END);
    g_GameInterface.ShowRaceResult(0);
    Step(0.0f);
    EXPECT_EQ(g_CityLogic.m_nScene, SCENE_IDLE);
    EXPECT_EQ(g_VehicleManager.m_bRaceRunning, 0) << "the race was finished and booked";
    EXPECT_EQ(m_player->m_nControlMode, 2);

    LeaveTheRamp();
    EXPECT_EQ(g_CityLogic.m_nScene, SCENE_TRICK_BONUS);
}

// The player's car rolls into the lake just as the police stop it or it
// enters a shop: the scene still runs to its end and hands the game back
// (the police gone, the shop open or the car driving again).
TEST_F(CityLogicTest, SinkingCarStillFinishesAnArrestOrAShopVisit)
{
    const struct {
        int scene;
        const char* path;
        int controlMode;
        std::uint32_t workshop;
    } cases[] = {
        {SCENE_ARREST, "", 2, 0},
        {SCENE_SHOP_VISIT, "Data/Static/WorkShops/01/Main.obj", 1, 1},
        {SCENE_SHOP_VISIT, "Data/Static/Buildings/01/Main.obj", 2, 0},
    };
    ASSERT_NE(m_player->m_pRaycastVehicle, nullptr);
    CWorldCamera* const savedCamera = g_Game.m_pCamera;
    const float savedHeight = g_Landscape.m_fHeight;
    g_Landscape.m_fHeight = 25.0f; // water at 2, over the car's centre at 1
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CWorldCamera camera{};
        camera.m_nMode = 1; // a driving view
        g_Game.m_pCamera = &camera;
        g_PlayerStats.m_bPursuit = 1;
        g_PlayerStats.m_fCriminalLevel = 0.7f;
        CVehicle* police = g_VehicleManager.CreateVehicle("Data/Vehicles/01/Police.obj");
        police->m_nKind = VEHICLE_POLICE;
        CProp entrance;
        std::strcpy(entrance.m_szPath, c.path);
        const D3DXVECTOR3 at(0.0f, 1.0f, 0.0f), out(0.0f, 1.0f, 100.0f), up(0.0f, 1.0f, 0.0f);
        entrance.SetLookAtTransform(&at, &out, &up);
        entrance.m_vPosition = at;
        Start(c.scene, c.scene == SCENE_SHOP_VISIT ? &entrance : nullptr);
        // A frame: the scene's step, then the car's wheels in the water; the
        // player closes each message at once.
        for (int frame = 0; frame < 500 && g_CityLogic.m_nScene != SCENE_IDLE; ++frame) {
            Step(0.02f);
            m_player->UpdateWheels();
            g_GameInterface.m_bMessageVisible = 0;
        }
        EXPECT_EQ(g_CityLogic.m_nScene, SCENE_IDLE);
        EXPECT_EQ(m_player->m_nControlMode, c.controlMode);
        EXPECT_EQ(g_GameInterface.m_WorkshopPanel.m_bWorkshopOpen, c.workshop);
        EXPECT_EQ(g_PlayerStats.m_fCriminalLevel, c.scene == SCENE_ARREST ? 0.0f : 0.7f);
        EXPECT_EQ(g_VehicleManager.m_nCars, 1u) << "the police are gone";
        g_GameInterface.ResetScreenPanels();
        g_VehicleManager.RemovePoliceCars();
        g_Game.m_pCamera = savedCamera;
    }
    g_Landscape.m_fHeight = savedHeight;
}

TEST_F(CityLogicTest, ShopVisitOpensTheShopOfItsPathOrHandsBackControl)
{
    const struct {
        const char* path;
        std::uint32_t workshop, carShop;
        int controlMode;
    } cases[] = {
        {"Data/Static/WorkShops/01/Main.obj", 1, 0, 1},
        {"Data/Static/AvtoShops/01/Main.obj", 0, 1, 1},
        {"Data/Static/Buildings/01/Main.obj", 0, 0, 2},
    };
    const CGameInterface& ui = g_GameInterface;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        RunRace(1);
        CProp entrance;
        std::strcpy(entrance.m_szPath, c.path);
        // A building placed facing +x: its entrance (no mesh, so its
        // position) opens that way.
        const D3DXVECTOR3 at(50.0f, 2.0f, 60.0f), out(150.0f, 2.0f, 60.0f), up(0.0f, 1.0f, 0.0f);
        entrance.SetLookAtTransform(&at, &out, &up);
        entrance.m_vPosition = at;
        g_PropManager.m_fShopTimer = 1.0f;
        m_player->m_bHandBrake = 1;
        Start(SCENE_SHOP_VISIT, &entrance);
        Step(0.0f);
        Step(0.5f);
        EXPECT_EQ(g_CityLogic.m_nScene, SCENE_IDLE);
        EXPECT_TRUE(ResultOpen()) << "the race was stopped";
        EXPECT_EQ(g_VehicleManager.m_bRaceRunning, 0);
        EXPECT_NEAR(m_player->m_vPosition.x, 50.0f, 0.01f);
        EXPECT_NEAR(m_player->m_vPosition.z, 60.0f, 0.01f);
        ASSERT_NE(m_player->m_pMesh->m_vBoxMin.y, 0.0f) << "the fixture car has a mesh box";
        EXPECT_NEAR(m_player->m_vPosition.y, 2.0f - 1.5f * m_player->m_pMesh->m_vBoxMin.y, 0.01f)
            << "the entrance height moved by the car mesh's depth below its centre";
        const D3DXMATRIX& car = m_player->m_matWorld;
        EXPECT_GT(car._22, 0.99f) << "the car stands on its wheels";
        EXPECT_GT(car._31, 0.99f) << "the car faces out of the entrance";
        EXPECT_EQ(m_player->m_nControlMode, c.controlMode);
        EXPECT_EQ(ui.m_WorkshopPanel.m_bWorkshopOpen, c.workshop);
        EXPECT_EQ(ui.m_CarShopPanel.m_bCarShopOpen, c.carShop);
        EXPECT_EQ(ui.m_CarShopPanel.m_pCarShopProp, c.carShop ? &entrance : nullptr);
        if (!c.workshop && !c.carShop) {
            EXPECT_EQ(m_player->m_bHandBrake, 0);
            EXPECT_EQ(g_PropManager.m_fShopTimer, -4.0f);
        }
        // The car shop must not keep this entrance once it is gone.
        g_GameInterface.ResetScreenPanels();
        entrance.m_pMesh = nullptr;
    }
}

TEST_F(CityLogicTest, TrickEndsAfterFifteenSecondsOfRealTimeInTheAir)
{
    m_player->m_nWheelsInContact = 0;
    Start(SCENE_TRICK_BONUS);
    Step(0.0f);
    EXPECT_EQ(g_GameTimer.m_fTimeScale, 0.4f);
    // Slow motion: 0.4 s of game time per real second.
    Step(14.9f * 0.4f, 14.9f);
    EXPECT_EQ(g_CityLogic.m_nPhase, 1);
    Step(0.1f * 0.4f, 0.1f);
    EXPECT_EQ(g_CityLogic.m_nPhase, 2);
    Step(0.99f * 0.4f, 0.99f);
    EXPECT_EQ(g_CityLogic.m_nScene, SCENE_TRICK_BONUS);
    Step(0.01f * 0.4f, 0.01f);
    EXPECT_EQ(g_CityLogic.m_nScene, SCENE_IDLE);
    EXPECT_EQ(g_GameTimer.m_fTimeScale, 1.0f);

    // Landing on four wheels ends the wait early.
    Start(SCENE_TRICK_BONUS);
    Step(0.0f);
    m_player->m_nWheelsInContact = 4;
    Step(0.4f, 1.0f);
    EXPECT_EQ(g_CityLogic.m_nPhase, 2);
}

// While the trick turns the car upright, its contacts are held off for 2 s
// from now; near the end of what a stamp holds the hold stops at that end,
// never wrapping round to a stamp long past.
TEST_F(CityLogicTest, TrickHoldsContactsOffUpToTheStampsEnd)
{
    const struct {
        double clock;
        std::int32_t stamp;
    } cases[] = {
        {100000.0, 102000},
        {2147481647.0, INT_MAX},
        {2147483000.0, INT_MAX},
        {1e12, INT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clock);
        g_GameTimer.m_fGameTime = c.clock;
        m_player->m_nWheelsInContact = 0;
        Start(SCENE_TRICK_BONUS);
        Step(0.0f);
        Step(0.0f);
        ASSERT_EQ(g_CityLogic.m_nPhase, 1) << "still in the air";
        EXPECT_EQ(m_player->m_nResetStamp, c.stamp);
        g_CityLogic.SetScene(SCENE_IDLE, nullptr, nullptr);
    }
}

TEST_F(CityLogicTest, IntroductionWithoutARouteSkipsToTheHandOver)
{
    ASSERT_EQ(m_player->GetMeanDeformation(), 0.0f);
    g_Landscape.m_vStreamPoint = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    Start(SCENE_NEW_GAME);
    Step(0.0f);
    EXPECT_NE(g_Landscape.m_vStreamPoint, D3DXVECTOR3(0.0f, 0.0f, 0.0f)) << "streaming forced to start over";
    EXPECT_GT(m_player->GetMeanDeformation(), 0.0f) << "the car starts dented";
    EXPECT_EQ(g_CityLogic.m_nPhase, 20);
    EXPECT_EQ(m_player->m_nRoutePoints, 0u);
    Step(1.99f);
    EXPECT_EQ(g_CityLogic.m_nScene, SCENE_NEW_GAME);
    Step(0.01f);
    EXPECT_EQ(g_CityLogic.m_nScene, SCENE_IDLE);
    EXPECT_EQ(m_player->m_nControlMode, 2);
    EXPECT_EQ(m_player->m_bHandBrake, 0);
    EXPECT_EQ(g_GameInterface.m_bMessageVisible, 1u);
}

TEST_F(CityLogicTest, IntroductionWithAMissingFigureSkipsTheDialogue)
{
    CHuman figure;
    Start(SCENE_NEW_GAME);
    g_CityLogic.m_nPhase = 5;
    g_pMechanic = nullptr;
    g_pPlayerFigure = &figure;
    Step(2.0f);
    EXPECT_EQ(g_CityLogic.m_nPhase, 20);
    EXPECT_EQ(g_GameInterface.m_bDialogueVisible, 0u);
    g_pPlayerFigure = nullptr;
    Step(2.0f);
    EXPECT_EQ(g_CityLogic.m_nScene, SCENE_IDLE);
}

bool RefuseSave(const char*, const void*, std::size_t, plat::FileFailure*)
{
    return false;
}

// Leaving for the menu from the paused game: the scene starts the clock
// again itself, and a second later the game is saved and the menu opens,
// offering to continue only what the profile's file holds: a save that
// failed (the disk refused it) leaves a profile never saved with nothing to
// continue, and an earlier save in place.
TEST_F(CityLogicTest, ExitToMenuResumesTheClockAndOffersOnlyASavedGame)
{
    const std::string earlier = tools::EncodeProfile(tools::SampleProfile());
    const struct {
        const char* what;
        int profile;
        const std::string* file; // before the save; null for none
        bool saveFails;
        bool offered;
    } cases[] = {
        {"no profile", -1, nullptr, false, false},
        {"a new profile saved", 0, nullptr, false, true},
        {"a new profile whose save failed", 0, nullptr, true, false},
        {"an earlier save kept by a failed one", 0, &earlier, true, true},
    };
    const std::string header = tools::EncodeNewProfile("Ann");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all("Save");
        WriteWholeFile("Save/Profile01.sav", c.file ? *c.file : header);
        g_pWriteSaveFile = c.saveFails ? RefuseSave : plat::ReplaceFileWhole;
        g_nProfile = c.profile;
        g_GameMenu.m_Continue.m_bEnabled = c.offered ? 0 : 1;
        g_GameTimer.Pause();
        Start(SCENE_EXIT_TO_MENU);
        Step(0.0f);
        EXPECT_FALSE(g_GameTimer.IsPaused());
        g_GameMenu.m_bOpen = 0;
        Step(0.99f);
        EXPECT_EQ(g_GameMenu.m_bOpen, 0);
        Step(0.01f);
        EXPECT_EQ(g_GameMenu.m_bOpen, 1);
        EXPECT_EQ(g_GameMenu.m_nState, MENU_MAIN);
        EXPECT_EQ(g_GameMenu.m_Continue.m_bEnabled, c.offered ? 1 : 0);
        EXPECT_EQ(g_GameMenu.m_pFocus == &g_GameMenu.m_Continue, c.offered) << "the focus rests on CONTINUE";
        EXPECT_EQ(g_CityLogic.m_nScene, SCENE_IDLE);
        g_GameMenu.Show(MENU_CLOSED);
        SpawnPlayer(); // the game's reset let go of the car
    }
    g_pWriteSaveFile = plat::ReplaceFileWhole;
    g_nProfile = -1;
}

TEST_F(CityLogicTest, ResetForgetsTheSceneTheFiguresAndTheTaxiJob)
{
    CHuman figure;
    Start(SCENE_ARREST);
    g_pMechanic = g_pPlayerFigure = &figure;
    g_TaxiJob.m_bOnBoard = 1;
    g_TaxiJob.m_fFare = 9.0f;
    g_CityLogic.Reset();
    EXPECT_EQ(g_CityLogic.m_nScene, SCENE_IDLE);
    EXPECT_EQ(g_CityLogic.m_pCar, nullptr);
    EXPECT_EQ(g_CityLogic.m_pObject, nullptr);
    EXPECT_EQ(g_pMechanic, nullptr);
    EXPECT_EQ(g_pPlayerFigure, nullptr);
    EXPECT_EQ(g_TaxiJob.m_bOnBoard, 0);
    EXPECT_EQ(g_TaxiJob.m_fFare, 0.0f);
}

} // namespace

} // namespace test
