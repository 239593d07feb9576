// The landscape's stand-ins for the loading's program warm-up: the sectors
// stream in only with the first frame of play, and their ground, roads,
// markings, sidewalks and water, first drawn then, would make their
// programs in that frame.
#include "world/Landscape.h"

#include "world/LandscapeSector.h"

void CreateSectorMeshBuffers(SectorMesh* mesh);

namespace {

// Bit flags, one per layer; ALL_LAYERS has all five set.
enum Layer { GROUND = 1, ROADS = 2, MARKINGS = 4, SIDEWALKS = 8, WATER = 16, ALL_LAYERS = 31 };

bool HasMesh(const SectorMesh& mesh)
{
    return mesh.verts || mesh.vb;
}

// The layers the sector draws; its water is looked for only while missing
// (its indices are made for that).
int Layers(CLandscapeSector* sector, int missing)
{
    int layers = 0;
    if (sector->m_nFirstVertex >= 0)
        layers |= GROUND;
    if (HasMesh(sector->m_Roads))
        layers |= ROADS;
    if (HasMesh(sector->m_Sectoring))
        layers |= MARKINGS;
    if (HasMesh(sector->m_Walks))
        layers |= SIDEWALKS;
    // Water indices are built only while water is still missing; the caller compares m_pWaterIB
    // before and after to know whether this call made them.
    if ((missing & WATER) && sector->m_nFirstVertex >= 0) {
        sector->BuildWaterIndices();
        if (sector->m_pWaterIB)
            layers |= WATER;
    }
    return layers;
}

float DistanceSq(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

void ReleaseWaterIndices(CLandscapeSector* sector)
{
    if (sector->m_pWaterIB)
        sector->m_pWaterIB->Release();
    sector->m_pWaterIB = nullptr;
    sector->m_nWaterTris = 0;
}

} // namespace

void CLandscape::ShowStandIns(int shown, const D3DXVECTOR3& point)
{
    if (!shown) {
        for (std::uint32_t i = m_nStandIns; i-- > 0;) {
            StandIn& standIn = m_StandIns[i];
            CLandscapeSector* sector = standIn.sector;
            sector->m_bVisible = standIn.visible;
            sector->m_fDistance = standIn.distance;
            if (standIn.waterBuilt)
                ReleaseWaterIndices(sector);
            m_pActiveSectors[--m_nActiveSectors] = nullptr;
        }
        m_nStandIns = 0;
        return;
    }
    const int count = m_nSectorsPerSide * m_nSectorsPerSide;
    int nearest = -1;
    for (int s = 0; s < count && s < LANDSCAPE_MAX_SECTORS; ++s) {
        const CLandscapeSector* sector = m_pSectors[s];
        if (sector && !sector->m_bActive && sector->m_nFirstVertex >= 0 &&
            (nearest < 0 || DistanceSq(sector->m_vCentre, point) < DistanceSq(m_pSectors[nearest]->m_vCentre, point)))
            nearest = s;
    }
    if (nearest < 0)
        return;
    int missing = ALL_LAYERS;
    // The nearest sector is taken with always set, so it is listed even when it adds no missing
    // layer.
    auto take = [this, &missing](CLandscapeSector* sector, bool always) {
        if (!sector || sector->m_bActive || m_nStandIns >= LANDSCAPE_STAND_INS ||
            m_nActiveSectors >= LANDSCAPE_MAX_SECTORS)
            return;
        for (std::uint32_t i = 0; i < m_nStandIns; ++i)
            if (m_StandIns[i].sector == sector)
                return;
        const bool hadWater = sector->m_pWaterIB != nullptr;
        const int layers = Layers(sector, missing);
        const int waterBuilt = !hadWater && sector->m_pWaterIB ? 1 : 0;
        // A sector that adds nothing missing is skipped, and water indices made only for this test
        // are dropped again.
        if (!always && !(layers & missing)) {
            if (waterBuilt)
                ReleaseWaterIndices(sector);
            return;
        }
        // For example, a sector with ground and roads turns missing from 31 into 28.
        missing &= ~layers;
        CreateSectorMeshBuffers(&sector->m_Roads);
        CreateSectorMeshBuffers(&sector->m_Sectoring);
        CreateSectorMeshBuffers(&sector->m_Walks);
        m_StandIns[m_nStandIns++] = {sector, sector->m_bVisible, sector->m_fDistance, waterBuilt};
        sector->m_bVisible = 1;
        sector->m_fDistance = 0.0f;
        m_pActiveSectors[m_nActiveSectors++] = sector;
    };
    take(m_pSectors[nearest], true);
    for (int s = 0; s < count && s < LANDSCAPE_MAX_SECTORS && missing; ++s)
        take(m_pSectors[s], false);
}
