// The commands the game registers with the console, in their fixed order.
#pragma once
#include "console/console.h"

// Prints "\t", then registers every command in table order.
void register_commands(console_type* con);
inline void register_commands() { register_commands(&console); }

// One registered command. The table lists them in the order `cmds` shows.
struct command_def {
  int number;  // place in the order; later commands slot in by it
  const char* name;
  command_handler handler;
};
extern const command_def command_table[];
extern const int command_table_size;
