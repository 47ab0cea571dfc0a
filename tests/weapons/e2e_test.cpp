// The running game, headless: a shot fired with the bound keys flies with
// the camera behind it, lands, blows a crater and hands the turn on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "render/frame.h"
#include "support/png_reader.h"
#include "support/run_game.h"
#include "support/start_game.h"

namespace {
struct picture {
  std::vector<uint8_t> rgb;
  bool ok = false;
  const uint8_t* at(int x, int y) const { return &rgb[(y * SCREEN_W + x) * 3]; }
};

picture load_png(const std::filesystem::path& file) {
  picture p;
  int w = 0, h = 0;
  p.rgb = tf_test::read_png_rgb(file.string(), w, h);
  p.ok = !p.rgb.empty() && w == SCREEN_W && h == SCREEN_H;
  return p;
}

bool same_pixel(const picture& a, const picture& b, int x, int y) {
  const uint8_t *p = a.at(x, y), *q = b.at(x, y);
  return p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
}

// Pixels that differ, leaving out those that change by themselves from one
// retrace to the next in `still` (water recoloured by its palette cycle).
int differing(const picture& a, const picture& b, int x0, int y0, int x1, int y1, const picture* still = nullptr) {
  int n = 0;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) {
      if (still && !same_pixel(a, *still, x, y)) continue;
      n += !same_pixel(a, b, x, y);
    }
  return n;
}

// Pixels in the fireball's orange: strong red, less green, little blue.
int fireball_pixels(const picture& p, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) {
      const uint8_t* c = p.at(x, y);
      n += c[0] > 150 && c[0] > c[1] + 40 && c[2] < 100;
    }
  return n;
}

class shot_e2e : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = tf_test::make_temp_dir("shot");
    std::filesystem::copy(TF_DATA_DIR, dir / "data");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Runs the game with `lines` typed into the console first, then `script`.
  tf_test::run_result play(const std::vector<std::string>& lines, const std::string& script) {
    std::string s = tf_test::start_game_keys() + "wait 20\ntap Grave\n";
    for (const std::string& l : lines) s += "type " + l + "\ntap Enter\n";
    s += "tap Esc\nwait 60\n" + script;
    tf_test::write_file(dir / "s.txt", s);
    return tf_test::run_game(dir, "--headless --data data --script s.txt -log_file -verbose");
  }
  std::filesystem::path dir;
};

TEST_F(shot_e2e, the_camera_follows_the_shell_until_it_lands_and_the_turn_passes) {
  const auto r = play({"speed 1"},
                      "snapshot aim.png\n"
                      "press Space\n"
                      "wait 8\n"
                      "release Space\n"
                      "wait 3\n"
                      "snapshot flight.png\n"
                      "wait 200\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const picture aim = load_png(dir / "aim.png"), flight = load_png(dir / "flight.png");
  ASSERT_TRUE(aim.ok && flight.ok);
  // Behind the shell there is no barrel overlay and the view has moved
  // (less of it changes where the view is mostly sky).
  EXPECT_GT(differing(aim, flight, 135, 160, 135 + 50, 185), 500);
  EXPECT_GT(differing(aim, flight, 0, 20, 320, 140), 320 * 120 / 20);
  const std::string log = tf_test::read_file(dir / "data" / "errors.txt");
  const bool passed = log.find("It's Red's turn") != std::string::npos || log.find("It's Blue's turn") != std::string::npos;
  EXPECT_TRUE(passed) << "the shell came down and the turn passed";
}

TEST_F(shot_e2e, a_shot_watched_from_the_barrel_blows_up_and_leaves_a_scorched_crater) {
  // Where the shell comes down depends on the world the game started with,
  // so the view is taken every other retrace from the release on.
  constexpr int VIEWS = 40;
  // The barrel lowered first, so the shell comes down on the levelled ground
  // in front of the tank, in view whatever the world around it.
  std::string script = "press Up\nwait 12\nrelease Up\nwait 30\nsnapshot before.png\nwait 1\nsnapshot still.png\n"
                       "press Space\nwait 10\nrelease Space\n";
  for (int k = 0; k < VIEWS; k++) script += "wait 2\nsnapshot f" + std::to_string(k) + ".png\n";
  const auto r = play({"speed 1", "bomb_view"}, script);
  ASSERT_EQ(r.status, 0) << r.out;
  const picture before = load_png(dir / "before.png"), still = load_png(dir / "still.png");
  ASSERT_TRUE(before.ok && still.ok);
  std::vector<picture> views;
  for (int k = 0; k < VIEWS; k++) {
    views.push_back(load_png(dir / ("f" + std::to_string(k) + ".png")));
    ASSERT_TRUE(views.back().ok) << k;
  }
  // First the fireball in front of the barrel (the view above the HUD rows;
  // the world may hold a few pixels of its colours already).
  const int base = fireball_pixels(before, 0, 30, 320, 170);
  int fire = 0;
  while (fire < VIEWS && fireball_pixels(views[fire], 0, 30, 320, 170) < base + 100) fire++;
  ASSERT_LT(fire, VIEWS) << "the fireball";
  int x0 = 320, y0 = 200, x1 = 0, y1 = 0;  // where it burns
  for (int y = 30; y < 170; y++)
    for (int x = 0; x < 320; x++)
      if (fireball_pixels(views[fire], x, y, x + 1, y + 1) && !fireball_pixels(before, x, y, x + 1, y + 1)) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
      }
  // Then, once it has gone and before the turn passes, the scorched pit
  // where it was, and the rest of the view as it was.
  int gone = fire + 1;
  while (gone < VIEWS && fireball_pixels(views[gone], 0, 30, 320, 170) > base) gone++;
  ASSERT_LT(gone, VIEWS) << "the fireball has gone";
  const picture& crater = views[gone];
  const int pit = differing(before, crater, x0, y0, x1, std::min(y1 + 10, 170));
  EXPECT_GT(pit, 40) << "the crater";
  // The scorch may reach wider than the fireball did: leave out its columns too.
  for (int y = 20; y < 140; y++)
    for (int x = 0; x < 320; x++) {
      const uint8_t *c = crater.at(x, y), *b = before.at(x, y);
      const bool dark = c[0] < 70 && c[1] < 70 && c[2] < 70, was_dark = b[0] < 70 && b[1] < 70 && b[2] < 70;
      if (dark && !was_dark) x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
    }
  const int around =
      differing(before, crater, 0, 20, 320, 140, &still) - differing(before, crater, x0, 20, x1, 140, &still);
  EXPECT_LT(around, 320 * 120 / 50) << "the rest of the view is as it was";
}
}  // namespace
