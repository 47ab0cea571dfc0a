#include "land/land_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <array>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "render/frame.h"
#include "shell/settings.h"

namespace {

using cell = std::pair<int, int>;  // (column, row)

// Records what the walk asks to be drawn. Each object call closes the quad
// whose triangles or lines came just before it, so every cell gets an object
// in these tests and the calls name the quads.
struct recorder {
  struct quad {
    std::vector<std::array<raster_vertex, 3>> tris;
    std::vector<int> tiles;
    int lines = 0;
    float yaw = 0;
    int model = -1;
    int32_t y = 0;
  };
  std::map<cell, quad> quads;
  quad pending;
  int triangles = 0, lines = 0, objects = 0;

  void triangle(const raster_vertex& a, const raster_vertex& b, const raster_vertex& c, int tile) {
    pending.tris.push_back({a, b, c});
    pending.tiles.push_back(tile);
    ++triangles;
  }
  void line(int32_t, int32_t, int32_t, int32_t) {
    ++pending.lines;
    ++lines;
  }
  void object(int model, int32_t x, int32_t y, int32_t z, float yaw) {
    pending.model = model;
    pending.yaw = yaw;
    pending.y = y;
    EXPECT_EQ(x & 0xFFFF, 0x8000);
    EXPECT_EQ(z & 0xFFFF, 0x8000);
    quads[{x >> 16, z >> 16}] = pending;
    pending = quad{};
    ++objects;
  }
  std::set<cell> drawn() const {
    std::set<cell> s;
    for (const auto& q : quads) s.insert(q.first);
    return s;
  }
};

constexpr int32_t ONE = 65536;
constexpr int32_t YSCALE = 5;

class LandWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_default_settings();
    saved_view_size = view_size;
    std::memset(l.height, 0, LAND_CELLS);
    std::memset(l.object, 0x80, LAND_CELLS);  // a tree on every cell
    for (int i = 0; i < LAND_CELLS; ++i) l.texture[i] = static_cast<uint8_t>(i % 15);
    l.camera = camera_type{};
  }
  void TearDown() override {
    l.set_view_size(saved_view_size);
    frame_count = 0;
    speed = 1.0f;
  }
  // Eye `height` cells above flat ground, looking straight down, +x to the
  // right and +z up the screen: every vertex is `height` cells deep.
  void look_down(double x, double z, int height) {
    l.camera.eye_x = static_cast<int32_t>(x * ONE);
    l.camera.eye_z = static_cast<int32_t>(z * ONE);
    l.camera.eye_y = height * YSCALE * ONE;
    l.camera.m[3] = ONE;
    l.camera.m[1] = ONE;
    l.camera.m[8] = -ONE / YSCALE;
  }
  recorder walk() {
    recorder r;
    walk_land(l, r);
    return r;
  }
  land_type l;
  int32_t saved_view_size = 0;
};

std::set<cell> cells(int c0, int c1, int r0, int r1) {
  std::set<cell> s;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) s.insert({c, r});
  return s;
}

TEST_F(LandWalkTest, WindowAroundTheMapCentreDrawsEveryQuadOnce) {
  ASSERT_EQ(l.set_view_size(128), 1);
  look_down(128.5, 128.5, 50);
  const recorder r = walk();
  EXPECT_EQ(l.window[0], 64);
  EXPECT_EQ(l.window[1], 192);
  EXPECT_EQ(l.window[2], 64);
  EXPECT_EQ(l.window[3], 192);
  // Vertices 64..191; a quad is named by its corner of larger row and column.
  EXPECT_EQ(r.drawn(), cells(65, 191, 65, 191));
  EXPECT_EQ(r.triangles, 2 * 127 * 127);
  EXPECT_EQ(r.lines, 0);
}

TEST_F(LandWalkTest, TrianglesSplitOnTheGroundHeightDiagonal) {
  ASSERT_EQ(l.set_view_size(128), 1);
  look_down(128.5, 128.5, 50);
  l.height[100 * 256 + 90] = 20;  // a spike under the eye's view
  const recorder r = walk();
  // Screen position of map corner (c, v) seen from 50 cells straight above
  // (with the spike 4 cells nearer).
  auto at = [&](int c, int v) {
    const double d = 50.0 - (c == 90 && v == 100 ? 20.0 / YSCALE : 0.0);
    return std::pair<int, int>{160 + static_cast<int>((c - 128.5) / d * 320), 100 - static_cast<int>((v - 128.5) / d * 320)};
  };
  const recorder::quad& q = r.quads.at({91, 101});
  ASSERT_EQ(q.tris.size(), 2u);
  const int want_corners[2][3][2] = {{{91, 101}, {90, 101}, {90, 100}}, {{91, 101}, {91, 100}, {90, 100}}};
  const int want_texels[2][3][2] = {{{1, 1}, {126, 1}, {126, 126}}, {{1, 1}, {1, 126}, {126, 126}}};
  for (int t = 0; t < 2; ++t)
    for (int v = 0; v < 3; ++v) {
      const raster_vertex& p = q.tris[t][v];
      EXPECT_EQ((std::pair<int, int>{p.sx, p.sy}), at(want_corners[t][v][0], want_corners[t][v][1])) << t << v;
      EXPECT_EQ(p.u, want_texels[t][v][0]);
      EXPECT_EQ(p.v, want_texels[t][v][1]);
    }
  EXPECT_EQ(q.tiles[0], (100 * 256 + 90) % 15);  // the tile of cell (k - 1, V - 1)
  EXPECT_EQ(q.tiles[1], q.tiles[0]);
  EXPECT_NE(q.tris[0][2].z, q.tris[0][0].z);  // the spike's vertex sits nearer
  // The object of a quad stands on the height of its own corner, unsmoothed.
  EXPECT_EQ(r.quads.at({90, 100}).y, 20 << 16);
  EXPECT_EQ(r.quads.at({91, 101}).y, 0);
}

TEST_F(LandWalkTest, CameraNearTheMapEdgeDrawsOnlyTheMapPart) {
  ASSERT_EQ(l.set_view_size(128), 1);
  for (int i = 0; i < 128 * 128; ++i) l.depth[i] = 0x5A5A5A5A;
  look_down(3.5, 250.5, 50);
  const recorder r = walk();
  EXPECT_EQ(l.window[0], -61);
  EXPECT_EQ(l.window[2], 186);
  EXPECT_EQ(r.drawn(), cells(1, 66, 187, 255));
  // Vertices off the map are left alone.
  EXPECT_EQ(l.depth[0], 0x5A5A5A5A);               // column -61, row 186
  EXPECT_EQ(l.depth[127 * 128 + 127], 0x5A5A5A5A);  // column 66, row 313
  EXPECT_EQ(l.depth[69 * 128 + 61], fixmul(-l.camera.eye_y, l.camera.m[8]));  // corner (0, 255)

  look_down(-100, -100, 50);  // the window lies off the map altogether
  EXPECT_TRUE(walk().drawn().empty());
}

// A level eye turned 45 degrees: depth grows along the window's diagonal, so
// the far corner of a 64-vertex window is about 44 cells away.
TEST_F(LandWalkTest, DistanceClippingAtViewSizeSixtyFour) {
  ASSERT_EQ(l.set_view_size(64), 1);
  const double c = std::sqrt(0.5);
  l.camera.eye_x = static_cast<int32_t>(128.5 * ONE);
  l.camera.eye_z = static_cast<int32_t>(128.5 * ONE);
  l.camera.eye_y = 2 * YSCALE * ONE;
  const int32_t k = static_cast<int32_t>(c * ONE);
  l.camera.m[3] = k;
  l.camera.m[0] = -k;  // right = (dx - dz) / sqrt 2
  l.camera.m[5] = k;
  l.camera.m[2] = k;  // depth = (dx + dz) / sqrt 2
  l.camera.m[7] = ONE / YSCALE;
  auto depth_of = [&](int col, int row) { return ((col - 128.5) + (row - 128.5)) * c; };

  for (uint8_t clip : {uint8_t{1}, uint8_t{0xFF}}) {
    l.clip_dist = clip;
    const recorder r = walk();
    std::set<cell> want;
    double farthest = 0;
    for (int row = 97; row <= 159; ++row)
      for (int col = 97; col <= 159; ++col) {
        const double d = depth_of(col, row);
        if (d <= 2 || depth_of(col - 1, row - 1) <= 2) continue;
        if (clip == 1 && d > 32) continue;
        want.insert({col, row});
        farthest = std::max(farthest, d);
      }
    EXPECT_EQ(r.drawn(), want) << int{clip};
    if (clip == 1) {
      EXPECT_LT(farthest, 32.0);
    } else {
      EXPECT_GT(farthest, 43.0);
    }
    if (clip == 1) {
      for (const auto& [where, q] : r.quads) EXPECT_LE(q.tris.at(0)[0].z, 32 * ONE);
    }
  }
}

TEST_F(LandWalkTest, WireFrameDrawsLinesAndStillTheObjects) {
  ASSERT_EQ(l.set_view_size(64), 1);
  look_down(128.5, 128.5, 20);  // within the 32 cells of the clipping
  settings.wire_frame = 1;
  const recorder r = walk();
  EXPECT_EQ(r.triangles, 0);
  EXPECT_EQ(r.lines, 2 * 63 * 63);
  EXPECT_EQ(r.objects, 63 * 63);
}

TEST_F(LandWalkTest, ObjectYaw) {
  ASSERT_EQ(l.set_view_size(64), 1);
  look_down(128.5, 128.5, 20);
  l.object[100 * 256 + 110] = 9;  // a pole, drawn though it stops nothing
  l.object[101 * 256 + 110] = NO_OBJECT;
  frame_count = 10;
  speed = 2.0f;
  const double step = 3.14159256 / 90.0;

  recorder r = walk();
  EXPECT_FLOAT_EQ(r.quads.at({110, 100}).yaw, static_cast<float>(64 * 210 * step));
  EXPECT_EQ(r.quads.at({110, 100}).model, 9);
  EXPECT_EQ(r.quads.count({110, 101}), 0u);
  EXPECT_EQ(r.quads.at({111, 100}).model, 0);
  EXPECT_FLOAT_EQ(walk().quads.at({110, 100}).yaw, r.quads.at({110, 100}).yaw);  // same every frame

  settings.obj_rot = 1;
  EXPECT_FLOAT_EQ(walk().quads.at({110, 100}).yaw, static_cast<float>((64 * 210 + 10) * step / 2.0));
  settings.obj_align = 1;  // alignment wins over rotation
  r = walk();
  for (const auto& [where, q] : r.quads) ASSERT_EQ(q.yaw, 0.0f);

  settings.obj_nodraw = 1;
  r = walk();
  EXPECT_EQ(r.objects, 0);
  EXPECT_EQ(r.triangles, 2 * 63 * 63);
}

// Eye on the ground: vertices at 2 cells or nearer never carry a quad, and a
// quad whose far corner is behind the eye is dropped whole.
TEST_F(LandWalkTest, NearAndBehindTheEyeNothingIsDrawn) {
  ASSERT_EQ(l.set_view_size(64), 1);
  l.camera.eye_x = static_cast<int32_t>(128.5 * ONE);
  l.camera.eye_z = static_cast<int32_t>(128.5 * ONE);
  l.camera.eye_y = ONE;
  l.camera.m[3] = ONE;
  l.camera.m[7] = ONE / YSCALE;
  l.camera.m[2] = ONE;
  const recorder r = walk();
  for (const auto& [where, q] : r.quads) {
    EXPECT_GT(where.second - 1 - 128.5, 2.0) << where.first << "," << where.second;
    for (const auto& t : q.tris)
      for (const auto& v : t) EXPECT_GT(v.z, 2 * ONE);
  }
  EXPECT_EQ(r.drawn(), cells(97, 159, 132, 159));
}

// The rasteriser's sink, with and without leaving out the triangles that
// draw nothing: the frames must agree pixel for pixel and depth for depth.
// The objects must be asked for alike, in the same order.
template <bool Skip>
struct raster_sink {
  static constexpr bool skips_empty = Skip;
  int triangles = 0;
  std::vector<std::array<int32_t, 5>> objects;
  void triangle(const raster_vertex& a, const raster_vertex& b, const raster_vertex& c, int tile) {
    draw_textured_triangle(a, b, c, texture_buffer + tile * TILE_SIZE);
    ++triangles;
  }
  void line(int32_t, int32_t, int32_t, int32_t) {}
  void object(int model, int32_t x, int32_t y, int32_t z, float yaw) {
    int32_t bits;
    std::memcpy(&bits, &yaw, sizeof bits);
    objects.push_back({model, x, y, z, bits});
  }
};

// The division by a multiply is the floor of the quotient everywhere the
// rows' limits take it, exact multiples and both signs included.
TEST(LandZones, FloorDivisionByMultiplyIsExact) {
  std::mt19937_64 rng(3);
  std::vector<std::pair<int64_t, int64_t>> cases = {{0, 1}, {7, 7}, {-7, 7}, {6, 7}, {-6, 7}, {8, 7}, {-8, 7},
                                                    {(1LL << 45) - 1, 3}, {-(1LL << 45), 3}, {(1LL << 44) * 9, 9},
                                                    {-(1LL << 44) * 9 - 1, 9}, {123456789012LL, 1LL << 30}};
  for (int n = 0; n < 20000; ++n) {
    const int64_t b = static_cast<int64_t>(rng() % (1ULL << (1 + n % 31))) + 1;
    const int64_t q = static_cast<int64_t>(rng() % (1ULL << 20)) - (1LL << 19);
    cases.push_back({q * b + static_cast<int64_t>(rng() % 3) - 1, b});  // at and beside multiples
    cases.push_back({static_cast<int64_t>(rng() % (1ULL << 46)) - (1LL << 45), b});
  }
  for (const auto& [a, b] : cases)
    ASSERT_EQ(land_zones::floor_div(a, b, 1.0 / static_cast<double>(b)), land_zones::floor_div(a, b)) << a << " / " << b;
}

// The test of all rows at once says yes only when every row's own test
// would, its column-0 values wrapped to 32 bits as the walk keeps them.
TEST(LandZones, AllRowsFitOnlyWhenEachRowDoes) {
  std::mt19937_64 rng(4);
  const auto any = [&](int64_t range) { return static_cast<int64_t>(rng() % (2 * static_cast<uint64_t>(range))) - range; };
  int agreed = 0;
  for (int n = 0; n < 20000; ++n) {
    const int64_t scale = int64_t{1} << (16 + n % 16);
    fixed m[12] = {};
    for (int k = 0; k < 9; ++k) m[k] = static_cast<fixed>(any(scale));
    const int32_t first = static_cast<int32_t>(rng() % 8), end = first + 8 + static_cast<int32_t>(rng() % 248);
    const land_zones::row_geometry g(first, end, m, -1);
    const int64_t v0[3] = {static_cast<int32_t>(any(1LL << 31)), static_cast<int32_t>(any(1LL << 31)),
                           static_cast<int32_t>(any(1LL << 31))};
    const int64_t per_row[3] = {m[0], m[1], m[2]};
    const int64_t step[3] = {m[3], m[4], m[5]}, per_h[3] = {m[6], m[7], m[8]};
    const int64_t rows = 1 + static_cast<int64_t>(rng() % 256);
    bool each = true;
    for (int64_t r = 0; r < rows && each; ++r)
      for (int a = 0; a < 3; ++a) {
        const int32_t wrapped = static_cast<int32_t>(static_cast<uint32_t>(v0[a]) + static_cast<uint32_t>(r * per_row[a]));
        each = each && g.fits(wrapped, step[a], per_h[a]);
      }
    const bool all = g.rows_fit(v0, per_row, rows);
    ASSERT_TRUE(!all || each) << n;
    agreed += all;
  }
  EXPECT_GT(agreed, 1000);  // the shortcut is taken, not only refused
}

// Rows stepped one after another give the limits each row's own sums give.
TEST(LandZones, SteppedRowsGiveEachRowsLimits) {
  std::mt19937_64 rng(6);
  const auto any = [&](int64_t range) { return static_cast<int64_t>(rng() % (2 * static_cast<uint64_t>(range))) - range; };
  int checked = 0;
  for (int n = 0; n < 3000; ++n) {
    fixed m[12] = {};
    for (int k = 0; k < 9; ++k) m[k] = static_cast<fixed>(any(k % 3 == 1 && n % 4 == 0 ? 3 : 1 << 17));
    const int32_t first = static_cast<int32_t>(rng() % 8), end = first + 8 + static_cast<int32_t>(rng() % 248);
    const int64_t rows = 1 + static_cast<int64_t>(rng() % 256);
    land_zones::row_geometry g(first, end, m, n % 2 ? 64 << 16 : -1);
    const int32_t v0[3] = {static_cast<int32_t>(any(1 << 25)), static_cast<int32_t>(any(1 << 25)),
                           static_cast<int32_t>(any(1 << 25))};
    if (!g.rows_fit({v0[0], v0[1], v0[2]}, {m[0], m[1], m[2]}, rows)) continue;
    auto steps = g.first_row(v0[0], v0[1], v0[2], m);
    for (int64_t r = 0; r < rows; ++r) {
      const land_zones::row_limits want = g.limits(static_cast<int32_t>(v0[0] + r * m[0]),
                                                   static_cast<int32_t>(v0[1] + r * m[1]),
                                                   static_cast<int32_t>(v0[2] + r * m[2]));
      const land_zones::row_limits got = g.next_row(steps);
      for (int e = 0; e < land_zones::EDGES; ++e) ASSERT_EQ(got.lim[e], want.lim[e]) << n << " row " << r << " edge " << e;
    }
    ++checked;
  }
  EXPECT_GT(checked, 1000);
}

// Every small triangle one row tall that the walk leaves out draws no
// pixel and no depth, at the screen's edges too.
TEST(LandWalkRule, OneRowTrianglesLeftOutDrawNothing) {
  std::vector<uint8_t> pixels(SCREEN_BYTES, 0), texture(TEXTURE_BYTES, 9);
  std::vector<uint32_t> depths(SCREEN_BYTES, 0xFFFFFFFFu);
  uint8_t* const saved_pixels = double_buffer;
  uint32_t* const saved_depths = z_buffer;
  double_buffer = pixels.data();
  z_buffer = depths.data();
  const int32_t columns[] = {-1, 0, 1, 2, 5, 318, 319, 320};
  int left_out = 0, drawn = 0;
  for (int32_t top : {-2, -1, 0, 1, 100, 198, 199}) {
    for (int rows = 0; rows < 8; ++rows) {
      if (rows == 0 || rows == 7) continue;  // all on one row
      const int32_t y[3] = {top + (rows & 1), top + (rows >> 1 & 1), top + (rows >> 2 & 1)};
      for (int32_t xa : columns)
        for (int32_t xb : columns)
          for (int32_t xc : columns) {
            const bool out = one_row_draws_nothing(xa, y[0], xb, y[1], xc, y[2]);
            draw_textured_triangle({xa, y[0], 5 * ONE, 1, 1}, {xb, y[1], 5 * ONE, 126, 1}, {xc, y[2], 5 * ONE, 126, 126},
                                   texture.data());
            const bool changed = pixels != std::vector<uint8_t>(SCREEN_BYTES, 0);
            if (out) {
              ASSERT_FALSE(changed) << xa << "," << y[0] << " " << xb << "," << y[1] << " " << xc << "," << y[2];
              ++left_out;
            }
            if (changed) {
              ++drawn;
              std::fill(pixels.begin(), pixels.end(), 0);
              std::fill(depths.begin(), depths.end(), 0xFFFFFFFFu);
            }
          }
    }
  }
  EXPECT_GT(left_out, 1000);
  EXPECT_GT(drawn, 100);
  double_buffer = saved_pixels;
  z_buffer = saved_depths;
}

// Rough ground with spikes and pits, an object on every fifth cell.
void rough_land(land_type& l) {
  for (int i = 0; i < LAND_CELLS; ++i) l.height[i] = static_cast<uint8_t>(40 + 30 * std::sin(i % 256 * 0.2) * std::cos(i / 256 * 0.13));
  for (int i = 0; i < LAND_CELLS; i += 7) l.height[i] = static_cast<uint8_t>(i % 3 ? 255 : 0);
  for (int i = 0; i < LAND_CELLS; ++i) l.object[i] = i % 5 ? NO_OBJECT : static_cast<uint8_t>(i % 9);
}

struct view {
  float yaw, pitch, roll, height;
  double x, z;
  bool typical;  // most of the window off screen, something drawn
};

// Level and looking down, turned and rolled, from high above: the window
// reaches past every screen edge, and far cells shrink to a row or a
// column. Then eyes anywhere (near the map's edges too), at any angle:
// yaw, pitch, roll, height in cells, x, z.
std::vector<view> test_views() {
  std::vector<view> views = {{0.6f, 0.2f, 0.0f, 3, 128.5, 128.5, true},
                             {2.5f, 0.05f, 0.3f, 1, 128.5, 128.5, true},
                             {-1.0f, 1.2f, 0.0f, 60, 128.5, 128.5, true},
                             {0.0f, 0.0f, 0.0f, 20, 128.5, 128.5, true},
                             {0.0f, 1.5707964f, 0.0f, 30, 128.5, 128.5, false},
                             {1.0f, -0.7f, 3.0f, 2, 10.2, 250.7, false}};
  std::mt19937 rng(5);
  const auto between = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  for (int n = 0; n < 24; ++n)
    views.push_back({static_cast<float>(between(-3.2, 3.2)), static_cast<float>(between(-1.6, 1.6)),
                     static_cast<float>(n % 3 ? between(-3.2, 3.2) : 0.0), static_cast<float>(between(0.5, 80)),
                     between(-30, 286), between(-30, 286), false});
  return views;
}

void place_camera(land_type& l, const view& v) {
  l.camera = camera_type{};
  l.camera.eye_x = static_cast<int32_t>(v.x * ONE);
  l.camera.eye_z = static_cast<int32_t>(v.z * ONE);
  l.camera.eye_y = static_cast<int32_t>((140 + v.height * YSCALE) * ONE);
  l.camera.yaw = v.yaw;
  l.camera.pitch = v.pitch;
  l.camera.roll = v.roll;
  l.camera.update_camera_matrix();
}

// The frame, depths and a patterned texture in the test's own buffers, the
// game's put back however the test ends.
struct own_buffers {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(SCREEN_BYTES), texture = std::vector<uint8_t>(TEXTURE_BYTES);
  std::vector<uint32_t> depths = std::vector<uint32_t>(SCREEN_BYTES);
  uint8_t* const saved_pixels = double_buffer;
  uint32_t* const saved_depths = z_buffer;
  uint8_t* const saved_texture = texture_buffer;
  own_buffers() {
    for (int i = 0; i < TEXTURE_BYTES; ++i) texture[i] = static_cast<uint8_t>(i * 7 + i / 128);
    double_buffer = pixels.data();
    z_buffer = depths.data();
    texture_buffer = texture.data();
  }
  ~own_buffers() {
    double_buffer = saved_pixels;
    z_buffer = saved_depths;
    texture_buffer = saved_texture;
  }
};

std::string where(const view& v) {
  return ::testing::PrintToString(std::vector<double>{v.yaw, v.pitch, v.roll, v.height, v.x, v.z});
}

TEST_F(LandWalkTest, LeavingOutEmptyTrianglesDrawsTheSameFrame) {
  ASSERT_EQ(l.set_view_size(128), 1);
  own_buffers own;
  std::vector<uint8_t>& pixels = own.pixels;
  std::vector<uint32_t>& depths = own.depths;
  rough_land(l);
  for (const view& v : test_views()) {
    place_camera(l, v);
    int counts[2];
    std::vector<uint8_t> frames[2];
    std::vector<uint32_t> frame_depths[2];
    std::vector<std::array<int32_t, 5>> objects[2];
    for (int skip = 0; skip < 2; ++skip) {
      std::fill(pixels.begin(), pixels.end(), 0);
      std::fill(depths.begin(), depths.end(), 0xFFFFFFFFu);
      // Stale screen positions on screen: a vertex left unprojected shows.
      std::fill(l.screen_x, l.screen_x + 128 * 128, 150);
      std::fill(l.screen_y, l.screen_y + 128 * 128, 90);
      if (skip) {
        raster_sink<true> sink;
        walk_land(l, sink);
        counts[skip] = sink.triangles;
        objects[skip] = sink.objects;
      } else {
        raster_sink<false> sink;
        walk_land(l, sink);
        counts[skip] = sink.triangles;
        objects[skip] = sink.objects;
      }
      frames[skip] = pixels;
      frame_depths[skip] = depths;
    }
    EXPECT_TRUE(frames[0] == frames[1]) << where(v);
    EXPECT_TRUE(frame_depths[0] == frame_depths[1]) << where(v);
    EXPECT_TRUE(objects[0] == objects[1]) << where(v);
    if (v.typical) {
      EXPECT_LT(counts[1], counts[0] / 2) << where(v);  // most of the window is off screen
      EXPECT_NE(frames[0], std::vector<uint8_t>(SCREEN_BYTES, 0)) << where(v);
      EXPECT_FALSE(objects[0].empty()) << where(v);
    }
  }
}


// Every call the walk makes, in order: a triangle's corners and tile, or an
// object.
struct call_log {
  static constexpr bool skips_empty = true;
  std::vector<std::vector<int32_t>> calls;
  void triangle(const raster_vertex& a, const raster_vertex& b, const raster_vertex& c, int tile) {
    std::vector<int32_t> call{tile};
    for (const raster_vertex* p : {&a, &b, &c}) call.insert(call.end(), {p->sx, p->sy, p->z, p->u, p->v});
    calls.push_back(call);
  }
  void line(int32_t, int32_t, int32_t, int32_t) {}
  void object(int model, int32_t x, int32_t y, int32_t z, float yaw) {
    int32_t bits;
    std::memcpy(&bits, &yaw, sizeof bits);
    calls.push_back({-1, model, x, y, z, bits});
  }
};

// The rows worked eight at a time hand on the same calls in the same order
// as the scalar loops (equal depths: the first drawn wins), and leave the
// vertex arrays alike. Small windows and windows hanging off the map fall
// back to the scalar loops for some or all rows.
TEST_F(LandWalkTest, RowsEightAtATimeMakeTheScalarLoopsCalls) {
  if (!land_rows::vector_rows()) GTEST_SKIP() << "no AVX2 on this CPU";
  rough_land(l);
  const std::vector<view> views = test_views();
  int compared = 0;
  for (int32_t size : {10, 64, 128}) {
    ASSERT_EQ(l.set_view_size(size), 1);
    const size_t n = static_cast<size_t>(size) * static_cast<size_t>(size);
    for (size_t k = 0; k < views.size(); ++k) {
      place_camera(l, views[k]);
      l.clip_dist = k % 2 ? 1 : 0xFF;
      settings.obj_nodraw = k % 5 == 4 ? 1 : 0;
      std::vector<std::vector<int32_t>> calls[2];
      std::vector<int32_t> arrays[2];
      for (int scalar = 0; scalar < 2; ++scalar) {
        // Left-over positions and depths must stay where the walk does not
        // write.
        for (size_t i = 0; i < n; ++i) {
          l.screen_x[i] = static_cast<int32_t>(i * 7 % 400) - 40;
          l.screen_y[i] = static_cast<int32_t>(i * 5 % 300) - 50;
          l.depth[i] = static_cast<int32_t>(i * 0x9E3779B1u);
        }
        land_rows::use_scalar_rows(scalar == 1);
        call_log log;
        walk_land(l, log);
        calls[scalar] = std::move(log.calls);
        arrays[scalar].assign(l.screen_x, l.screen_x + n);
        arrays[scalar].insert(arrays[scalar].end(), l.screen_y, l.screen_y + n);
        arrays[scalar].insert(arrays[scalar].end(), l.depth, l.depth + n);
      }
      land_rows::use_scalar_rows(false);
      ASSERT_EQ(calls[0].size(), calls[1].size()) << size << where(views[k]);
      for (size_t c = 0; c < calls[0].size(); ++c) ASSERT_EQ(calls[0][c], calls[1][c]) << size << where(views[k]) << c;
      EXPECT_TRUE(arrays[0] == arrays[1]) << size << where(views[k]);
      compared += !calls[0].empty();
    }
  }
  EXPECT_GT(compared, 40);
}

// The rows' triangles handed on in sorted runs draw the frame the single
// calls draw, pixel for pixel and depth for depth, over windows on and off
// the map's edges (the tiles of its first row and column).
TEST_F(LandWalkTest, SortedRunsDrawTheSingleTrianglesFrame) {
  if (!land_rows::vector_rows()) GTEST_SKIP() << "no AVX2 on this CPU";
  own_buffers own;
  std::vector<uint8_t>& pixels = own.pixels;
  std::vector<uint32_t>& depths = own.depths;
  rough_land(l);
  settings.obj_nodraw = 1;
  std::vector<view> views = test_views();
  // Over the map's corner, where row 1's first quads have their tiles in
  // row 0's first bytes.
  for (float yaw : {0.0f, 0.8f, 2.4f, 3.1f, -0.8f, -2.4f}) views.push_back({yaw, 0.9f, 0.0f, 6, 3.5, 1.5, false});
  int drawn = 0;
  for (int32_t size : {10, 64, 128, 256}) {
    ASSERT_EQ(l.set_view_size(size), 1);
    for (size_t k = 0; k < views.size(); ++k) {
      place_camera(l, views[k]);
      l.clip_dist = k % 2 ? 1 : 0xFF;
      std::vector<uint8_t> frames[2];
      std::vector<uint32_t> frame_depths[2];
      for (int single = 0; single < 2; ++single) {
        std::fill(pixels.begin(), pixels.end(), 0);
        std::fill(depths.begin(), depths.end(), 0xFFFFFFFFu);
        use_single_land_triangles(single == 1);
        l.draw_land();
        frames[single] = pixels;
        frame_depths[single] = depths;
      }
      use_single_land_triangles(false);
      EXPECT_TRUE(frames[0] == frames[1]) << size << where(views[k]);
      EXPECT_TRUE(frame_depths[0] == frame_depths[1]) << size << where(views[k]);
      drawn += frames[1] != std::vector<uint8_t>(SCREEN_BYTES, 0);
    }
  }
  EXPECT_GT(drawn, 60);
}

// The sorted runs hold the scalar loops' calls in their order, each
// triangle's corners in the rasteriser's order (ties included) and with
// its tile.
struct sorted_log : call_log {
  void triangles(const sorted_triangles& t, const int32_t* entries, int32_t from, int32_t to) {
    const char* const base = reinterpret_cast<const char*>(t.corners);
    for (int32_t i = from; i < to; ++i) {
      const int32_t e = entries[i];
      EXPECT_EQ(t.tiles, texture_buffer);
      std::vector<int32_t> call{t.tile_at[e] / TILE_SIZE};
      for (const int32_t offset : {t.first[e], t.second[e], t.third[e]}) {
        raster_vertex p;
        std::memcpy(&p, base + offset, sizeof p);
        call.insert(call.end(), {p.sx, p.sy, p.z, p.u, p.v});
      }
      calls.push_back(call);
    }
  }
};

TEST_F(LandWalkTest, SortedRunsHoldTheScalarLoopsCallsSorted) {
  if (!land_rows::vector_rows()) GTEST_SKIP() << "no AVX2 on this CPU";
  rough_land(l);
  // A corner as a call holds it: x, y, then z, u, v.
  using corner = std::array<int32_t, 5>;
  const auto sort_call = [](std::vector<int32_t>& call) {
    if (call[0] < 0) return;  // an object
    corner c[3];
    for (size_t k = 0; k < 3; ++k) std::copy_n(call.begin() + 1 + 5 * static_cast<long>(k), 5, c[k].begin());
    if (c[1][1] < c[0][1]) std::swap(c[0], c[1]);
    if (c[2][1] < c[0][1]) std::swap(c[0], c[2]);
    if (c[2][1] < c[1][1]) std::swap(c[1], c[2]);
    if (c[0][1] == c[1][1] && c[0][0] > c[1][0]) std::swap(c[0], c[1]);
    for (size_t k = 0; k < 3; ++k) std::copy_n(c[k].begin(), 5, call.begin() + 1 + 5 * static_cast<long>(k));
  };
  const std::vector<view> views = test_views();
  size_t triangles = 0;
  for (int32_t size : {10, 64, 128}) {
    ASSERT_EQ(l.set_view_size(size), 1);
    for (size_t k = 0; k < views.size(); ++k) {
      place_camera(l, views[k]);
      l.clip_dist = k % 2 ? 1 : 0xFF;
      settings.obj_nodraw = k % 5 == 4 ? 1 : 0;
      land_rows::use_scalar_rows(true);
      call_log single;
      walk_land(l, single);
      land_rows::use_scalar_rows(false);
      sorted_log runs;
      walk_land(l, runs);
      for (auto& call : single.calls) sort_call(call);
      ASSERT_EQ(single.calls.size(), runs.calls.size()) << size << where(views[k]);
      for (size_t c = 0; c < runs.calls.size(); ++c)
        ASSERT_EQ(single.calls[c], runs.calls[c]) << size << where(views[k]) << c;
      triangles += runs.calls.size();
    }
  }
  EXPECT_GT(triangles, 10000u);
}

// The projection's single-precision quotients give screen_xy_of's integers,
// above all where the exact quotient is an integer or within a hair of one:
// a row of one depth D whose right and up values step by one across
// 320 x / D = n for random n and D (wide and narrow, both signs).
TEST(LandRows, ProjectedColumnsAndRowsMatchTheDoubleQuotients) {
  if (!land_rows::vector_rows()) GTEST_SKIP() << "no AVX2 on this CPU";
  constexpr int32_t N = 256;
  std::vector<uint8_t> heights(N);
  for (int32_t c = 0; c < N; ++c) heights[static_cast<size_t>(c)] = static_cast<uint8_t>(c);
  std::vector<int32_t> depth(N), sx(N), sy(N);
  std::vector<raster_vertex> corners(land_rows::CORNER_ROLES * N);
  std::mt19937_64 rng(23);
  int64_t checked = 0, exact = 0;
  for (int k = 0; k < 6000; ++k) {
    // Depths from just past 1.0 to the top, many a multiple of 320.
    int64_t d = k % 3 == 0 ? 65537 + static_cast<int64_t>(rng() % 200000) : 65537 + static_cast<int64_t>(rng() % 2147418110);
    if (k % 4 == 1) d -= d % 320;
    if (d <= 65536) d += 320;
    // Values reaching 2^20 and beyond on either side of the screen.
    const int64_t top = std::min<int64_t>(int64_t{1} << 21, (int64_t{INT32_MAX} - 256) * 320 / d);
    const auto near = [&](int64_t n) { return std::clamp<int64_t>(n * d / 320 - 128, INT32_MIN + 1, INT32_MAX - 256); };
    const int64_t nx = static_cast<int64_t>(rng() % static_cast<uint64_t>(2 * top + 1)) - top;
    const int64_t ny = k % 2 ? static_cast<int64_t>(rng() % 400) - 200 : static_cast<int64_t>(rng() % static_cast<uint64_t>(2 * top + 1)) - top;
    const uint32_t right0 = static_cast<uint32_t>(near(nx)), up0 = static_cast<uint32_t>(near(ny));
    land_rows::project_row_avx2({heights.data(), depth.data(), sx.data(), sy.data(), corners.data(), 0, N, 0, N,
                                 static_cast<uint32_t>(d), right0, up0, 0, 0, 0, 1, 1, 0});
    for (int32_t c = 0; c < N; ++c) {
      const int32_t right = static_cast<int32_t>(right0 + static_cast<uint32_t>(c));
      const int32_t up = static_cast<int32_t>(up0 + static_cast<uint32_t>(c));
      int32_t x, y;
      screen_xy_of(right, up, static_cast<int32_t>(d), x, y);
      ASSERT_EQ(sx[static_cast<size_t>(c)], x) << right << " / " << d;
      ASSERT_EQ(sy[static_cast<size_t>(c)], y) << up << " / " << d;
      exact += int64_t{right} * 320 % d == 0;
      ++checked;
    }
  }
  EXPECT_GT(exact, 1000);  // quotients that are integers were met
  EXPECT_EQ(checked, 6000 * N);
}

}  // namespace
