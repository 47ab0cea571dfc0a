#include "land/land.h"
#include "render/hud.h"
#include "tanks/tank.h"
#include "tanks/turn_state.h"

void new_game(int32_t n) {
  // The computer player's reset and the object list's clear join here once
  // they exist: the reset first, the clear after the new landscape.
  land.generate_land();
  tank_list.alloc_tanks(n);
  tank_list.shuffle_tanks();
  tank_list.place_tanks();
  turn_state.time_left = TURN_TIME;
  turn_state.timer_running = 1;
  turn_state.round = 0;
  hud_new_game();
}
