#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/cpu.h"
#include "land/land_walk.h"

namespace land_rows {
namespace {
bool scalar_forced = false;

// For each 8-bit mask, the lanes set in it, first to last, as indices.
constexpr std::array<std::array<uint8_t, 8>, 256> PACKED_LANES = [] {
  std::array<std::array<uint8_t, 8>, 256> t{};
  for (int m = 0; m < 256; ++m) {
    int n = 0;
    for (int k = 0; k < 8; ++k)
      if (m >> k & 1) t[m][n++] = static_cast<uint8_t>(k);
  }
  return t;
}();

#define AVX2_ROWS __attribute__((target("avx2,bmi,popcnt")))
#define AVX2_INLINE __attribute__((target("avx2,bmi,popcnt"), always_inline)) inline

// Lanes whose columns s + k lie in c .. end - 1.
AVX2_INLINE __m256i lanes_in(__m256i columns, int32_t c, int32_t end) {
  return _mm256_and_si256(_mm256_cmpgt_epi32(columns, _mm256_set1_epi32(c - 1)),
                          _mm256_cmpgt_epi32(_mm256_set1_epi32(end), columns));
}

AVX2_INLINE __m256i load8(const int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
AVX2_INLINE __m256i load8_bytes(const uint8_t* p) {
  return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}
AVX2_INLINE void store8(int32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// Four lanes of right / depth * 320, truncated as screen_xy_of does.
AVX2_INLINE __m128i quotients(__m128i num, __m128i den) {
  const __m256d q = _mm256_div_pd(_mm256_cvtepi32_pd(num), _mm256_cvtepi32_pd(den));
  return _mm256_cvttpd_epi32(_mm256_mul_pd(q, _mm256_set1_pd(320.0)));
}
AVX2_INLINE __m256i quotients(__m256i num, __m256i den) {
  const __m128i lo = quotients(_mm256_castsi256_si128(num), _mm256_castsi256_si128(den));
  const __m128i hi = quotients(_mm256_extracti128_si256(num, 1), _mm256_extracti128_si256(den, 1));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

// The same truncated quotients of right and up by depth (depth > 1.0 in
// the lanes of `seen`) from one 8-wide single-precision division, where
// that gives the same integers: f = right * (320 / depth) in floats is
// within 5 * 2^-24 |f| of the exact quotient (four roundings), the double
// steps within 2^-52 of it, so when no integer lies within 2^-19 |f| of f
// all three truncate alike. False for the double steps: a seen lane too near an
// integer, or beyond 2^19.
AVX2_INLINE __m256 clear_of_integers(__m256 f) {
  const __m256 margin = _mm256_mul_ps(_mm256_andnot_ps(_mm256_set1_ps(-0.0f), f), _mm256_set1_ps(0x1p-19f));
  return _mm256_cmp_ps(_mm256_floor_ps(_mm256_add_ps(f, margin)), _mm256_floor_ps(_mm256_sub_ps(f, margin)),
                       _CMP_EQ_OQ);
}
AVX2_INLINE bool float_quotients(__m256i right, __m256i up, __m256i depth, __m256i seen, __m256i& qx, __m256i& qy) {
  const __m256 k = _mm256_div_ps(_mm256_set1_ps(320.0f), _mm256_cvtepi32_ps(depth));
  const __m256 fx = _mm256_mul_ps(_mm256_cvtepi32_ps(right), k), fy = _mm256_mul_ps(_mm256_cvtepi32_ps(up), k);
  const __m256 clear = _mm256_and_ps(clear_of_integers(fx), clear_of_integers(fy));
  if (!_mm256_testc_ps(clear, _mm256_castsi256_ps(seen))) return false;
  qx = _mm256_cvttps_epi32(fx);
  qy = _mm256_cvttps_epi32(fy);
  return true;
}

// Byte shuffles taking the corners' dwords within each half (indices
// 0..3 in the half): the five 32-byte chunks of a pair of vertices.
constexpr std::array<std::array<int8_t, 32>, 5> CHUNK_ORDER = [] {
  constexpr int dwords[5][8] = {{0, 1, 2, 3, 3, 0, 1, 2}, {0, 3, 0, 1, 2, 3, 0, 0}, {1, 2, 0, 0, 0, 1, 2, 3},
                                {3, 0, 1, 2, 0, 3, 0, 1}, {2, 3, 0, 0, 1, 2, 0, 0}};
  std::array<std::array<int8_t, 32>, 5> t{};
  for (int m = 0; m < 5; ++m)
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 4; ++j) t[m][4 * i + j] = static_cast<int8_t>(4 * dwords[m][i] + j);
  return t;
}();
AVX2_INLINE __m256i in_lanes(__m256i v, int m) {
  return _mm256_shuffle_epi8(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(CHUNK_ORDER[m].data())));
}

// The corners (CORNER_ROLES) of two neighbouring vertices, 160 bytes as
// five 32-byte stores, from first = x y z 1 of the first vertex in both
// halves, second the same for the second, both = the first's then the
// second's. Each corner is 20 bytes: x y z 1 1, x y z 126 1, x y z 1 126,
// x y z 126 126.
AVX2_INLINE void store_corner_pair(raster_vertex* out, __m256i first, __m256i second, __m256i both) {
  const __m256i far = _mm256_set1_epi32(126);
  __m256i* const to = reinterpret_cast<__m256i*>(out);
  _mm256_storeu_si256(to, in_lanes(first, 0));                                     // x y z 1 | 1 x y z
  _mm256_storeu_si256(to + 1, _mm256_blend_epi32(in_lanes(first, 1), far, 0x41));  // 126 1 x y | z 1 126 x
  _mm256_storeu_si256(to + 2, _mm256_blend_epi32(in_lanes(both, 2), far, 0x0C));   // y z 126 126 | x y z 1
  _mm256_storeu_si256(to + 3, _mm256_blend_epi32(in_lanes(second, 3), far, 0x10)); // 1 x y z | 126 1 x y
  _mm256_storeu_si256(to + 4, _mm256_blend_epi32(in_lanes(second, 4), far, 0xC4)); // z 1 126 x | y z 126 126
}

// The corners of eight vertices in their four roles.
AVX2_INLINE void store_corners(raster_vertex* out, __m256i x, __m256i y, __m256i z) {
  static_assert(sizeof(raster_vertex) == 20 && CORNER_ROLES == 4);
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i xy_lo = _mm256_unpacklo_epi32(x, y), xy_hi = _mm256_unpackhi_epi32(x, y);
  const __m256i z1_lo = _mm256_unpacklo_epi32(z, one), z1_hi = _mm256_unpackhi_epi32(z, one);
  // x y z 1 of vertices k and k + 4 in the two halves.
  const __m256i v0 = _mm256_unpacklo_epi64(xy_lo, z1_lo), v1 = _mm256_unpackhi_epi64(xy_lo, z1_lo);
  const __m256i v2 = _mm256_unpacklo_epi64(xy_hi, z1_hi), v3 = _mm256_unpackhi_epi64(xy_hi, z1_hi);
  store_corner_pair(out, _mm256_permute2x128_si256(v0, v0, 0x00), _mm256_permute2x128_si256(v1, v1, 0x00),
                    _mm256_permute2x128_si256(v0, v1, 0x20));
  store_corner_pair(out + 2 * CORNER_ROLES, _mm256_permute2x128_si256(v2, v2, 0x00),
                    _mm256_permute2x128_si256(v3, v3, 0x00), _mm256_permute2x128_si256(v2, v3, 0x20));
  store_corner_pair(out + 4 * CORNER_ROLES, _mm256_permute2x128_si256(v0, v0, 0x11),
                    _mm256_permute2x128_si256(v1, v1, 0x11), _mm256_permute2x128_si256(v0, v1, 0x31));
  store_corner_pair(out + 6 * CORNER_ROLES, _mm256_permute2x128_si256(v2, v2, 0x11),
                    _mm256_permute2x128_si256(v3, v3, 0x11), _mm256_permute2x128_si256(v2, v3, 0x31));
}

// Packs the lanes of `slots` whose bit is set in `mask` to out[0..].
AVX2_INLINE int32_t pack_lanes(int32_t* out, __m256i slots, unsigned mask) {
  const __m256i order = load8_bytes(PACKED_LANES[mask].data());
  store8(out, _mm256_permutevar8x32_epi32(slots, order));
  return __builtin_popcount(mask);
}
// What a quad's two triangles share: its own corner and the far one.
struct diagonal {
  __m256i x, y, x3, y3, and_x, and_y, min_x, min_y, max_y, column, row;
  // Sign bits: the triangle with third corner (xb, yb) draws nothing.
  AVX2_INLINE __m256i fails(__m256i xb, __m256i yb) const {
    const __m256i beyond =
        _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(and_x, xb), _mm256_and_si256(and_y, yb)),
                        _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_min_epi32(min_x, xb), _mm256_set1_epi32(SCREEN_W - 1)),
                                        _mm256_cmpgt_epi32(_mm256_min_epi32(min_y, yb), _mm256_set1_epi32(SCREEN_H - 1))));
    const __m256i line = _mm256_or_si256(_mm256_and_si256(row, _mm256_cmpeq_epi32(yb, y)),
                                         _mm256_and_si256(column, _mm256_cmpeq_epi32(xb, x)));
    return _mm256_or_si256(beyond, line);
  }
  // The rows of a triangle one row tall.
  AVX2_INLINE __m256i one_row(__m256i yb) const {
    return _mm256_cmpeq_epi32(_mm256_sub_epi32(_mm256_max_epi32(max_y, yb), _mm256_min_epi32(min_y, yb)),
                              _mm256_set1_epi32(1));
  }
  // one_row_draws_nothing; the far corner is (x3, y3), with x == x3 in
  // `column`.
  AVX2_INLINE __m256i one_row_empty(__m256i xb, __m256i yb) const {
    const __m256i top = _mm256_min_epi32(min_y, yb), bottom = _mm256_max_epi32(max_y, yb);
    const __m256i one_row = _mm256_cmpeq_epi32(_mm256_sub_epi32(bottom, top), _mm256_set1_epi32(1));
    const __m256i ta = _mm256_cmpeq_epi32(y, top), tb = _mm256_cmpeq_epi32(yb, top), tc = _mm256_cmpeq_epi32(y3, top);
    const __m256i same_column =
        _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_and_si256(ta, tb), _mm256_cmpeq_epi32(x, xb)),
                                        _mm256_and_si256(_mm256_and_si256(ta, tc), column)),
                        _mm256_and_si256(_mm256_and_si256(tb, tc), _mm256_cmpeq_epi32(xb, x3)));
    const __m256i why = _mm256_or_si256(_mm256_or_si256(top, _mm256_xor_si256(_mm256_xor_si256(ta, tb), tc)), same_column);
    return _mm256_and_si256(one_row, why);
  }
};

// A corner in lanes: column, row and its record's byte offset.
struct corner_lanes {
  __m256i x, y, index;
};
// The rasteriser's order of three corners (sorted_triangles): three
// compare-and-swaps by row, then the top two by column on a flat top.
// Blends by the masks' sign bits (whole lanes): one instruction each.
AVX2_INLINE __m256i pick(__m256i a, __m256i b, __m256i m) {
  return _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _mm256_castsi256_ps(m)));
}
AVX2_INLINE void swap_where(corner_lanes& a, corner_lanes& b, __m256i m) {
  const corner_lanes was = a;
  a = {pick(a.x, b.x, m), pick(a.y, b.y, m), pick(a.index, b.index, m)};
  b = {pick(b.x, was.x, m), pick(b.y, was.y, m), pick(b.index, was.index, m)};
}
AVX2_INLINE void sort_corners(corner_lanes& p0, corner_lanes& p1, corner_lanes& p2) {
  swap_where(p0, p1, _mm256_cmpgt_epi32(p0.y, p1.y));
  swap_where(p0, p2, _mm256_cmpgt_epi32(p0.y, p2.y));
  swap_where(p1, p2, _mm256_cmpgt_epi32(p1.y, p2.y));
  swap_where(p0, p1, _mm256_and_si256(_mm256_cmpeq_epi32(p0.y, p1.y), _mm256_cmpgt_epi32(p0.x, p1.x)));
}

AVX2_INLINE __m256i plus(__m256i v, int32_t k) { return _mm256_add_epi32(v, _mm256_set1_epi32(k)); }
}  // namespace

bool vector_rows() {
  return cpu_has_avx2() && !scalar_forced;
}
void use_scalar_rows(bool scalar) { scalar_forced = scalar; }

AVX2_ROWS void project_row_avx2(const row_projection& r) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i step_depth = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int32_t>(r.m5)));
  const __m256i step_right = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int32_t>(r.m3)));
  const __m256i step_up = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int32_t>(r.m4)));
  const __m256i m6 = _mm256_set1_epi32(static_cast<int32_t>(r.m6));
  const __m256i m7 = _mm256_set1_epi32(static_cast<int32_t>(r.m7));
  const __m256i m8 = _mm256_set1_epi32(static_cast<int32_t>(r.m8));
  const __m256i one = _mm256_set1_epi32(65536);
  for (int32_t c = r.first; c < r.end; c += 8) {
    // The last group may start earlier so as to stay within the window.
    const int32_t s = std::min(c, r.hi - 8);
    const uint32_t us = static_cast<uint32_t>(s);
    const __m256i columns = _mm256_add_epi32(_mm256_set1_epi32(s), lane);
    const __m256i mine = lanes_in(columns, c, r.end);
    const __m256i h = load8_bytes(r.heights + s);
    const __m256i depth = _mm256_add_epi32(
        _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(r.depth0 + us * r.m5)), step_depth),
        _mm256_mullo_epi32(h, m8));
    const __m256i right = _mm256_add_epi32(
        _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(r.right0 + us * r.m3)), step_right),
        _mm256_mullo_epi32(h, m6));
    const __m256i up = _mm256_add_epi32(
        _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(r.up0 + us * r.m4)), step_up),
        _mm256_mullo_epi32(h, m7));
    store8(r.depth + s, _mm256_blendv_epi8(load8(r.depth + s), depth, mine));
    // Vertices nearer than 1.0 keep their old screen positions.
    const __m256i seen = _mm256_and_si256(mine, _mm256_cmpgt_epi32(depth, one));
    if (_mm256_testz_si256(seen, seen)) continue;
    __m256i qx, qy;
    if (!float_quotients(right, up, depth, seen, qx, qy)) {
      qx = quotients(right, depth);
      qy = quotients(up, depth);
    }
    const __m256i sx = _mm256_add_epi32(_mm256_set1_epi32(160), qx);
    const __m256i sy = _mm256_sub_epi32(_mm256_set1_epi32(100), qy);
    store8(r.sx + s, _mm256_blendv_epi8(load8(r.sx + s), sx, seen));
    store8(r.sy + s, _mm256_blendv_epi8(load8(r.sy + s), sy, seen));
    // Corners of lanes not seen are never handed on.
    store_corners(r.corners + CORNER_ROLES * s, sx, sy, depth);
  }
}

// The scalar loop's tests for eight quads; only sign bits carry the
// answers. Corners beyond one edge: all three x (or y) negative is a
// negative AND; all three at or past the far edge is a minimum past it.
AVX2_ROWS void list_quads_avx2(const quad_row& row, quad_lists& lists) {
  // Copies: the stores below could otherwise change them.
  const quad_row q = row;
  quad_lists out = lists;
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i one = _mm256_set1_epi32(65536), two = _mm256_set1_epi32(2 * 65536);
  const __m256i far = _mm256_set1_epi32(q.far_limit);
  const __m256i no_object = _mm256_set1_epi32(0x7F);
  // Quad k's two triangles: slots 2k and 2k + 1, or entries k and k + stride.
  const __m256i slot_lanes = out.first ? _mm256_setr_epi32(0, out.stride, 1, 1 + out.stride, 2, 2 + out.stride, 3,
                                                           3 + out.stride)
                                       : lane;
  int32_t n = 0, no = 0;
  for (int32_t c = q.first; c < q.end; c += 8) {
    const int32_t s = std::min(c, q.hi - 8);
    const __m256i columns = _mm256_add_epi32(_mm256_set1_epi32(s), lane);
    const __m256i d = load8(q.depth + s), d1 = load8(q.depth + s - 1);
    const __m256i d2 = load8(q.depth_above + s), d3 = load8(q.depth_above + s - 1);
    const __m256i pass = _mm256_andnot_si256(
        _mm256_cmpgt_epi32(d, far),
        _mm256_and_si256(lanes_in(columns, c, q.end),
                         _mm256_and_si256(_mm256_cmpgt_epi32(d, two), _mm256_cmpgt_epi32(d3, two))));
    unsigned objects = 0;
    if (q.objects) {
      const __m256i o = _mm256_and_si256(load8_bytes(q.objects + s), no_object);
      objects = static_cast<unsigned>(
          _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_andnot_si256(_mm256_cmpeq_epi32(o, no_object), pass))));
    }
    if (_mm256_testz_si256(pass, pass)) continue;
    const __m256i x = load8(q.sx + s), x1 = load8(q.sx + s - 1);
    const __m256i x2 = load8(q.sx_above + s), x3 = load8(q.sx_above + s - 1);
    const __m256i y = load8(q.sy + s), y1 = load8(q.sy + s - 1);
    const __m256i y2 = load8(q.sy_above + s), y3 = load8(q.sy_above + s - 1);
    const diagonal shared{x,
                          y,
                          x3,
                          y3,
                          _mm256_and_si256(x, x3),
                          _mm256_and_si256(y, y3),
                          _mm256_min_epi32(x, x3),
                          _mm256_min_epi32(y, y3),
                          _mm256_max_epi32(y, y3),
                          _mm256_cmpeq_epi32(x, x3),
                          _mm256_cmpeq_epi32(y, y3)};
    __m256i fails1 = shared.fails(x1, y1), fails2 = shared.fails(x2, y2);
    // Near the eye no triangle is one row tall.
    if (!_mm256_testz_si256(_mm256_or_si256(shared.one_row(y1), shared.one_row(y2)), pass)) {
      fails1 = _mm256_or_si256(fails1, shared.one_row_empty(x1, y1));
      fails2 = _mm256_or_si256(fails2, shared.one_row_empty(x2, y2));
    }
    const __m256i draw1 = _mm256_andnot_si256(fails1, _mm256_and_si256(pass, _mm256_cmpgt_epi32(d1, one)));
    const __m256i draw2 = _mm256_andnot_si256(fails2, _mm256_and_si256(pass, _mm256_cmpgt_epi32(d2, one)));
    // Triangle slots in drawing order: quad k's first, then its second.
    const __m256i lo = _mm256_unpacklo_epi32(draw1, draw2), hi = _mm256_unpackhi_epi32(draw1, draw2);
    const unsigned first8 =
        static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_permute2x128_si256(lo, hi, 0x20))));
    const unsigned last8 =
        static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_permute2x128_si256(lo, hi, 0x31))));
    const __m256i slots = _mm256_add_epi32(_mm256_set1_epi32(out.first ? s : 2 * s), slot_lanes);
    const int32_t before = n;
    n += pack_lanes(out.triangles + n, slots, first8);
    n += pack_lanes(out.triangles + n, _mm256_add_epi32(slots, _mm256_set1_epi32(out.first ? 4 : 8)), last8);
    if (out.first && (first8 | last8)) {
      // The corners' records as listed_triangles takes them: role 0 of
      // this row's vertex, role 1 of the one before it, role 2 of the row
      // before's vertex and role 3 of the one before that.
      constexpr int32_t R = sizeof(raster_vertex);
      const __m256i at = _mm256_mullo_epi32(columns, _mm256_set1_epi32(CORNER_ROLES * R));
      const __m256i here = plus(at, q.corners_here), above = plus(at, q.corners_above);
      const __m256i opposite = plus(above, (3 - CORNER_ROLES) * R);
      corner_lanes a1{x, y, here}, b1{x1, y1, plus(here, (1 - CORNER_ROLES) * R)}, c1{x3, y3, opposite};
      corner_lanes a2{x, y, here}, b2{x2, y2, plus(above, 2 * R)}, c2{x3, y3, opposite};
      sort_corners(a1, b1, c1);
      sort_corners(a2, b2, c2);
      // Lanes of columns already done are written again with the same values.
      const int32_t k2 = s + out.stride;
      store8(out.first + s, a1.index);
      store8(out.first + k2, a2.index);
      store8(out.second + s, b1.index);
      store8(out.second + k2, b2.index);
      store8(out.third + s, c1.index);
      store8(out.third + k2, c2.index);
      // The tile byte before column s, unless it lies before the map.
      const uint8_t* const t = q.tiles + s;
      const __m128i bytes = s >= q.tiles_from ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t - 1))
                                              : _mm_slli_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t)), 8);
      static_assert(TILE_SIZE == 1 << 14);
      const __m256i tiles = _mm256_slli_epi32(_mm256_cvtepu8_epi32(bytes), 14);
      store8(out.tile_at + s, tiles);
      store8(out.tile_at + k2, tiles);
    }
    const unsigned all = first8 | last8 << 8;
    for (; objects; objects &= objects - 1) {
      const int k = __builtin_ctz(objects);
      out.objects[no++] = {before + __builtin_popcount(all & ((4u << 2 * k) - 1)), s + k};
    }
  }
  lists.ntriangles = n;
  lists.nobjects = no;
}
AVX2_ROWS int32_t list_objects_avx2(const object_row& r, int32_t* out) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i m5 = _mm256_set1_epi32(static_cast<int32_t>(r.m5)), m8 = _mm256_set1_epi32(static_cast<int32_t>(r.m8));
  const __m256i two = _mm256_set1_epi32(2 * 65536), far = _mm256_set1_epi32(r.far_limit);
  // An empty cell has all seven low bits set.
  const __m256i high_bit = _mm256_set1_epi8(static_cast<char>(0x80)), empty = _mm256_set1_epi8(-1);
  int32_t n = 0;
  for (int32_t c = r.first; c < r.end; c += 32) {
    const int32_t s = std::min(c, r.hi - 32);
    const __m256i v = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.cells + s)), high_bit);
    uint32_t found = ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, empty)));
    found &= ~0u << (c - s);
    if (r.end - s < 32) found &= (1u << (r.end - s)) - 1;
    while (found) {
      // The next eight columns with an object.
      const int g = __builtin_ctz(found) & ~7;
      unsigned here = found >> g & 0xFF;
      found &= ~(0xFFu << g);
      // The depth tests of the scalar loop, eight columns at a time.
      const int32_t s8 = s + g;
      const __m256i columns = _mm256_add_epi32(_mm256_set1_epi32(s8), lane);
      const __m256i d = _mm256_add_epi32(
          _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(r.depth0)), _mm256_mullo_epi32(columns, m5)),
          _mm256_mullo_epi32(load8_bytes(r.heights + s8), m8));
      const __m256i d_far = _mm256_add_epi32(
          _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(r.depth0_above - r.m5)), _mm256_mullo_epi32(columns, m5)),
          _mm256_mullo_epi32(load8_bytes(r.heights_above + s8 - 1), m8));
      const __m256i pass = _mm256_andnot_si256(
          _mm256_cmpgt_epi32(d, far), _mm256_and_si256(_mm256_cmpgt_epi32(d, two), _mm256_cmpgt_epi32(d_far, two)));
      here &= static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(pass)));
      for (; here; here &= here - 1) out[n++] = s8 + __builtin_ctz(here);
    }
  }
  return n;
}
}  // namespace land_rows
