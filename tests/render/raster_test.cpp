// The triangle, line and depth-line primitives.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "render/frame.h"
#include "render/raster.h"
#include "render/raster_math.h"
#include "render/span.h"
#include "render_fixture.h"

namespace {

constexpr fixed ONE = FIXED_ONE;
using tf_test::BACKGROUND;
using tf_test::pixel;

class raster_test : public tf_test::render_fixture {
 protected:
  void SetUp() override {
    render_fixture::SetUp();
    for (int i = 0; i < TILE_SIZE; ++i) tile[i] = static_cast<uint8_t>(1 + i % 191);
  }
  std::vector<uint8_t> tile = std::vector<uint8_t>(TILE_SIZE);

  // Runs f with the CPU's span routine, then with the scalar one.
  template <class F>
  void with_both_span_builds(F f) {
    struct restore_spans {
      ~restore_spans() { use_scalar_spans(false); }
    } restore;
    for (const bool scalar : {false, true}) {
      SCOPED_TRACE(scalar ? "scalar spans" : "chosen spans");
      use_scalar_spans(scalar);
      f();
    }
  }
};

raster_vertex vtx(int32_t x, int32_t y, fixed z = 10 * ONE, int32_t u = 0, int32_t v = 0) {
  return {x, y, z, u, v};
}

TEST_F(raster_test, flat_top_triangle_rows_and_columns) {
  draw_textured_triangle(vtx(10, 10), vtx(20, 10), vtx(10, 20), tile.data());
  std::set<pixel> expected;
  // Right edge x = 20 - 0.99991 per row: row y ends at floor = 30 - y.
  for (int y = 10; y <= 19; ++y)
    for (int x = 10; x <= 30 - y; ++x) expected.insert({x, y});
  EXPECT_EQ(drawn(), expected);
  // The same triangle given in another corner order fills the same pixels.
  clear();
  draw_textured_triangle(vtx(10, 20), vtx(20, 10), vtx(10, 10), tile.data());
  EXPECT_EQ(drawn(), expected);
}

TEST_F(raster_test, degenerate_and_off_screen_triangles_draw_nothing) {
  const raster_vertex cases[][3] = {
      {vtx(10, 10), vtx(50, 10), vtx(90, 10)},              // one row
      {vtx(10, 10), vtx(10, 50), vtx(10, 90)},              // one column
      {vtx(10, -90), vtx(200, -50), vtx(100, -1)},          // above: bottom row -1
      {vtx(10, 200), vtx(200, 250), vtx(100, 300)},         // below
      {vtx(-90, 10), vtx(-1, 150), vtx(-30, 199)},          // left
      {vtx(320, 10), vtx(400, 150), vtx(1000, 199)},        // right
      {vtx(10, 0), vtx(300, 1), vtx(150, 1)},               // a bottom row only: never drawn
      {vtx(-5000000, -7000000), vtx(-10, -900000), vtx(-3000000, 6000000)},
  };
  for (const auto& t : cases) {
    draw_textured_triangle(t[0], t[1], t[2], tile.data());
    EXPECT_TRUE(untouched()) << t[0].sx << "," << t[0].sy;
  }
}

// Three corners on one line: the edges' rounding carries v to -38 before
// the span ends, which read directly is a byte in front of the tile.
TEST_F(raster_test, a_collinear_sliver_reads_inside_its_tile) {
  std::vector<uint8_t> alone(TILE_SIZE, 5);  // its own allocation: the sanitizers see its bounds
  draw_textured_triangle(vtx(174, 100, ONE, 7, 2), vtx(228, 32, ONE, 45, 94), vtx(282, -36, ONE, 82, 53),
                         alone.data());
  const std::set<pixel> got = drawn();
  EXPECT_FALSE(got.empty());
  for (const pixel& p : got) EXPECT_EQ(at(p.first, p.second), 5);
}

TEST_F(raster_test, clipped_triangle_keeps_its_texture) {
  // u runs 0..127 from x -50 to x 400; each texel holds its own column.
  for (int v = 0; v < 128; ++v)
    for (int u = 0; u < 128; ++u) tile[v * 128 + u] = static_cast<uint8_t>(u);
  draw_textured_triangle(vtx(-50, 0, ONE, 0, 0), vtx(400, 0, ONE, 127, 0), vtx(-50, 120, ONE, 0, 0),
                         tile.data());
  draw_textured_triangle(vtx(400, 0, ONE, 127, 0), vtx(400, 120, ONE, 127, 0), vtx(-50, 120, ONE, 0, 0),
                         tile.data());
  for (int y = 0; y < 120; y += 7)
    for (int x = 0; x < SCREEN_W; ++x) {
      ASSERT_NE(at(x, y), BACKGROUND) << x << "," << y;
      EXPECT_NEAR(at(x, y), (x + 50) * 127.0 / 450.0, 1.5) << x << "," << y;
    }
  EXPECT_EQ(at(0, 120), BACKGROUND);
}

TEST_F(raster_test, depth_test_is_strictly_less) {
  std::vector<uint8_t> ones(TILE_SIZE, 1), twos(TILE_SIZE, 2), threes(TILE_SIZE, 3);
  const auto tri = [&](fixed z, const std::vector<uint8_t>& t) {
    draw_textured_triangle(vtx(20, 20, z), vtx(120, 30, z), vtx(60, 140, z), t.data());
  };
  tri(5 * ONE, ones);
  const std::set<pixel> area = drawn();
  ASSERT_FALSE(area.empty());
  tri(5 * ONE, twos);  // equal depth: the first keeps the pixel
  tri(6 * ONE, twos);  // farther
  for (const pixel& p : area) ASSERT_EQ(at(p.first, p.second), 1);
  tri(5 * ONE - 1, threes);
  for (const pixel& p : area) {
    ASSERT_EQ(at(p.first, p.second), 3);
    ASSERT_EQ(depths[p.second * SCREEN_W + p.first], static_cast<uint32_t>(5 * ONE - 1));
  }
  // Depths compare unsigned: 0x80000000 is farther than anything positive.
  clear();
  tri(static_cast<fixed>(0x80000000u), ones);
  tri(ONE, twos);
  for (const pixel& p : area) ASSERT_EQ(at(p.first, p.second), 2);
}

TEST_F(raster_test, lines_plot_the_stepped_pixels) {
  struct line_case {
    int x0, y0, x1, y1;
    std::set<pixel> expected;
  } cases[] = {
      {0, 0, 1, 3, {{0, 0}, {1, 1}, {1, 2}, {1, 3}}},
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 1}, {0, 1}}},  // from the other end: steps differ
      {5, 5, 5, 5, {{5, 5}}},
  };
  for (const line_case& c : cases) {
    clear();
    draw_line(c.x0, c.y0, c.x1, c.y1, 9);
    EXPECT_EQ(drawn(), c.expected) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    EXPECT_EQ(depths[0], 0xFFFFFFFFu);
  }
}

TEST_F(raster_test, lines_are_clipped_to_the_screen) {
  struct clip_case {
    int x0, y0, x1, y1;
    pixel from, to;  // the visible part's end points; from == to = {-1,-1}: nothing
  } cases[] = {
      {-10, 100, 330, 100, {0, 100}, {319, 100}},
      {-10, -10, 50, 50, {0, 0}, {50, 50}},
      {-10, 50, 50, -10, {0, 40}, {40, 0}},    // both ends off, on different edges
      // Both ends off: the second end moves first, the first then moves
      // toward the second's new place (from the unmoved ends: 89,199 and 319,36).
      {-84, 433, 349, -154, {88, 199}, {235, 0}},
      {443, 421, 229, -244, {319, 34}, {308, 0}},
      {160, 100, 160, 5000, {160, 100}, {160, 199}},
      {-10, 5, 5, -10, {-1, -1}, {-1, -1}},    // passes outside the corner
      {-10, 5, -3, 150, {-1, -1}, {-1, -1}},   // both beyond the left edge
      {400, 300, 500, 100, {-1, -1}, {-1, -1}},
  };
  for (const clip_case& c : cases) {
    clear();
    draw_line(c.x0, c.y0, c.x1, c.y1, 9);
    const std::set<pixel> got = drawn();
    if (c.from.first < 0) {
      EXPECT_TRUE(got.empty()) << c.x0 << "," << c.y0;
      continue;
    }
    std::set<pixel> expected;
    for (int y = 0; y < SCREEN_H; ++y)  // the same line drawn from the clipped ends
      for (int x = 0; x < SCREEN_W; ++x)
        if (at(x, y) != BACKGROUND) expected.insert({x, y});
    clear();
    draw_line(c.from.first, c.from.second, c.to.first, c.to.second, 9);
    EXPECT_EQ(got, drawn()) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    EXPECT_TRUE(got.count(c.from) && got.count(c.to));
  }
}

TEST_F(raster_test, zline_steps_its_depth_before_each_pixel) {
  std::fill(depths.begin(), depths.end(), 300u);
  draw_zline(0, 0, 0, 4, 0, 400, 9);  // depths 100, 200, .. 500
  EXPECT_EQ(drawn(), (std::set<pixel>{{0, 0}, {1, 0}}));
  EXPECT_EQ(depths[0], 100u);
  EXPECT_EQ(depths[1], 200u);
  EXPECT_EQ(depths[2], 300u);

  clear();
  draw_zline(7, 7, 1000, 7, 7, 1500, 9);  // a single pixel gets the whole difference
  EXPECT_EQ(depths[7 * SCREEN_W + 7], 1500u);

  // The clipped end's depth is interpolated: (0, 0) lies halfway.
  clear();
  draw_zline(-10, 0, 0, 10, 0, 2000, 9);
  EXPECT_EQ(depths[0], 1100u);
  EXPECT_EQ(depths[10], 2100u);
  EXPECT_EQ(drawn().size(), 11u);
}

// The span steps divide by a shared reciprocal; they must be the integer
// quotients exactly, exact multiples and signs included.
TEST(shared_divisor, gives_the_integer_quotient) {
  std::mt19937_64 rng(3);
  const auto check = [](int32_t a, int32_t d) {
    ASSERT_EQ(shared_divisor(d).quotient(a), a / d) << a << " / " << d;
  };
  const int32_t edges[] = {1, -1, 2, -2, 3, 7, 127, 319, -319, 65536, 8323072, 2147483647, -2147483647};
  for (int32_t d : edges)
    for (int32_t a : edges) check(a, d);
  for (int i = 0; i < 2000000; ++i) {
    const int shift_d = static_cast<int>(rng() % 31), shift_q = static_cast<int>(rng() % 31);
    int64_t d = static_cast<int64_t>(rng() >> (33 + shift_d)) + 1;
    if (rng() & 1) d = -d;
    int64_t a;
    if (i % 3 == 0) {  // an exact multiple, or one off it
      const int64_t q = static_cast<int64_t>(rng() >> (33 + shift_q)) * ((rng() & 1) ? 1 : -1);
      a = q * d + static_cast<int64_t>(rng() % 3) - 1;
    } else {
      a = static_cast<int64_t>(rng() >> (33 + shift_q)) * ((rng() & 1) ? 1 : -1);
    }
    if (a != static_cast<int32_t>(a) || a == INT32_MIN) continue;
    check(static_cast<int32_t>(a), static_cast<int32_t>(d));
  }
}

// ---------------------------------------------------------------------------
// A direct reading of the triangle rules: 64-bit values, a pixel at a time,
// horizontal clipping only for triangles with a corner off screen. It counts
// the pixels it would write outside their row, and the texels it would read
// outside the tile (taking those at the offset within the tile).
struct reference_frame {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(SCREEN_BYTES, BACKGROUND);
  std::vector<uint32_t> depths = std::vector<uint32_t>(SCREEN_BYTES, 0xFFFFFFFFu);
  int faults = 0;        // pixels outside the row
  int stray_texels = 0;  // texels outside the tile
};

void reference_triangle(reference_frame& f, raster_vertex a, raster_vertex b, raster_vertex c,
                        const uint8_t* tile) {
  struct corner {
    int64_t x, y, z, u, v;
  };
  struct edge {
    int64_t x, u, v, z;
  };
  if (a.sy == b.sy && b.sy == c.sy) return;
  if (a.sx == b.sx && b.sx == c.sx) return;
  corner p[3];
  const raster_vertex in[3] = {a, b, c};
  for (int i = 0; i < 3; ++i)
    p[i] = {in[i].sx, in[i].sy, static_cast<int64_t>(static_cast<uint32_t>(in[i].z)), in[i].u, in[i].v};
  if (p[1].y < p[0].y) std::swap(p[0], p[1]);
  if (p[2].y < p[0].y) std::swap(p[0], p[2]);
  if (p[2].y < p[1].y) std::swap(p[1], p[2]);
  if (p[0].y == p[2].y || p[0].y > 199 || p[2].y < 0) return;
  if (p[0].x < 0 && p[1].x < 0 && p[2].x < 0) return;
  if (p[0].x > 319 && p[1].x > 319 && p[2].x > 319) return;

  const auto slopes = [](const corner& s, const corner& e, int64_t inv) {
    return edge{(e.x - s.x) * inv, (e.u - s.u) * inv, (e.v - s.v) * inv, ((e.z - s.z) * inv) >> 16};
  };
  const auto start = [](const corner& s) { return edge{s.x << 16, s.u << 16, s.v << 16, s.z}; };
  const int64_t inv02 = 65536 / (p[2].y - p[0].y);
  edge left, right, dleft, dright;
  if (p[0].y == p[1].y) {
    if (p[0].x > p[1].x) std::swap(p[0], p[1]);
    dleft = slopes(p[0], p[2], inv02);
    dright = slopes(p[1], p[2], inv02);
    left = start(p[0]);
    right = start(p[1]);
  } else {
    edge A = slopes(p[0], p[1], 65536 / (p[1].y - p[0].y)), B = slopes(p[0], p[2], inv02);
    if (A.x > B.x) std::swap(A, B);
    dleft = A;
    dright = B;
    left = right = start(p[0]);
  }
  int64_t y = p[0].y;
  if (p[0].y < 0) {
    y = 0;
    if (p[1].y < 0) {
      edge A = slopes(p[1], p[2], 65536 / (p[2].y - p[1].y)), B = slopes(p[0], p[2], inv02);
      if (A.x < B.x) std::swap(A, B);  // the greater x slope is the left edge
      dleft = A;
      dright = B;
      left = {(p[2].x << 16) - p[2].y * A.x, (p[2].u << 16) - p[2].y * A.u, (p[2].v << 16) - p[2].y * A.v,
              p[2].z - p[2].y * A.z};
      right = {(p[2].x << 16) - p[2].y * B.x, (p[2].u << 16) - p[2].y * B.u, (p[2].v << 16) - p[2].y * B.v,
               p[2].z - p[2].y * B.z};
    } else {
      const int64_t n = -p[0].y;
      left = {left.x + dleft.x * n, left.u + dleft.u * n, left.v + dleft.v * n, left.z + dleft.z * n};
      right = {right.x + dright.x * n, right.u + dright.u * n, right.v + dright.v * n, right.z + dright.z * n};
    }
  }
  bool hclip = false;
  for (const corner& q : p) hclip = hclip || q.x < 0 || q.x > 319;

  for (; y < p[2].y && y <= 199; ++y) {
    int64_t xl = left.x >> 16, xr = right.x >> 16;
    if (xl != xr) {
      const int64_t du = (left.u - right.u) / (xl - xr);
      const int64_t dv = (left.v - right.v) / (xl - xr);
      const int64_t dz = (left.z - right.z) / (xl - xr);
      int64_t u = left.u, v = left.v, z = left.z;
      if (hclip) {
        if (xl < 0) {
          u += du * -xl;
          v += dv * -xl;
          z += dz * -xl;
          xl = 0;
        }
        if (xr > 319) xr = 319;
      }
      if (xl < xr) {
        for (int64_t x = xl; x <= xr; ++x) {
          if (x < 0 || x > 319) {
            ++f.faults;
          } else {
            const int64_t i = y * 320 + x;
            if (static_cast<uint32_t>(z) < f.depths[i]) {
              int64_t t = (u >> 16) + 128 * (v >> 16);
              if (t < 0 || t >= TILE_SIZE) {
                ++f.stray_texels;  // read as the tile's own offset instead
                t &= TILE_SIZE - 1;
              }
              f.pixels[i] = tile[t];
              f.depths[i] = static_cast<uint32_t>(z);
            }
          }
          u += du;
          v += dv;
          z += dz;
        }
      }
    }
    if (y == p[1].y && p[1].y != p[0].y && p[1].y != p[2].y) {
      edge A = slopes(p[1], p[2], 65536 / (p[2].y - p[1].y)), B = slopes(p[0], p[2], inv02);
      if (A.x < B.x) std::swap(A, B);
      dleft = A;
      dright = B;
    }
    left = {left.x + dleft.x, left.u + dleft.u, left.v + dleft.v, left.z + dleft.z};
    right = {right.x + dright.x, right.u + dright.u, right.v + dright.v, right.z + dright.z};
  }
}

// A table of triangles of every kind the game makes and some it should
// survive: small landscape cells, model-sized ones, big ones half off screen,
// corners far away, shared rows and columns, tall slivers reaching far above.
std::vector<std::array<raster_vertex, 3>> triangle_table() {
  std::mt19937 rng(1234);
  const auto range = [&](int64_t lo, int64_t hi) {
    return static_cast<int32_t>(std::uniform_int_distribution<int64_t>(lo, hi)(rng));
  };
  const auto corner_near = [&](int32_t cx, int32_t cy, int32_t r) {
    return raster_vertex{cx + range(-r, r), cy + range(-r, r), range(ONE, 60 * ONE), range(0, 127),
                         range(0, 127)};
  };
  std::vector<std::array<raster_vertex, 3>> table;
  for (int i = 0; i < 4000; ++i) {
    const int kind = i % 8;
    const int32_t cx = range(-40, 360), cy = range(-40, 240);
    std::array<raster_vertex, 3> t{};
    switch (kind) {
      case 0: case 1:  // landscape cells
        for (auto& v : t) v = corner_near(cx, cy, 6);
        break;
      case 2:  // model triangles
        for (auto& v : t) v = corner_near(cx, cy, 40);
        break;
      case 3:  // large, often clipped
        for (auto& v : t) v = corner_near(160, 100, 400);
        break;
      case 4:  // a corner far off screen
        for (auto& v : t) v = corner_near(cx, cy, 30);
        t[range(0, 2)] = corner_near(160, 100, 3000000);
        break;
      case 5: {  // shared rows or columns
        for (auto& v : t) v = corner_near(cx, cy, 50);
        const int a = range(0, 2), b = (a + 1) % 3;
        if (range(0, 1)) t[b].sy = t[a].sy; else t[b].sx = t[a].sx;
        break;
      }
      case 6:  // tall slivers from far above or below
        for (auto& v : t) v = corner_near(cx, cy, 20);
        t[0].sy = range(-200000, -100);
        t[1].sy = range(-100, 100);
        if (range(0, 1)) t[2].sy = range(200, 300000);
        break;
      case 7:  // one row tall, and collinear
        for (auto& v : t) v = corner_near(cx, cy, 60);
        t[2].sy = t[1].sy + range(0, 1);
        if (range(0, 3) == 0) t[2] = {2 * t[1].sx - t[0].sx, 2 * t[1].sy - t[0].sy, t[2].z, t[2].u, t[2].v};
        break;
    }
    table.push_back(t);
  }
  // Distant landscape cells: one to three rows, top or bottom row on or
  // just off the screen's first or last row, corners sharing rows and
  // columns (which decides the flat top's order), some over a side edge.
  for (int i = 0; i < 2000; ++i) {
    const int32_t rows = range(1, 3);
    const int32_t top = range(0, 3) == 0 ? range(-3, 2) : range(0, 3) == 0 ? range(196, 200) : range(0, 199);
    const int32_t cx = range(0, 4) == 0 ? range(-6, 6) + (range(0, 1) ? 0 : 319) : range(0, 319);
    std::array<raster_vertex, 3> t{};
    for (auto& v : t) v = corner_near(cx, top, 8);
    t[0].sy = top;
    t[1].sy = top + range(0, rows);
    t[2].sy = top + rows;
    if (range(0, 3) == 0) t[1].sx = t[0].sx;
    if (range(0, 5) == 0) t[2].sx = t[range(0, 1)].sx;
    std::shuffle(t.begin(), t.end(), rng);
    table.push_back(t);
  }
  // Wholly on screen with depths about 2^31, where signed and unsigned
  // comparisons part, and about the nearest (1.0).
  for (int i = 0; i < 400; ++i) {
    const int32_t cx = range(20, 299), cy = range(20, 179);
    std::array<raster_vertex, 3> t{};
    for (auto& v : t) {
      v = corner_near(cx, cy, 20);
      const int64_t base = i % 2 ? 0x80000000LL : ONE;
      v.z = static_cast<fixed>(static_cast<uint32_t>(base + range(-3000, 3000)));
    }
    table.push_back(t);
  }
  // Wholly on screen at the limits of the 32-bit path's conditions: corners
  // in the first and last columns and rows (the bottom one a row or two
  // past the last), texel coordinates about 2^13, far beyond it or below
  // 0, depths about 2^29; beyond each limit triangles take the 64-bit path.
  for (int i = 0; i < 1500; ++i) {
    const int32_t cx = range(0, 319), cy = range(0, 199);
    std::array<raster_vertex, 3> t{};
    for (auto& v : t) {
      v = corner_near(cx, cy, 12);
      switch (range(0, 5)) {
        case 0: v.sx = range(0, 1) ? range(0, 1) : range(318, 319); break;
        case 1: v.sy = range(0, 1) ? range(0, 1) : range(198, 201); break;
        case 2: v.sx = range(-1, 0); v.sy = range(199, 200); break;
      }
      v.sx = std::clamp(v.sx, -1, 320);
      v.sy = std::clamp(v.sy, -1, 201);
    }
    const int limit = i % 5;
    for (auto& v : t) {
      if (limit == 1) v.u = range(8191 - 60, 8192 + 2), v.v = range(8191 - 60, 8192 + 2);
      if (limit == 2) v.u = range(-2, 60), v.v = range(-2, 60);
      if (limit == 3) v.z = static_cast<fixed>(static_cast<uint32_t>((1 << 29) + range(-20000, 200)));
      if (limit == 4) v.u = range(0, 70000), v.v = range(0, 70000);
    }
    table.push_back(t);
  }
  // One row tall at the limits of the short span's conditions: the top
  // corners in the first and last columns or one beyond, texel coordinates
  // about 2^15 or far apart, depths about 2^31 or far apart.
  for (int i = 0; i < 1000; ++i) {
    const int32_t y = range(0, 199), xl = range(0, 1) ? range(-1, 0) : range(0, 300);
    const int32_t xr = range(0, 1) ? range(319, 320) : range(xl + 1, 320);
    std::array<raster_vertex, 3> t = {corner_near(xl, y, 0), corner_near(xr, y, 0), corner_near(range(-20, 340), y + 1, 0)};
    for (auto& v : t) {
      if (i % 5 == 1) v.u = range(32767 - 100, 32768 + 2), v.v = range(32767 - 100, 32768 + 2);
      if (i % 5 == 2) v.z = static_cast<fixed>(static_cast<uint32_t>(0x80000000LL + range(-3000, 3000)));
      if (i % 5 == 3) v.u = range(0, 70000), v.v = range(0, 70000);
      if (i % 5 == 4) v.z = static_cast<fixed>(static_cast<uint32_t>(range(0, 0xFFFFFFFFLL)));
    }
    std::shuffle(t.begin(), t.end(), rng);
    table.push_back(t);
  }
  // Spans that end the buffers: one and two rows tall, down to the last
  // row, ending in its last column, of every length up to two windows.
  for (int32_t length = 1; length <= 17; ++length)
    for (const int32_t rows : {1, 2}) {
      const int32_t top = SCREEN_H - rows;
      table.push_back({vtx(SCREEN_W - 1 - length, top, ONE, 3, 4), vtx(SCREEN_W - 1, top, 2 * ONE, 90, 7),
                       vtx(SCREEN_W - 1, SCREEN_H, 3 * ONE, 50, 100)});
      table.push_back({vtx(SCREEN_W - 1 - 2 * length, top, ONE, 3, 4), vtx(SCREEN_W - 1, top + 1, 2 * ONE, 90, 7),
                       vtx(SCREEN_W - 1, SCREEN_H, 3 * ONE, 50, 100)});
    }
  // Two rows tall at the limits of their short path's conditions: top rows
  // about the screen's first and last, columns in the first and last or
  // one beyond, the middle corner on either row, texel coordinates about
  // 2^13, far apart or below 0, depths about 2^29, 2^30 and 2^31.
  for (int i = 0; i < 3000; ++i) {
    const int32_t tops[] = {-1, 0, 1, 196, 197, 198, 199, range(0, 199)};
    const int32_t top = tops[range(0, 7)];
    const auto column = [&] {
      const int32_t near_edge[] = {-1, 0, 1, 318, 319, 320};
      return range(0, 2) ? range(0, 319) : near_edge[range(0, 5)];
    };
    std::array<raster_vertex, 3> t{};
    for (auto& v : t) {
      v = corner_near(column(), top, 0);
      switch (i % 6) {
        case 1: v.u = range(8191 - 60, 8192 + 2), v.v = range(8191 - 60, 8192 + 2); break;
        case 2: v.u = range(0, 70000), v.v = range(0, 70000); break;
        case 3: v.u = range(-2, 60), v.v = range(-2, 60); break;
        case 4: v.z = static_cast<fixed>(static_cast<uint32_t>((1 << 29) + range(-20000, 200))); break;
        case 5: v.z = static_cast<fixed>(static_cast<uint32_t>(range(0, 1) ? (1 << 30) + range(-3000, 3000) : range(0, 0xFFFFFFFFLL))); break;
      }
    }
    t[1].sy = top + range(0, 2);
    t[2].sy = top + 2;
    std::shuffle(t.begin(), t.end(), rng);
    table.push_back(t);
  }
  // A corner off screen at the limits of the 32-bit walk's conditions:
  // columns and rows about 2^11 beyond the screen's first and last, so
  // that spans pass the reciprocal table's widths, texel coordinates about
  // 2^12, depths about 2^28; beyond them triangles take the 64-bit walk.
  for (int i = 0; i < 3000; ++i) {
    const int32_t cx = range(-20, 340), cy = range(-20, 220);
    std::array<raster_vertex, 3> t = {corner_near(cx, cy, 30), corner_near(cx, cy, 30), corner_near(cx, cy, 30)};
    const auto far = [&](int32_t last) {
      const int32_t beyond = range(0, 2) ? 2048 + range(-1, 1) : range(1 << 13, 1 << 17);
      return range(0, 1) ? -beyond : last + beyond;
    };
    raster_vertex& f = t[range(0, 2)];
    switch (range(0, 2)) {
      case 0: f.sx = far(SCREEN_W); break;
      case 1: f.sy = far(SCREEN_W); break;
      case 2: f.sx = far(SCREEN_W), f.sy = far(SCREEN_W); break;
    }
    for (auto& v : t) {
      switch (i % 6) {
        case 1: v.u = range(4095 - 60, 4096 + 1), v.v = range(4095 - 60, 4096 + 1); break;
        case 2: v.z = static_cast<fixed>(static_cast<uint32_t>((1 << 28) + range(-20000, 100))); break;
        case 3: v.u = range(-1, 4096), v.z = static_cast<fixed>(static_cast<uint32_t>(range(0, 1 << 28))); break;
        case 4: v.u = range(0, 70000), v.v = range(0, 70000); break;
        case 5: v.z = static_cast<fixed>(static_cast<uint32_t>(range(0, 0xFFFFFFFFLL))); break;
      }
    }
    table.push_back(t);
  }
  // Nearly flat on screen: the middle corner a pixel off the line between
  // the others. The truncated slopes can then put the lower short edge on
  // the other side of the long one than the upper short edge.
  for (int i = 0; i < 2000; ++i) {
    const int32_t x0 = range(0, 319), y0 = range(0, 190), rows = range(3, 60);
    const int32_t x2 = std::clamp(x0 + range(-80, 80), 0, 319), y2 = std::min(y0 + rows, 200);
    const int32_t y1 = range(y0 + 1, y2 - 1);
    const int32_t x1 = std::clamp(x0 + (x2 - x0) * (y1 - y0) / (y2 - y0) + range(-1, 1), 0, 319);
    std::array<raster_vertex, 3> t = {corner_near(x0, y0, 0), corner_near(x1, y1, 0), corner_near(x2, y2, 0)};
    std::shuffle(t.begin(), t.end(), rng);
    table.push_back(t);
  }
  // Slopes that truncate to ties: below the middle row the left edge goes
  // on with the lower short edge's slope (equal to the long one's), so the
  // edges swap their texel and depth slopes, and the left one's u falls
  // below 0. Mirrored, and with the corners given in other orders.
  for (const int32_t side : {1, -1}) {
    const raster_vertex tie[3] = {vtx(160 - 70 * side, 10, 5 * ONE, 0, 5), vtx(160 + 23 * side, 87, 9 * ONE, 100, 5),
                                  vtx(160 + 70 * side, 126, 2 * ONE, 0, 5)};
    table.push_back({tie[0], tie[1], tie[2]});
    table.push_back({tie[2], tie[0], tie[1]});
  }
  // A corner off screen about the reach of the 32-bit walk: 1024 rows tall
  // or a little more, tops above the screen (the middle corner above it
  // too, on the top's row or about the first row), bottoms about the last
  // row or above the first, corners about 2048 columns left of the screen
  // and 2048 right of it, texel coordinates about 2^12, depths about 2^28.
  for (int i = 0; i < 3000; ++i) {
    const int32_t tall[] = {2, 3, range(4, 60), range(61, 1022), 1023, 1024, 1025, 1026};
    const int32_t rows = tall[range(0, 7)];
    const int32_t tops[] = {range(-rows, 199), 199 - rows, 200 - rows, 201 - rows, -rows, -1, 0, 1};
    const int32_t top = std::min(tops[range(0, 7)], 199);
    const int32_t middles[] = {top, top, top + rows, -1, 0, 1, range(top, top + rows)};
    const int32_t column_choices[] = {-2049, -2048, -2047, 2367, 2368, 2369};
    std::array<raster_vertex, 3> t{};
    for (auto& v : t) {
      v = corner_near(range(-40, 360), 0, 0);
      if (range(0, 2) == 0) v.sx = range(0, 1) ? column_choices[range(0, 5)] : range(-2100, 2420);
      switch (i % 4) {
        case 1: v.u = range(4095 - 60, 4096), v.v = range(4095 - 60, 4096); break;
        case 2: v.z = static_cast<fixed>(static_cast<uint32_t>((1 << 28) + range(-20000, 0))); break;
        case 3: v.z = static_cast<fixed>((1 << 28) - range(0, 1)), v.u = 4096 - range(0, 1); break;
      }
    }
    t[0].sy = top;
    t[1].sy = std::clamp(middles[range(0, 6)], top, top + rows);
    t[2].sy = top + rows;
    std::shuffle(t.begin(), t.end(), rng);
    table.push_back(t);
  }
  // Hand-picked: the cases above in their plain form.
  table.push_back({vtx(10, 10, ONE, 1, 1), vtx(20, 10, ONE, 126, 1), vtx(10, 20, ONE, 1, 126)});
  table.push_back({vtx(-50, -30, 3 * ONE, 0, 0), vtx(400, 20, 4 * ONE, 127, 60), vtx(100, 230, 2 * ONE, 64, 127)});
  table.push_back({vtx(-20, -80, ONE, 0, 0), vtx(340, -10, ONE, 127, 0), vtx(150, 500, ONE, 60, 127)});
  table.push_back({vtx(-7000, 50, ONE, 0, 0), vtx(7000, 60, ONE, 127, 127), vtx(160, 199, ONE, 0, 127)});
  return table;
}

// Both entries: the landscape's, which leaves the first rejections to its
// caller, must draw the same for every triangle, those included.
TEST_F(raster_test, matches_a_direct_reading_of_the_rules_pixel_for_pixel) {
  std::vector<uint8_t> texels(TILE_SIZE);
  std::mt19937 rng(99);
  for (uint8_t& t : texels) t = static_cast<uint8_t>(1 + rng() % 191);
  using entry = void (*)(const raster_vertex&, const raster_vertex&, const raster_vertex&, const uint8_t*);
  // Each entry with the CPU's span routine and with the scalar one.
  struct restore_spans {
    ~restore_spans() { use_scalar_spans(false); }
  } restore;
  for (const bool scalar : {false, true})
  for (const entry draw : {entry{draw_textured_triangle}, entry{draw_unrejected_triangle}}) {
    SCOPED_TRACE(draw == draw_textured_triangle ? "draw_textured_triangle" : "draw_unrejected_triangle");
    SCOPED_TRACE(scalar ? "scalar spans" : "chosen spans");
    use_scalar_spans(scalar);
    reference_frame ref;
    int index = 0, drawn_count = 0, stray_texels = 0;
    for (const auto& t : triangle_table()) {
      if (index % 40 == 0) {  // fresh buffers now and then, so that depths vary
        stray_texels += ref.stray_texels;
        clear();
        ref = reference_frame{};
      }
      const std::vector<uint8_t> before = pixels;
      draw(t[0], t[1], t[2], texels.data());
      reference_triangle(ref, t[0], t[1], t[2], texels.data());
      ASSERT_EQ(ref.faults, 0) << "triangle " << index << " leaves its rows when read directly";
      ASSERT_TRUE(pixels == ref.pixels) << "triangle " << index << ": " << t[0].sx << "," << t[0].sy << " "
                                        << t[1].sx << "," << t[1].sy << " " << t[2].sx << "," << t[2].sy;
      ASSERT_TRUE(depths == ref.depths) << "triangle " << index;
      drawn_count += pixels != before;
      ++index;
    }
    EXPECT_GT(drawn_count, 2000);  // the table is not mostly empty triangles
    if (draw == draw_textured_triangle) RecordProperty("stray_texels", stray_texels + ref.stray_texels);
  }
}

// Runs of pre-sorted triangles draw what draw_unrejected_triangle draws for
// each in turn: the table's triangles fit for the lists forty at a time, in
// runs of one to seven taken from the lists out of order, against one call
// each.
TEST_F(raster_test, sorted_runs_draw_as_single_triangles) {
  std::vector<uint8_t> texels(TILE_SIZE + 2);  // tiles starting at 0, 1, 2
  std::mt19937 rng(7);
  for (uint8_t& t : texels) t = static_cast<uint8_t>(1 + rng() % 191);
  // The rasteriser's order, as its header states it.
  const auto sorted = [](std::array<raster_vertex, 3> t) {
    const auto swap_if = [&t](int a, int b, bool swap) {
      if (swap) std::swap(t[static_cast<size_t>(a)], t[static_cast<size_t>(b)]);
    };
    swap_if(0, 1, t[1].sy < t[0].sy);
    swap_if(0, 2, t[2].sy < t[0].sy);
    swap_if(1, 2, t[2].sy < t[1].sy);
    swap_if(0, 1, t[0].sy == t[1].sy && t[0].sx > t[1].sx);
    return t;
  };
  // The table's triangles that meet the lists' conditions.
  std::vector<std::array<raster_vertex, 3>> table;
  for (const auto& t : triangle_table()) {
    const auto s = sorted(t);
    const int32_t rows = s[2].sy - s[0].sy;
    const bool one_row_drawn = s[1].sy == s[0].sy && s[0].sy >= 0 && s[0].sy < SCREEN_H && s[0].sx != s[1].sx;
    if (rows > 1 ? s[0].sy < SCREEN_H : rows == 1 && one_row_drawn) table.push_back(t);
  }
  const int32_t n = static_cast<int32_t>(table.size());
  // Triangle k is entry (k * 7919) % n of the lists.
  std::vector<raster_vertex> corners;
  std::vector<int32_t> offsets[3], tile_at(static_cast<size_t>(n)), entries(static_cast<size_t>(n));
  for (auto& o : offsets) o.resize(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) {
    const size_t e = static_cast<size_t>(int64_t{k} * 7919 % n);
    entries[static_cast<size_t>(k)] = static_cast<int32_t>(e);
    const auto t = sorted(table[static_cast<size_t>(k)]);
    for (size_t c = 0; c < 3; ++c) {
      offsets[c][e] = static_cast<int32_t>(corners.size() * sizeof(raster_vertex));
      corners.push_back(t[c]);
    }
    tile_at[e] = k % 3;
  }
  const sorted_triangles lists{corners.data(), offsets[0].data(), offsets[1].data(), offsets[2].data(),
                               texels.data(), tile_at.data()};
  with_both_span_builds([&] {
    int drawn = 0;
    for (int32_t start = 0; start < n; start += 40) {
      const int32_t end = std::min(n, start + 40);
      clear();
      for (int32_t k = start; k < end; ++k) {
        const auto& t = table[static_cast<size_t>(k)];
        draw_unrejected_triangle(t[0], t[1], t[2], texels.data() + k % 3);
      }
      const std::vector<uint8_t> single = pixels;
      const std::vector<uint32_t> single_depths = depths;
      clear();
      for (int32_t from = start; from < end;) {
        const int32_t to = std::min(end, from + 1 + from % 7);
        draw_sorted_triangles(lists, entries.data(), from, to);
        from = to;
      }
      ASSERT_TRUE(pixels == single) << "triangles " << start << " on";
      ASSERT_TRUE(depths == single_depths) << "triangles " << start << " on";
      drawn += single != std::vector<uint8_t>(SCREEN_BYTES, BACKGROUND);
    }
    EXPECT_GT(drawn, n / 60);
  });
}

// On screen, three rows or more, with just one of u, v or the depth beyond
// the 32-bit walk's limits (the AVX2 build tests each in its own lane), or
// just one corner's column or row a step off screen; flat tops and bottoms
// among them. Those beyond take the 64-bit walk, the rest must match too.
TEST_F(raster_test, on_screen_walk_limits_one_at_a_time_match_the_rules) {
  std::mt19937 rng(4321);
  const auto range = [&](int64_t lo, int64_t hi) {
    return static_cast<int32_t>(std::uniform_int_distribution<int64_t>(lo, hi)(rng));
  };
  with_both_span_builds([&] {
    std::mt19937 same(4321);
    rng = same;
    clear();
    reference_frame ref;
    for (int i = 0; i < 3000; ++i) {
      const int32_t cx = range(12, 307), cy = range(12, 187);
      std::array<raster_vertex, 3> t{};
      for (auto& v : t)
        v = {cx + range(-12, 12), cy + range(-12, 12), range(ONE, 60 * ONE), range(0, 8191), range(0, 8191)};
      if (i % 4 == 0) t[1].sy = t[0].sy;  // flat top or bottom after the sort
      raster_vertex& c = t[range(0, 2)];
      switch (i % 7) {
        case 0: c.u = range(8192, 1 << 17); break;
        case 1: c.v = range(8192, 1 << 17); break;
        case 2: c.z = static_cast<fixed>(static_cast<uint32_t>(range(1 << 29, 0xFFFFFFFFLL))); break;
        case 3: c.sx = range(0, 1) ? -1 : SCREEN_W; break;
        case 4: c.sy = range(0, 1) ? -1 : SCREEN_H - 1; break;
      }
      if (i % 50 == 0) {
        clear();
        ref = reference_frame{};
      }
      draw_textured_triangle(t[0], t[1], t[2], tile.data());
      reference_triangle(ref, t[0], t[1], t[2], tile.data());
      ASSERT_TRUE(pixels == ref.pixels) << "triangle " << i;
      ASSERT_TRUE(depths == ref.depths) << "triangle " << i;
    }
  });
}

}  // namespace

namespace {
// Rows of short one- and two-row triangles, each sharing its left column
// with the one before (as the landscape's distant cells do), on the first,
// a middle and the last rows two-row triangles reach, from the left edge
// to past the right one; depths close, so that shared pixels go either way.
TEST_F(raster_test, short_triangles_in_rows_sharing_columns_match_the_rules) {
  std::mt19937 rng(2025);
  const auto range = [&](int64_t lo, int64_t hi) {
    return static_cast<int32_t>(std::uniform_int_distribution<int64_t>(lo, hi)(rng));
  };
  with_both_span_builds([&] {
    clear();
    reference_frame ref;
    int i = 0;
    for (const int32_t y : {0, 57, 197})
      for (const int32_t start : {0, 150, 300})
        for (int32_t x = start; x < SCREEN_W; ++i) {
          const int32_t w = range(1, 5), rows = range(1, 2);
          const auto corner = [&](int32_t cx, int32_t cy) {
            return raster_vertex{cx, cy, range(ONE, 2 * ONE), range(0, 127), range(0, 127)};
          };
          std::array<raster_vertex, 3> t{corner(x, y), corner(x + w, y), corner(x + range(-3, w + 3), y + rows)};
          std::shuffle(t.begin(), t.end(), rng);
          draw_textured_triangle(t[0], t[1], t[2], tile.data());
          reference_triangle(ref, t[0], t[1], t[2], tile.data());
          ASSERT_TRUE(pixels == ref.pixels) << "triangle " << i << " at " << x << "," << y << " width " << w;
          ASSERT_TRUE(depths == ref.depths) << "triangle " << i;
          x += w;
        }
  });
}
}  // namespace
