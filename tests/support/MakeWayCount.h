// What the make-way rule did over a run: every car that made way, counted by
// where it went (out of sight it left, in sight it backed off) and by what
// the car was doing in the frame before, as the run saw it then.
#pragma once

#include "roadusers/VehicleManager.h"

#include <cstdint>

namespace test {

// What a car was doing in a frame, seen from outside the rule.
enum MakeWayBefore {
    BEFORE_HELD,       // a car blocked its way and it moved slower than 5 km/h
    BEFORE_DRIVING_ON, // 5 km/h or more forwards with nothing ahead
    BEFORE_OTHER,      // slowing behind a car, or rolling without a car ahead
    BEFORE_UNSEEN,     // not listed in the frame before
    BEFORE_KINDS
};

class MakeWayCount {
public:
    // Listens to the rule until destroyed (one counter at a time).
    MakeWayCount();
    ~MakeWayCount();
    MakeWayCount(const MakeWayCount&) = delete;
    MakeWayCount& operator=(const MakeWayCount&) = delete;

    // Once a frame, before the game runs it: what every listed car does.
    void Look();

    int Total() const { return m_nLeft + m_nBackedOff; }
    int Left() const { return m_nLeft; }
    int BackedOff() const { return m_nBackedOff; }
    int Before(int kind) const { return m_nBefore[kind]; }

private:
    static void Heard(const CVehicle& car, bool seen);

    struct Seen {
        std::uint32_t number;
        int before;
    };
    Seen m_Seen[VEHICLE_MANAGER_CARS] = {};
    int m_nSeen = 0;
    int m_nLeft = 0, m_nBackedOff = 0;
    int m_nBefore[BEFORE_KINDS] = {};
};

} // namespace test
