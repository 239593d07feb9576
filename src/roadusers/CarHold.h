// Making way: how a traffic or police car held behind a car that blocks its
// way gives the lane up, so that a car standing in the street does not hold a
// queue for good.
//
// A car stands held while a car blocks its way and it moves slower than
// 5 km/h. From the moment it first stands held it is in a hold:
//   HOLD_HELD        it stands held and waits;
//   HOLD_WAITING     the same hold while it does not stand held: it creeps up
//                    behind the car ahead, is shoved or rolls back, or has
//                    driven on for less than HOLD_DRIVE_ON seconds; the wait
//                    goes on, but the car makes no way;
//   HOLD_MAKING_WAY  its wait ran out while it stood held: out of the camera's
//                    sight it leaves the streets; in sight, once no car
//                    stands right behind it, it backs off (reversing only
//                    while none does) and drives back the way it came;
//   HOLD_OVER        no hold: it drove on (5 km/h or more with nothing ahead
//                    for HOLD_DRIVE_ON seconds), or its back-off ended.
// The wait is HOLD_WAIT seconds from the first stop, and never longer than
// that of a car in a hold that blocks the way: a queue's waits run out with
// its front car's, so in sight the queue clears from its tail, and a car that
// joins it after that makes way as soon as it stands. A police car at the
// wanted player's car never makes way (it stays for the arrest), and one
// that takes up the chase leaves its hold behind; the player's car and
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
// Seconds of driving on with nothing ahead that end a hold.
constexpr float HOLD_DRIVE_ON = 2.0f;
// Below this speed (km/h, either way) a car with a car blocking its way
// stands held; at it or above with nothing ahead it drives on.
constexpr float HOLD_SPEED = 5.0f;

struct CarHold {
    std::int32_t m_nState = HOLD_OVER;
    // Seconds since the hold began, or the wait of the car in a hold ahead
    // when that is longer.
    float m_fWaited = 0.0f;
    // Seconds the car has driven on since it last stood held.
    float m_fDrivenOn = 0.0f;
    // The wait of the car that blocked the way at the last look ahead, 0 when
    // that car is in no hold (or none blocks it). Not saved, as none of it is.
    float m_fAheadWaited = 0.0f;
};

// Whether the car stands held: a car blocks its way and it moves slower
// than HOLD_SPEED either way.
bool StandsHeld(const CVehicle& car);
// Whether the car drives on: HOLD_SPEED or more forwards with nothing ahead.
bool DrivesOn(const CVehicle& car);

// One frame of the hold, given whether the car stands held and whether it
// drives on this frame. True when the car stands held with its wait run out:
// the caller makes way if it may (StartMakingWay), or asks again next frame.
bool StepHold(CarHold* hold, bool held, bool drivingOn, float dt);
// The wait a car held behind this one takes on: its own while in a hold,
// else 0.
float QueueWait(const CarHold& hold);
void StartMakingWay(CarHold* hold);

// Told of every car that makes way, just before it leaves or backs off
// (seen: in the camera's sight, so it backs off); null when nobody listens.
using MakeWayHook = void (*)(const CVehicle& car, bool seen);
extern MakeWayHook g_pfnMakeWay;
