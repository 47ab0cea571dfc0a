// Pieces the weapon behaviours share: heights in cells, the fuse countdown
// on the HUD and its ticking, and a bomb that must not be lost to a full
// object list.
#pragma once
#include <cstdint>

#include "core/fixed.h"

struct shell;
struct tank_type;
struct weapon_type;

// n cells as height steps in a fixed, the product in 64 bits and saturated.
fixed cells_up(double n);
// The field's ceiling: 256 cells above the highest ground. Nothing without
// gravity comes back from there.
int64_t sky_limit();

// The fuse countdown in seconds for a timer of `timer` frames, highlighted;
// a timer at or below 0 shows 1, never less.
void show_countdown(int32_t timer);
void hide_countdown();
// The tick of a fuse: "tick1.wav" every 10 frames (at speed 1), else
// "tick2.wav" every 5.
void countdown_ticks(int32_t timer);

// A bomb made by another object, not followed. When the list has no room
// even after giving up smoke and pictures, it goes off at once on the
// ground below where it was made, so its blast and damage still happen.
void spawn_bomb(shell* s);

// The unit direction of heading h and pitch e in fixed units: J and O the
// horizontal parts (the object moves by -J in x and +O in z), S the
// vertical part in height steps, positive downwards.
struct aim_vector {
  double J, O, S;
};
aim_vector aim_direction(float h, float e);

// The ground `ahead` cells along (-sin h, cos h) and `right` cells along
// (cos h, sin h) from (x, z).
fixed ground_near(fixed x, fixed z, float h, double ahead, double right);

// One frame of a body rolling or walking over the ground at speed v (cells
// per frame, signed) with heading h: the move along the heading. Outside
// [3, 253] cells a coordinate is put back on the limit, v becomes 0 and
// the result is true.
bool ground_move(fixed& x, fixed& z, float h, float& v);

// Puts o at a point of t's turret: (ox, oy, oz) from the barrel's root,
// turned with the barrel, then 3 cells up and `side` cells across, turned
// with the hull; ground is the height below the tank.
void place_on_turret(weapon_type& o, const tank_type& t, fixed ground, fixed ox, fixed oy, fixed oz, double side);
// The velocity along d at k cells a frame.
void aim_along(const aim_vector& d, double k, fixed& vx, fixed& vy, fixed& vz);
