// libFuzzer target: the PLY reader on arbitrary bytes. A model it accepts
// must keep every corner inside its point array, every texel inside its
// 128 x 128 tile and every tile inside the 15 of the texture buffer.
#include <cstddef>
#include <cstdint>

#include "assets/models.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  object_type o;
  if (load_ply_data(&o, "fuzz.ply", data, size) != 1) {
    if (o.points || o.triangles || o.npoints || o.ntris) __builtin_trap();  // a refusal keeps nothing
    return 0;
  }
  if (o.npoints < 0 || o.npoints > MAX_MODEL_POINTS || o.ntris < 0 || o.ntris > MAX_MODEL_TRIANGLES) __builtin_trap();
  if (o.count_word() != o.ntris) __builtin_trap();
  if (o.height < 0) __builtin_trap();
  volatile int64_t sink = 0;
  for (int32_t t = 0; t < o.ntris; t++) {
    const triangle_type& tri = o.triangles[t];
    if (tri.tile > MAX_MODEL_TILE || tri.backface != o.backface) __builtin_trap();
    for (int k = 0; k < 3; k++) {
      const ptrdiff_t index = tri.p[k] - o.points;
      if (index < 0 || index >= o.npoints) __builtin_trap();
      if (tri.u[k] < 0 || tri.u[k] > MAX_TEXEL || tri.v[k] < 0 || tri.v[k] > MAX_TEXEL) __builtin_trap();
      sink = sink + tri.p[k]->y + tri.tile * 16384 + tri.v[k] * 128 + tri.u[k];
    }
  }
  rescale_model(&o, 15, 5);
  rescale_model(&o, 5, 2147483647);
  rescale_model(&o, 3, 1);
  return 0;
}
