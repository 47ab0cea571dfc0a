// libFuzzer target: the WRP reader on arbitrary bytes. A wire model it
// accepts must keep both ends of every line inside its point array.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "assets/models.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wire_object_type w;
  if (load_wrp_data(&w, "fuzz.wrp", data, size) != 1) {
    if (w.points || w.line_starts || w.line_ends || w.npoints || w.nlines) __builtin_trap();
    return 0;
  }
  if (w.npoints < 0 || w.npoints > MAX_MODEL_POINTS || w.nlines < 0 || w.nlines > MAX_MODEL_LINES) __builtin_trap();
  if (w.height < 0) __builtin_trap();
  volatile int64_t sink = 0;
  for (int32_t l = 0; l < w.nlines; l++) {
    for (point_type* p : {w.line_starts[l], w.line_ends[l]}) {
      const ptrdiff_t index = p - w.points;
      if (index < 0 || index >= w.npoints) __builtin_trap();
      sink = sink + p->y;
    }
  }
  rescale_model(&w, 15, 5);
  rescale_model(&w, 1, 2147483647);
  match_colour(&w);
  if (w.colour > 191 || w.colour_matched != 1) __builtin_trap();
  return 0;
}
