// The computer player: one controller serves every computer tank. It plays
// through the bound action keys, exactly as a person presses them, and
// through console lines ("next_weap", "view out", "view in").
#pragma once
#include <cstdint>

#include "core/fixed.h"

struct ai_type {
  int32_t target = 0;
  float angle_prec = 0.19634954f;
  float power = 1.0f;
  fixed dest_x = 0, dest_z = 0;
  int32_t driving = 0;
  int32_t stall_frames = 0;
  float vangle = 0;
  int32_t vangle_frames = 0;
  float dir = 0;
  uint8_t chosen = 0;
  uint8_t dir_set = 0;
  uint8_t weap_set = 0;
  int32_t weap = 0;
  uint8_t vangle_set = 0;
  uint8_t firing = 1;
  uint8_t positioned = 0;
  int32_t back_frames = 0;
  int32_t stalls = 0;
  int32_t back_stall_frames = 0;
  uint8_t turning = 0;
  int32_t moves = 0;
  int32_t repeats = 0;
  // The tank's power when the fire key was last pressed, -1 before the
  // first press: a charge that stops growing lets the key go.
  float fire_power_seen = -1.0f;
};

extern ai_type ai;

// Weapons the general rule's rotation never picks, by weapon id.
extern const uint8_t AI_SKIP_WEAPONS[14];

struct sight_profile {
  float distance;
  float object_fraction;
  float terrain_fraction;
};

struct simulated_shot {
  int32_t hits;   // object contacts
  int32_t below;  // steps spent under the ground
};

void ai_reset(ai_type& a);
// One frame of control for the current tank, when it is a computer's.
void ai_think(ai_type& a);
void ai_choose(ai_type& a);
void ai_drive(ai_type& a);
// Ends a drive; the controls also call it when they clamp the tank at the
// map border.
void ai_stop_drive(ai_type& a);
// Lets every bound action go: at the start of each controller frame and at
// the end of the controls' frame, so no key leaks into the console or menus.
void ai_release_actions();

sight_profile ai_sight_profile(const ai_type& a);
simulated_shot ai_simulate_shot(const ai_type& a, fixed x0, fixed z0, float bearing, float elevation,
                                float power, float range);
float ai_shot_score(const ai_type& a, int32_t i);
bool ai_object_near(int32_t cell_x, int32_t cell_z);

// Most steps a simulated shot takes at the given speed, so a degenerate
// launch (no horizontal motion left after truncation) still returns.
int64_t ai_step_cap(float game_speed);

// Between rounds: the shopping of an all-computer team.
void ai_buy(int32_t team);
