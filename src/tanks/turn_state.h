// The turn and round state, and starting a new game.
#pragma once
#include <cstdint>

struct turn_state_type {
  int32_t winner = -1;  // team that won the last round, -1 = nobody
  int8_t controls_on = 1;
  int8_t weight_limit = 1;  // 1 = the shop enforces the tank weight limit
  int32_t round = 0;
  int8_t turn_over = 0;
  float time_left = 0;
  int8_t timer_running = 0;
};

extern turn_state_type turn_state;

inline constexpr float TURN_TIME = 600.0f;

// Whether anything of a shot still moves: the turn waits for it to settle.
bool objects_active();

// A new landscape with n fresh tanks in random order on their pads; the
// first turn is tank 0's.
void new_game(int32_t n);
