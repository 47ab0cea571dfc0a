// The real game, headless: a tapped key reaches the loop that reads it after
// any wait, whether the frame loop or the console reads it.
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/run_game.h"
#include "support/start_game.h"

namespace {
namespace fs = std::filesystem;

constexpr int LAST_WAIT = 200;

class tap_e2e : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = tf_test::make_temp_dir("tap");
    tf_test::write_file(dir / "autoexec.cfg", "set_view_size 4\r\n");  // small frames, the same loops
  }
  void TearDown() override { fs::remove_all(dir); }
  tf_test::run_result run(const std::string& script) {
    tf_test::write_file(dir / "s.txt", tf_test::start_game_keys() + script);
    return tf_test::run_game(dir, "--headless --script s.txt -log_file --max-seconds 3000");
  }
  fs::path dir;
};

// The frame loop reads the console key; the console reads the typed keys,
// which come without a pause while it is still fading in.
TEST_F(tap_e2e, the_console_opens_after_every_wait) {
  std::string script;
  for (int n = 0; n <= LAST_WAIT; n++)
    script += "wait " + std::to_string(n) + "\ntap Grave\ntype rem " + std::to_string(n) + "\ntap Enter\ntap Esc\n";
  const auto r = run(script);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string log = tf_test::read_file(dir / "errors.txt");
  std::string missed;
  for (int n = 0; n <= LAST_WAIT; n++)
    if (log.find("\r\nrem " + std::to_string(n) + "\r\n") == std::string::npos) missed += " " + std::to_string(n);
  EXPECT_EQ(missed, "") << "waits after which the console stayed shut";
}

// The movie key is read by the frame loop once a frame; with movie_len 1
// each tap made while the game waits in that loop is one movie frame.
TEST_F(tap_e2e, each_movie_key_tap_is_one_frame_after_every_wait) {
  fs::create_directory(dir / "movies");
  std::string script = "tap Grave\ntype shots\ntap Enter\ntype movie_len 1\ntap Enter\ntap Esc\nwait 100\n";
  for (int n = 0; n <= LAST_WAIT; n++) script += "wait " + std::to_string(n) + "\ntap 2\n";
  const auto r = run(script);
  ASSERT_EQ(r.status, 0) << r.out;
  char name[32];
  for (int n = 0; n <= LAST_WAIT; n++) {
    std::snprintf(name, sizeof name, "movie%03d.raw", n);
    EXPECT_TRUE(fs::exists(dir / "movies" / name)) << name;
  }
  std::snprintf(name, sizeof name, "movie%03d.raw", LAST_WAIT + 1);
  EXPECT_FALSE(fs::exists(dir / "movies" / name)) << "a tap was seen by two frames";
}

}  // namespace
