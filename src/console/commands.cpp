#include "console/commands.h"

#include "console/console.h"

void register_commands() { console.print("\t", 0); }
