// Saving and loading a profile through the real file system.
#include "game/CityLogic.h"
#include "game/GameInterface.h"
#include "game/PlayerStats.h"
#include "game/SceneIds.h"
#include "game/TaxiJob.h"
#include "platform/TemporaryFiles.h"
#include "platform/Win32.h"
#include "roadusers/RaceInfo.h"
#include "roadusers/Vehicle.h"
#include "shell/FileFailures.h"
#include "shell/Game.h"
#include "shell/GameSteps.h"
#include "shell/GameTimer.h"
#include "shell/Profile.h"
#include "shell/ProfileFile.h"
#include "shell/SaveRecord.h"
#include "support/HangGuard.h"
#include "support/TempDir.h"
#include "writers/ProfileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const char kSavePath[] = "Save/Profile01.sav";
const char kModelPath[] = "Data/Vehicles/02/Main.obj"; // 25 characters

std::vector<std::string> s_loadSteps;
bool s_carLoads = true;
CVehicle s_standInCar;

// The vehicle manager makes no car yet: a car that "loads" stands in for it.
void RecordStep(const char* step)
{
    s_loadSteps.push_back(step);
    if (s_carLoads && std::strncmp(step, "g_VehicleManager.CreatePlayerCar", 32) == 0)
        g_pPlayerVehicle = &s_standInCar;
}

long StepIndex(const char* prefix)
{
    const auto it = std::find_if(s_loadSteps.begin(), s_loadSteps.end(),
                                 [prefix](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    return it == s_loadSteps.end() ? -1 : static_cast<long>(it - s_loadSteps.begin());
}

// What the game holds in memory for the writer's SampleProfile-like save.
tools::ProfileSave ExpectedSave()
{
    tools::ProfileSave save;
    save.name = "Ann";
    save.modelPath = kModelPath;
    // A car without a body saves its default look and no dent records.
    CSaveWriter car;
    CVehicle().Save(car);
    save.carBlocks.assign(reinterpret_cast<const char*>(car.Data()), VEHICLE_RECORD_COUNT_OFFSET);
    for (int i = 0; i < 13; ++i)
        save.stats[i] = 100u + static_cast<std::uint32_t>(i);
    save.stats[1] = tools::FloatBits(321.5f);
    save.stats[11] = tools::FloatBits(0.75f);
    save.stats[12] = tools::FloatBits(2.5f);
    save.lastView = 3;
    const float timer[6] = {0.016f, 0.017f, 90000.0f, 95000.0f, 80000.0f, 0.5f};
    save.timer[0] = 7;
    save.timer[1] = 123456;
    for (int i = 0; i < 6; ++i)
        save.timer[2 + i] = tools::FloatBits(timer[i]);
    return save;
}

void SetGameState(const tools::ProfileSave& s)
{
    std::strcpy(g_szPlayerName, s.name.c_str());
    static_assert(sizeof(CPlayerStats) == sizeof s.stats);
    std::memcpy(&g_PlayerStats, s.stats, sizeof s.stats);
    float timer[6];
    std::memcpy(timer, s.timer + 2, sizeof timer);
    g_GameTimer.m_nReserved = s.timer[0];
    g_GameTimer.m_nLastTick = s.timer[1];
    g_GameTimer.m_fDelta = timer[0];
    g_GameTimer.m_fRealDelta = timer[1];
    g_GameTimer.m_fGameTime = timer[2];
    g_GameTimer.m_fRealTime = timer[3];
    g_GameTimer.m_fSavedGameTime = timer[4];
    g_GameTimer.m_fTimeScale = timer[5];
    g_Game.m_pCamera->m_nLastView = static_cast<int>(s.lastView);
    std::strcpy(s_standInCar.m_szPath, s.modelPath.c_str());
}

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::SetHeadless(true);
        g_Game.m_pCamera = &g_Game.m_Cameras[0];
        g_nProfile = 0;
        g_pPlayerVehicle = &s_standInCar;
        g_pWriteSaveFile = plat::ReplaceFileWhole;
        s_carLoads = true;
        s_loadSteps.clear();
        // A missing file is reported once per opening of the data: each test
        // here counts the boxes of its own.
        ForgetFileFailures();
        g_pGameStepObserver = RecordStep;
        SetGameState(ExpectedSave());
    }
    void TearDown() override
    {
        g_pGameStepObserver = nullptr;
        g_pWriteSaveFile = plat::ReplaceFileWhole;
        g_pPlayerVehicle = nullptr;
        g_nProfile = -1;
        g_Game.m_pCamera = nullptr;
    }

    std::string SavedBytes() const { return test::ReadWholeFile(kSavePath); }

    test::ScopedTempDir dir;
};

TEST_F(ProfileTest, SaveWritesEachFieldInItsPlace)
{
    std::strcpy(g_szPlayerName, "Fifteen chars!!");
    SaveGame();
    std::strcpy(g_szPlayerName, "Ann");
    SaveGame();
    const std::string bytes = SavedBytes();
    ASSERT_EQ(bytes.size(), 550u);
    EXPECT_EQ(bytes.substr(0, 16), std::string("Ann") + std::string(13, '\0')) << "no trace of the longer name";
    EXPECT_EQ(bytes, tools::EncodeProfile(ExpectedSave()));
    EXPECT_TRUE(test::TemporaryFilesIn("Save").empty());

    g_nProfile = 11;
    SaveGame();
    EXPECT_EQ(test::ReadWholeFile("Save/Profile12.sav"), bytes);
}

TEST_F(ProfileTest, OnlyTheDrivingViewsAreSavedAsTheyAre)
{
    const int views[][2] = {{0, 2}, {1, 1}, {2, 2}, {3, 3}, {4, 2}, {-1, 2}};
    for (const auto& v : views) {
        g_Game.m_pCamera->m_nLastView = v[0];
        SaveGame();
        const std::string bytes = SavedBytes();
        ASSERT_EQ(bytes.size(), 550u);
        EXPECT_EQ(static_cast<unsigned char>(bytes[550 - 292]), v[1]) << "view " << v[0];
    }
}

TEST_F(ProfileTest, NothingIsSavedWithoutAProfileOrACar)
{
    const unsigned boxes = plat::MessageBoxCount();
    g_nProfile = -1;
    SaveGame();
    g_nProfile = 0;
    g_pPlayerVehicle = nullptr;
    SaveGame();
    EXPECT_FALSE(std::filesystem::exists("Save"));
    EXPECT_EQ(plat::MessageBoxCount(), boxes);
}

TEST_F(ProfileTest, LoadAppliesEverySectionInOrder)
{
    for (std::uint32_t dents : {0u, 3u}) {
        SCOPED_TRACE(dents);
        tools::ProfileSave save = ExpectedSave();
        save.name = "Bea";
        save.stats[0] = 777;
        save.stats[10] = 1; // in a pursuit when saved
        save.dentCount = dents;
        save.lastView = 1;
        test::WriteWholeFile(kSavePath, tools::EncodeProfile(save));
        std::strcpy(g_szPlayerName, "Other");
        g_Game.m_pCamera->m_nLastView = 3;
        g_TaxiJob.m_bOnBoard = 1;
        g_TaxiJob.m_fFare = 12.0f;
        s_loadSteps.clear();

        ASSERT_EQ(g_Game.LoadGame(), 1);
        EXPECT_STREQ(g_szPlayerName, "Bea");
        EXPECT_EQ(g_PlayerStats.m_nMoney, 777);
        EXPECT_FLOAT_EQ(g_PlayerStats.m_fPlayTime, 321.5f);
        EXPECT_EQ(g_PlayerStats.m_nRatingPoints, 109);
        EXPECT_EQ(g_PlayerStats.m_bPursuit, 0);
        EXPECT_EQ(g_PlayerStats.m_fCriminalLevel, 0.0f);
        EXPECT_EQ(g_PlayerStats.m_fArrestTimer, 0.0f);
        EXPECT_EQ(g_Game.m_pCamera->m_nLastView, 1);
        EXPECT_FLOAT_EQ(g_GameTimer.m_fGameTime, 90000.0f);
        EXPECT_FLOAT_EQ(g_GameTimer.m_fSavedGameTime, 90000.0f) << "the saved clock follows the loaded one";
        EXPECT_FLOAT_EQ(g_GameTimer.m_fTimeScale, 0.5f);
        EXPECT_EQ(g_TaxiJob.m_bOnBoard, 0);
        EXPECT_EQ(g_TaxiJob.m_fFare, 0.0f);
        EXPECT_EQ(g_pPlayerVehicle, &s_standInCar);

        const long build = StepIndex("g_Landscape.BuildSectors");
        EXPECT_LT(StepIndex("g_Landscape.ReleaseSectors"), build);
        EXPECT_LT(build, StepIndex("g_VehicleManager.CreatePlayerCar"));
        EXPECT_LT(StepIndex("g_VehicleManager.CreatePlayerCar"), StepIndex("g_pPlayerVehicle->Load"));
        EXPECT_LT(StepIndex("g_pPlayerVehicle->Load"), StepIndex("g_GameTimer.Load"));
        EXPECT_LT(StepIndex("g_GameTimer.Load"), StepIndex("g_GameInterface.LoadMessageHistory"));
        EXPECT_LT(StepIndex("g_GameInterface.LoadMessageHistory"), StepIndex("g_VehicleManager.ResetRace"));
        EXPECT_LT(StepIndex("g_VehicleManager.ResetRace"), StepIndex("g_HumanManager.LoadFigures"));
    }
}

TEST_F(ProfileTest, ASavedGameLoadsAndSavesAgainUnchanged)
{
    SaveGame();
    const std::string first = SavedBytes();
    SetGameState(tools::ProfileSave{});
    g_PlayerStats.m_nMoney = -5;
    ASSERT_EQ(g_Game.LoadGame(), 1);
    EXPECT_STREQ(g_szPlayerName, "Ann");
    std::strcpy(s_standInCar.m_szPath, kModelPath);
    SaveGame();
    tools::ProfileSave expected = ExpectedSave();
    expected.stats[10] = expected.stats[11] = expected.stats[12] = 0; // no pursuit survives a load
    expected.timer[6] = expected.timer[4];       // nor a stale saved clock
    EXPECT_EQ(SavedBytes(), tools::EncodeProfile(expected));
    EXPECT_EQ(first.substr(0, 16), SavedBytes().substr(0, 16));
}

// Every file that is not exactly one save shows the load box, applies
// nothing and leaves the game without a car.
TEST_F(ProfileTest, BadFilesApplyNothing)
{
    const std::string good = tools::EncodeProfile(ExpectedSave());
    tools::ProfileSave dents = ExpectedSave();
    dents.dentCount = 2;
    const std::string withDents = tools::EncodeProfile(dents);
    tools::ProfileSave longPath = ExpectedSave();
    longPath.modelPath = std::string(256, 'p');
    std::string hugeLength = good;
    hugeLength.replace(72, 4, "\xff\xff\xff\xff");
    std::string dentCountTooBig = good;
    dentCountTooBig[77 + 25 + 152] = 1;

    struct Case {
        std::string name;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"header of a new profile", tools::EncodeNewProfile("Ann")},
        {"empty", ""},
        {"one byte too many", good + '\0'},
        {"path of 256 characters", tools::EncodeProfile(longPath)},
        {"path length beyond the file", hugeLength},
        {"dent count without its records", dentCountTooBig},
        {"dent records cut", withDents.substr(0, withDents.size() - 1)},
    };
    for (std::size_t cut = 1; cut < good.size(); ++cut)
        cases.push_back({"cut at " + std::to_string(cut), good.substr(0, cut)});

    std::strcpy(g_szPlayerName, "Keep");
    g_PlayerStats.m_nMoney = 55;
    g_GameTimer.m_fGameTime = 61000.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteWholeFile(kSavePath, c.bytes);
        s_loadSteps.clear();
        const unsigned boxes = plat::MessageBoxCount();
        EXPECT_EQ(g_Game.LoadGame(), 0);
        ASSERT_EQ(plat::MessageBoxCount(), boxes + 1);
        EXPECT_STREQ(plat::LastMessageBoxText(), "Could't load profile!");
        EXPECT_STREQ(plat::LastMessageBoxCaption(), "LoadProfile() error!");
        EXPECT_EQ(plat::LastMessageBoxStyle(), static_cast<UINT>(MB_OK));
        EXPECT_GE(StepIndex("g_Landscape.BuildSectors"), 0) << "the world is rebuilt first";
        EXPECT_EQ(StepIndex("g_VehicleManager.CreatePlayerCar"), -1);
        EXPECT_STREQ(g_szPlayerName, "Keep");
        EXPECT_EQ(g_PlayerStats.m_nMoney, 55);
        EXPECT_FLOAT_EQ(g_GameTimer.m_fGameTime, 61000.0f);
        EXPECT_EQ(g_pPlayerVehicle, nullptr);
    }
}

TEST_F(ProfileTest, MissingFileOrCarThatNoLongerLoadsFails)
{
    std::strcpy(g_szPlayerName, "Keep");
    g_PlayerStats.m_nMoney = 55;
    EXPECT_EQ(g_Game.LoadGame(), 0) << "no file";
    EXPECT_STREQ(plat::LastMessageBoxCaption(), "LoadProfile() error!");

    test::WriteWholeFile(kSavePath, tools::EncodeProfile(ExpectedSave()));
    s_carLoads = false;
    const unsigned boxes = plat::MessageBoxCount();
    EXPECT_EQ(g_Game.LoadGame(), 0);
    // The missing car description shows its own box before the load's.
    EXPECT_EQ(plat::MessageBoxCount(), boxes + 2);
    EXPECT_STREQ(plat::LastMessageBoxCaption(), "LoadProfile() error!");
    EXPECT_STREQ(g_szPlayerName, "Keep");
    EXPECT_EQ(g_PlayerStats.m_nMoney, 55);
    EXPECT_EQ(g_pPlayerVehicle, nullptr);

    g_nProfile = -1;
    s_loadSteps.clear();
    EXPECT_EQ(g_Game.LoadGame(), 0);
    EXPECT_TRUE(s_loadSteps.empty()) << "without a profile the world is left alone";
}

// One 32-bit field of the statistics (0..12) or the timer record (0..7)
// changed in the save the tests start from.
struct CraftedField {
    const char* what;
    int field;
    std::uint32_t bits;
};

// Loads the save the tests start from as change leaves it.
template <typename Change>
bool LoadChanged(Change change)
{
    tools::ProfileSave save = ExpectedSave();
    change(save);
    test::WriteWholeFile(kSavePath, tools::EncodeProfile(save));
    return g_Game.LoadGame() == 1;
}

std::uint32_t Bits(std::int32_t value)
{
    return static_cast<std::uint32_t>(value);
}

const float kInf = std::numeric_limits<float>::infinity();
const float kNan = std::numeric_limits<float>::quiet_NaN();

// Counts, dollars and figures no played game reaches load held to what one
// does, and the race offer's prizes made from the rating points stay whole
// fifties, highest first.
TEST_F(ProfileTest, CraftedStatisticsLoadWithinWhatAPlayedGameHolds)
{
    const CraftedField cases[] = {
        {"rating points 214,748,365", 9, 214748365u},
        {"rating points 2^31-1", 9, Bits(INT_MAX)},
        {"rating points -2^31", 9, Bits(INT_MIN)},
        {"money -1", 0, Bits(-1)},
        {"races placed -2^31", 2, Bits(INT_MIN)},
        {"road incidents -5", 3, Bits(-5)},
        {"pedestrians hit -1", 4, Bits(-1)},
        {"arrests -2^31", 5, Bits(INT_MIN)},
        {"fines -1", 6, Bits(-1)},
        {"earnings -2^31", 7, Bits(INT_MIN)},
        {"damage figure +inf", 8, tools::FloatBits(kInf)},
        {"damage figure nan", 8, tools::FloatBits(kNan)},
        {"damage figure -3", 8, tools::FloatBits(-3.0f)},
    };
    for (const CraftedField& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(LoadChanged([&c](tools::ProfileSave& save) { save.stats[c.field] = c.bits; }));
        const CPlayerStats& s = g_PlayerStats;
        for (std::int32_t count : {s.m_nMoney, s.m_nRacesPlaced, s.m_nRoadIncidents, s.m_nPedestriansHit, s.m_nArrests,
                                   s.m_nFinesTotal, s.m_nEarningsTotal, s.m_nRatingPoints})
            EXPECT_GE(count, 0);
        EXPECT_TRUE(s.m_fDamageTotal >= 0.0f && std::isfinite(s.m_fDamageTotal)) << s.m_fDamageTotal;
        for (int timeRace : {0, 1}) {
            RaceInfo offer{};
            SetRaceFigures(&offer, 3000.0f, timeRace, 2, 8, s.m_nRatingPoints);
            EXPECT_GT(offer.m_nPrize[2], 0) << timeRace;
            EXPECT_GE(offer.m_nPrize[0], offer.m_nPrize[1]) << timeRace;
            EXPECT_GE(offer.m_nPrize[1], offer.m_nPrize[2]) << timeRace;
            for (std::int32_t prize : offer.m_nPrize)
                EXPECT_EQ(prize % 50, 0) << timeRace;
        }
    }
}

// Clocks past what the game's 32-bit stamps hold, or below 0, load held to
// the limit: the scene Continue starts stamps the game clock as it is, and
// a stamp of the real clock is that clock too.
TEST_F(ProfileTest, CraftedClocksLoadWithinWhatTheStampsHold)
{
    const CraftedField cases[] = {
        {"game clock 1e10", 4, tools::FloatBits(1e10f)},
        {"game clock 2^31", 4, tools::FloatBits(2147483648.0f)},
        {"game clock -1e10", 4, tools::FloatBits(-1e10f)},
        {"game clock max float", 4, tools::FloatBits(std::numeric_limits<float>::max())},
        {"real clock 1e10", 5, tools::FloatBits(1e10f)},
        {"real clock -3e38", 5, tools::FloatBits(-3e38f)},
        {"saved clock 1e10", 6, tools::FloatBits(1e10f)},
    };
    for (const CraftedField& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(LoadChanged([&c](tools::ProfileSave& save) { save.timer[c.field] = c.bits; }));
        for (double clock : {g_GameTimer.m_fGameTime, g_GameTimer.m_fRealTime, g_GameTimer.m_fSavedGameTime}) {
            EXPECT_GE(clock, 0.0);
            EXPECT_LT(clock, 2147483648.0) << "beyond what a stamp holds";
        }
        g_CityLogic.SetScene(SCENE_CONTINUE_GAME, nullptr, nullptr);
        EXPECT_EQ(g_CityLogic.m_nStartTime, static_cast<std::int32_t>(g_GameTimer.m_fGameTime));
        EXPECT_EQ(ClockStamp(g_GameTimer.m_fRealTime), static_cast<std::int32_t>(g_GameTimer.m_fRealTime));
        g_CityLogic.SetScene(SCENE_IDLE, nullptr, nullptr);
    }
}

// A save is written while the clock runs: a scale that stands still or
// crawls (or is no number) continues at normal speed, never paused, and the
// next save holds that speed; the scales a running game goes through stay.
TEST_F(ProfileTest, AClockThatStoodStillInTheSaveContinuesRunning)
{
    const struct {
        float saved, loaded;
    } cases[] = {
        {0.0f, 1.0f},  {-0.0f, 1.0f}, {1e-30f, 1.0f},  {0.1f, 1.0f},     {-1.0f, 1.0f}, {33.0f, 1.0f},
        {kInf, 1.0f},  {kNan, 1.0f},  {0.125f, 0.125f}, {0.4f, 0.4f}, {32.0f, 32.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        ASSERT_TRUE(LoadChanged([&c](tools::ProfileSave& save) { save.timer[7] = tools::FloatBits(c.saved); }));
        EXPECT_FALSE(g_GameTimer.IsPaused());
        EXPECT_EQ(g_GameTimer.m_fTimeScale, c.loaded);
        SaveGame();
        const std::string bytes = SavedBytes();
        ASSERT_GT(bytes.size(), 260u);
        float written = 0.0f;
        std::memcpy(&written, bytes.data() + bytes.size() - 260, sizeof written);
        EXPECT_EQ(written, c.loaded) << "the scale field ahead of the message history";
    }
}

// A play time no played profile reaches loads as the longest one, and the
// driver information splits it into days, hours and minutes.
TEST_F(ProfileTest, CraftedPlayTimeShowsAsAtMostTheLongestPlayedProfile)
{
    const struct {
        const char* what;
        float seconds;
        const char* row;
    } cases[] = {
        {"3e38", 3e38f, "20d 20h 0m"},
        {"+inf", kInf, "20d 20h 0m"},
        {"nan", kNan, "0d 0h 0m"},
        {"-7200", -7200.0f, "0d 0h 0m"},
        {"a week, an hour and a minute", 7 * 86400.0f + 3660.0f, "7d 1h 1m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(LoadChanged([&c](tools::ProfileSave& save) { save.stats[1] = tools::FloatBits(c.seconds); }));
        EXPECT_TRUE(g_PlayerStats.m_fPlayTime >= 0.0f && std::isfinite(g_PlayerStats.m_fPlayTime));
        g_GameInterface.RebuildDriverInfo();
        EXPECT_STREQ(g_GameInterface.m_DriverInfoPanel.m_szDriverInfoRows[1], c.row);
    }
}

TEST(ProfileParse, NameAndPathComeOutTerminatedAndTheViewInRange)
{
    tools::ProfileSave save = ExpectedSave();
    save.name = "";
    save.lastView = 0x10003;
    std::string bytes = tools::EncodeProfile(save);
    bytes.replace(0, 16, std::string(16, 'N'));
    bytes[76 + 25] = 'X'; // the path's terminator
    CProfileContents c{};
    ASSERT_TRUE(ParseProfile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &c));
    EXPECT_STREQ(c.szName, std::string(15, 'N').c_str());
    EXPECT_STREQ(c.szModelPath, kModelPath);
    EXPECT_EQ(c.nLastView, 2);
    EXPECT_EQ(c.nCarRecordSize, 156u);
}

// The save is interrupted after each section reached the temporary file,
// and once more when all of it is there but cannot be put in place. The
// interrupted file stays as a killed copy of the game leaves it, under the
// name the next save tries first: that save takes another name and leaves
// the file alone (it could be another copy's save under way).
std::size_t s_interruptAt = 0;

bool InterruptedWrite(const char* path, const void* data, std::size_t size, plat::FileFailure*)
{
    const std::string bytes(static_cast<const char*>(data), std::min(size, s_interruptAt));
    test::WriteWholeFile(plat::NextTemporaryName(plat::NativePath(path)), bytes);
    return false;
}

TEST_F(ProfileTest, AnInterruptedSaveKeepsThePreviousFile)
{
    const std::string previous = tools::EncodeProfile(tools::SampleProfile());
    test::WriteWholeFile(kSavePath, previous);
    g_pWriteSaveFile = InterruptedWrite;
    for (std::size_t at : {0u, 16u, 20u, 72u, 76u, 102u, 258u, 262u, 294u, 550u}) {
        SCOPED_TRACE(at);
        s_interruptAt = at;
        const unsigned boxes = plat::MessageBoxCount();
        SaveGame();
        ASSERT_EQ(plat::MessageBoxCount(), boxes + 1);
        EXPECT_STREQ(plat::LastMessageBoxText(), "Could't save game!");
        EXPECT_STREQ(plat::LastMessageBoxCaption(), "SaveGame() error!");
        EXPECT_EQ(plat::LastMessageBoxStyle(), static_cast<UINT>(MB_ICONEXCLAMATION));
        EXPECT_EQ(SavedBytes(), previous);
    }
    const std::string leftover = plat::NextTemporaryName(dir.File(kSavePath));
    g_pWriteSaveFile = plat::ReplaceFileWhole;
    const unsigned boxes = plat::MessageBoxCount();
    SaveGame();
    EXPECT_EQ(plat::MessageBoxCount(), boxes);
    EXPECT_EQ(SavedBytes(), tools::EncodeProfile(ExpectedSave()));
    EXPECT_EQ(test::ReadWholeFile(leftover), tools::EncodeProfile(ExpectedSave())) << "the whole save interrupted";
    EXPECT_EQ(test::TemporaryFilesIn("Save"),
              std::vector<std::string>{std::filesystem::path(leftover).filename().string()});
}

// A real failure of the file system: the folder cannot be made.
TEST_F(ProfileTest, AFileSystemThatRefusesTheSaveShowsTheBox)
{
    test::WriteWholeFile("Save", "a file where the folder belongs");
    const unsigned boxes = plat::MessageBoxCount();
    SaveGame();
    EXPECT_EQ(plat::MessageBoxCount(), boxes + 1);
    EXPECT_STREQ(plat::LastMessageBoxCaption(), "SaveGame() error!");
    EXPECT_EQ(test::ReadWholeFile("Save"), "a file where the folder belongs");
}

// The log names the file a failed save's cause belongs to, with that cause:
// the temporary save when it cannot be made or written, the save itself
// when the temporary one cannot take its place.
TEST_F(ProfileTest, AFailedSaveLogsItsCauseAgainstItsFile)
{
    const struct {
        const char* what;
        void (*plant)();
        unsigned long room;
        bool temporaryBlamed; // else the save itself
        int cause;
    } cases[] = {
        {"a file where the folder belongs", [] { test::WriteWholeFile("Save", ""); }, 1u << 20, true, ENOTDIR},
        {"a folder in the save's place", [] { std::filesystem::create_directories("Save/Profile01.sav/kept"); },
         1u << 20, false, EISDIR},
        {"a full disk", [] {}, 300, true, EFBIG}, // the save is 550 bytes, the log line less
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        const std::string file = c.temporaryBlamed ? plat::NextTemporaryName(dir.File(kSavePath)) : dir.File(kSavePath);
        const unsigned boxes = plat::MessageBoxCount();
        testing::internal::CaptureStderr();
        {
            test::ScopedFileSizeLimit disk(c.room);
            SaveGame();
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(plat::MessageBoxCount(), boxes + 1);
        const std::string expected = file + ": the save could not be written here or put in place (" +
                                     std::strerror(c.cause) + "): any earlier save is kept";
        EXPECT_EQ(said.substr(0, said.find('\n')), expected) << "the log's line comes before the box's";
        std::filesystem::remove_all("Save");
    }
}

ssize_t TakeNothing(int, const void*, std::size_t)
{
    errno = 0; // none set before it either
    return 0;
}

// A disk whose write takes no byte and sets no error number: the save fails
// with its box and an input/output error in the log, and the earlier save
// stays (counted as written, an empty file took its place).
TEST_F(ProfileTest, ASaveWhoseWriteTakesNothingFails)
{
    const std::string previous = tools::EncodeProfile(tools::SampleProfile());
    test::WriteWholeFile(kSavePath, previous);
    const unsigned boxes = plat::MessageBoxCount();
    plat::g_pSystemWrite = TakeNothing;
    testing::internal::CaptureStderr();
    SaveGame();
    const std::string said = testing::internal::GetCapturedStderr();
    plat::g_pSystemWrite = write;
    EXPECT_EQ(plat::MessageBoxCount(), boxes + 1);
    EXPECT_STREQ(plat::LastMessageBoxCaption(), "SaveGame() error!");
    EXPECT_NE(said.find(std::strerror(EIO)), std::string::npos) << said;
    EXPECT_EQ(SavedBytes(), previous);
    EXPECT_TRUE(test::TemporaryFilesIn("Save").empty());
}

// What another program left under the name the save tries first is left
// as it was, never written through: the save takes the next name and
// becomes a file of its own, and nothing waits on a named pipe.
TEST_F(ProfileTest, APlantedTemporarySaveIsNeverWrittenThrough)
{
    using Kind = std::filesystem::file_type;
    const struct {
        const char* left;
        void (*plant)(const std::string& temporary);
        Kind kind;
    } cases[] = {
        {"link to another file", [](const std::string& t) { std::filesystem::create_symlink("../other.bin", t); },
         Kind::symlink},
        {"named pipe", [](const std::string& t) { ASSERT_TRUE(test::MakeNamedPipe(t)); }, Kind::fifo},
        {"folder", [](const std::string& t) { std::filesystem::create_directory(t); }, Kind::directory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        test::WriteWholeFile("other.bin", "another program's file");
        std::filesystem::create_directory("Save");
        const std::string temporary = plat::NextTemporaryName(dir.File(kSavePath));
        c.plant(temporary);
        const unsigned boxes = plat::MessageBoxCount();
        test::ScopedHangGuard guard(5);
        SaveGame();
        EXPECT_FALSE(guard.Fired());
        EXPECT_EQ(plat::MessageBoxCount(), boxes);
        EXPECT_EQ(test::ReadWholeFile("other.bin"), "another program's file");
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(kSavePath)));
        EXPECT_EQ(SavedBytes(), tools::EncodeProfile(ExpectedSave()));
        EXPECT_EQ(std::filesystem::symlink_status(temporary).type(), c.kind);
        std::filesystem::remove_all("Save");
    }
}

// A run folder whose name holds a backslash keeps its saves in itself.
TEST_F(ProfileTest, ARunFolderWithABackslashSavesIntoItself)
{
    const std::filesystem::path run = dir.Path() / "run\\folder";
    std::filesystem::create_directories(run);
    std::filesystem::current_path(run);
    const unsigned boxes = plat::MessageBoxCount();
    SaveGame();
    EXPECT_EQ(plat::MessageBoxCount(), boxes);
    EXPECT_EQ(SavedBytes(), tools::EncodeProfile(ExpectedSave()));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "run"));
    std::filesystem::current_path(dir.Path());
}

} // namespace
