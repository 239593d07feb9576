// A scripted player who tours the city: the scripted driver goes round the
// corner crossings of the street grid in turn, each leg the game's own road
// route to the next corner. A message box that pauses the game (a fare's
// call, a record, a fine) is read and closed with Enter, and a hailing
// pedestrian's fare or a race offered at a board where the car stopped is
// turned down with Esc, as a player out for a drive does. A car that has
// stopped for good (sunk in the water, off every road, or stuck in one
// place) is put back on the road with the restore key, as a player would.
#pragma once

#include "platform/D3DX9.h"
#include "platform/Win32Types.h"
#include "support/ScriptedDriver.h"

namespace test {

class CityTour {
public:
    // One frame: answers a message box or an offer, or plans the next leg
    // when the last one is done and steers the car on. Drives nothing while
    // the player's car does not answer its keys (a scene runs).
    void Step(HWND window);

    // Metres along the ground driven since the first leg began.
    float Driven() const { return m_fDriven; }
    // Legs begun; the corners come round every CornerCount() legs.
    int Legs() const { return m_nLegs; }
    static int CornerCount();
    int MessagesClosed() const { return m_nMessagesClosed; }
    // Fares and races turned down.
    int OffersDeclined() const { return m_nOffersDeclined; }
    // Restore key presses.
    int Restores() const { return m_nRestores; }

private:
    bool PlanNextLeg();
    bool Answer(HWND window);
    bool Stuck(const D3DXVECTOR3& at);
    bool Restore(HWND window, const D3DXVECTOR3& at);

    ScriptedDriver m_Driver;
    D3DXVECTOR3 m_Route[DRIVER_MAX_POINTS];
    D3DXVECTOR3 m_vLastPosition{0.0f, 0.0f, 0.0f};
    int m_nNextCorner = 0;
    int m_nLegs = 0;
    float m_fDriven = 0.0f;
    int m_nMessagesClosed = 0;
    int m_nOffersDeclined = 0;
    int m_nRestores = 0;
    WPARAM m_nKeyDown = 0; // the answer's key, let go on the next frame
    bool m_bInControl = false; // on the last frame
    bool m_bRouteLost = false; // no road route from where the car stands
    // Where the car has stood since, for how many frames under the keys.
    D3DXVECTOR3 m_vStandPlace{0.0f, 0.0f, 0.0f};
    int m_nStandFrames = 0;
    bool m_bRestoreDown = false;
    int m_nUncountedFrames = 0;
};

} // namespace test
