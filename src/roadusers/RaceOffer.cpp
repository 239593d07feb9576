// The race on offer: the check that makes or withdraws it near the camera,
// the start trigger at its board and at its flag on the map, and the
// withdrawal of everything.
#include "game/CityLogic.h"
#include "game/PlayerStats.h"
#include "game/TaxiJob.h"
#include "graphics/D3DRender.h"
#include "graphics/MeshRecord.h"
#include "objects/ParticleEffects.h"
#include "platform/Win32Time.h"
#include "roadusers/RaceInfo.h"
#include "roadusers/RaceOffer.h"
#include "roadusers/Vehicle.h"
#include "roadusers/VehicleManager.h"
#include "shell/AudioManager.h"
#include "shell/Game.h"
#include "shell/GameTimer.h"
#include "shell/Keywords.h"
#include "shell/VectorHelpers.h"
#include "world/Landscape.h"
#include "world/Prop.h"
#include "world/PropManager.h"

#include <algorithm>
#include <cstdlib>

namespace {

std::uint32_t ClockSeed()
{
    return timeGetTime();
}

} // namespace

// GenerateRace seeds rand through this on every attempt; it can be pointed at another function,
// and when null the clock is read directly.
std::uint32_t (*g_pRaceOfferSeed)() = ClockSeed;

namespace {

const float kCheckPeriod = 0.25f;
// Distance from the camera beyond which a standing offer is withdrawn, and the farthest a new
// start may lie.
const float kOfferReach = 175.0f;
const float kStartRadius = 150.0f;
const float kStartNearest = 100.0f;
const float kBridgeClearance = 60.0f;
// A stop within 4 units of the board spot or the flag, at a speed of 7.5 or less, starts the race.
const float kStartReach = 4.0f;
const float kStartSpeed = 7.5f;
const int kBoardPointPart = 8;

bool BridgeNear(const D3DXVECTOR3& point, float radius)
{
    return g_PropManager.FindPropTouching(GTYPE_BRIDGE, &point, radius) != nullptr;
}

// Point 0 of the board's part 8 in the world: where a car starts the race.
// False for a board without one.
bool BoardStartPoint(const CProp* board, D3DXVECTOR3* out)
{
    const CMeshRecord* mesh = board ? board->m_pMesh : nullptr;
    if (!mesh || mesh->m_nPoints[kBoardPointPart] == 0 || !mesh->m_pPoints[kBoardPointPart])
        return false;
    D3DXVec3TransformCoord(out, &mesh->m_pPoints[kBoardPointPart][0], &board->m_matWorld);
    return true;
}

// First column of a left-handed look-at view: the horizontal unit axis to the right of the line
// from from towards to.
D3DXVECTOR3 LookAtSide(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    D3DXMATRIX view;
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&view, &from, &to, &up);
    return D3DXVECTOR3(view._11, view._21, view._31);
}

} // namespace

std::uint32_t TrimRaceRoute(const D3DXVECTOR3* route, std::uint32_t count)
{
    // Only the route's tail is trimmed; a bridge near an inner point is left in.
    while (count > 0 && BridgeNear(route[count - 1], kBridgeClearance))
        --count;
    return count >= RACE_MIN_ROUTE_POINTS ? count : 0;
}

void CVehicleManager::UpdateRace()
{
    CVehicle* player = g_pPlayerVehicle;
    if (!player)
        return;
    const float dt = g_GameTimer.m_fDelta;
    // The board's voice rises as the player nears point 5: 25 units away gives d = 5 and volume
    // 60, 20 or nearer gives 90.
    if (m_pRaceInfoScreen && g_RaceInfo.m_bGridReady && m_nRaceRoutePoints > 5) {
        const float d = std::max(0.0f, Vec3Distance(&player->m_vPosition, &m_RaceRoute[5]) - 20.0f);
        if (d <= 10.0f)
            g_AudioManager.SetVoiceVolume(0, 90.0f - 60.0f * d / 10.0f);
        else
            g_AudioManager.PlayVoice(0, 0);
    }
    // While racing, the clock, markers and places update every frame and no offer checks run.
    if (m_bRaceRunning) {
        g_RaceInfo.m_fClock += dt;
        UpdateRaceMarkers();
        UpdateRacePlaces();
        return;
    }
    m_fRaceCheckTimer += dt;
    if (m_fRaceCheckTimer < kCheckPeriod)
        return;
    m_fRaceCheckTimer = 0.0f;
    const CWorldCamera* camera = g_Game.m_pCamera;
    const bool intro = g_CityLogic.m_nScene == SCENE_NEW_GAME;
    const bool passenger = g_TaxiJob.m_bOnBoard != 0;
    // The new-game scene keeps a distant offer; a passenger aboard always withdraws it.
    if (m_nRaceRoutePoints && camera && !intro && Vec3Distance(&m_RaceRoute[0], &camera->m_vEye) > kOfferReach)
        ResetRace();
    if (m_nRaceRoutePoints && passenger)
        ResetRace();
    // A failed GenerateRace leaves no route, so the next check tries again.
    if (!m_nRaceRoutePoints) {
        if (!intro && !passenger)
            GenerateRace();
        return;
    }
    if (!m_pRaceInfoScreen || player->m_nControlMode != 2)
        return;
    // Counts down by 0.25 plus the frame's delta on each check; the start waits until it reaches
    // zero.
    m_fRaceCountdown -= kCheckPeriod + dt;
    if (m_fRaceCountdown > 0.0f)
        return;
    if (g_CityLogic.m_nScene != SCENE_IDLE || !camera || camera->m_nMode < 1 || camera->m_nMode > 3)
        return;
    D3DXVECTOR3 start;
    // A board whose start spot is gone withdraws the whole offer.
    if (!BoardStartPoint(RaceBoard(), &start)) {
        ResetRace();
        return;
    }
    // The map marks the race with a flag at the route's first point; the
    // board's start spot lies some way further on, beside the board, where
    // it stays on the road however the route bends at its start. A car
    // stopping at either starts the race.
    const bool atBoard = Vec3Distance(&player->m_vPosition, &start) < kStartReach;
    const bool atFlag = Vec3Distance(&player->m_vPosition, &m_RaceRoute[0]) < kStartReach;
    if ((atBoard || atFlag) && player->m_fSpeed <= kStartSpeed) {
        player->StopImmediately();
        g_CityLogic.SetScene(SCENE_RACE_START, player, nullptr);
    }
}

int CVehicleManager::GenerateRace()
{
    const CWorldCamera* camera = g_Game.m_pCamera;
    if (!camera || g_Landscape.m_fCellSize <= 0.0f)
        return 0;
    std::srand(g_pRaceOfferSeed ? g_pRaceOfferSeed() : timeGetTime());
    // Routes lengthen with success: 30 races placed gives progress 0.4 and 1800 to 2800 units
    // wanted, walked in steps of the cell size, checked above to be positive.
    const float progress = std::min(1.0f, static_cast<float>(g_PlayerStats.m_nRacesPlaced) / 75.0f);
    const float wanted = 800.0f + 2500.0f * progress + static_cast<float>(std::rand() % 1001);
    const int steps = static_cast<int>(wanted / g_Landscape.m_fCellSize);
    D3DXVECTOR3 start;
    // The start must then lie 100 to 175 units from the camera and at least 60 from any bridge.
    if (!g_Landscape.PickRandomRoutePointAtDistance(&camera->m_vEye, &start, kStartRadius, 3, 3))
        return 0;
    const float away = Vec3Distance(&start, &camera->m_vEye);
    if (away < kStartNearest || away > kOfferReach || BridgeNear(start, kBridgeClearance))
        return 0;
    // Cleared before and after the call so a failed build leaves no partial route.
    m_nRaceRoutePoints = 0;
    if (!g_Landscape.MakeRaceRoute(m_RaceRoute, &m_nRaceRoutePoints, &start, steps)) {
        m_nRaceRoutePoints = 0;
        return 0;
    }
    // Capped at the buffer's size before the tail is trimmed; 0 means too short, and no offer is
    // made.
    m_nRaceRoutePoints = TrimRaceRoute(m_RaceRoute, std::min<std::uint32_t>(m_nRaceRoutePoints, RACE_ROUTE_POINTS));
    if (!m_nRaceRoutePoints)
        return 0;
    // Cleared first because SetRaceFigures leaves the rest of the record alone.
    g_RaceInfo = RaceInfo{};
    // 41 of the 101 values make a time race.
    const int timeRace = std::rand() % 101 < 41;
    const int level = std::rand() % 3;
    // rand() % 300 / 100 is 0, 1 or 2, giving a grid of 4, 6 or 8.
    const int grid = timeRace ? 0 : (std::rand() % 300 / 100) * 2 + 4;
    SetRaceFigures(&g_RaceInfo, RouteLength(m_RaceRoute, m_nRaceRoutePoints), timeRace, level, grid,
                   g_PlayerStats.m_nRatingPoints);
    g_RaceInfo.m_pRoute = m_RaceRoute;
    SetRaceRouteShape(&g_RaceInfo, m_RaceRoute, m_nRaceRoutePoints, g_D3DRender.m_fScaleX, g_D3DRender.m_fScaleY);

    // The board stands beside the road at point 5, facing along it.
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    const D3DXVECTOR3& p5 = m_RaceRoute[5];
    // Point 6 is flattened to point 5's height so the side axis stays horizontal; a route of at
    // least 100 points always has both.
    const D3DXVECTOR3 p6(m_RaceRoute[6].x, p5.y, m_RaceRoute[6].z);
    const float width = std::max(10.0f, g_Landscape.GetRouteWidthAt(&p5));
    // 0.4 of the road width, at least 4 units, to the right of the direction of travel.
    D3DXVECTOR3 at = p5 + LookAtSide(p5, p6) * (0.4f * width);
    at.y = GetExactAltitude(&at);
    const D3DXVECTOR3 facing(p6.x, at.y, p6.z);
    m_pRaceInfoScreen = g_PropManager.AddProp(timeRace ? "Data/Static/InfoScreen/01/Main2.obj"
                                                       : "Data/Static/InfoScreen/01/Main1.obj",
                                              &at, &facing, &up, 0);
    // A board that did not load, or has no start point, makes no start.
    D3DXVECTOR3 startPoint;
    if (!m_pRaceInfoScreen || !BoardStartPoint(RaceBoard(), &startPoint)) {
        ResetRace();
        return 0;
    }
    return 1;
}

// Withdraws everything, whether an offer is pending or a race is running: the board, every marker
// emitter, the race record, the grid list and the player's route.
void CVehicleManager::ResetRace()
{
    if (m_pRaceInfoScreen) {
        g_PropManager.RemoveProp(RaceBoard());
        m_pRaceInfoScreen = nullptr;
    }
    for (auto& slot : m_RouteMarkers) {
        for (int& id : slot) {
            if (id != -1)
                g_ParticleEffects.RemoveSparkEmitter(id);
            id = -1;
        }
    }
    m_bFinishCrowd = 0;
    g_RaceInfo = RaceInfo{};
    m_nRaceRoutePoints = 0;
    m_bRaceRunning = 0;
    m_nFinished = 0;
    m_nRaceCars = 0;
    for (CVehicle*& car : m_RaceCars)
        car = nullptr;
    // With no route points, UpdateRaceMarkers finds fewer than the minimum and places nothing.
    if (g_pPlayerVehicle) {
        g_pPlayerVehicle->m_nRoutePoints = 0;
        g_pPlayerVehicle->m_nRouteIndex = 0;
    }
}

CProp* CVehicleManager::RaceBoard() const
{
    return static_cast<CProp*>(m_pRaceInfoScreen);
}

// False while no board stands or its mesh lacks the start spot.
bool GetRaceStartPoint(D3DXVECTOR3* out)
{
    return BoardStartPoint(g_VehicleManager.RaceBoard(), out);
}
