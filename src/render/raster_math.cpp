#include "render/raster_math.h"

namespace {
constexpr raster_tables filled_tables() {
  raster_tables t;
  for (int32_t d = 1; d <= RECIPROCAL_TABLE_SIZE; ++d) {
    t.reciprocal[d] = computed_reciprocal(d);
    t.inverse_rows[d] = 65536 / d;
  }
  return t;
}
}  // namespace

// Built by the compiler, so no drawing can run before it is filled.
constexpr raster_tables the_raster_tables = filled_tables();
