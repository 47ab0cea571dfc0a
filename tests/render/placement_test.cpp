// The AVX2 placement against the scalar one: the same point records and
// the same edges for every kind of placement, on and around the screen,
// across the near limit, and where the camera's sums wrap.
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "render/camera.h"
#include "render/placement.h"
#include "render/raster.h"
#include "render/view.h"

namespace {

constexpr fixed ONE = FIXED_ONE;

struct saved_state {
  camera_type* camera = active_camera;
  int32_t k = yscale;
  ~saved_state() {
    active_camera = camera;
    yscale = k;
  }
};

// How the inputs are drawn. `screen`: a real camera a few cells from small
// models, so that points fall on both sides of every edge and of the near
// limit. `wide`: any camera, eye and origin (the camera's sums wrap), the
// model's own values held where the scalar placement's int arithmetic
// stays in range. `wrapping`: yscale 1, rotation coefficients anywhere
// (the rotation's sums wrap), no offsets. `dividing`: full rotations that
// keep the height, heights anywhere and yscale up to 2^31 - 1, for the
// height in cells (y / yscale, truncated).
enum mode_type { SCREEN, WIDE, WRAPPING, DIVIDING };

class draws {
 public:
  explicit draws(uint32_t seed) : rng_(seed) {}
  uint32_t bits() { return rng_(); }
  int pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
  double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  fixed cells(double lo, double hi) { return static_cast<fixed>(real(lo, hi) * ONE); }
  // Any 32-bit value, often one of the extremes.
  fixed any() {
    static constexpr fixed extremes[] = {INT32_MIN, INT32_MIN + 1, -65536, -1, 0, 1, 65535, INT32_MAX - 1, INT32_MAX};
    return pick(3) == 0 ? extremes[pick(9)] : static_cast<fixed>(rng_());
  }
  // |v| <= cap, often at the ends.
  fixed within(int64_t cap) {
    switch (pick(6)) {
      case 0: return static_cast<fixed>(cap);
      case 1: return static_cast<fixed>(-cap);
      case 2: return static_cast<fixed>(pick(3) - 1);
      default: return static_cast<fixed>(static_cast<int64_t>(rng_() % static_cast<uint64_t>(2 * cap + 1)) - cap);
    }
  }

 private:
  std::mt19937 rng_;
};

turn_type random_turn(draws& r, mode_type mode, int kind) {
  turn_type t;
  t.kind = static_cast<turn_type::kind_type>(kind);
  if (t.kind == turn_type::YAW) {
    const double a = r.real(-4, 4);
    t.cos_yaw = static_cast<fixed>(std::cos(a) * ONE);
    t.sin_yaw = static_cast<fixed>(std::sin(a) * ONE);
    if (r.pick(4) == 0) t.cos_yaw = r.pick(2) ? ONE : -ONE;
  } else if (t.kind == turn_type::FULL) {
    if (mode == WRAPPING) {
      for (fixed& v : t.rot.r) v = r.any();
    } else {
      t.rot = rotation_type::from_angles(static_cast<float>(r.real(-4, 4)), static_cast<float>(r.real(-4, 4)),
                                         static_cast<float>(r.real(-4, 4)));
      if (r.pick(4) == 0) t.rot.r[r.pick(9)] = r.pick(2) ? ONE : -ONE;
    }
    if (mode == DIVIDING) {
      t.rot.r[3] = t.rot.r[5] = 0;
      t.rot.r[4] = ONE;
    }
  }
  return t;
}

struct trial {
  camera_type cam;
  placement_type pl{};
  std::vector<point_type> points;
  int32_t k = 5;
};

trial random_trial(draws& r, mode_type mode) {
  trial t;
  static constexpr int32_t scales[] = {1, 5, 15, 2, 3, 7, 1000, 65537, (1 << 22) + 1};
  static constexpr int32_t divisors[] = {1,     2,     3,          4,           7,           8,       16,
                                         17,    1000,  65535,      65536,       65537,       1 << 30, (1 << 30) + 1,
                                         46341, 92681, 2147483646, INT32_MAX,   (1 << 22) - 1};
  t.k = mode == WRAPPING ? 1 : mode == SCREEN ? scales[r.pick(3)] : mode == WIDE ? scales[r.pick(9)] : divisors[r.pick(19)];
  // Placed values stay below 2^31 in the scalar int arithmetic: heights
  // up to 2^28 (so y / k has large quotients), the rest up to 2^22 / k.
  const int64_t cap = (int64_t{1} << 22) / t.k, height_cap = int64_t{1} << 28;

  camera_type& cam = t.cam;
  if (mode == SCREEN) {
    cam.yaw = static_cast<float>(r.real(-4, 4));
    cam.pitch = static_cast<float>(r.real(-0.8, 0.8));
    cam.roll = static_cast<float>(r.real(-0.5, 0.5));
    yscale = t.k;
    cam.update_camera_matrix();
    for (int i = 9; i < 12; ++i) cam.m[i] = r.cells(-1, 1);
    cam.eye_x = r.cells(0, 256);
    cam.eye_z = r.cells(0, 256);
    cam.eye_y = r.cells(0, 255);
  } else {
    for (fixed& v : cam.m) v = r.any();
    cam.eye_x = r.any();
    cam.eye_y = r.any();
    cam.eye_z = r.any();
  }

  placement_type& pl = t.pl;
  if (mode == SCREEN) {
    pl.x = cam.eye_x + r.cells(-12, 12);
    pl.z = cam.eye_z + r.cells(-12, 12);
    pl.y = cam.eye_y + r.cells(-30, 30);
  } else {
    pl.x = r.any();
    pl.y = r.any();
    pl.z = r.any();
  }
  // Each kind of placement: one rotation (none, yaw, full), scaled or
  // not; two rotations, the first of each kind, the main one turning or
  // not.
  const int shape = mode == DIVIDING ? 4 + r.pick(8) : r.pick(12);
  pl.two_rotations = shape >= 6;
  const bool scaled = shape % 2 == 1 || r.pick(4) == 0;
  if (!pl.two_rotations) {
    pl.main = random_turn(r, mode, shape / 2);
  } else {
    pl.first = random_turn(r, mode, (shape - 6) / 2);
    pl.main_turns = r.pick(2);
    if (pl.main_turns) pl.main_rot = random_turn(r, mode, turn_type::FULL).rot;
  }
  const bool yaws = pl.main.kind == turn_type::YAW || pl.first.kind == turn_type::YAW;
  fixed* offsets[] = {&pl.offset_x, &pl.offset_y, &pl.offset_z, &pl.post_x, &pl.post_y, &pl.post_z};
  for (fixed* o : offsets) *o = mode == SCREEN ? r.cells(-2, 2) : mode == WIDE ? r.within(cap) : 0;
  if (!pl.two_rotations) pl.post_x = pl.post_y = pl.post_z = 0;
  pl.scale_x = pl.scale_y = pl.scale_z = ONE;
  if (scaled) {
    fixed* s[] = {&pl.scale_x, &pl.scale_y, &pl.scale_z};
    for (fixed* v : s)
      if (r.pick(3)) *v = mode == SCREEN ? r.cells(0.2, 3) : r.any();
  }

  t.points.resize(static_cast<size_t>(1 + r.pick(14)));
  for (point_type& p : t.points) {
    if (mode == SCREEN) {
      p.x = r.cells(-6, 6);
      p.z = r.cells(-6, 6);
      p.y = r.cells(-6, 6) * t.k;
    } else if (mode == WIDE) {
      p.x = r.within(cap);
      p.z = r.within(cap);
      p.y = r.within(height_cap);
    } else if (mode == DIVIDING) {
      p.x = r.within(1 << 20);
      p.z = r.within(1 << 20);
      p.y = r.any();
    } else {
      // Without a yaw turn x + 0 and y * 1 take any value; a yaw turn adds
      // two products of at most |x| and |z|.
      p.x = yaws ? r.within((int64_t{1} << 30) - 1) : r.any();
      p.y = yaws ? r.within((int64_t{1} << 30) - 1) : r.any();
      p.z = yaws ? r.within((int64_t{1} << 30) - 1) : r.any();
    }
    // Working fields as an earlier draw left them: a nearer point keeps
    // its screen position.
    p.tx = r.any();
    p.ty = r.any();
    p.tz = r.any();
    p.sx = r.any();
    p.sy = r.any();
    p.visible = static_cast<uint8_t>(r.bits());
    p.edges = static_cast<uint8_t>(r.bits());
  }
  return t;
}

TEST(placement, avx2_places_every_point_as_the_scalar_build_does) {
  if (!avx2_points_available()) GTEST_SKIP() << "no AVX2 on this CPU";
  saved_state saved;
  draws r(23);
  int near = 0, on_screen = 0, wrapped = 0, groups_mixed = 0;
  int beyond[4] = {};
  for (int n = 0; n < 60000; ++n) {
    const mode_type mode = static_cast<mode_type>(n % 4);
    trial t = random_trial(r, mode);
    active_camera = &t.cam;
    yscale = t.k;
    std::vector<point_type> scalar = t.points, avx2 = t.points;
    const int32_t count = static_cast<int32_t>(t.points.size());
    const point_edges e_scalar = place_points_scalar(scalar.data(), count, t.pl);
    const point_edges e_avx2 = place_points_avx2(avx2.data(), count, t.pl);
    ASSERT_TRUE(e_scalar == e_avx2) << "trial " << n << ": " << int{e_scalar.beyond} << " " << int{e_scalar.any}
                                    << " vs " << int{e_avx2.beyond} << " " << int{e_avx2.any};
    int near_here = 0;
    for (int32_t i = 0; i < count; ++i) {
      const point_type &a = scalar[i], &b = avx2[i];
      ASSERT_TRUE(a.tx == b.tx && a.ty == b.ty && a.tz == b.tz && a.sx == b.sx && a.sy == b.sy &&
                  a.visible == b.visible && a.edges == b.edges)
          << "trial " << n << " point " << i << " of " << count << ": " << a.tx << " " << a.ty << " " << a.tz << " "
          << a.sx << " " << a.sy << " " << int{a.visible} << " " << int{a.edges} << " vs " << b.tx << " " << b.ty
          << " " << b.tz << " " << b.sx << " " << b.sy << " " << int{b.visible} << " " << int{b.edges};
      if (!a.visible) {
        ++near_here;
        continue;
      }
      on_screen += a.edges == 0;
      for (int e = 0; e < 4; ++e) beyond[e] += a.edges >> e & 1;
    }
    near += near_here;
    groups_mixed += near_here > 0 && near_here < count;
    wrapped += mode == WIDE || mode == WRAPPING;
  }
  // The sweep reaches every case.
  EXPECT_GT(near, 5000);
  EXPECT_GT(groups_mixed, 2000);
  EXPECT_GT(on_screen, 5000);
  for (int e = 0; e < 4; ++e) EXPECT_GT(beyond[e], 5000) << "edge " << e;
  EXPECT_GT(wrapped, 0);
}

}  // namespace
