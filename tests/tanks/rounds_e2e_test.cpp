// The running game, headless, left alone but for passing the round summary
// and leaving the shop: the tanks are all on one team, so every turn that
// runs out ends a round and the next round comes on a new landscape. A long
// idle run, then the same with 127 tanks.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/console_text.h"
#include "support/hud_text.h"
#include "support/png_reader.h"
#include "support/run_game.h"
#include "support/start_game.h"

namespace {
using tf_test::make_temp_dir;
using tf_test::occurrences;
using tf_test::read_file;
using tf_test::run_game;
using tf_test::write_file;

// Pixels where two 320 x 200 pictures differ.
int differing(const std::filesystem::path& a, const std::filesystem::path& b) {
  int wa = 0, ha = 0, wb = 0, hb = 0;
  const std::vector<uint8_t> pa = tf_test::read_png_rgb(a.string(), wa, ha);
  const std::vector<uint8_t> pb = tf_test::read_png_rgb(b.string(), wb, hb);
  if (pa.empty() || pa.size() != pb.size()) return -1;
  int n = 0;
  for (size_t i = 0; i < pa.size(); i += 3) n += pa[i] != pb[i] || pa[i + 1] != pb[i + 1] || pa[i + 2] != pb[i + 2];
  return n;
}

// Every round's end shows the summary, then opens the shop of the tanks'
// team (the tanks of `reset` are people): these lines, again and again, click
// the shop's Done and answer Yes. In the summary the first Y holds it once
// the countdown's step has run out and the next Y goes on. In play they do
// nothing. Each takes four retraces.
std::string leave_shops(int times) {
  std::string s = "mouse 140 190\n";
  for (int i = 0; i < times; i++) s += "button 1\nwait 1\nbutton 0\nwait 1\ntap Y\nwait 1\n";
  return s;
}

// The summary shown at a round's end, from its first step: a key holds it
// once that step has run out, the next one goes on to the shop.
const char* const pass_summary = "tap K\nwait 65\ntap K\nwait 2\n";

// The console's lines, from play: open it, type each line, close it and let
// it fade out.
std::string console_lines(const std::vector<std::string>& lines) {
  std::string s = "tap Grave\nwait 60\n";
  for (const std::string& line : lines) s += "type " + line + "\ntap Enter\n";
  return s + "tap Esc\nwait 100\n";
}

struct idle_run {
  std::filesystem::path dir, data;
  tf_test::run_result result;
  std::string log;
  explicit idle_run(const std::string& script) {
    dir = make_temp_dir("rounds");
    data = dir / "data";
    std::filesystem::copy(TF_DATA_DIR, data);
    write_file(dir / "s.txt", tf_test::start_game_keys() + "wait 5\n" + script);
    result = run_game(dir, "--headless --data data --script s.txt -log_file");
    log = read_file(data / "errors.txt");
  }
  ~idle_run() { std::filesystem::remove_all(dir); }
  std::string tail() const { return log.substr(log.size() > 2000 ? log.size() - 2000 : 0); }
};

TEST(rounds_e2e, idle_rounds_follow_each_other_with_two_tanks_and_with_127) {
  // The game started from the menu plays its two teams' turns, then is
  // replaced by two tanks of one team, so that every turn change ends a
  // round. At speed 1 next_tank ends a round, twice more for two rounds'
  // starts; at speed 0.01 a turn's clock runs out in 6 frames, and a round
  // with its summary and shop takes about 80: 18000 retraces hold some 220
  // rounds.
  const idle_run two(console_lines({"verbose", "speed 0.01"}) +  // the menu's two teams take turns
                     console_lines({"reset 2", "speed 1", "next_tank"}) + "snapshot summary.png\n" + pass_summary +
                     "snapshot shop.png\n" + leave_shops(1) +
                     "wait 5\n"
                     "snapshot c.png\n" +
                     console_lines({"next_tank"}) + pass_summary + leave_shops(1) + "wait 2\nsnapshot a.png\n" +
                     console_lines({"next_tank"}) + pass_summary + leave_shops(1) + "wait 2\nsnapshot b.png\n" +
                     console_lines({"speed 0.01"}) + leave_shops(4500));
  ASSERT_EQ(two.result.status, 0) << two.result.out;
  // (New Game itself starts with "reset 2": the second one is the script's)
  const size_t reset = two.log.find("Game reseting with \r\n2\r\n tanks", two.log.find("\r\nspeed 0.01\r\n"));
  ASSERT_NE(reset, std::string::npos) << two.tail();
  const size_t fast = two.log.find("\r\nspeed 0.01\r\n", reset);
  ASSERT_NE(fast, std::string::npos) << two.tail();

  // Red on team 0 and Blue on team 1 take turns as their clocks run out.
  const char* const order[] = {"Red ran out of time", "It's Blue's turn", "Blue ran out of time", "It's Red's turn"};
  const int start = two.log.find(order[0]) < two.log.find(order[2]) ? 0 : 2;
  size_t at = 0;
  for (int k = start; k < start + 8; k++) {
    at = two.log.find(order[k % 4], at);
    ASSERT_LT(at, reset) << order[k % 4];
  }

  // Each turn change is a round's end: one team, paid, shopping and started
  // again.
  EXPECT_GE(occurrences(two.log, "It's yabba's turn", fast), 200);
  EXPECT_EQ(occurrences(two.log, "ran out of time", reset), 0) << "a round's end gives a full clock";
  EXPECT_EQ(occurrences(two.log, "No tanks created"), 0);

  // Round ends lie between the two pictures: another landscape, another place.
  EXPECT_GT(differing(two.dir / "a.png", two.dir / "b.png"), 320 * 200 / 4);
  // (both mostly black, with text in other places)
  EXPECT_GT(differing(two.dir / "summary.png", two.dir / "shop.png"), 320 * 200 / 50) << "the summary, then the shop";
  EXPECT_GT(differing(two.dir / "shop.png", two.dir / "c.png"), 320 * 200 / 4) << "the shop, then play";
  int w = 0, h = 0;
  const std::vector<uint8_t> shown = tf_test::read_png_rgb((two.dir / "c.png").string(), w, h);
  ASSERT_EQ(w * h, 320 * 200);
  EXPECT_TRUE(tf_test::shows_text8(shown, 0, 0, "It's yabba's turn")) << "the HUD's first line after next_tank";

  // The same with 127 tanks: they settle one after the other every round.
  const idle_run many(console_lines({"verbose", "reset 127", "speed 0.01"}) + leave_shops(4500));
  ASSERT_EQ(many.result.status, 0) << many.result.out;
  const size_t reset127 = many.log.find("Game reseting with \r\n127\r\n tanks");
  ASSERT_NE(reset127, std::string::npos) << many.tail();
  EXPECT_GE(occurrences(many.log, "It's yabba's turn", reset127), 200);
  EXPECT_GE(occurrences(many.log, "yabba shot his team and lost $0", reset127), 200 * 127);
  EXPECT_EQ(occurrences(many.log, "ran out of time", reset127), 0);
  EXPECT_EQ(occurrences(many.log, "No tanks created"), 0);
  EXPECT_EQ(occurrences(many.log, "Failed getting memory"), 0);
}
}  // namespace
