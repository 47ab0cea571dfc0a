/*
 * Carries a shot from the barrel to whatever it hits, and places the camera that watches it. A
 * barrel_launch supplies the starting state; fly_step then moves the object, world_edge turns or
 * ends it at the border, and hit_test searches the path just covered. The caller must therefore
 * save the position before fly_step and pass it to hit_test. Velocities stay undivided by the
 * speed factor and are scaled at each step. Horizontal values are in cells and heights in steps,
 * yscale to a cell, so formulas mixing them must convert.
 */
#include "weapons/flight.h"

#include <cmath>
#include <cstdlib>

#include "assets/models.h"
#include "core/random.h"
#include "land/land.h"
#include "render/camera.h"
#include "render/view.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "sound/sound.h"
#include "tanks/tank.h"

namespace {
constexpr float LAUNCH_LIFT = BARREL_LIFT;
constexpr fixed BARREL_LENGTH = 4 * FIXED_ONE;
constexpr double MAX_THROW = 5.0;  // cells per frame at full power

constexpr fixed cells(double v) { return static_cast<fixed>(v * 65536.0); }

fixed rounded(double v) { return saturate_fixed(std::round(v)); }

// One cell, in height steps as a fixed.
int64_t cell_height() { return int64_t{yscale} * FIXED_ONE; }

// Far enough outside the field that nothing there can be hit: the widest
// reach, an active shield, is 10 cells around a tank on the field.
constexpr fixed WALK_MARGIN = 16 * FIXED_ONE;
bool beyond_reach(fixed x, fixed z) {
  return x < -WALK_MARGIN || z < -WALK_MARGIN || x > 256 * FIXED_ONE + WALK_MARGIN ||
         z > 256 * FIXED_ONE + WALK_MARGIN;
}

// The cell offsets the walk looks at around each point, in (x, z).
constexpr int AROUND[5][2] = {{0, 1}, {-1, 0}, {0, 0}, {1, 0}, {0, -1}};

// A random point on the tank: +-1.5 cells across, 0..2 cells up.
void land_on_tank(const tank_type& t, fixed ground, fixed& px, fixed& py, fixed& pz) {
  px = t.x - cells(1.5) + game_rand() % cells(3.0);
  pz = t.z - cells(1.5) + game_rand() % cells(3.0);
  py = ground + game_rand() % cells(2.0);
}

void flash_shield(tank_type& t) {
  // Silent while the flash is still at its full 6, so repeated hits within that time do not stack
  // the sound.
  if (t.shield_flash != 6) sound.play_sample(SAMPLE_SHIELD1);
  t.shield_flash = 6;
}

// Within `reach` cells of the tank: each of x and z strictly, and the
// distance with the height scaled to cells.
bool within(const tank_type& t, fixed ground, fixed px, fixed py, fixed pz, double reach) {
  // Converted to double before subtracting, so points far apart cannot overflow.
  const double dx = (static_cast<double>(px) - t.x) / 65536.0;
  const double dz = (static_cast<double>(pz) - t.z) / 65536.0;
  if (std::fabs(dx) >= reach || std::fabs(dz) >= reach) return false;
  const double dy = (static_cast<double>(ground) - py) / 65536.0 / yscale;
  return std::sqrt(dx * dx + dy * dy + dz * dz) < reach;
}

// The tank tests at one point of the walk: HIT_TANK or HIT_NONE.
int hit_tanks(const weapon_type& o, fixed& px, fixed& py, fixed& pz) {
  // The first tank in list order that matches takes the hit. The shooter is skipped, since the
  // walk begins close to its own barrel.
  for (int32_t i = 0; i < tank_list.count; i++) {
    if (i == tank_list.current) continue;
    tank_type& t = tank_list.tanks[i];
    const fixed ground = land.ground_height(t.x, t.z);
    if (t.shield == SHIELD_STRONG) {
      // cell_height is 64 bits wide, which keeps this sum from overflowing on high ground.
      if (py < ground + 5 * cell_height() && within(t, ground, px, py, pz, 5.0)) {
        land_on_tank(t, ground, px, py, pz);
        flash_shield(t);
        return HIT_TANK;
      }
    } else if (t.shield == SHIELD_ACTIVE && !(o.shield_piercing & 1)) {
      if (py < ground + 10 * cell_height() && within(t, ground, px, py, pz, 10.0)) {
        flash_shield(t);
        // Unlike a strong shield, an active one leaves the contact point where the walk met it
        // instead of moving it onto the tank.
        guard_add(t, px, py, pz);
        return HIT_TANK;
      }
    } else if (py < int64_t{ground} + 2 * int64_t{object_table[OBJ_T_BASE].height} &&
               std::abs(int64_t{px} - t.x) < cells(3.0) && std::abs(int64_t{pz} - t.z) < cells(3.0)) {
      land_on_tank(t, ground, px, py, pz);
      return HIT_TANK;
    }
  }
  return HIT_NONE;
}
}  // namespace

fixed standard_gravity() { return saturate_fixed(-static_cast<double>(cell_height()) / 15); }

barrel_launch launch_from_barrel(const tank_type& t, float power) {
  barrel_launch l{};
  const float h = t.heading;
  // Even a level barrel on level ground throws upwards: e = -0.0349, so at full power vy is about
  // 5 * 0.0349 = 0.17 cells per frame.
  const float e = t.elevation - LAUNCH_LIFT - t.pitch;  // negative = upwards
  const double J = rounded(std::sin(h) * std::cos(e) * 65536.0);
  const double O = rounded(std::cos(h) * std::cos(e) * 65536.0);
  const double S = rounded(std::sin(e) * 65536.0 * yscale);
  const double throw_speed = MAX_THROW * power;
  // Driving speed is added to the horizontal parts only; vy depends on power and angle alone.
  l.vx = rounded(-J * (throw_speed + t.drive_speed));
  l.vz = rounded(O * (throw_speed + t.drive_speed));
  l.vy = rounded(-S * throw_speed);

  fixed tx = BARREL_LENGTH, ty = 0, tz = 0;
  // The order matters: the barrel turns about its root, is then raised to the pivot, and the whole
  // turns with the hull. ty is in cells until yscale is applied below.
  rotate_vector(tx, ty, tz, 0, 0, -t.elevation);
  ty += BARREL_PIVOT_UP;
  rotate_vector(tx, ty, tz, t.roll, hull_yaw(t), t.pitch);
  l.x = add_saturated(t.x, tx);
  l.z = add_saturated(t.z, tz);
  l.y = add_saturated(land.ground_height(t.x, t.z), int64_t{ty} * yscale);
  l.gravity = standard_gravity();
  l.pitch = e;
  l.heading = h;
  l.follow = t.bomb_view == 1 ? 1 : 0;
  return l;
}

void fly_step(weapon_type& o, fixed vx, fixed& vy, fixed vz, fixed gravity) {
  o.x = add_saturated(o.x, per_frame(vx));
  o.z = add_saturated(o.z, per_frame(vz));
  // The height moves with the old vy before gravity changes it; swapping the two would lower every
  // arc.
  o.y = add_saturated(o.y, per_frame(vy));
  vy = add_saturated(vy, per_frame(gravity));
}

// Does not put the object back on the field. After a turn it may stay outside for some frames, so
// callers must accept positions beyond the edge.
int world_edge(weapon_type& o, fixed& vx, fixed& vz) {
  const bool out_x = off_field(o.x), out_z = off_field(o.z);
  if (!out_x && !out_z) return 1;
  if (settings.walls_bounce != 1) return -1;
  // Only a velocity that still points outwards turns: one turned last
  // frame is on its way back in.
  bool turned = false;
  if (out_x && ((o.x < 0 && vx < 0) || (o.x > 0 && vx > 0))) {
    // INT32_MIN has no positive counterpart, so it becomes INT32_MAX.
    vx = vx == INT32_MIN ? INT32_MAX : -vx;
    turned = true;
  }
  if (out_z && ((o.z < 0 && vz < 0) || (o.z > 0 && vz > 0))) {
    vz = vz == INT32_MIN ? INT32_MAX : -vz;
    turned = true;
  }
  // The inverse of the launch, where vx follows -sin h and vz follows cos h: a shot leaving at x <
  // 0 with heading PI/2 comes back with -PI/2.
  if (turned) o.heading = std::atan2(-static_cast<float>(vx), static_cast<float>(vz));
  return 1;
}

int hit_test(weapon_type& o, fixed& px, fixed& py, fixed& pz) {
  // Tests the end point before the walk starts, so a ground hit leaves px, py and pz as the caller
  // passed them.
  if (o.y < land.ground_height(o.x, o.z)) return HIT_GROUND;
  const int64_t dx = int64_t{o.x} - px, dy = int64_t{o.y} - py, dz = int64_t{o.z} - pz;
  // One step per whole cell of the longer horizontal distance: 3.5 cells give n = 3 and steps of
  // about 1.17 cells. Steps stay under two cells, and the neighbours in AROUND cover the gaps. A
  // vertical fall still gets one step.
  int64_t n = std::max(std::llabs(dx), std::llabs(dz)) >> 16;
  if (n < 1) n = 1;
  const int64_t sx = dx / n, sy = dy / n, sz = dz / n;
  // Each step tests its starting point, so the end position itself is not checked against objects
  // or tanks here.
  for (int64_t k = 0; k < n; k++) {
    if (beyond_reach(px, pz)) break;  // nothing out there to hit
    for (const auto& a : AROUND) {
      // The shift rounds down, so a point at -0.5 cells falls in column -1 and is rejected instead
      // of counting as column 0.
      const int32_t col = (px >> 16) + a[0], row = (pz >> 16) + a[1];
      if (col < 0 || col >= LAND_SIZE || row < 0 || row >= LAND_SIZE) continue;
      if (land.object[row * LAND_SIZE + col] == NO_OBJECT) continue;
      const fixed ax = px + a[0] * FIXED_ONE, az = pz + a[1] * FIXED_ONE;
      if (py < land.top_height(ax, az)) {
        // The contact moves to the neighbouring point that was blocked; py keeps the height of the
        // walk.
        px = ax;
        pz = az;
        return HIT_OBJECT;
      }
    }
    // Runs after the landscape test, so an object wins over a tank at the same point.
    if (hit_tanks(o, px, py, pz) == HIT_TANK) return HIT_TANK;
    px = add_saturated(px, sx);
    py = add_saturated(py, sy);
    pz = add_saturated(pz, sz);
  }
  return HIT_NONE;
}

// Rising is negative, as in the launch pitch, but given as a full-turn angle: 45 degrees up yields
// 7 PI/4 and 45 degrees down PI/4. The squares are formed in double because 32-bit products would
// overflow.
float flight_pitch(fixed vx, fixed vy, fixed vz) {
  const double up = static_cast<double>(vy) / 65536.0 / yscale;
  const double across = std::sqrt(static_cast<double>(vx) * vx + static_cast<double>(vz) * vz) / 65536.0;
  return static_cast<float>(std::atan2(up, -across) + 3.14159256);
}

// Taken from the shared frame counter, so bodies drawn in the same frame have the same spin.
float flight_spin() { return static_cast<float>(frame_count * 3.14159256 / 15 / speed); }

void place_camera(fixed x, fixed y, fixed z, double up, double back, float yaw, float pitch, float roll) {
  land.set_camera(x, z, y);
  camera_type& cam = land.camera;
  cam.m[9] = 0;
  cam.m[10] = cells(up);
  cam.m[11] = cells(-back);
  cam.yaw = yaw;
  cam.pitch = pitch;
  cam.roll = roll;
}

void follow_camera(const weapon_type& o, fixed vx, fixed vy, fixed vz) {
  // Uses the same per-frame scaling as fly_step, without which the camera would run ahead or lag
  // at speeds other than 1.
  place_camera(add_saturated(o.x, per_frame(vx)), add_saturated(o.y, per_frame(vy)),
               add_saturated(o.z, per_frame(vz)), 1.5, 6.0, o.heading, o.pitch, 0);
}
