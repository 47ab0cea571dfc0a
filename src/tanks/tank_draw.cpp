/*
 * Draws the tanks, each built from hull parts, pods and shield effects around one pose taken from
 * its position, tilt and ground height. update_tanks runs the current tank's controls, counts down
 * wrecks and hands tanks to draw_tank, which drops those outside the land window. When the camera
 * sits on the current tank, tank_view calls the body and shield functions itself.
 * draw_tank_shields also advances flash, guard hits and spin, so a second call in a frame would
 * speed them up.
 */
#include <algorithm>
#include <cmath>
#include <iterator>
#include <initializer_list>

#include "assets/models.h"
#include "core/random.h"
#include "land/land.h"
#include "render/model_draw.h"
#include "render/view.h"
#include "shell/settings.h"
#include "tanks/controls.h"
#include "tanks/tank.h"

namespace {
constexpr float HALF_PI = 1.57079628f;
constexpr float PI = 3.14159265f;

// Turns cells into 16.16 fixed point, dropping anything finer: cells(1.2) is 78643.
constexpr fixed cells(double v) { return static_cast<fixed>(v * 65536.0); }

// Where the parts sit on the tank: (forward, up, side) in cells.
constexpr fixed TREAD_SIDE = cells(2.0);
constexpr fixed GUARD_UP = cells(1.2), GUARD_SIDE = cells(1.85);
constexpr fixed HULL_UP = cells(1.2);
constexpr fixed TURRET_UP = cells(2.8);
constexpr fixed POD_UP = cells(3.0);
constexpr fixed MISSLE_POD_SIDE = cells(1.95);
constexpr fixed LASER_POD_SIDE = cells(1.5);
// The six missiles of a pod, around its axis.
constexpr float MISSLE_Y[6] = {5, 8, 5, -5, -8, -5};
constexpr float MISSLE_Z[6] = {-0.5f, 0, 0.5f, 0.5f, 0, -0.5f};

constexpr float HAT_SCALE = 1.35f;
constexpr int BUBBLE_FLICKER = 33;  // of 128: frames the bubble is hidden
constexpr fixed GUARD_RADIUS = cells(10.0);
constexpr float GUARD_SPIN_RATE[3] = {0.0698132f, 0.0523599f, 0.0349066f};

// One hull part: the tank's roll turns about its forward axis (the model's
// x), its pitch about the side axis (the model's z).
struct hull_pose {
  fixed x, y, z;
  float a, b, c;
};

hull_pose pose_of(const tank_type& t) {
  return {t.x, land.ground_height(t.x, t.z), t.z, t.roll, hull_yaw(t), t.pitch};
}

// The models' reaches while update_tanks runs (-1: not found yet): the
// models do not change meanwhile, and every tank draws the same ones.
int64_t* known_reach = nullptr;

// Outside update_tanks there is no table, and -1 goes to the draw call as an unknown reach. Inside
// it, the first part to use a model measures it and later ones read the entry.
int64_t reach_of(int model) {
  if (!known_reach) return -1;
  int64_t& r = known_reach[model];
  if (r < 0) r = model_reach(&object_table[model]);
  return r;
}

void part(const hull_pose& p, int model, fixed forward, fixed up, fixed side) {
  draw_object(&object_table[model], p.x, p.y, p.z, p.a, p.b, p.c, 1, 1, 1, forward, up, side, reach_of(model));
}

// A part that turns with the barrel about its own side axis first.
void barrel_part(const hull_pose& p, const tank_type& t, int model, fixed forward, fixed up, fixed side) {
  draw_object_ex(&object_table[model], p.x, p.y, p.z, p.a, p.b, p.c, 1, 1, 1, forward, up, side, 0, 0, -t.elevation,
                 0, 0, 0, reach_of(model));
}
}  // namespace

void draw_tank_body(const tank_type& t, bool in_flight) {
  const hull_pose p = pose_of(t);
  if (t.cow_mode == 1) {
    // The cow stands in for all the hull parts and pods. Its angles go in another order than in
    // part(): pitch, yaw, reversed roll.
    draw_object(&object_table[OBJ_COW1], t.x, p.y, t.z, t.pitch, PI - t.heading, -t.roll, 1, 1, 1, 0, 0, 0);
  } else {
    part(p, OBJ_T_TREAD, 0, 0, TREAD_SIDE);
    part(p, OBJ_T_TREAD, 0, 0, -TREAD_SIDE);
    part(p, OBJ_T_TGUARD, 0, GUARD_UP, GUARD_SIDE);
    part(p, OBJ_T_TGUARD, 0, GUARD_UP, -GUARD_SIDE);
    part(p, OBJ_T_BASE, 0, HULL_UP, 0);
    part(p, OBJ_T_TURRET, 0, TURRET_UP, 0);
    barrel_part(p, t, OBJ_T_BARREL, -t.recoil, BARREL_PIVOT_UP, 0);
    if (t.pods & POD_MISSLE) {
      barrel_part(p, t, OBJ_T_MSLPOD, 0, POD_UP, MISSLE_POD_SIDE);
      barrel_part(p, t, OBJ_T_MSLPOD, 0, POD_UP, -MISSLE_POD_SIDE);
      // While a projectile is in the air, a tank with missiles selected shows empty pods, whatever
      // its ammunition count.
      const bool own_missile_flies = t.weapon == WEAPON_MISSLES && in_flight;
      if (t.ammo[WEAPON_MISSLES] >= 1 && !own_missile_flies)
        for (int i = 0; i < 6; i++) {
          // 8 / 15 puts a missile 0.53 cells above the pod's axis, at 3.53 in all.
          const fixed up = POD_UP + cells(MISSLE_Y[i] / 15.0);
          const fixed side = MISSLE_POD_SIDE + cells(MISSLE_Z[i]);
          barrel_part(p, t, OBJ_MISSLE, 0, up, side);
          barrel_part(p, t, OBJ_MISSLE, 0, up, -side);
        }
    }
    if (t.pods & POD_LASER) {
      for (fixed side : {LASER_POD_SIDE, -LASER_POD_SIDE}) {
        barrel_part(p, t, OBJ_T_LSRPOD, 0, POD_UP, side);
        draw_wire_object_ex(&wire_object_table[WIRE_T_LSRPOD], p.x, p.y, p.z, p.a, p.b, p.c, 1, 1, 1, 0, POD_UP, side,
                            0, 0, -t.elevation);
      }
    }
  }
  if (t.mexican == 1)
    draw_object(&object_table[OBJ_SOMBRERO], t.x, p.y, t.z, 0, PI - t.heading, 0, HAT_SCALE, HAT_SCALE, HAT_SCALE, 0,
                0, 0);
}

void draw_tank_shields(tank_type& t) {
  // Damage not yet settled already counts: 50 health with 49 pending leaves 1, so no shield effect
  // is drawn.
  const bool standing = t.health - t.pending_damage > 1;
  const hull_pose p = pose_of(t);
  const fixed centre_y = p.y + 2 * yscale * FIXED_ONE;
  if (t.shield_flash >= 1 && standing) {
    t.shield_flash--;
    if (t.shield == SHIELD_STRONG && game_rand() % 128 >= BUBBLE_FLICKER)
      draw_wire_object(&wire_object_table[WIRE_SPHERE4], t.x, centre_y, t.z, p.a, p.b, p.c, 5, 4, 5, 0, 0, 0);
  }
  if (t.shield != SHIELD_ACTIVE || !standing) return;
  if (t.guard_hit_count > 0) {
    draw_object(&object_table[OBJ_TRACER], t.guard_hit_x[0], t.guard_hit_y[0], t.guard_hit_z[0], 0, 0, 0, 1, 1, 1,
                0, 0, 0);
    // The hits are a queue, oldest at index 0, and only that one is shown and aged. With more than
    // two waiting it goes after a single frame, whatever time it has left.
    t.guard_hit_ttl[0]--;
    if (t.guard_hit_ttl[0] <= 0 || t.guard_hit_count > 2) {
      for (int i = 1; i < t.guard_hit_count; i++) {
        t.guard_hit_x[i - 1] = t.guard_hit_x[i];
        t.guard_hit_y[i - 1] = t.guard_hit_y[i];
        t.guard_hit_z[i - 1] = t.guard_hit_z[i];
        t.guard_hit_ttl[i - 1] = t.guard_hit_ttl[i];
      }
      t.guard_hit_count--;
    }
    return;
  }
  // Reached only when no hits are queued, so the guard stops spinning while they show. A speed of
  // 2 halves the step per frame.
  for (int k = 0; k < 3; k++) t.guard_spin[k] += GUARD_SPIN_RATE[k] / speed;
  for (int k = 0; k < 4; k++)
    draw_object(&object_table[OBJ_TRACER], t.x, centre_y, t.z, t.guard_spin[0], t.guard_spin[1] + k * HALF_PI,
                t.guard_spin[2], 1, 1, 1, GUARD_RADIUS, 0, 0, reach_of(OBJ_TRACER));
}

void draw_tank(tank_type& t, bool in_flight) {
  const int32_t col = t.x >> 16, row = t.z >> 16;
  // The bounds are exclusive: a tank on an edge column or row is dropped too.
  if (col <= land.window[0] || col >= land.window[1] || row <= land.window[2] || row >= land.window[3]) return;
  t.on_screen = 1;
  draw_tank_body(t, in_flight);
  draw_tank_shields(t);
}

void tank_list_type::update_tanks(bool following, bool in_flight) {
  if (count == 0) {
    console.print("\rNo tanks created", 1);
    return;
  }
  tank_controls(tanks[current]);
  int64_t reaches[NUM_OBJECTS];
  std::fill(std::begin(reaches), std::end(reaches), -1);
  // The table is a local array, so the pointer must be cleared before this function returns; an
  // early return from the loop would leave it dangling.
  known_reach = reaches;
  for (int32_t i = 0; i < count; i++) {
    tank_type& t = tanks[i];
    // A dead tank stays while its wreck timer lasts: at 3 it gets past this test on three more
    // frames.
    if (t.health == 0 && t.wreck_timer <= 0) continue;
    if (t.wreck_timer != 0) t.wreck_timer--;
    tank_screen_pos(t);
    t.on_screen = 0;
    if (i == current && !following) continue;  // tank_view draws it
    draw_tank(t, in_flight);
  }
  known_reach = nullptr;
}
