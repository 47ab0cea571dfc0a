// The pixel loop of a textured span: depth-tested against the z-buffer,
// texels from a 128x128 tile. Eight pixels a step with AVX2 where the CPU
// has it, one at a time otherwise; both write the same pixels and depths.
#pragma once
#include <emmintrin.h>

#include <cstdint>

#include "platform/platform.h"

// A span's pixels, from dst / zb on: pixel k (0 <= k < count, count > 0)
// has depth z + k*dz, texel column (u + k*du) >> 16 and row (v + k*dv) >> 16,
// all wrapping in 32 bits, with u, v, z in lanes 0..2 of `start` and du, dv,
// dz in those of `step`. It is written, with its depth, where that depth is
// below the stored one (unsigned); the texel offset is kept inside the tile.
// `room` is the number of pixels from dst to the buffers' end. Everything
// travels in registers: a struct through memory costs the short spans.
using span_routine = void (*)(uint8_t* dst, uint32_t* zb, const uint8_t* tile, int32_t count, int32_t room,
                              __m128i start, __m128i step);

// The routine chosen for this CPU (on the first call).
extern span_routine draw_span_pixels;

// Both routines, for tests. The AVX2 one may read and write back unchanged
// pixels and depths up to 7 places past the span's end, within `room`; only
// the span's own pixels change.
void span_pixels_scalar(uint8_t* dst, uint32_t* zb, const uint8_t* tile, int32_t count, int32_t room, __m128i start,
                        __m128i step);
void span_pixels_avx2(uint8_t* dst, uint32_t* zb, const uint8_t* tile, int32_t count, int32_t room, __m128i start,
                      __m128i step);
bool avx2_spans_available();

// True when spans go to the AVX2 routine: callers with an AVX2 build of
// their own may then inline it.
inline bool avx2_spans_chosen() { return draw_span_pixels == span_pixels_avx2; }

// Tests: true draws every span with the scalar routine, false goes back to
// the CPU's choice.
void use_scalar_spans(bool scalar);

// A span in the frame's buffers (SCREEN_BYTES each), for tests and benchmarks.
struct span_job {
  uint8_t* pixels;
  uint32_t* depths;
  int32_t first;  // index of the span's first pixel
  int32_t count;
  uint32_t u, v, z, du, dv, dz;
  const uint8_t* tile;
};

inline void run_span(span_routine routine, const span_job& s) {
  routine(s.pixels + s.first, s.depths + s.first, s.tile, s.count, SCREEN_BYTES - s.first,
          _mm_setr_epi32(static_cast<int32_t>(s.u), static_cast<int32_t>(s.v), static_cast<int32_t>(s.z), 0),
          _mm_setr_epi32(static_cast<int32_t>(s.du), static_cast<int32_t>(s.dv), static_cast<int32_t>(s.dz), 0));
}
