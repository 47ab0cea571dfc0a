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
__attribute__((target("avx2"), always_inline)) inline point_doubles doubles_of(const __m128i* q, __m256d per_cell) {
  const __m128i xy01 = _mm_unpacklo_epi32(q[0], q[1]), xy23 = _mm_unpacklo_epi32(q[2], q[3]);
  const __m128i z01 = _mm_unpackhi_epi32(q[0], q[1]), z23 = _mm_unpackhi_epi32(q[2], q[3]);
  return {_mm256_cvtepi32_pd(_mm_unpacklo_epi64(xy01, xy23)),
          _mm256_div_pd(_mm256_cvtepi32_pd(_mm_unpackhi_epi64(xy01, xy23)), per_cell),
          _mm256_cvtepi32_pd(_mm_unpacklo_epi64(z01, z23))};
}
// The four points' x y z tx, one point a register.
struct point_words {
  __m128i q[4];
};
__attribute__((target("avx2"), always_inline)) inline point_words words_of(const point_type* p) {
  point_words w;
  for (int i = 0; i < 4; ++i) w.q[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&p[i].x));
  return w;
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
    const point_doubles d = doubles_of(words_of(points + std::min(i, n - 4)).q, k);
    widest = _mm256_max_pd(
        widest, _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(d.x, d.x), _mm256_mul_pd(d.y, d.y)), _mm256_mul_pd(d.z, d.z)));
  }
  return largest(widest);
}

// The largest x^2 + z^2 and |y / per_cell|, likewise, and the least and
// largest x, y, z (lanes 0..2).
__attribute__((target("avx2"))) void turned_squares_avx2(const point_type* points, int32_t n, double per_cell,
                                                         double& across, double& height, __m128i& low, __m128i& high) {
  const __m256d k = _mm256_set1_pd(per_cell), sign = _mm256_set1_pd(-0.0);
  __m256d a = _mm256_setzero_pd(), h = _mm256_setzero_pd();
  __m128i lo = _mm_set1_epi32(INT32_MAX), hi = _mm_set1_epi32(INT32_MIN);
  for (int32_t i = 0; i < n; i += 4) {
    const point_words w = words_of(points + std::min(i, n - 4));
    const point_doubles d = doubles_of(w.q, k);
    a = _mm256_max_pd(a, _mm256_add_pd(_mm256_mul_pd(d.x, d.x), _mm256_mul_pd(d.z, d.z)));
    h = _mm256_max_pd(h, _mm256_andnot_pd(sign, d.y));
    lo = _mm_min_epi32(_mm_min_epi32(lo, _mm_min_epi32(w.q[0], w.q[1])), _mm_min_epi32(w.q[2], w.q[3]));
    hi = _mm_max_epi32(_mm_max_epi32(hi, _mm_max_epi32(w.q[0], w.q[1])), _mm_max_epi32(w.q[2], w.q[3]));
  }
  across = largest(a);
  height = largest(h);
  low = lo;
  high = hi;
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

// The screen's edges and the near limit as functions of a point's offset
// from the eye d = (dz, dx in cells, dy in height steps), two to a pair of
// lanes: (left, right), (top, bottom), (near, unused). With the camera's
// right, up and depth c = row . d - shift, a point lies past the left edge
// when 320 cx + 162 cz < 0 (so sx <= -2), past the right when
// -320 cx + 162 cz < 0 (sx >= 322), past the top and bottom alike with
// 102, and nearer than one cell when cz - 1 < 0. A model whose points all
// give one function a negative value draws nothing. Each function is
// g . d - s, the same for every model of a frame: kept while the matrix
// and yscale stay. The unused lane is never negative.
struct cull_rows {
  __m128d gz[3], gx[3], gy[3];
  __m128d loose[3], tight[3];  // s less a margin for the rounding of the points: spheres, turned models
  __m128d length[3];           // |g| per cell, the height part times k: a sphere's reach per cell
  __m128d ground[3];           // |(gz, gx)|: a turned model's reach per cell from the vertical
  __m128d upright[3];          // |gy|
  double limit;                // 4096 / k, or -1 for rows that could make the sums wrap: nothing is culled
  double k;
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
  // Each function's weights of right, up and depth, and its constant.
  static constexpr double weights[6][4] = {{320, 0, 162, 0}, {-320, 0, 162, 0}, {0, -320, 102, 0},
                                           {0, 320, 102, 0}, {0, 0, 1, -1},      {0, 0, 0, 1}};
  double mz[3], mx[3], my[3], shift[3];
  // Points within 4096 / k cells (4096 height steps) of the eye keep every
  // camera sum below 2^15 cells, and so from wrapping.
  bool never = k < 1;
  rows.limit = k < 1 ? 0 : 4096.0 / k;
  rows.k = k;
  for (int a = 0; a < 3; ++a) {
    mz[a] = cam.m[a] / 65536.0;
    mx[a] = cam.m[a + 3] / 65536.0;
    my[a] = cam.m[a + 6] / 65536.0;
    shift[a] = cam.m[a + 9] / 65536.0;
    never |= (std::abs(mz[a]) + std::abs(mx[a]) + std::abs(my[a]) * k) * rows.limit + std::abs(shift[a]) >= 30000.0;
  }
  if (never) rows.limit = -1;
  double* const gz = reinterpret_cast<double*>(rows.gz);
  double* const gx = reinterpret_cast<double*>(rows.gx);
  double* const gy = reinterpret_cast<double*>(rows.gy);
  double* const loose = reinterpret_cast<double*>(rows.loose);
  double* const tight = reinterpret_cast<double*>(rows.tight);
  double* const length = reinterpret_cast<double*>(rows.length);
  double* const ground = reinterpret_cast<double*>(rows.ground);
  double* const upright = reinterpret_cast<double*>(rows.upright);
  for (int e = 0; e < 6; ++e) {
    const double* w = weights[e];
    gz[e] = w[0] * mz[0] + w[1] * mz[1] + w[2] * mz[2];
    gx[e] = w[0] * mx[0] + w[1] * mx[1] + w[2] * mx[2];
    gy[e] = w[0] * my[0] + w[1] * my[1] + w[2] * my[2];
    const double s = w[0] * shift[0] + w[1] * shift[1] + w[2] * shift[2] - w[3];
    // A point's camera sums lie a few 2^-16 cells below the true ones (each
    // fixmul rounds down): a quarter of a cell for the placements with
    // scales, offsets and rotations; for those turned by yaw alone, whose
    // ground coordinates are each two fixmuls and whose camera sums three,
    // under 8 units in all: 1/1024 of a cell.
    const double weight = std::abs(w[0]) + std::abs(w[1]) + std::abs(w[2]);
    loose[e] = s - weight * 0.25;
    tight[e] = s - weight / 1024;
    length[e] = std::sqrt(gz[e] * gz[e] + gx[e] * gx[e] + gy[e] * gy[e] * k * k);
    ground[e] = std::sqrt(gz[e] * gz[e] + gx[e] * gx[e]);
    upright[e] = std::abs(gy[e]);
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

// The six functions at one offset from the eye, pairs as in cull_rows.
struct edge_values {
  __m128d v[3];
};
__attribute__((always_inline)) inline edge_values edges_at(const cull_rows& rows, const __m128d* s, double dz, double dx,
                                                          double dy) {
  edge_values e;
  const __m128d z = _mm_set1_pd(dz), x = _mm_set1_pd(dx), y = _mm_set1_pd(dy);
#pragma GCC unroll 3
  for (int p = 0; p < 3; ++p)
    e.v[p] = _mm_sub_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(rows.gz[p], z), _mm_mul_pd(rows.gx[p], x)), _mm_mul_pd(rows.gy[p], y)),
                        s[p]);
  return e;
}

// True when some function stays negative with each lane's reach added.
template <class Reach>
__attribute__((always_inline)) inline bool beyond_one(const edge_values& e, Reach reach) {
  __m128d below = _mm_setzero_pd();
#pragma GCC unroll 3
  for (int p = 0; p < 3; ++p) below = _mm_or_pd(below, _mm_cmplt_pd(_mm_add_pd(e.v[p], reach(p)), _mm_setzero_pd()));
  return _mm_movemask_pd(below) != 0;
}

// The origin's offset from the eye (dy in height steps); false when a
// point within `radius` cells of it could make a camera sum wrap.
struct eye_offset {
  double dz, dx, dy;
};
__attribute__((always_inline)) inline bool near_enough(const cull_rows& rows, fixed x, fixed y, fixed z, double radius,
                                                       eye_offset& d) {
  const camera_type& cam = *active_camera;
  d.dx = (static_cast<double>(x) - cam.eye_x) / 65536.0;
  d.dz = (static_cast<double>(z) - cam.eye_z) / 65536.0;
  d.dy = (static_cast<double>(y) - cam.eye_y) / 65536.0;
  return std::max(std::abs(d.dx), std::abs(d.dz)) + radius <= rows.limit && std::abs(d.dy) + radius * rows.k <= 4096.0;
}

// The placement's points lie within placed_radius of its origin, so each
// function moves by at most the radius times its length. Inline, as is
// placed_radius: without offsets or scale most of the bound folds away.
__attribute__((always_inline)) inline bool surely_off_screen(int64_t widest, const placement_type& pl) {
  const double radius = placed_radius(widest, pl);
  const cull_rows& rows = rows_of(*active_camera, yscale);
  eye_offset d;
  if (!near_enough(rows, pl.x, pl.y, pl.z, radius, d)) return false;
  const __m128d r = _mm_set1_pd(radius * 1.01);
  return beyond_one(edges_at(rows, rows.loose, d.dz, d.dx, d.dy), [&](int p) { return _mm_mul_pd(r, rows.length[p]); });
}

// A model turned by yaw alone keeps its points' distance from the vertical
// and their heights: they lie within a cylinder about the vertical through
// (x, y, z), `reach.across` wide, from the lowest point's height to the
// highest's. Each function moves from its value at the cylinder's centre
// by at most across times its ground part plus half the height times its
// height part (the turn's fixed cosine and sine stretch by less than a
// part in a million).
__attribute__((always_inline)) inline bool turned_off_screen(const cull_rows& rows, const edge_values& centre,
                                                             const turned_reach& reach) {
  const __m128d a = _mm_set1_pd(reach.cells_across), h = _mm_set1_pd(reach.half_y);
  return beyond_one(centre, [&](int p) { return _mm_add_pd(_mm_mul_pd(a, rows.ground[p]), _mm_mul_pd(h, rows.upright[p])); });
}

// The same with the box of the model's points in its own axes, turned by
// the placement's own fixed cosine and sine: in those axes each function's
// ground weights are a = gx cos - gz sin along x and b = gx sin + gz cos
// along z, and it moves from the box's centre by |a| hx + |b| hz + |gy| hy.
__attribute__((always_inline)) inline bool box_off_screen(const cull_rows& rows, const edge_values& centre,
                                                          const turned_reach& reach, const turn_type& turn) {
  const double c = turn.kind == turn_type::YAW ? turn.cos_yaw / 65536.0 : 1.0;
  const double s = turn.kind == turn_type::YAW ? turn.sin_yaw / 65536.0 : 0.0;
  const __m128d vc = _mm_set1_pd(c), vs = _mm_set1_pd(s), sign = _mm_set1_pd(-0.0);
  const __m128d xm = _mm_set1_pd(reach.centre_x), zm = _mm_set1_pd(reach.centre_z);
  const __m128d hx = _mm_set1_pd(reach.half_x), hz = _mm_set1_pd(reach.half_z), hy = _mm_set1_pd(reach.half_y);
  __m128d below = _mm_setzero_pd();
#pragma GCC unroll 3
  for (int p = 0; p < 3; ++p) {
    const __m128d a = _mm_sub_pd(_mm_mul_pd(rows.gx[p], vc), _mm_mul_pd(rows.gz[p], vs));
    const __m128d b = _mm_add_pd(_mm_mul_pd(rows.gx[p], vs), _mm_mul_pd(rows.gz[p], vc));
    const __m128d at_centre = _mm_add_pd(centre.v[p], _mm_add_pd(_mm_mul_pd(a, xm), _mm_mul_pd(b, zm)));
    const __m128d spread = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_andnot_pd(sign, a), hx), _mm_mul_pd(_mm_andnot_pd(sign, b), hz)),
                                      _mm_mul_pd(rows.upright[p], hy));
    below = _mm_or_pd(below, _mm_cmplt_pd(_mm_add_pd(at_centre, spread), _mm_setzero_pd()));
  }
  return _mm_movemask_pd(below) != 0;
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
  fixed low[3] = {0, 0, 0}, high[3] = {0, 0, 0};  // x, y, z
  if (avx2_reach(model->npoints)) {
    __m128i lo, hi;
    turned_squares_avx2(model->points, model->npoints, per_cell, across, height, lo, hi);
    std::memcpy(low, &lo, sizeof low);
    std::memcpy(high, &hi, sizeof high);
  } else {
    for (int32_t i = 0; i < model->npoints; ++i) {
      const point_type& p = model->points[i];
      const double x = p.x, z = p.z;
      across = std::max(across, x * x + z * z);
      height = std::max(height, std::abs(p.y / per_cell));
      const fixed c[3] = {p.x, p.y, p.z};
      for (int a = 0; a < 3; ++a) {
        low[a] = i ? std::min(low[a], c[a]) : c[a];
        high[a] = i ? std::max(high[a], c[a]) : c[a];
      }
    }
  }
  turned_reach r;
  // Two units more, as in widest_point.
  r.across = static_cast<int64_t>(std::sqrt(across)) + 2;
  r.height = static_cast<int64_t>(height) + 2;
  // The turn's fixed cosine and sine stretch by less than a part in a
  // million: the cylinder's reaches are taken a little longer.
  r.cells_across = static_cast<double>(r.across) / 65536.0 * 1.0001;
  r.cells_radius = static_cast<double>(r.across + r.height) / 65536.0;
  double* const centre[3] = {&r.centre_x, &r.centre_y, &r.centre_z};
  double* const half[3] = {&r.half_x, &r.half_y, &r.half_z};
  for (int a = 0; a < 3; ++a) {
    *centre[a] = (static_cast<double>(low[a]) + high[a]) / 131072.0;
    *half[a] = (static_cast<double>(high[a]) - low[a]) / 131072.0;
  }
  r.half_y *= 1.0001;
  return r;
}

// The cull before the placement is built: most land objects drawn are
// culled, by the cylinder; the box, tighter for long and flat models,
// needs the turn's cosine and sine and is tried only on those kept.
void draw_object_turned(object_type* model, fixed x, fixed y, fixed z, float yaw, const turned_reach& known) {
  turned_reach found;
  const turned_reach& reach = known.across < 0 ? (found = model_turned_reach(model)) : known;
  y = standing_height(x, y, z);
  const cull_rows& rows = rows_of(*active_camera, yscale);
  eye_offset d;
  if (near_enough(rows, x, y, z, reach.cells_radius, d)) {
    // The functions at the cylinder's and the box's centre height.
    const edge_values centre = edges_at(rows, rows.tight, d.dz, d.dx, d.dy + reach.centre_y);
    if (turned_off_screen(rows, centre, reach)) {
      mark_culled(model);
      return;
    }
    placement_type pl = make_placement(x, y, z, 1.0f, 1.0f, 1.0f, 0, 0, 0);
    pl.main = turn_of(0.0f, yaw, 0.0f);
    if (box_off_screen(rows, centre, reach, pl.main)) {
      mark_culled(model);
      return;
    }
    draw_kept(model, pl);
    return;
  }
  placement_type pl = make_placement(x, y, z, 1.0f, 1.0f, 1.0f, 0, 0, 0);
  pl.main = turn_of(0.0f, yaw, 0.0f);
  draw_kept(model, pl);
}
