// The running game, headless: the HUD over the view after a console command
// has put a message on it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/hud_text.h"
#include "support/png_reader.h"
#include "support/run_game.h"
#include "support/start_game.h"

namespace {
using tf_test::shows_text8;

TEST(hud_e2e, status_block_weapon_line_and_a_message_over_the_view) {
  const auto dir = tf_test::make_temp_dir("hud");
  std::filesystem::copy(TF_DATA_DIR, dir / "data");
  tf_test::write_file(dir / "s.txt",
                      tf_test::start_game_keys() +
                      "wait 20\n"
                      "tap Grave\n"
                      "type cow_mode\n"
                      "tap Enter\n"
                      "tap Esc\n"
                      "wait 60\n"
                      "snapshot hud.png\n");
  const auto r = tf_test::run_game(dir, "--headless --data data --script s.txt");
  ASSERT_EQ(r.status, 0) << r.out;
  int w = 0, h = 0;
  const std::vector<uint8_t> rgb = tf_test::read_png_rgb((dir / "hud.png").string(), w, h);
  std::filesystem::remove_all(dir);
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 200);

  // The turn order is random: either player may be the current tank.
  const std::string name = shows_text8(rgb, 40, 180, "Red") ? "Red" : "Blue";
  EXPECT_TRUE(shows_text8(rgb, 40, 180, name)) << "the tank's name";
  EXPECT_TRUE(shows_text8(rgb, 0, 0, name + " goes camouflage")) << "the message";
  EXPECT_TRUE(shows_text8(rgb, 5, 180, "100"));
  EXPECT_TRUE(shows_text8(rgb, 5, 170, "Team"));
  EXPECT_TRUE(shows_text8(rgb, 40, 190, "Cannon")) << "the weapon line";
  EXPECT_TRUE(shows_text8(rgb, 13, 190, "-"));
}
}  // namespace
