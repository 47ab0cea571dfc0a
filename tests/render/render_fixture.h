// The frame's buffers owned by a test at their exact sizes, so that the
// sanitizers see any access outside them, put in place of the game's.
#pragma once
#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "render/frame.h"

namespace tf_test {

// A pixel drawn in this very value counts as not drawn in drawn(), so a test's textures and
// colours have to avoid it.
inline constexpr uint8_t BACKGROUND = 0xEE;
using pixel = std::pair<int, int>;

class render_fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old pointers are kept so that TearDown can put them back; the vectors die with the
    // fixture, and the globals would otherwise point at freed memory.
    saved_pixels_ = double_buffer;
    saved_depths_ = z_buffer;
    saved_texture_ = texture_buffer;
    double_buffer = pixels.data();
    z_buffer = depths.data();
    texture_buffer = texture.data();
    clear();
  }
  void TearDown() override {
    double_buffer = saved_pixels_;
    z_buffer = saved_depths_;
    texture_buffer = saved_texture_;
  }
  void clear() {
    std::fill(pixels.begin(), pixels.end(), BACKGROUND);
    std::fill(depths.begin(), depths.end(), 0xFFFFFFFFu);
  }
  // Only the combined index matters: x equal to SCREEN_W reads the first pixel of the next row.
  uint8_t at(int x, int y) const { return pixels[y * SCREEN_W + x]; }
  std::set<pixel> drawn() const {
    std::set<pixel> s;
    for (int y = 0; y < SCREEN_H; ++y)
      for (int x = 0; x < SCREEN_W; ++x)
        if (at(x, y) != BACKGROUND) s.insert({x, y});
    return s;
  }
  // The depths are looked at too, so a write in the background colour still shows if it stored a
  // depth.
  bool untouched() const {
    return std::all_of(pixels.begin(), pixels.end(), [](uint8_t p) { return p == BACKGROUND; }) &&
           std::all_of(depths.begin(), depths.end(), [](uint32_t d) { return d == 0xFFFFFFFFu; });
  }

  // SetUp hands out data(), so resizing one of these during a test would leave its global
  // dangling.
  std::vector<uint8_t> pixels = std::vector<uint8_t>(SCREEN_BYTES);
  std::vector<uint32_t> depths = std::vector<uint32_t>(SCREEN_BYTES);
  std::vector<uint8_t> texture = std::vector<uint8_t>(TEXTURE_BYTES);

 private:
  uint8_t* saved_pixels_ = nullptr;
  uint32_t* saved_depths_ = nullptr;
  uint8_t* saved_texture_ = nullptr;
};

}  // namespace tf_test
