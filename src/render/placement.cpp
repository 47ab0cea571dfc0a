#include "render/placement.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>

#include "core/cpu.h"
#include "render/fixed_lanes.h"
#include "render/raster.h"
#include "render/view.h"

namespace {
// (x, z in cells, y in height steps) plus an offset in cells, turned.
// Inlined into the placement loop: without a call per point, the
// projections of neighbouring points overlap.
__attribute__((always_inline)) inline void turn_point(const turn_type& t, int32_t k, fixed& x, fixed& y,
                                                      fixed& z, fixed ox, fixed oy, fixed oz) {
  switch (t.kind) {
    case turn_type::FULL: {
      fixed X = x + ox, Y = y / k + oy, Z = z + oz;
      t.rot.apply(X, Y, Z);
      x = X;
      y = Y * k;
      z = Z;
      break;
    }
    case turn_type::YAW: {
      const fixed X = x + ox, Z = z + oz;
      x = fixmul(X, t.cos_yaw) + fixmul(Z, t.sin_yaw);
      y = oy * k + y;
      z = fixmul(Z, t.cos_yaw) - fixmul(X, t.sin_yaw);
      break;
    }
    case turn_type::NONE:
      x += ox;
      y = oy * k + y;
      z += oz;
      break;
  }
}

// Projects every point placed by `place` (model point to world offsets
// from the placement's origin) with the camera as it stands now.
template <class Place>
__attribute__((always_inline)) inline point_edges project_points(point_type* points, int32_t n,
                                                                 const placement_type& pl, Place place) {
  point_edges e;
  const camera_type cam = *active_camera;
  const fixed base_x = wrap_fixed(int64_t{pl.x} - cam.eye_x);
  const fixed base_y = wrap_fixed(int64_t{pl.y} - cam.eye_y);
  const fixed base_z = wrap_fixed(int64_t{pl.z} - cam.eye_z);
  for (int32_t i = 0; i < n; ++i) {
    point_type& p = points[i];
    fixed tx = p.x, ty = p.y, tz = p.z;
    place(tx, ty, tz);
    const fixed dx = wrap_fixed(int64_t{base_x} + tx);
    const fixed dy = wrap_fixed(int64_t{base_y} + ty);
    const fixed dz = wrap_fixed(int64_t{base_z} + tz);
    const fixed depth = cam.depth_of(dx, dy, dz);
    if (depth < FIXED_ONE) {
      p.tx = tx;
      p.ty = ty;
      p.tz = tz;
      p.visible = 0;
      p.edges = NEARER_THAN_ONE;
      e.any |= NEARER_THAN_ONE;
      continue;
    }
    p.tx = cam.right_of(dx, dy, dz);
    p.ty = cam.up_of(dx, dy, dz);
    p.tz = depth;
    p.visible = 1;
  }
  // The divisions in a loop of their own, so that those of neighbouring
  // points overlap instead of each waiting at the end of its point's chain.
  for (int32_t i = 0; i < n; ++i) {
    point_type& p = points[i];
    if (!p.visible) continue;
    screen_xy_of(p.tx, p.ty, p.tz, p.sx, p.sy);
    p.edges = outside_edges(p.sx, p.sy);
    e.beyond &= p.edges;
    e.any |= p.edges;
  }
  return e;
}
}  // namespace

// Places and projects every point. The common placements (one rotation,
// no scale) get loops of their own without the tests of the others.
point_edges place_points_scalar(point_type* points, int32_t n, const placement_type& pl) {
  const int32_t k = yscale;
  const bool unscaled = pl.scale_x == FIXED_ONE && pl.scale_y == FIXED_ONE && pl.scale_z == FIXED_ONE;
  if (!pl.two_rotations && unscaled) {
    const turn_type& t = pl.main;
    const fixed ox = pl.offset_x, oy = pl.offset_y, oz = pl.offset_z;
    switch (t.kind) {
      case turn_type::NONE:
        return project_points(points, n, pl, [&](fixed& x, fixed& y, fixed& z) {
          x += ox;
          y = oy * k + y;
          z += oz;
        });
      case turn_type::YAW:
        return project_points(points, n, pl, [&](fixed& x, fixed& y, fixed& z) {
          const fixed X = x + ox, Z = z + oz;
          x = fixmul(X, t.cos_yaw) + fixmul(Z, t.sin_yaw);
          y = oy * k + y;
          z = fixmul(Z, t.cos_yaw) - fixmul(X, t.sin_yaw);
        });
      case turn_type::FULL:
        return project_points(points, n, pl, [&](fixed& x, fixed& y, fixed& z) {
          fixed X = x + ox, Y = y / k + oy, Z = z + oz;
          t.rot.apply(X, Y, Z);
          x = X;
          y = Y * k;
          z = Z;
        });
    }
  }
  return project_points(points, n, pl, [&](fixed& tx, fixed& ty, fixed& tz) {
    if (!pl.two_rotations) {
      turn_point(pl.main, k, tx, ty, tz, pl.offset_x, pl.offset_y, pl.offset_z);
    } else {
      if (pl.first.kind != turn_type::NONE) turn_point(pl.first, k, tx, ty, tz, 0, 0, 0);
      if (!pl.main_turns) {
        tx += pl.offset_x + pl.post_x;
        ty += (pl.offset_y + pl.post_y) * k;
        tz += pl.offset_z + pl.post_z;
      } else {
        fixed X = tx + pl.offset_x, Y = ty / k + pl.offset_y, Z = tz + pl.offset_z;
        pl.main_rot.apply(X, Y, Z);
        tx = X + pl.post_x;
        ty = (Y + pl.post_y) * k;
        tz = Z + pl.post_z;
      }
    }
    if (pl.scale_x != FIXED_ONE) tx = fixmul(tx, pl.scale_x);
    if (pl.scale_y != FIXED_ONE) ty = fixmul(ty, pl.scale_y);
    if (pl.scale_z != FIXED_ONE) tz = fixmul(tz, pl.scale_z);
  });
}

// The AVX2 build: four points a step, one to each 64-bit lane, each value
// in the lane's low half (the high half is not used). That is the layout
// the signed 32x32->64 multiply takes, so each fixmul is one multiply and
// one shift, and the points' records are loaded and stored whole.
namespace {
#define AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// Wrapping 32-bit sums, as wrapped_sum.
AVX2_INLINE __m256i add(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
AVX2_INLINE __m256i sub(__m256i a, __m256i b) { return _mm256_sub_epi32(a, b); }
AVX2_INLINE __m256i mul(__m256i a, __m256i b) { return fixmul_lanes(a, b); }
// The low 32 bits of the product, as an int multiply wraps.
AVX2_INLINE __m256i mul_low(__m256i a, __m256i b) { return _mm256_mul_epi32(a, b); }
AVX2_INLINE __m256i splat(int64_t v) { return _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(v))); }

// The four low halves, packed.
AVX2_INLINE __m128i low_halves(__m256i a) {
  return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(a, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
}

// y / k truncated, for 1 <= k < 2^31: |y| divided as an unsigned word by
// the multiply-and-shift of a division by an invariant integer (exact for
// every 32-bit dividend), then y's sign. With l = ceil(log2 k),
// magic = floor(2^32 (2^l - k) / k) + 1, t = (magic |y|) >> 32 and
// |y| / k = (t + ((|y| - t) >> shift1)) >> shift2, shifts 1 and l - 1
// (0 and 0 for k = 1).
struct divisor4 {
  __m256i magic;
  __m128i shift1, shift2;
};
AVX2_INLINE divisor4 divisor_of(int32_t k) {
  int l = 0;
  while ((int64_t{1} << l) < k) ++l;
  const uint64_t magic = (uint64_t{1} << 32) * ((uint64_t{1} << l) - static_cast<uint64_t>(k)) / static_cast<uint64_t>(k) + 1;
  return {splat(static_cast<int64_t>(magic)), _mm_cvtsi32_si128(k > 1), _mm_cvtsi32_si128(k > 1 ? l - 1 : 0)};
}
AVX2_INLINE __m256i div(__m256i y, const divisor4& k) {
  const __m256i a = _mm256_abs_epi32(y), sign = _mm256_srai_epi32(y, 31);
  const __m256i t = _mm256_srli_epi64(_mm256_mul_epu32(a, k.magic), 32);
  const __m256i q = _mm256_srl_epi32(add(t, _mm256_srl_epi32(sub(a, t), k.shift1)), k.shift2);
  return sub(_mm256_xor_si256(q, sign), sign);
}

struct rotation4 {
  __m256i r[9];
};
AVX2_INLINE rotation4 splat(const rotation_type& rot) {
  rotation4 v;
  for (int i = 0; i < 9; ++i) v.r[i] = splat(rot.r[i]);
  return v;
}
AVX2_INLINE void apply(const rotation4& t, __m256i& x, __m256i& y, __m256i& z) {
  const __m256i X = x, Y = y, Z = z;
  const __m256i* r = t.r;
  x = add(add(mul(X, r[0]), mul(Y, r[1])), mul(Z, r[2]));
  y = add(add(mul(X, r[3]), mul(Y, r[4])), mul(Z, r[5]));
  z = add(add(mul(X, r[6]), mul(Y, r[7])), mul(Z, r[8]));
}

// A turn_type with its offsets, for four points: turn_point's cases.
struct turn4 {
  turn_type::kind_type kind;
  rotation4 rot;        // FULL
  __m256i cos, sin;     // YAW
  __m256i ox, oy, oz;   // oy in cells for FULL, else oy * k
  __m256i k;
  divisor4 k_divisor;   // FULL
};
AVX2_INLINE turn4 splat(const turn_type& t, fixed ox, fixed oy, fixed oz, int32_t k) {
  turn4 v;
  v.kind = t.kind;
  if (t.kind == turn_type::FULL) {
    v.rot = splat(t.rot);
    v.k_divisor = divisor_of(k);
  }
  v.cos = splat(t.cos_yaw);
  v.sin = splat(t.sin_yaw);
  v.ox = splat(ox);
  v.oy = splat(t.kind == turn_type::FULL ? uint32_t(oy) : uint32_t(oy) * uint32_t(k));
  v.oz = splat(oz);
  v.k = splat(k);
  return v;
}
template <turn_type::kind_type Kind>
AVX2_INLINE void turn(const turn4& t, __m256i& x, __m256i& y, __m256i& z) {
  if constexpr (Kind == turn_type::FULL) {
    __m256i X = add(x, t.ox), Y = add(div(y, t.k_divisor), t.oy), Z = add(z, t.oz);
    apply(t.rot, X, Y, Z);
    x = X;
    y = mul_low(Y, t.k);
    z = Z;
  } else if constexpr (Kind == turn_type::YAW) {
    const __m256i X = add(x, t.ox), Z = add(z, t.oz);
    x = add(mul(X, t.cos), mul(Z, t.sin));
    y = add(y, t.oy);
    z = sub(mul(Z, t.cos), mul(X, t.sin));
  } else {
    x = add(x, t.ox);
    y = add(y, t.oy);
    z = add(z, t.oz);
  }
}
AVX2_INLINE void turn_any(const turn4& t, __m256i& x, __m256i& y, __m256i& z) {
  switch (t.kind) {
    case turn_type::FULL:
      turn<turn_type::FULL>(t, x, y, z);
      break;
    case turn_type::YAW:
      turn<turn_type::YAW>(t, x, y, z);
      break;
    case turn_type::NONE:
      turn<turn_type::NONE>(t, x, y, z);
      break;
  }
}

// The common placements: one rotation, no scale.
template <turn_type::kind_type Kind>
struct one_turn {
  static constexpr bool long_turn = Kind == turn_type::FULL;
  const turn4& t;
  AVX2_INLINE void operator()(__m256i& x, __m256i& y, __m256i& z) const { turn<Kind>(t, x, y, z); }
};

// Every other placement, as the scalar build's general case.
struct any_placement {
  static constexpr bool long_turn = true;
  bool two_rotations, first_turns, main_turns;
  bool scaled_x, scaled_y, scaled_z;
  turn4 main;   // one rotation, with the offsets
  turn4 first;  // two rotations: the first, without offsets
  rotation4 main_rot;
  __m256i ox, oy, oz, px, py, pz, k;
  __m256i shift_x, shift_y, shift_z;  // main angles all zero: offset plus post
  __m256i scale_x, scale_y, scale_z;
  divisor4 k_divisor;

  AVX2_INLINE void operator()(__m256i& x, __m256i& y, __m256i& z) const {
    if (!two_rotations) {
      turn_any(main, x, y, z);
    } else {
      if (first_turns) turn_any(first, x, y, z);
      if (!main_turns) {
        x = add(x, shift_x);
        y = add(y, shift_y);
        z = add(z, shift_z);
      } else {
        __m256i X = add(x, ox), Y = add(div(y, k_divisor), oy), Z = add(z, oz);
        apply(main_rot, X, Y, Z);
        x = add(X, px);
        y = mul_low(add(Y, py), k);
        z = add(Z, pz);
      }
    }
    if (scaled_x) x = mul(x, scale_x);
    if (scaled_y) y = mul(y, scale_y);
    if (scaled_z) z = mul(z, scale_z);
  }
};

// The working fields' layout, which the stores write whole: tx, ty, tz and
// sx as one 16-byte run, sy and the two flags (and the padding after them,
// as 0) as one 8-byte run.
static_assert(offsetof(point_type, ty) == offsetof(point_type, tx) + 4);
static_assert(offsetof(point_type, tz) == offsetof(point_type, tx) + 8);
static_assert(offsetof(point_type, sx) == offsetof(point_type, tx) + 12);
static_assert(offsetof(point_type, sy) == offsetof(point_type, tx) + 16);
static_assert(offsetof(point_type, visible) == offsetof(point_type, sy) + 4);
static_assert(offsetof(point_type, edges) == offsetof(point_type, visible) + 1);
static_assert(sizeof(point_type) >= offsetof(point_type, sy) + 8);
static_assert(offsetof(point_type, tx) == 12 && offsetof(point_type, x) == 0);

AVX2_INLINE __m128i load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
AVX2_INLINE void store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// Four points from p on, placed.
template <class Place>
AVX2_INLINE void load_placed(const point_type* p, const Place& place, __m256i& x, __m256i& y, __m256i& z) {
  // x y z tx of points 0 and 2, and of 1 and 3.
  const __m256i a = _mm256_inserti128_si256(_mm256_castsi128_si256(load(&p[0].x)), load(&p[2].x), 1);
  const __m256i b = _mm256_inserti128_si256(_mm256_castsi128_si256(load(&p[1].x)), load(&p[3].x), 1);
  const __m256i xy = _mm256_unpacklo_epi64(a, b);
  x = xy;
  y = _mm256_srli_epi64(xy, 32);
  z = _mm256_unpackhi_epi64(a, b);
  place(x, y, z);
}

// A step of four points nearer than one cell, or some of them: lane by
// lane. A nearer point keeps its placed offsets and its old screen
// position.
__attribute__((target("avx2"))) point_edges place_with_near(point_type* p, int near, __m256i x, __m256i y, __m256i z,
                                                            __m256i right, __m256i up, __m256i depth) {
  alignas(32) int32_t lx[8], ly[8], lz[8], cx[8], cy[8], cz[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lx), x);
  _mm256_store_si256(reinterpret_cast<__m256i*>(ly), y);
  _mm256_store_si256(reinterpret_cast<__m256i*>(lz), z);
  _mm256_store_si256(reinterpret_cast<__m256i*>(cx), right);
  _mm256_store_si256(reinterpret_cast<__m256i*>(cy), up);
  _mm256_store_si256(reinterpret_cast<__m256i*>(cz), depth);
  point_edges e;
  for (int j = 0; j < 4; ++j) {
    point_type& q = p[j];
    if (near >> j & 1) {
      q.tx = lx[2 * j];
      q.ty = ly[2 * j];
      q.tz = lz[2 * j];
      q.visible = 0;
      q.edges = NEARER_THAN_ONE;
    } else {
      q.tx = cx[2 * j];
      q.ty = cy[2 * j];
      q.tz = cz[2 * j];
      q.visible = 1;
      screen_xy_of(q.tx, q.ty, q.tz, q.sx, q.sy);
      q.edges = outside_edges(q.sx, q.sy);
      e.beyond &= q.edges;
    }
    e.any |= q.edges;
  }
  return e;
}

// project_points for four points a step, in chunks of up to 64 points:
// the camera space of a chunk first, then the divisions. The two halves
// of a step are long chains; kept apart, the steps of each overlap.
// From four points on, the last step takes the last four, again for some:
// placing a point twice gives the same record.
template <class Place>
__attribute__((target("avx2"))) point_edges project_points_avx2(point_type* points, int32_t n, const placement_type& pl,
                                                            const Place& place) {
  const camera_type& cam = *active_camera;
  const __m256i base_x = splat(int64_t{pl.x} - cam.eye_x);
  const __m256i base_y = splat(int64_t{pl.y} - cam.eye_y);
  const __m256i base_z = splat(int64_t{pl.z} - cam.eye_z);
  __m256i m[12];
  for (int i = 0; i < 12; ++i) m[i] = splat(cam.m[i]);
  const __m256d focal = _mm256_set1_pd(FOCAL_LENGTH);
  const __m256i edge_low = _mm256_setr_epi32(1, 1, 1, 1, 4, 4, 4, 4);
  const __m256i edge_high = _mm256_setr_epi32(2, 2, 2, 2, 8, 8, 8, 8);
  const __m256i last = _mm256_setr_epi32(SCREEN_W - 1, SCREEN_W - 1, SCREEN_W - 1, SCREEN_W - 1, SCREEN_H - 1,
                                         SCREEN_H - 1, SCREEN_H - 1, SCREEN_H - 1);
  constexpr int STEPS = 16;
  __m256i right_ups[STEPS], depths[STEPS];  // right up | right up ..., depth in the low halves
  __m256i packed_right_ups[STEPS];           // rights | ups
  __m128i packed_depths[STEPS];
  point_type* fast[STEPS];  // the steps with every point at least one cell deep
  __m256i placed_x[STEPS], placed_y[STEPS], placed_z[STEPS];  // long turns
  __m128i beyond = _mm_set1_epi32(ALL_EDGES), any = _mm_setzero_si128();
  point_edges near_edges;
  for (int32_t chunk = 0; chunk < n; chunk += 4 * STEPS) {
    const int steps = std::min(STEPS, (n - chunk + 3) / 4);
    const auto first_of = [&](int s) { return std::min(chunk + 4 * s, n - 4); };
    int count = 0;
    // A long turn in a loop of its own as well.
    if constexpr (Place::long_turn) {
      for (int s = 0; s < steps; ++s) load_placed(points + first_of(s), place, placed_x[s], placed_y[s], placed_z[s]);
    }
    for (int s = 0; s < steps; ++s) {
      point_type* p = points + first_of(s);
      __m256i x, y, z;
      if constexpr (Place::long_turn) {
        x = placed_x[s];
        y = placed_y[s];
        z = placed_z[s];
      } else {
        load_placed(p, place, x, y, z);
      }
      const __m256i dx = add(base_x, x), dy = add(base_y, y), dz = add(base_z, z);
      const __m256i right = sub(add(add(mul(dz, m[0]), mul(dx, m[3])), mul(dy, m[6])), m[9]);
      const __m256i up = sub(add(add(mul(dz, m[1]), mul(dx, m[4])), mul(dy, m[7])), m[10]);
      const __m256i depth = sub(add(add(mul(dz, m[2]), mul(dx, m[5])), mul(dy, m[8])), m[11]);
      // The depth test of each low half, moved to its lane's sign bit.
      const int near = _mm256_movemask_pd(
          _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_cmpgt_epi32(splat(FIXED_ONE), depth), 32)));
      if (near != 0) {
        const point_edges e = place_with_near(p, near, x, y, z, right, up, depth);
        near_edges.beyond &= e.beyond;
        near_edges.any |= e.any;
        continue;
      }
      const int f = count++;
      fast[f] = p;
      right_ups[f] = _mm256_blend_epi32(right, _mm256_slli_epi64(up, 32), 0xAA);
      depths[f] = depth;
      // Packed for the divisions here, where the chain is short.
      packed_right_ups[f] = _mm256_permutevar8x32_epi32(right_ups[f], _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
      packed_depths[f] = low_halves(depth);
    }
    for (int s = 0; s < count; ++s) {
      point_type* p = fast[s];
      const __m256i right_up = right_ups[s], depth = depths[s];
      const __m256i packed = packed_right_ups[s];
      const __m256d d = _mm256_cvtepi32_pd(packed_depths[s]);
      const __m256d qx = _mm256_mul_pd(_mm256_div_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(packed)), d), focal);
      const __m256d qy = _mm256_mul_pd(_mm256_div_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(packed, 1)), d), focal);
      const __m128i sx = _mm_add_epi32(_mm_set1_epi32(SCREEN_CX), _mm256_cvttpd_epi32(qx));
      const __m128i sy = _mm_sub_epi32(_mm_set1_epi32(SCREEN_CY), _mm256_cvttpd_epi32(qy));
      // outside_edges: columns in the low half, rows in the high one.
      const __m256i sxy = _mm256_setr_m128i(sx, sy);
      const __m256i e8 = _mm256_or_si256(_mm256_and_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), sxy), edge_low),
                                         _mm256_and_si256(_mm256_cmpgt_epi32(sxy, last), edge_high));
      const __m128i edges = _mm_or_si128(_mm256_castsi256_si128(e8), _mm256_extracti128_si256(e8, 1));
      beyond = _mm_and_si128(beyond, edges);
      any = _mm_or_si128(any, edges);
      const __m128i flags = _mm_or_si128(_mm_slli_epi32(edges, 8), _mm_set1_epi32(1));
      // depth sx | depth sx ..., then each point's tx ty tz sx.
      const __m256i sx_high =
          _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(sx), _mm256_setr_epi32(0, 0, 0, 1, 0, 2, 0, 3));
      const __m256i depth_sx = _mm256_blend_epi32(depth, sx_high, 0xAA);
      const __m256i r02 = _mm256_unpacklo_epi64(right_up, depth_sx), r13 = _mm256_unpackhi_epi64(right_up, depth_sx);
      store(&p[0].tx, _mm256_castsi256_si128(r02));
      store(&p[1].tx, _mm256_castsi256_si128(r13));
      store(&p[2].tx, _mm256_extracti128_si256(r02, 1));
      store(&p[3].tx, _mm256_extracti128_si256(r13, 1));
      const __m128i f01 = _mm_unpacklo_epi32(sy, flags), f23 = _mm_unpackhi_epi32(sy, flags);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(&p[0].sy), f01);
      _mm_storeh_pi(reinterpret_cast<__m64*>(&p[1].sy), _mm_castsi128_ps(f01));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(&p[2].sy), f23);
      _mm_storeh_pi(reinterpret_cast<__m64*>(&p[3].sy), _mm_castsi128_ps(f23));
    }
  }
  beyond = _mm_and_si128(beyond, _mm_shuffle_epi32(beyond, 0x4E));
  beyond = _mm_and_si128(beyond, _mm_shuffle_epi32(beyond, 0xB1));
  any = _mm_or_si128(any, _mm_shuffle_epi32(any, 0x4E));
  any = _mm_or_si128(any, _mm_shuffle_epi32(any, 0xB1));
  return {static_cast<uint8_t>(_mm_cvtsi128_si32(beyond) & near_edges.beyond),
          static_cast<uint8_t>(_mm_cvtsi128_si32(any) | near_edges.any)};
}

int8_t points_build = -1;  // 1: AVX2, 0: scalar, -1: not chosen yet
}  // namespace

__attribute__((target("avx2"))) point_edges place_points_avx2(point_type* points, int32_t n, const placement_type& pl) {
  const int32_t k = yscale;
  if (n < 4 || k < 1) return place_points_scalar(points, n, pl);
  const bool unscaled = pl.scale_x == FIXED_ONE && pl.scale_y == FIXED_ONE && pl.scale_z == FIXED_ONE;
  if (!pl.two_rotations && unscaled) {
    const turn4 t = splat(pl.main, pl.offset_x, pl.offset_y, pl.offset_z, k);
    switch (pl.main.kind) {
      case turn_type::NONE:
        return project_points_avx2(points, n, pl, one_turn<turn_type::NONE>{t});
      case turn_type::YAW:
        return project_points_avx2(points, n, pl, one_turn<turn_type::YAW>{t});
      case turn_type::FULL:
        return project_points_avx2(points, n, pl, one_turn<turn_type::FULL>{t});
    }
  }
  any_placement a;
  a.two_rotations = pl.two_rotations;
  a.first_turns = pl.first.kind != turn_type::NONE;
  a.main_turns = pl.main_turns;
  a.scaled_x = pl.scale_x != FIXED_ONE;
  a.scaled_y = pl.scale_y != FIXED_ONE;
  a.scaled_z = pl.scale_z != FIXED_ONE;
  a.main = splat(pl.main, pl.offset_x, pl.offset_y, pl.offset_z, k);
  a.first = splat(pl.first, 0, 0, 0, k);
  a.main_rot = splat(pl.main_rot);
  a.ox = splat(pl.offset_x);
  a.oy = splat(pl.offset_y);
  a.oz = splat(pl.offset_z);
  a.px = splat(pl.post_x);
  a.py = splat(pl.post_y);
  a.pz = splat(pl.post_z);
  a.k = splat(k);
  a.shift_x = splat(uint32_t(pl.offset_x) + uint32_t(pl.post_x));
  a.shift_y = splat((uint32_t(pl.offset_y) + uint32_t(pl.post_y)) * uint32_t(k));
  a.shift_z = splat(uint32_t(pl.offset_z) + uint32_t(pl.post_z));
  a.scale_x = splat(pl.scale_x);
  a.scale_y = splat(pl.scale_y);
  a.scale_z = splat(pl.scale_z);
  a.k_divisor = divisor_of(k);
  return project_points_avx2(points, n, pl, a);
}

bool avx2_points_available() { return cpu_has_avx2(); }

void use_scalar_points(bool scalar) { points_build = scalar ? 0 : avx2_points_available(); }

point_edges place_points(point_type* points, int32_t n, const placement_type& pl) {
  if (points_build < 0) points_build = avx2_points_available();
  return points_build ? place_points_avx2(points, n, pl) : place_points_scalar(points, n, pl);
}
