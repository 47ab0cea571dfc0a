#include "render/model_draw.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include <immintrin.h>

#include "core/cpu.h"
#include "render/fixed_lanes.h"
#include "render/camera.h"
#include "render/frame.h"
#include "render/placement.h"
#include "render/raster.h"
#include "render/span.h"
#include "render/view.h"
#include "shell/settings.h"

uint8_t (*corner_height_byte)(int32_t column, int32_t row) = nullptr;

namespace {
fixed to_fixed(double v) { return static_cast<fixed>(v * 65536.0); }

bool any(float a, float b, float c) { return a != 0 || b != 0 || c != 0; }

// The single rotation's three cases: pitch or roll turns through the full
// coefficients (y in cells on the way), yaw alone turns in the ground plane
// only, and no angle leaves the point where it is.
turn_type turn_of(float pitch, float yaw, float roll) {
  turn_type t;
  if (pitch != 0 || roll != 0) {
    t.kind = turn_type::FULL;
    t.rot = rotation_type::from_angles(pitch, yaw, roll);
  } else if (yaw != 0) {
    t.kind = turn_type::YAW;
    // The landscape's objects turn by one of a few hundred angles, frame
    // after frame: each angle's cosine and sine are kept (bits 0, a yaw of
    // +0, is never asked for).
    struct kept_yaw {
      uint32_t bits = 0;
      fixed cos = 0, sin = 0;
    };
    static kept_yaw kept[1024];
    uint32_t bits;
    std::memcpy(&bits, &yaw, sizeof bits);
    kept_yaw& k = kept[(bits ^ bits >> 10 ^ bits >> 20) & 1023];
    if (k.bits != bits) k = {bits, to_fixed(std::cos(yaw)), to_fixed(std::sin(yaw))};
    t.cos_yaw = k.cos;
    t.sin_yaw = k.sin;
  }
  return t;
}

// A height of -1: the model stands on the map corner's height byte.
inline fixed standing_height(fixed x, fixed y, fixed z) {
  if (y != -1) return y;
  return corner_height_byte ? fixed{corner_height_byte(x >> 16, z >> 16)} << 16 : 0;
}

// Inline: the constant scales of the walk's objects fold away.
__attribute__((always_inline)) inline placement_type make_placement(fixed x, fixed y, fixed z, float sx, float sy,
                                                                  float sz, fixed ox, fixed oy, fixed oz) {
  placement_type pl;
  y = standing_height(x, y, z);
  pl.x = x;
  pl.y = y;
  pl.z = z;
  pl.offset_x = ox;
  pl.offset_y = oy;
  pl.offset_z = oz;
  pl.scale_x = static_cast<fixed>(sx * 65536.0f);
  pl.scale_y = static_cast<fixed>(sy * 65536.0f);
  pl.scale_z = static_cast<fixed>(sz * 65536.0f);
  return pl;
}

void make_two_rotations(placement_type& pl, float pitch, float yaw, float roll, float fp, float fy,
                        float fr) {
  pl.two_rotations = true;
  pl.first = turn_of(fp, fy, fr);
  pl.main_turns = any(pitch, yaw, roll);
  if (pl.main_turns) pl.main_rot = rotation_type::from_angles(pitch, yaw, roll);
}

bool plain_triangles = false;

// x, y / per_cell and z of the four points from p on, as doubles (the
// same values the plain loops find one at a time).
struct point_doubles {
  __m256d x, y, z;
};
__attribute__((target("avx2"), always_inline)) inline point_doubles doubles_of(const point_type* p, __m256d per_cell) {
  __m128i q[4];  // x y z tx
  for (int i = 0; i < 4; ++i) q[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&p[i].x));
  const __m128i xy01 = _mm_unpacklo_epi32(q[0], q[1]), xy23 = _mm_unpacklo_epi32(q[2], q[3]);
  const __m128i z01 = _mm_unpackhi_epi32(q[0], q[1]), z23 = _mm_unpackhi_epi32(q[2], q[3]);
  return {_mm256_cvtepi32_pd(_mm_unpacklo_epi64(xy01, xy23)),
          _mm256_div_pd(_mm256_cvtepi32_pd(_mm_unpackhi_epi64(xy01, xy23)), per_cell),
          _mm256_cvtepi32_pd(_mm_unpacklo_epi64(z01, z23))};
}

__attribute__((target("avx2"), always_inline)) inline double largest(__m256d v) {
  const __m128d m = _mm_max_pd(_mm256_castpd256_pd128(v), _mm256_extractf128_pd(v, 1));
  return _mm_cvtsd_f64(_mm_max_sd(m, _mm_unpackhi_pd(m, m)));
}

// The largest x^2 + (y / per_cell)^2 + z^2, four points at a time (n >=
// 4); the last four overlap the four before, which changes no largest
// value.
__attribute__((target("avx2"))) double widest_square_avx2(const point_type* points, int32_t n, double per_cell) {
  const __m256d k = _mm256_set1_pd(per_cell);
  __m256d widest = _mm256_setzero_pd();
  for (int32_t i = 0; i < n; i += 4) {
    const point_doubles d = doubles_of(points + std::min(i, n - 4), k);
    widest = _mm256_max_pd(
        widest, _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(d.x, d.x), _mm256_mul_pd(d.y, d.y)), _mm256_mul_pd(d.z, d.z)));
  }
  return largest(widest);
}

// The largest x^2 + z^2 and |y / per_cell|, likewise.
__attribute__((target("avx2"))) void turned_squares_avx2(const point_type* points, int32_t n, double per_cell,
                                                         double& across, double& height) {
  const __m256d k = _mm256_set1_pd(per_cell), sign = _mm256_set1_pd(-0.0);
  __m256d a = _mm256_setzero_pd(), h = _mm256_setzero_pd();
  for (int32_t i = 0; i < n; i += 4) {
    const point_doubles d = doubles_of(points + std::min(i, n - 4), k);
    a = _mm256_max_pd(a, _mm256_add_pd(_mm256_mul_pd(d.x, d.x), _mm256_mul_pd(d.z, d.z)));
    h = _mm256_max_pd(h, _mm256_andnot_pd(sign, d.y));
  }
  across = largest(a);
  height = largest(h);
}

// The AVX2 reaches where the CPU has it and the model has four points,
// unless held to the plain loops.
bool avx2_reach(int32_t n) {
  static const bool avx2 = cpu_has_avx2();
  return avx2 && n >= 4 && !plain_triangles;
}

// The longest point, height in cells, in fixed units and rounded up: a
// bound on every point's length (a sum of absolute coordinates would be
// one too, but up to 1.7 times longer, and fewer models would be culled).
// The squares in doubles are within a few parts in 2^53 of the true ones,
// far less than the two units added.
int64_t widest_point(const point_type* points, int32_t n, int32_t k) {
  const double per_cell = k > 1 ? k : 1;
  double widest = 0;
  if (avx2_reach(n)) {
    widest = widest_square_avx2(points, n, per_cell);
  } else {
    for (int32_t i = 0; i < n; ++i) {
      const double x = points[i].x, y = points[i].y / per_cell, z = points[i].z;
      widest = std::max(widest, x * x + y * y + z * z);
    }
  }
  return static_cast<int64_t>(std::sqrt(widest)) + 2;
}

// A bound on where the placed points can be: every one lies within this
// many cells of the placement's origin (rotations keep lengths, offsets
// add at most the sum of their absolute coordinates, the scale stretches
// them at most by its largest factor).
__attribute__((always_inline)) inline double placed_radius(int64_t widest, const placement_type& pl) {
  const double shift = std::abs(static_cast<double>(pl.offset_x)) + std::abs(static_cast<double>(pl.offset_y)) +
                       std::abs(static_cast<double>(pl.offset_z)) + std::abs(static_cast<double>(pl.post_x)) +
                       std::abs(static_cast<double>(pl.post_y)) + std::abs(static_cast<double>(pl.post_z));
  const double stretch =
      std::max({std::abs(static_cast<double>(pl.scale_x)), std::abs(static_cast<double>(pl.scale_y)), std::abs(static_cast<double>(pl.scale_z))}) /
      65536.0;
  // One unit more for the truncated division of y.
  return (static_cast<double>(widest) + 1.0 + shift) * std::max(stretch, 1.0) / 65536.0;
}

// The camera's rows in cells and each row's length (height in cells): the
// same for every model of a frame, kept while the matrix and yscale stay.
struct cull_rows {
  double mz[3], mx[3], my[3], shift[3], length[3];
  double across[3], upright[3];  // the row's ground part and its height part per cell
};
struct kept_rows {
  fixed m[12];
  int32_t k = 0;  // 0: nothing kept yet
  cull_rows rows;
};
kept_rows kept_cull_rows;

__attribute__((noinline)) void keep_rows(const camera_type& cam, int32_t k) {
  kept_rows& kept = kept_cull_rows;
  std::memcpy(kept.m, cam.m, sizeof kept.m);
  kept.k = k;
  cull_rows& rows = kept.rows;
  for (int a = 0; a < 3; ++a) {
    const double mz = cam.m[a] / 65536.0, mx = cam.m[a + 3] / 65536.0, my = cam.m[a + 6] / 65536.0;
    rows.mz[a] = mz;
    rows.mx[a] = mx;
    rows.my[a] = my;
    rows.shift[a] = cam.m[a + 9] / 65536.0;
    rows.length[a] = std::sqrt(mz * mz + mx * mx + my * my * k * k);
    rows.across[a] = std::sqrt(mz * mz + mx * mx);
    rows.upright[a] = std::abs(my) * k;
  }
}

// Inline, with the matrix compared by three 16-byte compares: every model
// of a frame, culled or not, asks for the rows.
__attribute__((always_inline)) inline const cull_rows& rows_of(const camera_type& cam, int32_t k) {
  kept_rows& kept = kept_cull_rows;
  const auto same = [&](int i) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kept.m + i)),
                                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(cam.m + i))));
  };
  if (k != kept.k || (same(0) & same(4) & same(8)) != 0xFFFF) keep_rows(cam, k);
  return kept.rows;
}

// True when no point placed around (x, y, z) can show: every one lies
// nearer than one cell, or beyond one screen edge. `radius`: a bound on
// the points' distance from (x, y, z) in cells; `reach(rows, r01, rz)`
// gives how far each camera axis can move from the origin's value (right
// and up as a pair), with a margin for the fixed-point rounding of each
// point. Placements far enough out for the sums to wrap are never culled.
template <class Reach>
__attribute__((always_inline)) inline bool surely_off_screen_at(fixed x, fixed y, fixed z, double radius, Reach reach) {
  const camera_type& cam = *active_camera;
  const int32_t k = yscale;
  const double dx = (static_cast<double>(x) - cam.eye_x) / 65536.0;
  const double dz = (static_cast<double>(z) - cam.eye_z) / 65536.0;
  const double dy = (static_cast<double>(y) - cam.eye_y) / 65536.0;  // height steps
  if ((std::max({std::abs(dx), std::abs(dz), std::abs(dy) / k}) + radius) * k > 4096.0) return false;
  const cull_rows& rows = rows_of(cam, k);
  // Each axis's centre and reach; right and up as a pair in one register
  // (each lane rounded as its scalar form would be).
  const __m128d c01 = _mm_sub_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(dz), _mm_loadu_pd(rows.mz)),
                                                       _mm_mul_pd(_mm_set1_pd(dx), _mm_loadu_pd(rows.mx))),
                                            _mm_mul_pd(_mm_set1_pd(dy), _mm_loadu_pd(rows.my))),
                                 _mm_loadu_pd(rows.shift));
  const double cz = dz * rows.mz[2] + dx * rows.mx[2] + dy * rows.my[2] - rows.shift[2];
  __m128d r01;
  double rz;
  reach(rows, r01, rz);
  const __m128d far01 = _mm_cmpgt_pd(_mm_add_pd(_mm_andnot_pd(_mm_set1_pd(-0.0), c01), r01), _mm_set1_pd(65536.0));
  if (_mm_movemask_pd(far01) | (std::abs(cz) + rz > 65536.0)) return false;
  const double cx = _mm_cvtsd_f64(c01), cy = _mm_cvtsd_f64(_mm_unpackhi_pd(c01, c01));
  const double rx = _mm_cvtsd_f64(r01), ry = _mm_cvtsd_f64(_mm_unpackhi_pd(r01, r01));
  // Past the left edge when 320 cx + 162 cz < 0 (so sx <= -2), past the
  // right when 320 cx - 162 cz > 0 (sx >= 322); rows alike with 102.
  return cz + rz < 1.0 || 320.0 * (cx + rx) + 162.0 * (cz + rz) < 0 ||
         320.0 * (cx - rx) - 162.0 * (cz + rz) > 0 || 320.0 * (cy - ry) - 102.0 * (cz + rz) > 0 ||
         320.0 * (cy + ry) + 102.0 * (cz + rz) < 0;
}

// The placement's points lie within placed_radius of its origin. Inline,
// as is placed_radius: without offsets or scale most of the bound folds
// away.
__attribute__((always_inline)) inline bool surely_off_screen(int64_t widest, const placement_type& pl) {
  const double radius = placed_radius(widest, pl);
  // Each axis moves by at most the radius times the length of its row.
  return surely_off_screen_at(pl.x, pl.y, pl.z, radius, [&](const cull_rows& rows, __m128d& r01, double& rz) {
    r01 = _mm_add_pd(_mm_mul_pd(_mm_mul_pd(_mm_set1_pd(radius), _mm_loadu_pd(rows.length)), _mm_set1_pd(1.01)),
                     _mm_set1_pd(0.25));
    rz = radius * rows.length[2] * 1.01 + 0.25;
  });
}

// The same for a model turned by yaw alone: its points lie within a
// cylinder about the vertical through (x, y, z), `across` cells wide and
// `height` cells up and down. Yaw keeps both (its coefficients are below
// one), so each axis moves by at most across times the row's ground part
// plus height times its height part: much less than the sphere through
// the cylinder's rim for tall, thin models.
__attribute__((always_inline)) inline bool turned_off_screen(fixed x, fixed y, fixed z, double across, double height) {
  return surely_off_screen_at(x, y, z, across + height, [&](const cull_rows& rows, __m128d& r01, double& rz) {
    r01 = _mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(across), _mm_loadu_pd(rows.across)),
                                           _mm_mul_pd(_mm_set1_pd(height), _mm_loadu_pd(rows.upright))),
                                _mm_set1_pd(1.01)),
                     _mm_set1_pd(0.25));
    rz = (across * rows.across[2] + height * rows.upright[2]) * 1.01 + 0.25;
  });
}

// A model culled whole: nothing of it is projected, nothing of it shows.
void mark_unseen(point_type* points, int32_t n) {
  for (int32_t i = 0; i < n; ++i) points[i].visible = 0;
}

// Culls or places the points; true when nothing of the model can show.
template <class Turn>
bool placed_off_screen(point_type* points, int32_t n, placement_type& pl, Turn turn) {
  if (surely_off_screen(widest_point(points, n, yscale), pl)) {
    mark_unseen(points, n);
    return true;
  }
  turn(pl);
  return place_points(points, n, pl).beyond != 0;
}

// Negative when the corners, in camera space, wind away from the eye.
__attribute__((always_inline)) inline fixed facing(const point_type& a, const point_type& b, const point_type& c) {
  const fixed i = wrapped_sum(fixmul(a.ty, b.tx), -static_cast<uint32_t>(fixmul(a.tx, b.ty)));
  const fixed j = wrapped_sum(fixmul(a.tx, b.tz), -static_cast<uint32_t>(fixmul(b.tx, a.tz)));
  const fixed l = wrapped_sum(fixmul(b.ty, a.tz), -static_cast<uint32_t>(fixmul(a.ty, b.tz)));
  return wrapped_sum(fixmul(c.tz, i), fixmul(c.ty, j), fixmul(c.tx, l));
}

void clear_triangles(object_type* model) {
  for (int32_t t = 0; t < model->ntris; ++t) model->triangles[t].visible = 0;
}

// Lines along the edges of the triangles with every corner visible and,
// where the model asks, facing the eye.
void draw_wire_triangles(object_type* model) {
  for (int32_t t = 0; t < model->ntris; ++t) {
    triangle_type& tri = model->triangles[t];
    const point_type& a = *tri.p[0];
    const point_type& b = *tri.p[1];
    const point_type& c = *tri.p[2];
    tri.visible = 0;
    if (!a.visible || !b.visible || !c.visible) continue;
    if (tri.backface == 1 && facing(a, b, c) < 0) continue;
    tri.visible = 1;
    draw_line(a.sx, a.sy, b.sx, b.sy, WIRE_FRAME_COLOUR);
    draw_line(b.sx, b.sy, c.sx, c.sy, WIRE_FRAME_COLOUR);
    draw_line(c.sx, c.sy, a.sx, a.sy, WIRE_FRAME_COLOUR);
  }
}

// sx and sy as one word, sx in the low half: the one-row and one-column
// tests then take one load per corner.
static_assert(offsetof(point_type, sy) == offsetof(point_type, sx) + 4);
inline uint64_t screen_word(const point_type& p) {
  uint64_t w;
  std::memcpy(&w, reinterpret_cast<const char*>(&p) + offsetof(point_type, sx), sizeof w);
  return w;
}

// The rasteriser's own rejections (a corner nearer than one cell, all
// beyond one screen edge, or all on one row or one column: nothing drawn).
// Branch-free: which way they go is hard to foretell.
// `edges`: false when no point of the model is nearer than one cell or
// beyond a screen edge, so that only the row and column test can reject.
template <bool edges>
__attribute__((always_inline)) inline bool rasteriser_keeps(const point_type& a, const point_type& b,
                                                            const point_type& c) {
  // Columns differ in the low half, rows in the high half; the product of
  // the halves is 0 when either is.
  const uint64_t d = (screen_word(a) ^ screen_word(b)) | (screen_word(b) ^ screen_word(c));
  const bool spread = (d & 0xFFFFFFFF) * (d >> 32) != 0;
  if (!edges) return spread;
  const uint8_t ea = a.edges, eb = b.edges, ec = c.edges;
  return ((((ea | eb | ec) & NEARER_THAN_ONE) | (ea & eb & ec)) == 0) & spread;
}

// A triangle that draws goes in without being tested again.
__attribute__((always_inline)) inline void hand_on(triangle_type& tri) {
  const point_type& a = *tri.p[0];
  const point_type& b = *tri.p[1];
  const point_type& c = *tri.p[2];
  tri.visible = 1;
  draw_unrejected_triangle({a.sx, a.sy, a.tz, tri.u[0], tri.v[0]}, {b.sx, b.sy, b.tz, tri.u[1], tri.v[1]},
                           {c.sx, c.sy, c.tz, tri.u[2], tri.v[2]}, texture_buffer + tri.tile * TILE_SIZE);
}

void draw_textured_triangles_plain(object_type* model) {
  for (int32_t t = 0; t < model->ntris; ++t) {
    triangle_type& tri = model->triangles[t];
    const point_type& a = *tri.p[0];
    const point_type& b = *tri.p[1];
    const point_type& c = *tri.p[2];
    tri.visible = 0;
    // A corner nearer than one cell, or all beyond one edge.
    const uint8_t ea = a.edges, eb = b.edges, ec = c.edges;
    if (((ea | eb | ec) & NEARER_THAN_ONE) | (ea & eb & ec)) continue;
    // All on one column (low half) or one row (high half).
    const uint64_t d = (screen_word(a) ^ screen_word(b)) | (screen_word(b) ^ screen_word(c));
    if ((static_cast<uint32_t>(d) == 0) | ((d >> 32) == 0)) continue;
    if (tri.backface == 1 && facing(a, b, c) < 0) continue;
    hand_on(tri);
  }
}

// facing() of two triangles at once, one in each 128-bit lane: each
// point's tx, ty, tz sit in dwords 0..2 of its lane, and fixmul_lanes
// takes dwords 0 and 2 (y and the padding word ignored). The sums wrap in
// 32 bits as wrapped_sum does.
// Bit 0: the first triangle winds away, bit 4: the second.
__attribute__((target("avx2"), always_inline)) inline __m256i lanes(const point_type* p0, const point_type* p1) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&p0->tx))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(&p1->tx)), 1);
}
__attribute__((target("avx2"), always_inline)) inline int facing_away_pair(const triangle_type& t0,
                                                                          const triangle_type& t1) {
  const __m256i a = lanes(t0.p[0], t1.p[0]);  // x, y, z = tx, ty, tz
  const __m256i b = lanes(t0.p[1], t1.p[1]);
  const __m256i c = lanes(t0.p[2], t1.p[2]);
  constexpr int YX = _MM_SHUFFLE(0, 0, 1, 1), ZY = _MM_SHUFFLE(1, 1, 2, 2), YZ = _MM_SHUFFLE(2, 2, 1, 1),
                HIGH = _MM_SHUFFLE(1, 0, 3, 2);
  // i = ay bx - ax by in dword 0, j = ax bz - az bx in dword 2.
  const __m256i plus = fixmul_lanes(_mm256_shuffle_epi32(a, YX), b);
  const __m256i minus = fixmul_lanes(a, _mm256_shuffle_epi32(b, YX));
  const __m256i ij = _mm256_sub_epi32(plus, minus);
  // l = az by - ay bz in dword 0.
  const __m256i lpm = fixmul_lanes(_mm256_shuffle_epi32(a, ZY), _mm256_shuffle_epi32(b, YZ));
  const __m256i l = _mm256_sub_epi32(lpm, _mm256_shuffle_epi32(lpm, HIGH));
  // cz i + cy j + cx l in dword 0.
  const __m256i e = fixmul_lanes(ij, _mm256_shuffle_epi32(c, ZY));
  const __m256i f = _mm256_add_epi32(_mm256_add_epi32(e, _mm256_shuffle_epi32(e, HIGH)), fixmul_lanes(l, c));
  return _mm256_movemask_ps(_mm256_castsi256_ps(f)) & 0x11;
}

// hand_on's corners stored as the rasteriser loads them: sx alone and
// sy, z, u, v as one 16-byte run, so that each of its loads is forwarded
// from one store (a load spanning two waits until both reach the cache).
// tz, sx, sy lie side by side in the point, and from u[i] on, u[i] and
// v[i] are three words apart: one shuffle of two loads gives the run.
static_assert(offsetof(point_type, sx) == offsetof(point_type, tz) + 4 && sizeof(point_type) >= offsetof(point_type, tz) + 16);
static_assert(offsetof(raster_vertex, z) == 8 && offsetof(raster_vertex, u) == 12 && offsetof(raster_vertex, v) == 16);
static_assert(offsetof(triangle_type, v) == offsetof(triangle_type, u) + 12 &&
              sizeof(triangle_type) >= offsetof(triangle_type, u) + 24);
__attribute__((target("avx2"), always_inline)) inline void corner_of(raster_vertex& r, const point_type& p,
                                                                    const int32_t* u) {
  const __m128 w = _mm_loadu_ps(reinterpret_cast<const float*>(reinterpret_cast<const char*>(&p) + offsetof(point_type, tz)));
  const __m128 t = _mm_loadu_ps(reinterpret_cast<const float*>(u));
  r.sx = p.sx;
  _mm_storeu_ps(reinterpret_cast<float*>(&r.sy), _mm_shuffle_ps(w, t, _MM_SHUFFLE(3, 0, 0, 2)));
}
__attribute__((target("avx2"), always_inline)) inline void hand_on_avx2(triangle_type& tri) {
  raster_vertex c[3];
  corner_of(c[0], *tri.p[0], tri.u);
  corner_of(c[1], *tri.p[1], tri.u + 1);
  corner_of(c[2], *tri.p[2], tri.u + 2);
  tri.visible = 1;
  draw_unrejected_triangle(c[0], c[1], c[2], texture_buffer + tri.tile * TILE_SIZE);
}

// The same decisions as the plain loop, two triangles a step: the
// rasteriser's rejections (branch-free) and the back-face test of both,
// then each one kept handed on, in the model's order (of equal depths the
// first drawn wins). An odd count's last triangle is paired with itself.
// One branch per triangle: deciding into a list first and drawing from it
// was slower.
template <bool edges>
__attribute__((target("avx2"), always_inline)) inline void draw_triangles_avx2(object_type* model) {
  triangle_type* const tris = model->triangles;
  const int32_t n = model->ntris;
  for (int32_t k = 0; k < n; k += 2) {
    triangle_type& t0 = tris[k];
    triangle_type& t1 = tris[k + 1 < n ? k + 1 : k];
    const int away = facing_away_pair(t0, t1);
    const bool keep0 = rasteriser_keeps<edges>(*t0.p[0], *t0.p[1], *t0.p[2]) & !((t0.backface == 1) & (away & 1));
    const bool keep1 = rasteriser_keeps<edges>(*t1.p[0], *t1.p[1], *t1.p[2]) &
                       !((t1.backface == 1) & ((away >> 4) & 1)) & (k + 1 < n);
    t0.visible = 0;
    t1.visible = 0;
    if (keep0) hand_on_avx2(t0);
    if (keep1) hand_on_avx2(t1);
  }
}

// Small models far off often lie wholly on screen: their triangles need no
// edge test. `edges`: every edge bit of the model's points.
__attribute__((target("avx2"), noinline)) void draw_textured_triangles_avx2(object_type* model, uint8_t edges) {
  if (edges)
    draw_triangles_avx2<true>(model);
  else
    draw_triangles_avx2<false>(model);
}

// The AVX2 build where the CPU has it, unless the spans are held to the
// plain routine (tests, benchmarks): then every path is the plain one.
void draw_textured_triangles(object_type* model, uint8_t edges) {
  static const bool avx2 = cpu_has_avx2();
  if (avx2 && !plain_triangles && draw_span_pixels != span_pixels_scalar)
    draw_textured_triangles_avx2(model, edges);
  else
    draw_textured_triangles_plain(model);
}

// Culls, or places and draws, a polygon model. A culled model gets every
// point and triangle flag 0; `flags_clear` remembers that it has them, so
// a model culled frame after frame is not cleared again. `widest`:
// widest_point of the points, -1 when not known yet. The cull needs no
// rotation: `turn` sets the placement's rotations only for a model that
// is placed.
// A culled model gets every point and triangle flag 0; `flags_clear`
// remembers that it has them, so a model culled frame after frame is not
// cleared again.
void mark_culled(object_type* model) {
  if (model->flags_clear) return;
  mark_unseen(model->points, model->npoints);
  clear_triangles(model);
  model->flags_clear = 1;
}

// Places and draws a polygon model that the cull has kept.
void draw_kept(object_type* model, const placement_type& pl) {
  model->flags_clear = 0;
  // No visible point, or every visible point beyond one screen edge:
  // nothing is drawn and no triangle counts as visible.
  const point_edges edges = place_points(model->points, model->npoints, pl);
  if (edges.beyond != 0)
    clear_triangles(model);
  else if (settings.wire_frame == 1)
    draw_wire_triangles(model);
  else
    draw_textured_triangles(model, edges.any);
}

// Culls, or places and draws, a polygon model. `widest`: widest_point of
// the points, -1 when not known yet. The cull needs no rotation: `turn`
// sets the placement's rotations only for a model that is placed.
template <class Turn>
void draw_placed(object_type* model, placement_type& pl, int64_t widest, Turn turn) {
  if (widest < 0) widest = widest_point(model->points, model->npoints, yscale);
  if (surely_off_screen(widest, pl)) {
    mark_culled(model);
    return;
  }
  turn(pl);
  draw_kept(model, pl);
}

void draw_lines(wire_object_type* model, bool off_screen) {
  if (!model->colour_matched) match_colour(model);
  if (off_screen) return;
  for (int32_t i = 0; i < model->nlines; ++i) {
    const point_type& s = *model->line_starts[i];
    const point_type& e = *model->line_ends[i];
    if (s.visible && e.visible) draw_zline(s.sx, s.sy, s.tz, e.sx, e.sy, e.tz, model->colour);
  }
}
}  // namespace

void draw_object(object_type* model, fixed x, fixed y, fixed z, float pitch, float yaw, float roll,
                 float scale_x, float scale_y, float scale_z, fixed offset_x, fixed offset_y,
                 fixed offset_z, int64_t reach) {
  placement_type pl = make_placement(x, y, z, scale_x, scale_y, scale_z, offset_x, offset_y, offset_z);
  draw_placed(model, pl, reach, [&](placement_type& p) { p.main = turn_of(pitch, yaw, roll); });
}

void draw_object_ex(object_type* model, fixed x, fixed y, fixed z, float pitch, float yaw, float roll,
                    float scale_x, float scale_y, float scale_z, fixed offset_x, fixed offset_y,
                    fixed offset_z, float first_pitch, float first_yaw, float first_roll, fixed post_x,
                    fixed post_y, fixed post_z, int64_t reach) {
  placement_type pl = make_placement(x, y, z, scale_x, scale_y, scale_z, offset_x, offset_y, offset_z);
  pl.post_x = post_x;
  pl.post_y = post_y;
  pl.post_z = post_z;
  draw_placed(model, pl, reach, [&](placement_type& p) {
    make_two_rotations(p, pitch, yaw, roll, first_pitch, first_yaw, first_roll);
  });
}

void draw_wire_object(wire_object_type* model, fixed x, fixed y, fixed z, float pitch, float yaw,
                      float roll, float scale_x, float scale_y, float scale_z, fixed offset_x,
                      fixed offset_y, fixed offset_z) {
  placement_type pl = make_placement(x, y, z, scale_x, scale_y, scale_z, offset_x, offset_y, offset_z);
  draw_lines(model, placed_off_screen(model->points, model->npoints, pl,
                                      [&](placement_type& p) { p.main = turn_of(pitch, yaw, roll); }));
}

void draw_wire_object_ex(wire_object_type* model, fixed x, fixed y, fixed z, float pitch, float yaw,
                         float roll, float scale_x, float scale_y, float scale_z, fixed offset_x,
                         fixed offset_y, fixed offset_z, float first_pitch, float first_yaw,
                         float first_roll) {
  placement_type pl = make_placement(x, y, z, scale_x, scale_y, scale_z, offset_x, offset_y, offset_z);
  draw_lines(model, placed_off_screen(model->points, model->npoints, pl, [&](placement_type& p) {
               make_two_rotations(p, pitch, yaw, roll, first_pitch, first_yaw, first_roll);
             }));
}

void use_plain_model_triangles(bool plain) { plain_triangles = plain; }

bool avx2_model_triangles_available() { return cpu_has_avx2(); }

int faces_away_plain(const triangle_type& t0, const triangle_type& t1) {
  return (facing(*t0.p[0], *t0.p[1], *t0.p[2]) < 0) | (facing(*t1.p[0], *t1.p[1], *t1.p[2]) < 0) << 1;
}

__attribute__((target("avx2"))) int faces_away_avx2(const triangle_type& t0, const triangle_type& t1) {
  const int away = facing_away_pair(t0, t1);
  return (away & 1) | (away >> 3);
}

int64_t model_reach(const object_type* model) { return widest_point(model->points, model->npoints, yscale); }

turned_reach model_turned_reach(const object_type* model) {
  const double per_cell = yscale > 1 ? yscale : 1;
  double across = 0, height = 0;
  if (avx2_reach(model->npoints)) {
    turned_squares_avx2(model->points, model->npoints, per_cell, across, height);
  } else {
    for (int32_t i = 0; i < model->npoints; ++i) {
      const point_type& p = model->points[i];
      const double x = p.x, z = p.z;
      across = std::max(across, x * x + z * z);
      height = std::max(height, std::abs(p.y / per_cell));
    }
  }
  // Two units more, as in widest_point.
  return {static_cast<int64_t>(std::sqrt(across)) + 2, static_cast<int64_t>(height) + 2};
}

// The cull before the placement is built: most land objects drawn are
// culled.
void draw_object_turned(object_type* model, fixed x, fixed y, fixed z, float yaw, const turned_reach& known) {
  const turned_reach reach = known.across < 0 ? model_turned_reach(model) : known;
  y = standing_height(x, y, z);
  if (turned_off_screen(x, y, z, static_cast<double>(reach.across) / 65536.0, static_cast<double>(reach.height) / 65536.0)) {
    mark_culled(model);
    return;
  }
  placement_type pl = make_placement(x, y, z, 1.0f, 1.0f, 1.0f, 0, 0, 0);
  pl.main = turn_of(0.0f, yaw, 0.0f);
  draw_kept(model, pl);
}
