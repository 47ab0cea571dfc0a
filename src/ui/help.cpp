/*
 * Draws the help and stats screens over a running game and handles the keys that open and close
 * them. modal_screen saves the picture and palette, hands a cleared back buffer to run_help or
 * run_stats, and restores both when that loop returns. On the way out it marks a still-held F1 or
 * F2 in blocked, which screen_key reads on later frames to drop presses until the key is released.
 */
#include "ui/help.h"

#include <cstring>
#include <memory>
#include <new>

#include "platform/key_names.h"
#include "platform/platform.h"
#include "render/frame.h"
#include "render/hud.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "tanks/tank.h"
#include "tanks/turn_state.h"
#include "ui/options_menu.h"
#include "ui/screen_kit.h"
#include "ui/screen_tools.h"
#include "ui/shop.h"

namespace {
constexpr int SCAN_ESC = 1;
constexpr int TITLE_SHADE = 9, TEXT_SHADE = 0;

// F1 or F2 held when a screen closed: it must not open one again.
bool blocked[128];

void small_text(int x, int y, const std::string& text, int shade) {
  for (size_t i = 0; i < text.size(); i++)
    draw_small_char(x + 5 * static_cast<int>(i), y, static_cast<uint8_t>(text[i]), shade);
}

void small_centred(int y, const std::string& text) {
  // Characters are set 5 pixels apart, so a line of 25 starts at 160 - 62 = 98.
  small_text(160 - 5 * static_cast<int>(text.size()) / 2, y, text, TEXT_SHADE);
}

// The length is capped at NAME_CHARS, so a name that fills its field needs no terminator.
std::string tank_name(const tank_type& t) { return std::string(t.name, strnlen(t.name, NAME_CHARS)); }

// Saves the picture and the palette, runs the screen on a cleared back
// buffer, and puts both back.
void modal_screen(const char* no_memory, void (*run)()) {
  std::unique_ptr<uint8_t[]> picture(new (std::nothrow) uint8_t[SCREEN_BYTES]);
  if (!picture) fatal_exit(no_memory, -1);
  uint8_t palette[768];
  std::memcpy(picture.get(), graphics_screen(), SCREEN_BYTES);
  save_palette(palette);
  std::memset(double_buffer, 0, SCREEN_BYTES);
  run();
  std::memcpy(graphics_screen(), picture.get(), SCREEN_BYTES);
  // The back buffer gets the saved picture too, so nothing of the closed screen is left in it for
  // the next present.
  std::memcpy(double_buffer, picture.get(), SCREEN_BYTES);
  load_palette(palette);
  // Neither screen key may open a screen again before it is pressed again.
  key_down[SCAN_ESC] = 0;
  for (int k : {HELP_KEY, STATS_KEY}) {
    key_down[k] = 0;
    blocked[k] = key_is_held(k);
  }
}

void run_help() {
  draw_help();
  key_presses keys;
  for (;;) {
    present_screen();
    if (settings.quit_request == 1) return;
    // Both keys are taken before either is tested; inside an || the second would stay untaken when
    // both were pressed.
    const bool esc = keys.take(SCAN_ESC), f1 = keys.take(HELP_KEY);
    if (esc || f1) return;
  }
}

void run_stats() {
  set_gradient(GRADIENT_WHITE, 63, 63, 63);
  set_gradient(GRADIENT_RED, 63, 0, 0);
  set_gradient(GRADIENT_GREY, 24, 24, 24);
  set_gradient(GRADIENT_ORANGE, 63, 32, 0);
  key_presses keys;
  for (;;) {
    draw_stats();
    present_screen();
    // The table is redrawn on each pass, so the buffer is wiped once it has been shown; otherwise
    // new numbers would be drawn over the old ones.
    std::memset(double_buffer, 0, SCREEN_BYTES);
    clear_z_buffer();
    if (settings.quit_request == 1 || keys.take(SCAN_ESC)) return;
  }
}
}  // namespace

std::string help_key_line(int k) {
  std::string line = key_menu_names[k];
  // Cuts or pads the action to 20 columns. A key name of 5 letters then gets 5 spaces before it;
  // one longer than 10 is not cut and runs past column 30.
  line.resize(20, ' ');
  const std::string key = key_name(settings.key_bindings[k]);
  if (key.size() < 10) line.append(10 - key.size(), ' ');
  return line + key;
}

void draw_help() {
  small_text(130, 5, PRODUCT_NAME, TITLE_SHADE);
  small_text(170, 5, VERSION_TEXT, TITLE_SHADE);
  small_centred(20, "Current keyboard controls");
  small_centred(37, "Help Screen                 F1");
  small_centred(44, "Stats Screen                F2");
  for (int k = 0; k < HELP_ACTIONS; k++) small_centred(50 + 6 * k, help_key_line(k));
  small_centred(122, "Keys are changeable in options menu");
}

void draw_stats() {
  const std::string title = "Game Stats for Round " + screen_number(int64_t{turn_state.round} + 1);
  draw_screen_centred(160, 3, title.c_str(), GRADIENT_WHITE);
  draw_screen_text(10, 15, "Tank Name", GRADIENT_RED);
  draw_screen_centred(175, 15, "Round", GRADIENT_ORANGE);
  draw_screen_centred(275, 15, "Game Total", GRADIENT_ORANGE);
  for (int x : {150, 250}) draw_screen_centred(x, 23, "Kills", GRADIENT_RED);
  for (int x : {200, 300}) draw_screen_centred(x, 23, "Dmg", GRADIENT_RED);
  for (int i = 0; i < tank_list.count; i++) {
    const int y = 35 + 8 * i;
    if (y >= SCREEN_H) break;  // more tanks than rows
    const tank_type& t = tank_list.tanks[i];
    draw_screen_text(10, y, tank_name(t).c_str(), GRADIENT_WHITE);
    draw_screen_centred(150, y, screen_number(t.round_kills).c_str(), GRADIENT_GREY);
    draw_screen_centred(200, y, screen_number(t.round_damage).c_str(), GRADIENT_GREY);
    draw_screen_centred(250, y, screen_number(t.kills).c_str(), GRADIENT_GREY);
    draw_screen_centred(300, y, screen_number(t.damage).c_str(), GRADIENT_GREY);
  }
  draw_screen_centred(160, 190, "Press ESC to exit", GRADIENT_WHITE);
}

void help_screen() { modal_screen("Not enough memory in do_help_screen()", run_help); }
void stats_screen() { modal_screen("Not enough memory in do_stats_screen()", run_stats); }

int screen_key() {
  for (int k : {HELP_KEY, STATS_KEY}) {
    if (blocked[k] && !key_is_held(k)) blocked[k] = false;
    if (key_down[k] != 1) continue;
    // Cleared even when the key is blocked, so that press is dropped rather than kept for later.
    // With both keys down F1 wins, as it is looked at first.
    key_down[k] = 0;
    if (!blocked[k]) return k;
  }
  return 0;
}
