// Turning round to make way: a car that makes way in the camera's sight
// (the rule is in CarHold.h) leaves the queue for good with the turn a
// driver makes in a street, at a driver's pace, its nose swinging towards
// the lane of the way back (on the left, as traffic keeps to the right):
//   TURN_REVERSE  it reverses on full lock at about TURN_REVERSE_SPEED (it
//                 brakes whenever it goes faster) until it has turned
//                 TURN_REVERSE_ANGLE further, or as far as the forward part
//                 could finish the turn, whichever comes first;
//   TURN_FORWARD  it drives forwards on the other lock at TURN_FORWARD_SPEED
//                 until it faces within TURN_DONE_ANGLE of the way back;
//   TURN_LANE     it pulls away for the lane that runs that way at
//                 TURN_LANE_SPEED, never so steeply that it stops facing
//                 back, until it is in it, facing that way; held up short
//                 of the lane for TURN_STUCK seconds, it goes on as traffic
//                 from where it stands (or, swung away from the way back,
//                 backs up again).
// The way back is the way the road route back (made when the turn began)
// runs where the car is, as long as that runs back at all (a queue may stand
// askew to its road, or at a crossing); else opposite to the way the car
// faced when it began: there it has no lane to find, so it is done once it
// faces that way, and drives on along a fresh route the way it faces.
// It keeps TURN_CLEARANCE from the cars around its ends, and as much to
// either side of the half it moves towards, its ends swinging wide; but
// driving round forwards its nose swings away from the flank on the other
// side, so a car beside that flank (even one pushing into it) does not hold
// it up. It turns its wheels the way it goes even while it stands braked.
// To begin its turn, and to back up on lock, it needs more: TURN_ROOM behind
// it (a driver comes closer to other cars as he turns than the room he wants
// behind him before he sets off), but only TURN_SIDE_CLEARANCE to either
// side of its back half, less than half a lane, so a car standing in the
// next lane does not keep it from turning. Backing on lock swings its nose
// wide too: with a car right beside its front half it backs straight until
// it is past. With less room behind it, it goes forwards at once if it can,
// else it backs straight; with a car close in front, or close behind while
// it backs up, it stands braked. Not getting on the way it goes for
// TURN_STUCK seconds (braked for a car, or slower than 1 km/h that way, as
// when another car shoves it), it goes the other way: a turn in a narrow
// street takes as many goes as it needs. Done, it drives on as traffic along
// the route back. A turn that has lasted TURN_MOST seconds ends where it
// stands, once the car no longer rolls backwards. A police car takes up the
// chase from its turn as it does from traffic.
#pragma once

class CVehicle;

// km/h backwards (a little more while the brakes catch it).
constexpr float TURN_REVERSE_SPEED = 10.0f;
// km/h forwards; and once it faces the way back, pulling away for its lane.
constexpr float TURN_FORWARD_SPEED = 12.0f;
constexpr float TURN_LANE_SPEED = 20.0f;
// Degrees turned from the way the car faced when it began.
constexpr float TURN_REVERSE_ANGLE = 60.0f;
constexpr float TURN_DONE_ANGLE = 35.0f;
// Seconds.
constexpr float TURN_STUCK = 1.5f;
constexpr float TURN_MOST = 20.0f;
// Metres kept from other cars while turning, beyond the car's ends and to
// either side; and the room behind it and to either side of its back half
// it needs to begin its turn and to back up on lock.
constexpr float TURN_CLEARANCE = 1.0f;
constexpr float TURN_ROOM = 1.5f;
constexpr float TURN_SIDE_CLEARANCE = 0.5f;
// Metres past the road's centre line that count as in the lane, and how far
// ahead along the road a car facing back steers for its lane.
constexpr float TURN_LANE_MARGIN = 0.0f;
constexpr float TURN_LANE_AHEAD = 10.0f;

// No car within TURN_ROOM of the car's back end, TURN_SIDE_CLEARANCE to
// either side of its back half: a car making way in sight begins its turn
// only then, and backs up on lock only then.
bool RoomBehind(const CVehicle& car);
// Backwards under the full brake (reverse force from a standstill), braking
// with the hand brake while a car is within `clearance` (and as far as it
// takes to stop) behind it or to either side of its back half, or it goes
// back faster than `fastest` km/h. Whether a car behind holds it. A turn
// keeps TURN_CLEARANCE; a car backing off out of a jam TURN_ROOM.
bool BackUp(CVehicle& car, float fastest, float clearance);

// Begins the turn of a car making way in sight: the route back and the
// back-off state that drives it.
void StartTurnRound(CVehicle& car);
// One frame of the turn; the car drives on as traffic once it is done.
void StepTurnRound(CVehicle& car);
