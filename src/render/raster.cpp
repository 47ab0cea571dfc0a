#include "render/raster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "platform/platform.h"
#include "render/frame.h"
#include "render/raster_math.h"
#include "render/span.h"
#include "render/span_avx2.h"

namespace {
constexpr int64_t X_LAST = SCREEN_W - 1;
constexpr int64_t Y_LAST = SCREEN_H - 1;

// Corner and edge values are carried in 64 bits: a corner far off screen
// makes x slopes and start values that would not fit 32 bits.
struct corner {
  int64_t x, y, z, u, v;
};

struct edge_values {
  int64_t x, u, v, z;
};

corner corner_of(const raster_vertex& p) {
  return {p.sx, p.sy, static_cast<uint32_t>(p.z), p.u, p.v};
}

edge_values start_of(const corner& p) { return {p.x << 16, p.u << 16, p.v << 16, p.z}; }

edge_values slopes_of(const corner& from, const corner& to, int64_t inv) {
  return {(to.x - from.x) * inv, (to.u - from.u) * inv, (to.v - from.v) * inv,
          ((to.z - from.z) * inv) >> 16};
}

void advance(edge_values& e, const edge_values& s, int64_t rows) {
  e.x += s.x * rows;
  e.u += s.u * rows;
  e.v += s.v * rows;
  e.z += s.z * rows;
}

bool fits32(int64_t v) { return v == static_cast<int32_t>(v); }

// 65536 / n for the edge slopes (n > 0).
int64_t inverse_rows(int64_t n) {
  if (n <= RECIPROCAL_TABLE_SIZE) return inverse_row_table[n];
  return n <= 65536 ? 65536 / n : 0;
}

// Pixels first..last of row y (first < last), stepping from u, v, z.
__attribute__((always_inline)) inline void draw_pixels(int64_t y, int64_t first, int64_t last, uint32_t u, uint32_t v,
                                                       uint32_t z, uint32_t du, uint32_t dv, uint32_t dz,
                                                       const uint8_t* tile) {
  const int64_t at = y * SCREEN_W + first;
  draw_span_pixels(double_buffer + at, z_buffer + at, tile, static_cast<int32_t>(last + 1 - first),
                   static_cast<int32_t>(SCREEN_BYTES - at),
                   _mm_setr_epi32(static_cast<int32_t>(u), static_cast<int32_t>(v), static_cast<int32_t>(z), 0),
                   _mm_setr_epi32(static_cast<int32_t>(du), static_cast<int32_t>(dv), static_cast<int32_t>(dz), 0));
}

// One row from floor(left x) to floor(right x). The clamp to the screen is
// applied to every span, not only to triangles with a corner off screen: on
// screen it never fires, and a far corner's edge that overshoots can then
// never write into the neighbouring row or outside the buffer.
__attribute__((always_inline)) inline void draw_span(int64_t y, const edge_values& l, const edge_values& r, const uint8_t* tile) {
  const int64_t xl = l.x >> 16, xr = r.x >> 16;
  if (xl == xr) return;
  const int64_t first = xl < 0 ? 0 : xl;
  const int64_t last = xr > X_LAST ? X_LAST : xr;
  if (first >= last) return;

  // The three steps share their divisor. Values beyond 32 bits come only
  // from corners absurdly far off screen; those take the plain division.
  const int64_t w = xl - xr, nu = l.u - r.u, nv = l.v - r.v, nz = l.z - r.z;
  uint32_t du, dv, dz;
  if (fits32(w) && fits32(nu) && fits32(nv) && fits32(nz)) {
    // w = xl - xr is negative (xl < xr here): its reciprocal is the
    // negated one of the width, straight from the table for a span on screen.
    const int64_t width = xr - xl;
    const double reciprocal = width <= RECIPROCAL_TABLE_SIZE ? -reciprocal_table[width]
                                                             : shared_divisor::reciprocal_of(static_cast<int32_t>(w));
    du = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int32_t>(nu) * reciprocal));
    dv = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int32_t>(nv) * reciprocal));
    dz = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int32_t>(nz) * reciprocal));
  } else {
    du = static_cast<uint32_t>(nu / w);
    dv = static_cast<uint32_t>(nv / w);
    dz = static_cast<uint32_t>(nz / w);
  }
  uint32_t u = static_cast<uint32_t>(l.u);
  uint32_t v = static_cast<uint32_t>(l.v);
  uint32_t z = static_cast<uint32_t>(l.z);
  if (xl < 0) {
    const uint32_t skip = static_cast<uint32_t>(-xl);
    u += du * skip;
    v += dv * skip;
    z += dz * skip;
  }

  draw_pixels(y, first, last, u, v, z, du, dv, dz, tile);
}
}  // namespace

namespace {
// Two rows with the top corner on screen: the edges at those rows are the
// corners themselves or one slope step below them, so the spans are drawn
// without setting up the edge walk. The values are those the walk of
// fill_triangle reaches.
void fill_short_triangle(const corner& p0, const corner& p1, const corner& p2, const uint8_t* tile) {
  if (p0.y == p1.y) {
    draw_span(p0.y, start_of(p0), start_of(p1), tile);
    if (p0.y == Y_LAST) return;
    edge_values l = start_of(p0), r = start_of(p1);
    advance(l, slopes_of(p0, p2, 32768), 1);
    advance(r, slopes_of(p1, p2, 32768), 1);
    draw_span(p0.y + 1, l, r, tile);
    return;
  }
  // Both edges leave the top corner, so its own row is empty.
  if (p0.y == Y_LAST) return;
  edge_values l = start_of(p0), r = l;
  const edge_values dl = slopes_of(p0, p1, p1.y - p0.y == 1 ? 65536 : 32768);
  const edge_values dr = slopes_of(p0, p2, 32768);
  advance(l, dl, 1);
  advance(r, dr, 1);
  if (dl.x > dr.x) std::swap(l, r);
  draw_span(p0.y + 1, l, r, tile);
}

// Corners sorted by row, the flat top's corners by column, two rows or more;
// not rejected. Values carried in 64 bits, for corners however far away.
__attribute__((noinline)) void fill_wide(const raster_vertex& q0, const raster_vertex& q1, const raster_vertex& q2,
                                         const uint8_t* tile) {
  const corner p0 = corner_of(q0), p1 = corner_of(q1), p2 = corner_of(q2);
  if (p0.y >= 0 && p2.y - p0.y == 2) {
    fill_short_triangle(p0, p1, p2, tile);
    return;
  }
  const bool flat_top = p0.y == p1.y;
  const int64_t inv02 = inverse_rows(p2.y - p0.y);
  const edge_values long_edge = slopes_of(p0, p2, inv02);
  edge_values l, r, dl, dr;
  if (flat_top) {
    dl = long_edge;
    dr = slopes_of(p1, p2, inv02);
    l = start_of(p0);
    r = start_of(p1);
  } else {
    dl = slopes_of(p0, p1, inverse_rows(p1.y - p0.y));
    dr = long_edge;
    if (dl.x > dr.x) std::swap(dl, dr);
    l = r = start_of(p0);
  }

  int64_t y = p0.y;
  if (p0.y < 0) {
    y = 0;
    if (p1.y < 0) {
      // Both upper corners above the screen: straight into the lower part,
      // the edges found back from the bottom corner.
      dl = slopes_of(p1, p2, inverse_rows(p2.y - p1.y));
      dr = long_edge;
      if (dl.x < dr.x) std::swap(dl, dr);
      l = r = start_of(p2);
      advance(l, dl, -p2.y);
      advance(r, dr, -p2.y);
    } else {
      advance(l, dl, -p0.y);
      advance(r, dr, -p0.y);
    }
  }

  const bool has_middle = p1.y != p0.y && p1.y != p2.y;
  const int64_t y_end = p2.y <= Y_LAST ? p2.y : Y_LAST + 1;
  for (; y < y_end; ++y) {
    draw_span(y, l, r, tile);
    if (y == p1.y && has_middle) {
      dl = slopes_of(p1, p2, inverse_rows(p2.y - p1.y));
      dr = long_edge;
      if (dl.x < dr.x) std::swap(dl, dr);
    }
    advance(l, dl, 1);
    advance(r, dr, 1);
  }
}

// Sorted as for fill_wide; in 32 bits where the corners allow.
void fill_triangle(const raster_vertex& q0, const raster_vertex& q1, const raster_vertex& q2, const uint8_t* tile);

// Triangles wholly on screen: every corner's column on screen, the rows
// within it, texel coordinates below 2^13 and depths below 2^29. An edge's
// column then stays between its corners' (a mix of them with weights >= 0,
// as the two parts' row counts multiply to at most 65536; also where the
// truncated slopes hand the edges each other's slopes below the middle
// row), so no span needs clamping. Texel and depth values stray less than
// their corners' spread beyond it, so everything fits 32 bits and the
// values across a span fit the shared reciprocal.
__attribute__((always_inline)) inline bool fits_on_screen(const raster_vertex& p0, const raster_vertex& p1, const raster_vertex& p2) {
  const uint32_t uv = static_cast<uint32_t>(p0.u | p1.u | p2.u | p0.v | p1.v | p2.v);
  const uint32_t z = static_cast<uint32_t>(p0.z | p1.z | p2.z);
  return p0.sy >= 0 && p2.sy <= SCREEN_H && static_cast<uint32_t>(p0.sx) < SCREEN_W &&
         static_cast<uint32_t>(p1.sx) < SCREEN_W && static_cast<uint32_t>(p2.sx) < SCREEN_W && uv < (1u << 13) &&
         z < (1u << 29);
}

// The two edges' columns as one 64-bit left + right * 2^32, stepped with
// one add: exact, the left column being within 0 .. 2^32 - 1.
constexpr int64_t HIGH = int64_t{1} << 32;

int32_t depth_slope(const raster_vertex& from, const raster_vertex& to, int32_t inv) {
  return static_cast<int32_t>((int64_t{to.z} - from.z) * inv >> 16);
}

// How the on-screen paths draw a span: through the chosen routine, or with
// the AVX2 routine inlined, in their builds for AVX2 (flattened, so that a
// span costs no call and the lane constants stay in registers).
#if defined(__clang__)
#define NO_CLONE
#else
#define NO_CLONE __attribute__((noclone))
#endif

// The walk of an on-screen triangle: rows y + 1 .. y_last, with part[0]'s
// steps down to row y_mid and part[1]'s below it. Each step holds both
// edges' columns as a pair, the left edge's texel and depth values in lanes
// 0..2, and the right edge's less those; 64 bytes, so that the row loop
// finds a part's steps by one shift.
struct alignas(64) walk_steps {
  int64_t x;
  __m128i left, across;
};
struct on_screen_walk {
  walk_steps part[2];
  int64_t x;
  __m128i left, across;
  int32_t y, y_mid, y_last;
};

// Sorted as for fill_triangle, on screen, two rows or more; false when
// nothing is drawn. A flat top starts one step above its top row, so that
// the walk's first step draws it.
bool start_walk(on_screen_walk& w, const raster_vertex& p0, const raster_vertex& p1, const raster_vertex& p2) {
  struct edge_slope {
    int32_t x, u, v, z;
  };
  const auto slope = [](const raster_vertex& from, const raster_vertex& to, int32_t inv) {
    return edge_slope{(to.sx - from.sx) * inv, (to.u - from.u) * inv, (to.v - from.v) * inv, depth_slope(from, to, inv)};
  };
  const auto steps = [](const edge_slope& l, const edge_slope& r) {
    return walk_steps{l.x + r.x * HIGH, _mm_setr_epi32(l.u, l.v, l.z, 0),
                      _mm_setr_epi32(r.u - l.u, r.v - l.v, r.z - l.z, 0)};
  };
  const edge_slope long_edge = slope(p0, p2, inverse_row_table[p2.sy - p0.sy]);
  w.left = _mm_setr_epi32(p0.u << 16, p0.v << 16, p0.z, 0);
  w.y = p0.sy;
  w.y_last = p2.sy - 1;
  w.y_mid = w.y_last;
  if (p0.sy == p1.sy) {
    if (p0.sx == p1.sx) return false;  // both edges in one column all the way
    w.part[0] = steps(long_edge, slope(p1, p2, inverse_row_table[p2.sy - p0.sy]));
    w.x = (p0.sx << 16) + (p1.sx << 16) * HIGH - w.part[0].x;
    w.left = _mm_sub_epi32(w.left, w.part[0].left);
    w.across = _mm_sub_epi32(_mm_setr_epi32((p1.u - p0.u) * 65536, (p1.v - p0.v) * 65536, p1.z - p0.z, 0),
                             w.part[0].across);
    --w.y;
    return true;
  }
  // The top row is one point and draws nothing.
  const edge_slope short_edge = slope(p0, p1, inverse_row_table[p1.sy - p0.sy]);
  w.x = (p0.sx << 16) * (HIGH + 1);
  w.across = _mm_setzero_si128();
  w.part[0] = short_edge.x > long_edge.x ? steps(long_edge, short_edge) : steps(short_edge, long_edge);
  if (p1.sy < p2.sy - 1) {
    // The lower short edge: on the left where its slope is the greater.
    const edge_slope lower_edge = slope(p1, p2, inverse_row_table[p2.sy - p1.sy]);
    w.part[1] = lower_edge.x < long_edge.x ? steps(long_edge, lower_edge) : steps(lower_edge, long_edge);
    w.y_mid = p1.sy;
  }
  return true;
}

// A corner's u, v, z and column in lanes 0..3, from two loads.
__attribute__((target("avx2"), always_inline)) inline __m128i corner_lanes(const raster_vertex& p) {
  static_assert(offsetof(raster_vertex, sy) == 4 && offsetof(raster_vertex, v) == 16);
  const __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(&p.sx));  // sx, sy, z, u
  const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(&p.sy));  // sy, z, u, v
  return _mm_castps_si128(_mm_shuffle_ps(b, a, _MM_SHUFFLE(0, 2, 3, 2)));
}

// fits_on_screen on those lanes: u, v, z and columns at most 2^13 - 1,
// 2^13 - 1, 2^29 - 1 and 319, unsigned, and the top row on screen (the
// AVX2 builds take no triangle past the last row).
__attribute__((target("avx2"), always_inline)) inline bool fits_on_screen_avx2(const raster_vertex& p0,
                                                                               const raster_vertex& p1,
                                                                               const raster_vertex& p2) {
  const __m128i limit = _mm_setr_epi32((1 << 13) - 1, (1 << 13) - 1, (1 << 29) - 1, SCREEN_W - 1);
  const __m128i most = _mm_max_epu32(_mm_max_epu32(corner_lanes(p0), corner_lanes(p1)), corner_lanes(p2));
  return p0.sy >= 0 && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_max_epu32(most, limit), limit)) == 0xFFFF;
}

// An edge's slopes in those lanes: the differences times the inverse row
// count, wrapping, and the depth's as depth_slope (bits 16..47 of the
// 64-bit product).
__attribute__((target("avx2"), always_inline)) inline __m128i edge_lanes(__m128i from, __m128i to, int32_t rows) {
  const __m128i d = _mm_sub_epi32(to, from);
  const __m128i n = _mm_castps_si128(_mm_broadcast_ss(reinterpret_cast<const float*>(inverse_row_table + rows)));
  return _mm_blend_epi32(_mm_mullo_epi32(d, n), _mm_srli_epi64(_mm_mul_epi32(d, n), 16), 4);
}

// Steps from edges a and b, a on the right where lane 3 of `a_right` is
// set; the columns' pair comes in `x`.
__attribute__((target("avx2"), always_inline)) inline walk_steps sides(__m128i a, __m128i b, __m128i a_right,
                                                                        int64_t x) {
  const __m128i right = _mm_shuffle_epi32(a_right, 0xFF);
  const __m128i l = _mm_blendv_epi8(a, b, right), r = _mm_blendv_epi8(b, a, right);
  return {x, l, _mm_sub_epi32(r, l)};
}

// if_true where `c` holds, else if_false, by a move on the flags: GCC
// makes branches of such selects, and these are as good as random.
__attribute__((always_inline)) inline int32_t chosen(bool c, int32_t if_true, int32_t if_false) {
  asm("testb %[c], %[c]\n\t"
      "cmovnz %[t], %[f]"
      : [f] "+r"(if_false)
      : [c] "q"(c), [t] "r"(if_true)
      : "cc");
  return if_false;
}

// The columns' steps as a pair, a on the right where `a_right` holds.
__attribute__((always_inline)) inline int64_t column_steps(bool a_right, int32_t a, int32_t b) {
  return chosen(a_right, b, a) + chosen(a_right, a, b) * HIGH;
}

// start_walk in lanes and without branches: which edge is the left one,
// and whether the top is flat, are as good as random.
__attribute__((target("avx2"), always_inline)) inline bool start_walk_avx2(on_screen_walk& w, const raster_vertex& p0,
                                                                           const raster_vertex& p1,
                                                                           const raster_vertex& p2) {
  // A flat top in one column: both edges in one column all the way.
  if (((p0.sy ^ p1.sy) | (p0.sx ^ p1.sx)) == 0) return false;
  const bool flat = p0.sy == p1.sy;
  const __m128i c0 = corner_lanes(p0), c1 = corner_lanes(p1), c2 = corner_lanes(p2);
  const __m128i flat_lanes = _mm_set1_epi32(-static_cast<int32_t>(flat));
  const __m128i long_edge = edge_lanes(c0, c2, p2.sy - p0.sy);
  // Without a lower part its slopes go unused (0 for a flat bottom).
  const __m128i lower = edge_lanes(c1, c2, p2.sy - p1.sy);
  // The edge beside the long one at the top: the upper short edge, or on a
  // flat top the lower one, from the right top corner (the clipped walk
  // takes a flat top's part[0] as its edges).
  const __m128i first = _mm_blendv_epi8(edge_lanes(c0, c1, p1.sy - p0.sy), lower, flat_lanes);
  // The columns' slopes (lane 3) again in scalars, which take them and the
  // sides sooner than the lanes could hand them over.
  const int32_t x_long = (p2.sx - p0.sx) * inverse_row_table[p2.sy - p0.sy];
  const int32_t x_lower = (p2.sx - p1.sx) * inverse_row_table[p2.sy - p1.sy];
  const int32_t x_first = chosen(flat, x_lower, (p1.sx - p0.sx) * inverse_row_table[p1.sy - p0.sy]);
  w.part[0] = sides(first, long_edge, _mm_or_si128(flat_lanes, _mm_cmpgt_epi32(first, long_edge)),
                    column_steps(flat | (x_first > x_long), x_first, x_long));
  w.part[1] = sides(lower, long_edge, _mm_cmpgt_epi32(long_edge, lower), column_steps(x_long > x_lower, x_lower, x_long));
  const __m128i shift = _mm_setr_epi32(16, 16, 0, 16);
  const __m128i l = _mm_sllv_epi32(c0, shift), r = _mm_sllv_epi32(_mm_blendv_epi8(c0, c1, flat_lanes), shift);
  // Selects by masks: GCC makes branches of the plain ones here.
  const int64_t flat_mask = -int64_t{flat};
  const int64_t right_column = p0.sx ^ ((p0.sx ^ p1.sx) & flat_mask);
  w.x = (int64_t{p0.sx} << 16) + (right_column << 16) * HIGH - (w.part[0].x & flat_mask);
  w.left = _mm_sub_epi32(l, _mm_and_si128(w.part[0].left, flat_lanes));
  w.across = _mm_sub_epi32(_mm_sub_epi32(r, l), _mm_and_si128(w.part[0].across, flat_lanes));
  w.y = p0.sy - flat;
  w.y_last = p2.sy - 1;
  // A flat bottom has no lower part.
  w.y_mid = std::min(p1.sy, w.y_last);
  return true;
}

struct called_span {
  static void draw(uint8_t* d, uint32_t* zp, const uint8_t* tile, int32_t count, int32_t room, __m128i start,
                   __m128i step) {
    draw_span_pixels(d, zp, tile, count, room, start, step);
  }
  static bool fits_on_screen(const raster_vertex& p0, const raster_vertex& p1, const raster_vertex& p2) {
    return ::fits_on_screen(p0, p1, p2);
  }
  static bool start(on_screen_walk& w, const raster_vertex& p0, const raster_vertex& p1, const raster_vertex& p2) {
    return start_walk(w, p0, p1, p2);
  }
};
// Those builds draw no row below Y_LAST - 1: a row's last window ends
// within the next row.
struct inlined_avx2_span {
  // No clone of it without the unused argument: flatten does not inline
  // the clone. Clang makes no such clone and has no such attribute.
  __attribute__((target("avx2"))) NO_CLONE static void draw(uint8_t* d, uint32_t* zp, const uint8_t* tile,
                                                            int32_t count, int32_t, __m128i start, __m128i step) {
    avx2_span_windows(d, zp, tile, count, start, step);
  }
  __attribute__((target("avx2"))) NO_CLONE static bool start(on_screen_walk& w, const raster_vertex& p0,
                                                             const raster_vertex& p1, const raster_vertex& p2) {
    return start_walk_avx2(w, p0, p1, p2);
  }
  __attribute__((target("avx2"))) NO_CLONE static bool fits_on_screen(const raster_vertex& p0, const raster_vertex& p1,
                                                                      const raster_vertex& p2) {
    return fits_on_screen_avx2(p0, p1, p2);
  }
  // A span's steps in one 256-bit convert, multiply and truncate: the same
  // products as two 128-bit ones, and fewer operations. Lane 3 is not a step.
  __attribute__((target("avx2"), always_inline)) static __m128i steps(__m128i across, int32_t d) {
    return row_steps(across, d & 3);
  }
  __attribute__((target("avx2"))) NO_CLONE static __m128i row_steps(__m128i across, int32_t width) {
    return _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_cvtepi32_pd(across), _mm256_set1_pd(reciprocal_table[width])));
  }
  // Rows y and y + 1, each xr - xl <= 3; a row with xl >= xr draws nothing.
  // Steps as draw_on_screen_span's (the same products, truncated alike).
  __attribute__((target("avx2"))) NO_CLONE static void draw_pair(const uint8_t* tile, int32_t y, int32_t xla,
                                                                 int32_t xra, __m128i lefta, __m128i acrossa,
                                                                 int32_t xlb, int32_t xrb, __m128i leftb,
                                                                 __m128i acrossb) {
    const int32_t da = xra - xla, db = xrb - xlb;
    const int64_t a = int64_t{y} * SCREEN_W + xla, b = int64_t{y + 1} * SCREEN_W + xlb;
    const __m256i last = _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(_mm_insert_epi32(_mm_cvtsi32_si128(da), db, 1)),
                                                     _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
    span_avx2_detail::pair_window(double_buffer + a, z_buffer + a, double_buffer + b, z_buffer + b, tile, last,
                                  _mm256_setr_m128i(lefta, leftb),
                                  _mm256_setr_m128i(steps(acrossa, da), steps(acrossb, db)));
  }
};

// The clipped walk's AVX2 build: the windows inlined, with the room check
// on the last row only, and a span's columns left of the screen skipped by
// one multiply.
struct clipped_avx2_span : inlined_avx2_span {
  __attribute__((target("avx2"))) NO_CLONE static void draw_last(uint8_t* d, uint32_t* zp, const uint8_t* tile,
                                                                 int32_t count, int32_t room, __m128i start,
                                                                 __m128i step) {
    avx2_span(d, zp, tile, count, room, start, step);
  }
  __attribute__((target("avx2"))) NO_CLONE static __m128i skipped(__m128i left, __m128i step, int32_t n) {
    return _mm_add_epi32(left, _mm_mullo_epi32(step, _mm_set1_epi32(n)));
  }
};

// The span of an on-screen triangle from xl to xr (xl < xr): `left` holds
// the left edge's u, v, z in lanes 0..2, `across` the right edge's less
// them. The steps are the truncated quotients of those by xr - xl, as
// draw_span's (the same products, rounded and truncated alike).
template <class Span>
__attribute__((always_inline)) inline void draw_on_screen_span(const uint8_t* tile, int32_t y, int32_t xl, int32_t xr,
                                                               __m128i left, __m128i across) {
  const int64_t at = int64_t{y} * SCREEN_W + xl;
  __m128i step;
  if constexpr (requires { Span::row_steps; }) {
    step = Span::row_steps(across, xr - xl);
  } else {
    const __m128d reciprocal = _mm_set1_pd(reciprocal_table[xr - xl]);
    const auto steps = [reciprocal](__m128i n) { return _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(n), reciprocal)); };
    step = _mm_unpacklo_epi64(steps(across), steps(_mm_unpackhi_epi64(across, across)));
  }
  Span::draw(double_buffer + at, z_buffer + at, tile, xr + 1 - xl, static_cast<int32_t>(SCREEN_BYTES - at), left, step);
}

// Whether v has none of `mask`'s bits set: one vptest in the AVX2 builds.
__attribute__((target("avx2"))) NO_CLONE inline bool no_bits_avx2(__m128i v, __m128i mask) {
  return _mm_testz_si128(v, mask);
}
template <class Span>
__attribute__((always_inline)) inline bool no_bits(__m128i v, __m128i mask) {
  if constexpr (requires { Span::draw_pair; }) {
    return no_bits_avx2(v, mask);
  } else {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, mask), _mm_setzero_si128())) == 0xFFFF;
  }
}

// A corner's row, depth and texel column and row in lanes 0..3.
__attribute__((always_inline)) inline __m128i row_depth_texel(const raster_vertex& p) {
  static_assert(offsetof(raster_vertex, v) == offsetof(raster_vertex, sy) + 12);
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&p.sy));
}

// Lanes 2, 3 of a and 1 of b (twice): a span's u, v, z from those forms.
__attribute__((always_inline)) inline __m128i texel_depth_lanes(__m128i a, __m128i b) {
  return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(1, 1, 3, 2)));
}

// A corner's u, v, z as the edge walk starts from it (u, v in 16.16).
__attribute__((always_inline)) inline __m128i at_corner(__m128i c) {
  return texel_depth_lanes(_mm_slli_epi32(c, 16), c);
}

// Where an edge from a to a corner two rows below it crosses the row
// between: a half step of the walk, (a + b) * 2^15 for u and v and
// floor((a + b) / 2) for z, exactly the walk's values (sums fit 32 bits on
// screen).
__attribute__((always_inline)) inline __m128i halfway(__m128i a, __m128i b) {
  const __m128i sum = _mm_add_epi32(a, b);
  return texel_depth_lanes(_mm_slli_epi32(sum, 15), _mm_srai_epi32(sum, 1));
}

// A two-row triangle's edges at its lower row, straight from the corners:
// lanes left and right, columns doubled.
struct lower_row {
  __m128i l, r;
  int32_t xl2, xr2;
};

__attribute__((always_inline)) inline lower_row flat_top_lower_row(const raster_vertex& p0, const raster_vertex& p1,
                                                                   const raster_vertex& p2, __m128i c0, __m128i c1,
                                                                   __m128i c2) {
  return {halfway(c0, c2), halfway(c1, c2), p0.sx + p2.sx, p1.sx + p2.sx};
}

// The top row is one point. The upper short edge reaches its end at the
// lower row, or halfway to it.
__attribute__((always_inline)) inline lower_row point_top_lower_row(const raster_vertex& p0, const raster_vertex& p1,
                                                                    const raster_vertex& p2, __m128i c0, __m128i c1,
                                                                    __m128i c2) {
  lower_row e{at_corner(c1), halfway(c0, c2), 2 * p1.sx, p0.sx + p2.sx};
  if (p1.sy == p2.sy) {
    e.l = halfway(c0, c1);
    e.xl2 = p0.sx + p1.sx;
  }
  if (e.xl2 > e.xr2) {
    std::swap(e.l, e.r);
    std::swap(e.xl2, e.xr2);
  }
  return e;
}

// Two rows, sorted as for fill_triangle. On screen the edges at the lower
// row are one slope step from the top, so the spans are drawn straight from
// the corners; the values are those the walk of fill_triangle reaches. An
// edge's column there is kept doubled: the sum of its corners' columns, or
// twice the middle corner's.
template <class Span>
__attribute__((always_inline)) inline void fill_two_rows_with(const raster_vertex& p0, const raster_vertex& p1,
                                                              const raster_vertex& p2, const uint8_t* tile) {
  // fits_on_screen's conditions: the rows (p2.sy is p0.sy + 2), the
  // columns, then the depths and texels of all three in one test.
  const __m128i c0 = row_depth_texel(p0), c1 = row_depth_texel(p1), c2 = row_depth_texel(p2);
  if (static_cast<uint32_t>(p0.sy) > SCREEN_H - 2 || static_cast<uint32_t>(p0.sx) >= SCREEN_W ||
      static_cast<uint32_t>(p1.sx) >= SCREEN_W || static_cast<uint32_t>(p2.sx) >= SCREEN_W ||
      !no_bits<Span>(_mm_or_si128(_mm_or_si128(c0, c1), c2), _mm_setr_epi32(0, -(1 << 29), -(1 << 13), -(1 << 13)))) {
    fill_triangle(p0, p1, p2, tile);
    return;
  }
  lower_row e;
  if (p0.sy == p1.sy) {
    if (p0.sx == p1.sx) return;  // both edges in one column all the way
    const __m128i left = at_corner(c0), across = _mm_sub_epi32(at_corner(c1), left);
    e = flat_top_lower_row(p0, p1, p2, c0, c1, c2);
    if constexpr (requires { Span::draw_pair; }) {
      // The lower row is at most half as wide as the upper: both short
      // spans in one window (an empty lower row draws nothing there).
      if (p1.sx - p0.sx <= 3) {
        Span::draw_pair(tile, p0.sy, p0.sx, p1.sx, left, across, e.xl2 >> 1, e.xr2 >> 1, e.l, _mm_sub_epi32(e.r, e.l));
        return;
      }
    }
    draw_on_screen_span<Span>(tile, p0.sy, p0.sx, p1.sx, left, across);
  } else {
    e = point_top_lower_row(p0, p1, p2, c0, c1, c2);
  }
  const int32_t xl = e.xl2 >> 1, xr = e.xr2 >> 1;
  if (xl < xr) draw_on_screen_span<Span>(tile, p0.sy + 1, xl, xr, e.l, _mm_sub_epi32(e.r, e.l));
}

// Sorted as for fill_triangle, two rows or more; on screen here, others
// there.
template <class Span>
__attribute__((always_inline)) inline void fill_on_screen_with(const raster_vertex& p0, const raster_vertex& p1,
                                                               const raster_vertex& p2, const uint8_t* tile) {
  if (!Span::fits_on_screen(p0, p1, p2)) {
    fill_triangle(p0, p1, p2, tile);
    return;
  }
  on_screen_walk w;
  if (!Span::start(w, p0, p1, p2)) return;
  // One loop for both parts, the part's steps picked by index: a second
  // loop's exit would mispredict once more a triangle.
  const auto next_row = [&w] {
    const walk_steps& step = w.part[w.y >= w.y_mid];
    ++w.y;
    w.x += step.x;
    w.left = _mm_add_epi32(w.left, step.left);
    w.across = _mm_add_epi32(w.across, step.across);
  };
  const auto xl_of = [&w] { return static_cast<int32_t>(static_cast<uint32_t>(w.x) >> 16); };
  const auto xr_of = [&w] { return static_cast<int32_t>(w.x >> 48); };
  if constexpr (requires { Span::draw_pair; }) {
    // Rows two at a time: two short spans share one window, and an empty
    // row in a pair costs no branch.
    for (;;) {
      next_row();
      const int32_t ya = w.y, xla = xl_of(), xra = xr_of();
      const __m128i lefta = w.left, acrossa = w.across;
      if (w.y == w.y_last) {
        if (xla < xra) draw_on_screen_span<Span>(tile, ya, xla, xra, lefta, acrossa);
        return;
      }
      next_row();
      const int32_t xlb = xl_of(), xrb = xr_of();
      if (xra - xla <= 3 && xrb - xlb <= 3) {
        Span::draw_pair(tile, ya, xla, xra, lefta, acrossa, xlb, xrb, w.left, w.across);
      } else {
        if (xla < xra) draw_on_screen_span<Span>(tile, ya, xla, xra, lefta, acrossa);
        if (xlb < xrb) draw_on_screen_span<Span>(tile, w.y, xlb, xrb, w.left, w.across);
      }
      if (w.y == w.y_last) return;
    }
  } else {
    for (;;) {
      next_row();
      const int32_t xl = xl_of(), xr = xr_of();
      if (xl < xr) draw_on_screen_span<Span>(tile, w.y, xl, xr, w.left, w.across);
      if (w.y == w.y_last) return;
    }
  }
}

// Triangles for the 32-bit walk: corners at most 2^11 columns off screen,
// at most 1024 rows (the set-up's table of inverse row counts; the top
// corner being at most on the last row, every row is then within 2^11 of
// the screen), texel coordinates below 2^12 and depths below 2^28 (the
// usual triangle with a corner off screen). An edge then moves by at most
// 2^28 in 16.16 in each part, so its values, the edges' differences and
// the spans' values all fit, and the 64-bit walk takes its 32-bit span
// steps too.
__attribute__((always_inline)) inline bool fits_clipped(const raster_vertex& p0, const raster_vertex& p1,
                                                        const raster_vertex& p2) {
  const auto far = [](int32_t c) -> int { return static_cast<uint32_t>(c + 2048) > 4096 + SCREEN_W; };
  const __m128i beyond =
      _mm_and_si128(_mm_or_si128(_mm_or_si128(row_depth_texel(p0), row_depth_texel(p1)), row_depth_texel(p2)),
                    _mm_setr_epi32(0, -(1 << 28), -(1 << 12), -(1 << 12)));
  return !(far(p0.sx) | far(p1.sx) | far(p2.sx) | static_cast<int>(p2.sy - p0.sy > RECIPROCAL_TABLE_SIZE)) &&
         _mm_movemask_epi8(_mm_cmpeq_epi32(beyond, _mm_setzero_si128())) == 0xFFFF;
}

// a * k in each 32-bit lane, wrapping (SSE2 has no such multiply).
__attribute__((always_inline)) inline __m128i times(__m128i a, int32_t k) {
  const __m128i kk = _mm_set1_epi32(k);
  const __m128i even = _mm_mul_epu32(a, kk), odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), kk);
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                            _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// draw_span in 32 bits: `left` holds the left edge's u, v, z, `across` the
// right edge's less them.
template <class Span>
__attribute__((always_inline)) inline void draw_clipped_span(const uint8_t* tile, int32_t y, int32_t xl, int32_t xr,
                                                             __m128i left, __m128i across) {
  const int32_t first = xl < 0 ? 0 : xl;
  const int32_t last = xr > X_LAST ? X_LAST : xr;
  if (first >= last) return;
  // draw_span divides the left edge's values less the right's by xl - xr:
  // the same products, both factors negated.
  const int32_t width = xr - xl;
  const __m128d reciprocal =
      _mm_set1_pd(width <= RECIPROCAL_TABLE_SIZE ? reciprocal_table[width] : computed_reciprocal(width));
  const auto steps = [reciprocal](__m128i n) { return _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(n), reciprocal)); };
  const __m128i step = _mm_unpacklo_epi64(steps(across), steps(_mm_unpackhi_epi64(across, across)));
  const int64_t at = int64_t{y} * SCREEN_W + first;
  if constexpr (requires { Span::skipped; }) {
    left = Span::skipped(left, step, first - xl);
    if (y == Y_LAST)
      Span::draw_last(double_buffer + at, z_buffer + at, tile, last + 1 - first,
                      static_cast<int32_t>(SCREEN_BYTES - at), left, step);
    else
      Span::draw(double_buffer + at, z_buffer + at, tile, last + 1 - first, 0, left, step);
  } else {
    if (xl < 0) left = _mm_add_epi32(left, times(step, -xl));
    Span::draw(double_buffer + at, z_buffer + at, tile, last + 1 - first, static_cast<int32_t>(SCREEN_BYTES - at),
               left, step);
  }
}

// Two rows, the lower one at least on screen, the middle corner not above
// it (else the edges are found back from the bottom corner): the edges
// there straight from the corners, as in fill_two_rows_with (the same
// identities hold this far off screen), and the spans clamped.
template <class Span>
__attribute__((always_inline)) inline void fill_two_rows_clipped(const raster_vertex& p0, const raster_vertex& p1,
                                                                 const raster_vertex& p2, const uint8_t* tile) {
  const __m128i c0 = row_depth_texel(p0), c1 = row_depth_texel(p1), c2 = row_depth_texel(p2);
  lower_row e;
  if (p0.sy == p1.sy) {
    const __m128i left = at_corner(c0);
    draw_clipped_span<Span>(tile, p0.sy, p0.sx, p1.sx, left, _mm_sub_epi32(at_corner(c1), left));
    e = flat_top_lower_row(p0, p1, p2, c0, c1, c2);
  } else {
    e = point_top_lower_row(p0, p1, p2, c0, c1, c2);
  }
  if (p0.sy < Y_LAST) draw_clipped_span<Span>(tile, p0.sy + 1, e.xl2 >> 1, e.xr2 >> 1, e.l, _mm_sub_epi32(e.r, e.l));
}

// The on-screen walk's set-up and steps, with the spans clamped; the
// values are fill_wide's. Rows above the screen are skipped in one step,
// and the left column is carried 2^15 columns to the right in the pair, so
// that it stays within 0 .. 2^32 - 1 beyond the left edge too.
template <class Span>
__attribute__((always_inline)) inline void fill_clipped_with(const raster_vertex& p0, const raster_vertex& p1,
                                                             const raster_vertex& p2, const uint8_t* tile) {
  if (p2.sy <= 0) return;
  if (p2.sy - p0.sy == 2 && p1.sy >= 0) {
    fill_two_rows_clipped<Span>(p0, p1, p2, tile);
    return;
  }
  on_screen_walk w;
  if (!Span::start(w, p0, p1, p2)) return;
  const auto advance = [&w](const walk_steps& s, int32_t rows) {
    w.x += s.x * rows;
    w.left = _mm_add_epi32(w.left, times(s.left, rows));
    w.across = _mm_add_epi32(w.across, times(s.across, rows));
  };
  if (p1.sy < 0) {
    // Both upper corners above the screen: the lower part's edges, found
    // back from the bottom corner (a flat top's are its only ones).
    const walk_steps s = p0.sy == p1.sy ? w.part[0] : w.part[1];
    w.part[0] = s;
    w.x = (int64_t{p2.sx} << 16) * (HIGH + 1);
    w.left = _mm_setr_epi32(p2.u << 16, p2.v << 16, p2.z, 0);
    w.across = _mm_setzero_si128();
    advance(s, -1 - p2.sy);
    w.y = -1;
    w.y_mid = w.y_last;
  } else if (p0.sy < 0) {
    advance(w.part[0], -1 - p0.sy);
    w.y = -1;
  }
  w.x += int64_t{1} << 31;
  if (w.y_last > Y_LAST) w.y_last = Y_LAST;
  while (w.y < w.y_last) {
    const walk_steps& step = w.part[w.y >= w.y_mid];
    ++w.y;
    w.x += step.x;
    w.left = _mm_add_epi32(w.left, step.left);
    w.across = _mm_add_epi32(w.across, step.across);
    const int32_t xl = static_cast<int32_t>(static_cast<uint32_t>(w.x) >> 16) - 32768;
    draw_clipped_span<Span>(tile, w.y, xl, static_cast<int32_t>(w.x >> 48), w.left, w.across);
  }
}

// A one-row span with a corner off screen or values beyond the short
// path's: clamped. Out of line, so that the short path needs few registers.
__attribute__((noinline)) void fill_one_row_clamped(const raster_vertex& l, const raster_vertex& r,
                                                    const uint8_t* tile) {
  draw_span(l.sy, start_of(corner_of(l)), start_of(corner_of(r)), tile);
}

// The span from the left to the right top corner of a one-row triangle.
// Out of line, so that the rejections before it need few registers.
template <class Span>
__attribute__((always_inline)) inline void fill_one_row_with(const raster_vertex& l, const raster_vertex& r,
                                                             const uint8_t* tile) {
  // On screen, with differences that fit 32 bits once shifted: no clamps.
  // Depths and texels of both corners in one test.
  const __m128i cl = row_depth_texel(l), cr = row_depth_texel(r);
  if (l.sx >= 0 && r.sx < SCREEN_W &&
      no_bits<Span>(_mm_or_si128(cl, cr), _mm_setr_epi32(0, INT32_MIN, -(1 << 15), -(1 << 15)))) {
    const __m128i left = at_corner(cl);
    draw_on_screen_span<Span>(tile, l.sy, l.sx, r.sx, left, _mm_sub_epi32(at_corner(cr), left));
    return;
  }
  fill_one_row_clamped(l, r, tile);
}

// Each path in two builds, chosen per triangle.
#define TWO_BUILDS(name, params, args)                                                            \
  __attribute__((noinline)) void name params { name##_with<called_span> args; }                   \
  __attribute__((noinline, target("avx2"), flatten)) void name##_avx2 params {                    \
    name##_with<inlined_avx2_span> args;                                                          \
  }
TWO_BUILDS(fill_one_row, (const raster_vertex& l, const raster_vertex& r, const uint8_t* tile), (l, r, tile))
TWO_BUILDS(fill_two_rows, (const raster_vertex& p0, const raster_vertex& p1, const raster_vertex& p2, const uint8_t* tile),
           (p0, p1, p2, tile))
TWO_BUILDS(fill_on_screen,
           (const raster_vertex& p0, const raster_vertex& p1, const raster_vertex& p2, const uint8_t* tile),
           (p0, p1, p2, tile))
#undef TWO_BUILDS
__attribute__((noinline)) void fill_clipped(const raster_vertex& p0, const raster_vertex& p1, const raster_vertex& p2,
                                            const uint8_t* tile) {
  fill_clipped_with<called_span>(p0, p1, p2, tile);
}
__attribute__((noinline, target("avx2"), flatten)) void fill_clipped_avx2(const raster_vertex& p0,
                                                                          const raster_vertex& p1,
                                                                          const raster_vertex& p2,
                                                                          const uint8_t* tile) {
  fill_clipped_with<clipped_avx2_span>(p0, p1, p2, tile);
}

__attribute__((noinline)) void fill_triangle(const raster_vertex& q0, const raster_vertex& q1,
                                             const raster_vertex& q2, const uint8_t* tile) {
  if (!fits_clipped(q0, q1, q2)) {
    fill_wide(q0, q1, q2, tile);
  } else if (avx2_spans_chosen()) {
    fill_clipped_avx2(q0, q1, q2, tile);
  } else {
    fill_clipped(q0, q1, q2, tile);
  }
}

// Swaps a and b (and their rows) when b's row is above a's, by moves on
// the flags: GCC makes branches of selects on pointers, and those would
// mispredict on corners in any order.
__attribute__((always_inline)) inline void order_by_row(const raster_vertex*& a, const raster_vertex*& b, int32_t& ya,
                                                        int32_t& yb) {
  const raster_vertex* const was_a = a;
  const int32_t was_ya = ya;
  asm("cmpl %[ya], %[yb]\n\t"
      "cmovl %[b], %[a]\n\t"
      "cmovl %[was_a], %[b]\n\t"
      "cmovl %[yb], %[ya]\n\t"
      "cmovl %[was_ya], %[yb]"
      : [a] "+&r"(a), [b] "+&r"(b), [ya] "+&r"(ya), [yb] "+&r"(yb)
      : [was_a] "r"(was_a), [was_ya] "r"(was_ya)
      : "cc");
}

// Sorted by row, and with Listed also the top two by column where they
// share the top row and none of the rejections below needed (see
// draw_sorted_triangles). The rejections below are those the landscape's
// caller has not made; the rest draw nothing further on.
template <bool Listed = false>
__attribute__((always_inline)) inline void fill_sorted(const raster_vertex* q0, const raster_vertex* q1,
                                                       const raster_vertex* q2, const uint8_t* tile) {
  const int32_t y0 = q0->sy, rows = q2->sy - y0;
  // One row tall: only the top row can be drawn, and only from two corners
  // on it in different columns (with one, both edges start at the same
  // pixel); then it is the one span between them. Most distant landscape
  // cells end here.
  if (rows <= 1) {
    if (!Listed) {
      if (q1->sy != y0 || rows == 0 || static_cast<uint32_t>(y0) > Y_LAST || q0->sx == q1->sx) return;
      if (q0->sx > q1->sx) std::swap(q0, q1);
    }
    // The AVX2 builds draw rows above the last only.
    if (y0 < Y_LAST && avx2_spans_chosen())
      fill_one_row_avx2(*q0, *q1, tile);
    else
      fill_one_row(*q0, *q1, tile);
    return;
  }
  // Below the screen: the short paths would draw rows past the buffers.
  if (!Listed) {
    if (y0 > Y_LAST) return;
    if (q1->sy == y0 && q0->sx > q1->sx) std::swap(q0, q1);
  }
  // The AVX2 builds draw rows above the last only (rows up to q2->sy - 1).
  const bool avx2 = q2->sy <= Y_LAST && avx2_spans_chosen();
  if (rows == 2) {
    if (avx2)
      fill_two_rows_avx2(*q0, *q1, *q2, tile);
    else
      fill_two_rows(*q0, *q1, *q2, tile);
  } else if (avx2) {
    fill_on_screen_avx2(*q0, *q1, *q2, tile);
  } else {
    fill_on_screen(*q0, *q1, *q2, tile);
  }
}

// Corners in any order (the models'; the land walk sorts its own), sorted
// here.
__attribute__((always_inline)) inline void fill_unrejected(const raster_vertex* q0, const raster_vertex* q1,
                                                           const raster_vertex* q2, const uint8_t* tile) {
  // Three compare-and-swaps by row; corners with equal rows keep this order.
  int32_t y0 = q0->sy, y1 = q1->sy, y2 = q2->sy;
  order_by_row(q0, q1, y0, y1);
  order_by_row(q0, q2, y0, y2);
  order_by_row(q1, q2, y1, y2);
  fill_sorted(q0, q1, q2, tile);
}
}  // namespace

void draw_textured_triangle(const raster_vertex& a, const raster_vertex& b, const raster_vertex& c,
                            const uint8_t* tile) {
  // Nothing drawn when all corners share a column, or lie beyond the left
  // edge, the right one or the top (tests on the corners' bits, the right
  // edge's in 64 bits); rows wholly below the screen or one row tall are
  // the dispatch's first cases.
  const int64_t ra = X_LAST - a.sx, rb = X_LAST - b.sx, rc = X_LAST - c.sx;
  const bool reject = (((a.sx ^ b.sx) | (b.sx ^ c.sx)) == 0) | ((a.sx & b.sx & c.sx) < 0) | ((ra & rb & rc) < 0) |
                      ((a.sy & b.sy & c.sy) < 0);
  if (reject) return;
  fill_unrejected(&a, &b, &c, tile);
}

void draw_unrejected_triangle(const raster_vertex& a, const raster_vertex& b, const raster_vertex& c,
                              const uint8_t* tile) {
  fill_unrejected(&a, &b, &c, tile);
}

void draw_sorted_triangles(const sorted_triangles& t, const int32_t* entries, int32_t from, int32_t to) {
  // In locals: the calls below could otherwise change them.
  const char* const corners = reinterpret_cast<const char*>(t.corners);
  const int32_t *const first = t.first, *const second = t.second, *const third = t.third;
  const uint8_t* const tiles = t.tiles;
  const int32_t* const tile_at = t.tile_at;
  const auto at = [corners](int32_t offset) { return reinterpret_cast<const raster_vertex*>(corners + offset); };
  for (int32_t i = from; i < to; ++i) {
    const int32_t e = entries[i];
    fill_sorted<true>(at(first[e]), at(second[e]), at(third[e]), tiles + tile_at[e]);
  }
}

namespace {
struct line_end {
  int64_t x, y, z;
};

bool on_screen(const line_end& p) { return p.x >= 0 && p.x <= X_LAST && p.y >= 0 && p.y <= Y_LAST; }

double rounded(double v) { return std::trunc(v + 0.5); }

// Moves an off-screen end along the line toward `other`: first to the
// crossing of the vertical screen edge it lies beyond, then to the crossing
// of the horizontal one; each move only when the crossing is on the edge.
void move_end(line_end& p, const line_end& other) {
  const line_end o = p;
  const double ox = static_cast<double>(other.x), oy = static_cast<double>(other.y);
  const double oz = static_cast<double>(other.z);
  if (o.x > X_LAST || o.x < 0) {
    const int64_t edge = o.x > X_LAST ? X_LAST : 0;
    const double t = (static_cast<double>(edge) - ox) / static_cast<double>(o.x - other.x);
    const double cy = rounded(oy + t * static_cast<double>(o.y - other.y));
    if (cy >= 0 && cy <= Y_LAST) {
      p.x = edge;
      p.y = static_cast<int64_t>(cy);
      p.z = static_cast<int64_t>(rounded(oz + t * static_cast<double>(o.z - other.z)));
    }
  }
  if (o.y > Y_LAST || o.y < 0) {
    const int64_t edge = o.y > Y_LAST ? Y_LAST : 0;
    const double t = (static_cast<double>(edge) - oy) / static_cast<double>(o.y - other.y);
    const double cx = rounded(ox + t * static_cast<double>(o.x - other.x));
    if (cx >= 0 && cx <= X_LAST) {
      p.x = static_cast<int64_t>(cx);
      p.y = edge;
      p.z = static_cast<int64_t>(rounded(oz + t * static_cast<double>(o.z - other.z)));
    }
  }
}

// false when nothing of the line is on screen.
bool clip_line(line_end& a, line_end& b) {
  const bool a_on = on_screen(a), b_on = on_screen(b);
  if (a_on && b_on) return true;
  if ((a.x < 0 && b.x < 0) || (a.x > X_LAST && b.x > X_LAST) || (a.y < 0 && b.y < 0) ||
      (a.y > Y_LAST && b.y > Y_LAST))
    return false;
  if (!b_on) move_end(b, a);
  if (!a_on) move_end(a, b);
  return on_screen(a) && on_screen(b);
}

// Steps from a to b, calling plot(x, y) for every pixel; returns nothing.
template <class Plot>
void walk_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Plot plot) {
  const int32_t dx = x1 > x0 ? x1 - x0 : x0 - x1;
  const int32_t dy = y1 > y0 ? y1 - y0 : y0 - y1;
  const int32_t sx = x1 >= x0 ? 1 : -1;
  const int32_t sy = y1 >= y0 ? 1 : -1;
  int32_t e = 0, x = x0, y = y0;
  if (dy < dx) {
    for (int32_t i = 0; i <= dx; ++i) {
      plot(x, y);
      e += dy;
      if (e > dx) {
        e -= dx;
        y += sy;
      }
      x += sx;
    }
  } else {
    for (int32_t i = 0; i <= dy; ++i) {
      plot(x, y);
      e += dx;
      if (e > 0) {
        e -= dy;
        x += sx;
      }
      y += sy;
    }
  }
}
}  // namespace

void draw_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour) {
  line_end a{x0, y0, 0}, b{x1, y1, 0};
  if (!clip_line(a, b)) return;
  walk_line(static_cast<int32_t>(a.x), static_cast<int32_t>(a.y), static_cast<int32_t>(b.x),
            static_cast<int32_t>(b.y),
            [colour](int32_t x, int32_t y) { double_buffer[y * SCREEN_W + x] = colour; });
}

void draw_zline(int32_t x0, int32_t y0, fixed z0, int32_t x1, int32_t y1, fixed z1, uint8_t colour) {
  line_end a{x0, y0, z0}, b{x1, y1, z1};
  if (!clip_line(a, b)) return;
  const int32_t ax = static_cast<int32_t>(a.x), ay = static_cast<int32_t>(a.y);
  const int32_t bx = static_cast<int32_t>(b.x), by = static_cast<int32_t>(b.y);
  const int32_t dx = bx > ax ? bx - ax : ax - bx;
  const int32_t dy = by > ay ? by - ay : ay - by;
  const int32_t steps = dx > dy ? dx : dy;
  const int32_t dz_total = static_cast<int32_t>(static_cast<uint32_t>(b.z) - static_cast<uint32_t>(a.z));
  const uint32_t dz = static_cast<uint32_t>(steps ? dz_total / steps : dz_total);
  uint32_t z = static_cast<uint32_t>(a.z);
  walk_line(ax, ay, bx, by, [&](int32_t x, int32_t y) {
    z += dz;
    const int32_t i = y * SCREEN_W + x;
    if (z < z_buffer[i]) {
      double_buffer[i] = colour;
      z_buffer[i] = z;
    }
  });
}
