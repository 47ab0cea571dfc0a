#include "land/land.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "assets/models.h"
#include "core/random.h"
#include "render/frame.h"
#include "render/model_draw.h"
#include "shell/settings.h"

namespace {

// Each test starts from the game's defaults and a known generator state,
// and leaves the shared view size as it found it.
class LandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_default_settings();
    set_rand_state(12345);
    saved_view_size = view_size;
  }
  void TearDown() override {
    view_size = saved_view_size;
    land_alloc = std::malloc;
  }
  int32_t saved_view_size = 0;
};

int32_t fx(double v) { return static_cast<int32_t>(v * 65536.0); }

// Fills the maps of `l` with a flat, empty, dry landscape of height h.
void flat(land_type& l, uint8_t h) {
  std::memset(l.height, h, LAND_CELLS);
  std::memset(l.object, NO_OBJECT, LAND_CELLS);
  std::memset(l.texture, TILE_GROUND, LAND_CELLS);
}

TEST_F(LandTest, GroundHeightAtCornersInsideTrianglesAndOnTheDiagonal) {
  land_type l;
  flat(l, 0);
  const int c = 20 * 256 + 10;  // column 10, row 20
  l.height[c] = 10;
  l.height[c + 1] = 50;
  l.height[c + 256] = 90;
  l.height[c + 257] = 200;

  const struct {
    double x, z, want;
  } cases[] = {
      {10, 20, 10}, {11, 20, 50}, {10, 21, 90}, {11, 21, 200},
      {10.75, 20.25, 77.5},  // triangle (0,0) (1,0) (1,1)
      {10.25, 20.75, 97.5},  // triangle (0,0) (0,1) (1,1)
  };
  for (const auto& k : cases)
    EXPECT_EQ(l.ground_height(fx(k.x), fx(k.z)), fx(k.want)) << k.x << ", " << k.z;

  // On the diagonal both halves meet the straight line from 10 to 200, up to
  // the rounding of the two shifts; just off it the surface is continuous.
  for (int32_t f : {1, 0x1000, 0x8000, 0xC001, 0xFFFF}) {
    const int64_t line = (int64_t{10} << 16) + ((int64_t{190} << 16) * f >> 16);
    const int32_t on = l.ground_height((10 << 16) + f, (20 << 16) + f);
    EXPECT_LE(std::abs(on - line), 2) << f;
    EXPECT_LE(std::abs(l.ground_height((10 << 16) + f + 1, (20 << 16) + f) - on), 300) << f;
  }
}

TEST_F(LandTest, GroundHeightAtMapCornersAndClampedOutsideTheMap) {
  land_type l;
  for (int i = 0; i < LAND_CELLS; ++i) l.height[i] = static_cast<uint8_t>(i * 7 + i / 256);
  EXPECT_EQ(l.ground_height(0, 0), l.height[0] << 16);
  EXPECT_EQ(l.ground_height(254 << 16, 0), l.height[254] << 16);
  EXPECT_EQ(l.ground_height(0, 254 << 16), l.height[254 * 256] << 16);
  EXPECT_EQ(l.ground_height(254 << 16, 254 << 16), l.height[254 * 256 + 254] << 16);

  // Outside the map the position is held to the last cell: no read outside
  // the height map, and the answer is the nearest edge's height.
  EXPECT_EQ(l.ground_height(-(5 << 16), -1), l.height[0] << 16);
  EXPECT_EQ(l.ground_height(INT_MIN, 100 << 16), l.height[100 * 256] << 16);
  const int32_t far = l.ground_height(INT_MAX, INT_MAX);
  EXPECT_LE(std::abs(far - (l.height[65535] << 16)), 512);  // 1/65536 short of the corner
  EXPECT_EQ(l.ground_height(300 << 16, 0), l.ground_height((255 << 16) - 1, 0));
}

TEST_F(LandTest, TopHeightAddsTheModelOfTheCell) {
  land_type l;
  flat(l, 30);
  const fixed saved[2] = {object_table[OBJ_TREE].height, object_table[OBJ_POLE].height};
  object_table[OBJ_TREE].height = fx(12.5);
  object_table[OBJ_POLE].height = fx(4);
  l.object[50 * 256 + 40] = OBJ_TREE | OBJECT_STANDING;
  l.object[50 * 256 + 41] = OBJ_POLE;
  l.object[254 * 256 + 254] = OBJ_TREE;
  l.height[51 * 256 + 42] = 60;
  const struct {
    double x, z, want;
  } cases[] = {
      {40.5, 50.5, 42.5},  // a standing tree
      {41.0, 50.0, 34.0},  // a pole adds its height though it stops nothing
      {41.5, 50.5, 49.0},  // on the pole's cell the ground rises toward 60
      {42.5, 50.5, 30.0},  // nothing there
      {254.5, 300.0, 42.5},  // held to the last row: the tree at (254, 254.99)
  };
  for (const auto& k : cases) EXPECT_EQ(l.top_height(fx(k.x), fx(k.z)), fx(k.want)) << k.x << ", " << k.z;
  object_table[OBJ_TREE].height = saved[0];
  object_table[OBJ_POLE].height = saved[1];
}

TEST_F(LandTest, GlobalLandscapeCarriesTheModelsCamera) {
  EXPECT_EQ(active_camera, &land.camera);
  ASSERT_EQ(corner_height_byte, &land_corner_height);
  land.height[255 * 256] = 77;
  land.height[200] = 5;
  EXPECT_EQ(corner_height_byte(-5, 300), 77);  // held to the map
  EXPECT_EQ(corner_height_byte(200, -1), 5);
  land_type other;  // a second landscape leaves them alone
  EXPECT_EQ(active_camera, &land.camera);
}

TEST_F(LandTest, SetCameraPutsTheEyeOnTheGroundForMinusOne) {
  land_type l;
  flat(l, 40);
  l.set_camera(fx(100.5), fx(30.25), -1);
  EXPECT_EQ(l.camera.eye_x, fx(100.5));
  EXPECT_EQ(l.camera.eye_z, fx(30.25));
  EXPECT_EQ(l.camera.eye_y, 40 << 16);
  l.set_camera(fx(1), fx(2), fx(77));
  EXPECT_EQ(l.camera.eye_y, fx(77));
}

// The object phase, replayed draw by draw: the generator must be consumed in
// exactly this order for a landscape to come out the same from the same state.
std::vector<uint8_t> replay_objects(int density) {
  std::vector<uint8_t> o(LAND_CELLS);
  for (int i = 0; i < LAND_CELLS; ++i) {
    o[i] = NO_OBJECT;
    if (game_rand() % (375 - 7 * density) != 0) continue;
    if ((game_rand() & 31) == 0) {
      o[i] = 2 | OBJECT_STANDING;
      continue;
    }
    o[i] = (game_rand() & 1) ? 0 : 1;
    if ((game_rand() & 7) == 0) o[i] = 7;
    o[i] |= OBJECT_STANDING;
  }
  return o;
}

bool pole_cell(int i) {
  const int r = i / 256, c = i % 256;
  return r == 1 || r == 254 || c == 1 || c == 254;
}

TEST_F(LandTest, DrawOrderObjectsThenCornersThenNoiseThenRivers) {
  for (uint8_t style : {uint8_t{1}, uint8_t{2}}) {
    settings.land_gen_style = style;
    land_type l;
    set_rand_state(777);
    l.generate_land();
    const uint64_t after = rand_state();

    set_rand_state(777);
    const std::vector<uint8_t> objects = replay_objects(settings.tree_density);
    if (style == 2) {
      const int d1 = game_rand() % 255, d2 = game_rand() % 255;
      const int d3 = game_rand() % 255, d4 = game_rand() % 255;
      // Map corners are never smoothed: they keep the four first draws.
      EXPECT_EQ(l.height[0], d4);
      EXPECT_EQ(l.height[255], d3);
      EXPECT_EQ(l.height[255 * 256], d2);
      EXPECT_EQ(l.height[65535], d1);
      for (int k = 0; k < 1 + 4 + 16 + 64; ++k) game_rand();  // noise of depths 0..3
    }
    std::vector<int32_t> starts;
    for (int k = 0; k < 10; ++k) starts.push_back(game_rand() % 65536);
    EXPECT_EQ(rand_state(), after) << "style " << int{style};

    for (int i = 0; i < LAND_CELLS; ++i) {
      if (l.texture[i] == TILE_WATER) {
        EXPECT_EQ(l.object[i], NO_OBJECT);
      } else if (pole_cell(i)) {
        EXPECT_EQ(l.object[i], 9) << i;
      } else {
        ASSERT_EQ(l.object[i], objects[i]) << i;
      }
    }
    for (int32_t s : starts) {
      const int r = s / 256, c = s % 256;
      if (r != 0 && r != 255 && c != 0 && c != 255) {
        EXPECT_EQ(l.texture[s], TILE_WATER) << s;
      }
    }
  }
}

// The landscape made at load only takes its draws: the first game's world,
// and every one after it, must come from the state a whole generation leaves.
TEST_F(LandTest, TakingTheDrawsLeavesTheGeneratorAsGeneratingDoes) {
  land_type l;
  for (uint8_t style : {uint8_t{0}, uint8_t{1}, uint8_t{2}})
    for (int density : {0, 25, 49})
      for (uint64_t start : {uint64_t{1}, uint64_t{0x853c49e6748fea9bULL}}) {
        settings.land_gen_style = style;
        settings.tree_density = density;
        set_rand_state(start);
        l.generate_land();
        const uint64_t after = rand_state();
        set_rand_state(start);
        l.take_land_draws();
        EXPECT_EQ(rand_state(), after) << "style " << int{style} << ", density " << density;
      }
}

// Each square draws its noise before its four quarters are visited, in
// their order: a centre lands on the corner its first quarter shares with it.
TEST_F(LandTest, SubdivideDrawsEachCentreBeforeItsQuarters) {
  land_type l;
  std::vector<int> r(23);
  set_rand_state(31337);
  for (int& v : r) v = game_rand() & 0xFF;
  set_rand_state(31337);
  const int a = 10, b = 200, c = 90, d = 250;
  l.subdivide(0, 0, 0, 255, 255, a, b, c, d);
  const int ab = (a + b) >> 1, ac = (a + c) >> 1, bd = (b + d) >> 1;
  const int h0 = std::clamp(((a + b + c + d) >> 2) + (r[0] - 128), 0, 255);
  const int h1 = std::clamp(((a + ab + ac + h0) >> 2) + (r[1] - 128) / 2, 0, 255);
  const int h2 = std::clamp(((ab + b + h0 + bd) >> 2) + (r[22] - 128) / 2, 0, 255);  // after 1 + 4 + 16
  EXPECT_EQ(l.height[127 * 256 + 127], h0);
  EXPECT_EQ(l.height[63 * 256 + 63], h1);
  EXPECT_EQ(l.height[63 * 256 + 191], h2);
  EXPECT_EQ(l.height[0], a);
  EXPECT_EQ(l.height[255 * 256 + 255], d);
}

TEST_F(LandTest, PlasmaGivesTheSameHeightsEveryRound) {
  settings.land_gen_style = 1;
  land_type l;
  l.generate_land();
  const std::vector<uint8_t> first(l.height, l.height + LAND_CELLS);
  const std::vector<uint8_t> objects(l.object, l.object + LAND_CELLS);
  set_rand_state(99);
  l.generate_land();
  EXPECT_TRUE(std::equal(first.begin(), first.end(), l.height));
  EXPECT_FALSE(std::equal(objects.begin(), objects.end(), l.object));
  // Corner (255, 255) samples cos 0 four times: 4 * 63.
  EXPECT_EQ(l.height[65535], 252);
  for (int r = 0; r < 256; r += 17)
    for (int c = 0; c < 256; c += 13) EXPECT_EQ(l.height[r * 256 + c], l.height[c * 256 + r]);
}

TEST_F(LandTest, RndAverageIsSmoothAndVariesWithTheGenerator) {
  land_type l;
  l.generate_land();
  const std::vector<uint8_t> first(l.height, l.height + LAND_CELLS);
  l.generate_land();
  EXPECT_FALSE(std::equal(first.begin(), first.end(), l.height));
  // Ten smoothing passes leave no steep steps inside the map.
  int steepest = 0;
  for (int r = 1; r < 254; ++r)
    for (int c = 1; c < 254; ++c)
      steepest = std::max(steepest, std::abs(l.height[r * 256 + c] - l.height[r * 256 + c + 1]));
  EXPECT_LT(steepest, 16);
}

TEST_F(LandTest, TreeDensityZeroAndFortyNine) {
  settings.land_gen_style = 1;
  const struct {
    int density, per;  // one object per `per` cells
  } cases[] = {{0, 375}, {25, 200}, {49, 32}};
  for (const auto& k : cases) {
    settings.tree_density = k.density;
    land_type l;
    l.generate_land();
    int cells = 0, objects = 0;
    std::set<int> kinds;
    for (int i = 0; i < LAND_CELLS; ++i) {
      if (pole_cell(i) || l.texture[i] == TILE_WATER) continue;
      ++cells;
      if (l.object[i] != NO_OBJECT) {
        ++objects;
        kinds.insert(l.object[i]);
      }
    }
    const double expected = static_cast<double>(cells) / k.per;
    EXPECT_NEAR(objects, expected, expected * 0.25) << "density " << k.density;
    for (int o : kinds) EXPECT_TRUE(o == 0x80 || o == 0x81 || o == 0x82 || o == 0x87) << o;
    if (k.density == 49) {
      EXPECT_EQ(kinds.size(), 4u);  // both trees, rocks and cows
    }
  }
}

TEST_F(LandTest, BorderPolesDoNotStopTanks) {
  land_type l;
  for (int k = 0; k < 256; ++k)
    for (int i : {256 + k, 254 * 256 + k, k * 256 + 1, k * 256 + 254})
      EXPECT_TRUE(l.object[i] == 9 || (l.texture[i] == TILE_WATER && l.object[i] == NO_OBJECT)) << i;
}

TEST_F(LandTest, RiverStartedOnTheEdgeChangesNothing) {
  land_type l;
  flat(l, 100);
  for (int32_t p : {0, 5, 255, 256 * 7, 256 * 7 + 255, 255 * 256, 65535, 255 * 256 + 9}) {
    EXPECT_EQ(l.river_step(p), -1) << p;
  }
  EXPECT_TRUE(std::all_of(l.texture, l.texture + LAND_CELLS, [](uint8_t t) { return t == TILE_GROUND; }));
}

TEST_F(LandTest, RiverInAPitMarksOnlyItsCellAndBanks) {
  land_type l;
  flat(l, 100);
  const int32_t p = 80 * 256 + 60;
  l.height[p] = 40;
  l.object[p] = 0x80;
  EXPECT_EQ(l.river_step(p), -1);
  for (int i = 0; i < LAND_CELLS; ++i) {
    const bool side = i == p - 1 || i == p + 1 || i == p - 256 || i == p + 256;
    EXPECT_EQ(l.texture[i], i == p ? TILE_WATER : side ? TILE_BANK : TILE_GROUND) << i;
  }
  EXPECT_EQ(l.object[p], NO_OBJECT);
}

TEST_F(LandTest, RiverRunsDownhillAndTakesTheLastOfEqualNeighbours) {
  land_type l;
  flat(l, 100);
  // On level ground every neighbour ties and p - 256 is checked last: the
  // river runs straight up to row 0, which stays dry.
  int32_t p = 100 * 256 + 100;
  int steps = 0;
  while (p != -1 && steps < 70000) p = l.river_step(p), ++steps;
  for (int r = 0; r < 256; ++r) {
    EXPECT_EQ(l.texture[r * 256 + 100], r >= 1 && r <= 100 ? TILE_WATER : r == 0 || r == 101 ? TILE_BANK : TILE_GROUND) << r;
    EXPECT_EQ(l.texture[r * 256 + 99], r >= 1 && r <= 100 ? TILE_BANK : TILE_GROUND) << r;
  }

  // A lower cell wins over level ones; among the lower, the lowest.
  flat(l, 100);
  p = 50 * 256 + 50;
  l.height[p + 1] = 90;
  l.height[p + 256] = 80;
  l.height[p + 256 + 1] = 70;  // then across from there
  EXPECT_EQ(l.river_step(p), p + 256);
  EXPECT_EQ(l.river_step(p + 256), p + 257);
  EXPECT_EQ(l.river_step(p + 257), -1);  // a pit

  // Water is never entered again, even when it is the lowest neighbour.
  const int32_t q = 20 * 256 + 20;
  l.texture[q] = TILE_WATER;
  l.height[q] = 0;
  EXPECT_EQ(l.river_step(q + 1), q + 1 - 256);
}

std::set<int32_t> changed_cells(const land_type& l) {
  std::set<int32_t> s;
  for (int i = 0; i < LAND_CELLS; ++i)
    if (l.texture[i] == TILE_PAD) s.insert(i);
  return s;
}

// The pad's shape from its rows: half-widths per row offset -4..4 with the
// holes of the ring rows left out.
std::set<std::pair<int, int>> pad_shape() {
  std::set<std::pair<int, int>> s;
  for (int r = -4; r <= 4; ++r)
    for (int c = -4; c <= 4; ++c) {
      const int ar = std::abs(r), ac = std::abs(c);
      const bool in = (ar == 4 && ac <= 1) || (ar == 3 && ac <= 3) || (ar == 2 && ac <= 3) || (ar <= 1 && ac <= 4);
      if (in) s.insert({r, c});
    }
  return s;
}

TEST_F(LandTest, PadAndFootprintTables) {
  std::set<std::pair<int, int>> got;
  for (int32_t o : pad_offsets) {
    const int r = static_cast<int>(std::lround(o / 256.0)), c = o - 256 * r;
    got.insert({r, c});
  }
  EXPECT_EQ(got, pad_shape());
  EXPECT_EQ(got.size(), 61u);
  // Probe order of the driving code, as (column, row).
  const int order[21][2] = {{-1, 2}, {0, 2}, {1, 2}, {-2, 1}, {-1, 1}, {0, 1}, {1, 1}, {2, 1}, {-2, 0}, {-1, 0}, {0, 0},
                            {1, 0},  {2, 0}, {-2, -1}, {-1, -1}, {0, -1}, {1, -1}, {2, -1}, {-1, -2}, {0, -2}, {1, -2}};
  for (int k = 0; k < FOOTPRINT_CELLS; ++k) {
    EXPECT_EQ(footprint_offsets[k], order[k][1] * 256 + order[k][0]) << k;
  }
}

TEST_F(LandTest, FlattenPadLevelsSixtyOneCells) {
  land_type l;
  for (int i = 0; i < LAND_CELLS; ++i) l.height[i] = static_cast<uint8_t>(i % 200);
  std::memset(l.object, 0x80, LAND_CELLS);
  std::memset(l.texture, TILE_GROUND, LAND_CELLS);
  const int32_t cell = 128 * 256 + 128;
  const uint8_t b = l.height[cell];
  l.flatten_pad(cell);
  std::set<int32_t> want;
  for (auto [r, c] : pad_shape()) want.insert(cell + 256 * r + c);
  EXPECT_EQ(changed_cells(l), want);
  for (int32_t n : want) {
    EXPECT_EQ(l.height[n], b);
    EXPECT_EQ(l.object[n], NO_OBJECT);
  }
  EXPECT_EQ(l.height[cell + 5], (cell + 5) % 200);
}

TEST_F(LandTest, FlattenPadNearTheMapEdges) {
  const struct {
    int32_t cell, clamped;
  } cases[] = {{0, 0}, {-100, 0}, {65535, 65535}, {65536, 65535}, {INT_MAX, 65535}, {100 * 256, 100 * 256},
               {100 * 256 + 255, 100 * 256 + 255}, {2 * 256 + 3, 2 * 256 + 3}};
  for (const auto& k : cases) {
    land_type l;
    flat(l, 10);
    l.height[k.clamped] = 33;
    l.flatten_pad(k.cell);
    std::set<int32_t> want;
    for (auto [r, c] : pad_shape()) {
      const int32_t n = k.clamped + 256 * r + c;  // wraps across rows at the sides
      if (n >= 1 && n <= 65535) want.insert(n);
    }
    EXPECT_EQ(changed_cells(l), want) << k.cell;
    for (int32_t n : want) ASSERT_EQ(l.height[n], 33) << k.cell << " " << n;
  }
  // Cell 0 is never levelled, even as its own pad's centre.
  land_type l;
  flat(l, 10);
  l.flatten_pad(0);
  EXPECT_EQ(l.texture[0], TILE_GROUND);
  EXPECT_EQ(l.texture[1], TILE_PAD);
  // On the left edge the pad wraps onto the end of the row above.
  l.flatten_pad(100 * 256);
  EXPECT_EQ(l.texture[99 * 256 + 255], TILE_PAD);
  EXPECT_EQ(l.texture[100 * 256 + 252], TILE_PAD);
}

// Fails the n-th allocation from now (1-based), then succeeds again.
int alloc_countdown = 0;
void* failing_alloc(size_t bytes) {
  if (--alloc_countdown == 0) return nullptr;
  return std::malloc(bytes);
}

TEST_F(LandTest, SetViewSizeReallocatesOrKeepsTheOldArrays) {
  land_type l;
  ASSERT_EQ(l.set_view_size(64), 1);
  EXPECT_EQ(view_size, 64);
  l.screen_x[64 * 64 - 1] = l.screen_y[64 * 64 - 1] = l.depth[64 * 64 - 1] = 7;
  for (int failing : {1, 2, 3}) {
    int32_t* const old[3] = {l.screen_x, l.screen_y, l.depth};
    alloc_countdown = failing;
    land_alloc = failing_alloc;
    EXPECT_EQ(l.set_view_size(512), -1) << failing;
    land_alloc = std::malloc;
    EXPECT_EQ(view_size, 64);
    EXPECT_EQ(l.screen_x, old[0]);
    EXPECT_EQ(l.screen_y, old[1]);
    EXPECT_EQ(l.depth, old[2]);
    EXPECT_EQ(l.depth[64 * 64 - 1], 7);
  }
  ASSERT_EQ(l.set_view_size(256), 1);
  l.depth[256 * 256 - 1] = 1;  // the new arrays hold the new size
  ASSERT_EQ(l.set_view_size(128), 1);
}

}  // namespace
