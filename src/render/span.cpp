#include "render/span.h"

#include <immintrin.h>

#include "platform/platform.h"
#include "render/frame.h"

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

namespace {
// Eight lanes read from LANE_MASKS + 16 - n: the first n set.
alignas(64) constexpr int32_t LANE_MASKS[24] = {0,  0,  0,  0,  0,  0,  0,  0,  -1, -1, -1, -1,
                                               -1, -1, -1, -1, 0,  0,  0,  0,  0,  0,  0,  0};

// The low bytes of the eight lanes.
__attribute__((target("avx2"), always_inline)) inline __m128i pack(__m256i x) {
  const __m256i b = _mm256_shuffle_epi8(x, _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                            -1, 0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                            -1, -1));
  return _mm_unpacklo_epi32(_mm256_castsi256_si128(b), _mm256_extracti128_si256(b, 1));
}

// Eight pixels from d / zp on. z8 carries the depths with the sign bit
// flipped, so that a signed compare orders them unsigned. `lanes` masks
// the pixels that belong to the span; the others are written back as read.
// No early way out for a hidden window: the branch would mispredict at
// every visibility edge, and costs more than it saves.
__attribute__((target("avx2"), always_inline)) inline void window(uint8_t* d, uint32_t* zp, __m256i u8,
                                                                   __m256i v8, __m256i z8, __m256i lanes,
                                                                   const uint8_t* tile) {
  const __m256i sign = _mm256_set1_epi32(static_cast<int32_t>(0x80000000u));
  const __m256i old_z = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(zp));
  const __m256i seen = _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_xor_si256(old_z, sign), z8), lanes);
  const __m256i texel =
      _mm256_and_si256(_mm256_add_epi32(_mm256_srai_epi32(u8, 16), _mm256_slli_epi32(_mm256_srai_epi32(v8, 16), 7)),
                       _mm256_set1_epi32(TILE_SIZE - 1));
  // Eight plain byte loads: the offsets are inside the tile for every lane,
  // and a gather is slower on the CPUs at hand.
  const __m128i lo = _mm256_castsi256_si128(texel), hi = _mm256_extracti128_si256(texel, 1);
  const uint64_t a = static_cast<uint64_t>(_mm_cvtsi128_si64(lo)), b = static_cast<uint64_t>(_mm_extract_epi64(lo, 1));
  const uint64_t c = static_cast<uint64_t>(_mm_cvtsi128_si64(hi)), e = static_cast<uint64_t>(_mm_extract_epi64(hi, 1));
  const auto at = [tile](uint64_t i) { return tile[static_cast<uint32_t>(i)]; };
  __m128i t = _mm_cvtsi32_si128(at(a));
  t = _mm_insert_epi8(t, at(a >> 32), 1);
  t = _mm_insert_epi8(t, at(b), 2);
  t = _mm_insert_epi8(t, at(b >> 32), 3);
  t = _mm_insert_epi8(t, at(c), 4);
  t = _mm_insert_epi8(t, at(c >> 32), 5);
  t = _mm_insert_epi8(t, at(e), 6);
  t = _mm_insert_epi8(t, at(e >> 32), 7);
  const __m128i old_px = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_blendv_epi8(old_px, t, pack(seen)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(zp), _mm256_blendv_epi8(old_z, _mm256_xor_si256(z8, sign), seen));
}
}  // namespace

__attribute__((target("avx2"))) void span_pixels_avx2(uint8_t* d, uint32_t* zp, const uint8_t* tile, int32_t count,
                                                      int32_t room, __m128i start, __m128i step) {
  // Windows reaching past the buffers' end: the last row's end only.
  if (((count + 7) & ~7) > room) {
    span_pixels_scalar(d, zp, tile, count, room, start, step);
    return;
  }
  const __m256i k = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i du = _mm256_broadcastd_epi32(step);
  const __m256i dv = _mm256_broadcastd_epi32(_mm_shuffle_epi32(step, 0x55));
  const __m256i dz = _mm256_broadcastd_epi32(_mm_shuffle_epi32(step, 0xAA));
  const __m256i sign = _mm256_set1_epi32(static_cast<int32_t>(0x80000000u));
  __m256i u8 = _mm256_add_epi32(_mm256_broadcastd_epi32(start), _mm256_mullo_epi32(k, du));
  __m256i v8 = _mm256_add_epi32(_mm256_broadcastd_epi32(_mm_shuffle_epi32(start, 0x55)), _mm256_mullo_epi32(k, dv));
  __m256i z8 = _mm256_add_epi32(_mm256_xor_si256(_mm256_broadcastd_epi32(_mm_shuffle_epi32(start, 0xAA)), sign),
                                _mm256_mullo_epi32(k, dz));
  const __m256i du8 = _mm256_slli_epi32(du, 3), dv8 = _mm256_slli_epi32(dv, 3), dz8 = _mm256_slli_epi32(dz, 3);
  // The last window takes the first `left` lanes and writes the rest back.
  for (int32_t left = count;;) {
    const int32_t lanes = left < 8 ? left : 8;
    window(d, zp, u8, v8, z8, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(LANE_MASKS + 16 - lanes)), tile);
    left -= 8;
    if (left <= 0) return;
    u8 = _mm256_add_epi32(u8, du8);
    v8 = _mm256_add_epi32(v8, dv8);
    z8 = _mm256_add_epi32(z8, dz8);
    d += 8;
    zp += 8;
  }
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
