// Frame buffers, the per-frame clear and present, and the water cycle.
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "render/frame.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "support/run_game.h"

namespace {

// Runs the real frame code on its global buffers and reads the results back from memory, the
// screen or the palette. Each test starts from default settings and freshly allocated buffers,
// which are freed again afterwards. The tests plant texels, pixels or palette entries by hand,
// call the clear, present, water or loading step, and compare. Order matters: clear_frame takes
// its colour from texture_buffer, so the texel is set first, and save_water_colours must run
// before cycle_water has colours to turn.
class frame_test : public ::testing::Test {
 protected:
  void SetUp() override {
    set_default_settings();
    settings.retrace = 1;  // no wait: no retrace to wait for here
    allocate_frame_buffers();
  }
  void TearDown() override { free_frame_buffers(); }
};

TEST_F(frame_test, the_five_buffers_and_their_sizes) {
  ASSERT_NE(double_buffer, nullptr);
  ASSERT_NE(z_buffer, nullptr);
  ASSERT_NE(texture_buffer, nullptr);
  ASSERT_NE(pre_hud, nullptr);
  ASSERT_NE(pod_sight, nullptr);
  EXPECT_EQ(TEXTURE_BYTES, 0x3C000);
  EXPECT_EQ(TILE_COUNT * TILE_SIZE, TEXTURE_BYTES);
  EXPECT_EQ(TEXTURE_H, 1920);
  EXPECT_EQ(WATER_TILE_OFFSET, 163840);
  EXPECT_EQ(CLEAR_COLOUR_OFFSET, 0x1C000);
  EXPECT_EQ(CLEAR_COLOUR_OFFSET, 114688);
  // Every byte can be written (the sanitizers check the bounds).
  std::memset(double_buffer, 1, SCREEN_BYTES);
  // A depth is four bytes wide, so this buffer holds four times as many bytes as the screen has
  // pixels.
  std::memset(z_buffer, 1, SCREEN_BYTES * 4);
  std::memset(texture_buffer, 1, TEXTURE_BYTES);
  std::memset(pre_hud, 1, PRE_HUD_W * PRE_HUD_H);
  std::memset(pod_sight, 1, POD_SIGHT_W * POD_SIGHT_H);
  EXPECT_EQ(PRE_HUD_W * PRE_HUD_H, 2600);
  EXPECT_EQ(POD_SIGHT_W * POD_SIGHT_H, 6000);
  EXPECT_EQ(TILE_GROUND, 4);
  EXPECT_EQ(TILE_SCORCHED, 7);
  EXPECT_EQ(TILE_WATER, 10);
  EXPECT_EQ(TILE_BANK, 14);
}

TEST_F(frame_test, clear_uses_the_first_scorched_texel_and_a_far_depth) {
  texture_buffer[CLEAR_COLOUR_OFFSET] = 77;
  // The neighbour differs, so a clear that read one texel too far would fill with 78 and fail.
  texture_buffer[CLEAR_COLOUR_OFFSET + 1] = 78;
  double_buffer[123] = 5;
  z_buffer[99] = 42;
  clear_frame();
  for (int i = 0; i < SCREEN_BYTES; i++) {
    ASSERT_EQ(double_buffer[i], 77) << i;
    ASSERT_EQ(z_buffer[i], 0xFFFFFFFFu) << i;
  }
}

TEST_F(frame_test, present_copies_the_back_buffer_to_the_screen) {
  // The values wrap at 256. One row further on they differ by 320 * 7 mod 256 = 192, so a copy
  // shifted by a row would not match.
  for (int i = 0; i < SCREEN_BYTES; i++) double_buffer[i] = static_cast<uint8_t>(i * 7);
  present_frame();
  EXPECT_EQ(std::memcmp(graphics_screen(), double_buffer, SCREEN_BYTES), 0);
}

TEST_F(frame_test, a_pixel_left_at_far_depth_shows_the_clear_colour) {
  texture_buffer[CLEAR_COLOUR_OFFSET] = 33;
  clear_frame();
  present_frame();
  EXPECT_EQ(z_buffer[320 * 100 + 160], 0xFFFFFFFFu);
  EXPECT_EQ(graphics_screen()[320 * 100 + 160], 33);
}

TEST_F(frame_test, water_rotates_by_one_and_is_back_after_16_frames) {
  // Everything outside the water range is black, so a colour that leaks into entry 208 or 225
  // shows as a non-zero sum.
  for (int i = 0; i < 256; i++) write_palette_entry(i, 0, 0, 0);
  for (int i = 0; i < WATER_COLOURS; i++) write_palette_entry(WATER_FIRST + i, i, 2 * i, 63 - i);
  save_water_colours();
  cycle_water();
  uint8_t r, g, b;
  for (int i = 0; i < WATER_COLOURS; i++) {
    read_palette_entry(WATER_FIRST + i, r, g, b);
    // The last entry wraps: i = 15 gives was = 0, so it must now hold (0, 0, 63).
    const int was = (i + 1) % WATER_COLOURS;  // entry 0 moved to the end
    EXPECT_EQ(r, was) << i;
    EXPECT_EQ(g, 2 * was) << i;
    EXPECT_EQ(b, 63 - was) << i;
  }
  read_palette_entry(WATER_FIRST - 1, r, g, b);
  EXPECT_EQ(r + g + b, 0) << "208 untouched";
  read_palette_entry(WATER_FIRST + WATER_COLOURS, r, g, b);
  EXPECT_EQ(r + g + b, 0) << "225 untouched";
  // One cycle has already run above; fifteen more make the full turn of 16.
  for (int n = 1; n < 16; n++) cycle_water();
  for (int i = 0; i < WATER_COLOURS; i++) {
    read_palette_entry(WATER_FIRST + i, r, g, b);
    EXPECT_EQ(r, i) << i;
    EXPECT_EQ(b, 63 - i) << i;
  }
}

TEST_F(frame_test, missing_pictures_leave_the_buffers_as_they_were) {
  const auto old = std::filesystem::current_path();
  const auto dir = tf_test::make_temp_dir("frame");
  // The pictures are looked up relative to the working directory, so an empty one makes every load
  // fail.
  std::filesystem::current_path(dir);
  std::memset(texture_buffer, 9, TEXTURE_BYTES);
  std::memset(pre_hud, 8, PRE_HUD_W * PRE_HUD_H);
  load_frame_pictures();
  EXPECT_EQ(texture_buffer[0], 9);
  EXPECT_EQ(texture_buffer[TEXTURE_BYTES - 1], 9);
  EXPECT_EQ(pre_hud[0], 8);
  // Go back before deleting, or the process would be left standing in a removed directory.
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}

TEST_F(frame_test, the_pictures_land_in_their_buffers_and_ranges) {
  const auto old = std::filesystem::current_path();
  const auto dir = tf_test::make_temp_dir("frame");
  std::filesystem::current_path(dir);
  // One colour each: runs of 63 of source colour c, then a palette.
  auto flat = [](int bytes, uint8_t c) {
    std::string s(128, '\0');
    for (int left = bytes; left > 0; left -= 63) {
      // A run byte is 0xC0 plus a count of at most 63. For 2600 bytes that makes 41 full runs and
      // a last one of 17, written as 0xD1.
      s += static_cast<char>(0xC0 + (left < 63 ? left : 63));
      s += static_cast<char>(c);
    }
    std::string pal(768, '\0');
    // Only red is set, at four times the value expected back: source colour 1 is stored as 4 and
    // read from the palette as 1.
    for (int i = 0; i < 256; i++) pal[i * 3] = static_cast<char>(4 * (i % 64));
    return s + pal;
  };
  tf_test::write_file(dir / "texture2.pcx", flat(TEXTURE_BYTES, 100));
  tf_test::write_file(dir / "water2.pcx", flat(TILE_SIZE, 3));
  tf_test::write_file(dir / "barrel2.pcx", flat(PRE_HUD_W * PRE_HUD_H, 0));
  tf_test::write_file(dir / "podsight.pcx", flat(POD_SIGHT_W * POD_SIGHT_H, 15));
  load_frame_pictures();
  // Source colours are shifted into each picture's own range: 100 becomes 101, water's 3 becomes
  // 209 + 3 = 212, and the sight's 15 becomes 225 + 15 = 240.
  EXPECT_EQ(texture_buffer[0], 101);
  EXPECT_EQ(texture_buffer[WATER_TILE_OFFSET - 1], 101);
  EXPECT_EQ(texture_buffer[WATER_TILE_OFFSET], 212);
  EXPECT_EQ(texture_buffer[WATER_TILE_OFFSET + TILE_SIZE - 1], 212);
  // The texel just past the water tile keeps the big texture's colour, so the water picture
  // replaced no more than its own tile.
  EXPECT_EQ(texture_buffer[WATER_TILE_OFFSET + TILE_SIZE], 101);
  EXPECT_EQ(pre_hud[0], OVERLAY_TRANSPARENT);
  EXPECT_EQ(pod_sight[POD_SIGHT_W * POD_SIGHT_H - 1], 240);
  // The water table holds what water2.pcx put at 209..224: cycling moves it.
  uint8_t r, g, b;
  read_palette_entry(WATER_FIRST, r, g, b);
  EXPECT_EQ(r, 0);
  cycle_water();
  read_palette_entry(WATER_FIRST, r, g, b);
  EXPECT_EQ(r, 1);
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}

}  // namespace
