/*
 * Checks the screenshots and movie frames the game writes, first by calling the capture functions
 * directly and then by running the whole game from a key script. The direct tests fill the global
 * screen and palette, capture into a scratch folder that is the current directory, and read the
 * files back. File numbers come from counters that outlive a call, so they are reset before each
 * of these tests. A failed capture has to report itself on the global console and keep its number.
 */
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/console_test_util.h"
#include "platform/platform.h"
#include "shell/capture.h"
#include "support/png_reader.h"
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
    // The process leaves the scratch folder before deleting it, so that the next test does not
    // start in a directory that is gone.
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
  // Three bytes for each of 64000 picture pixels and 320 strip pixels: 3 * 64320 = 192960.
  ASSERT_EQ(raw.size(), 192960u);
  auto px = [&](size_t i) {
    return std::string{raw[3 * i], raw[3 * i + 1], raw[3 * i + 2]};
  };
  // Palette entries run from 0 to 63 and are stored times four, so 10, 20, 30 become 40, 80, 120
  // and 63 becomes 252.
  const std::string one = {40, 80, 120};
  EXPECT_EQ(px(0), one);
  // Rows are stored from the bottom up, so the top-left screen pixel opens the last stored row, at
  // index 199 * 320.
  EXPECT_EQ(px(199 * 320), std::string({static_cast<char>(252), 0, 4}));
  EXPECT_EQ(px(199 * 320 + 1), one);
  // The strip: entries 0-255, then 0-63 again.
  EXPECT_EQ(px(64000 + 1), one);
  // The strip is one row of 320 pixels, so after its 256 entries there is room for the first 64
  // again. Entry 1 is at 64001 and once more at 64257.
  EXPECT_EQ(px(64000 + 256 + 1), one);
  EXPECT_EQ(px(64000 + 256 + 2), px(64000 + 2));

  // Beside it the same picture as a PNG, top row first, in full-range colour.
  int w = 0, h = 0;
  const auto png = tf_test::read_png_rgb("tfall_00.png", w, h);
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 200);
  int wrong = 0;
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++)
      for (int k = 0; k < 3; k++) {
        // Dividing by 4 recovers the palette value, and 199 - y turns the rows over. The PNG
        // scales with integer division: 63 gives 255, and 10 gives 2550 / 63 = 40.
        const int six_bit = static_cast<uint8_t>(raw[3 * ((199 - y) * 320 + x) + k]) / 4;
        wrong += png[3 * (y * 320 + x) + k] != six_bit * 255 / 63;
      }
  EXPECT_EQ(wrong, 0);
}

TEST_F(Capture, ScreenshotNamesWrapAfter99AndPrefixesAreCut) {
  std::memset(graphics_screen(), 5, SCREEN_BYTES);
  write_palette_entry(5, 1, 1, 1);
  for (int i = 0; i < 100; i++) save_screenshot("tfall_");
  write_palette_entry(5, 2, 2, 2);
  // The first 100 shots used numbers 00 to 99 with a first byte of 1 * 4 = 4. These 50 start again
  // at 00 and replace 00 to 49 with a first byte of 8.
  for (int i = 0; i < 50; i++) save_screenshot("tfall_");
  int files = 0;
  for (auto& e : fs::directory_iterator(".")) files += e.path().extension() == ".raw";
  EXPECT_EQ(files, 100);
  EXPECT_EQ(read_file("tfall_49.raw")[0], 8) << "overwritten by the second round";
  EXPECT_EQ(read_file("tfall_50.raw")[0], 4) << "left from the first round";
  // The number goes on from 50 because the prefixes share one counter, and the prefix is cut to
  // six characters.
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

// A capture that cannot be written says so on one highlighted line, writes
// nothing, and takes the same number again next time.
TEST_F(Capture, AFileThatCannotBeWrittenIsReportedAndTheCounterStays) {
  struct failure {
    const char* what;
    const char* in_the_way;  // a folder where the file should go ("" = none)
    std::function<int()> capture;
    const char* file;
    int err;
    std::function<void()> mend;
    const char* then_written;
  } failures[] = {
      {"no movies folder", "", [] { return save_movie_frame("movie"); }, "movies/movie000.raw", ENOENT,
       [] { fs::create_directory("movies"); }, "movies/movie000.raw"},
      {"a folder named as the screenshot", "tfall_00.raw", [] { return save_screenshot("tfall_"); }, "tfall_00.raw",
       EISDIR, [] { fs::remove("tfall_00.raw"); }, "tfall_00.raw"},
      {"a folder named as its PNG", "tfall_00.png", [] { return save_screenshot("tfall_"); }, "tfall_00.png",
       EISDIR, [] { fs::remove("tfall_00.png"); }, "tfall_00.png"},
  };
  for (const failure& f : failures) {
    SCOPED_TRACE(f.what);
    for (auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    reset_capture_counters();
    if (*f.in_the_way) fs::create_directory(f.in_the_way);
    const int before = console.text_len;
    EXPECT_EQ(f.capture(), -1);
    EXPECT_EQ(f.capture(), -1);  // the key still held: said once
    const std::string line = std::string("  Cannot write ") + f.file + ": " + std::strerror(f.err);
    const int row = last_row_starting(console, "  Cannot write ");
    // The rows are searched from the whole console, so this makes sure that the line found was
    // printed after the captures began, not by an earlier case.
    ASSERT_GE(row * CONSOLE_COLS, before - CONSOLE_COLS) << "no new line";
    EXPECT_EQ(joined_rows(console, row, 2), line);
    EXPECT_TRUE(row_highlighted(console, row));
    // A message is read as two rows. Had the second failure been reported too, the first copy
    // would begin two rows higher.
    EXPECT_NE(joined_rows(console, row - 2, 2), line);
    for (auto& e : fs::recursive_directory_iterator(dir))
      EXPECT_NE(e.path().extension(), ".tmp") << e.path();
    f.mend();
    // After the obstacle is gone the same file number is used, which shows that the two failures
    // did not move the counter.
    EXPECT_EQ(f.capture(), 1);
    EXPECT_TRUE(fs::is_regular_file(f.then_written));
  }
}
TEST(CaptureGame, MovieKeyWritesABurstOfMovieLenFrames) {
  auto dir = tf_test::make_temp_dir("movie");
  fs::create_directory(dir / "movies");
  // The script sets a burst length of 3 in the console, closes it and presses the movie key twice.
  // Two bursts of 3 give frames 000 to 005, and the numbering runs on between them.
  tf_test::write_file(dir / "s.txt",
                      tf_test::start_game_keys() +
                      "tap Grave\ntype shots\ntap Enter\ntype movie_len 3\ntap Enter\n"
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

TEST(CaptureGame, AMissingMoviesFolderStopsTheBurstAndTheGameGoesOn) {
  auto dir = tf_test::make_temp_dir("nomovies");
  tf_test::write_file(dir / "s.txt",
                      tf_test::start_game_keys() +
                      "tap Grave\ntype shots\ntap Enter\ntype movie_len 3\ntap Enter\ntap Esc\nwait 100\n"
                      "tap 2\nwait 20\ntap Grave\ntype rem still playing\ntap Enter\ntap Esc\nwait 50\n");
  // Without -log_file the console lines would not reach errors.txt, where the checks below look
  // for them.
  auto r = tf_test::run_game(dir, "--headless --script s.txt -log_file");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Normal Termination"), std::string::npos) << r.out;
  const std::string log = read_file(dir / "errors.txt");
  const std::string line = "\tCannot write movies/movie000.raw: No such file or directory\r\n";
  // The burst length is 3, so a burst that went on would log the line again. The search for the
  // typed rem line starts here as well, which proves that it came after the failure.
  const size_t at = log.find(line);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "the burst stopped at its first frame";
  EXPECT_NE(log.find("rem still playing\r\n", at), std::string::npos) << "the console still opens afterwards";
  fs::remove_all(dir);
}

}  // namespace
