// Tanks, teams and the tank list: the records, creating and resetting a
// tank, placing the tanks on the landscape, tilting them to the ground and
// drawing them from their parts.
#pragma once
#include <cstddef>
#include <cstdint>

#include "console/console.h"
#include "core/fixed.h"
#include "weapons/weapons.h"

inline constexpr int AMMO_SLOTS = NUM_WEAPONS;  // one per weapon id
inline constexpr int NUM_TEAMS = 10;
inline constexpr int GUARD_HITS = 20;
inline constexpr int NAME_CHARS = 20;

inline constexpr int32_t POD_MISSLE = 1;
inline constexpr int32_t POD_LASER = 2;
inline constexpr int32_t SHIELD_NORMAL = 1;
inline constexpr int32_t SHIELD_STRONG = 2;
inline constexpr int32_t SHIELD_ACTIVE = 4;
inline constexpr int32_t ENGINE_STANDARD = 1;
inline constexpr int32_t ENGINE_MULE = 2;
inline constexpr int32_t ENGINE_TURBO = 4;

// The barrel's pivot above the ground, 2.5333 cells: where the barrel is
// drawn and where the eye sits in the view from inside.
inline constexpr fixed BARREL_PIVOT_UP = 166024;

struct tank_type {
  int8_t bomb_view;
  float heading;    // [0, 2pi); the tank faces (-sin, cos) in (x, z)
  float elevation;  // barrel, [-pi/4, pi/8]; negative = raised
  float view_yaw;
  float view_pitch;
  fixed x, z;
  float pitch, roll;
  float health;
  float pending_damage;
  int8_t cow_mode;
  int8_t mexican;
  int32_t wreck_timer;
  int32_t screen_x, screen_y;  // -1, -1 when behind the camera
  int8_t on_screen;
  int32_t ammo[AMMO_SLOTS];  // -1 = unlimited
  float fuel;
  int8_t view_outside;  // +1 chase view, -1 barrel view
  int8_t shot_state;
  int32_t kills;
  int32_t round_kills;
  int32_t damage;
  int32_t round_damage;
  float drive_speed;
  float turn_rate;
  float elevation_rate;
  int8_t weapon;
  float power;
  int8_t computer;
  int32_t team;
  fixed recoil;
  int32_t pods;
  int32_t shield;
  int32_t engine;
  int32_t shield_flash;
  fixed guard_hit_x[GUARD_HITS], guard_hit_y[GUARD_HITS], guard_hit_z[GUARD_HITS];
  int32_t guard_hit_ttl[GUARD_HITS];
  int32_t guard_hit_count;
  float guard_spin[3];
  int32_t owned_shields;
  int32_t owned_pods;
  int32_t owned_engines;
  fixed cam_x, cam_y, cam_z;  // outside camera: right, up, forward
  int8_t firing;
  char name[NAME_CHARS + 1];
  int32_t tick_index;
  int32_t flame_emitted;
  int32_t laser_emitted;
};

struct team_type {
  int32_t money;
  int32_t arsenal[AMMO_SLOTS];
  int8_t in_use;
};

struct tank_list_type {
  tank_type* tanks = nullptr;
  int32_t current = 0;
  int32_t count = 0;

  tank_list_type() = default;
  ~tank_list_type();
  tank_list_type(const tank_list_type&) = delete;
  tank_list_type& operator=(const tank_list_type&) = delete;

  // Frees the old array and creates n tanks named "yabba": 1, or -1 with a
  // console message and no tanks when the memory cannot be had.
  int alloc_tanks(int32_t n);
  void reset_tanks();
  void shuffle_tanks();
  void place_tanks();
  // The first tank other than the current one standing on cell
  // (row * 256 + column), or -1.
  int32_t tank_at(int32_t cell) const;
  // Once a frame: controls of the current tank, then every tank drawn.
  // `following`: a projectile has the camera; `in_flight`: a projectile is
  // in the air.
  void update_tanks(bool following = false, bool in_flight = false);
  tank_type* current_tank() { return count > 0 ? &tanks[current] : nullptr; }
};

extern tank_list_type tank_list;
extern team_type teams[NUM_TEAMS];
// Turn order: the team that had the last turn, and each team's last tank.
extern int32_t turn_team;
extern int32_t team_last_tank[NUM_TEAMS];

// How the tank array is allocated; tests swap it to make allocation fail.
extern void* (*tank_alloc)(size_t bytes);

// The hull's models face along their x axis: their yaw for the tank's heading.
inline float hull_yaw(const tank_type& t) { return -t.heading - 1.57079628f; }

void tank_create(tank_type& t);
void tank_reset_round(tank_type& t);
void tank_set_name(tank_type& t, const char* text);
void toggle_cow(tank_type& t);
void toggle_mexican(tank_type& t);
// Prints the new place in verbose mode.
void toggle_view(tank_type& t, console_type& con = console);
void set_view(tank_type& t, int8_t v);
void tank_tilt(tank_type& t);
// The current tank's tilt, each frame: the pitch from two wider bases,
// averaged with the last frame's.
void tank_smooth_tilt(tank_type& t);
void tank_screen_pos(tank_type& t);
// Appends a point where the active shield stopped a projectile.
void guard_add(tank_type& t, fixed x, fixed y, fixed z);

// Draws a tank whose cell lies inside the landscape window drawn this
// frame, and marks it on screen.
void draw_tank(tank_type& t, bool in_flight);
// A tank from its parts (or as a cow), with its hat; `in_flight` hides the
// pod missiles while the tank's own missile flies.
void draw_tank_body(const tank_type& t, bool in_flight);
// The strong-shield flash and the active-shield guard.
void draw_tank_shields(tank_type& t);
