/*
 * Shows the result of a round on a cleared screen and counts down until play goes on.
 * round_summary saves the palette, sets its own gradients, has draw_round_summary paint the still
 * part once, and then redraws just the countdown line for each number. A key press turns the
 * countdown into a wait for a second key. A quit request ends each of the waiting loops, and the
 * saved palette is put back on every path that changed it.
 */
#include "ui/summary.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "render/frame.h"
#include "shell/settings.h"
#include "tanks/tank.h"
#include "ui/screen_kit.h"
#include "ui/screen_tools.h"
#include "ui/shop.h"

namespace {
constexpr int COUNTDOWN_Y = 186, PROMPT_Y = 194;
constexpr const char* HOLD_TEXT = "Press any key to hold";
constexpr const char* CONTINUE_TEXT = "Press any key to continue";

// Asked again in every waiting loop, so that a quit request is not held up by the countdown or the
// key wait.
bool closed() { return settings.quit_request == 1; }

// The length is capped at NAME_CHARS, so a name that fills its array without a terminator is still
// read correctly.
std::string tank_name(const tank_type& t) { return std::string(t.name, strnlen(t.name, NAME_CHARS)); }

// Writes to double_buffer without a check; round_summary returns early when there is none.
void clear_screens() {
  std::memset(graphics_screen(), 0, SCREEN_BYTES);
  std::memset(double_buffer, 0, SCREEN_BYTES);
}

// One retrace of waiting, with a look at the keyboard after it: true when a
// key went down.
bool retrace_and_look(key_presses& keys) {
  wait_retrace();
  const bool pressed = keys.take_any();
  keys_seen();
  return pressed;
}
}  // namespace

void draw_round_summary(const turn_state_type& state) {
  // state.round counts from 0, so round 0 is titled "Round 1 Summary".
  const std::string title = "Round " + screen_number(int64_t{state.round} + 1) + " Summary";
  draw_screen_centred(160, 15, title.c_str(), GRADIENT_WHITE);
  draw_screen_centred(50, 25, "Winning Team", GRADIENT_WHITE);
  draw_screen_centred(50, 31, ("Team " + screen_number(state.winner)).c_str(), GRADIENT_RED);
  int y = 40;
  for (int i = 0; i < tank_list.count; i++) {
    const tank_type& t = tank_list.tanks[i];
    // Only the winners move y on, so their names stay packed: 40, 46, 52, whatever their places in
    // the tank list.
    if (t.team != state.winner) continue;
    draw_screen_centred(50, y, tank_name(t).c_str(), GRADIENT_RED);
    y += 6;
  }

  draw_screen_centred(250, 25, "Player stats", GRADIENT_WHITE);
  draw_screen_centred(230, 35, "Team", GRADIENT_WHITE);
  draw_screen_centred(260, 35, "Kills", GRADIENT_WHITE);
  draw_screen_centred(290, 35, "Dmg", GRADIENT_WHITE);
  for (int k = 0; k < tank_list.count; k++) {
    const tank_type& t = tank_list.tanks[k];
    // The row follows the tank's index: tank 0 is at 45, tank 2 at 57.
    const int row = 45 + 6 * k;
    if (row >= SCREEN_H) break;  // more tanks than rows: the rest is off the screen
    draw_screen_right(200, row, tank_name(t).c_str(), GRADIENT_ORANGE);
    draw_screen_centred(230, row, screen_number(t.team).c_str(), GRADIENT_ORANGE);
    draw_screen_centred(260, row, screen_number(t.round_kills).c_str(), GRADIENT_ORANGE);
    draw_screen_centred(290, row, screen_number(t.round_damage).c_str(), GRADIENT_ORANGE);
  }
  draw_screen_centred(160, PROMPT_Y, HOLD_TEXT, GRADIENT_GREY);
}

void round_summary(const turn_state_type& state) {
  if (!double_buffer) return;  // no display yet: nothing to show it on
  uint8_t saved[768];
  // Has to come before the set_gradient calls, or load_palette at the end would bring back the
  // summary's colours.
  save_palette(saved);
  clear_screens();
  set_gradient(GRADIENT_WHITE, 63, 63, 63);
  set_gradient(GRADIENT_GREY, 24, 24, 24);
  set_gradient(GRADIENT_RED, 63, 0, 0);
  set_gradient(GRADIENT_ORANGE, 63, 32, 0);
  draw_round_summary(state);
  std::memset(key_down, 0, sizeof key_down);
  key_presses keys;  // keys held from the round's last moments do not hold the screen

  // Each number stays its full 60 retraces; a key press holds the screen
  // once its step has run out.
  std::string shown;
  bool hold = false;
  // hold is only looked at between numbers: a key during 12 lets 12 run out, and 11 is never
  // shown. With no key the countdown lasts 16 * 60 = 960 retraces.
  for (int n = SUMMARY_STEPS - 1; n >= 0 && !hold && !closed(); n--) {
    // Erasing works by drawing the same text again, so shown must still hold the previous number
    // here.
    erase_screen_centred(160, COUNTDOWN_Y, shown.c_str());
    shown = "Continuing on in " + std::to_string(n);
    draw_screen_centred(160, COUNTDOWN_Y, shown.c_str(), GRADIENT_WHITE);
    present_screen();
    for (int r = 0; r < SUMMARY_STEP_RETRACES && !closed(); r++)
      if (retrace_and_look(keys)) hold = true;
  }

  if (hold && !closed()) {
    erase_screen_centred(160, COUNTDOWN_Y, shown.c_str());
    erase_screen_centred(160, PROMPT_Y, HOLD_TEXT);
    draw_screen_centred(160, PROMPT_Y, CONTINUE_TEXT, GRADIENT_WHITE);
    present_screen();
    std::memset(key_down, 0, sizeof key_down);
    // The body is empty because retrace_and_look does the waiting, one retrace for each pass.
    while (!closed() && !retrace_and_look(keys)) {
    }
  }

  clear_screens();
  load_palette(saved);
}
