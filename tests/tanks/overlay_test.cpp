/*
 * Checks how the barrel and the pod sight are laid over the 8-bit frame, comparing single pixels
 * or whole frames in double_buffer. The requests, the pictures and the sight's row are globals, so
 * the fixture clears the requests and the row around each test. A test fills a picture, sets its
 * request, then calls draw_barrel_overlay, or step_pod_sight, which both moves and draws the
 * sight. The row carries over from call to call, so the slide can be followed frame by frame.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "render/frame.h"
#include "shell/shell.h"
#include "tanks/tank_overlays.h"

namespace {
// No opaque pixel set by hand below has this colour, so finding it means nothing was drawn there.
constexpr uint8_t SKY = 3;

class overlay_test : public ::testing::Test {
 protected:
  void SetUp() override {
    allocate_frame_buffers();
    std::memset(double_buffer, SKY, SCREEN_BYTES);
    hud_barrel_request = pod_sight_request = 0;
    pod_sight_y = 0;
  }
  void TearDown() override {
    free_frame_buffers();
    hud_barrel_request = pod_sight_request = 0;
    pod_sight_y = 0;
  }
  uint8_t at(int x, int y) const { return double_buffer[y * SCREEN_W + x]; }
  // Requests as the inside view would, then runs the step.
  void frame(bool inside, bool pods) {
    // A fresh background each time, or the sight drawn by the last step would still be seen at its
    // old row.
    std::memset(double_buffer, SKY, SCREEN_BYTES);
    hud_barrel_request = inside;
    pod_sight_request = inside && pods;
    step_pod_sight();
  }
};

TEST_F(overlay_test, barrel_sits_at_the_bottom_with_its_holes) {
  // Colours 226 to 232 in turn: neighbours differ, so a picture shifted by one pixel would show.
  for (int i = 0; i < PRE_HUD_W * PRE_HUD_H; i++) pre_hud[i] = static_cast<uint8_t>(226 + i % 7);
  pre_hud[0] = OVERLAY_TRANSPARENT;
  draw_barrel_overlay();
  EXPECT_EQ(at(135, 148), SKY) << "not requested: nothing";
  hud_barrel_request = 1;
  draw_barrel_overlay();
  EXPECT_EQ(at(135, 148), SKY) << "transparent pixel";
  EXPECT_EQ(at(136, 148), pre_hud[1]);
  EXPECT_EQ(at(184, 199), pre_hud[PRE_HUD_W * PRE_HUD_H - 1]) << "its last row is the screen's last";
  EXPECT_EQ(at(134, 199), SKY);
  EXPECT_EQ(at(185, 199), SKY);
  EXPECT_EQ(at(160, 147), SKY);
}

// Every opaque pixel of either picture lands on its place and every hole
// leaves the frame as it was: random pictures, half of them holes, over a
// random frame.
TEST_F(overlay_test, pictures_cover_the_frame_but_at_their_holes) {
  uint32_t seed = 7;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u, static_cast<uint8_t>(seed >> 16); };
  // One draw decides on a hole, a second gives the colour. A colour that happens to equal
  // OVERLAY_TRANSPARENT is just one more hole, as place() goes by the value.
  for (int i = 0; i < PRE_HUD_W * PRE_HUD_H; i++) pre_hud[i] = next() & 1 ? OVERLAY_TRANSPARENT : next();
  for (int i = 0; i < POD_SIGHT_W * POD_SIGHT_H; i++) pod_sight[i] = next() & 1 ? OVERLAY_TRANSPARENT : next();
  std::vector<uint8_t> before(SCREEN_BYTES);
  for (uint8_t& b : before) b = next();
  const auto place = [&](std::vector<uint8_t>& frame, const uint8_t* picture, int w, int h, int row, int column) {
    for (int r = 0; r < h; r++)
      for (int c = 0; c < w; c++)
        if (picture[r * w + c] != OVERLAY_TRANSPARENT) frame[(row + r) * SCREEN_W + column + c] = picture[r * w + c];
  };
  std::memcpy(double_buffer, before.data(), SCREEN_BYTES);
  hud_barrel_request = 1;
  draw_barrel_overlay();
  std::vector<uint8_t> want = before;
  place(want, pre_hud, PRE_HUD_W, PRE_HUD_H, BARREL_ROW, BARREL_COLUMN);
  EXPECT_TRUE(std::memcmp(double_buffer, want.data(), SCREEN_BYTES) == 0) << "barrel";

  std::memcpy(double_buffer, before.data(), SCREEN_BYTES);
  pod_sight_request = 1;
  step_pod_sight();
  // The step moves the sight before drawing it, so from row 0 the first picture already lies at
  // row 5.
  ASSERT_EQ(pod_sight_y, 5);
  want = before;
  place(want, pod_sight, POD_SIGHT_W, POD_SIGHT_H, 5, POD_SIGHT_COLUMN);
  for (int r = 0; r < POD_SIGHT_H; r++) {
    // An opaque last pixel is repeated up to the screen's edge, here columns 210 to 319; after a
    // hole the frame stays.
    const uint8_t edge = pod_sight[r * POD_SIGHT_W + POD_SIGHT_W - 1];
    if (edge != OVERLAY_TRANSPARENT) std::memset(want.data() + (5 + r) * SCREEN_W + POD_SIGHT_COLUMN + POD_SIGHT_W, edge,
                                                SCREEN_W - POD_SIGHT_COLUMN - POD_SIGHT_W);
  }
  EXPECT_TRUE(std::memcmp(double_buffer, want.data(), SCREEN_BYTES) == 0) << "pod sight";
}

TEST_F(overlay_test, pod_sight_slides_down_and_back_in_steps_of_five) {
  std::vector<int> down, up;
  // Eleven steps of 5 reach the stop at 55; the other two show that it holds.
  for (int i = 0; i < 13; i++) {
    frame(true, true);
    down.push_back(pod_sight_y);
  }
  EXPECT_EQ(down, (std::vector<int>{5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 55, 55}));
  frame(false, false);
  EXPECT_EQ(pod_sight_y, 55) << "seen from outside it neither moves nor shows";
  for (int i = 0; i < 12; i++) {
    frame(true, false);
    up.push_back(pod_sight_y);
  }
  EXPECT_EQ(up, (std::vector<int>{50, 45, 40, 35, 30, 25, 20, 15, 10, 5, 0, 0}));
}

TEST_F(overlay_test, pod_sight_rows_run_on_to_the_right_edge) {
  std::memset(pod_sight, OVERLAY_TRANSPARENT, POD_SIGHT_W * POD_SIGHT_H);
  pod_sight[0] = 230;                        // top-left pixel
  // Column 99 of row 2 lands at x 110 + 99 = 209 and y 5 + 2 = 7, and the run starts at 210.
  pod_sight[2 * POD_SIGHT_W + 99] = 231;     // row 2 ends in a colour
  frame(true, true);
  ASSERT_EQ(pod_sight_y, 5);
  EXPECT_EQ(at(110, 5), 230);
  EXPECT_EQ(at(111, 5), SKY);
  EXPECT_EQ(at(209, 7), 231);
  EXPECT_EQ(at(210, 7), 231);
  EXPECT_EQ(at(319, 7), 231);
  EXPECT_EQ(at(319, 6), SKY) << "a transparent last pixel leaves the row alone";
  frame(false, false);
  EXPECT_EQ(at(110, 5), SKY) << "not drawn from outside";
}
}  // namespace
