// Making way: how a traffic or police car held behind a car that blocks its
// way gives the lane up, so that a car standing in the street does not hold a
// queue for good.
//
// The car that blocks the way is the first car the look ahead finds in front
// of the car (FindBlocker); the rule reads how that car moves afresh every
// frame, as it moved over its own last update, never as it moved at the last
// look ahead.
// A car stands held while a car blocks its way, it moves slower than
// HOLD_SPEED either way, and the car blocking its way stands: it moves slower
// than that too and does not drive on itself. It drives on while it moves
// forwards at HOLD_SPEED or more with nothing ahead, and while the car that
// blocks its way moves at HOLD_SPEED or more or drives on (HOLD_CHAIN cars
// down a queue at the most): a queue that moves off, or cross traffic going
// past a car waiting at a crossing (and the cars queued behind that one),
// holds nobody up for good.
// From the moment it first stands held it is in a hold:
//   HOLD_HELD        it stands held and waits;
//   HOLD_WAITING     the same hold while it does not stand held: it creeps up
//                    behind the car ahead, is shoved or rolls back, or has
//                    driven on for less than HOLD_DRIVE_ON seconds; the wait
//                    goes on, but the car makes no way;
//   HOLD_MAKING_WAY  its wait ran out while it stood held, and for HOLD_STOOD
//                    seconds it has not driven on nor has the car it was
//                    last held behind moved (a car ahead that drives off may
//                    stop a moment as it gets going): out of the camera's
//                    sight it leaves the streets; in sight, once no car
//                    stands right behind it, it turns round at a driver's
//                    pace and drives off the way it came (CarTurn.h);
//   HOLD_OVER        no hold: it drove on for HOLD_DRIVE_ON seconds, or its
//                    turn ended.
// A car ahead that moves or gets going out of the look ahead, in the moment
// the look ahead finds a car standing beyond it, has moved all the same.
// A car ahead that gets going restarts that second as a move does: a car
// driven as traffic gets going when it is free to go (its look ahead finds
// nothing) because the car ahead of it moved off or went, and any other car
// (the player's) while it pulls away under its own power; a car behind one
// that gets going gets going too, HOLD_CHAIN cars down a queue at the most.
// The player's car counts only facing away from the car behind: pushing at
// it head-on does not clear its way.
// Speed alone does not tell: a freed car stands a moment before it rolls,
// and the player's car pulls away slower than HOLD_SPEED at first. Getting
// going neither ends a hold nor stops a car standing held: a freed car that
// does not move is sent on by its own stuck back-off, and the wait behind it
// runs on.
// The wait is HOLD_WAIT seconds from the first stop, and never longer than
// that of the car blocking the way while that car stands held or makes way:
// a queue's waits run out with its front car's, so in sight the queue clears
// from its tail, and a car that joins it after that makes way as soon as it
// stands. A car that made way less than HOLD_AGAIN seconds ago (counted from
// the end of its turn) makes no way again and takes on no car's wait: held
// in that time, it waits, so a car that turned round and meets another queue
// is not sent away again at once. A police car at the wanted player's car
// never makes way (it stays for the arrest), and one that takes up the chase,
// from a hold or from its turn, leaves its hold behind; the player's car and
// racers are never in a hold. The hold counts game time: the pause stops it.
#pragma once

#include <cstdint>

class CVehicle;

enum {
    HOLD_OVER = 0,
    HOLD_HELD = 1,
    HOLD_WAITING = 2,
    HOLD_MAKING_WAY = 3,
};

// Seconds a hold waits before the car makes way.
constexpr float HOLD_WAIT = 5.0f;
// Seconds of driving on that end a hold.
constexpr float HOLD_DRIVE_ON = 2.0f;
// Below this speed (km/h, either way) a car stands; at it or above it moves.
constexpr float HOLD_SPEED = 5.0f;
// No car's number: a car whose look ahead has found no blocker yet.
constexpr std::uint32_t HOLD_NO_BLOCKER = 0xFFFFFFFFu;
// Cars down a queue that driving on reaches.
constexpr std::int32_t HOLD_CHAIN = 8;
// Seconds a held car must not have driven on, nor the car it was last held
// behind have moved, before it makes way.
constexpr float HOLD_STOOD = 1.0f;
// Seconds after making way during which a car takes on no other car's wait.
constexpr float HOLD_AGAIN = 20.0f;

// A car turning round to make way (CarTurn.h): which way it goes now.
enum {
    TURN_NONE = 0,
    TURN_REVERSE = 1,
    TURN_FORWARD = 2,
    TURN_LANE = 3,
};

struct CarHold {
    std::int32_t m_nState = HOLD_OVER;
    // Seconds since the hold began, or the wait of the car ahead when that
    // is longer.
    float m_fWaited = 0.0f;
    // Seconds the car has driven on since it last stood held, and whether it
    // drove on in its last step: 0 not, 1 under its own way or behind a car
    // that moves, n + 1 behind a car at n (DrivingOn).
    float m_fDrivenOn = 0.0f;
    std::int32_t m_nDrivingOn = 0;
    // Seconds since the car last drove on or its last blocker moved or got
    // going.
    float m_fStood = 0.0f;
    // Whether it gets going behind the car ahead: n + 1 behind a car getting
    // going at n (Going), 0 not.
    std::int32_t m_nGoing = 0;
    // The number of the car the look ahead last found blocking the way (kept
    // while it finds none), HOLD_NO_BLOCKER for none yet.
    std::uint32_t m_nBlocker = HOLD_NO_BLOCKER;
    // Whether the engine pushed the car forwards in its last update (the
    // driver's targets are gone by the time other cars look).
    bool m_bPowered = false;
    // The car's speed as its last update began. With its speed now, the rule
    // reads how a car moved over its last update, whichever order the cars
    // update in.
    float m_fSpeedBefore = 0.0f;
    // Seconds since the car last made way, from the end of its turn (0
    // while it turns; HOLD_AGAIN when long ago).
    float m_fSinceMadeWay = HOLD_AGAIN;
    // The turn of a car making way in sight: its phase, the way it faced
    // when it began (flat), how far it had turned (degrees) when the phase
    // began, and the seconds of the whole turn so far. None of the hold is
    // saved.
    std::int32_t m_nTurn = TURN_NONE;
    float m_fFromX = 0.0f, m_fFromZ = 1.0f;
    float m_fPhaseFrom = 0.0f;
    float m_fTurnAll = 0.0f;
};

// The car that blocks this car's way: the first car the look ahead finds
// that lies at least the car's radius in front of it and not off to its
// left; null when none does.
const CVehicle* FindBlocker(const CVehicle& car);
// The car the look ahead last found blocking the way, while it is listed;
// else null.
const CVehicle* LastBlocker(const CVehicle& car);
// The look ahead found this blocker. In place of a last blocker that moves
// or gets going away, it restarts the standing second: a car ahead that
// drives out of the look ahead has moved, whatever stands beyond it.
void NewBlocker(CVehicle& car, const CVehicle& blocker);
// The blocker the hold goes by: the last blocker while the car still brakes
// for it (the last look ahead found it); else null.
const CVehicle* HoldBlocker(const CVehicle& car);
// Slower than HOLD_SPEED either way, now and as its last update began.
bool Standing(const CVehicle& car);
// A car blocking the way moves: HOLD_SPEED or more either way, or it drives
// on behind a car that moves, fewer than HOLD_CHAIN cars down the queue.
bool Moves(const CVehicle& blocker);
// Whether the car stands held behind that blocker (null: nothing ahead).
bool StandsHeld(const CVehicle& car, const CVehicle* blocker);
// Whether the car drives on, and how far down a queue from where the
// driving on comes: 1 when the blocker moves at HOLD_SPEED or more, or with
// nothing ahead the car itself moves forwards that fast; n + 1 behind a car
// that drives on at n below HOLD_CHAIN; else 0. Cars that block one another
// round a ring stand: no driving on comes from any of them, and the count
// goes past HOLD_CHAIN within that many frames.
std::int32_t DrivingOn(const CVehicle& car, const CVehicle* blocker);
// A car not driven as traffic (the player's) pulls away: it rolls forwards
// under its own power (m_bPowered), the hand brake off.
bool PullsAway(const CVehicle& car);
// How a car ahead gets going: a car driven as traffic by the count its own
// hold keeps (GoingBehind), or 1 when it is free to go now because the car
// ahead of it went after its last update; any other car 1 while it pulls
// away. The car behind restarts its standing second while this is 1 to
// HOLD_CHAIN - 1.
std::int32_t Going(const CVehicle& car);
bool GetsGoing(const CVehicle& car);
// The car ahead gets going, and if it is not driven as traffic, faces away
// from the car behind it: the player's car pushing towards it head-on does
// not clear its way (a street car freed to go has a clear way ahead of it).
bool GetsGoingAway(const CVehicle& ahead, const CVehicle& car);
// The count a car driven as traffic keeps, behind its last blocker (null
// when that car is gone or there never was one; `lastGoingAway` is
// GetsGoingAway of it): 1 when it is free to go (its look ahead finds
// nothing) because the car ahead moves or went, however far down a chain
// that car is; else n + 1 behind a car getting going at n; else 0. A car
// whose look ahead only falls short of a car standing ahead (it reaches less
// far at a standstill) creeps up without getting going.
std::int32_t GoingBehind(const CVehicle& car, const CVehicle* last, bool lastGoingAway);

// What the hold goes by in one frame.
struct HoldLook {
    bool held;              // StandsHeld
    std::int32_t drivingOn; // DrivingOn
    bool lastBlockerMoves;  // the last blocker moves (even where the look ahead misses it for a moment)
    bool lastBlockerGoing;  // the last blocker gets going away from it (GetsGoingAway)
    std::int32_t going;     // Going of the last blocker + 1 while it gets going, else 0
    float aheadWaited;      // the wait of the car blocking its way (QueueWait), or 0
};
HoldLook LookAtHold(const CVehicle& car);

// One frame of the hold. True when the car stands held with its wait run
// out, for HOLD_STOOD seconds it has not driven on nor has its last blocker
// moved or got going, and it has not made way in the last HOLD_AGAIN
// seconds: the caller makes way if it may (StartMakingWay), or asks again
// next frame.
bool StepHold(CarHold* hold, const HoldLook& look, float dt);
// The wait a car held behind this one takes on: its own while it stands
// held or makes way, else 0.
float QueueWait(const CarHold& hold);
void StartMakingWay(CarHold* hold);
// The turn of a car making way has ended: HOLD_AGAIN runs from here.
void EndMakingWay(CarHold* hold);
// A car taking up the chase leaves its hold behind, but not the time since
// it made way (a turn cut short by the chase ends there, as that time is 0
// while it turns): the chase's stuck back-off soon after a turn goes as
// gently as any car's.
void LeaveHold(CarHold* hold);
// The time since the car made way runs on, up to HOLD_AGAIN.
void CountSinceMadeWay(CarHold* hold, float dt);

// Told of every car that makes way, just before it leaves or turns round
// (seen: in the camera's sight, so it turns round); null when nobody
// listens.
using MakeWayHook = void (*)(const CVehicle& car, bool seen);
extern MakeWayHook g_pfnMakeWay;
