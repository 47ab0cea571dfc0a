// What a tank carries, weighed as the shop weighs it.
#pragma once
#include <cstdint>

#include "tanks/tank.h"

inline constexpr int32_t MAX_TANK_WEIGHT = 2500;

// Ammunition by weapon weight, plus the shield and engine in use and each
// fitted pod. Equipment values are read by their bits (the cheat's 255 counts
// as its highest shield and engine and both pods), never as table indices.
int64_t tank_weight(const tank_type& t);
