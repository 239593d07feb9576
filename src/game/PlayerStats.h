// The player's career record: 13 32-bit fields stored whole in the save file.
#pragma once

#include <cstddef>
#include <cstdint>

struct CPlayerStats {
    std::int32_t m_nMoney;
    float m_fPlayTime;
    std::int32_t m_nRacesPlaced;
    std::int32_t m_nRoadIncidents;
    std::int32_t m_nPedestriansHit;
    std::int32_t m_nArrests;
    std::int32_t m_nFinesTotal;
    std::int32_t m_nEarningsTotal;
    float m_fDamageTotal;
    std::int32_t m_nRatingPoints;
    std::int32_t m_bPursuit;
    float m_fCriminalLevel;
    float m_fArrestTimer;
};
static_assert(sizeof(CPlayerStats) == 52, "the statistics are saved as 52 bytes");
// Saved files hold the fields at these offsets.
static_assert(offsetof(CPlayerStats, m_nMoney) == 0 && offsetof(CPlayerStats, m_fPlayTime) == 4 &&
              offsetof(CPlayerStats, m_nRacesPlaced) == 8 && offsetof(CPlayerStats, m_nRoadIncidents) == 12 &&
              offsetof(CPlayerStats, m_nPedestriansHit) == 16 && offsetof(CPlayerStats, m_nArrests) == 20 &&
              offsetof(CPlayerStats, m_nFinesTotal) == 24 && offsetof(CPlayerStats, m_nEarningsTotal) == 28 &&
              offsetof(CPlayerStats, m_fDamageTotal) == 32 && offsetof(CPlayerStats, m_nRatingPoints) == 36 &&
              offsetof(CPlayerStats, m_bPursuit) == 40 && offsetof(CPlayerStats, m_fCriminalLevel) == 44 &&
              offsetof(CPlayerStats, m_fArrestTimer) == 48,
              "statistics field offsets");

// Above this criminal level the player is wanted: the police take up the
// chase, hold the car for the arrest and count towards it.
constexpr float PLAYER_WANTED_LEVEL = 0.25f;
// Whether the criminal level makes the player wanted.
inline bool PlayerWanted(const CPlayerStats& stats)
{
    return stats.m_fCriminalLevel > PLAYER_WANTED_LEVEL;
}

// Closing the racers' rating list with this many rating points wins the game.
constexpr std::int32_t RATING_POINTS_TO_WIN = 144;

// No played profile holds more play time (seconds): at the longest frame
// step, 50 ms, the single-precision sum stops growing after about 291 hours.
constexpr float PLAY_TIME_LIMIT = 500.0f * 3600.0f;
// The damage figure grows by 0.025 of each impact; no career comes near this.
constexpr float DAMAGE_TOTAL_LIMIT = 1.0e9f;

// A count or a sum of dollars made in 64 bits, kept within what the record
// holds: 0 .. the int range's end.
std::int32_t ClampStatistic(std::int64_t value);
// Adds to a count or a sum of dollars of the record, held within the same
// range: a figure at the int range's end stays there.
void AddToStatistic(std::int32_t* field, std::int64_t amount);
// Brings statistics read from a file into the ranges a played game gives
// them: counts, dollars and rating points 0 .. the int range's end, the play
// time 0 .. PLAY_TIME_LIMIT, the damage figure 0 .. DAMAGE_TOTAL_LIMIT (not
// a number gives 0); the police fields are left to the caller.
void ClampPlayerStats(CPlayerStats* stats);

extern CPlayerStats g_PlayerStats;
// Copy taken when a race starts; the race result measures against it.
extern CPlayerStats g_RaceStartStats;
