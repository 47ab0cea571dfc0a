// The running game, headless: a shot fired with the bound keys flies with
// the camera behind it, lands, blows a crater and hands the turn on.
#include <gtest/gtest.h>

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

int differing(const picture& a, const picture& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) {
      const uint8_t *p = a.at(x, y), *q = b.at(x, y);
      n += p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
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
    std::string s = tf_test::start_game_keys() + "wait 20\ntap Grave\nwait 60\n";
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
  // Behind the shell there is no barrel overlay and the view has moved.
  EXPECT_GT(differing(aim, flight, 135, 160, 135 + 50, 185), 500);
  EXPECT_GT(differing(aim, flight, 0, 20, 320, 140), 320 * 120 / 4);
  const std::string log = tf_test::read_file(dir / "data" / "errors.txt");
  const bool passed = log.find("It's Red's turn") != std::string::npos || log.find("It's Blue's turn") != std::string::npos;
  EXPECT_TRUE(passed) << "the shell came down and the turn passed";
}

TEST_F(shot_e2e, a_shot_watched_from_the_barrel_blows_up_and_leaves_a_scorched_crater) {
  const auto r = play({"speed 1", "bomb_view"},
                      "snapshot before.png\n"
                      "press Space\n"
                      "wait 10\n"
                      "release Space\n"
                      "wait 14\n"
                      "snapshot blast.png\n"
                      "wait 23\n"
                      "snapshot crater.png\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const picture before = load_png(dir / "before.png"), blast = load_png(dir / "blast.png"),
                crater = load_png(dir / "crater.png");
  ASSERT_TRUE(before.ok && blast.ok && crater.ok);
  // Some twenty cells in front of the barrel: first the fireball, then,
  // once it has gone and before the turn passes, the scorched pit.
  EXPECT_GT(differing(before, blast, 100, 90, 220, 146), 800) << "the fireball";
  const int pit = differing(before, crater, 100, 110, 220, 146);
  EXPECT_GT(pit, 40) << "the crater, a thin dark strip seen from this low";
  EXPECT_GT(fireball_pixels(blast, 100, 60, 220, 146), 300);
  EXPECT_EQ(fireball_pixels(crater, 100, 60, 220, 146), 0) << "the fireball has gone";
  EXPECT_LT(differing(before, crater, 0, 20, 90, 100), 20) << "the rest of the view is as it was";
}
}  // namespace
