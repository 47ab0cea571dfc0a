/*
 * Starts a new game; the land is generated before the tanks are placed, because placing them
 * flattens pads in it.
 */
#include "ai/ai.h"
#include "land/land.h"
#include "render/hud.h"
#include "tanks/tank.h"
#include "tanks/turn_state.h"
#include "weapons/object_list.h"

void new_game(int32_t n) {
  ai_reset(ai);
  land.generate_land();
  object_list.list_clear();
  tank_list.alloc_tanks(n);
  tank_list.shuffle_tanks();
  tank_list.place_tanks();
  reset_turn();
  turn_state.round = 0;
  hud_new_game();
}
