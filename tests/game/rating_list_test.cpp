// The racers' rating list and the driver information panel without a
// renderer: the player's row, the list's own closing, the congratulations,
// the play time rows and the bars, and each panel closing the other.
#include "message_fixture.h"
#include "shop_fixture.h"

#include <climits>
#include <limits>

namespace {

using test::MessageTest;
using test::ShopTest;

// PlayerRatingRow maps rating points to a row of the list, lower rows for more points, held
// between 0 and 29.
TEST(RatingList, PlayerRowClimbsWithThePoints)
{
    // Each pair is {points, expected row}: 0 points give row 29 and 144 points reach row 0, while
    // 1000 stays at 0 and -50 stays at 29.
    const int rows[][2] = {{0, 29}, {140, 1}, {143, 1}, {144, 0}, {1000, 0}, {5, 28}, {-50, 29}};
    for (const auto& r : rows)
        EXPECT_EQ(PlayerRatingRow(r[0]), r[1]) << r[0];
}

TEST(DriverInfo, PlayTimeSplitsIntoDaysHoursAndMinutes)
{
    const struct {
        float seconds;
        int days, hours, minutes;
    } cases[] = {
        {0.0f, 0, 0, 0}, {59.0f, 0, 0, 0}, {3599.0f, 0, 0, 59}, {86400.0f + 3661.0f, 1, 1, 1}, {-5.0f, 0, 0, 0},
        // Beyond what the day count holds the split stops at its end.
        {3e38f, INT_MAX, 0, 0}, {std::numeric_limits<float>::infinity(), INT_MAX, 0, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0},
    };
    // The split truncates. 59 s gives no minute and 3599 s gives 59 minutes. 90061 s is 86400 +
    // 3600 + 61, so it splits into 1 d 1 h 1 m. Negative input and NaN give all zeros, and huge or
    // infinite input holds the days at INT_MAX.
    for (const auto& c : cases) {
        const PlayTimeSplit t = SplitPlayTime(c.seconds);
        EXPECT_EQ(t.days, c.days) << c.seconds;
        EXPECT_EQ(t.hours, c.hours) << c.seconds;
        EXPECT_EQ(t.minutes, c.minutes) << c.seconds;
    }
}

class RatingListTest : public MessageTest {
protected:
    // key points at an int member of ScreenKeys, and only that member is set for the frame. A null
    // pointer steps the panel with no key.
    void Step(int ScreenKeys::*key, float seconds)
    {
        ScreenKeys k;
        if (key)
            k.*key = 1;
        m_ui->m_RatingListPanel.Step(*m_ui, k, seconds);
    }
};

TEST_F(RatingListTest, TabTogglesAndTheListClosesAfterTenSecondsOfGameTime)
{
    Step(&ScreenKeys::ratingList, 0.05f);
    ASSERT_TRUE(m_ui->m_RatingListPanel.m_bRatingOpen);
    // One opening frame plus 198 idle frames of 0.05 s add up to about 9.95 s. The list is still
    // open at full fade, and the next 0.1 s step crosses ten seconds and closes it.
    for (int i = 0; i < 198; ++i)
        Step(nullptr, 0.05f);
    EXPECT_TRUE(m_ui->m_RatingListPanel.m_bRatingOpen) << "about 9.95 s";
    EXPECT_FLOAT_EQ(m_ui->m_RatingListPanel.m_fRatingFade, 1.0f);
    Step(nullptr, 0.1f);
    EXPECT_FALSE(m_ui->m_RatingListPanel.m_bRatingOpen);

    Step(&ScreenKeys::ratingList, 0.05f);
    Step(&ScreenKeys::ratingList, 0.05f);
    EXPECT_FALSE(m_ui->m_RatingListPanel.m_bRatingOpen) << "Tab closes it again";
    // Esc closes the open list. Step clears escape in the keys it is given, so whatever reads
    // those keys afterwards no longer sees Esc.
    Step(&ScreenKeys::ratingList, 0.05f);
    ScreenKeys k;
    k.escape = 1;
    m_ui->m_RatingListPanel.Step(*m_ui, k, 0.05f);
    EXPECT_FALSE(m_ui->m_RatingListPanel.m_bRatingOpen);
    EXPECT_EQ(k.escape, 0) << "Esc taken";
    // Esc on a closed list must stay set for whatever handles it next.
    ScreenKeys closed;
    closed.escape = 1;
    m_ui->m_RatingListPanel.Step(*m_ui, closed, 0.05f);
    EXPECT_EQ(closed.escape, 1) << "a closed list leaves Esc alone";
}

TEST_F(RatingListTest, ClosingWithTheWinningPointsCongratulatesOnce)
{
    // At 143 points closing the list brings no congratulations, and at 144 it does. Money is
    // zeroed each round, so the 50000 checked below comes from the 144 round alone.
    for (int points : {143, 144}) {
        g_PlayerStats.m_nRatingPoints = points;
        g_PlayerStats.m_nMoney = 0;
        m_ui->ShowRatingList(1);
        m_ui->ShowRatingList(0);
        EXPECT_EQ(m_ui->m_nMessageId == MSG_CONGRATULATIONS, points >= 144) << points;
    }
    EXPECT_EQ(g_PlayerStats.m_nMoney, 50000);
    // Opening and closing again at 144 points leaves the money unchanged.
    m_ui->ShowRatingList(1);
    m_ui->ShowRatingList(0);
    EXPECT_EQ(g_PlayerStats.m_nMoney, 50000) << "only once per profile";
}

// The rating list (Tab) and the driver information (I) share the right of
// the screen: opening one closes the other, whichever was open first.
TEST_F(RatingListTest, OpeningTheListOrTheDriverInformationClosesTheOther)
{
    const struct {
        const char* what;
        int ScreenKeys::*first;
        int ScreenKeys::*second;
    } cases[] = {
        {"I, then Tab", &ScreenKeys::driverInfo, &ScreenKeys::ratingList},
        {"Tab, then I", &ScreenKeys::ratingList, &ScreenKeys::driverInfo},
    };
    // Maps a key to the open flag of the panel that key toggles.
    const auto open = [&](int ScreenKeys::*key) {
        return key == &ScreenKeys::ratingList ? m_ui->m_RatingListPanel.m_bRatingOpen != 0
                                               : m_ui->m_DriverInfoPanel.m_bDriverInfoOpen != 0;
    };
    // One frame: both panels take their keys, as the interface steps them.
    const auto press = [&](int ScreenKeys::*key) {
        ScreenKeys k;
        k.*key = 1;
        m_ui->m_RatingListPanel.Step(*m_ui, k, 0.05f);
        m_ui->m_DriverInfoPanel.Step(*m_ui, k, 0.05f);
    };
    // Each case starts with both panels closed.
    for (const auto& c : cases) {
        m_ui->ShowRatingList(0);
        m_ui->SetDriverInfo(0);
        press(c.first);
        ASSERT_TRUE(open(c.first)) << c.what;
        press(c.second);
        EXPECT_TRUE(open(c.second)) << c.what;
        EXPECT_FALSE(open(c.first)) << c.what;
    }
}

TEST_F(ShopTest, DriverInformationRowsAndBars)
{
    g_PlayerStats.m_nMoney = 1234;
    g_PlayerStats.m_nRatingPoints = 140;
    // 90061 s of play time shows as "1d 1h 1m" in row 1. The 140 points, which PlayerRatingRow
    // puts on row 1, show as "2-st" in row 2.
    g_PlayerStats.m_fPlayTime = 86400.0f + 3661.0f;
    // 59 s of driving is under a minute, so row 11 reads zeros and keeps its trailing space.
    m_car->m_fDrivingTime = 59.0f;
    m_ui->SetDriverInfo(1);
    EXPECT_STREQ(m_ui->m_DriverInfoPanel.m_szDriverInfoRows[1], "1d 1h 1m");
    EXPECT_STREQ(m_ui->m_DriverInfoPanel.m_szDriverInfoRows[2], "2-st");
    EXPECT_STREQ(m_ui->m_DriverInfoPanel.m_szDriverInfoRows[3], "1234$");
    EXPECT_STREQ(m_ui->m_DriverInfoPanel.m_szDriverInfoRows[11], "0d 0h 0m ");
    EXPECT_STREQ(m_ui->m_DriverInfoPanel.m_szDriverInfoRows[12], "0%");
    // Bars 0 to 2 are compared with bars 3 to 5. Equal pairs mean no damage share shows, and each
    // bar stays within 0.05 to 1.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m_ui->m_DriverInfoPanel.m_fDriverInfoBars[i], m_ui->m_DriverInfoPanel.m_fDriverInfoBars[3 + i])
            << "no red for an undamaged car";
        EXPECT_GE(m_ui->m_DriverInfoPanel.m_fDriverInfoBars[i], 0.05f);
        EXPECT_LE(m_ui->m_DriverInfoPanel.m_fDriverInfoBars[i], 1.0f);
    }
    EXPECT_GT(m_ui->m_DriverInfoPanel.m_fDriverInfoBars[0], 0.05f) << "the speed bar reads the engine power";

    // The rows wait half a second of game time between rebuilds.
    g_PlayerStats.m_nMoney = 99;
    ScreenKeys none;
    // 0.3 s is under the half-second wait, so the old 1234$ stays. The second 0.3 s brings the
    // total to 0.6 s, and the rebuild shows 99$.
    m_ui->m_DriverInfoPanel.Step(*m_ui, none, 0.3f);
    EXPECT_STREQ(m_ui->m_DriverInfoPanel.m_szDriverInfoRows[3], "1234$");
    m_ui->m_DriverInfoPanel.Step(*m_ui, none, 0.3f);
    EXPECT_STREQ(m_ui->m_DriverInfoPanel.m_szDriverInfoRows[3], "99$");

    // A negative transmission puts the second bar at its floor of 0.05.
    m_car->m_fBaseTransmission = -10.0f;
    m_ui->RebuildDriverInfo();
    EXPECT_EQ(m_ui->m_DriverInfoPanel.m_fDriverInfoBars[1], 0.05f) << "a figure below its minimum";

    ScreenKeys info;
    info.driverInfo = 1;
    m_ui->m_DriverInfoPanel.Step(*m_ui, info, 0.05f);
    EXPECT_FALSE(m_ui->m_DriverInfoPanel.m_bDriverInfoOpen);
}

} // namespace
