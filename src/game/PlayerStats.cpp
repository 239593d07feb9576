/*
 * Keeps the player's record figures inside the ranges the save holds. Each count or dollar sum
 * goes through ClampStatistic, which limits a 64-bit value to 0..INT32_MAX. AddToStatistic does
 * its sum in 64 bits first, so a large gain or loss cannot wrap before it is clamped.
 */
#include "game/PlayerStats.h"

#include "shell/NumberRanges.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

CPlayerStats g_PlayerStats;
CPlayerStats g_RaceStartStats;

std::int32_t ClampStatistic(std::int64_t value)
{
    // Negative results become 0 and overlarge ones the int maximum; e.g. -5 gives 0 and 3000000000
    // gives 2147483647.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

void AddToStatistic(std::int32_t* field, std::int64_t amount)
{
    *field = ClampStatistic(std::int64_t{*field} + amount);
}

void ClampPlayerStats(CPlayerStats* stats)
{
    // Values read from a file may be negative; the clamp brings each back to 0.
    for (std::int32_t* count : {&stats->m_nMoney, &stats->m_nRacesPlaced, &stats->m_nRoadIncidents,
                                &stats->m_nPedestriansHit, &stats->m_nArrests, &stats->m_nFinesTotal,
                                &stats->m_nEarningsTotal, &stats->m_nRatingPoints})
        *count = ClampStatistic(*count);
    stats->m_fPlayTime = ClampFloat(stats->m_fPlayTime, 0.0f, PLAY_TIME_LIMIT);
    stats->m_fDamageTotal = ClampFloat(stats->m_fDamageTotal, 0.0f, DAMAGE_TOTAL_LIMIT);
}
