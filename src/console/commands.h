#pragma once
// Registers every console command, in the game's fixed order.
void register_commands();
