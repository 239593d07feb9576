// The real back end turns SDL's events into the window messages the game
// reads. Runs on SDL's offscreen video driver, so it needs no display.
#include "platform/SdlWindow.h"
#include "platform/Win32.h"
#include "shell/Input.h"
#include "shell/WinMain.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Each test gets a fresh window on the offscreen driver whose procedure is DefWindowProcA, so the
// tests look at the raw messages the back end queues rather than at any game handling of them.
class SdlEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last argument 1 makes setenv overwrite a driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        plat::SetHeadless(false);
        plat::ResetWindowing();
        plat::sdl::SetOpenGLWindows(false); // these cases never draw
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "Morvaine";
        RegisterClassA(&wc);
        hwnd = CreateWindowExA(0, "Morvaine", "Morvaine", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr,
                               nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        // Empties whatever creating the window queued, so each test's Collect sees only the
        // messages made from the events it pushes.
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void TearDown() override
    {
        plat::ResetWindowing();
        plat::SetHeadless(true);
    }

    // Removes every queued message in arrival order without dispatching any of them, so nothing
    // reaches a window procedure and each message's kind and parameters can be checked as queued.
    std::vector<MSG> Collect()
    {
        std::vector<MSG> out;
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            out.push_back(m);
        return out;
    }
    // Only the event type, the press state and the key code are set; every other field stays zero
    // from the value initialisation.
    static void PushKey(SDL_Keycode key, bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }

    HWND hwnd = nullptr;
};

TEST_F(SdlEventsTest, KeysArriveAsVirtualKeyCodes)
{
    struct Case {
        SDL_Keycode sdl;
        WPARAM vk;
    };
    const Case cases[] = {
        {SDLK_UP, VK_UP},        {SDLK_DOWN, VK_DOWN},     {SDLK_LEFT, VK_LEFT},     {SDLK_RIGHT, VK_RIGHT},
        {SDLK_SPACE, VK_SPACE},  {SDLK_TAB, VK_TAB},       {SDLK_RETURN, VK_RETURN}, {SDLK_ESCAPE, VK_ESCAPE},
        {SDLK_a, 'A'},           {SDLK_z, 'Z'},            {SDLK_c, 'C'},            {SDLK_PAGEUP, VK_PRIOR},
        {SDLK_PAGEDOWN, VK_NEXT}, {SDLK_HOME, VK_HOME},    {SDLK_END, VK_END},       {SDLK_INSERT, VK_INSERT},
        {SDLK_DELETE, VK_DELETE}, {SDLK_KP_PLUS, VK_ADD},  {SDLK_KP_MINUS, VK_SUBTRACT}, {SDLK_F1, VK_F1},
        {SDLK_PAUSE, VK_PAUSE},  {SDLK_LSHIFT, VK_SHIFT},  {SDLK_RCTRL, VK_CONTROL},  {SDLK_7, '7'},
    };
    // Each key is pressed, released and collected before the next key is pushed, so the count of
    // two messages per key shows that none is lost or added. For example, SDLK_a must give
    // WM_KEYDOWN and then WM_KEYUP, both with wParam 'A'.
    for (const Case& c : cases) {
        PushKey(c.sdl, true);
        PushKey(c.sdl, false);
        const std::vector<MSG> msgs = Collect();
        // ASSERT_EQ ends the test on a wrong count, so msgs[1] below is never read past the end of
        // the vector.
        ASSERT_EQ(msgs.size(), 2u) << "SDL key " << c.sdl;
        EXPECT_EQ(msgs[0].message, static_cast<UINT>(WM_KEYDOWN));
        EXPECT_EQ(msgs[0].wParam, c.vk);
        EXPECT_EQ(msgs[1].message, static_cast<UINT>(WM_KEYUP));
        EXPECT_EQ(msgs[1].wParam, c.vk);
    }
}

TEST_F(SdlEventsTest, MouseTextFocusAndClose)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 160;
    e.motion.y = 120;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 5;
    e.button.y = 6;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_TEXTINPUT;
    // This text holds two characters, the second taking two bytes, and the expected list below has
    // one WM_CHAR for each character.
    SDL_strlcpy(e.text.text, "h\xC3\xA9", sizeof(e.text.text));
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);

    std::vector<UINT> kinds;
    for (const MSG& m : Collect()) {
        kinds.push_back(m.message);
        // The mouse position is packed into lParam, x in the low word and y in the high word: 160
        // and 120 here.
        if (m.message == WM_MOUSEMOVE) {
            EXPECT_EQ(LOWORD(m.lParam), 160);
            EXPECT_EQ(HIWORD(m.lParam), 120);
        }
        if (m.message == WM_ACTIVATE) {
            EXPECT_EQ(LOWORD(m.wParam), WA_INACTIVE);
        }
    }
    // The messages keep the order in which their events were pushed. One focus loss gives two
    // messages, WM_ACTIVATE and then WM_KILLFOCUS, and SDL_QUIT arrives as WM_CLOSE.
    const std::vector<UINT> expected = {WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_CHAR,   WM_CHAR,
                                        WM_ACTIVATE,  WM_KILLFOCUS,   WM_CLOSE};
    EXPECT_EQ(kinds, expected);
}

} // namespace

namespace {

// The game's window on the real back end, its messages going to the game's
// window procedure.
bool OpenGameWindow()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    plat::SetHeadless(false);
    plat::ResetWindowing();
    plat::sdl::SetOpenGLWindows(false);
    WNDCLASSA wc{};
    // Unlike the fixture, the class uses the game's WndProc, so dispatched messages change the
    // game's key flags and bindings.
    wc.lpfnWndProc = WndProc;
    wc.lpszClassName = "Morvaine";
    RegisterClassA(&wc);
    g_hWnd = CreateWindowExA(0, "Morvaine", "Morvaine", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                             nullptr, nullptr);
    g_bActive = 1;
    return g_hWnd != nullptr;
}

// Returns the platform to headless and clears g_hWnd, so later tests find neither a window nor a
// handle left over from this one.
void CloseGameWindow()
{
    plat::ResetWindowing();
    plat::SetHeadless(true);
    g_hWnd = nullptr;
}

// A key typed into the real window reaches the game's key flags and bindings
// through the window procedure.
TEST(SdlKeyboardTest, TypedKeysDriveTheFlagsAndBindings)
{
    ASSERT_TRUE(OpenGameWindow());
    // Unlike the fixture's Collect, this translates and dispatches each message, which is the path
    // by which the game's WndProc sees the keys.
    auto drain = [] {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    };
    drain();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_UP;
    SDL_PushEvent(&e);
    // SDL_PushEvent copies the event, so changing the key after the first push leaves the event
    // already queued unchanged.
    e.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&e);
    drain();
    EXPECT_EQ(g_bKeyUp, 1);
    EXPECT_EQ(g_bActAccelerate, 1);
    EXPECT_EQ(g_bActHandBrake, 1);
    e.type = SDL_KEYUP;
    e.key.keysym.sym = SDLK_UP;
    SDL_PushEvent(&e);
    e.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&e);
    drain();
    EXPECT_EQ(g_bKeyUp, 0);
    EXPECT_EQ(g_bActAccelerate, 0);
    // Space pressed and released also leaves g_bKeySpace at 0.
    EXPECT_EQ(g_bKeySpace, 0);
    CloseGameWindow();
}

// Keys typed into the real window faster than the frames come: SDL gives a
// key's press before its text, and the main loop's drain hands the name
// entry a Backspace between letters where it was typed.
TEST(SdlKeyboardTest, KeysTypedWithinOneFrameReachTheNameEntryInOrder)
{
    ASSERT_TRUE(OpenGameWindow());
    MSG m{};
    DrainWindowMessages(&m);
    g_nTextInput = TEXT_INPUT_ON;
    ClearTypedChars();
    auto key = [](SDL_Keycode sym, Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        SDL_PushEvent(&e);
    };
    // Pushes a press, then the text if there is any, then the release, in the order SDL gives
    // them; Backspace pushes no text.
    auto type = [&key](SDL_Keycode sym, const char* text) {
        key(sym, SDL_KEYDOWN);
        if (text) {
            SDL_Event e{};
            e.type = SDL_TEXTINPUT;
            SDL_strlcpy(e.text.text, text, sizeof e.text.text);
            SDL_PushEvent(&e);
        }
        key(sym, SDL_KEYUP);
    };
    type(SDLK_BACKSPACE, nullptr);
    type(SDLK_d, "d");
    type(SDLK_y, "y");
    type(SDLK_BACKSPACE, nullptr);
    type(SDLK_e, "e");
    DrainWindowMessages(&m);
    // The trailing 0 shows that nothing was typed beyond these five keys, and the order shows each
    // Backspace kept its place between the letters.
    for (const int expected : {int(TYPED_BACKSPACE), int('d'), int('y'), int(TYPED_BACKSPACE), int('e'), 0})
        EXPECT_EQ(TakeTypedChar(), expected);
    DrainWindowMessages(&m); // the releases held back for the next frame
    g_nTextInput = TEXT_INPUT_OFF;
    ClearTypedChars();
    // Clears the typed characters and held releases left by this test, so later tests do not start
    // with them.
    ForgetHeldReleases();
    CloseGameWindow();
}

} // namespace
