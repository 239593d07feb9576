#include "support/CityTour.h"

#include "game/GameInterface.h"
#include "game/PlayerStats.h"
#include "platform/Win32Window.h"
#include "roadusers/Vehicle.h"
#include "shell/Input.h"
#include "support/PlayHooks.h"

#include <algorithm>
#include <cmath>

namespace test {

namespace {

// The crossings at the corners of the sample city's street grid.
const D3DXVECTOR3 kCorners[] = {
    {104.0f, 17.0f, -1104.0f},
    {104.0f, 17.0f, -384.0f},
    {464.0f, 17.0f, -384.0f},
    {464.0f, 17.0f, -1104.0f},
};
constexpr int kCornerCount = int(sizeof kCorners / sizeof kCorners[0]);
const WPARAM kEnter = 13, kEscape = 27;
const int kRestoreBinding = 7; // after the five driving keys and the two views

// A car that keeps within this reach of one place along the ground stands:
// one caught on another car may crawl a few metres and never get free.
const float kStandReach = 10.0f;
// Frames a car stands before the restore key: a second for one that sank or
// found no road to take, long enough for a jam to clear (or an arrest to
// come) for one on the road.
const int kLostStandFrames = 50;
const int kStuckStandFrames = 750;
// Frames from the restore key's press whose moves are not driven: the game
// puts the car back on the road in one of them.
const int kRestoreFrames = 3;

// The key that answers what the interface shows, once it has faded in, or
// 0: Enter closes a message box, Esc turns a fare or a race down.
WPARAM AnswerKey()
{
    const CGameInterface& ui = g_GameInterface;
    if (ui.m_bMessageVisible && ui.m_fMessageFade >= 1.0f)
        return kEnter;
    const PopupMenuPanel& popup = ui.m_PopupMenuPanel;
    if (popup.m_bPopupOpen && popup.m_nPopupMode == POPUP_TAXI_OFFER && popup.m_fPopupFade >= 1.0f)
        return kEscape;
    const RaceOfferPanel& race = ui.m_RaceOfferPanel;
    if (race.m_bRaceOfferOpen && race.m_fRaceOfferFade >= 1.0f)
        return kEscape;
    return 0;
}

} // namespace

int CityTour::CornerCount()
{
    return kCornerCount;
}

bool CityTour::PlanNextLeg()
{
    for (int tries = 0; tries < kCornerCount; ++tries) {
        const D3DXVECTOR3& goal = kCorners[m_nNextCorner];
        m_nNextCorner = (m_nNextCorner + 1) % kCornerCount;
        const int count = PlanRoadRoute(g_pPlayerVehicle->m_vPosition, goal, m_Route, DRIVER_MAX_POINTS);
        if (count > 1) {
            m_Driver.Follow(m_Route, count, false);
            ++m_nLegs;
            return true;
        }
    }
    return false;
}

// The key goes down on one frame and up on the next.
bool CityTour::Answer(HWND window)
{
    if (m_nKeyDown) {
        PostMessageA(window, WM_KEYUP, m_nKeyDown, 0);
        m_nKeyDown = 0;
        return true;
    }
    m_nKeyDown = AnswerKey();
    if (!m_nKeyDown)
        return false;
    PostMessageA(window, WM_KEYDOWN, m_nKeyDown, 0);
    m_nMessagesClosed += m_nKeyDown == kEnter;
    m_nOffersDeclined += m_nKeyDown == kEscape;
    return true;
}

// Stood in one place for longer than where it stands allows.
bool CityTour::Stuck(const D3DXVECTOR3& at)
{
    if (std::hypot(at.x - m_vStandPlace.x, at.z - m_vStandPlace.z) > kStandReach) {
        m_vStandPlace = at;
        m_nStandFrames = 0;
        return false;
    }
    ++m_nStandFrames;
    // With the police at the car making the arrest, the player waits for
    // them, in the water or with no road to take as on the road: the restore
    // key leaves the car to them.
    const bool arrest = g_PlayerStats.m_fArrestTimer > 0.0f;
    const bool lost = !arrest && (m_bRouteLost || g_pPlayerVehicle->m_nWheelsInWater > 0);
    return m_nStandFrames >= (lost ? kLostStandFrames : kStuckStandFrames);
}

// A stuck car gets every driving key let go and the restore key, down on one
// frame and up on the next. The game may refuse (a car still rocking in the
// water, the police at hand): the car then stands its time again before
// the next press. Either way the tour plans a fresh leg from where it stands.
bool CityTour::Restore(HWND window, const D3DXVECTOR3& at)
{
    const WPARAM key = WPARAM(g_KeyBindings[kRestoreBinding].nKey);
    if (m_bRestoreDown) {
        PostMessageA(window, WM_KEYUP, key, 0);
        m_bRestoreDown = false;
        return true;
    }
    if (!Stuck(at))
        return false;
    m_Driver.Halt(window);
    PostMessageA(window, WM_KEYDOWN, key, 0);
    m_bRestoreDown = true;
    m_bRouteLost = false;
    m_nStandFrames = 0;
    m_nUncountedFrames = kRestoreFrames;
    ++m_nRestores;
    return true;
}

// A message box or an offer is answered first, whatever runs (a box may
// wait for Enter in a scene). Only frame-to-frame moves under the player's
// keys count as driven: a scene or the restore key may put the car
// elsewhere. Control given back (a scene may have let the keys go, or moved
// the car off the route) starts a fresh leg from where the car stands, with
// every key let go first.
void CityTour::Step(HWND window)
{
    if (Answer(window))
        return;
    if (!PlayerInControl()) {
        m_bInControl = false;
        return;
    }
    const D3DXVECTOR3 at = g_pPlayerVehicle->m_vPosition;
    if (!m_bInControl && m_nLegs > 0) {
        m_Driver.Halt(window);
        m_vStandPlace = at;
        m_nStandFrames = 0;
    } else if (m_nLegs > 0 && m_nUncountedFrames == 0) {
        m_fDriven += std::hypot(at.x - m_vLastPosition.x, at.z - m_vLastPosition.z);
    }
    m_nUncountedFrames = std::max(0, m_nUncountedFrames - 1);
    m_bInControl = true;
    m_vLastPosition = at;
    if (m_nLegs > 0 && Restore(window, at))
        return;
    if (m_Driver.PointCount() == 0 || m_Driver.NextPoint() >= m_Driver.PointCount() - 1)
        m_bRouteLost = !PlanNextLeg();
    m_Driver.Step(window);
}

} // namespace test
