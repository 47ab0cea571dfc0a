// The console commands that act on the tanks.
#pragma once
#include "console/console.h"

// "view [in|out]": no word toggles the current tank's view.
int view_cmd(console_type* con, const char* line);
// Toggles whether the camera follows the current tank's shots.
int bomb_view_cmd(console_type* con, const char* line);
int cow_mode_cmd(console_type* con, const char* line);
// "reset [count]": a new game with that many tanks (a signed byte, at least 1).
int reset_cmd(console_type* con, const char* line);
// "set_name <tank num> <"name">".
int set_name_cmd(console_type* con, const char* line);
// "give [all] gas|hoot|sombrero": the cheat; switches off the weight limit.
int give_cmd(console_type* con, const char* line);
