/*
 * Checks fit_window against a table of desktops: the largest exact 4:3 window that fits once the
 * frame is taken off, but at least 320x240.
 */
#include <gtest/gtest.h>

#include "platform/window_fit.h"

namespace {

TEST(WindowFit, LargestFourByThreeInsideTheUsableArea) {
  struct fit_case {
    const char* desktop;
    int avail_w, avail_h, frame_w, frame_h;
    int w, h;
  } cases[] = {
      {"1366x768 laptop under a top bar, 37-pixel title", 1366, 741, 0, 37, 936, 702},
      {"1920x1080 with a panel, framed", 1920, 1053, 2, 30, 1364, 1023},
      {"1280x1024, no decorations", 1280, 1024, 0, 0, 1280, 960},
      {"wider than tall gives the width: 1024x768", 1024, 768, 0, 0, 1024, 768},
      {"portrait 768x1366: the width limits", 768, 1366, 0, 30, 768, 576},
      {"narrower than the picture: the smallest window", 300, 200, 0, 30, 320, 240},
  };
  // In the first row 741 - 37 = 704 holds 234 whole steps of 3, giving 702 high and 234 * 4 = 936
  // wide.
  for (const fit_case& c : cases) {
    const window_size s = fit_window(c.avail_w, c.avail_h, c.frame_w, c.frame_h);
    EXPECT_EQ(s.w, c.w) << c.desktop;
    EXPECT_EQ(s.h, c.h) << c.desktop;
    EXPECT_EQ(s.w * 3, s.h * 4) << c.desktop << ": exactly 4:3";
    // The smallest window is returned even where it does not fit, as with 320 in 300.
    if (s.w > 320) {
      EXPECT_LE(s.w + c.frame_w, c.avail_w) << c.desktop;
      EXPECT_LE(s.h + c.frame_h, c.avail_h) << c.desktop;
      // The next size up would not fit.
      EXPECT_TRUE(s.w + 4 + c.frame_w > c.avail_w || s.h + 3 + c.frame_h > c.avail_h) << c.desktop;
    }
  }
}

}  // namespace
