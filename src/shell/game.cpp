#include "shell/game.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "assets/models.h"
#include "console/commands.h"
#include "console/console.h"
#include "core/random.h"
#include "land/land.h"
#include "platform/platform.h"
#include "render/frame.h"
#include "render/hud.h"
#include "shell/capture.h"
#include "shell/command_line.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "tanks/tank.h"
#include "tanks/tank_overlays.h"
#include "tanks/tank_view.h"
#include "tanks/turn_state.h"
#include "ui/help.h"
#include "ui/main_menu.h"
#include "weapons/object_list.h"

namespace {
constexpr int CONSOLE_KEY = 41;
constexpr int ESC_KEY = 1;
constexpr int SCREENSHOT_KEY = 2;  // the "1" key
constexpr int MOVIE_KEY = 3;       // the "2" key

void on_close() { settings.quit_request = 1; }

void stir_random() {
  const int32_t start = game_clock();
  while (game_clock() == start) game_rand();
}

void log_banner() {
  const std::string when = calendar_time_text();
  std::string banner = std::string("***************************\n") + PRODUCT_NAME + "\nExecuted: " + when +
                       "Version: " + VERSION_TEXT + "\n";
  log_line(banner.c_str());
}
}  // namespace

void start_up(int argc, char** argv) {
  set_close_handler(on_close);
  stir_random();
  log_banner();
  load_models();
  set_default_settings();
  allocate_frame_buffers();
  register_commands();
  parse_command_line(argc, argv);

  console.print("\tInitializing near pointers...", 0);
  if (enable_screen_access() != 1) fatal_exit("Failed in nearpointer_enable()", -1);
  console.print("\tInit keyboard...", 0);
  keyboard_install();
  console.print("\tSetting mode 0x13...", 0);
  set_video_mode(19);
  hud_palette(HUD_TEXT_FIRST);
  clear_z_buffer();
  console.print("\t", 0);

  if (settings.no_cd_audio == -1) exec_echo(&console, "cd open");
  exec_echo(&console, "exec autoexec.cfg");
  exec_echo(&console, "yscale 5");
  if (settings.no_cd_audio == -1) {  // "cd open" switches CD audio off when it finds no drive
    exec_echo(&console, "cd stop");
    exec_echo(&console, "cd reset");
    exec_echo(&console, "cd loop rand");
  }
  load_frame_pictures();
  exec_echo(&console, "intro");

  console.print("\tReseting mouse...", 0);
  int unused_a = 0, unused_b = 0, buttons = 0;
  mouse_call(0, &unused_a, &unused_b, &buttons);
  if (buttons != 0) {
    char found[48];
    std::snprintf(found, sizeof found, "\t  Mouse found with %d buttons", buttons);
    console.print(found, 0);
  } else {
    console.print("\tMouse not found", 0);
  }

  new_game(2);  // the first world
  menu_ready = true;

  play_clock_base = game_clock();
  console.print("\t\tType 'exit' to quit\t", 1);
  forget_console_errors();  // a fatal error later is explained by its own lines
}

bool run_frame() {
  if (settings.quit_request == 1) quit_state = 2;  // the window was closed
  if (quit_state != 0) return false;
  forget_console_errors();

  if (key_down[CONSOLE_KEY]) {
    key_down[CONSOLE_KEY] = 0;
    modal_start = game_clock();
    const int result = console.run_console();
    play_clock_base += game_clock() - modal_start;
    if (result == 2 || settings.quit_request == 1) {
      quit_state = 2;
      return false;
    }
  }

  // The main menu comes back every frame until a game has been started.
  if (key_down[ESC_KEY] || settings.game_running == 0) {
    key_down[ESC_KEY] = 0;
    modal_start = game_clock();
    exec_echo(&console, "menu");
    play_clock_base += game_clock() - modal_start;
    if (settings.quit_request == 1) {
      quit_state = 2;
      return false;
    }
    clear_frame();  // the menu leaves the back buffer black, not sky
  }

  if (settings.shop_pending == 1) {
    shop();
    settings.shop_pending = 0;
  }

  // F1 and F2: help and stats, modal, their time kept out of the frame rate.
  if (const int key = screen_key()) {
    modal_start = game_clock();
    key == HELP_KEY ? help_screen() : stats_screen();
    play_clock_base += game_clock() - modal_start;
    if (settings.quit_request == 1) {
      quit_state = 2;
      return false;
    }
  }

  // Captures show the frame shown last, before this one is drawn.
  if (settings.shots == 1) {
    if (key_down[SCREENSHOT_KEY]) save_screenshot("tfall_");
    if (key_down[MOVIE_KEY]) movie_frames_left = settings.movie_len;
    if (movie_frames_left != 0) {
      // A frame that cannot be written ends the burst, not the game.
      movie_frames_left = save_movie_frame("movie") == 1 ? movie_frames_left - 1 : 0;
    }
  }

  const bool in_flight = !object_list.empty();
  if (object_list.pick_camera() == 0)
    if (tank_type* t = tank_list.current_tank()) tank_view(*t, in_flight);
  land.draw_land();
  object_list.update_all();
  tank_list.update_tanks(object_list.following == 1, !object_list.empty());
  turn_flow();
  draw_barrel_overlay();
  draw_hud(object_list.following == 1);
  step_pod_sight();

  hud_barrel_request = 0;
  pod_sight_request = 0;
  cycle_water();
  keys_seen();
  present_frame();
  clear_frame();
  frame_count++;
  return true;
}

void run_game() {
  while (run_frame()) {
  }
  exec_echo(&console, "cd close");
  std::memset(graphics_screen(), 0, SCREEN_BYTES);
  fatal_exit("Normal Termination\n", 0);
}
