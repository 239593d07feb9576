// What the make-way rule did over a run: every car that made way, counted by
// where it went (out of sight it left, in sight it turned round), by what the
// car and the car blocking its way were doing in the frame before, as the run
// saw them then, by whether the same car had made way less than 20 s before,
// and the fastest any car went backwards in the reversing part of its turn;
// every turn by how it ended; and the stuck back-offs of cars that had
// turned round less than 20 s before, with their fastest reverse.
#pragma once

#include "roadusers/VehicleManager.h"

#include <cstdint>
#include <map>

namespace test {

// What a car was doing in a frame, seen from outside the rule.
enum MakeWayBefore {
    BEFORE_HELD,       // a car blocked its way and both moved slower than 5 km/h
    BEFORE_DRIVING_ON, // the car blocking its way moved, or it drove on with nothing ahead
    BEFORE_OTHER,      // slowing behind a car, or between two looks ahead
    BEFORE_UNSEEN,     // not listed in the frame before
    BEFORE_KINDS
};

// What the car blocking its way was doing in that frame: the car its look
// ahead last found in front (it keeps that car's number), looked up among
// the listed cars and its speed read there.
enum MakeWayBlocker {
    BLOCKER_STANDING, // slower than 5 km/h either way
    BLOCKER_MOVING,   // 5 km/h or more
    BLOCKER_FREE,     // slower, free to go: driven as traffic, its own look ahead finding nothing
                      // because the car ahead of it went or moves at 5 km/h or more
    BLOCKER_CREEPING, // the same, but the car ahead of it stands: creeping up to it
    BLOCKER_NONE,     // none found (or the car was not listed)
    BLOCKER_KINDS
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

    int Total() const { return m_nLeft + m_nTurned; }
    int Left() const { return m_nLeft; }
    int Turned() const { return m_nTurned; }
    int Before(int kind) const { return m_nBefore[kind]; }
    int Blocker(int kind) const { return m_nBlocker[kind]; }
    // Make-ways of a car that had made way less than 20 s of game time before.
    int Again() const { return m_nAgain; }
    // Make-ways behind a car free to go that then moved at 5 km/h or more
    // within a second (a car creeping up to a car standing ahead of it is
    // not free to go).
    int FreeThenDroveOff() const { return m_nFreeThenDrove; }
    // Turns that ended, those that ended at the turn's time bound, and
    // those that ended before it facing farther than the turn's done angle
    // from the way back: opposite to the way the car faced, or the road it
    // drives on from there where that runs back.
    int TurnsEnded() const { return m_nTurnsEnded; }
    int TurnsAtBound() const { return m_nTurnsAtBound; }
    int TurnsEndedAskew() const { return m_nTurnsAskew; }
    // Stuck back-offs (not a turn) begun less than 20 s after the car's turn
    // ended, and the most negative speed in them under the car's own power
    // (km/h, 0 when none): not with the hand brake on, nor in a frame in
    // which the car's speed jumped by more than an engine or brakes change
    // it in one (a knock from another car).
    int BackOffsAfterTurn() const { return m_nBackOffsAfterTurn; }
    float FastestBackOffAfterTurn() const { return m_fFastestBackOff; }
    // km/h, the most negative speed of a car reversing as it turns round to
    // make way (0 when none did), under its own power: braked with the hand
    // brake, or forwards in its turn, a car goes backwards only when shoved,
    // which is not counted, and neither is a knock (as above).
    float FastestBack() const { return m_fFastestBack; }

private:
    static void Heard(const CVehicle& car, bool seen);

    void LookAtTurn(const CVehicle& car, bool wasTurning, bool wasBackingOff, bool knocked, double now);
    void LookAtFreeBlockers(double now);

    struct Seen {
        std::uint32_t number;
        int before, blocker;
        std::uint32_t blockerNumber;
        bool turning, backingOff;
        float speed; // km/h
    };
    Seen m_Seen[VEHICLE_MANAGER_CARS] = {};
    Seen m_Last[VEHICLE_MANAGER_CARS] = {};
    int m_nSeen = 0, m_nLast = 0;
    int m_nLeft = 0, m_nTurned = 0, m_nAgain = 0, m_nFreeThenDrove = 0;
    int m_nTurnsEnded = 0, m_nTurnsAtBound = 0, m_nTurnsAskew = 0, m_nBackOffsAfterTurn = 0;
    float m_fFastestBackOff = 0.0f;
    std::map<std::uint32_t, double> m_FreeBlockers; // blockers free to go at a make-way, by number, until a second on
    std::map<std::uint32_t, double> m_TurnEnded;    // game time (ms) by car number, the last 20 s
    int m_nBefore[BEFORE_KINDS] = {};
    int m_nBlocker[BLOCKER_KINDS] = {};
    float m_fFastestBack = 0.0f;
    std::map<std::uint32_t, double> m_LastMadeWay; // game time (ms) by car number, the last 20 s
};

} // namespace test
