#include "render/span.h"

#include <immintrin.h>

#include "platform/platform.h"
#include "render/frame.h"
#include "render/span_avx2.h"

namespace {
uint32_t lane(__m128i x, int i) {
  return static_cast<uint32_t>(_mm_cvtsi128_si32(i == 0 ? x : i == 1 ? _mm_srli_si128(x, 4) : _mm_srli_si128(x, 8)));
}
}  // namespace

void span_pixels_scalar(uint8_t* first, uint32_t* first_z, const uint8_t* tile, int32_t count, int32_t,
                        __m128i start, __m128i step) {
  uint32_t u = lane(start, 0), v = lane(start, 1), z = lane(start, 2);
  const uint32_t du = lane(step, 0), dv = lane(step, 1), dz = lane(step, 2);
  // Counted up to zero from the end of the span: fewer registers live in
  // the loop, which keeps everything out of memory in the long triangles.
  uint8_t* const dst = first + count;
  uint32_t* const zb = first_z + count;
  // Rounding can carry u or v a little past 0..127 on slivers; the mask
  // gives the same offset as without it unless it would leave the tile.
  const auto pixel = [&](int64_t n) {
    if (z < zb[n]) {
      const int32_t texel = (static_cast<int32_t>(u) >> 16) + ((static_cast<int32_t>(v) >> 16) << 7);
      dst[n] = tile[texel & (TILE_SIZE - 1)];
      zb[n] = z;
    }
    u += du;
    v += dv;
    z += dz;
  };
  // Two pixels a turn, after the first when the count is odd.
  int64_t n = -static_cast<int64_t>(count);
  if (n & 1) pixel(n++);
  for (; n != 0; n += 2) {
    pixel(n);
    pixel(n + 1);
  }
}

__attribute__((target("avx2"))) void span_pixels_avx2(uint8_t* d, uint32_t* zp, const uint8_t* tile, int32_t count,
                                                      int32_t room, __m128i start, __m128i step) {
  avx2_span(d, zp, tile, count, room, start, step);
}

namespace {
bool cpu_has_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

span_routine chosen_routine() { return cpu_has_avx2() ? span_pixels_avx2 : span_pixels_scalar; }

void first_span(uint8_t* dst, uint32_t* zb, const uint8_t* tile, int32_t count, int32_t room, __m128i start,
                __m128i step) {
  draw_span_pixels = chosen_routine();
  draw_span_pixels(dst, zb, tile, count, room, start, step);
}
}  // namespace

span_routine draw_span_pixels = first_span;

bool avx2_spans_available() { return cpu_has_avx2(); }

void use_scalar_spans(bool scalar) { draw_span_pixels = scalar ? span_pixels_scalar : chosen_routine(); }
