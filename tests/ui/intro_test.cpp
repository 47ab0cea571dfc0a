#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/platform.h"
#include "render/frame.h"
#include "shell/settings.h"
#include "support/console_text.h"
#include "ui/intro.h"
#include "ui/pace_frame.h"

namespace {
using tf_test::console_text;

// Retraces passed since the fixture started, and the retrace at which a test
// wants Esc pressed (or the window closed).
int retraces = 0;
int press_esc_at = -1;
int close_at = -1;
void count_retrace(uint64_t) {
  retraces++;
  if (retraces == press_esc_at) key_down[1] = 1;
  if (retraces == close_at) settings.quit_request = 1;
}

// Counting from the start of a retrace, so each frame shown is one more.
void start_counting() {
  wait_retrace();
  retraces = 0;
}

class intro_test : public ::testing::Test {
 protected:
  void SetUp() override {
    set_default_settings();
    std::memset(key_down, 0, 128);
    if (!double_buffer) allocate_frame_buffers();
    std::memset(double_buffer, 0, SCREEN_BYTES);
    press_esc_at = close_at = -1;
    set_retrace_hook(count_retrace);
    start_counting();
  }
  void TearDown() override {
    set_retrace_hook(nullptr);
    settings.quit_request = -1;
    std::memset(key_down, 0, 128);
  }
};

TEST_F(intro_test, blur_fade_spreads_a_point_and_lets_it_die) {
  blur_fade();
  for (int i = 0; i < SCREEN_BYTES; i++) ASSERT_EQ(double_buffer[i], 0);

  const int at = 100 * SCREEN_W + 160;
  double_buffer[at] = 255;
  blur_fade();
  // The neighbours before it in the pass see 255 among their eight: 31 - 1.
  EXPECT_EQ(double_buffer[at - SCREEN_W - 1], 30);
  for (int pass = 0; pass < 8; pass++) blur_fade();
  for (int i = 0; i < SCREEN_BYTES; i++) ASSERT_EQ(double_buffer[i], 0) << i;
}

TEST_F(intro_test, compose_title_adds_words_with_carry) {
  std::vector<uint8_t> fade(SCREEN_BYTES, 0);
  // Fire word 0x000000FF two rows down, fade word 0x00000001.
  double_buffer[640] = 0xFF;
  fade[0] = 1;
  compose_title(fade.data());
  const uint8_t* screen = graphics_screen();
  EXPECT_EQ(screen[0], 0x00);
  EXPECT_EQ(screen[1], 0x01);
  EXPECT_EQ(screen[2], 0x00);
}

TEST_F(intro_test, palettes) {
  fire_palette();
  uint8_t r, g, b;
  const struct {
    int index;
    uint8_t r, g, b;
  } cases[] = {{0, 0, 0, 0}, {63, 63, 0, 0}, {64, 63, 0, 0}, {100, 63, 36, 0}, {150, 63, 63, 22}, {255, 63, 63, 63}};
  for (const auto& c : cases) {
    read_palette_entry(c.index, r, g, b);
    EXPECT_EQ(r, c.r) << c.index;
    EXPECT_EQ(g, c.g) << c.index;
    EXPECT_EQ(b, c.b) << c.index;
  }
  green_palette();
  read_palette_entry(255, r, g, b);
  EXPECT_EQ(g, 63);
  EXPECT_EQ(r, 0);
}

TEST_F(intro_test, the_three_step_run_lands_on_the_fusion) {
  const int steps[][2] = {{-750, -749}, {-501, -500}, {-500, -497}, {-5, -2}, {-2, 0}, {-1, 0}, {0, 1}, {1, 2}};
  for (const auto& s : steps) EXPECT_EQ(picture_intro_next_step(s[0]), s[1]) << s[0];
}

TEST_F(intro_test, scenes_last_their_frames) {
  const struct {
    const char* what;
    int (*run)();
    int frames;
  } cases[] = {
      {"tank turn 5", [] { return scene_tank_turn(5, false); }, 6},
      {"formation 5", [] { return scene_formation(0, false, 5); }, 7},
      {"convoy", scene_convoy, 187},
      {"planes over", scene_planes_over, 201},
      {"planes back", scene_planes_back, 161},
      {"blast", scene_blast, 101},
  };
  for (const auto& c : cases) {
    const int32_t before = scene_frames;
    EXPECT_EQ(c.run(), 1) << c.what;
    EXPECT_EQ(scene_frames - before, c.frames) << c.what;
  }
}

TEST_F(intro_test, esc_routes_through_the_film) {
  // In the opening: that scene stops after the frame, then the final blast
  // runs whole and the intro goes on.
  press_esc_at = 10;
  int32_t before = scene_frames;
  EXPECT_EQ(intro_scenes(), 1);
  EXPECT_NEAR(scene_frames - before, 10 + 101, 1);
  EXPECT_EQ(key_down[1], 0);

  // In the final blast: the intro is to end.
  start_counting();
  press_esc_at = 30;
  before = scene_frames;
  EXPECT_EQ(scene_blast(), -1);
  EXPECT_NEAR(scene_frames - before, 30, 1);
}

TEST_F(intro_test, esc_in_the_montage_ends_the_film) {
  // Run the opening through, then press Esc a few frames into the montage.
  const int opening = 187 + 202 + 242 + 201 + 177 + 161 + 101 + 152 + 102 + 122 + 122 + 51;
  press_esc_at = opening + 20;
  const int32_t before = scene_frames;
  EXPECT_EQ(intro_scenes(), -1);
  EXPECT_NEAR(scene_frames - before, opening + 20, 1);
}

TEST_F(intro_test, esc_at_the_start_skips_all_and_keeps_the_palette) {
  ASSERT_EQ(chdir(TF_DATA_DIR), 0);
  uint8_t before[768], after[768];
  for (int i = 0; i < 768; i++) before[i] = static_cast<uint8_t>(i * 7 % 64);
  write_palette(before);
  key_down[1] = 1;
  intro_sequence();
  read_palette(after);
  EXPECT_EQ(std::memcmp(before, after, 768), 0);
  EXPECT_LT(retraces, 20);  // one fade step, not the film
}

TEST_F(intro_test, a_closed_window_ends_every_stage_at_once) {
  ASSERT_EQ(chdir(TF_DATA_DIR), 0);
  // The picture intro lasts over 2500 retraces, the film over 2600, the
  // title about 950: a close in each ends the whole intro within a few.
  for (int at : {200, 2700, 5500, 6200}) {
    start_counting();
    settings.quit_request = -1;
    close_at = at;
    intro_sequence();
    EXPECT_EQ(settings.quit_request, 1) << at;
    EXPECT_LT(retraces, at + 30) << at;
  }
}

TEST_F(intro_test, missing_pictures_are_reported_and_the_intro_goes_on) {
  char empty[] = "/tmp/tankfall-intro-XXXXXX";
  ASSERT_NE(mkdtemp(empty), nullptr);
  ASSERT_EQ(chdir(empty), 0);
  press_esc_at = 300;  // into the picture intro's main steps
  intro_sequence();
  EXPECT_NE(console_text().find("Couldn't open .pcx file: int-zout.pcx"), std::string::npos);
  EXPECT_GE(retraces, 300);
  ASSERT_EQ(chdir(TF_DATA_DIR), 0);
  rmdir(empty);
}

TEST_F(intro_test, pace_frame_waits_its_period_and_survives_the_wrap) {
  pace_frame_reset();
  const uint32_t t0 = timer_count();
  pace_frame(20);  // first call: no wait
  EXPECT_LT(static_cast<uint32_t>(timer_count() - t0), PIT_HZ / 100);
  const uint32_t t1 = timer_count();
  pace_frame(20);
  EXPECT_GE(static_cast<uint32_t>(timer_count() - t1), PIT_HZ / 20);
  const uint32_t t2 = timer_count();
  pace_frame(0);  // no rate, no wait
  EXPECT_LT(static_cast<uint32_t>(timer_count() - t2), PIT_HZ / 100);
}
}  // namespace
