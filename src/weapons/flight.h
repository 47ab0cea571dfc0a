// The pieces every flying object shares: the launch from a tank's barrel,
// the time step under gravity, the world edge and the collision walk.
#pragma once
#include <cstdint>

#include "core/fixed.h"
#include "weapons/object_list.h"

struct tank_type;

// Where and how fast a shot leaves the barrel tip.
struct barrel_launch {
  fixed x, y, z;
  fixed vx, vy, vz;  // per frame, before the speed factor
  fixed gravity;     // added to vy each frame
  float pitch, heading;
  int8_t follow;
};

// The barrel throws this far (radians) above its own line.
inline constexpr float BARREL_LIFT = 0.0349066f;

// The launch of a tank's barrel at `power` (0..1) plus its driving speed.
barrel_launch launch_from_barrel(const tank_type& t, float power);
// One fifteenth of a cell per frame squared, in height steps, downwards.
fixed standard_gravity();

// Position += velocity, then vy += gravity, each step divided by `speed`.
void fly_step(weapon_type& o, fixed vx, fixed& vy, fixed vz, fixed gravity);

// A coordinate off the field: negative or beyond 256.0 cells.
inline bool off_field(fixed v) { return static_cast<uint32_t>(v) > 0x1000000u; }

// With walls bouncing, a velocity that points further out of the field is
// turned back (the heading follows) and the result is 1; without, an
// object off the field gives -1.
int world_edge(weapon_type& o, fixed& vx, fixed& vz);

enum hit_result { HIT_NONE = 0, HIT_GROUND = 1, HIT_OBJECT = 2, HIT_TANK = 3 };

// Walks from the old position (px, py, pz) to the object's position,
// against the ground, landscape objects and every tank but the shooter with
// its shield. On a hit (px, py, pz) holds the contact point.
int hit_test(weapon_type& o, fixed& px, fixed& py, fixed& pz);

// The drawing pitch of a body flying along (vx, vy, vz).
float flight_pitch(fixed vx, fixed vy, fixed vz);
// The spin of a flying body at this frame: half a turn every 15 frames.
float flight_spin();
// The camera at (x, y, z) moved `up` cells up and `back` cells back in its
// own frame, turned by yaw, pitch and roll.
void place_camera(fixed x, fixed y, fixed z, double up, double back, float yaw, float pitch, float roll);
// The follow camera: 1.5 cells above and 6 behind the point the object
// reaches on its next step, looking along its heading and pitch.
void follow_camera(const weapon_type& o, fixed vx, fixed vy, fixed vz);
