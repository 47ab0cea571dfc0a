// The console commands of the turn logic.
#pragma once
#include "console/console.h"

// "speed <value>": the game-speed divisor; refused while objects fly.
int speed_cmd(console_type* con, const char* line);
// Ends the current tank's turn; the turn flow then passes it on.
int next_tank_cmd(console_type* con, const char* line);
// The current tank's ammunition, one line per weapon.
int ammo_cmd(console_type* con, const char* line);
// "ai target": the tank the computer players aim at.
int ai_cmd(console_type* con, const char* line);
