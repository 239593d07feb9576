// Turning round to make way: a car that makes way in the camera's sight
// (the rule is in CarHold.h) leaves the queue for good with the turn a
// driver makes in a street, at a driver's pace, its nose swinging towards
// the lane of the way back (on the left, as traffic keeps to the right):
//   TURN_REVERSE  it reverses on full lock at about TURN_REVERSE_SPEED (it
//                 brakes whenever it goes faster) until it has turned
//                 TURN_REVERSE_ANGLE further;
//   TURN_FORWARD  it drives forwards on the other lock at TURN_FORWARD_SPEED
//                 until it faces within TURN_DONE_ANGLE of the way back.
// It keeps TURN_CLEARANCE from the cars around its ends: with a car that
// close behind it, it goes forwards at once if it can, else it stands
// braked; with a car that close in front, it stands braked. Standing, or
// not moving for any reason, for TURN_STUCK seconds, it goes the other way:
// a turn in a narrow street takes as many goes as it needs. Then it drives
// on as traffic along a road route back the way it came, made when it
// began. A turn that has lasted TURN_MOST seconds ends where it stands.
#pragma once

class CVehicle;

// km/h backwards (a little more while the brakes catch it).
constexpr float TURN_REVERSE_SPEED = 10.0f;
// km/h forwards.
constexpr float TURN_FORWARD_SPEED = 12.0f;
// Degrees turned from the way the car faced when it began.
constexpr float TURN_REVERSE_ANGLE = 60.0f;
constexpr float TURN_DONE_ANGLE = 35.0f;
// Seconds.
constexpr float TURN_STUCK = 1.5f;
constexpr float TURN_MOST = 20.0f;
// Metres kept from other cars while turning.
constexpr float TURN_CLEARANCE = 1.5f;

// No car within TURN_CLEARANCE of the car's back end: a car making way in
// sight begins its turn only then.
bool RoomBehind(const CVehicle& car);

// Begins the turn of a car making way in sight: the route back and the
// back-off state that drives it.
void StartTurnRound(CVehicle& car);
// One frame of the turn; the car drives on as traffic once it is done.
void StepTurnRound(CVehicle& car);
