// What a tank carries, weighed as the shop weighs it, and what its
// equipment costs there.
#pragma once
#include <cstdint>

#include "tanks/tank.h"

inline constexpr int32_t MAX_TANK_WEIGHT = 2500;

// Dollars. The Normal shield and the Standard engine come with the tank.
inline constexpr int32_t MISSLE_PODS_PRICE = 350000, LASER_PODS_PRICE = 430000;
inline constexpr int32_t STRONG_SHIELD_PRICE = 470000, ACTIVE_SHIELD_PRICE = 680000;
inline constexpr int32_t MULE_PRICE = 270000, TURBO_PRICE = 350000;
inline constexpr int32_t FUEL_PRICE = 15000;  // for FUEL_LOT units
inline constexpr float FUEL_LOT = 10.0f;

// Ammunition by weapon weight, plus the shield and engine in use and each
// fitted pod. Equipment values are read by their bits (the cheat's 255 counts
// as its highest shield and engine and both pods), never as table indices.
int64_t tank_weight(const tank_type& t);
