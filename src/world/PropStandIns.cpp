// One prop of each model as a stand-in for the loading's program warm-up:
// every sector's props are loaded with the city, but most come into range
// only during play, and the first one of a model drawn makes its programs.
#include "world/Prop.h"
#include "world/PropManager.h"

#include "world/Landscape.h"
#include "world/LandscapeSector.h"

namespace {

bool ModelTaken(const CPropManager::StandIn* taken, std::uint32_t count, const CMeshRecord* mesh)
{
    for (std::uint32_t i = 0; i < count; ++i)
        if (taken[i].prop->m_pMesh == mesh)
            return true;
    return false;
}

} // namespace

void CPropManager::ShowStandIns(int shown)
{
    if (!shown) {
        for (std::uint32_t i = m_nStandIns; i-- > 0;) {
            StandIn& standIn = m_StandIns[i];
            standIn.prop->m_bVisible = standIn.visible;
            standIn.prop->m_fCameraDistance = standIn.distance;
            if (standIn.linked)
                UnlinkProp(standIn.prop, false);
        }
        m_nStandIns = 0;
        return;
    }
    auto take = [this](CProp* prop, bool listed) {
        if (!prop || !prop->m_pMesh || m_nStandIns >= PROP_STAND_INS ||
            ModelTaken(m_StandIns, m_nStandIns, prop->m_pMesh))
            return;
        const std::uint32_t before = m_nProps;
        if (!listed)
            LinkProp(prop, false);
        const int linked = m_nProps > before ? 1 : 0;
        if (!listed && !linked)
            return; // in the pool already (a bridge), or the pool is full
        m_StandIns[m_nStandIns++] = {prop, prop->m_bVisible, prop->m_fCameraDistance, linked};
        prop->m_bVisible = 1;
        prop->m_fCameraDistance = 0.0f;
    };
    const std::uint32_t pool = m_nProps;
    for (std::uint32_t i = 0; i < pool; ++i)
        take(m_pProps[i], true);
    const CLandscape& land = g_Landscape;
    const int sectors = land.m_nSectorsPerSide * land.m_nSectorsPerSide;
    for (int s = 0; s < sectors && s < LANDSCAPE_MAX_SECTORS; ++s)
        if (const CLandscapeSector* sector = land.m_pSectors[s])
            for (std::uint32_t i = 0; i < sector->m_nProps && i < SECTOR_MAX_PROPS; ++i)
                take(sector->m_pProps[i], false);
}
