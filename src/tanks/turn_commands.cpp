/*
 * Console handlers for the turn, each returning 1 even when it refuses. They check for a missing
 * word, an empty tank list or a bad index before touching game state.
 */
#include "tanks/turn_commands.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ai/ai.h"
#include "shell/settings.h"
#include "tanks/tank.h"
#include "tanks/turn_state.h"

int speed_cmd(console_type* con, const char* line) {
  if (objects_active()) {
    con->print("\tCan't change speed when there are proj active", 1);
    return 1;
  }
  char word[256];
  if (get_arg(line, word, 1) == -1) {
    con->print("\tUsage: Speed [speed value]", 1);
    return 1;
  }
  // Text that is no number reads as 0 and is refused below. So is 1e-39, whose reciprocal
  // overflows a float.
  const float value = static_cast<float>(std::strtod(word, nullptr));
  // Every per-frame step divides by the value, so its reciprocal must be a
  // number too: "nan", "inf" and the tiniest fractions are refused.
  if (!(value > 0) || !std::isfinite(value) || !std::isfinite(1.0f / value)) {
    con->print("\tSpeed value must be >0", 1);
    return 1;
  }
  speed = value;
  return 1;
}

int next_tank_cmd(console_type*, const char*) {
  // This only flags the end; turn_flow later settles the damage and picks the next tank.
  if (tank_list.count > 0) end_turn();
  return 1;
}

int ammo_cmd(console_type* con, const char*) {
  const tank_type* t = tank_list.current_tank();
  if (!t) return 1;
  for (int w = 0; w < AMMO_SLOTS; w++) con->print(("\t" + std::to_string(t->ammo[w])).c_str(), 0);
  return 1;
}

int ai_cmd(console_type* con, const char* line) {
  char word[256];
  if (get_arg(line, word, 1) == -1 || std::strcmp(word, "target") != 0) return 1;
  // The target is an index that may not match the present list, so it is checked before use.
  if (ai.target < 0 || ai.target >= tank_list.count) return 1;
  con->print((std::string("\tai is targeting ") + tank_list.tanks[ai.target].name).c_str(), 0);
  return 1;
}
