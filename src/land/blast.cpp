/*
 * Applies one explosion to the landscape and the tanks. A first pass over the cells around the
 * centre throws objects, digs and scorches; a second turns ground at height 0 into water. Tanks
 * are measured last, so their distance is taken from the ground as the crater left it. The two
 * blast modifiers are read at the start and reset at the end, so they must be set anew before each
 * blast they should affect.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "assets/models.h"
#include "land/land.h"
#include "render/frame.h"
#include "render/hud.h"
#include "render/view.h"
#include "shell/settings.h"
#include "sound/sound.h"
#include "tanks/tank.h"
#include "weapons/explosion.h"
#include "weapons/flight.h"

namespace {
constexpr float PI = 3.14159265f;
constexpr uint8_t MODIFIER_OFF = 0xFF;
constexpr fixed THROW_LIFT = 327680;  // thrown objects start 5 height steps up

// What a thrown object leaves standing: trees lose their tops.
struct thrown {
  int32_t model;
  uint8_t left;
};

// The mask drops OBJECT_STANDING to get the model index. Anything but the two trees flies off
// whole and leaves its cell empty.
thrown throw_of(uint8_t value) {
  switch (value & 0x7F) {
    case OBJ_TREE: return {OBJ_TR1TOP, OBJECT_STANDING | OBJ_TR1NOTOP};
    case OBJ_TREE2: return {OBJ_TR2TOP, OBJECT_STANDING | OBJ_TR2NOTOP};
    default: return {value & 0x7F, NO_OBJECT};
  }
}

// A cosine bowl, deepest at the centre and 0 at distance r. With r = 10 and a yscale of 4 it digs
// 20 steps at s = 0 and 14 at s = 5.
int32_t crater_depth(int32_t r, double s) {
  const double depth = std::trunc(r * std::cos(PI * (s / r) / 2) * yscale / 2);
  return static_cast<int32_t>(std::clamp(depth, 0.0, 255.0));
}

// Only adds to pending_damage; health itself is not changed here, so several blasts can add up
// before it is.
void damage_tanks(fixed x, fixed y, fixed z, int32_t r, float damage) {
  for (int32_t i = 0; i < tank_list.count; i++) {
    tank_type& t = tank_list.tanks[i];
    if (!(t.health > 0)) continue;
    const double ddx = (static_cast<double>(t.x) - x) / 65536.0;
    const double ddz = (static_cast<double>(t.z) - z) / 65536.0;
    const double top = static_cast<double>(land.ground_height(t.x, t.z)) + object_table[OBJ_T_BASE].height;
    // Dividing by yscale turns height steps into cells, the unit of the other two distances.
    const double ddy = (top - y) / 65536.0 / yscale;
    const double d = std::sqrt(ddx * ddx + ddy * ddy + ddz * ddz);
    const double reach = 2.0 * r;
    if (!(d <= reach)) continue;  // out of reach: no damage, no line, no flash
    // Falls off linearly to 0 at twice the radius. With r = 10, damage 50 and d = 5 this is 15 /
    // 20 * 50 = 37.5; a strong shield halves it to 18.75, and the floor leaves 18.
    double dmg = (reach - d) / reach * damage;
    if (t.shield == SHIELD_STRONG) dmg /= 2;
    dmg = std::floor(dmg);
    t.pending_damage += static_cast<float>(dmg);
    // After the floor this means 2 or more: a loss of 1 still counts but is not announced.
    if (!(dmg > 1.0)) continue;
    const bool would_die = t.health - t.pending_damage < 1.0f;
    std::string line = t.name;
    if (would_die) line += " would have";
    line += " lost ";
    // The cap keeps the conversion to long long in range for huge damage values.
    line += std::to_string(static_cast<long long>(std::min(dmg, 1e18)));
    if (i == tank_list.current) line += " due to skills";
    hud_message(line.c_str(), 1);
    if (would_die) {
      hud_message("(If he had that much)", 0);
    } else if (t.shield == SHIELD_STRONG) {
      if (t.shield_flash != 6) sound.play_sample(SAMPLE_SHIELD1);
      t.shield_flash = 6;
    }
  }
}
}  // namespace

void land_type::blast_land(fixed x, fixed y, fixed z, int32_t radius, float damage, float direction) {
  const int64_t cx = x >> 16, cz = z >> 16;
  // At least 1, because the crater depth and the damage both divide by it.
  const int64_t r = std::max(radius, 1);
  const int64_t r2 = r * r;
  const int64_t K = yscale;
  const bool digs = no_crater == MODIFIER_OFF;
  const bool scorches_only = !digs && scorch == 1;
  const bool aimed = direction != -1.0f;
  // The square of cells around the centre, clipped to the map.
  const int64_t row0 = std::max(cz - r, int64_t{0}), row1 = std::min(cz + r - 1, int64_t{LAND_SIZE - 1});
  const int64_t col0 = std::max(cx - r, int64_t{0}), col1 = std::min(cx + r - 1, int64_t{LAND_SIZE - 1});

  for (int64_t row = row0; row <= row1; row++) {
    const int64_t i = row - cz;
    for (int64_t col = col0; col <= col1; col++) {
      const int64_t j = col - cx;
      const int32_t c = static_cast<int32_t>(row * LAND_SIZE + col);
      const fixed g = fixed{height[c]} << 16;
      // Whole division drops small differences: with a yscale of 4, 3 steps count as level and 9
      // steps as 2 cells.
      const int64_t dh = ((y >> 16) - (g >> 16)) / K;
      const int64_t d2 = i * i + j * j;
      const int64_t dist2 = d2 + dh * dh;
      // Objects fly only within the blast's reach in height too: a blast
      // high above the trees leaves them standing.
      if (dist2 < r2 && object[c] != NO_OBJECT) {
        const thrown t = throw_of(object[c]);
        object[c] = t.left;
        if (t.model < NUM_OBJECTS) {
          // Held to 1 so that the centre cell, at distance 0, does not divide by zero.
          const double dist = std::max(std::sqrt(static_cast<double>(dist2)), 1.0);
          fixed vx, vy, vz;
          // Debris velocities are per frame before the speed factor: the
          // piece divides them as it moves.
          if (dist < 5.0 && aimed) {
            vx = saturate_fixed(std::sin(direction) * 65536.0 * 3);
            vz = saturate_fixed(std::cos(direction) * 65536.0 * 3);
            vy = saturate_fixed(static_cast<double>(K) * 131072);
          } else {
            // Away from the centre, at most one cell per frame sideways: j = 3, i = 4 on level
            // ground gives 0.6 and 0.8.
            vx = saturate_fixed(j * 65536.0 / dist);
            vz = saturate_fixed(i * 65536.0 / dist);
            vy = saturate_fixed(static_cast<double>(K) * 65536);
          }
          // `g` was read before this cell is dug, so the piece starts from the old surface.
          spawn_debris(t.model, add_saturated(x, j * FIXED_ONE), g + THROW_LIFT, add_saturated(z, i * FIXED_ONE), vx,
                       vy, vz, standard_gravity());
        }
      }
      if (digs) {
        if (dist2 < r2) {
          texture[c] = TILE_SCORCHED;
          const int32_t dig = crater_depth(static_cast<int32_t>(r), std::sqrt(static_cast<double>(dist2)));
          // Stops at 0; a plain subtraction would wrap the byte round to a high peak.
          height[c] = dig < height[c] ? static_cast<uint8_t>(height[c] - dig) : 0;
        } else if ((i + 1) * (i + 1) + (j + 1) * (j + 1) + dh * dh < r2) {
          texture[c] = TILE_SCORCHED;  // the rim
        }
      } else if (scorches_only && dist2 < r2) {
        texture[c] = TILE_SCORCHED;
      }
    }
  }

  // Crater floors at height 0 fill with water; the test reads the corners to
  // the right and below, so the last row and column have none.
  for (int64_t row = row0; row <= std::min(row1, int64_t{LAND_SIZE - 2}); row++)
    for (int64_t col = col0; col <= std::min(col1, int64_t{LAND_SIZE - 2}); col++) {
      // Needs the finished crater: a cell's right and lower corners are dug after the cell itself.
      const int32_t c = static_cast<int32_t>(row * LAND_SIZE + col);
      if (height[c] == 0 && height[c + 1] == 0 && height[c + 256] == 0 && height[c + 257] == 0)
        texture[c] = TILE_WATER;
    }

  damage_tanks(x, y, z, static_cast<int32_t>(r), damage);
  no_crater = MODIFIER_OFF;
  scorch = MODIFIER_OFF;
}
