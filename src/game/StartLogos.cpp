/*
 * Plays the two start logos as a timed fade sequence and draws the loading screen. CStartLogos is
 * a state machine over millisecond stamps: Start arms a one-second wait, each Step advances the
 * waits and phases and gives the alpha to draw, and Done turns true after the last phase's wait.
 * PlayStartLogos drives it in its own loop, feeding it the skip keys and drawing the partner logo
 * full screen, then the studio logo.
 */
#include "game/StartLogos.h"

#include "game/GameInterface.h"
#include "game/GameMenu.h"
#include "game/ScreenKeys.h"
#include "graphics/D3DRender.h"
#include "platform/InputTape.h"
#include "platform/Win32.h"
#include "shell/AudioManager.h"
#include "shell/WinMain.h"

#include <algorithm>

namespace {

struct PhaseEnd {
    float length; // seconds shown
    float wait;   // pause before the next phase
};
// There is one entry per phase, in order, and the last entry's wait must pass before Done.
const PhaseEnd kPhases[LOGO_DONE] = {{3.0f, 2.0f}, {2.0f, 0.0f}, {2.0f, 1.0f}, {2.0f, 0.25f}};

float PhaseAlpha(int phase, float t)
{
    switch (phase) {
    case LOGO_PARTNER_IN:
        // The partner logo fades in over 3 s to 255 and out over 2 s. The studio logo fades in
        // over 2 s to 254 and, in the default case, out over 2 s.
        return std::min(255.0f, 85.0f * t);
    case LOGO_PARTNER_OUT:
        return std::max(0.0f, std::min(255.0f, 255.0f - 127.5f * t));
    case LOGO_STUDIO_IN:
        return std::min(254.0f, 127.0f * t);
    default:
        return std::max(0.0f, 254.0f - 127.0f * t);
    }
}

bool TakeSkipKeys()
{
    return StepWithScreenKeys([](ScreenKeys& keys) {
        const bool skip = keys.mouseLeft || keys.escape || keys.space || keys.enter;
        // All four keys are consumed whether or not any was down.
        keys.mouseLeft = keys.escape = keys.space = keys.enter = 0;
        return skip;
    });
}

} // namespace

void CStartLogos::Start(std::uint32_t now)
{
    m_nPhase = LOGO_PARTNER_IN;
    m_nStamp = now;
    m_fWait = 1.0f;
}

bool CStartLogos::Step(std::uint32_t now, bool skip, float* alpha)
{
    if (skip && m_nPhase < LOGO_DONE) {
        m_nStamp = now;
        // A skip during the partner logo jumps to the studio fade-in, and during the studio logo
        // it ends the run with no wait. A pending wait still runs, restarted from now.
        m_nPhase = m_nPhase < LOGO_STUDIO_IN ? LOGO_STUDIO_IN : LOGO_DONE;
        if (m_nPhase == LOGO_DONE)
            m_fWait = 0.0f;
    }
    // Unsigned subtraction keeps the elapsed time correct across a timeGetTime wrap.
    float t = static_cast<float>(now - m_nStamp) * 0.001f;
    if (m_fWait != 0.0f) {
        if (t < m_fWait)
            return false;
        m_nStamp = now;
        t = 0.0f;
        m_fWait = 0.0f;
    }
    if (m_nPhase >= LOGO_DONE)
        return false;
    *alpha = PhaseAlpha(m_nPhase, t);
    // At a phase's end the frame still draws with the last alpha, and then the wait and the next
    // phase start from now.
    if (t >= kPhases[m_nPhase].length) {
        m_fWait = kPhases[m_nPhase].wait;
        m_nStamp = now;
        ++m_nPhase;
    }
    return true;
}

bool CStartLogos::Done() const
{
    return m_nPhase >= LOGO_DONE && m_fWait == 0.0f;
}

// Runs before the game object exists, with its own message loop and clock.
// A run with a frame budget is a scripted one: it has no one to show the
// logos to.
void CGameMenu::PlayStartLogos()
{
    if (plat::FrameBudget() != 0 || plat::ActiveTapeMode() != plat::TapeMode::Off)
        return;
    const TextureId studio = g_D3DRender.LoadTexture("Data/Interface/GameMenu/Logo_Quillon.dds", 1, D3DPOOL_MANAGED);
    const TextureId partner = g_D3DRender.LoadTexture("Data/Interface/GameMenu/Logo_Tarnhollow.bmp", 1, D3DPOOL_MANAGED);
    CStartLogos logos;
    logos.Start(timeGetTime());
    bool musicTried = false;
    while (!logos.Done()) {
        MSG msg{};
        DrainWindowMessages(&msg);
        const int phase = logos.m_nPhase;
        float alpha = 0.0f;
        // The phase is read before Step, so each frame draws the logo of the phase it began in.
        const bool draw = logos.Step(timeGetTime(), TakeSkipKeys(), &alpha) && phase < LOGO_DONE;
        IDirect3DDevice9* device = g_D3DRender.m_pDevice;
        if (draw && device && SUCCEEDED(device->BeginScene())) {
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
            const DWORD colour = static_cast<DWORD>(alpha) << 24 | 0x00FFFFFFu;
            // The partner logo fills the screen, and the studio logo is a 120-unit square at the
            // centre.
            if (phase <= LOGO_PARTNER_OUT)
                CScreenDraw::DrawRect(-1.0f, -1.0f, 801.0f, 601.0f, colour, partner);
            else
                CScreenDraw::DrawRect(340.0f, 240.0f, 460.0f, 360.0f, colour, studio);
            device->EndScene();
            g_D3DRender.PresentFrame();
        }
        // The music is asked for once: a missing file is not retried each pass.
        if (draw && phase == LOGO_PARTNER_IN && !musicTried) {
            musicTried = true;
            if (!g_AudioManager.m_pNamedMusic)
                g_AudioManager.PlayMusic(1, "Data/Audio/Start logo.wav", 0, 100.0f);
        }
        Sleep(1);
    }
    g_D3DRender.ReleaseTexture(studio);
    g_D3DRender.ReleaseTexture(partner);
    // Stops the logo music once the sequence ends.
    g_AudioManager.PlayMusic(0, nullptr, 0, 0.0f);
}

void CGameMenu::ShowLoadingScreen(int present)
{
    g_GameInterface.m_Cursor.m_bVisible = 0;
    if (m_Background == INVALID_TEXTURE_ID)
        LoadRandomBackground(-1);
    LoadMissingTexture(&m_LoadingText, "Data/Interface/GameMenu/Load-Text.dds");
    auto draw = [this]() {
        CScreenDraw::DrawRect(-1.0f, -1.0f, 801.0f, 601.0f, 0xFFFFFFFFu, m_Background);
        DrawTitle(100.0f);
        CScreenDraw::DrawRect(525.0f, 514.0f, 774.0f, 575.0f, 0xFEFFFFFFu, m_LoadingText);
    };
    // Without present, the screen is drawn into the caller's frame. With it, five frames are built
    // and presented, each one presented even if BeginScene fails.
    if (!present) {
        draw(); // into the frame being built
        return;
    }
    IDirect3DDevice9* device = g_D3DRender.m_pDevice;
    for (int round = 0; round < 5 && device; ++round) {
        if (SUCCEEDED(device->BeginScene())) {
            draw();
            device->EndScene();
        }
        g_D3DRender.PresentFrame();
    }
}
