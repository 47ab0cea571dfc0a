// The console commands of the turn logic.
#pragma once
#include "console/console.h"

// "speed <value>": the game-speed divisor; refused while objects fly.
int speed_cmd(console_type* con, const char* line);
