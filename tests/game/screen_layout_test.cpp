// No line of text on a screen is drawn over another: the text rectangles the
// sample interface and menu fonts give on the screens whose rows stand
// closest, read back from the recording device.
#include "game/GameMenu.h"
#include "dialogue_camera.h"
#include "game/MessageIds.h"
#include "menu_fixture.h"
#include "shop_fixture.h"
#include "text_boxes.h"
#include "world/Prop.h"
#include "roadusers/Human.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Every pair of drawn lines apart; the failure names both rectangles.
void ExpectNoOverprint(const std::vector<test::TextBox>& boxes, const char* screen)
{
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(test::Overlap(boxes[i], boxes[j]))
                << screen << ": line " << i << " " << boxes[i] << " over line " << j << " " << boxes[j];
}

// No drawn line runs into a frame (nor its halo).
void ExpectClearOfFrames(const std::vector<test::TextBox>& boxes, const std::vector<test::TextBox>& frames,
                         const char* screen)
{
    for (const test::TextBox& box : boxes)
        for (const test::TextBox& frame : frames)
            EXPECT_FALSE(test::Overlap(box, frame)) << screen << ": line " << box << " over frame " << frame;
}

// The text of `count` copies of the font's widest character.
std::string WidestText(const CGameFont& font, float size, std::size_t count)
{
    char widest = 'W';
    for (int c = 33; c < 127; ++c) {
        const char one[2] = {static_cast<char>(c), '\0'};
        const char best[2] = {widest, '\0'};
        if (font.GetTextWidth(one, size, 0) > font.GetTextWidth(best, size, 0))
            widest = static_cast<char>(c);
    }
    return std::string(count, widest);
}

class ShopLayoutTest : public test::ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        m_scale[0] = g_D3DRender.m_fScaleX;
        m_scale[1] = g_D3DRender.m_fScaleY;
        g_D3DRender.m_fScaleX = g_D3DRender.m_fScaleY = 1.0f;
        const std::filesystem::path fonts = std::filesystem::path(MORVAINE_BUILD_DIR) / "run/Data/Interface/Fonts";
        std::filesystem::create_directories("Data/Interface/Fonts");
        std::filesystem::copy(fonts / "Game 01", "Data/Interface/Fonts/Game 01");
        std::memcpy(m_playerName, g_szPlayerName, sizeof m_playerName);
        m_deltas[0] = g_GameTimer.m_fDelta;
        m_deltas[1] = g_GameTimer.m_fRealDelta;
        g_GameTimer.m_fDelta = g_GameTimer.m_fRealDelta = 0.0f;
        ASSERT_EQ(m_ui->Init(), 1);
        ASSERT_GT(m_ui->m_Font.m_fGlyphHeight, 0.0f);
    }
    void TearDown() override
    {
        std::memcpy(g_szPlayerName, m_playerName, sizeof m_playerName);
        g_GameTimer.m_fDelta = m_deltas[0];
        g_GameTimer.m_fRealDelta = m_deltas[1];
        m_ui->Release();
        g_D3DRender.m_fScaleX = m_scale[0];
        g_D3DRender.m_fScaleY = m_scale[1];
        ShopTest::TearDown();
    }
    std::vector<test::TextBox> Drawn(void (CGameInterface::*draw)())
    {
        plat::RecordedCalls(m_device).Clear();
        (m_ui.get()->*draw)();
        return test::DrawnTextBoxes(plat::RecordedCalls(m_device));
    }
    // The widest names a player and the data can bring: a profile holds up to
    // fifteen characters of any width (the name entry accepts no wider), a
    // car's data name up to 63, and the racer-name file fifteen per racer.
    void GiveWidestNames()
    {
        const std::string player = WidestText(m_ui->m_Font, 0.3f, MENU_NAME_LIMIT);
        std::snprintf(g_szPlayerName, sizeof g_szPlayerName, "%s", player.c_str());
        const std::string car = WidestText(m_ui->m_Font, 0.3f, sizeof m_car->m_szName - 1);
        std::snprintf(m_car->m_szName, sizeof m_car->m_szName, "%s", car.c_str());
        const auto wider = [this](const char* a, const char* b) {
            return m_ui->m_Font.GetTextWidth(a, 0.3f, 0) < m_ui->m_Font.GetTextWidth(b, 0.3f, 0);
        };
        const auto* widestCar = std::max_element(std::begin(g_CarNames), std::end(g_CarNames), wider);
        for (RacerRecord& racer : m_ui->m_Racers) {
            std::snprintf(racer.szName, sizeof racer.szName, "%s", player.c_str());
            std::memcpy(racer.szCarName, *widestCar, sizeof racer.szCarName);
        }
    }
    float m_scale[2] = {};
    char m_playerName[sizeof g_szPlayerName] = {};
    float m_deltas[2] = {};
};

// Browsing a showroom car the money does not reach: the refusal in the
// choice row, BACK, and both panels' figures under the cars.
TEST_F(ShopLayoutTest, CarShopBrowseWithShortMoneyKeepsItsLinesApart)
{
    CProp shop;
    shop.m_nCars = 1;
    shop.m_pCars[0] = Spawned(VEHICLE_TRAFFIC, "Data/Vehicles/05/Main.obj", D3DXVECTOR3(10, 1, 0));
    g_PlayerStats.m_nMoney = 0;
    m_car->m_fBodyDamage = 1.0f;
    m_ui->SetCarShop(&shop);
    m_ui->m_CarShopPanel.m_fCarShopFade = 1.0f;
    CarShop(&ScreenKeys::enter);
    ASSERT_EQ(m_ui->m_CarShopPanel.m_nCarShopPage, 1);
    ASSERT_LT(m_ui->m_CarShopPanel.m_nCarBudget, m_ui->m_CarShopPanel.m_nCarPrice);
    ASSERT_STREQ(m_ui->m_CarShopPanel.m_szCarShopRows[1][CARSHOP_CHANGE_ROW], "COMES SHORT MONEY!");

    const std::vector<test::TextBox> boxes = Drawn(&CGameInterface::DrawCarShop);
    // Two rows, and per panel a title, a name, three labels and the money.
    EXPECT_EQ(boxes.size(), 2u + 2u * 6u);
    ExpectNoOverprint(boxes, "car shop browse page");
    // Per panel three bars' frames, each with its two halo lines.
    const std::vector<test::TextBox> frames = test::DrawnFrames(plat::RecordedCalls(m_device));
    EXPECT_EQ(frames.size(), 2u * 3u * 3u);
    ExpectClearOfFrames(boxes, frames, "car shop browse page");
    shop.m_nCars = 0;
    shop.m_pCars[0] = nullptr;
    m_ui->SetCarShop(nullptr);
}

// The other screens of the interface font whose rows stand close: the help
// box's twelve rows, the map legend, the rating list's thirty racers, the
// driver information and every workshop page; the names on them the widest
// there can be.
TEST_F(ShopLayoutTest, InterfaceScreensKeepTheirLinesApart)
{
    GiveWidestNames();
    struct Screen {
        const char* name;
        void (*open)(CGameInterface& ui);
        void (CGameInterface::*draw)();
    };
    static const Screen kScreens[] = {
        {"help box",
         [](CGameInterface& ui) {
             ui.ShowMessage(MSG_CONTROLS, 10.0f, nullptr, 0.35f);
             ui.m_fMessageFade = 1.0f;
         },
         &CGameInterface::DrawMessageBox},
        {"map legend",
         [](CGameInterface& ui) {
             ui.ShowMessage(-1, 0.0f, nullptr, 0.0f);
             ui.ShowMessage(MSG_MAP_LEGEND, 10.0f, nullptr, 0.35f);
             ui.m_fMessageFade = 1.0f;
         },
         &CGameInterface::DrawMessageBox},
        {"rating list",
         [](CGameInterface& ui) {
             ui.ShowRatingList(1);
             ui.m_RatingListPanel.m_fRatingFade = 1.0f;
         },
         &CGameInterface::DrawRatingList},
        {"driver information",
         [](CGameInterface& ui) {
             ui.SetDriverInfo(1);
             ui.m_DriverInfoPanel.m_fDriverInfoFade = 1.0f;
         },
         &CGameInterface::DrawDriverInfo},
    };
    for (const Screen& screen : kScreens) {
        screen.open(*m_ui);
        const std::vector<test::TextBox> boxes = Drawn(screen.draw);
        EXPECT_GE(boxes.size(), 4u) << screen.name;
        ExpectNoOverprint(boxes, screen.name);
    }

    m_ui->SetWorkshop(1);
    m_ui->m_WorkshopPanel.m_fWorkshopFade = 1.0f;
    for (int page = 0; page < WORKSHOP_PAGES; ++page) {
        m_ui->m_WorkshopPanel.m_nWorkshopPage = page;
        m_ui->m_WorkshopPanel.m_nShopItem = g_WorkshopPages[page].last;
        const std::string name = "workshop page " + std::to_string(page);
        ExpectNoOverprint(Drawn(&CGameInterface::DrawWorkshop), name.c_str());
    }
}

// The rating list's names end before its car column and its car names before
// the debugging points; the driver information's names end where its bars
// end. So for the widest names there can be and for two long ones a player
// may well type.
TEST_F(ShopLayoutTest, NamesEndInsideTheirColumns)
{
    struct Column {
        const char* screen;
        void (CGameInterface::*draw)();
        float left, right; // where the column's lines start and where they must end
        std::size_t lines;
    };
    static const Column kColumns[] = {
        {"rating list, names", &CGameInterface::DrawRatingList, 585.0f, 675.0f, RACER_COUNT},
        {"rating list, cars", &CGameInterface::DrawRatingList, 675.0f, 775.0f, RACER_COUNT},
        {"driver information, player and car", &CGameInterface::DrawDriverInfo, 570.0f, 760.0f, 2},
    };
    GiveWidestNames();
    const std::string widest = g_szPlayerName;
    for (const std::string& name : {widest, std::string("Alexander Brown"), std::string("MARTIN MORGAN")}) {
        std::snprintf(g_szPlayerName, sizeof g_szPlayerName, "%s", name.c_str());
        for (RacerRecord& racer : m_ui->m_Racers)
            std::snprintf(racer.szName, sizeof racer.szName, "%s", name.c_str());
        m_ui->ShowRatingList(1);
        m_ui->m_RatingListPanel.m_fRatingFade = 1.0f;
        m_ui->SetDriverInfo(1);
        m_ui->m_DriverInfoPanel.m_fDriverInfoFade = 1.0f;
        for (const Column& column : kColumns) {
            std::size_t lines = 0;
            for (const test::TextBox& box : Drawn(column.draw)) {
                if (box.left != column.left)
                    continue;
                ++lines;
                EXPECT_LE(box.right, column.right) << column.screen << ", " << name << ": " << box;
            }
            EXPECT_EQ(lines, column.lines) << column.screen << ", " << name;
        }
    }
}

// The driver information cuts only its names: the largest figures the
// game's counters can reach draw whole (every character a quad) and inside
// the panel, while the widest names still end where the bars end.
TEST_F(ShopLayoutTest, DriverInformationDrawsItsLargestFiguresWhole)
{
    GiveWidestNames();
    g_PlayerStats.m_nMoney = INT32_MAX;
    g_PlayerStats.m_nRoadIncidents = g_PlayerStats.m_nPedestriansHit = g_PlayerStats.m_nArrests = INT32_MAX;
    g_PlayerStats.m_nFinesTotal = INT32_MAX;
    g_PlayerStats.m_nEarningsTotal = 123456789;
    g_PlayerStats.m_fDamageTotal = 1e9f;
    m_ui->SetDriverInfo(1);
    m_ui->m_DriverInfoPanel.m_fDriverInfoFade = 1.0f;
    plat::RecordedCalls(m_device).Clear();
    m_ui->DrawDriverInfo();
    // One string per row, in row order.
    const std::vector<plat::D3DCall> rows = plat::RecordedCalls(m_device).Of(plat::D3DOp::DrawIndexedPrimitiveUP);
    ASSERT_EQ(rows.size(), std::size_t(DRIVER_INFO_ROWS));
    for (int i = 0; i < DRIVER_INFO_ROWS; ++i) {
        const char* text = m_ui->m_DriverInfoPanel.m_szDriverInfoRows[i];
        const test::TextBox box = test::Span(test::ScreenVertices(rows[i]));
        if (i == 0 || i == 10) {
            EXPECT_LE(box.right, 760.0f) << "name row " << i << " " << text << ": " << box;
            continue;
        }
        std::size_t glyphs = 0;
        for (const char* c = text; *c; ++c)
            glyphs += m_ui->m_Font.FindGlyph(static_cast<unsigned char>(*c)) != FONT_NO_GLYPH ? 1 : 0;
        EXPECT_EQ(rows[i].d, 4 * glyphs) << "row " << i << " " << text << " drawn whole";
        EXPECT_LE(box.right, 800.0f) << "row " << i << " " << text << ": " << box;
    }
    for (const char* figure : {"2147483647$", "123456789$", "1000000000"}) {
        bool shown = false;
        for (const auto& row : m_ui->m_DriverInfoPanel.m_szDriverInfoRows)
            shown = shown || std::strcmp(row, figure) == 0;
        EXPECT_TRUE(shown) << figure;
    }
}

// The introduction's bubble holds its speaker's name: on every line of the
// talk the name (the widest a player can have, the mechanic's, and a long one
// a player may well type) ends inside the bubble and inside its outer frame.
TEST_F(ShopLayoutTest, DialogueBubbleHoldsItsSpeakersName)
{
    const test::DialogueCamera camera;
    CHuman speaker;
    speaker.m_vPosition = D3DXVECTOR3(0.0f, -3.0f, 20.0f);

    GiveWidestNames();
    for (const std::string& name : {std::string(g_szPlayerName), std::string("Mechanical engineer"),
                                   std::string("Alexander Brown")}) {
        plat::RecordedCalls(m_device).Clear();
        m_ui->m_Font.DrawText(0, 0, name.c_str(), ~0u, 0.475f, 0);
        const test::TextBox whole = test::DrawnTextBoxes(plat::RecordedCalls(m_device)).at(0);
        for (int line = 0; line < DIALOGUE_LINES; ++line) {
            m_ui->SetDialogue(-1, nullptr, nullptr, 0.0f);
            m_ui->SetDialogue(line, &speaker, name.c_str(), 20.0f);
            m_ui->m_fDialogueFade = 1.0f;
            const std::vector<test::TextBox> boxes = Drawn(&CGameInterface::DrawDialogue);
            // The outer frame first, then the bubble; the name is the first line.
            const std::vector<test::TextBox> panels = test::DrawnPanels(plat::RecordedCalls(m_device));
            ASSERT_EQ(panels.size(), 2u) << name << ", line " << line;
            ASSERT_FALSE(boxes.empty()) << name << ", line " << line;
            const test::TextBox& drawn = boxes.front();
            EXPECT_FLOAT_EQ(drawn.right - drawn.left, whole.right - whole.left)
                << name << ", line " << line << ": the whole name is drawn";
            for (const test::TextBox& panel : panels) {
                EXPECT_GE(drawn.left, panel.left) << name << ", line " << line << ": " << drawn << " in " << panel;
                EXPECT_LE(drawn.right, panel.right) << name << ", line " << line << ": " << drawn << " in " << panel;
            }
        }
    }
    m_ui->SetDialogue(-1, nullptr, nullptr, 0.0f);
}

class MenuLayoutTest : public test::MenuTest {};

// A changed resolution brings up the restart notice above the settings.
TEST_F(MenuLayoutTest, GraphicsRestartNoticeStandsClearOfTheSettings)
{
    g_GameMenu.Show(MENU_OPTIONS);
    Choose(g_GameMenu.m_Graphics);
    ASSERT_EQ(g_GameMenu.m_nState, MENU_GRAPHICS);
    Choose(g_GameMenu.m_VideoButtons[VIDEO_MODE]);
    ASSERT_NE(g_GameMenu.m_Video[VIDEO_MODE], g_nVideoMode);

    plat::RecordedCalls(m_device->Get()).Clear();
    g_GameMenu.Render();
    const std::vector<test::TextBox> boxes = test::DrawnTextBoxes(plat::RecordedCalls(m_device->Get()));
    // At least the notice's two lines, the nine settings (a value drawn on
    // where its caption ends counts with it), ACCEPT and CANCEL.
    EXPECT_GE(boxes.size(), 2u + 9u + 2u);
    ExpectNoOverprint(boxes, "options, graphics");
}

} // namespace
