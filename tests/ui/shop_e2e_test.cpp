// The shop in the running game, headless: people shop with the mouse and
// keys before the first round and between rounds; computer teams shop by
// themselves.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "render/frame.h"
#include "support/game_folder.h"
#include "support/hud_text.h"
#include "support/run_game.h"
#include "support/start_game.h"
#include "ui/screen_kit.h"

namespace {
using tf_test::read_file;
using tf_test::write_file;

struct rgb_colour {
  int r, g, b;
};
constexpr rgb_colour WHITE{63, 63, 63}, GREY{24, 24, 24};

std::string click(int x, int y, int button = 1) {
  return "mouse " + std::to_string(x) + " " + std::to_string(y) + "\nbutton " + std::to_string(button) +
         "\nwait 1\nbutton 0\nwait 3\n";
}

class shop_e2e : public tf_test::game_folder_test {
 protected:
  shop_e2e() : game_folder_test("shop") {}
  tf_test::run_result run(const std::string& script) {
    write_file(dir / "s.txt", script);
    return tf_test::run_game(dir, "--headless --data data --script s.txt -log_file");
  }
  // Whether the picture shows the text in the screen font, centred on x (or
  // from x), in the gradient of the colour.
  static bool shows(const std::vector<uint8_t>& rgb, int x, int y, const std::string& text, rgb_colour c,
                    bool centred = true) {
    if (rgb.empty()) return false;
    if (!double_buffer) allocate_frame_buffers();
    std::memset(double_buffer, 0, SCREEN_BYTES);
    if (centred)
      draw_screen_centred(x, y, text.c_str(), 1);
    else
      draw_screen_text(x, y, text.c_str(), 1);
    int ink = 0;
    for (int i = 0; i < SCREEN_BYTES; i++) {
      if (!double_buffer[i]) continue;
      ink++;
      const int k = 5 + 2 * (double_buffer[i] - 1);  // the glyph row's step of the gradient
      const uint8_t* p = &rgb[i * 3];
      if (p[0] != c.r * k / 13 * 255 / 63 || p[1] != c.g * k / 13 * 255 / 63 || p[2] != c.b * k / 13 * 255 / 63)
        return false;
    }
    return ink > 0;
  }
};

// One team's first visit: its tank's screen, the weapon shop, a Bovine
// bought and moved onto the tank, Back, then Done.
std::string buy_a_bovine(const std::string& tag) {
  return "mouse 300 100\nwait 2\nsnapshot team-" + tag + ".png\n" + click(20, 37) + click(260, 12) + click(20, 40) +
         "snapshot weapons-" + tag + ".png\n" + "tap Esc\nwait 3\n" + click(240, 20) + "snapshot tank-" + tag +
         ".png\n" + click(140, 190) + click(140, 190) + "tap Y\nwait 3\n";
}

TEST_F(shop_e2e, people_shop_before_the_first_round_and_between_rounds) {
  const auto r = run(tf_test::new_game_keys() + "wait 3\n" + buy_a_bovine("red") + buy_a_bovine("blue") +
                     "wait 5\n"
                     "tap Grave\nwait 60\ntype ammo\ntap Enter\n"
                     // One team of two: the next turn ends the round, and the
                     // shop comes again (team 1 has no tanks now).
                     "type reset 2\ntap Enter\ntype next_tank\ntap Enter\ntap Esc\nwait 100\n"
                     "tap K\nwait 65\ntap K\nwait 3\n"  // the round's summary: hold, go on
                     "snapshot between.png\n" +
                     click(20, 45) + click(180, 190) + "snapshot next.png\n" + click(140, 190) +
                     "tap Esc\nwait 3\ntap Y\nwait 5\nsnapshot play.png\n");
  ASSERT_EQ(r.status, 0) << r.out;

  // Each team's own screen, its weapon shop with the money left (65000 less
  // 31000), and the tank with its Bovine (none left in the arsenal).
  const struct {
    const char* tag;
    const char* team;
    const char* name;
  } visits[] = {{"red", "Team #0", "Red"}, {"blue", "Team #1", "Blue"}};
  for (const auto& v : visits) {
    const auto team = picture(std::string("team-") + v.tag + ".png");
    EXPECT_TRUE(shows(team, 160, 5, v.team, WHITE)) << v.tag;
    EXPECT_TRUE(shows(team, 10, 35, v.name, WHITE, false)) << v.tag;
    EXPECT_TRUE(shows(team, 140, 190, "Done", WHITE)) << v.tag;
    const auto weapons = picture(std::string("weapons-") + v.tag + ".png");
    EXPECT_TRUE(shows(weapons, 160, 187, "34000", WHITE)) << v.tag;
    EXPECT_TRUE(shows(weapons, 200, 38, "   1", WHITE)) << v.tag << ": one Bovine in the arsenal";
    const auto tank = picture(std::string("tank-") + v.tag + ".png");
    EXPECT_TRUE(shows(tank, 140, 2, v.name, WHITE)) << v.tag;
    EXPECT_TRUE(shows(tank, 235, 20, "1", WHITE)) << v.tag;
    EXPECT_TRUE(shows(tank, 250, 20, "Bovine (0)", GREY, false)) << v.tag;
  }
  const std::string l = log();
  EXPECT_NE(l.find("ammo\r\n\t-1\r\n\t1\r\n\t1\r\n"), std::string::npos) << "the Bovine is carried into play";

  // Between rounds: team 0's two tanks, the second reached with Next; then
  // play, with no screen for the team left without tanks.
  const auto between = picture("between.png"), next = picture("next.png"), play = picture("play.png");
  EXPECT_TRUE(shows(between, 160, 5, "Team #0", WHITE));
  EXPECT_TRUE(shows(between, 10, 43, "yabba", WHITE, false));
  EXPECT_TRUE(shows(next, 140, 18, "2 of 2", WHITE));
  EXPECT_TRUE(shows(next, 100, 190, "Prev", WHITE));
  ASSERT_FALSE(play.empty());
  EXPECT_TRUE(tf_test::shows_text8(play, 0, 0, "It's yabba's turn"));
}

TEST_F(shop_e2e, computer_teams_shop_by_themselves) {
  // New Game with two computer players on teams 0 and 1.
  const auto r = run(
      "press Esc\nwait 2\nrelease Esc\nwait 2\ntap Enter\nwait 2\n"
      "type Red\ntap Right\ntap Enter\ntap Left\ntap Enter\n"
      "type Blue\ntap Right\ntap Enter\ntap Right\ntap 1\ntap Up\ntap Up\ntap Enter\n"
      "wait 5\nsnapshot play.png\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string l = log();
  EXPECT_NE(l.find("Team 0 has $"), std::string::npos) << l.substr(l.size() > 1500 ? l.size() - 1500 : 0);
  EXPECT_NE(l.find("Team 1 has $"), std::string::npos);
  const auto play = picture("play.png");
  ASSERT_FALSE(play.empty());
  EXPECT_FALSE(shows(play, 160, 5, "Team #0", WHITE)) << "no team screen";
  EXPECT_FALSE(shows(play, 160, 5, "Team #1", WHITE));
}
}  // namespace
