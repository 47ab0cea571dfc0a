/*
 * Holds the settings that other code reads and writes directly, and gives them their starting
 * values. start_up calls set_default_settings before it reads the command line and runs
 * "autoexec.cfg", so that both can override what is set here. speed and bounce_num are left alone
 * by that call.
 */
#include "shell/settings.h"

#include <cstring>

settings_type settings{};
float speed = 1.0f;
int32_t bounce_num = 0;

void set_default_settings() {
  settings.obj_rot = -1;
  settings.obj_align = -1;
  settings.obj_nodraw = -1;
  settings.retrace = -1;
  settings.walls_bounce = -1;
  settings.clouds = -1;
  settings.quit_request = -1;
  settings.leave_console = -1;
  settings.game_running = 0;
  settings.slide = -1;
  settings.alter_view = -1;
  settings.cd_volume = 255;
  // -1 lets start_up run "cd open"; the -no_cd_audio switch sets 1.
  settings.no_cd_audio = -1;
  settings.wire_frame = -1;
  settings.plane_view = 0;
  // A burst started by the movie key then lasts a single frame.
  settings.movie_len = 1;
  settings.shop_pending = 0;
  settings.tree_density = 25;
  settings.land_gen_style = 2;
  settings.start_money = 65000;
  settings.log_file = 0;
  settings.shots = 0;
  // The movement and fire actions start unbound; "autoexec.cfg" or the key
  // menu's defaults bind them.
  std::memset(settings.key_bindings, 0, sizeof settings.key_bindings);
  settings.key_bindings[KEY_SLIDE_LEFT] = 17;
  settings.key_bindings[KEY_SLIDE_RIGHT] = 16;
  settings.key_bindings[KEY_OUT_INS] = 82;
  settings.key_bindings[KEY_OUT_HOME] = 71;
  settings.key_bindings[KEY_OUT_PGUP] = 73;
  settings.key_bindings[KEY_OUT_DEL] = 83;
  settings.key_bindings[KEY_OUT_END] = 79;
  settings.key_bindings[KEY_OUT_PGDN] = 81;
}
