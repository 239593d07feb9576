// The three starters that reach a player's car from outside the scene
// machine (a shop entrance, the police's arrest, a waiting pedestrian's
// fare) start their scene from free driving only: a scene that has the car,
// or one asked for earlier in the frame, runs out first. Frames run the
// game's order: the player's car, the props, the pedestrians, then the
// scene step.
#include "city_logic_fixture.h"

#include "game/InterfaceLinks.h"
#include "game/MessageIds.h"
#include "game/ScreenKeys.h"
#include "roadusers/VehicleManager.h"
#include "shell/Game.h"
#include "shell/ProfileFile.h"
#include "shell/WinMain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace test {
namespace {

constexpr float kFrame = 0.02f; // real seconds a frame

class SceneGateTest : public CityLogicTest {
protected:
    void SetUp() override
    {
        CityLogicTest::SetUp();
        for (const tools::SampleFile& f : tools::SamplePropFiles())
            WriteRaw(f.path, f.bytes);
        ResetProps();
        m_savedCamera = g_Game.m_pCamera;
        m_camera.m_nMode = 1; // a driving view
        m_camera.m_nLastView = 1;
        g_Game.m_pCamera = &m_camera;
        m_savedInGame = g_bInGame;
        m_savedWriter = g_pWriteSaveFile;
        g_pWriteSaveFile = KeepSave;
        s_saved.clear();
        m_savedProfile = g_nProfile;
        g_nProfile = 0;
        m_savedListed = g_pIsHumanListed;
        g_pIsHumanListed = [](const CHuman*) { return true; };
        g_GameInterface.ResetMessageHistory();
        g_HumanManager.m_nWaitingPassengers = 0;
    }
    void TearDown() override
    {
        g_pIsHumanListed = m_savedListed;
        g_nProfile = m_savedProfile;
        g_pWriteSaveFile = m_savedWriter;
        g_bInGame = m_savedInGame;
        g_Game.m_pCamera = m_savedCamera;
        g_GameTimer.m_fTimeScale = 1.0f;
        g_GameInterface.ResetMessageHistory();
        CityLogicTest::TearDown();
        ResetProps(); // the entrance lists too
    }

    // A fresh case of a table: no scene, props, police, panels, messages,
    // stats or fare left by the one before.
    void Fresh()
    {
        g_CityLogic.SetScene(SCENE_IDLE, nullptr, nullptr);
        ResetProps();
        g_VehicleManager.RemovePoliceCars();
        g_GameInterface.ResetScreenPanels();
        g_GameInterface.ResetMessageHistory();
        g_PlayerStats = CPlayerStats{};
        g_TaxiJob = CTaxiJob{};
        g_HumanManager.m_nWaitingPassengers = 0;
        m_offering = false;
        s_saved.clear();
    }
    // Every prop deleted and both entrance lists emptied.
    static void ResetProps()
    {
        g_PropManager.Clear();
        g_PropManager.Init();
    }
    static bool KeepSave(const char*, const void* data, std::size_t size, plat::FileFailure*)
    {
        s_saved.assign(static_cast<const char*>(data), size);
        return true;
    }
    // The time scale the last save holds; -1 without a readable save.
    static float SavedTimeScale()
    {
        CProfileContents contents{};
        if (!ParseProfile(reinterpret_cast<const std::uint8_t*>(s_saved.data()), s_saved.size(), &contents))
            return -1.0f;
        float scale = -1.0f;
        std::memcpy(&scale, contents.pTimer + 7 * 4, sizeof(scale)); // after two counts and five clocks
        return scale;
    }

    // The sample workshop with the player's car standing on its entrance,
    // under the player's control; the entrance check falls due within the
    // frame.
    void StandAtWorkshop()
    {
        const D3DXVECTOR3 at(40.0f, 0.0f, 40.0f), out(40.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
        ASSERT_NE(g_PropManager.AddProp("Data/Static/Buildings/WorkShops/01/Main.obj", &at, &out, &up, 0), nullptr);
        ASSERT_EQ(g_PropManager.m_nWorkShops, 1u);
        const D3DXVECTOR3 entrance = g_PropManager.m_WorkShops[0], ahead = entrance + D3DXVECTOR3(0, 0, 10);
        m_player->Spawn(&entrance, &ahead, &up, 2, VEHICLE_PLAYER, 0); // its route kept
        m_player->m_fSpeed = 0.0f;
        g_PropManager.m_fShopTimer = 0.5f;
    }
    // At the workshop's entrance for a shop, else out of its reach in the
    // other situation.
    enum Elsewhere { FARE_WAITING, POLICE_HOLDING };
    void StandAtWorkshopOr(bool shop, Elsewhere instead)
    {
        StandAtWorkshop();
        if (shop)
            return;
        g_PropManager.m_nWorkShops = 0;
        if (instead == FARE_WAITING)
            WaitBesideCar();
        else
            HoldByPolice();
    }
    // A wanted player held by a pursuer at the car, the arrest one frame off.
    void HoldByPolice()
    {
        CVehicle* police = g_VehicleManager.CreateVehicle("Data/Vehicles/01/Police.obj");
        police->m_nKind = VEHICLE_POLICE;
        police->m_vPosition = m_player->m_vPosition + D3DXVECTOR3(4.0f, 0.0f, 0.0f);
        police->SetAIState(AI_STATE_PURSUIT);
        m_player->m_fSpeed = 0.0f;
        g_PlayerStats.m_fCriminalLevel = 0.7f;
        g_PlayerStats.m_fArrestTimer = kHeldFor;
    }
    // A pedestrian waiting at the kerb beside the car, ready to offer.
    void WaitBesideCar()
    {
        m_waiting.m_nAction = ACTION_WAITCAR;
        m_waiting.m_vGround = m_player->m_vPosition + D3DXVECTOR3(1.0f, 0.0f, 0.0f);
        m_waiting.m_vPosition = m_waiting.m_vGround;
        m_waiting.m_matWorld._41 = m_waiting.m_vGround.x;
        m_waiting.m_matWorld._42 = m_waiting.m_vGround.y;
        m_waiting.m_matWorld._43 = m_waiting.m_vGround.z;
        m_waiting.m_fActionTimer = 5.0f;
        g_TaxiJob.m_fOfferedFare = g_TaxiJob.m_fFare = 300.0f;
        g_TaxiJob.m_vLandingPoint = D3DXVECTOR3(300.0f, 0.0f, 300.0f);
        m_offering = true;
    }
    bool Offered() const { return g_GameInterface.m_PopupMenuPanel.m_nPopupMode == POPUP_TAXI_OFFER; }

    // The frame's steps that may start a scene, before the scene step.
    void RunStarters()
    {
        m_player->UpdatePlayerInput();
        g_PropManager.CheckShopEntry();
        if (m_offering)
            m_waiting.UpdateWaitForTaxi();
    }
    // One frame of the running game, its game time at the time scale.
    void RunFrame()
    {
        g_GameTimer.m_fRealDelta = kFrame;
        g_GameTimer.m_fDelta = kFrame * g_GameTimer.m_fTimeScale;
        RunStarters();
        Step(g_GameTimer.m_fDelta, kFrame);
        // The player reads each message at once.
        g_GameInterface.m_bMessageVisible = 0;
    }
    void RunUntilIdle(int frames = 2000)
    {
        for (int i = 0; i < frames && g_CityLogic.m_nScene != SCENE_IDLE; ++i)
            RunFrame();
    }
    // The pop-up menu's keys, one frame each, the menu faded in first.
    static void PopupKeys(std::initializer_list<int ScreenKeys::*> presses)
    {
        PopupMenuPanel& popup = g_GameInterface.m_PopupMenuPanel;
        ScreenKeys none;
        popup.Step(g_GameInterface, none, 1.0f);
        for (int ScreenKeys::*key : presses) {
            ScreenKeys k;
            k.*key = 1;
            popup.Step(g_GameInterface, k, kFrame);
        }
    }
    static void LeaveWorkshop()
    {
        for (int i = 0; i < 4 && g_GameInterface.m_WorkshopPanel.m_bWorkshopOpen; ++i) {
            ScreenKeys k;
            k.escape = 1;
            g_GameInterface.m_WorkshopPanel.Step(g_GameInterface, k, 0.05f);
        }
    }

    static constexpr float kHeldFor = 5.0f - kFrame / 2.0f;
    static inline std::string s_saved;
    CWorldCamera m_camera{};
    CWorldCamera* m_savedCamera = nullptr;
    int m_savedInGame = 0;
    SaveFileWriter m_savedWriter = nullptr;
    int m_savedProfile = -1;
    bool (*m_savedListed)(const CHuman*) = nullptr;
    CHuman m_waiting;
    bool m_offering = false;
};

// Each starter over each kind of scene that leaves the car to the player or
// has not taken its first step yet: nothing starts and the arrest's timer
// holds; once the scene is over each starter fires.
TEST_F(SceneGateTest, ShopArrestAndFareWaitForTheSceneThatHasTheCar)
{
    const struct {
        const char* what;
        int scene, phase;
    } scenes[] = {
        {"trick in slow motion", SCENE_TRICK_BONUS, 1},
        {"passenger's last seconds", SCENE_PASSENGER_IN, 2},
        {"passenger let out by the pop-up, before its first step", SCENE_PASSENGER_OUT, 0},
        {"race end asked for earlier in the frame", SCENE_RACE_END, 0},
        {"exit to the menu asked for by the pop-up", SCENE_EXIT_TO_MENU, 0},
    };
    enum { SHOP, ARREST, FARE };
    for (const auto& s : scenes) {
        for (int starter : {SHOP, ARREST, FARE}) {
            SCOPED_TRACE(std::string(s.what) + (starter == SHOP ? ", shop" : starter == ARREST ? ", arrest" : ", fare"));
            Fresh();
            StandAtWorkshop();
            if (starter == ARREST)
                HoldByPolice();
            if (starter == FARE)
                WaitBesideCar();
            if (starter != SHOP)
                g_PropManager.m_nWorkShops = 0;
            Start(s.scene);
            g_CityLogic.m_nPhase = s.phase;

            g_GameTimer.m_fDelta = kFrame;
            RunStarters();
            EXPECT_EQ(g_CityLogic.m_nScene, s.scene);
            EXPECT_EQ(g_CityLogic.m_nPhase, s.phase);
            EXPECT_EQ(g_PlayerStats.m_nArrests, 0);
            EXPECT_FALSE(Offered());
            if (starter == ARREST) {
                EXPECT_EQ(g_PlayerStats.m_fArrestTimer, kHeldFor) << "the timer waits";
                EXPECT_EQ(g_PlayerStats.m_bPursuit, 1) << "the chase goes on meanwhile";
            }

            g_CityLogic.SetScene(SCENE_IDLE, nullptr, nullptr);
            g_PropManager.m_fShopTimer = 0.5f;
            RunStarters();
            EXPECT_EQ(g_CityLogic.m_nScene, starter == SHOP ? SCENE_SHOP_VISIT : starter == ARREST ? SCENE_ARREST : 0);
            EXPECT_EQ(g_PlayerStats.m_nArrests, starter == ARREST ? 1 : 0);
            EXPECT_EQ(Offered(), starter == FARE);
        }
    }
}

// Slow motion after a jump that lands at a shop entrance or beside a
// waiting fare: the trick runs out at full speed before the shop opens or
// the fare is offered, and what the game then saves holds full speed.
TEST_F(SceneGateTest, TrickThatMeetsAShopOrAFareEndsAtFullSpeed)
{
    for (const bool shop : {true, false}) {
        SCOPED_TRACE(shop ? "shop" : "fare");
        Fresh();
        StandAtWorkshopOr(shop, FARE_WAITING);
        m_player->m_nWheelsInContact = 4; // landed
        g_PropManager.m_fShopTimer = 0.45f;  // the entrance check falls due in the slow motion
        Start(SCENE_TRICK_BONUS);
        RunFrame();
        ASSERT_EQ(g_GameTimer.m_fTimeScale, 0.4f);

        if (shop) {
            RunUntilIdle();
            for (int i = 0; i < 100 && !g_GameInterface.m_WorkshopPanel.m_bWorkshopOpen; ++i)
                RunFrame();
            ASSERT_TRUE(g_GameInterface.m_WorkshopPanel.m_bWorkshopOpen) << "the shop visit followed the trick";
            LeaveWorkshop();
        } else {
            for (int i = 0; i < 200 && !Offered(); ++i)
                RunFrame();
            ASSERT_TRUE(Offered()) << "the fare was offered after the trick";
            PopupKeys({&ScreenKeys::up, &ScreenKeys::enter}); // "YES, OF COURSE!"
            ASSERT_EQ(g_CityLogic.m_nScene, SCENE_PASSENGER_IN);
            m_offering = false;
            RunUntilIdle();
            EXPECT_EQ(g_TaxiJob.m_bOnBoard, 1);
            SaveGame();
        }
        EXPECT_EQ(g_CityLogic.m_nScene, SCENE_IDLE);
        EXPECT_EQ(g_GameTimer.m_fTimeScale, 1.0f);
        EXPECT_EQ(SavedTimeScale(), 1.0f) << "the saved profile runs at full speed";
    }
}

// GET OUT PASSENGER from the pause menu while the police are one frame off
// the arrest: the passenger gets out and the fare is closed, then the
// police make the arrest, and the next passenger may wait.
TEST_F(SceneGateTest, GetOutPassengerThenTheArrestClosesTheFare)
{
    const D3DXVECTOR3 landing(300.0f, 0.0f, 300.0f), facing(300.0f, 0.0f, 400.0f), up(0.0f, 1.0f, 0.0f);
    g_pTaxiMarker = g_PropManager.AddProp("Data/Static/TaxiPoint/Main.obj", &landing, &facing, &up, 0);
    ASSERT_NE(g_pTaxiMarker, nullptr);
    g_TaxiJob.m_bOnBoard = 1;
    g_TaxiJob.m_fFare = 200.0f;
    g_TaxiJob.m_vLandingPoint = landing;
    g_HumanManager.m_nWaitingPassengers = 1;
    HoldByPolice();

    g_GameInterface.SetPopupMenu(POPUP_PAUSE);
    PopupKeys({&ScreenKeys::up, &ScreenKeys::up, &ScreenKeys::enter}); // "GET OUT PASSENGER"
    ASSERT_EQ(g_CityLogic.m_nScene, SCENE_PASSENGER_OUT);
    ASSERT_EQ(g_CityLogic.m_nPhase, 0) << "its first step comes with the frame's scene step";

    RunFrame();
    EXPECT_EQ(g_CityLogic.m_nScene, SCENE_PASSENGER_OUT) << "not replaced by the arrest";
    EXPECT_EQ(g_PlayerStats.m_nArrests, 0);
    RunUntilIdle();
    EXPECT_EQ(g_TaxiJob.m_bOnBoard, 0);
    EXPECT_EQ(g_TaxiJob.m_fFare, 0.0f);
    EXPECT_EQ(g_pTaxiMarker, nullptr) << "the landing marker is gone";
    EXPECT_EQ(g_HumanManager.m_nWaitingPassengers, 0) << "a new passenger may wait";
    EXPECT_EQ(g_PlayerStats.m_nMoney, 0) << "no pay for a passenger let out";

    RunFrame();
    EXPECT_EQ(g_CityLogic.m_nScene, SCENE_ARREST) << "the pursuer still at the car makes the arrest";
    EXPECT_EQ(g_PlayerStats.m_nArrests, 1);
    RunUntilIdle();
    EXPECT_EQ(g_HumanManager.m_nWaitingPassengers, 0);
    EXPECT_EQ(m_player->m_nControlMode, 2);
}

// In the passenger-in scene's last seconds the car is the player's again:
// stopping at a shop entrance or being held by the police waits for the
// passenger's instructions, which show once; the shop or the arrest
// follows.
TEST_F(SceneGateTest, PassengerInstructionsShowOnceBeforeAShopOrAnArrest)
{
    for (const bool shop : {true, false}) {
        SCOPED_TRACE(shop ? "shop" : "arrest");
        Fresh();
        StandAtWorkshopOr(shop, POLICE_HOLDING);
        g_TaxiJob.m_vLandingPoint = D3DXVECTOR3(300.0f, 0.0f, 300.0f);
        m_player->Park(); // as the offer leaves it
        Start(SCENE_PASSENGER_IN);
        RunUntilIdle();
        EXPECT_EQ(g_GameInterface.m_nMessageShown[MSG_PASSENGER], 1u);
        EXPECT_EQ(g_TaxiJob.m_bOnBoard, 1);
        for (int i = 0; i < 100 && g_CityLogic.m_nScene == SCENE_IDLE; ++i)
            RunFrame();
        EXPECT_EQ(g_CityLogic.m_nScene, shop ? SCENE_SHOP_VISIT : SCENE_ARREST);
        RunUntilIdle();
        EXPECT_EQ(g_GameInterface.m_nMessageShown[MSG_PASSENGER], 1u);
        g_PropManager.RemoveProp(g_pTaxiMarker);
        g_pTaxiMarker = nullptr;
    }
}

// The race is won at a shop entrance, or with a pursuer at the car: the
// race end runs first (the result booked, the crowd's applause and its
// leaving), and the shop or the arrest follows.
TEST_F(SceneGateTest, RaceEndRunsBeforeAShopOrAnArrestInItsFrame)
{
    for (const bool shop : {true, false}) {
        SCOPED_TRACE(shop ? "shop" : "arrest");
        Fresh();
        RunRace(1);
        StandAtWorkshopOr(shop, POLICE_HOLDING);
        // The route's finish runs past the entrance, the car driven by the
        // player standing on its last stretch.
        const std::uint32_t last = g_VehicleManager.m_nRaceRoutePoints - 4;
        const D3DXVECTOR3 at = m_player->m_vPosition;
        m_player->m_Route[last] = at;
        m_player->m_Route[last + 1] = at + D3DXVECTOR3(0.0f, 0.0f, 4.0f);
        m_player->m_nRouteIndex = last;
        m_player->SetControlMode(2);
        m_player->m_fSpeed = 0.0f;

        RunFrame();
        EXPECT_EQ(g_CityLogic.m_nScene, SCENE_RACE_END);
        EXPECT_EQ(g_PlayerStats.m_nArrests, 0);
        ASSERT_TRUE(ResultOpen());
        g_GameInterface.ShowRaceResult(0); // the player closes the result
        RunFrame();
        EXPECT_EQ(g_VehicleManager.m_bRaceRunning, 0) << "booked by the race end";
        for (int i = 0; i < 100 && g_CityLogic.m_nScene == SCENE_IDLE; ++i)
            RunFrame();
        EXPECT_EQ(g_CityLogic.m_nScene, shop ? SCENE_SHOP_VISIT : SCENE_ARREST);
        EXPECT_EQ(g_PlayerStats.m_nArrests, shop ? 0 : 1);
        RunUntilIdle();
        g_GameInterface.ResetScreenPanels();
    }
}

// A fare waits beside a shop entrance the car stops at: the shop check
// comes first in the frame, so the shop visit runs and the offer waits until
// the player has left the shop; refusing it then leaves the car outside.
TEST_F(SceneGateTest, FareAtAShopEntranceWaitsUntilTheShopIsLeft)
{
    StandAtWorkshop();
    WaitBesideCar();
    RunFrame();
    EXPECT_EQ(g_CityLogic.m_nScene, SCENE_SHOP_VISIT);
    EXPECT_FALSE(Offered()) << "no pop-up over the shop visit";
    RunUntilIdle();
    ASSERT_TRUE(g_GameInterface.m_WorkshopPanel.m_bWorkshopOpen);
    // The pedestrian now stands by the car in the shop.
    m_waiting.m_vGround = m_player->m_vPosition + D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    m_waiting.m_matWorld._41 = m_waiting.m_vGround.x;
    m_waiting.m_matWorld._43 = m_waiting.m_vGround.z;
    RunFrame();
    EXPECT_FALSE(Offered()) << "no offer while the workshop screen has the car";
    LeaveWorkshop();
    ASSERT_FALSE(g_GameInterface.m_WorkshopPanel.m_bWorkshopOpen);
    RunFrame();
    ASSERT_TRUE(Offered()) << "offered once the shop is left";
    PopupKeys({&ScreenKeys::escape}); // "LET ON FOOT GOES..."
    EXPECT_FALSE(Offered());
    EXPECT_EQ(g_CityLogic.m_nScene, SCENE_IDLE);
    EXPECT_EQ(m_player->m_nControlMode, 2);
}

// Free driving against each state it meets: the scene machine, the car's
// control and the pop-up, for a starter of its own and for the answer to
// the open pop-up, which may hold the car itself.
TEST_F(SceneGateTest, FreeDrivingIsAnIdleSceneWithNothingElseHoldingTheCar)
{
    const struct {
        const char* what;
        bool car;
        int scene, phase;
        bool parked;
        int popup;
        bool answering; // asked by the answer to the open pop-up
        bool free;
    } cases[] = {
        {"idle, in control", true, SCENE_IDLE, 0, false, POPUP_NONE, false, true},
        {"no player's car", false, SCENE_IDLE, 0, false, POPUP_NONE, false, false},
        {"a scene runs", true, SCENE_TRICK_BONUS, 1, false, POPUP_NONE, false, false},
        {"a scene asked for this frame", true, SCENE_SHOP_VISIT, 0, false, POPUP_NONE, false, false},
        {"parked", true, SCENE_IDLE, 0, true, POPUP_NONE, false, false},
        {"the pause menu open", true, SCENE_IDLE, 0, false, POPUP_PAUSE, false, false},
        {"the taxi offer open", true, SCENE_IDLE, 0, true, POPUP_TAXI_OFFER, false, false},
        {"answering the taxi offer", true, SCENE_IDLE, 0, true, POPUP_TAXI_OFFER, true, true},
        {"answering the taxi offer, a scene runs", true, SCENE_TRICK_BONUS, 1, true, POPUP_TAXI_OFFER, true, false},
        {"answering the taxi offer, a scene asked for this frame", true, SCENE_ARREST, 0, true, POPUP_TAXI_OFFER,
         true, false},
        {"answering a closed pop-up, parked", true, SCENE_IDLE, 0, true, POPUP_NONE, true, false},
    };
    PopupMenuPanel& popup = g_GameInterface.m_PopupMenuPanel;
    for (const auto& c : cases) {
        Fresh();
        if (c.parked)
            m_player->Park();
        else
            m_player->SetControlMode(2);
        g_CityLogic.SetScene(c.scene, c.scene == SCENE_IDLE ? nullptr : m_player, nullptr);
        g_CityLogic.m_nPhase = c.phase;
        popup.m_bPopupOpen = c.popup != POPUP_NONE ? 1u : 0u;
        popup.m_nPopupMode = c.popup;
        g_pPlayerVehicle = c.car ? m_player : nullptr;
        EXPECT_EQ(FreeDriving(c.answering ? &popup : nullptr), c.free) << c.what;
        g_pPlayerVehicle = m_player;
    }
}

// The pause menu holds the car: no starter starts its scene under it, and
// the arrest's timer holds; once the menu is closed each fires.
TEST_F(SceneGateTest, EveryStarterWaitsForThePauseMenuToClose)
{
    enum { SHOP, ARREST, FARE, TRICK };
    const struct {
        const char* what;
        int starter, scene;
    } starters[] = {
        {"shop", SHOP, SCENE_SHOP_VISIT},
        {"arrest", ARREST, SCENE_ARREST},
        {"fare", FARE, SCENE_IDLE},
        {"trick", TRICK, SCENE_TRICK_BONUS},
    };
    for (const auto& s : starters) {
        SCOPED_TRACE(s.what);
        Fresh();
        StandAtWorkshop();
        if (s.starter == ARREST)
            HoldByPolice();
        if (s.starter == FARE)
            WaitBesideCar();
        if (s.starter == TRICK)
            PutRampUnderCar();
        if (s.starter != SHOP)
            g_PropManager.m_nWorkShops = 0;
        const auto runStarters = [&] {
            g_GameTimer.m_fDelta = kFrame;
            RunStarters();
            if (s.starter == TRICK)
                LeaveTheRamp();
        };
        g_GameInterface.SetPopupMenu(POPUP_PAUSE);

        runStarters();
        EXPECT_EQ(g_CityLogic.m_nScene, SCENE_IDLE);
        EXPECT_EQ(g_GameInterface.m_PopupMenuPanel.m_nPopupMode, POPUP_PAUSE) << "no offer over the pause menu";
        EXPECT_EQ(g_PlayerStats.m_nArrests, 0);
        if (s.starter == ARREST) {
            EXPECT_EQ(g_PlayerStats.m_fArrestTimer, kHeldFor) << "the timer waits";
        }

        g_GameInterface.SetPopupMenu(POPUP_NONE);
        g_PropManager.m_fShopTimer = 0.5f;
        runStarters();
        EXPECT_EQ(g_CityLogic.m_nScene, s.scene);
        EXPECT_EQ(g_PlayerStats.m_nArrests, s.starter == ARREST ? 1 : 0);
        EXPECT_EQ(Offered(), s.starter == FARE);
    }
}

// The taxi offer parks the car. Rammed off a ramp meanwhile, the car flies
// under the offer without a trick (no slow motion), and accepting the offer
// then takes the passenger in at full speed.
TEST_F(SceneGateTest, CarFlungOffARampUnderTheTaxiOfferStartsNoTrick)
{
    WaitBesideCar();
    RunFrame();
    ASSERT_TRUE(Offered());
    ASSERT_EQ(m_player->m_nControlMode, 1) << "parked by the offer";
    PutRampUnderCar();
    LeaveTheRamp();
    RunFrame();
    EXPECT_EQ(g_CityLogic.m_nScene, SCENE_IDLE) << "no trick under the offer";
    EXPECT_EQ(g_GameTimer.m_fTimeScale, 1.0f);

    PopupKeys({&ScreenKeys::up, &ScreenKeys::enter}); // "YES, OF COURSE!"
    EXPECT_EQ(g_CityLogic.m_nScene, SCENE_PASSENGER_IN);
    m_offering = false;
    RunUntilIdle();
    EXPECT_EQ(g_TaxiJob.m_bOnBoard, 1);
    EXPECT_EQ(g_GameTimer.m_fTimeScale, 1.0f);
}

// YES on the taxi offer while a scene has the car leaves the scene running
// and the offer open; once the scene is over YES takes the passenger in.
TEST_F(SceneGateTest, YesOnTheTaxiOfferWaitsForTheSceneThatHasTheCar)
{
    WaitBesideCar();
    RunFrame();
    ASSERT_TRUE(Offered());
    m_player->m_nWheelsInContact = 4; // landed
    Start(SCENE_TRICK_BONUS);
    RunFrame();
    ASSERT_EQ(g_GameTimer.m_fTimeScale, 0.4f);

    PopupKeys({&ScreenKeys::up, &ScreenKeys::enter}); // "YES, OF COURSE!"
    EXPECT_EQ(g_CityLogic.m_nScene, SCENE_TRICK_BONUS) << "not replaced";
    EXPECT_TRUE(Offered());
    RunUntilIdle();
    EXPECT_EQ(g_GameTimer.m_fTimeScale, 1.0f);
    ASSERT_TRUE(Offered());

    PopupKeys({&ScreenKeys::enter});
    EXPECT_EQ(g_CityLogic.m_nScene, SCENE_PASSENGER_IN);
    EXPECT_FALSE(Offered());
}

// A pursuer rams the car in the arrest's last moments: it still rolls when
// the road reset comes, which then leaves it where it is. The driving view
// comes back all the same, at full speed.
TEST_F(SceneGateTest, ArrestLeavesTheDrivingViewWhateverTheCarsSpeed)
{
    HoldByPolice();
    Start(SCENE_ARREST);
    Step(0.0f);
    Step(1.0f);
    ASSERT_EQ(g_CityLogic.m_nPhase, 2);
    ASSERT_EQ(m_camera.m_nMode, 4) << "the camera circles the car";
    g_GameInterface.m_bMessageVisible = 0;
    Step(0.0f);
    ASSERT_EQ(g_CityLogic.m_nPhase, 3);
    m_player->m_vLinearVelocity = D3DXVECTOR3(3.0f, 0.0f, 4.0f); // rammed
    g_GameTimer.m_fTimeScale = 0.4f;
    Step(1.0f);
    ASSERT_EQ(g_CityLogic.m_nScene, SCENE_IDLE);
    EXPECT_EQ(m_camera.m_nMode, 1) << "back in the driving view";
    EXPECT_EQ(m_camera.m_pTarget, m_player);
    EXPECT_EQ(g_GameTimer.m_fTimeScale, 1.0f);
    EXPECT_EQ(m_player->m_nControlMode, 2);
}

} // namespace
} // namespace test
