/*
 * Turns headings, pitches and cell counts into fixed-point positions and velocities for weapons,
 * and runs their fuse display and ticking. Vertical values carry an extra factor of yscale,
 * because heights count steps while x and z count cells. A direction from aim_direction feeds
 * aim_along, which flips J and S so that the resulting vy is positive upwards.
 */
#include "weapons/behaviour.h"

#include <algorithm>
#include <cmath>

#include "land/land.h"
#include "render/camera.h"
#include "render/hud.h"
#include "render/view.h"
#include "shell/settings.h"
#include "sound/sound.h"
#include "tanks/tank.h"
#include "weapons/object_list.h"
#include "weapons/shell.h"

namespace {
constexpr fixed FIELD_LOW = 3 * FIXED_ONE, FIELD_HIGH = 253 * FIXED_ONE;
constexpr int32_t FRAMES_PER_SECOND = 20;

constexpr fixed cells(double v) { return static_cast<fixed>(v * 65536.0); }
fixed rounded(double v) { return saturate_fixed(std::round(v)); }
}  // namespace

fixed cells_up(double n) { return saturate_fixed(n * static_cast<double>(yscale) * 65536.0); }

int64_t sky_limit() { return (int64_t{255} << 16) + int64_t{256} * yscale * FIXED_ONE; }

void show_countdown(int32_t timer) {
  // Whole seconds are taken before dividing by speed: 45 frames at speed 1 give 45 / 20 = 2, shown
  // as 3. The cap on the next line keeps a tiny speed from overflowing the cast.
  const double seconds = std::trunc(static_cast<double>(std::max(timer, 0) / FRAMES_PER_SECOND) / speed) + 1;
  hud.countdown = static_cast<int32_t>(std::min(seconds, 2147483647.0));
  hud.countdown_highlight = 1;
}

void hide_countdown() {
  hud.countdown = 0;
  hud.countdown_highlight = 0;
}

void countdown_ticks(int32_t timer) {
  if (timer % speed_frames(10) == 0)
    sound.play_sample(SAMPLE_TICK1);
  else if (timer % speed_frames(5) == 0)
    sound.play_sample(SAMPLE_TICK2);
}

// Takes over s: it goes into the list or is deleted after its blast, so the caller must not use
// the pointer afterwards.
void spawn_bomb(shell* s) {
  if (object_list.has_room(1)) {
    object_list.list_add(s);
    return;
  }
  land.blast_land(s->x, land.ground_height(s->x, s->z), s->z, s->blast_radius, s->blast_damage, -1.0f);
  sound.play_sample(SAMPLE_BOOM1);
  delete s;
}

aim_vector aim_direction(float h, float e) {
  return {static_cast<double>(rounded(std::sin(h) * std::cos(e) * 65536.0)),
          static_cast<double>(rounded(std::cos(h) * std::cos(e) * 65536.0)),
          static_cast<double>(rounded(std::sin(e) * 65536.0 * yscale))};
}

fixed ground_near(fixed x, fixed z, float h, double ahead, double right) {
  const double dx = -std::sin(h) * ahead + std::cos(h) * right;
  const double dz = std::cos(h) * ahead + std::sin(h) * right;
  return land.ground_height(add_saturated(x, saturate_fixed(dx * 65536.0)),
                            add_saturated(z, saturate_fixed(dz * 65536.0)));
}

bool ground_move(fixed& x, fixed& z, float h, float& v) {
  // Widened before the minus, since negating INT32_MIN in 32 bits would overflow.
  x = add_saturated(x, -int64_t{saturate_fixed(std::sin(h) * 65536.0 / speed * v)});
  z = add_saturated(z, saturate_fixed(std::cos(h) * 65536.0 / speed * v));
  bool limit = false;
  for (fixed* c : {&x, &z}) {
    if (*c < FIELD_LOW || *c > FIELD_HIGH) {
      *c = std::clamp(*c, FIELD_LOW, FIELD_HIGH);
      limit = true;
    }
  }
  if (limit) v = 0;
  return limit;
}

void place_on_turret(weapon_type& o, const tank_type& t, fixed ground, fixed ox, fixed oy, fixed oz, double side) {
  // The barrel's turn must precede the two offsets, or it would swing them as well. Heights stay
  // in cells until oy is multiplied by yscale.
  rotate_vector(ox, oy, oz, 0, 0, -t.elevation);
  oy += cells(3.0);
  oz += cells(side);
  rotate_vector(ox, oy, oz, t.roll, hull_yaw(t), t.pitch);
  o.x = add_saturated(t.x, ox);
  o.y = add_saturated(ground, int64_t{oy} * yscale);
  o.z = add_saturated(t.z, oz);
}

void aim_along(const aim_vector& d, double k, fixed& vx, fixed& vy, fixed& vz) {
  vx = rounded(-k * d.J);
  vy = rounded(-k * d.S);
  vz = rounded(k * d.O);
}
