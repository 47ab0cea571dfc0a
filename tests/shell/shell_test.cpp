#include <string>

#include <gtest/gtest.h>

#include "support/run_game.h"

namespace {
using tf_test::make_temp_dir;
using tf_test::read_file;
using tf_test::run_game;
using tf_test::write_file;

size_t count(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) n++;
  return n;
}

class Shell : public ::testing::Test {
 protected:
  void SetUp() override { dir = make_temp_dir("shell"); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(Shell, HelpPrintsAndEndsWithoutAWindow) {
  // No display is needed: the help ends the run before the screen is touched.
  auto r = run_game(dir, "-help", "DISPLAY= WAYLAND_DISPLAY=");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Tankfall v1.0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\t-log_file\tLog console output to errors.txt\n"), std::string::npos);
  EXPECT_NE(r.out.find("--headless"), std::string::npos);
  EXPECT_NE(r.out.find("\nTermination by help"), std::string::npos);
  EXPECT_EQ(r.out.find("strerror"), std::string::npos) << "status 0 prints no system error";
}

TEST_F(Shell, SwitchesAreComparedExactly) {
  // "-HELP" is not "-help": it is ignored and the game runs its script to the end.
  write_file(dir / "s.txt", "wait 3\n");
  auto r = run_game(dir, "--headless --script s.txt -HELP");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Normal Termination"), std::string::npos) << r.out;
}

TEST_F(Shell, VerboseTwiceTurnsItOnOnce) {
  write_file(dir / "s.txt", "wait 3\n");
  auto r = run_game(dir, "--headless --script s.txt -log_file -verbose -verbose");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string log = read_file(dir / "errors.txt");
  EXPECT_EQ(count(log, "Verbose mode is now ON"), 1u) << log;
  EXPECT_EQ(count(log, "Verbose mode is now OFF"), 0u);
}

TEST_F(Shell, LogBannerAndStartUpLines) {
  write_file(dir / "s.txt", "wait 3\n");
  auto r = run_game(dir, "--headless --script s.txt -log_file");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string log = read_file(dir / "errors.txt");
  EXPECT_EQ(log.rfind("***************************\r\nTankfall\r\nExecuted: ", 0), 0u) << log;
  EXPECT_NE(log.find("Version: v1.0\r\n\r\n"), std::string::npos);
  for (const char* line : {"\tInitializing near pointers...\r\n", "\tInit keyboard...\r\n",
                           "\tSetting mode 0x13...\r\n", "\t\tType 'exit' to quit\t\r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(Shell, BannerIsLoggedEvenWithLoggingOff) {
  write_file(dir / "s.txt", "wait 3\n");
  auto r = run_game(dir, "--headless --script s.txt");
  ASSERT_EQ(r.status, 0);
  const std::string log = read_file(dir / "errors.txt");
  EXPECT_NE(log.find("Tankfall"), std::string::npos);
  EXPECT_EQ(log.find("Init keyboard"), std::string::npos);
}

TEST_F(Shell, SnapshotWritesThePicture) {
  write_file(dir / "s.txt", "wait 5\nsnapshot shot.png\nwait 1\n");
  auto r = run_game(dir, "--headless --script s.txt");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string png = read_file(dir / "shot.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Width and height from the header chunk.
  auto be32 = [&](size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 320u);
  EXPECT_EQ(be32(20), 200u);
}

TEST_F(Shell, ExitStatuses) {
  struct exit_case {
    const char* what;
    const char* script;
    const char* args;
    const char* env;
    int status;
    const char* output;
  } cases[] = {
      {"normal end", "wait 2\nquit\n", "--headless --script s.txt", "", 0, "Normal Termination\n"},
      {"never ends", "wait 100000000\n", "--headless --script s.txt --max-seconds 2", "", 3,
       "--max-seconds"},
      {"no display: fatal, -1 gives 255", "", "", "DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=", 255,
       "Failed in nearpointer_enable()\nstrerror() =  "},
      {"bad option", "", "--frobnicate", "", 2, "unknown option --frobnicate"},
      {"missing script", "", "--headless --script none.txt", "", 2, "none.txt: cannot open the script"},
  };
  for (const exit_case& c : cases) {
    if (*c.script) write_file(dir / "s.txt", c.script);
    auto r = run_game(dir, c.args, c.env);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find(c.output), std::string::npos) << c.what << "\n" << r.out;
  }
}

}  // namespace
