// The generated landscape drawn in 3D with the real textures and models, as
// the frame loop draws it, and written out as pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "assets/models.h"
#include "core/random.h"
#include "land/land.h"
#include "platform/platform.h"
#include "render/frame.h"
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

}  // namespace
