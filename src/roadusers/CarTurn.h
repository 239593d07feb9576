// Turning round to make way: a car that makes way in the camera's sight
// (the rule is in CarHold.h) leaves the queue for good with the turn a
// driver makes in a street, at a driver's pace, its nose swinging towards
// the lane of the way back (on the left, as traffic keeps to the right):
//   TURN_REVERSE  it reverses on full lock at about TURN_REVERSE_SPEED (it
//                 brakes whenever it goes faster) until it has turned
//                 TURN_REVERSE_ANGLE further, or as far as the forward part
//                 could finish the turn, whichever comes first;
//   TURN_FORWARD  it drives forwards on the other lock at TURN_FORWARD_SPEED
//                 until it faces within TURN_DONE_ANGLE of the way back,
//                 then steers for the lane that runs that way (the road
//                 route back, made when it began) until it is in it; held
//                 up short of the lane for TURN_STUCK seconds, it goes on
//                 as traffic from where it stands.
// It keeps TURN_CLEARANCE from the cars around its ends, and as much to
// either side of the half it moves towards, its ends swinging wide. Before
// it backs up it needs room only TURN_SIDE_CLEARANCE to either side of its
// back half, less than half a lane, so a car standing in the next lane does
// not keep it from turning. With no room behind it, it goes forwards at once
// if it can, else it stands braked; with a car close in front, or close
// behind while it backs up, it stands braked. Standing, or not moving for any reason, for TURN_STUCK
// seconds, it goes the other way: a turn in a narrow street takes as many
// goes as it needs. Done, it drives on as traffic along the route back. A
// turn that has lasted TURN_MOST seconds ends where it stands, once the car
// no longer rolls backwards. A police car takes up the chase from its turn
// as it does from traffic.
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
// Metres kept from other cars while turning, beyond the car's ends and to
// either side; and the room to either side of its back half it needs to
// begin backing up.
constexpr float TURN_CLEARANCE = 1.5f;
constexpr float TURN_SIDE_CLEARANCE = 0.5f;
// Metres past the road's centre line that count as in the lane.
constexpr float TURN_LANE_MARGIN = 0.0f;

// No car within TURN_CLEARANCE of the car's back end, TURN_SIDE_CLEARANCE
// to either side of its back half: a car making way in sight begins its turn
// only then, and backs up only then.
bool RoomBehind(const CVehicle& car);
// Backwards under the full brake (reverse force from a standstill), braking
// with the hand brake while a car is within TURN_CLEARANCE behind it or to
// either side of its back half, or it goes back faster than `fastest` km/h.
void BackUp(CVehicle& car, float fastest);

// Begins the turn of a car making way in sight: the route back and the
// back-off state that drives it.
void StartTurnRound(CVehicle& car);
// One frame of the turn; the car drives on as traffic once it is done.
void StepTurnRound(CVehicle& car);
