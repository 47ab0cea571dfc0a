// The pixel loop of a textured span: depth-tested against the z-buffer,
// texels from a 128x128 tile. Eight pixels a step with AVX2 where the CPU
// has it, one at a time otherwise; both write the same pixels and depths.
#pragma once
#include <cstdint>

// Pixel k of the span (0 <= k < count) has depth z + k*dz, texel column
// (u + k*du) >> 16 and row (v + k*dv) >> 16, all wrapping in 32 bits. It is
// written, with its depth, where that depth is below the stored one
// (unsigned). The texel offset is kept inside the tile.
struct span_job {
  uint8_t* pixels;   // the frame's buffers, SCREEN_BYTES each
  uint32_t* depths;
  int32_t first;     // index of the span's first pixel in the buffers
  int32_t count;     // > 0
  uint32_t u, v, z, du, dv, dz;
  const uint8_t* tile;
};

using span_routine = void (*)(const span_job&);

// The routine chosen for this CPU (on the first call).
extern span_routine draw_span_pixels;

// Both routines, for tests. The AVX2 one may read and write back unchanged
// pixels and depths up to 7 places beyond either end of the span, inside
// the buffers; only the span's own pixels change.
void span_pixels_scalar(const span_job& s);
void span_pixels_avx2(const span_job& s);
bool avx2_spans_available();

// Tests: true draws every span with the scalar routine, false goes back to
// the CPU's choice.
void use_scalar_spans(bool scalar);
