// 16.16 fixed-point numbers: 65536 = 1.0.
#pragma once
#include <cstdint>

using fixed = int32_t;

inline constexpr fixed FIXED_ONE = 65536;

// A value truncated toward zero into the fixed range: the ends saturate
// and NaN gives 0, so no conversion is undefined.
inline fixed saturate_fixed(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<fixed>(v);
}

// A sum held to the fixed range.
inline fixed add_saturated(fixed a, int64_t b) {
  const int64_t s = a + b;
  return s > INT32_MAX ? INT32_MAX : s < INT32_MIN ? INT32_MIN : static_cast<fixed>(s);
}

// The 64-bit product shifted right by 16.
inline fixed fixmul(fixed a, fixed b) {
  return static_cast<fixed>((static_cast<int64_t>(a) * b) >> 16);
}
