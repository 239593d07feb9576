// The main loop's drain of the window messages, shared by every loop that
// runs frames (the start-up logos too).
#include "shell/WinMain.h"

#include "platform/Win32.h"

namespace {

// A key (or mouse button) pressed and let go between two frames would be
// set and cleared within one drain, and the frame would never see it: at 15
// frames a second a tap shorter than 66 ms was lost. The release is held back
// to the start of the next drain instead, so the frame in between sees the
// press. A full store lets a release through at once, as before.
const int kMaxHeldReleases = 32;
MSG s_HeldReleases[kMaxHeldReleases];
int s_nHeldReleases = 0;

// Windows marks a key-down that repeats a held key in bit 30 of lParam.
bool IsFreshPress(const MSG& msg)
{
    if (msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN)
        return true;
    return (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) &&
           (static_cast<std::uintptr_t>(msg.lParam) & (1u << 30)) == 0;
}

// The press a release undoes, as a slot in the drain's record: keys by
// their code, the two mouse buttons after the 256 key codes.
int PressSlot(const MSG& msg)
{
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return msg.wParam < 256 ? static_cast<int>(msg.wParam) : -1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        return 256;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return 257;
    default:
        return -1;
    }
}

bool IsRelease(const MSG& msg)
{
    return msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP || msg.message == WM_LBUTTONUP ||
           msg.message == WM_RBUTTONUP;
}

void Dispatch(const MSG& msg)
{
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

void DispatchHeldReleases()
{
    MSG held[kMaxHeldReleases];
    const int count = s_nHeldReleases;
    for (int i = 0; i < count; ++i)
        held[i] = s_HeldReleases[i];
    s_nHeldReleases = 0;
    for (int i = 0; i < count; ++i)
        Dispatch(held[i]);
}

} // namespace

void DrainWindowMessages(MSG* msg)
{
    DispatchHeldReleases();
    bool pressed[258] = {};
    while (PeekMessageA(msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg->message == WM_QUIT)
            break;
        const int slot = PressSlot(*msg);
        if (slot >= 0 && IsFreshPress(*msg))
            pressed[slot] = true;
        if (slot >= 0 && pressed[slot] && IsRelease(*msg) && s_nHeldReleases < kMaxHeldReleases) {
            s_HeldReleases[s_nHeldReleases++] = *msg;
            continue;
        }
        Dispatch(*msg);
    }
}

void ForgetHeldReleases()
{
    s_nHeldReleases = 0;
}
