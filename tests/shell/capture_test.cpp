#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "shell/capture.h"
#include "support/run_game.h"
#include "support/start_game.h"

namespace {
namespace fs = std::filesystem;
using tf_test::read_file;

class Capture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = tf_test::make_temp_dir("capture");
    old = fs::current_path();
    fs::current_path(dir);
    reset_capture_counters();
  }
  void TearDown() override {
    fs::current_path(old);
    fs::remove_all(dir);
  }
  fs::path dir, old;
};

TEST_F(Capture, ImageIsBottomUpWithThePaletteStrip) {
  std::memset(graphics_screen(), 1, SCREEN_BYTES);
  graphics_screen()[0] = 2;  // top-left pixel: first pixel of the last picture row
  write_palette_entry(1, 10, 20, 30);
  write_palette_entry(2, 63, 0, 1);
  save_screenshot("tfall_");
  const std::string raw = read_file("tfall_00.raw");
  ASSERT_EQ(raw.size(), 192960u);
  auto px = [&](size_t i) {
    return std::string{raw[3 * i], raw[3 * i + 1], raw[3 * i + 2]};
  };
  const std::string one = {40, 80, 120};
  EXPECT_EQ(px(0), one);
  EXPECT_EQ(px(199 * 320), std::string({static_cast<char>(252), 0, 4}));
  EXPECT_EQ(px(199 * 320 + 1), one);
  // The strip: entries 0-255, then 0-63 again.
  EXPECT_EQ(px(64000 + 1), one);
  EXPECT_EQ(px(64000 + 256 + 1), one);
  EXPECT_EQ(px(64000 + 256 + 2), px(64000 + 2));
}

TEST_F(Capture, ScreenshotNamesWrapAfter99AndPrefixesAreCut) {
  std::memset(graphics_screen(), 5, SCREEN_BYTES);
  write_palette_entry(5, 1, 1, 1);
  for (int i = 0; i < 100; i++) save_screenshot("tfall_");
  write_palette_entry(5, 2, 2, 2);
  for (int i = 0; i < 50; i++) save_screenshot("tfall_");
  int files = 0;
  for (auto& e : fs::directory_iterator(".")) files += e.path().extension() == ".raw";
  EXPECT_EQ(files, 100);
  EXPECT_EQ(read_file("tfall_49.raw")[0], 8) << "overwritten by the second round";
  EXPECT_EQ(read_file("tfall_50.raw")[0], 4) << "left from the first round";
  save_screenshot("longerprefix");
  EXPECT_TRUE(fs::exists("longer50.raw"));
}

TEST_F(Capture, MovieFramesGoToTheMoviesFolder) {
  fs::create_directory("movies");
  save_movie_frame("movie");
  save_movie_frame("movie");
  EXPECT_TRUE(fs::exists("movies/movie000.raw"));
  EXPECT_TRUE(fs::exists("movies/movie001.raw"));
}

TEST_F(Capture, MissingMoviesFolderEndsTheGameWithStatus1) {
  EXPECT_EXIT(save_movie_frame("movie"), ::testing::ExitedWithCode(1), "");
}

TEST(CaptureGame, MovieKeyWritesABurstOfMovieLenFrames) {
  auto dir = tf_test::make_temp_dir("movie");
  fs::create_directory(dir / "movies");
  tf_test::write_file(dir / "s.txt",
                      tf_test::start_game_keys() +
                      "wait 5\ntap Grave\nwait 70\ntype shots\ntap Enter\ntype movie_len 3\ntap Enter\n"
                      "tap Esc\nwait 100\ntap 2\nwait 20\ntap 2\nwait 20\n");
  auto r = tf_test::run_game(dir, "--headless --script s.txt");
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* name : {"movie000.raw", "movie001.raw", "movie002.raw", "movie003.raw", "movie004.raw",
                           "movie005.raw"})
    EXPECT_TRUE(fs::exists(dir / "movies" / name)) << name;
  EXPECT_FALSE(fs::exists(dir / "movies" / "movie006.raw"));
  EXPECT_FALSE(fs::exists(dir / "tfall_00.raw"));
  fs::remove_all(dir);
}

TEST(CaptureGame, AMissingMoviesFolderEndsTheGameNamingOnlyTheFile) {
  auto dir = tf_test::make_temp_dir("nomovies");
  tf_test::write_file(dir / "s.txt",
                      tf_test::start_game_keys() +
                      "wait 5\ntap Grave\nwait 70\ntype shots\ntap Enter\ntap Esc\nwait 100\ntap 2\nwait 20\n");
  auto r = tf_test::run_game(dir, "--headless --script s.txt");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("movies/movie000.raw"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("strerror"), std::string::npos) << "the capture exit prints the name alone";
  EXPECT_EQ(r.out.find("Normal Termination"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
