// The AVX2 span routine's parts, inline for code built with target("avx2")
// only: including this elsewhere puts no AVX instruction anywhere else.
#pragma once
#include <immintrin.h>

#include <cstdint>

#include "render/frame.h"
#include "render/span.h"

namespace span_avx2_detail {
// The low bytes of the eight lanes.
__attribute__((target("avx2"), always_inline)) inline __m128i pack(__m256i x) {
  const __m256i b = _mm256_shuffle_epi8(x, _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                            -1, 0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                            -1, -1));
  return _mm_unpacklo_epi32(_mm256_castsi256_si128(b), _mm256_extracti128_si256(b, 1));
}

// Column and row as the low and high halves of each lane, summed with the
// row times 128 in one multiply-add: the same offset modulo the tile.
__attribute__((target("avx2"), always_inline)) inline __m256i texel_offsets(__m256i u8, __m256i v8) {
  return _mm256_and_si256(
      _mm256_madd_epi16(_mm256_blend_epi16(_mm256_srli_epi32(u8, 16), v8, 0xAA), _mm256_set1_epi32(128 << 16 | 1)),
      _mm256_set1_epi32(TILE_SIZE - 1));
}
__attribute__((target("avx2"), always_inline)) inline __m128i texel_offsets(__m128i u4, __m128i v4) {
  return _mm_and_si128(_mm_madd_epi16(_mm_blend_epi16(_mm_srli_epi32(u4, 16), v4, 0xAA), _mm_set1_epi32(128 << 16 | 1)),
                       _mm_set1_epi32(TILE_SIZE - 1));
}

// The texels at four offsets, by plain byte loads (the offsets are inside
// the tile, and a gather is slower on the CPUs at hand): into bytes 0..3
// of a new vector (the rest 0), or into bytes 4..7 of t.
__attribute__((target("avx2"), always_inline)) inline __m128i first_texels(__m128i offsets, const uint8_t* tile) {
  const uint64_t a = static_cast<uint64_t>(_mm_cvtsi128_si64(offsets));
  const uint64_t b = static_cast<uint64_t>(_mm_extract_epi64(offsets, 1));
  const auto at = [tile](uint64_t i) { return tile[static_cast<uint32_t>(i)]; };
  __m128i t = _mm_cvtsi32_si128(at(a));
  t = _mm_insert_epi8(t, at(a >> 32), 1);
  t = _mm_insert_epi8(t, at(b), 2);
  return _mm_insert_epi8(t, at(b >> 32), 3);
}
__attribute__((target("avx2"), always_inline)) inline __m128i more_texels(__m128i t, __m128i offsets,
                                                                           const uint8_t* tile) {
  const uint64_t c = static_cast<uint64_t>(_mm_cvtsi128_si64(offsets));
  const uint64_t e = static_cast<uint64_t>(_mm_extract_epi64(offsets, 1));
  const auto at = [tile](uint64_t i) { return tile[static_cast<uint32_t>(i)]; };
  t = _mm_insert_epi8(t, at(c), 4);
  t = _mm_insert_epi8(t, at(c >> 32), 5);
  t = _mm_insert_epi8(t, at(e), 6);
  return _mm_insert_epi8(t, at(e >> 32), 7);
}

// The eight lanes' texels, in the low bytes; with `four`, lanes 0..3 only
// (a window whose other lanes are not the span's: the loads are most of a
// window's cost).
__attribute__((target("avx2"), always_inline)) inline __m128i texels(__m256i u8, __m256i v8, const uint8_t* tile,
                                                                      bool four = false) {
  const __m256i offsets = texel_offsets(u8, v8);
  const __m128i t = first_texels(_mm256_castsi256_si128(offsets), tile);
  if (four) return t;
  return more_texels(t, _mm256_extracti128_si256(offsets, 1), tile);
}

// Eight pixels from d / zp on. A pixel is seen where its depth is below the
// stored one, unsigned: where the larger of the two is not its own. `lanes`
// masks the pixels that belong to the span; the others are written back as
// read. `four`: no lane past 3 is the span's. No early way out for a hidden
// window: the branch would mispredict at every visibility edge, and costs
// more than it saves.
__attribute__((target("avx2"), always_inline)) inline void window(uint8_t* d, uint32_t* zp, __m256i u8,
                                                                   __m256i v8, __m256i z8, __m256i lanes,
                                                                   const uint8_t* tile, bool four = false) {
  const __m256i old_z = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(zp));
  const __m256i seen = _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_max_epu32(z8, old_z), z8), lanes);
  const __m128i t = texels(u8, v8, tile, four);
  const __m128i old_px = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_blendv_epi8(old_px, t, pack(seen)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(zp), _mm256_blendv_epi8(old_z, z8, seen));
}

// A span of at most four pixels: a window's lanes 0..3 alone, in 128 bits;
// four pixels and depths are read and written.
__attribute__((target("avx2"), always_inline)) inline void window4(uint8_t* d, uint32_t* zp, __m128i u4, __m128i v4,
                                                                    __m128i z4, int32_t count, const uint8_t* tile) {
  const __m128i k = _mm_setr_epi32(0, 1, 2, 3);
  const __m128i old_z = _mm_loadu_si128(reinterpret_cast<const __m128i*>(zp));
  const __m128i seen =
      _mm_andnot_si128(_mm_cmpeq_epi32(_mm_max_epu32(z4, old_z), z4), _mm_cmpgt_epi32(_mm_set1_epi32(count), k));
  const __m128i t = first_texels(texel_offsets(u4, v4), tile);
  int32_t px;
  __builtin_memcpy(&px, d, 4);
  const __m128i mask = _mm_shuffle_epi8(seen, _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
  px = _mm_cvtsi128_si32(_mm_blendv_epi8(_mm_cvtsi32_si128(px), t, mask));
  __builtin_memcpy(d, &px, 4);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(zp), _mm_blendv_epi8(old_z, z4, seen));
}

// Two rows' spans of at most 4 pixels each in one window: lanes 0..3 from
// d0 / zp0 on, lanes 4..7 from d1 / zp1. `last` holds each row's xr - xl
// in its half: pixels 0 .. xr - xl are drawn where that is above 0, none
// where it is not. `start` and `step` hold each row's u, v, z in lanes 0..2
// of their halves. Row 0 is stored first: its write-back past a row's end may
// cover row 1's first columns, which row 1 then writes.
__attribute__((target("avx2"), always_inline)) inline void pair_window(uint8_t* d0, uint32_t* zp0, uint8_t* d1,
                                                                        uint32_t* zp1, const uint8_t* tile,
                                                                        __m256i last, __m256i start, __m256i step) {
  const __m256i k = _mm256_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3);
  // Lane k is drawn where last > max(k, 1) - 1.
  const __m256i drawn = _mm256_cmpgt_epi32(last, _mm256_setr_epi32(0, 0, 1, 2, 0, 0, 1, 2));
  const __m256i u8 = _mm256_add_epi32(_mm256_shuffle_epi32(start, 0x00),
                                      _mm256_mullo_epi32(k, _mm256_shuffle_epi32(step, 0x00)));
  const __m256i v8 = _mm256_add_epi32(_mm256_shuffle_epi32(start, 0x55),
                                      _mm256_mullo_epi32(k, _mm256_shuffle_epi32(step, 0x55)));
  const __m256i z8 = _mm256_add_epi32(_mm256_shuffle_epi32(start, 0xAA),
                                      _mm256_mullo_epi32(k, _mm256_shuffle_epi32(step, 0xAA)));
  const __m256i old_z = _mm256_setr_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(zp0)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(zp1)));
  const __m256i seen =
      _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_max_epu32(z8, old_z), z8), drawn);
  const __m128i t = texels(u8, v8, tile);
  int32_t p0, p1;
  __builtin_memcpy(&p0, d0, 4);
  __builtin_memcpy(&p1, d1, 4);
  const __m128i px = _mm_blendv_epi8(_mm_insert_epi32(_mm_cvtsi32_si128(p0), p1, 1), t, pack(seen));
  const __m256i z = _mm256_blendv_epi8(old_z, z8, seen);
  p0 = _mm_cvtsi128_si32(px);
  p1 = _mm_extract_epi32(px, 1);
  __builtin_memcpy(d0, &p0, 4);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(zp0), _mm256_castsi256_si128(z));
  __builtin_memcpy(d1, &p1, 4);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(zp1), _mm256_extracti128_si256(z, 1));
}
}  // namespace span_avx2_detail

// span_pixels_avx2's windows, for callers built for AVX2 that inline them
// (no call, and the lane constants stay in registers across a triangle's
// rows). Up to 7 pixels and depths past the span are read and written back
// as they were: the caller makes sure there is room for them.
__attribute__((target("avx2"), always_inline)) inline void avx2_span_windows(uint8_t* d, uint32_t* zp,
                                                                             const uint8_t* tile, int32_t count,
                                                                             __m128i start, __m128i step) {
  using namespace span_avx2_detail;
  // Spans of up to four pixels in half a window: the four texel loads it
  // spares pay for the branch.
  if (count <= 4) {
    const __m128i k4 = _mm_setr_epi32(0, 1, 2, 3);
    window4(d, zp, _mm_add_epi32(_mm_shuffle_epi32(start, 0x00), _mm_mullo_epi32(k4, _mm_shuffle_epi32(step, 0x00))),
            _mm_add_epi32(_mm_shuffle_epi32(start, 0x55), _mm_mullo_epi32(k4, _mm_shuffle_epi32(step, 0x55))),
            _mm_add_epi32(_mm_shuffle_epi32(start, 0xAA), _mm_mullo_epi32(k4, _mm_shuffle_epi32(step, 0xAA))), count,
            tile);
    return;
  }
  const __m256i k = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i du = _mm256_broadcastd_epi32(step);
  const __m256i dv = _mm256_broadcastd_epi32(_mm_shuffle_epi32(step, 0x55));
  const __m256i dz = _mm256_broadcastd_epi32(_mm_shuffle_epi32(step, 0xAA));
  __m256i u8 = _mm256_add_epi32(_mm256_broadcastd_epi32(start), _mm256_mullo_epi32(k, du));
  __m256i v8 = _mm256_add_epi32(_mm256_broadcastd_epi32(_mm_shuffle_epi32(start, 0x55)), _mm256_mullo_epi32(k, dv));
  __m256i z8 = _mm256_add_epi32(_mm256_broadcastd_epi32(_mm_shuffle_epi32(start, 0xAA)), _mm256_mullo_epi32(k, dz));
  window(d, zp, u8, v8, z8, _mm256_cmpgt_epi32(_mm256_set1_epi32(count), k), tile);
  if (count <= 8) return;
  // Longer spans: the next windows eight pixels on; the last takes the
  // lanes below `left` and writes the rest back.
  const __m256i du8 = _mm256_slli_epi32(du, 3), dv8 = _mm256_slli_epi32(dv, 3), dz8 = _mm256_slli_epi32(dz, 3);
  for (int32_t left = count - 8;; left -= 8) {
    u8 = _mm256_add_epi32(u8, du8);
    v8 = _mm256_add_epi32(v8, dv8);
    z8 = _mm256_add_epi32(z8, dz8);
    d += 8;
    zp += 8;
    window(d, zp, u8, v8, z8, _mm256_cmpgt_epi32(_mm256_set1_epi32(left), k), tile, left <= 4);
    if (left <= 8) return;
  }
}

__attribute__((target("avx2"), always_inline)) inline void avx2_span(uint8_t* d, uint32_t* zp, const uint8_t* tile,
                                                                     int32_t count, int32_t room, __m128i start,
                                                                     __m128i step) {
  // Windows reaching past the buffers' end: the last row's end only.
  if (((count + 7) & ~7) > room) {
    span_pixels_scalar(d, zp, tile, count, room, start, step);
    return;
  }
  avx2_span_windows(d, zp, tile, count, start, step);
}
