/*
 * Connects command words to the game: a fixed table pairs each word with a handler, and
 * register_commands feeds it to the console's registry. When a line is run, exec matches its first
 * word and passes the whole line to the handler, which picks out its own arguments with get_arg.
 * Many of the handlers defined here change one field of the shared settings and report it on the
 * console. They all return 1, so none of them ends the console session the way a 2 from exec does.
 */
#include "console/commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "console/keys.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "land/land_commands.h"
#include "render/view.h"
#include "sound/cd.h"
#include "sound/sound.h"
#include "tanks/controls.h"
#include "tanks/tank_commands.h"
#include "tanks/turn_commands.h"
#include "ui/intro.h"
#include "ui/main_menu.h"

namespace {
constexpr int MAX_BOUNCE_NUM = 100;

// Without a word it prints the average since the counters were last reset; with no frames counted
// it prints nothing. For example, 910 clock steps divided by 91.0 give 10 seconds, and 300 frames
// over them give 30.
int cmd_fps(console_type* con, const char* line) {
  char word[256];
  if (get_arg(line, word, 1) == -1) {
    if (frame_count == 0) return 1;
    const double seconds = (static_cast<double>(modal_start) - play_clock_base) / 91.0;
    // The cast below cuts toward zero, so a quotient has an int value only strictly between
    // -2147483649 and 2147483648, which is what the range test checks.
    const double fps = frame_count / seconds;
    // No clock step since play began gives no figure: an infinite or
    // out-of-range quotient has no int value.
    if (!std::isfinite(fps) || fps >= 2147483648.0 || fps <= -2147483649.0) return 1;
    con->print("\tAverage FPS = ", 0);
    con->print_int(static_cast<int>(fps), 0);
    return 1;
  }
  if (std::strcmp(word, "reset") == 0) {
    play_clock_base = 0;
    frame_count = 0;
    modal_start = 0;
    con->print("\tFPS counter reset", 0);
    return 1;
  }
  con->print("\t'FPS ", 1);
  con->print(word, 1);
  con->print("' not a supported function", 1);
  return 1;
}

int cmd_retrace(console_type* con, const char*) {
  // The message is picked from the value before the flip, so it has to be printed before toggle
  // runs.
  con->print(settings.retrace == 1 ? "\tVertical retrace sync now ON" : "\tVertical retrace sync now OFF", 0);
  toggle(settings.retrace);
  return 1;
}

// Acts only on "walls bounce"; a missing or different word is ignored without a message.
int cmd_walls(console_type* con, const char* line) {
  char word[256];
  if (get_arg(line, word, 1) == -1 || std::strcmp(word, "bounce") != 0) return 1;
  con->print(settings.walls_bounce == -1 ? "\tWalls are now bouncy" : "\tWalls are now NOT bouncy", 0);
  toggle(settings.walls_bounce);
  return 1;
}

int cmd_clouds(console_type* con, const char*) {
  con->print(settings.clouds == 1 ? "\tClouds are now being drawn" : "\tClouds are now NOT being drawn", 0);
  toggle(settings.clouds);
  return 1;
}

// The result of exec_file is dropped, so a file that can't be run shows up only through the
// messages exec_file prints.
int cmd_exec(console_type* con, const char* line) {
  char name[256];
  if (get_arg(line, name, 1) == -1) {
    con->print("Usage: exec <filename>", 0);
    return 1;
  }
  exec_file(con, name);
  return 1;
}

// Does nothing with the line, which lets command files carry remarks without an unrecognized
// command being reported.
int cmd_rem(console_type*, const char*) { return 1; }

int cmd_bounce_num(console_type* con, const char* line) {
  char word[256];
  if (get_arg(line, word, 1) == -1) return 1;
  // A word without leading digits reads as 0, which is a valid count here. A negative one leaves
  // the old count, and 500 is stored as 100.
  const int count = decimal_value(word);
  // A resting piece touches the ground every frame, and the turn waits for
  // it: the count is held to what a player could watch.
  if (count >= 0) bounce_num = std::min(count, MAX_BOUNCE_NUM);
  con->print("\tMax debris bounce num set", 0);
  return 1;
}

int cmd_slide(console_type* con, const char*) {
  con->print(settings.slide == 1 ? "\tSliding not allowed" : "\tSliding allowed", 0);
  toggle(settings.slide);
  return 1;
}

int cmd_alter_view(console_type* con, const char*) {
  con->print(settings.alter_view == 1 ? "\tOutside view not changeable" : "\tOutside view changeable", 0);
  toggle(settings.alter_view);
  return 1;
}

// This setting holds 0 or 1, unlike walls_bounce, whose off value is -1, so both values are
// assigned outright.
int cmd_plane_view(console_type* con, const char*) {
  if (settings.plane_view == 1) {
    con->print("\tPlane bombing view OFF", 0);
    settings.plane_view = 0;
  } else {
    con->print("\tPlane bombing view ON", 0);
    settings.plane_view = 1;
  }
  return 1;
}

int cmd_movie_len(console_type* con, const char* line) {
  char word[256];
  if (get_arg(line, word, 1) == -1) {
    con->print(("\tMovie length is " + std::to_string(settings.movie_len)).c_str(), 0);
    return 1;
  }
  // Zero, negative and non-numeric words leave the length alone. The message reads the setting
  // back, so it shows the value in force even when the word was refused.
  const int count = decimal_value(word);
  if (count > 0) settings.movie_len = count;
  con->print(("\tMovie length is now " + std::to_string(settings.movie_len)).c_str(), 0);
  return 1;
}

// `log` and `shots`: no word flips, "on"/"off" set. The message goes out
// before the change, so "log off" still reaches the log and "log on" does not.
int switch_01(console_type* con, const char* line, uint8_t& flag, const char* on_text,
              const char* off_text) {
  char word[256];
  if (get_arg(line, word, 1) == -1) {
    con->print(flag == 1 ? off_text : on_text, 0);
    // Relies on the flag being 0 or 1: subtracting from 1 swaps the two. Words other than "on" and
    // "off" change nothing.
    flag = static_cast<uint8_t>(1 - flag);
  } else if (std::strcmp(word, "on") == 0) {
    con->print(on_text, 0);
    flag = 1;
  } else if (std::strcmp(word, "off") == 0) {
    con->print(off_text, 0);
    flag = 0;
  }
  return 1;
}

int cmd_log(console_type* con, const char* line) {
  return switch_01(con, line, settings.log_file, "\tLog file now ON", "\tLog file now OFF");
}

int cmd_shots(console_type* con, const char* line) {
  return switch_01(con, line, settings.shots, "\tScreen Shots now ON", "\tScreen Shots now OFF");
}
}  // namespace

// Each command's subsystem adds its entry at its number; the numbered
// comments mark the places still empty.
const command_def command_table[] = {
    {1, "clip_dist", clip_dist_cmd},
    {2, "speed", speed_cmd},
    {3, "obj", obj_cmd},
    {4, "set_view_size", set_view_size_cmd},
    {5, "fps", cmd_fps},
    {6, "view", view_cmd},
    {7, "yscale", yscale_cmd},
    {8, "retrace", cmd_retrace},
    {9, "next_tank", next_tank_cmd},
    {10, "walls", cmd_walls},
    {11, "bomb_view", bomb_view_cmd},
    {12, "clouds", cmd_clouds},
    {13, "cow_mode", cow_mode_cmd},
    {14, "next_weap", next_weap_cmd},
    {15, "sound", sound_cmd},
    {16, "reset", reset_cmd},
    {17, "exec", cmd_exec},
    {18, "rem", cmd_rem},
    {19, "set_name", set_name_cmd},
    {20, "menu", menu_cmd},
    {21, "bounce_num", cmd_bounce_num},
    {22, "slide", cmd_slide},
    {23, "alter_view", cmd_alter_view},
    {24, "key", key_cmd},
    {25, "cd", cd_cmd},
    {26, "give", give_cmd},
    {27, "wire_frame", wire_frame_cmd},
    {28, "ai", ai_cmd},
    {29, "ammo", ammo_cmd},
    {30, "plane_view", cmd_plane_view},
    {31, "movie_len", cmd_movie_len},
    {32, "log", cmd_log},
    {33, "intro", intro_cmd},
    {34, "shots", cmd_shots},
};
// Counted from the array itself, so a new entry needs no change here.
const int command_table_size = static_cast<int>(sizeof command_table / sizeof command_table[0]);

// Array position decides the order in which commands are registered and listed; the number field
// is not read. The opening tab starts a fresh row, because register_cmd begins its message with a
// carriage return that would otherwise overwrite the row the text stood on.
void register_commands(console_type* con) {
  con->print("\t", 0);
  for (int i = 0; i < command_table_size; i++)
    register_cmd(con, command_table[i].handler, command_table[i].name);
}
