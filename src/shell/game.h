#pragma once

// Start-up after the host options: steps from the random stir to the first world.
void start_up(int argc, char** argv);
// Runs frames until the player quits, then leaves through fatal_exit.
[[noreturn]] void run_game();
// One frame of the loop; false once the loop is to end.
bool run_frame();
