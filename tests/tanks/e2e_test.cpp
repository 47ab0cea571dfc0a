// The running game, headless, in its data folder: the view from the first
// tank's barrel after start-up, then the same tank from behind.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/pcx.h"
#include "platform/platform.h"
#include "render/frame.h"
#include "support/png_reader.h"
#include "support/run_game.h"
#include "support/start_game.h"

namespace {
using tf_test::make_temp_dir;
using tf_test::read_file;
using tf_test::run_game;
using tf_test::write_file;

struct picture {
  std::vector<uint8_t> rgb;
  bool ok = false;
  const uint8_t* at(int x, int y) const { return &rgb[(y * SCREEN_W + x) * 3]; }
  bool same_at(const picture& o, int x, int y) const { return same(at(x, y), o.at(x, y)); }
  static bool same(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }
};

picture load_png(const std::filesystem::path& file) {
  picture p;
  int w = 0, h = 0;
  p.rgb = tf_test::read_png_rgb(file.string(), w, h);
  p.ok = !p.rgb.empty() && w == 320 && h == 200;
  return p;
}

// Pixels of the rectangle where the two pictures differ.
int differing(const picture& a, const picture& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) n += !a.same_at(b, x, y);
  return n;
}

class tank_e2e : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir("tanks");
    data = dir / "data";
    std::filesystem::copy(TF_DATA_DIR, data);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir, data;
};

TEST_F(tank_e2e, barrel_view_after_start_up_then_the_tank_from_behind) {
  ASSERT_TRUE(std::filesystem::exists(data / "t-barrel.ply")) << "the content program's data is missing";
  write_file(dir / "s.txt",
             tf_test::start_game_keys() +
             "wait 20\n"
             "snapshot inside.png\n"
             "tap Grave\n"
             "type view out\n"
             "tap Enter\n"
             "tap Esc\n"
             "wait 60\n"
             "snapshot outside.png\n"
             "tap Grave\n"
             "type cow_mode\n"
             "tap Enter\n"
             "tap Esc\n"
             "wait 60\n"
             "snapshot cow.png\n");
  const auto r = run_game(dir, "--headless --data data --script s.txt -log_file");
  ASSERT_EQ(r.status, 0) << r.out;
  const picture inside = load_png(dir / "inside.png");
  const picture outside = load_png(dir / "outside.png");
  const picture cow = load_png(dir / "cow.png");
  ASSERT_TRUE(inside.ok && outside.ok && cow.ok);

  // The barrel picture, in the colours the pod sight's picture leaves on
  // entries 225..240 (it is read second), covers the bottom of the view.
  std::vector<uint8_t> barrel(PRE_HUD_W * PRE_HUD_H), sight(POD_SIGHT_W * POD_SIGHT_H);
  ASSERT_EQ(read_pcx(barrel.data(), PRE_HUD_W, PRE_HUD_H, (data / "barrel2.pcx").c_str(), 0, 15, 225), 0);
  ASSERT_EQ(read_pcx(sight.data(), POD_SIGHT_W, POD_SIGHT_H, (data / "podsight.pcx").c_str(), 0, 15, 225), 0);
  int opaque = 0, matching = 0;
  for (int y = 0; y < PRE_HUD_H; y++)
    for (int x = 0; x < PRE_HUD_W; x++) {
      const uint8_t c = barrel[y * PRE_HUD_W + x];
      if (c == OVERLAY_TRANSPARENT) continue;
      opaque++;
      uint8_t e[3];
      read_palette_entry(c, e[0], e[1], e[2]);
      const uint8_t* got = inside.at(135 + x, 148 + y);
      matching += got[0] == e[0] * 255 / 63 && got[1] == e[1] * 255 / 63 && got[2] == e[2] * 255 / 63;
    }
  ASSERT_GT(opaque, 200);
  EXPECT_EQ(matching, opaque) << "the barrel overlay";

  // Above it the landscape: far more than a cleared screen's one colour.
  int varied = 0;
  for (int y = 20; y < 140; y++)
    for (int x = 1; x < SCREEN_W; x++)
      varied += !picture::same(inside.at(x, y), inside.at(x - 1, y)) || !picture::same(inside.at(x, y), inside.at(x, y - 1));
  EXPECT_GT(varied, 2000) << "landscape seen from the barrel";

  // From outside there is no barrel overlay and the view is another one.
  EXPECT_GT(differing(inside, outside, 135, 148, 185, 200), opaque / 2);
  EXPECT_GT(differing(inside, outside, 0, 0, 320, 140), 320 * 140 / 4);

  // The tank stands in the lower middle, 20 cells ahead of the eye and 5
  // below it: disguised as a cow only that part of the picture changes.
  EXPECT_GT(differing(outside, cow, 100, 120, 220, 200), 500) << "the tank seen from behind";
  // (only the rotating water colours change there)
  EXPECT_LT(differing(outside, cow, 0, 0, 320, 60), 320 * 60 / 50) << "the landscape is the same";
}
}  // namespace
