// The interface frame as the device sees it: sprite vertices, the cursor's
// pulse, the direction arrow's target, and the order in which panels draw
// and take the Enter and Esc keys.
#include "dialogue_camera.h"
#include "game/DirectionArrow.h"
#include "graphics/screen_fixture.h"
#include "graphics/WorldCamera.h"
#include "message_fixture.h"
#include "roadusers/Human.h"
#include "shell/Game.h"
#include "shell/GameSteps.h"

#include <string>
#include <vector>

namespace {

using test::ScreenDrawTest;

// Each case is a square texture of `size` texels and a sub-rectangle at u,v of w by h texels. The
// expected coordinates sit half a texel inside the rectangle's edges. For the second case, left is
// (32 + 0.5) / 128 and right is (32 + 32 - 0.5) / 128 = 63.5 / 128.
TEST(InterfaceSprite, SetRectPutsUvsOnTexelCentres)
{
    struct Case {
        float size, u, v, w, h;
        float left, right, top, bottom;
    } cases[] = {
        {256.0f, 0.0f, 0.0f, 256.0f, 256.0f, 0.5f / 256, 255.5f / 256, 0.5f / 256, 255.5f / 256},
        {128.0f, 32.0f, 0.0f, 32.0f, 32.0f, 32.5f / 128, 63.5f / 128, 0.5f / 128, 31.5f / 128},
        {128.0f, 64.0f, 32.0f, 32.0f, 32.0f, 64.5f / 128, 95.5f / 128, 32.5f / 128, 63.5f / 128},
    };
    for (const Case& c : cases) {
        CInterfaceSprite s;
        s.SetRect(7, c.size, c.u, c.v, c.w, c.h);
        EXPECT_EQ(s.m_nTexture, 7u);
        // The stored width is one less than the rectangle's, so 256 gives 255.
        EXPECT_FLOAT_EQ(s.m_fWidth, c.w - 1.0f);
        // Vertices 0 and 1 share the left edge and 2 and 3 the right, while 0 and 2 share the top
        // and 1 and 3 the bottom. That puts the corners in triangle-strip order: top-left,
        // bottom-left, top-right, bottom-right.
        EXPECT_FLOAT_EQ(s.m_Vertices[0].u, c.left);
        EXPECT_FLOAT_EQ(s.m_Vertices[1].u, c.left);
        EXPECT_FLOAT_EQ(s.m_Vertices[2].u, c.right);
        EXPECT_FLOAT_EQ(s.m_Vertices[3].u, c.right);
        EXPECT_FLOAT_EQ(s.m_Vertices[0].v, c.top);
        EXPECT_FLOAT_EQ(s.m_Vertices[2].v, c.top);
        EXPECT_FLOAT_EQ(s.m_Vertices[1].v, c.bottom);
        EXPECT_FLOAT_EQ(s.m_Vertices[3].v, c.bottom);
        for (const CScreenVertex& v : s.m_Vertices)
            EXPECT_EQ(v.rhw, 2.0f);
    }
}

// Size and colour follow separate curves: at t 0 and t 4950 the colour is the same full white,
// while the size is 32 and then 34.5.
TEST(InterfaceCursor, PulsesInSizeAndColour)
{
    struct Case {
        unsigned t;
        float size;
        DWORD colour;
    } cases[] = {
        {0, 32.0f, 0xFFFFFFFFu},    {240, 35.5f, 0xFFFFF4EAu},  {450, 32.0f, 0xFFFFE8D1u},
        {2500, 33.5f, 0xFFFF8205u}, {4950, 34.5f, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        float size = 0.0f;
        DWORD colour = 0;
        CursorPulse(c.t, &size, &colour);
        EXPECT_FLOAT_EQ(size, c.size) << c.t;
        EXPECT_EQ(colour, c.colour) << c.t;
    }
}

// Attaching at 1024 x 768 scales every coordinate by 1.28 on both axes. The rectangle 100,50 to
// 356,306 therefore lands at 128,64 to 455.68,391.68.
TEST_F(ScreenDrawTest, SpriteDrawsOneScaledStripWithItsTexels)
{
    Attach(1024, 768);
    ClearLog();
    CInterfaceSprite s;
    // The texture id is the invalid one, and the sprite still draws its strip.
    s.SetRect(INVALID_TEXTURE_ID, 256.0f, 0.0f, 0.0f, 256.0f, 256.0f);
    s.Draw(100.0f, 50.0f, 356.0f, 306.0f, 0x80FFFFFFu);
    const std::vector<plat::D3DCall> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].a, DWORD(D3DPT_TRIANGLESTRIP));
    // A strip of two triangles uses the four vertices checked below.
    EXPECT_EQ(draws[0].c, 2u);
    const std::vector<CScreenVertex> v = VerticesOf<CScreenVertex>(draws[0]);
    ASSERT_EQ(v.size(), 4u);
    const float expected[4][2] = {{128.0f, 64.0f}, {128.0f, 391.68f}, {455.68f, 64.0f}, {455.68f, 391.68f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_EQ(v[i].rhw, 2.0f);
        EXPECT_EQ(v[i].colour, 0x80FFFFFFu);
    }
    EXPECT_EQ(DrawnFaces(), 2u);

    ClearLog();
    // The additive draw sets both the source and destination blend factors to ONE, so its colour
    // adds to what is already on screen.
    s.DrawAdditive(0.0f, 0.0f, 10.0f, 10.0f, 0xFFFFFFFFu);
    DWORD src = 0;
    DWORD dst = 0;
    ASSERT_TRUE(StateSet(D3DRS_SRCBLEND, &src));
    ASSERT_TRUE(StateSet(D3DRS_DESTBLEND, &dst));
    EXPECT_EQ(src, DWORD(D3DBLEND_ONE));
    EXPECT_EQ(dst, DWORD(D3DBLEND_ONE));
}

// The bubble hangs above its speaker: none without one or off screen.
TEST_F(ScreenDrawTest, DialogueBubbleDrawsOnlyForASpeakerInView)
{
    // The camera sits at the origin looking along +z for the whole test and is restored when the
    // test ends. A speaker at z 20 stands ahead of it, and one at -20 stands behind it, off
    // screen.
    const test::DialogueCamera camera;
    g_GameTimer.m_fRealDelta = 0.05f;
    struct Case {
        bool speaker;
        float z;
        bool drawn;
    } cases[] = {{true, 20.0f, true}, {true, -20.0f, false}, {false, 20.0f, false}};
    for (const Case& c : cases) {
        // Each case builds a fresh interface, so no dialogue state carries over from the case
        // before.
        auto ui = std::make_unique<CGameInterface>();
        CHuman speaker;
        speaker.m_vPosition = D3DXVECTOR3(0.0f, 0.0f, c.z);
        ui->SetDialogue(0, c.speaker ? &speaker : nullptr, "Mechanical engineer", 20.0f);
        ClearLog();
        ui->DrawDialogue();
        // Drawn means the device logged at least one draw call after the log was cleared.
        EXPECT_EQ(!Draws().empty(), c.drawn) << c.speaker << " " << c.z;
    }
}

// The first row shows the arrow. Rows 2, 3, 6, 7 and 8 each change one field of that row and hide
// it. Rows 4 and 5 differ in two fields, the landing distance being one of them.
TEST(DirectionArrow, ShownOnlyWhenItHasSomethingToPointAt)
{
    struct Case {
        ArrowState state;
        bool shown;
    } cases[] = {
        {{1, 1, 0, 2, 0.0f}, true},   {{0, 1, 0, 2, 0.0f}, false},  {{1, 0, 0, 2, 0.0f}, false},
        {{1, 0, 1, 1, 16.0f}, true},  {{1, 0, 1, 3, 15.9f}, false}, {{1, 1, 0, 0, 0.0f}, false},
        {{1, 1, 0, 4, 0.0f}, false},  {{1, 1, 0, 6, 0.0f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArrowShown(c.state), c.shown) << c.state.nCameraMode << " " << c.state.fLandingDistance;
}

// Route point i lies at x = i, so target.x names the route point that was chosen. From a zero
// target the result lands exactly on that point. At index 5, speed 0 or a negative speed gives the
// next point, 30 gives point 10, and 112.5 and 500 both stop at 21. The look-ahead is clamped to
// the route's last point and a negative index to point 0.
TEST(DirectionArrow, RaceTargetLooksAheadBySpeedAndSmooths)
{
    D3DXVECTOR3 route[40];
    for (int i = 0; i < 40; ++i)
        route[i] = D3DXVECTOR3(static_cast<float>(i), 0.0f, 1.0f);
    struct Case {
        int count, index;
        float speed;
        float x;
    } cases[] = {
        {40, 5, 0.0f, 6.0f},    {40, 5, -50.0f, 6.0f},  {40, 5, 30.0f, 10.0f}, {40, 5, 112.5f, 21.0f},
        {40, 5, 500.0f, 21.0f}, {40, 38, 100.0f, 39.0f}, {10, 0, 200.0f, 9.0f}, {40, -3, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        D3DXVECTOR3 target(0.0f, 0.0f, 0.0f);
        StepRaceArrowTarget(&target, route, c.count, c.index, c.speed, 0.02f);
        EXPECT_FLOAT_EQ(target.x, c.x) << c.index << " " << c.speed;
    }

    // A set target moves a share of frame time x 5 towards the point.
    D3DXVECTOR3 target(2.0f, 0.0f, 1.0f);
    // The target is already set at x 2, and the share is 0.1 x 5 = 0.5. It moves half-way to point
    // 6: 2 + (6 - 2) x 0.5 = 4.
    StepRaceArrowTarget(&target, route, 40, 5, 0.0f, 0.1f);
    EXPECT_FLOAT_EQ(target.x, 4.0f);
    // An empty route keeps the last target.
    StepRaceArrowTarget(&target, route, 0, 5, 0.0f, 0.1f);
    EXPECT_FLOAT_EQ(target.x, 4.0f);
    // A null route with a count of 0 also leaves the target where it was.
    StepRaceArrowTarget(&target, nullptr, 0, 0, 0.0f, 0.1f);
    EXPECT_FLOAT_EQ(target.x, 4.0f);
}

// Records the panels' turns and what each found of the keys.
std::vector<std::string> g_Turns;
// The observer is called at each panel's turn. A panel that takes Esc clears g_bKeyEscape, so its
// own entry still shows "+esc" but every later entry does not.
void RecordTurn(const char* panel)
{
    g_Turns.push_back(std::string(panel) + (g_bKeyEscape ? "+esc" : ""));
}

class InterfaceRenderTest : public test::MessageTest {
protected:
    // The observer is hooked after the message fixture is set up and unhooked before it is torn
    // down. No other test then records into g_Turns.
    void SetUp() override
    {
        MessageTest::SetUp();
        g_Turns.clear();
        g_pGameStepObserver = RecordTurn;
    }
    void TearDown() override
    {
        g_pGameStepObserver = nullptr;
        MessageTest::TearDown();
    }
};

// Every panel sees the key up to the pop-up. "info screens" lacks "+esc" because the pop-up took
// the key on its turn and opened.
TEST_F(InterfaceRenderTest, PanelsDrawInOrderAndTheBoxTakesEscBeforeThePopup)
{
    // Closed box and bubble leave Esc to the panels after them: the pop-up
    // takes it and opens.
    g_bKeyEscape = 1;
    m_ui->Render();
    const std::vector<std::string> closed = {"hud+esc",         "driver info+esc", "race info+esc", "race result+esc",
                                             "rating list+esc", "message box+esc", "dialogue+esc",  "workshop+esc",
                                             "car shop+esc",    "popup+esc",       "info screens"};
    EXPECT_EQ(g_Turns, closed);
    EXPECT_TRUE(m_ui->m_PopupMenuPanel.m_bPopupOpen);
    // The pop-up is closed before the second render; while open it would take the turns the panels
    // need.
    m_ui->SetPopupMenu(POPUP_NONE);

    g_Turns.clear();
    Show(MSG_CONTROLS);
    g_bKeyEscape = 1;
    m_ui->Render();
    // The box takes Esc on its turn: no panel after it sees the key.
    const std::vector<std::string> open = {"hud+esc",         "driver info+esc", "race info+esc", "race result+esc",
                                           "rating list+esc", "message box+esc", "dialogue",      "workshop",
                                           "car shop",        "popup",           "info screens"};
    EXPECT_EQ(g_Turns, open);
    EXPECT_FALSE(m_ui->m_bMessageVisible);
}

// While the pop-up is open, it and the info screens are the only panels to get a turn. The message
// box never sees Esc, stays visible and keeps its fade at 0.
TEST_F(InterfaceRenderTest, WithThePopupOpenOnlyItAndTheInfoScreensDraw)
{
    Show(MSG_CONTROLS);
    m_ui->SetPopupMenu(POPUP_PAUSE);
    g_bKeyEscape = 1;
    m_ui->Render();
    // The pop-up's own Esc closes it.
    const std::vector<std::string> expected = {"popup+esc", "info screens"};
    EXPECT_EQ(g_Turns, expected);
    EXPECT_TRUE(m_ui->m_bMessageVisible);
    EXPECT_EQ(m_ui->m_fMessageFade, 0.0f);
}

} // namespace
