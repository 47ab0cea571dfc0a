#include "render/raster_math.h"

namespace {
struct tables {
  double reciprocal[RECIPROCAL_TABLE_SIZE + 1]{};
  int32_t inverse_rows[RECIPROCAL_TABLE_SIZE + 1]{};
  constexpr tables() {
    for (int32_t d = 1; d <= RECIPROCAL_TABLE_SIZE; ++d) {
      reciprocal[d] = computed_reciprocal(d);
      inverse_rows[d] = 65536 / d;
    }
  }
};
// Built by the compiler, so no drawing can run before it is filled.
constexpr tables the_tables;
}  // namespace

const double* const reciprocal_table = the_tables.reciprocal;
const int32_t* const inverse_row_table = the_tables.inverse_rows;
