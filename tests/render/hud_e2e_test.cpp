// The running game, headless: the HUD over the view after a console command
// has put a message on it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/png_reader.h"
#include "support/run_game.h"
#include "support/start_game.h"

namespace {
// Whether every ink pixel of `text` in the 8x8 font, from (x, y), shows the
// HUD's grey ramp (or its red one) in the snapshot.
bool shows_text8(const std::vector<uint8_t>& rgb, int x, int y, const std::string& text, bool lit = false) {
  const uint8_t* rom = read_rom_font();
  int ink = 0;
  for (size_t k = 0; k < text.size(); k++)
    for (int i = 0; i < 8; i++)
      for (int j = 0; j < 8; j++) {
        if (!(rom[static_cast<uint8_t>(text[k]) * 8 + i] & (0x80 >> j))) continue;
        ink++;
        const uint8_t* p = &rgb[((y + i) * SCREEN_W + x + 8 * static_cast<int>(k) + j) * 3];
        const int level = (16 + 6 * i) * 255 / 63;
        if (p[0] != level || p[1] != (lit ? 0 : level) || p[2] != (lit ? 0 : level)) return false;
      }
  return ink > 0;
}

TEST(hud_e2e, status_block_weapon_line_and_a_message_over_the_view) {
  const auto dir = tf_test::make_temp_dir("hud");
  std::filesystem::copy(TF_DATA_DIR, dir / "data");
  tf_test::write_file(dir / "s.txt",
                      tf_test::start_game_keys() +
                      "wait 20\n"
                      "tap Grave\n"
                      "wait 60\n"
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
