/*
 * Emulates the Win32 window and message calls the game uses, on top of SDL windows, or with no
 * native window at all when headless. Window classes and windows live in lists, and an HWND is the
 * address of its PlatformWindow element; every call checks it against the list before using it.
 * Posted messages wait in one queue, which PeekMessageA takes from in order. PeekMessageA pumps
 * the window system's events only when nothing queued matches, and counts each emptying drain
 * toward the frame budget. Message boxes, cursor moves and waits are also recorded for tests to
 * read back.
 */
#include "platform/Win32Window.h"

#include "platform/Backend.h"
#include "platform/InputTape.h"
#include "platform/SdlWindow.h"
#include "platform/Win32Time.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <list>
#include <string>

// What an HWND points at. native is null when headless.
struct PlatformWindow {
    plat::WindowInfo info;
    void* native;
};

namespace {

struct WindowClass {
    std::string name;
    WNDPROC proc;
};

// std::list keeps every element's address fixed while other windows are added or erased, which
// HWND needs.
std::list<WindowClass> s_classes;
std::list<PlatformWindow> s_windows;
std::deque<MSG> s_queue;
// The first window created. It is cleared when that window is destroyed, and the next window
// created takes its place. Pumping, the frame budget and the cursor calls act on it.
HWND s_mainWindow = nullptr;
unsigned s_drainsEnded = 0;
bool s_budgetPosted = false;
std::string s_lastBoxText;
std::string s_lastBoxCaption;
// The message-box fields record the latest box and how many were shown, for tests.
unsigned s_boxCount = 0;
UINT s_lastBoxStyle = 0;
POINT s_cursorPos = {0, 0};
// Remembered so SDL is told only when the hidden state actually changes.
bool s_systemCursorHidden = false;

// A linear search, so a null, stale or foreign handle gives false instead of being dereferenced.
bool IsWindowHandle(HWND hwnd)
{
    for (auto& w : s_windows)
        if (&w == hwnd)
            return true;
    return false;
}

bool InFilter(UINT message, UINT lo, UINT hi)
{
    // A 0, 0 filter takes every message, as in Win32. Otherwise the range is inclusive at both
    // ends.
    if (lo == 0 && hi == 0)
        return true;
    return message >= lo && message <= hi;
}

// A run with a frame budget ends itself: after the given number of passes of
// the main loop (each pass ends its drain on an empty queue) the main window
// is asked to close.
unsigned s_messageWaits = 0;

void CountDrain()
{
    const unsigned budget = plat::FrameBudget();
    // A budget of 0 means no budget. WM_CLOSE is posted once only; with no main window, drains are
    // not counted.
    if (budget == 0 || s_budgetPosted || !s_mainWindow)
        return;
    // With a budget of 3, the third drain that ends on an empty queue posts WM_CLOSE.
    if (++s_drainsEnded >= budget) {
        s_budgetPosted = true;
        PostMessageA(s_mainWindow, WM_CLOSE, 0, 0);
    }
}

} // namespace

UINT RegisterClassA(const WNDCLASSA* wc)
{
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
        return 0;
    // A name registered twice gives 0, so each class name maps to one procedure.
    for (auto& c : s_classes)
        if (c.name == wc->lpszClassName)
            return 0; // already registered
    s_classes.push_back({wc->lpszClassName, wc->lpfnWndProc});
    // The class count after adding, which is never 0 on success.
    return static_cast<UINT>(s_classes.size());
}

HWND CreateWindowExA(DWORD, const char* className, const char* title, DWORD style,
                     int, int, int width, int height, HWND, HMENU, HINSTANCE, void*)
{
    if (!className)
        return nullptr;
    WNDPROC proc = nullptr;
    for (auto& c : s_classes)
        if (c.name == className)
            proc = c.proc;
    if (!proc)
        return nullptr;
    const bool visible = (style & WS_VISIBLE) != 0;
    void* native = nullptr;
    if (!plat::IsHeadless()) {
        native = plat::sdl::CreateNativeWindow(title ? title : "", width, height, visible);
        // When the native window cannot be made, nothing is recorded and the handle is null.
        if (!native)
            return nullptr;
    }
    // The position and the other unused arguments are ignored; only size, visibility and the class
    // procedure are kept.
    s_windows.push_back({{proc, width, height, visible, false}, native});
    HWND hwnd = &s_windows.back();
    if (!s_mainWindow)
        s_mainWindow = hwnd;
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd)
{
    for (auto it = s_windows.begin(); it != s_windows.end(); ++it) {
        if (&*it != hwnd)
            continue;
        if (it->native)
            plat::sdl::DestroyNativeWindow(it->native);
        if (s_mainWindow == hwnd)
            s_mainWindow = nullptr;
        // Messages still queued for this window stay in the queue. DispatchMessageA drops them
        // once the handle no longer checks out.
        s_windows.erase(it);
        return TRUE;
    }
    return FALSE;
}

BOOL ShowWindow(HWND hwnd, int cmdShow)
{
    if (!IsWindowHandle(hwnd))
        return FALSE;
    const bool wasVisible = hwnd->info.visible;
    // Every command other than SW_HIDE shows the window. The return value is the previous
    // visibility, as in Win32.
    hwnd->info.visible = cmdShow != SW_HIDE;
    if (hwnd->native)
        plat::sdl::ShowNativeWindow(hwnd->native, hwnd->info.visible);
    return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd)
{
    return IsWindowHandle(hwnd) ? TRUE : FALSE;
}

BOOL SetWindowSize(HWND hwnd, int width, int height)
{
    if (!IsWindowHandle(hwnd) || width <= 0 || height <= 0)
        return FALSE;
    hwnd->info.width = width;
    hwnd->info.height = height;
    if (hwnd->native)
        plat::sdl::ResizeNativeWindow(hwnd->native, width, height);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    if (!IsWindowHandle(hwnd) || !rect)
        return FALSE;
    *rect = {0, 0, hwnd->info.width, hwnd->info.height};
    return TRUE;
}

namespace {

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = timeGetTime();
    return m;
}

bool TakeQueued(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg)
{
    for (auto it = s_queue.begin(); it != s_queue.end(); ++it) {
        // A null hwnd filter takes any message. Messages posted to no window, such as WM_QUIT,
        // match any filter.
        if (hwnd && it->hwnd != hwnd && it->hwnd != nullptr)
            continue;
        if (!InFilter(it->message, filterMin, filterMax))
            continue;
        *msg = *it;
        // Without PM_REMOVE the message stays, and the next peek finds it again.
        if (removeMsg & PM_REMOVE)
            s_queue.erase(it);
        return true;
    }
    return false;
}

} // namespace

// The window system's events are read only when nothing queued answers, so a
// drain polls them once per message it runs out of, not once per message.
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg)
{
    if (!msg)
        return FALSE;
    if (TakeQueued(msg, hwnd, filterMin, filterMax, removeMsg))
        return TRUE;
    if (!plat::IsHeadless() && s_mainWindow) {
        // Events from the window system land in the queue, so the queue is searched a second time.
        plat::sdl::PumpEvents(s_mainWindow);
        if (TakeQueued(msg, hwnd, filterMin, filterMax, removeMsg))
            return TRUE;
    }
    // Only a removing peek that finds nothing ends a pass of the main loop; a plain look does not
    // count toward the budget.
    if (removeMsg & PM_REMOVE)
        CountDrain();
    return FALSE;
}

BOOL WaitMessageTimeout(DWORD timeoutMs)
{
    ++s_messageWaits;
    // Returns at once when something is queued. Headless, it never sleeps; it always returns TRUE.
    if (plat::PendingMessages() > 0)
        return TRUE;
    if (!plat::IsHeadless() && s_mainWindow)
        plat::sdl::WaitForEvent(static_cast<int>(timeoutMs));
    return TRUE;
}

// Key presses that carry a character of their own get a WM_CHAR behind them,
// as the game expects; printable characters arrive from the text input of the
// real back end as WM_CHAR already. The character goes to the queue's front,
// so it is the next message read, straight after its key press and before
// any key typed after it.
BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || msg->message != WM_KEYDOWN)
        return FALSE;
    switch (msg->wParam) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
        // A key press for no window is accepted; one for a destroyed window is not.
        if (msg->hwnd && !IsWindowHandle(msg->hwnd))
            return FALSE;
        s_queue.push_front(MakeMessage(msg->hwnd, WM_CHAR, msg->wParam, msg->lParam));
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg || !IsWindowHandle(msg->hwnd))
        return 0;
    // Each dispatched message goes to the input tape before the window procedure sees it.
    plat::TapeNoteMessage(*msg);
    return msg->hwnd->info.proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null hwnd is a message for no window; a destroyed window's handle is refused.
    if (hwnd && !IsWindowHandle(hwnd))
        return FALSE;
    s_queue.push_back(MakeMessage(hwnd, message, wParam, lParam));
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    // Posted to no window, so TakeQueued hands it out whatever window filter a peek uses.
    PostMessageA(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM)
{
    // Alt+F4 asks the window to close, as the desktop's default handling does.
    if (message == WM_SYSKEYDOWN && wParam == 0x73)
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
    // Every other message is dropped here and gives 0.
    return 0;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    // The game draws its own cursor; a null cursor hides the system one.
    const bool hide = cursor == nullptr;
    if (hide != s_systemCursorHidden && !plat::IsHeadless())
        plat::sdl::SetSystemCursorVisible(!hide);
    s_systemCursorHidden = hide;
    if (s_mainWindow)
        s_mainWindow->info.cursorHidden = hide;
    // No previous cursor is tracked, so the result is always null.
    return nullptr;
}

BOOL SetCursorPos(int x, int y)
{
    // Headless, the position is only recorded, for LastCursorPos.
    s_cursorPos = {x, y};
    if (!plat::IsHeadless() && s_mainWindow && s_mainWindow->native)
        plat::sdl::WarpMouse(s_mainWindow->native, x, y);
    return TRUE;
}

HICON LoadIconA(HINSTANCE, const char*)
{
    return nullptr; // the window has no icon of its own on this system
}

HGDIOBJ GetStockObject(int object)
{
    // A fixed nonzero handle for the black brush; every other stock object gives null.
    static PlatformBrush* const stock = reinterpret_cast<PlatformBrush*>(static_cast<std::uintptr_t>(0x1000));
    return object == BLACK_BRUSH ? stock : nullptr;
}

int MessageBoxA(HWND hwnd, const char* text, const char* caption, UINT type)
{
    // Recorded before showing, so tests see the box even when no window system is present.
    s_lastBoxText = text ? text : "";
    s_lastBoxCaption = caption ? caption : "";
    s_lastBoxStyle = type;
    ++s_boxCount;
    if (!plat::IsHeadless()) {
        void* native = IsWindowHandle(hwnd) ? hwnd->native : nullptr;
        if (plat::sdl::ShowMessageBox(native, s_lastBoxText.c_str(), s_lastBoxCaption.c_str(), type))
            return IDOK;
    }
    // Reached when headless or when SDL cannot show the box. The result is IDOK whatever buttons
    // the style asks for.
    std::fprintf(stderr, "[%s] %s\n", s_lastBoxCaption.c_str(), s_lastBoxText.c_str());
    return IDOK;
}

namespace plat {

const WindowInfo* GetWindowInfo(HWND hwnd)
{
    return IsWindowHandle(hwnd) ? &hwnd->info : nullptr;
}

void* NativeWindowHandle(HWND hwnd)
{
    return IsWindowHandle(hwnd) ? hwnd->native : nullptr;
}

std::size_t PendingMessages()
{
    return s_queue.size();
}

void ResetWindowing()
{
    s_queue.clear();
    // Goes through DestroyWindow so each native window is released too.
    while (!s_windows.empty())
        DestroyWindow(&s_windows.front());
    s_classes.clear();
    s_mainWindow = nullptr;
    plat::sdl::ShutdownVideo();
    // Resets the frame budget's count, so a new run counts its drains from zero.
    s_drainsEnded = 0;
    s_budgetPosted = false;
    s_boxCount = 0;
    s_lastBoxText.clear();
    s_lastBoxCaption.clear();
    s_lastBoxStyle = 0;
}

const char* LastMessageBoxText()
{
    return s_lastBoxText.c_str();
}

const char* LastMessageBoxCaption()
{
    return s_lastBoxCaption.c_str();
}

UINT LastMessageBoxStyle()
{
    return s_lastBoxStyle;
}

unsigned MessageBoxCount()
{
    return s_boxCount;
}

unsigned MessageWaitCount()
{
    return s_messageWaits;
}

POINT LastCursorPos()
{
    return s_cursorPos;
}

} // namespace plat
