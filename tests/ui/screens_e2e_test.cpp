// The round summary, help, stats and credits in the running game, headless:
// how they look, the time they keep out of the frame rate, and a run that
// ends inside each of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/game_folder.h"
#include "support/hud_text.h"
#include "support/run_game.h"
#include "support/start_game.h"

namespace {
using tf_test::read_file;
using tf_test::write_file;

// A round that ends at the next change of turn: three tanks on one team.
const char* const one_team_round =
    "wait 20\n"
    "tap Grave\n"
    "wait 60\n"
    "type reset 3\n"
    "tap Enter\n"
    "type set_name 0 \"Ann\"\n"
    "tap Enter\n"
    "type set_name 1 \"Bob\"\n"
    "tap Enter\n"
    "type set_name 2 \"Cid\"\n"
    "tap Enter\n"
    "type next_tank\n"
    "tap Enter\n"
    "tap Esc\n"
    "wait 100\n";  // the console fades out; the summary is up

// Gradient colours as the snapshot shows them (6-bit palette values).
struct rgb6 {
  int r, g, b;
};
rgb6 gradient(rgb6 full, int row) {
  const int k = 5 + 2 * row;
  return {full.r * k / 13, full.g * k / 13, full.b * k / 13};
}
constexpr rgb6 WHITE{63, 63, 63}, GREY{24, 24, 24}, RED{63, 0, 0};

class screens_e2e : public tf_test::game_folder_test {
 protected:
  screens_e2e() : game_folder_test("screens") {}
  tf_test::run_result run(const std::string& script) {
    write_file(dir / "s.txt", script);
    return tf_test::run_game(dir, "--headless --data data --script s.txt -log_file");
  }
  // Pixels of the rectangle in this colour.
  static int count(const std::vector<uint8_t>& rgb, int x0, int y0, int x1, int y1, rgb6 c) {
    int n = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) {
        const uint8_t* p = &rgb[(y * 320 + x) * 3];
        n += p[0] == c.r * 255 / 63 && p[1] == c.g * 255 / 63 && p[2] == c.b * 255 / 63;
      }
    return n;
  }
  static int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 3) n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return n;
  }
};

TEST_F(screens_e2e, help_and_stats_open_on_f1_and_f2_and_give_the_game_back) {
  const auto r = run(tf_test::start_game_keys() +
                     "wait 20\nsnapshot play.png\n"
                     "tap F1\nwait 5\nsnapshot help.png\n"
                     "wait 1400\n"  // twenty seconds of reading
                     "tap Esc\nwait 5\nsnapshot back.png\n"
                     "tap F2\nwait 5\nsnapshot stats.png\n"
                     "tap Esc\nwait 5\n"
                     "tap Grave\nwait 60\ntype fps\ntap Enter\ntap Esc\nwait 10\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto play = picture("play.png"), help = picture("help.png"), back = picture("back.png"),
             stats = picture("stats.png");
  ASSERT_FALSE(play.empty() || help.empty() || back.empty() || stats.empty());

  // Help: the title in the HUD's red, the lines in its grey, nothing else.
  EXPECT_GT(count(help, 130, 5, 190, 10, {16 + 6 * 3, 0, 0}), 5) << "title, its third row";
  EXPECT_GT(count(help, 90, 20, 230, 21, {16, 16, 16}), 10) << "\"Current keyboard controls\", first row";
  EXPECT_GT(count(help, 40, 80, 280, 81, {16, 16, 16}), 10) << "a key line";
  EXPECT_EQ(count(help, 0, 130, 320, 200, {0, 0, 0}), 320 * 70) << "below the text the screen is clear";

  // Stats: the two players' names in white, their numbers in grey.
  EXPECT_GT(count(stats, 10, 35, 30, 36, gradient(WHITE, 0)), 3) << "Red";
  EXPECT_GT(count(stats, 10, 43, 30, 44, gradient(WHITE, 0)), 3) << "Blue";
  EXPECT_GT(count(stats, 140, 36, 160, 40, gradient(GREY, 1)), 1) << "a zero";
  EXPECT_GT(count(stats, 100, 3, 220, 4, gradient(WHITE, 0)), 20) << "title";

  // The game goes on where it stood (only the water colours move).
  EXPECT_LT(differing(play, back), 320 * 200 / 50);

  // The minutes in the help screen do not count as play: the frame rate
  // stays near the display's 70 a second.
  const std::string l = log();
  const size_t at = l.find("Average FPS = ");
  ASSERT_NE(at, std::string::npos) << l;
  const int fps = std::atoi(l.c_str() + l.find_first_of("0123456789", at));
  EXPECT_GE(fps, 40) << l.substr(at, 30);
}

TEST_F(screens_e2e, summary_counts_down_holds_and_the_next_round_begins) {
  const auto r = run(tf_test::start_game_keys() + one_team_round +
                     "snapshot count.png\n"
                     "tap K\nwait 70\nsnapshot hold.png\n"
                     "tap K\nwait 2\n"
                     "tap Esc\nwait 2\ntap Y\nwait 10\n"  // team 0's shopping (team 1 has no tanks)
                     "snapshot next.png\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto count_png = picture("count.png"), hold = picture("hold.png"), next = picture("next.png");
  ASSERT_FALSE(count_png.empty() || hold.empty() || next.empty());

  EXPECT_GT(count(count_png, 100, 15, 220, 16, gradient(WHITE, 0)), 20) << "Round 1 Summary";
  EXPECT_GT(count(count_png, 20, 31, 80, 32, gradient(RED, 0)), 5) << "Team 0 won";
  EXPECT_GT(count(count_png, 30, 40, 70, 60, gradient(RED, 2)), 10) << "its three tanks";
  EXPECT_GT(count(count_png, 100, 186, 220, 187, gradient(WHITE, 0)), 20) << "Continuing on in 15";
  EXPECT_GT(count(count_png, 100, 194, 220, 195, gradient(GREY, 0)), 20) << "Press any key to hold";

  EXPECT_EQ(count(hold, 0, 186, 320, 191, {0, 0, 0}), 320 * 5) << "the countdown is gone";
  EXPECT_GT(count(hold, 90, 194, 230, 195, gradient(WHITE, 0)), 20) << "Press any key to continue";
  EXPECT_EQ(count(hold, 90, 194, 230, 199, gradient(GREY, 0)), 0) << "the hold line is gone";

  EXPECT_TRUE(tf_test::shows_text8(next, 0, 0, "It's ")) << "the next round's first turn";
}

TEST_F(screens_e2e, credits_from_the_main_menu_during_a_game) {
  const auto r = run(tf_test::start_game_keys() +
                     "wait 20\n"
                     "tap Esc\nwait 4\n"  // the main menu
                     "tap Down\ntap Down\ntap Enter\n"
                     "wait 200\nsnapshot credits.png\n"
                     "tap Esc\nwait 30\nsnapshot menu.png\n"
                     "tap Esc\nwait 20\nsnapshot play.png\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto credits = picture("credits.png"), menu = picture("menu.png"), play = picture("play.png");
  ASSERT_FALSE(credits.empty() || menu.empty() || play.empty());
  // Scattered names in the menu's blue and red.
  EXPECT_GT(count(credits, 0, 0, 320, 200, {0, 32, 63}) + count(credits, 0, 0, 320, 200, {63, 0, 0}), 100);
  // The Esc that ended the credits did not also close the menu: its title
  // and its highlighted Credits item are there.
  EXPECT_GT(count(menu, 100, 10, 220, 18, {0, 32, 63}), 60) << "title";
  EXPECT_GT(count(menu, 120, 100, 200, 108, {63, 0, 0}), 30) << "Credits highlighted";
  // The next Esc goes back to the game.
  EXPECT_EQ(count(play, 100, 10, 220, 18, {0, 32, 63}), 0) << "the menu has gone";
}

TEST_F(screens_e2e, a_run_that_ends_inside_a_screen_ends_normally) {
  struct case_t {
    const char* where;
    std::string script;
  } cases[] = {
      {"help", tf_test::start_game_keys() + "wait 20\ntap F1\nwait 10\n"},
      {"stats", tf_test::start_game_keys() + "wait 20\ntap F2\nwait 10\n"},
      {"summary countdown", tf_test::start_game_keys() + one_team_round},
      {"summary hold", tf_test::start_game_keys() + one_team_round + "tap K\nwait 100\n"},
      {"credits", "press Esc\nwait 2\nrelease Esc\nwait 4\ntap Down\ntap Down\ntap Enter\nwait 300\n"},
  };
  for (const case_t& c : cases) {
    const auto r = run(c.script);
    EXPECT_EQ(r.status, 0) << c.where << "\n" << r.out;
    EXPECT_NE(r.out.find("Normal Termination"), std::string::npos) << c.where;
  }
}
}  // namespace
