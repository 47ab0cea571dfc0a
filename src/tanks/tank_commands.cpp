/*
 * Console commands that change the current tank, a tank chosen by number or the whole list. Each
 * handler returns 1 on all its paths, including bad or absent arguments, and reports problems
 * through console text where it does so at all. Handlers for the current tank do nothing to it
 * when the list is empty. tank_controls also reaches the view commands from bound keys, through
 * exec.
 */
#include "tanks/tank_commands.h"

#include <cstring>

#include "shell/settings.h"
#include "sound/sound.h"
#include "tanks/tank.h"
#include "tanks/turn_state.h"

namespace {
constexpr int HOOT_AMMO = 99;
constexpr int32_t HOOT_EQUIPMENT = 255;
constexpr float GAS_GIFT = 100.0f;

void give_one(tank_type& t, const char* keyword) {
  if (std::strcmp(keyword, "gas") == 0) {
    t.fuel += GAS_GIFT;
  } else if (std::strcmp(keyword, "hoot") == 0) {
    // Starts at 1, so slot 0 keeps its count. The equipment value 255 has all the low bits set,
    // which gives both pods and makes engine_of choose the turbo engine.
    for (int w = 1; w < AMMO_SLOTS; w++) t.ammo[w] = HOOT_AMMO;
    t.pods = t.shield = t.engine = HOOT_EQUIPMENT;
  } else if (std::strcmp(keyword, "sombrero") == 0) {
    toggle_mexican(t);
  }
}
}  // namespace

int view_cmd(console_type* con, const char* line) {
  tank_type* t = tank_list.current_tank();
  if (!t) return 1;
  char word[256];
  if (get_arg(line, word, 1) == -1)
    toggle_view(*t, *con);
  else if (std::strcmp(word, "out") == 0)
    set_view(*t, 1);
  else if (std::strcmp(word, "in") == 0)
    set_view(*t, -1);
  return 1;
}

int bomb_view_cmd(console_type* con, const char*) {
  sound.play_sample(SAMPLE_CHANGE2);
  tank_type* t = tank_list.current_tank();
  if (!t) return 1;
  // Printed before the toggle, so the text names the state that is about to begin.
  if (con->verbose == 1) con->print(t->bomb_view == 1 ? "\tBomb view now OFF" : "\tBomb view now ON", 0);
  toggle(t->bomb_view);
  return 1;
}

int cow_mode_cmd(console_type*, const char*) {
  if (tank_type* t = tank_list.current_tank()) toggle_cow(*t);
  return 1;
}

int reset_cmd(console_type* con, const char* line) {
  char word[256];
  int count;
  if (get_arg(line, word, 1) == -1) {
    if (tank_list.count == 0) return 1;
    count = tank_list.count;
  } else {
    // The number passes through a signed byte: 300 becomes 44, while 200 becomes -56 and is then
    // raised to 1.
    count = static_cast<int8_t>(static_cast<uint8_t>(decimal_value(word)));
  }
  if (count < 1) count = 1;
  con->print("\tGame reseting with ", 0);
  con->print_int(count, 0);
  con->print(" tanks", 0);
  new_game(count);
  return 1;
}

int set_name_cmd(console_type* con, const char* line) {
  char number[256], name[256];
  if (get_arg(line, number, 1) == -1 || get_arg(line, name, 2) == -1) {
    con->print("\tUsage: set_name <tank num> <\"name\">", 1);
    return 1;
  }
  // Numbers count from 0 in the list's present order, which shuffle_tanks changes.
  const int n = decimal_value(number);
  if (n < 0 || n >= tank_list.count) {
    con->print("\tBad tank number: ", 1);
    con->print_int(n, 1);
    return 1;
  }
  tank_set_name(tank_list.tanks[n], name);
  return 1;
}

int give_cmd(console_type* con, const char* line) {
  char word[256];
  if (get_arg(line, word, 1) == -1) return 1;
  if (std::strcmp(word, "all") == 0) {
    char keyword[256] = "";
    get_arg(line, keyword, 2);
    for (int32_t i = 0; i < tank_list.count; i++) give_one(tank_list.tanks[i], keyword);
  } else if (tank_type* t = tank_list.current_tank()) {
    give_one(*t, word);
  }
  // Reached after any argument, even a keyword that give_one ignores; only a bare command returns
  // earlier and leaves the limit on.
  if (turn_state.weight_limit == 1) {
    turn_state.weight_limit = 0;
    con->print("\tCheat turned tank weight limit off", 0);
  }
  return 1;
}
