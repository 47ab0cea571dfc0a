// The vertical view scale and its console command.
#pragma once
#include <cstdint>

#include "console/console.h"

// Height steps per cell width: 15 at construction, "yscale 5" at start-up.
inline constexpr int32_t INITIAL_YSCALE = 15;
extern int32_t yscale;

// "yscale [new scale]": without a factor prints the
// usage (highlighted); 0 or below is refused (highlighted); otherwise every
// polygon and wire model is rescaled from the old factor to the new one,
// the factor is stored and "\tNew YSCALE set" is printed. Returns 1.
int yscale_cmd(console_type* con, const char* line);
