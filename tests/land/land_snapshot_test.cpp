// The generated landscape drawn in 3D with the real textures and models, as
// the frame loop draws it, and written out as pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <tuple>
#include <vector>

#include "assets/models.h"
#include "core/random.h"
#include "land/land.h"
#include "land/land_walk.h"
#include "platform/platform.h"
#include "render/frame.h"
#include "render/model_draw.h"
#include "render/view.h"
#include "shell/settings.h"
#include "support/run_game.h"

namespace {

class LandSnapshotTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Start-up as the game does it, in the data folder.
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(TF_DATA_DIR);
    allocate_frame_buffers();
    load_models();
    load_frame_pictures();
    std::filesystem::current_path(here);
    rescale_all_models(yscale, 5);
    yscale = 5;
    dir = tf_test::make_temp_dir("land-snapshot");
  }
  static void TearDownTestSuite() {
    for (auto& m : object_table) m.release();
    free_frame_buffers();
  }
  void SetUp() override {
    set_default_settings();
    set_rand_state(2024);
    land.generate_land();
    land.clip_dist = 1;
    ASSERT_EQ(land.set_view_size(INITIAL_VIEW_SIZE), 1);
  }
  void TearDown() override { set_default_settings(); }

  // Eye `up` cells above the ground at (x, z), looking along `yaw` and
  // `pitch` down.
  static void place(double x, double z, double up, float yaw, float pitch) {
    land.set_camera(static_cast<fixed>(x * 65536), static_cast<fixed>(z * 65536), -1);
    land.camera.eye_y += static_cast<fixed>(up * yscale * 65536);
    land.camera.yaw = yaw;
    land.camera.pitch = pitch;
    land.camera.roll = 0;
  }
  static std::vector<uint8_t> draw() {
    clear_frame();
    land.draw_land();
    return std::vector<uint8_t>(double_buffer, double_buffer + SCREEN_BYTES);
  }
  static void save(const char* name) {
    std::memcpy(graphics_screen(), double_buffer, SCREEN_BYTES);
    const auto path = dir / name;
    EXPECT_EQ(snapshot_png(path.string()), 1);
    std::cout << "landscape picture: " << path.string() << "\n";
  }
  static int count_if(const std::vector<uint8_t>& px, bool (*pred)(uint8_t)) {
    return static_cast<int>(std::count_if(px.begin(), px.end(), pred));
  }
  static std::filesystem::path dir;
};
std::filesystem::path LandSnapshotTest::dir;

uint8_t clear_colour() { return texture_buffer[CLEAR_COLOUR_OFFSET]; }

// A river cell well inside the map, to look at.
int river_cell() {
  for (int r = 40; r < 200; ++r)
    for (int c = 40; c < 216; ++c)
      if (land.texture[r * 256 + c] == TILE_WATER) return r * 256 + c;
  return -1;
}

TEST_F(LandSnapshotTest, RiverWithBanksTreesRocksAndCows) {
  const int w = river_cell();
  ASSERT_NE(w, -1);
  // Look along +z at the river from 16 rows before it.
  place(w % 256 + 0.5, w / 256 - 16 + 0.5, 8, 0.0f, 0.35f);
  const std::vector<uint8_t> shot = draw();
  save("land_river.png");

  const int ground = static_cast<int>(SCREEN_BYTES) - count_if(shot, [](uint8_t p) { return p == clear_colour(); });
  EXPECT_GT(ground, SCREEN_BYTES / 3);
  const int water = count_if(shot, [](uint8_t p) { return p >= WATER_FIRST && p < WATER_FIRST + WATER_COLOURS; });
  EXPECT_GT(water, 50);

  settings.obj_nodraw = 1;
  EXPECT_NE(draw(), shot) << "no object stands in view";
}

TEST_F(LandSnapshotTest, BorderPolesAtTheMapCorner) {
  // From inside the corner, toward (0, 0).
  place(20.5, 20.5, 6, 2.356f, 0.3f);
  const std::vector<uint8_t> shot = draw();
  save("land_border.png");
  settings.obj_nodraw = 1;
  const std::vector<uint8_t> bare = draw();
  int changed = 0;
  for (int i = 0; i < SCREEN_BYTES; ++i) changed += shot[i] != bare[i];
  EXPECT_GT(changed, 200);  // two rows of poles and what stands before them
}

TEST_F(LandSnapshotTest, WireFrameDrawsLinesOnlyAndLeavesDepthAlone) {
  place(128.5, 128.5, 8, 0.8f, 0.3f);
  settings.wire_frame = 1;
  const std::vector<uint8_t> shot = draw();
  save("land_wire.png");
  EXPECT_GT(count_if(shot, [](uint8_t p) { return p == 100; }), 2000);
  EXPECT_EQ(count_if(shot, [](uint8_t p) { return p != 100 && p != clear_colour(); }), 0);
  EXPECT_TRUE(std::all_of(z_buffer, z_buffer + SCREEN_BYTES, [](uint32_t z) { return z == 0xFFFFFFFFu; }));
}

// The objects of skipped cells that the walk leaves out are those the
// model drawing culls: the same frame, pixel for pixel and depth for depth,
// over views all round, up and down, near the map's edges and corner.
TEST_F(LandSnapshotTest, ObjectsLeftOutByTheWalkWouldShowNothing) {
  std::vector<uint8_t> frames[2];
  std::vector<uint32_t> depths[2];
  int differ_without_objects = 0;
  for (int32_t size : {64, 128, 256}) {
    ASSERT_EQ(land.set_view_size(size), 1);
    for (int k = 0; k < 24; ++k) {
      const double x = k % 4 == 3 ? 3.5 : 20.5 + 9 * k, z = k % 3 == 2 ? 252.5 : 30.5 + 7 * k;
      place(x, z, 2 + k % 5 * 6, 0.27f * k - 3.0f, k % 6 == 5 ? -0.2f : 0.05f + 0.09f * (k % 7));
      land.clip_dist = k % 2 ? 1 : 0xFF;
      for (int every = 0; every < 2; ++every) {
        use_every_land_object(every == 1);
        draw();
        frames[every].assign(double_buffer, double_buffer + SCREEN_BYTES);
        depths[every].assign(z_buffer, z_buffer + SCREEN_BYTES);
      }
      use_every_land_object(false);
      EXPECT_TRUE(frames[0] == frames[1]) << size << " " << k;
      EXPECT_TRUE(depths[0] == depths[1]) << size << " " << k;
      settings.obj_nodraw = 1;
      differ_without_objects += draw() != frames[0];
      settings.obj_nodraw = 0;
    }
  }
  EXPECT_GT(differ_without_objects, 40);  // objects stand in most views
}

// Closer: each object the walk leaves out is one the model drawing culls.
// Objects as the walk hands them on, with the models' reach or without.
struct object_calls {
  static constexpr bool skips_empty = true;
  void triangle(const raster_vertex&, const raster_vertex&, const raster_vertex&, int) {}
  void line(int32_t, int32_t, int32_t, int32_t) {}
  void object(int model, int32_t x, int32_t y, int32_t z, float yaw) { calls.push_back({model, x, y, z, yaw}); }
  struct call {
    int model;
    int32_t x, y, z;
    float yaw;
    bool operator<(const call& o) const { return std::tie(x, z, model) < std::tie(o.x, o.z, o.model); }
  };
  std::vector<call> calls;
};
struct bounded_object_calls : object_calls {
  double object_reach() const {
    int64_t longest = 0;
    for (const object_type& o : object_table) {
      const turned_reach r = model_turned_reach(&o);
      longest = std::max(longest, r.across + r.height);
    }
    return static_cast<double>(longest) / 65536.0;
  }
};
struct each_bounded_object_calls : object_calls {
  double object_reach(int model) const {
    const turned_reach r = model_turned_reach(&object_table[model]);
    return static_cast<double>(r.across + r.height) / 65536.0;
  }
};

TEST_F(LandSnapshotTest, ObjectsLeftOutByTheWalkAreCulledWhole) {
  int left_out = 0;
  for (int32_t size : {64, 128, 256}) {
    ASSERT_EQ(land.set_view_size(size), 1);
    for (int k = 0; k < 24; ++k) {
      place(20.5 + 9 * k, 30.5 + 7 * k, 2 + k % 5 * 6, 0.27f * k - 3.0f, k % 6 == 5 ? -0.2f : 0.05f + 0.09f * (k % 7));
      land.clip_dist = k % 2 ? 1 : 0xFF;
      land.update_camera_matrix();
      object_calls every;
      walk_land(land, every);
      // The columns cut off for every model, or each object on its own.
      object_calls some;
      if (k / 2 % 2) {
        bounded_object_calls bounded;
        walk_land(land, bounded);
        some.calls = bounded.calls;
      } else {
        each_bounded_object_calls bounded;
        walk_land(land, bounded);
        some.calls = bounded.calls;
      }
      std::sort(every.calls.begin(), every.calls.end());
      std::sort(some.calls.begin(), some.calls.end());
      std::vector<object_calls::call> out;
      std::set_difference(every.calls.begin(), every.calls.end(), some.calls.begin(), some.calls.end(),
                          std::back_inserter(out));
      EXPECT_EQ(every.calls.size(), some.calls.size() + out.size());
      for (const object_calls::call& c : out) {
        object_type& o = object_table[c.model];
        o.flags_clear = 0;
        draw_object_turned(&o, c.x, c.y, c.z, c.yaw, model_turned_reach(&o));
        EXPECT_EQ(o.flags_clear, 1) << size << " " << k << " " << c.x / 65536 << "," << c.z / 65536;
      }
      left_out += static_cast<int>(out.size());
    }
  }
  EXPECT_GT(left_out, 1000);
}

}  // namespace
