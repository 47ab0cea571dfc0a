#include "land/land.h"
#include "tanks/tank.h"
#include "tanks/turn_state.h"
#include "weapons/object_list.h"

void new_game(int32_t n) {
  // The computer player's reset joins here, before the new landscape.
  land.generate_land();
  object_list.list_clear();
  tank_list.alloc_tanks(n);
  tank_list.shuffle_tanks();
  tank_list.place_tanks();
  turn_state.time_left = TURN_TIME;
  turn_state.timer_running = 1;
  turn_state.round = 0;
}
