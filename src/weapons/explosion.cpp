/*
 * Animates a blast and the pieces it throws, as two kinds of object that live in the object list.
 * The spawn functions fill an object and hand it to the list; update then advances it one frame
 * per call and returns 1 to go on or -1 when it is finished. An explosion with a delay first
 * counts down, blasts the land and may spawn debris, and only then starts its fireball. Debris
 * flies and bounces until it runs out of bounces, comes to rest or leaves a field without bouncing
 * walls.
 */
#include "weapons/explosion.h"

#include <algorithm>
#include <cmath>

#include "assets/models.h"
#include "core/random.h"
#include "land/land.h"
#include "render/model_draw.h"
#include "render/view.h"
#include "shell/settings.h"
#include "sound/sound.h"
#include "weapons/flight.h"

namespace {
constexpr float PI = 3.14159265f;
constexpr int TANK_PARTS[7] = {OBJ_T_TREAD, OBJ_T_TREAD, OBJ_T_TGUARD, OBJ_T_TGUARD,
                               OBJ_T_BASE,  OBJ_T_TURRET, OBJ_T_BARREL};

// The cap comes before the cast because converting a double beyond the int32_t range is undefined.
int32_t rounded_frames(double v) {
  const double r = std::round(v);
  return r >= 1e9 ? 1000000000 : static_cast<int32_t>(r);
}

fixed cell_height() { return saturate_fixed(static_cast<double>(yscale) * FIXED_ONE); }

// Up to one cell per frame either way. Like every debris velocity it is
// divided by the speed when the piece moves, not here as well.
fixed random_throw() { return saturate_fixed(65536.0 * ((game_rand() % 1024) - 512) / 512); }

void draw(int model, const weapon_type& o, fixed lift, float a, float b, float c, float sx, float sy, float sz) {
  draw_object(&object_table[model], o.x, add_saturated(o.y, lift), o.z, a, b, c, sx, sy, sz, 0, 0, 0);
}
}  // namespace

// With T = 10, clocks 9 to 4 give ball, stem and cap, 3 to 1 stem and cap, and 0 to -10 the cap
// alone.
int fireball_parts(float f, float T) {
  int parts = 0;
  if (f > 3) parts |= FIREBALL;
  if (f >= 1) parts |= FIREBALL_STEM | FIREBALL_CAP;
  else if (f >= -T) parts |= FIREBALL_CAP;
  return parts;
}

explosion::explosion() : frames(rounded_frames(10.0 * speed)) {}

float explosion::clock_span() const { return 10.0f * speed; }

void explosion::aim_camera() {
  const float T = clock_span();
  // The yaw runs smoothly through the end of the delay: frames stands still while delay falls,
  // then frames falls. At speed 1 a delay of 10 starts at -PI/4, passes 0 as the blast happens and
  // ends near 3 PI/4.
  place_camera(x, y, z, 3.0, 15.0, (PI * ((T - frames) - delay) / T) / 4, PI / 4, 0);
}

void explosion::delayed_blast() {
  if (throw_parts == 1) {
    for (int model : TANK_PARTS) {
      // Drawn in two statements because the evaluation order of function arguments is not fixed,
      // and swapped draws would change the throw for the same random sequence.
      const fixed vx = random_throw();
      const fixed vz = random_throw();
      // One cell per frame upwards against a fifteenth of a cell of gravity climbs about 8 cells
      // in 15 frames at speed 1.
      spawn_debris(model, x, y, z, vx, cell_height(), vz, standard_gravity());
    }
    // The hat has a quarter of the parts' upward speed and a quarter of their gravity, so it takes
    // as long to peak but climbs only about 2 cells. It flies only when the parts do.
    if (throw_hat == 1)
      spawn_debris(OBJ_SOMBRER2, x, y, z, 0, cell_height() / 4, 0,
                   saturate_fixed(-static_cast<double>(cell_height()) / 60));
  }
  land.blast_land(x, y, z, blast_radius, static_cast<float>(blast_damage), -1.0f);
  sound.play_sample(SAMPLE_BOOM1);
}

int explosion::update() {
  if (delay > 0) {
    // The frame that blasts draws nothing; the fireball starts on the next update.
    if (--delay == 0) delayed_blast();
    return 1;
  }
  frames--;
  const float f = static_cast<float>(frames), T = clock_span();
  const float s = size / 4.0f, A = PI * f / 45;
  const int parts = fireball_parts(f, T);
  if (parts & FIREBALL) {
    // size / 2 is an integer division: size 5 gives 2, so the ball's scale at f = 9, T = 10 is
    // 1.8.
    const float scale = (f / T) * static_cast<float>(size / 2);
    draw(OBJ_BOOM1SPH, *this, 0, A, A, A, scale, scale, scale);
  }
  // In height steps: for size 5 and T = 10 the lift grows from about 3.1 at f = 9 to 62.5 at f =
  // -10.
  const fixed lift = saturate_fixed(std::round(50.0 * 65536.0 * ((T - f) / T) * s / 2));
  if (parts & FIREBALL_STEM) {
    draw(OBJ_BOOM1BOT, *this, lift, 0, -A, 0, (f / T) * s, s, (f / T) * s);
    draw(OBJ_BOOM1TOP, *this, lift, 0, -A, 0, ((2 * T - f) / T) * s, ((f + T) / (2 * T)) * s, ((2 * T - f) / T) * s);
  } else if (parts & FIREBALL_CAP) {
    // Joins the stage above without a jump: at f = 0 both formulas give width 2s and height s / 2.
    // From there the cap flattens to nothing at f = -T.
    draw(OBJ_BOOM1TOP, *this, lift, 0, -A, 0, 2 * s, 0.5f * ((f + T) / T) * s, 2 * s);
  }
  // The object outlives its last drawn cap by about T frames; at speed 1 it lasts 30 updates after
  // the delay.
  return f <= -2 * T ? -1 : 1;
}

debris::debris() {
  // In floating point: as integers every rate would be 0.
  spin_rate[0] = static_cast<float>(game_rand() % 2000) / 2000.0f * PI / 15;
  spin_rate[1] = static_cast<float>(game_rand() % 2000) / 2000.0f * PI / static_cast<float>(yscale);
  spin_rate[2] = static_cast<float>(game_rand() % 2000) / 2000.0f * PI / 15;
}

void debris::aim_camera() { place_camera(x, y, z, 3.0, 15.0, 0, PI / 4, 0); }

int debris::update() {
  fly_step(*this, vx, vy, vz, gravity);
  if (off_field(x) || off_field(z)) {
    if (settings.walls_bounce != 1) {
      sound.play_sample(SAMPLE_THUD);
      return -1;
    }
    // Bouncing is known to be on here, so the result can only be 1 and is ignored.
    world_edge(*this, vx, vz);
  }
  if (y < land.ground_height(x, z)) {
    sound.play_sample(SAMPLE_THUD);
    if (bounces >= bounce_num) return -1;
    // Halving before negating keeps even INT32_MIN in range.
    vy = -(vy / 2);
    vx /= 2;
    vz /= 2;
    bounces++;
    // A piece that the bounce cannot lift out of the ground rests: it goes
    // now instead of holding the turn for its remaining bounces. The rise
    // of a throw at vy against gravity g is vy^2 / 2|g| at any speed.
    const double up = vy;
    // Half a cell per frame against standard gravity gives 0.25 / (2/15) = 1.875 cells. Without a
    // downward pull the rise counts as endless, so the piece is not taken to be at rest.
    const double rise = up <= 0 ? 0 : gravity < 0 ? up * up / (2.0 * -static_cast<double>(gravity)) : 1e18;
    if (y + rise < land.ground_height(x, z)) return -1;
  }
  for (int k = 0; k < 3; k++) spin[k] += spin_rate[k] / speed;
  if (model >= 0 && model < NUM_OBJECTS)
    draw_object(&object_table[model], x, y, z, spin[0], spin[1], spin[2], 1, 1, 1, 0, 0, 0);
  return 1;
}

int spawn_explosion(fixed x, fixed y, fixed z, int32_t size, int8_t follow) {
  return spawn_explosion(x, y, z, size, follow, 0, 0, 0, false, false);
}

int spawn_explosion(fixed x, fixed y, fixed z, int32_t size, int8_t follow, int32_t delay, int32_t blast_radius,
                    int32_t blast_damage, bool throw_parts, bool throw_hat) {
  auto* e = new explosion;
  e->x = x;
  e->y = y;
  e->z = z;
  e->size = size;
  e->follow = follow;
  const bool holds_blast = blast_radius > 0 || throw_parts;
  // The blast fires when update counts delay down to 0, so a delay that starts at 0 would skip it.
  // The hat alone does not count as a held-back blast.
  e->delay = holds_blast ? std::max(delay, 1) : std::max(delay, 0);
  e->blast_radius = blast_radius;
  e->blast_damage = blast_damage;
  e->throw_parts = throw_parts ? 1 : 0;
  e->throw_hat = throw_hat ? 1 : 0;
  return object_list.list_add(e);
}

int spawn_debris(int32_t model, fixed x, fixed y, fixed z, fixed vx, fixed vy, fixed vz, fixed gravity) {
  auto* d = new debris;
  d->x = x;
  d->y = y;
  d->z = z;
  d->vx = vx;
  d->vy = vy;
  d->vz = vz;
  d->gravity = gravity;
  d->model = model;
  return object_list.list_add(d);
}
