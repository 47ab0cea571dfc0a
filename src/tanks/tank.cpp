/*
 * Keeps the tank records in one heap array and sets them up for play. alloc_tanks builds the
 * array, shuffle_tanks reorders it and place_tanks gives each tank a spot, a heading and a tilt,
 * in that order. The tilt functions sample the ground around a tank through ground_at and turn
 * height differences into angles with slope. An empty list is a valid state, which the loops and
 * current_tank accept.
 */
#include "tanks/tank.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "assets/models.h"
#include "core/random.h"
#include "land/land.h"
#include "render/camera.h"
#include "render/hud.h"
#include "render/view.h"
#include "shell/settings.h"

// A replacement must return memory that std::free accepts, or null, because alloc_tanks and the
// destructor release the array with std::free.
void* (*tank_alloc)(size_t bytes) = std::malloc;

namespace {
// Spots form a 16 by 16 grid with 16 cells between neighbours; place_tanks draws only from 1 to 14
// on each axis, which leaves out the border and gives 196 spots.
constexpr int SPOTS = 16;
constexpr int SPOT_RETRIES = 10000;
constexpr int GUARD_TTL = 10;

// Ground height `dist` cells from the tank along (dx, dz); the offsets are
// taken to fixed and truncated before they are added.
fixed ground_at(const tank_type& t, float dx, float dz) {
  return land.ground_height(t.x + static_cast<fixed>(dx * 65536.0f), t.z + static_cast<fixed>(dz * 65536.0f));
}

float slope(fixed ahead, fixed behind, float base_cells) {
  return std::atan2(static_cast<float>(ahead - behind) / 65536.0f, base_cells * static_cast<float>(yscale));
}
}  // namespace

tank_list_type::~tank_list_type() { std::free(tanks); }

void tank_create(tank_type& t) {
  // Zeroes the whole record first, so only fields that start at something other than 0 need a line
  // below.
  t = tank_type{};
  t.bomb_view = 1;
  t.view_pitch = 0.3926991f;
  t.x = t.z = 15 * FIXED_ONE;
  t.health = 100.0f;
  t.cow_mode = -1;
  t.mexican = -1;
  t.screen_x = t.screen_y = -1;
  t.ammo[WEAPON_CANNON] = -1;
  t.ammo[WEAPON_CLUSTERS] = t.ammo[WEAPON_MOLES] = t.ammo[WEAPON_FLAME] = t.ammo[WEAPON_DABOMBS] = 1;
  t.fuel = 50.0f;
  t.view_outside = -1;
  t.shot_state = -1;
  t.shield = SHIELD_NORMAL;
  t.engine = ENGINE_STANDARD;
  t.owned_shields = 1;
  t.owned_engines = 1;
  t.cam_y = 5 * FIXED_ONE;
  t.cam_z = -20 * FIXED_ONE;
  std::strcpy(t.name, "<Put Tank name here>");
}

// Clears what belongs to one round. Position, ammo, fuel, equipment, name and the running totals
// of kills and damage are kept.
void tank_reset_round(tank_type& t) {
  t.heading = 0;
  t.elevation = 0;
  t.pitch = t.roll = 0;
  t.health = 100.0f;
  t.pending_damage = 0;
  t.cow_mode = -1;
  t.wreck_timer = 0;
  t.shot_state = -1;
  t.round_kills = 0;
  t.round_damage = 0;
  t.drive_speed = 0;
  t.turn_rate = 0;
  t.elevation_rate = 0;
  t.weapon = 0;
  t.power = 0;
  t.recoil = 0;
  t.firing = 0;
  t.flame_emitted = 0;
  t.laser_emitted = 0;
}

void tank_set_name(tank_type& t, const char* text) {
  // strncpy writes no terminator when the text has 20 characters or more, so the last byte is set
  // by hand.
  std::strncpy(t.name, text, NAME_CHARS);
  t.name[NAME_CHARS] = '\0';
}

void toggle_cow(tank_type& t) {
  toggle(t.cow_mode);
  if (t.cow_mode == 1) hud_message((std::string(t.name) + " goes camouflage").c_str(), 0);
}

void toggle_mexican(tank_type& t) {
  toggle(t.mexican);
  if (t.mexican == 1) hud_message((std::string(t.name) + " goes Mexican").c_str(), 0);
}

void toggle_view(tank_type& t, console_type& con) {
  toggle(t.view_outside);
  if (con.verbose == 1)
    con.print(t.view_outside == -1 ? "\tView location now INSIDE" : "\tView location now OUTSIDE", 0);
}

void set_view(tank_type& t, int8_t v) { t.view_outside = v; }

// Compares the ground 4 cells ahead with 4 behind, and 4 to the right with 4 to the left. Higher
// ground ahead gives a positive pitch; higher ground to the right gives a positive roll.
void tank_tilt(tank_type& t) {
  const float s = std::sin(t.heading), c = std::cos(t.heading);
  const fixed ahead = ground_at(t, -4 * s, 4 * c), behind = ground_at(t, 4 * s, -4 * c);
  const fixed right = ground_at(t, 4 * c, 4 * s), left = ground_at(t, -4 * c, -4 * s);
  t.pitch = slope(ahead, behind, 8);
  t.roll = slope(right, left, 8);
}

void tank_screen_pos(tank_type& t) {
  const fixed y = land.ground_height(t.x, t.z) + object_table[OBJ_T_BASE].height;
  fixed right, up, depth;
  active_camera->to_camera(t.x, y, t.z, right, up, depth);
  // A point closer than one cell, or behind the camera, is marked as off screen before any
  // projection is done with its depth.
  if (depth <= FIXED_ONE) {
    t.screen_x = t.screen_y = -1;
    return;
  }
  t.screen_x = screen_x_of(right, depth);
  t.screen_y = screen_y_of(up, depth);
}

void tank_smooth_tilt(tank_type& t) {
  const float s = std::sin(t.heading), c = std::cos(t.heading);
  const float over6 = slope(ground_at(t, -6 * s, 6 * c), ground_at(t, 6 * s, -6 * c), 12);
  const float over5 = slope(ground_at(t, -5 * s, 5 * c), ground_at(t, 5 * s, -5 * c), 10);
  // The old pitch counts for one third, so a sudden change is spread over frames: on level ground
  // 0.3 becomes 0.1, then 0.033. The roll is not smoothed.
  t.pitch = (over6 + over5 + t.pitch) / 3;
  t.roll = slope(ground_at(t, 4 * c, 4 * s), ground_at(t, -4 * c, -4 * s), 8);
}

void guard_add(tank_type& t, fixed x, fixed y, fixed z) {
  // Once the list is full, further hits are dropped and the older ones stay.
  if (t.guard_hit_count >= GUARD_HITS) return;
  const int i = t.guard_hit_count++;
  t.guard_hit_x[i] = x;
  t.guard_hit_y[i] = y;
  t.guard_hit_z[i] = z;
  t.guard_hit_ttl[i] = GUARD_TTL;
}

int tank_list_type::alloc_tanks(int32_t n) {
  // The list is emptied before the new array is requested, so after a failure current_tank returns
  // null instead of pointing into freed memory. The count is set last, when the records are filled
  // in.
  std::free(tanks);
  tanks = nullptr;
  count = 0;
  current = 0;
  if (n <= 0) return 1;
  tanks = static_cast<tank_type*>(tank_alloc(sizeof(tank_type) * static_cast<size_t>(n)));
  if (!tanks) {
    console.print("\tFailed getting memory for tanks", 1);
    return -1;
  }
  for (int32_t i = 0; i < n; i++) {
    tank_create(tanks[i]);
    tank_set_name(tanks[i], "yabba");
  }
  count = n;
  return 1;
}

void tank_list_type::reset_tanks() {
  for (int32_t i = 0; i < count; i++) tank_reset_round(tanks[i]);
  current = 0;
  ai_reset(ai);
}

void tank_list_type::shuffle_tanks() {
  if (count <= 0) return;
  // Works from a copy, since slots are overwritten while others are still to be read. Draws repeat
  // until an unused record comes up, and one is left for each slot.
  const std::vector<tank_type> aside(tanks, tanks + count);
  std::vector<bool> taken(static_cast<size_t>(count), false);
  for (int32_t slot = 0; slot < count; slot++) {
    int32_t from;
    do from = game_rand() % count;
    while (taken[from]);
    taken[from] = true;
    tanks[slot] = aside[from];
  }
}

void tank_list_type::place_tanks() {
  bool used[SPOTS][SPOTS] = {};
  for (int32_t i = 0; i < count; i++) {
    tank_type& t = tanks[i];
    // b is the column and a the row, so positions run from 16 to 224 cells, inside the field
    // limits that the controls enforce.
    int b = 1 + game_rand() % 14;
    int a = 1 + game_rand() % 14;
    // With every spot taken the last one drawn is shared.
    for (int retry = 0; used[a][b] && retry < SPOT_RETRIES; retry++) {
      b = 1 + game_rand() % 14;
      a = 1 + game_rand() % 14;
    }
    t.x = 16 * b * FIXED_ONE;
    t.z = 16 * a * FIXED_ONE;
    t.heading = static_cast<float>(game_rand() % 6280) / 1000.0f;
    t.elevation = t.pitch = t.roll = 0;
    // The pad is levelled before tank_tilt, which reads the ground heights. Row spot 2 and column
    // spot 3 give cell 32 * 256 + 48 = 8240.
    land.flatten_pad(16 * a * 256 + 16 * b);
    used[a][b] = true;
    tank_tilt(t);
  }
}

int32_t tank_list_type::tank_at(int32_t cell) const {
  for (int32_t i = 0; i < count; i++) {
    if (i == current) continue;
    if ((tanks[i].z >> 16) * 256 + (tanks[i].x >> 16) == cell) return i;
  }
  return -1;
}

