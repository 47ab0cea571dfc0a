// The running game, headless, left alone: the start-up world's tanks are all
// on one team, so every turn that runs out ends a round and the next round
// comes on a new landscape. A long idle run, then the same with 127 tanks.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/hud_text.h"
#include "support/png_reader.h"
#include "support/run_game.h"
#include "support/start_game.h"

namespace {
using tf_test::make_temp_dir;
using tf_test::read_file;
using tf_test::run_game;
using tf_test::write_file;

int occurrences(const std::string& hay, const std::string& needle, size_t from = 0, size_t to = std::string::npos) {
  int n = 0;
  for (size_t at = hay.find(needle, from); at != std::string::npos && at < to; at = hay.find(needle, at + 1)) n++;
  return n;
}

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

TEST(rounds_e2e, idle_rounds_follow_each_other_with_two_tanks_and_with_127) {
  const std::filesystem::path dir = make_temp_dir("rounds");
  const std::filesystem::path data = dir / "data";
  std::filesystem::copy(TF_DATA_DIR, data);
  // At speed 0.01 a turn's clock runs out in 6 frames; 1250 frames are
  // more than 200 rounds. The game started from the menu is replaced by two
  // tanks of one team, so every turn change ends a round.
  write_file(dir / "s.txt",
             tf_test::start_game_keys() +
             "wait 5\n"
             "tap Grave\n"
             "wait 60\n"
             "type verbose\n"
             "tap Enter\n"
             "type reset 2\n"
             "tap Enter\n"
             "type speed 0.01\n"
             "tap Enter\n"
             "tap Esc\n"
             "wait 1250\n"
             "snapshot a.png\n"
             "wait 6\n"
             "snapshot b.png\n"
             "tap Grave\n"
             "wait 60\n"
             "type speed 1\n"  // so that the HUD's messages stay 200 frames
             "tap Enter\n"
             "type next_tank\n"
             "tap Enter\n"
             "tap Esc\n"
             "wait 100\n"  // the console fades out, then the turn changes
             "snapshot c.png\n"
             "tap Grave\n"
             "wait 60\n"
             "type reset 127\n"
             "tap Enter\n"
             "type speed 0.01\n"
             "tap Enter\n"
             "tap Esc\n"
             "wait 1250\n");
  const auto r = run_game(dir, "--headless --data data --script s.txt -log_file");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string log = read_file(data / "errors.txt");
  const size_t reset = log.find("Game reseting with \r\n127\r\n tanks");
  ASSERT_NE(reset, std::string::npos) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);

  // Each turn change is a round's end: one team, paid and started again.
  EXPECT_GE(occurrences(log, "It's yabba's turn", 0, reset), 200);
  EXPECT_GE(occurrences(log, "It's yabba's turn", reset), 200);
  EXPECT_EQ(occurrences(log, "ran out of time"), 0) << "a round's end gives a full clock";
  EXPECT_EQ(occurrences(log, "No tanks created"), 0);
  EXPECT_EQ(occurrences(log, "Failed getting memory"), 0);
  // The 127 tanks settle one after the other every round.
  EXPECT_GE(occurrences(log, "yabba shot his team and lost $0", reset), 200 * 127);

  // Six frames apart lies a round's end: another landscape, another place.
  EXPECT_GT(differing(dir / "a.png", dir / "b.png"), 320 * 200 / 4);
  int w = 0, h = 0;
  const std::vector<uint8_t> shown = tf_test::read_png_rgb((dir / "c.png").string(), w, h);
  ASSERT_EQ(w * h, 320 * 200);
  EXPECT_TRUE(tf_test::shows_text8(shown, 0, 0, "It's yabba's turn")) << "the HUD's first line after next_tank";
  std::filesystem::remove_all(dir);
}
}  // namespace
