// 16.16 fixed-point numbers: 65536 = 1.0.
#pragma once
#include <cstdint>

using fixed = int32_t;

inline constexpr fixed FIXED_ONE = 65536;

// The 64-bit product shifted right by 16.
inline fixed fixmul(fixed a, fixed b) {
  return static_cast<fixed>((static_cast<int64_t>(a) * b) >> 16);
}
