// The one random generator of the game: 0 ... 2147483647, never seeded; the
// stirring at start-up and in the retrace wait is its only variation.
#pragma once
#include <cstdint>

int32_t game_rand();
uint64_t rand_state();
void set_rand_state(uint64_t state);
