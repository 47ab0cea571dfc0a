// Exact truncating division by a divisor shared by several dividends: one
// floating-point reciprocal, then a multiply per quotient.
#pragma once
#include <cstdint>

// For |a| and |d| below 2^31: the true quotient a / d is either an integer
// or at least 1 / |d| away from one. The reciprocal and the product are
// rounded twice (relative error under 2^-51), and the reciprocal is enlarged
// by 2^-40 so that an integer quotient never lands just short of itself;
// the enlargement moves any quotient by less than 2^-8 / |d|, too little to
// carry a non-integer across an integer. So truncating the product gives
// exactly the integer division's quotient.
struct shared_divisor {
  double reciprocal;
  explicit shared_divisor(int32_t d) : reciprocal(reciprocal_of(d)) {}
  int32_t quotient(int32_t a) const { return static_cast<int32_t>(a * reciprocal); }

  static double reciprocal_of(int32_t d);
};

// Small divisors (span widths, triangle heights) come from a table; the
// values are the same as computed.
inline constexpr int32_t RECIPROCAL_TABLE_SIZE = 1024;

constexpr double computed_reciprocal(int32_t d) { return 1.0 / d * (1.0 + 0x1p-40); }

struct raster_tables {
  double reciprocal[RECIPROCAL_TABLE_SIZE + 1]{};
  int32_t inverse_rows[RECIPROCAL_TABLE_SIZE + 1]{};
};
extern const raster_tables the_raster_tables;
// Addresses known when linking: a table read costs no load of its pointer.
inline constexpr const double* reciprocal_table = the_raster_tables.reciprocal;      // [0 .. RECIPROCAL_TABLE_SIZE]
inline constexpr const int32_t* inverse_row_table = the_raster_tables.inverse_rows;  // 65536 / n, [1 .. RECIPROCAL_TABLE_SIZE]

inline double shared_divisor::reciprocal_of(int32_t d) {
  if (d > 0 && d <= RECIPROCAL_TABLE_SIZE) return reciprocal_table[d];
  if (d < 0 && d >= -RECIPROCAL_TABLE_SIZE) return -reciprocal_table[-d];
  return computed_reciprocal(d);
}
