// The game's menus headless, driven by scripts: how they look, the mouse,
// leaving from inside them, and the settings they save.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/game_folder.h"
#include "support/run_game.h"
#include "support/start_game.h"

namespace {
using tf_test::read_file;
using tf_test::run_game;
using tf_test::write_file;

class menu_e2e : public tf_test::game_folder_test {
 protected:
  menu_e2e() : game_folder_test("menus") {}
  tf_test::run_result run(const std::string& script) {
    write_file(dir / "s.txt", tf_test::skip_intro_keys() + script);  // the menu is up
    return run_game(dir, "--headless --data data --script s.txt -log_file");
  }
  // Pixels of the rectangle with exactly this colour (6-bit components).
  static int count(const std::vector<uint8_t>& rgb, int x0, int y0, int x1, int y1, int r, int g, int b) {
    int n = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) {
        const uint8_t* p = &rgb[(y * 320 + x) * 3];
        n += p[0] == r * 255 / 63 && p[1] == g * 255 / 63 && p[2] == b * 255 / 63;
      }
    return n;
  }
};

TEST_F(menu_e2e, main_menu_new_game_and_options_look_right) {
  const auto r = run("wait 10\nsnapshot main.png\n"
                     "tap Enter\nwait 3\ntype Ann\nwait 2\nsnapshot new.png\n"
                     "tap Esc\nwait 3\ntap Down\nwait 2\ntap Enter\nwait 10\nsnapshot options.png\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto main = picture("main.png"), ng = picture("new.png"), opt = picture("options.png");
  ASSERT_FALSE(main.empty() || ng.empty() || opt.empty());

  // The title in blue, "New Game" (row 80) highlighted red, the others blue.
  EXPECT_GT(count(main, 100, 10, 220, 18, 0, 32, 63), 60) << "title";
  EXPECT_GT(count(main, 120, 80, 200, 88, 63, 0, 0), 40) << "New Game highlighted";
  EXPECT_GT(count(main, 120, 90, 200, 98, 0, 32, 63), 40) << "Options";
  EXPECT_GT(count(main, 120, 100, 200, 108, 0, 32, 63), 40) << "Credits";
  EXPECT_GT(count(main, 120, 110, 200, 118, 0, 32, 63), 20) << "Exit";
  EXPECT_EQ(count(main, 0, 150, 320, 200, 0, 32, 63), 0) << "nothing below the items";

  // New Game: the typed name in orange, the field's dots in grey, the
  // column headings in white, Human in blue, the slot's bar behind the name.
  const int orange[3] = {63, 32, 0};
  EXPECT_GT(count(ng, 70, 30, 85, 35, orange[0] * 5 / 13, orange[1] * 5 / 13, 0), 3) << "Ann";
  EXPECT_GT(count(ng, 85, 34, 170, 35, 32 * 13 / 13, 32, 32), 10) << "dots";
  EXPECT_GT(count(ng, 210, 20, 235, 21, 63 * 5 / 13, 63 * 5 / 13, 63 * 5 / 13), 3) << "Team heading";
  EXPECT_GT(count(ng, 175, 30, 205, 31, 0, 0, 63 * 5 / 13), 5) << "Human";
  EXPECT_GT(count(ng, 69, 29, 171, 36, 32 * 5 / 13, 32 * 5 / 13, 32 * 5 / 13), 300) << "selection bar";

  // Options: four lines around the middle, the first highlighted with its
  // slider track and knob.
  EXPECT_GT(count(opt, 40, 80, 300, 88, 63, 0, 0), 80) << "View Distance";
  EXPECT_GT(count(opt, 40, 90, 300, 118, 0, 32, 63), 200) << "the other three";
}

TEST_F(menu_e2e, a_script_that_ends_inside_a_menu_ends_normally) {
  struct ending {
    const char* where;
    const char* script;
  } cases[] = {
      {"main menu", "wait 3\n"},
      {"New Game", "tap Enter\nwait 3\n"},
      {"Game Options", "tap Enter\nwait 2\ntap Up\ntap Up\nwait 1\ntap Enter\nwait 3\n"},
      {"Options", "tap Down\ntap Enter\nwait 3\n"},
      {"key capture", "tap Down\ntap Enter\nwait 2\ntap Up\ntap Enter\nwait 2\ntap Enter\nwait 3\n"},
  };
  for (const ending& c : cases) {
    const auto r = run(c.script);
    EXPECT_EQ(r.status, 0) << c.where << "\n" << r.out;
    EXPECT_NE(r.out.find("Normal Termination"), std::string::npos) << c.where;
  }
}

TEST_F(menu_e2e, exit_leaves_through_the_fade) {
  const auto r = run("wait 2\ntap Up\nwait 2\ntap Enter\nwait 2000\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Normal Termination"), std::string::npos);
}

TEST_F(menu_e2e, the_mouse_works_the_main_menu_and_new_game) {
  // New Game on row 85; Random Names (row 115) fills all ten slots on one
  // team, so Begin Game (row 135) is refused until slot 1's team (x 220,
  // row 38) is clicked up to 1.
  auto click = [](int x, int y) {
    return "mouse " + std::to_string(x) + " " + std::to_string(y) + "\nwait 1\nbutton 1\nwait 1\nbutton 0\nwait 2\n";
  };
  const auto r = run("wait 3\n" + click(160, 88) + click(160, 117) + click(160, 137) + "snapshot refused.png\n" +
                     click(220, 40) + click(160, 137) + "wait 5\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string l = log();
  EXPECT_NE(l.find("reset 10"), std::string::npos) << l.substr(l.size() > 1500 ? l.size() - 1500 : 0);
  const auto refused = picture("refused.png");
  ASSERT_FALSE(refused.empty());
  EXPECT_GT(count(refused, 0, 188, 160, 193, 63 * 5 / 13, 63 * 5 / 13, 63 * 5 / 13), 20) << "the status line";
}

TEST_F(menu_e2e, options_are_saved_when_the_menu_closes) {
  write_file(dir / "data" / "autoexec.cfg", "sound irq 5\r\nrem by hand\r\n");
  const auto r = run("tap Down\ntap Enter\nwait 2\ntap Down\ntap Left\ntap Left\ntap Esc\nwait 3\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string cfg = read_file(dir / "data" / "autoexec.cfg");
  EXPECT_EQ(cfg.rfind("sound irq 5\r\nrem by hand\r\nset_view_size ", 0), 0u) << cfg;
  EXPECT_NE(cfg.find("sound set_master_volume 18\r\n"), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("key KEY_PLANEVIEW "), std::string::npos);
}

TEST_F(menu_e2e, the_shared_keys_start_a_game_of_red_and_blue) {
  const auto r = run(tf_test::start_game_keys() + "wait 5\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string l = log();
  EXPECT_NE(l.find("reset 2\r\n"), std::string::npos);
  EXPECT_NE(l.find("set_name 0 \"Red\"\r\nset_name 1 \"Blue\""), std::string::npos) << l;
}
}  // namespace

namespace {
TEST_F(menu_e2e, without_esc_the_whole_intro_plays_into_the_menu) {
  // About 90 s at 70 Hz: the lens, the film, the title, the burst.
  write_file(dir / "s.txt", "wait 1500\nsnapshot lens.png\nwait 3000\nsnapshot film.png\nwait 1300\n"
                            "snapshot title.png\nwait 900\nsnapshot main.png\n");
  const auto r = run_game(dir, "--headless --data data --script s.txt -log_file");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto lens = picture("lens.png"), film = picture("film.png"), title = picture("title.png"),
             main = picture("main.png");
  ASSERT_FALSE(lens.empty() || film.empty() || title.empty() || main.empty());
  auto lit = [](const std::vector<uint8_t>& rgb) {
    int n = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) n += rgb[i] + rgb[i + 1] + rgb[i + 2] > 60;
    return n;
  };
  EXPECT_GT(lit(lens), 2000) << "the lens over the green picture";
  EXPECT_GT(lit(film), 2000) << "the film";
  EXPECT_GT(lit(title), 20000) << "the burning title";
  EXPECT_GT(count(main, 100, 10, 220, 18, 0, 32, 63), 60) << "the main menu's title";
  EXPECT_EQ(log().find("Couldn't open"), std::string::npos);
}
}  // namespace
