// Money booked by the fine, bonus, fare and congratulations messages, and
// the rows they show.
#include "message_fixture.h"

#include <climits>

namespace {

using test::MessageTest;

// The fine is the criminal level times 500, truncated, and never more than the money held: level
// 1.5 gives 750, 0.9999 gives 499, and level 2.0 with 300$ takes all 300. With no money or a debt
// the fine is skipped, the money ends at 0 and only the headline row is shown.
TEST_F(MessageTest, ArrestTakesTheFineUpToTheMoney)
{
    struct Case {
        int money;
        float criminal;
        int moneyAfter;
        int finesAfter;
        // Up to four expected rows; unused entries stay null, and the count is the run of non-null
        // entries from the start.
        const char* rows[4];
    } cases[] = {
        {0, 2.0f, 0, 0, {"YOU are ARRESTED!"}},
        {-40, 2.0f, 0, 0, {"YOU are ARRESTED!"}},
        {300, 2.0f, 0, 300, {"YOU are ARRESTED!", "Amount of the fine:", "300$", "  "}},
        {5000, 1.5f, 4250, 750, {"YOU are ARRESTED!", "Amount of the fine:", "750$", "  "}},
        {5000, 0.9999f, 4501, 499, {"YOU are ARRESTED!", "Amount of the fine:", "499$", "  "}},
    };
    for (const Case& c : cases) {
        // SetUp runs again for each case; TearDown restores what the fixture saved when it was
        // constructed, so each case starts from the same globals.
        SetUp();
        g_PlayerStats.m_nMoney = c.money;
        g_PlayerStats.m_fCriminalLevel = c.criminal;
        Show(MSG_ARRESTED);
        EXPECT_EQ(g_PlayerStats.m_nMoney, c.moneyAfter) << c.money;
        EXPECT_EQ(g_PlayerStats.m_nFinesTotal, c.finesAfter) << c.money;
        unsigned rows = 0;
        // One row is expected for {"YOU are ARRESTED!"}, four for a case that shows the fine.
        while (rows < 4 && c.rows[rows])
            ++rows;
        ASSERT_EQ(m_ui->m_nMessageRows, rows) << c.money;
        for (unsigned i = 0; i < rows; ++i)
            EXPECT_EQ(Row(static_cast<int>(i)), c.rows[i]) << c.money;
        TearDown();
    }
}

// The bonus doubles in a pursuit, from 500 to 1000. A pursuit adds two rows, moving the amount row
// from 4 to 6; that row is drawn at scale 0.8 and the row above it at 0.4.
TEST_F(MessageTest, TrickBonusDependsOnThePursuit)
{
    for (int pursuit : {0, 1}) {
        SetUp();
        g_PlayerStats.m_nMoney = 100;
        g_PlayerStats.m_bPursuit = pursuit;
        Show(MSG_TRICK_BONUS);
        const int bonus = pursuit ? 1000 : 500;
        EXPECT_EQ(g_PlayerStats.m_nMoney, 100 + bonus);
        EXPECT_EQ(g_PlayerStats.m_nEarningsTotal, bonus);
        EXPECT_EQ(m_ui->m_nMessageRows, pursuit ? 8u : 6u);
        const int amountRow = pursuit ? 6 : 4;
        EXPECT_EQ(Row(amountRow), std::to_string(bonus) + "$");
        EXPECT_FLOAT_EQ(m_ui->m_fMessageRowScales[amountRow], 0.8f);
        EXPECT_FLOAT_EQ(m_ui->m_fMessageRowScales[amountRow - 1], 0.4f);
        TearDown();
    }
}

TEST_F(MessageTest, FareIsTruncatedAndBooked)
{
    // The fare is cut, not rounded: 123.9 books 123 to both the money and the earnings.
    g_TaxiJob.m_fFare = 123.9f;
    Show(MSG_PASSENGER_DELIVERED);
    EXPECT_EQ(g_PlayerStats.m_nMoney, 123);
    EXPECT_EQ(g_PlayerStats.m_nEarningsTotal, 123);
    EXPECT_EQ(Row(3), "123$");
}

TEST_F(MessageTest, CongratulationsPayOnceEvenOverAnOpenBox)
{
    // The first congratulations books 50000 even though the controls box is open; the repeats,
    // including one after the box closes, add nothing.
    Show(MSG_CONTROLS);
    Show(MSG_CONGRATULATIONS);
    Show(MSG_CONGRATULATIONS);
    Close();
    Show(MSG_CONGRATULATIONS);
    EXPECT_EQ(g_PlayerStats.m_nMoney, 50000);
}

// Figures at the int range's end stay there, whatever a message books on
// top; an arrest still takes its fine.
TEST_F(MessageTest, FiguresAtTheIntRangesEndStayThere)
{
    const struct {
        int id;
        int money, fines, earnings;
        int moneyAfter;
    } cases[] = {
        {MSG_ARRESTED, 5000, INT_MAX, 0, 4500},
        {MSG_TRICK_BONUS, INT_MAX, 0, INT_MAX, INT_MAX},
        {MSG_PASSENGER_DELIVERED, INT_MAX, 0, INT_MAX, INT_MAX},
        {MSG_CONGRATULATIONS, INT_MAX, 0, 0, INT_MAX},
    };
    for (const auto& c : cases) {
        SetUp();
        g_PlayerStats.m_nMoney = c.money;
        g_PlayerStats.m_nFinesTotal = c.fines;
        g_PlayerStats.m_nEarningsTotal = c.earnings;
        g_PlayerStats.m_fCriminalLevel = 1.0f;
        g_TaxiJob.m_fFare = 123.9f;
        Show(c.id);
        EXPECT_EQ(g_PlayerStats.m_nMoney, c.moneyAfter) << c.id;
        EXPECT_EQ(g_PlayerStats.m_nFinesTotal, c.fines) << c.id;
        EXPECT_EQ(g_PlayerStats.m_nEarningsTotal, c.earnings) << c.id;
        TearDown();
    }
    g_PlayerStats = CPlayerStats{};
}

// A money message kept from showing only by another open box still books;
// one refused by its own rationing books nothing.
TEST_F(MessageTest, MoneyIsBookedBehindAnOpenBox)
{
    // At level 1.0 the arrest takes 500, and the 40.5 fare books 40.
    g_PlayerStats.m_nMoney = 1000;
    g_PlayerStats.m_fCriminalLevel = 1.0f;
    g_TaxiJob.m_fFare = 40.5f;
    Show(MSG_CONTROLS);
    Show(MSG_ARRESTED);
    EXPECT_EQ(g_PlayerStats.m_nMoney, 500);
    Show(MSG_TRICK_BONUS);
    // The bonus of 500 restores the money lost to the fine, 500 + 500, while the controls box
    // stays open.
    EXPECT_EQ(g_PlayerStats.m_nMoney, 1000);
    Show(MSG_PASSENGER_DELIVERED);
    EXPECT_EQ(g_PlayerStats.m_nMoney, 1040);
    EXPECT_EQ(m_ui->m_nMessageId, MSG_CONTROLS);

    // The bonus booked behind the box took its ration: another trick within
    // the minute pays nothing, one after it pays again.
    Advance(59.0f);
    Show(MSG_TRICK_BONUS);
    EXPECT_EQ(g_PlayerStats.m_nMoney, 1040);
    // After 60 seconds in total the ration has run out and the bonus pays again: 1040 + 500.
    Advance(1.0f);
    Show(MSG_TRICK_BONUS);
    EXPECT_EQ(g_PlayerStats.m_nMoney, 1540);
    EXPECT_EQ(m_ui->m_nMessageId, MSG_CONTROLS);
}

TEST_F(MessageTest, StyledRowsIgnoreTheCallerAndExtraRowsTakeTheDefault)
{
    const D3DXCOLOR4 blue{0.0f, 0.0f, 1.0f, 1.0f};
    g_PlayerStats.m_nMoney = 10;
    g_PlayerStats.m_fCriminalLevel = 1.0f;
    Show(MSG_CONGRATULATIONS); // row 3 (1.0, 1.0, 0.5) at 0.5
    Close();
    // A styled message ignores the blue colour and the 0.9 scale that are passed in; row 0 keeps
    // its own green value and its 0.5 scale.
    m_ui->ShowMessage(MSG_ARRESTED, 5.0f, &blue, 0.9f);
    ASSERT_EQ(m_ui->m_nMessageRows, 4u);
    EXPECT_FLOAT_EQ(m_ui->m_MessageRowColors[0].g, 0.3f);
    EXPECT_FLOAT_EQ(m_ui->m_fMessageRowScales[0], 0.5f);
    EXPECT_FLOAT_EQ(m_ui->m_fMessageRowScales[2], 0.75f);
    // Row 3, which has no style of its own, takes neither blue nor the 0.9 scale.
    EXPECT_FLOAT_EQ(m_ui->m_MessageRowColors[3].g, 0.75f);
    EXPECT_FLOAT_EQ(m_ui->m_MessageRowColors[3].b, 0.25f);
    EXPECT_FLOAT_EQ(m_ui->m_fMessageRowScales[3], 0.375f);

    // An unstyled id takes the caller's colour and scale on every row.
    Close();
    // MSG_DAMAGE_LIMIT has no style, so every row gets the blue colour and the 0.3 scale.
    m_ui->ShowMessage(MSG_DAMAGE_LIMIT, 5.0f, &blue, 0.3f);
    for (unsigned i = 0; i < m_ui->m_nMessageRows; ++i) {
        EXPECT_FLOAT_EQ(m_ui->m_MessageRowColors[i].b, 1.0f) << i;
        EXPECT_FLOAT_EQ(m_ui->m_fMessageRowScales[i], 0.3f) << i;
    }
}

} // namespace
