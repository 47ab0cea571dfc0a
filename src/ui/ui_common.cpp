/*
 * Looks a command up by its exact name in the console's table, so the CD volume is sent only if
 * "cd" exists.
 */
#include "ui/ui_common.h"

#include <cstring>
#include <string>

#include "console/console.h"

bool console_has_command(const char* name) {
  for (int i = 0; i < console.command_count; i++)
    if (std::strcmp(console.commands[i].name, name) == 0) return true;
  return false;
}

void set_cd_volume_line(int volume) {
  if (console_has_command("cd")) exec_echo(&console, ("cd volume " + std::to_string(volume)).c_str());
}
