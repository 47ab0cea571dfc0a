// The start-up loads of models and pictures, end to end: the game binary in
// a folder of its own.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asset_test_util.h"
#include "assets/models.h"
#include "support/png_reader.h"
#include "support/run_game.h"
#include "support/start_game.h"

namespace {
using tf_test::make_temp_dir;
using tf_test::read_file;
using tf_test::run_game;
using tf_test::run_game_split;
using tf_test::stock_models;
using tf_test::write_file;

class startup_test : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir("startup");
    write_file(dir / "s.txt", "wait 2\n");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(startup_test, a_folder_without_models_ends_the_game) {
  auto r = run_game_split(dir, "--headless --script s.txt -log_file", "", false);
  EXPECT_EQ(r.status, 255) << r.out;
  EXPECT_EQ(r.out.rfind("Failed loading object: tree.ply\nstrerror() =  ", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find("Normal Termination"), std::string::npos);
}

TEST_F(startup_test, a_missing_model_ends_the_game_with_its_name) {
  stock_models(dir);
  std::filesystem::remove(dir / "cow1.ply");
  auto r = run_game_split(dir, "--headless --script s.txt", "", false);
  EXPECT_EQ(r.status, 255) << r.out;
  EXPECT_EQ(r.out.rfind("Failed loading object: cow1.ply\nstrerror() =  ", 0), 0u) << r.out;
}

TEST_F(startup_test, the_game_data_folder_option_finds_the_models_there) {
  // --data DIR: the folder lacks a model, so the game ends from there.
  const std::filesystem::path data = dir / "data";
  std::filesystem::create_directory(data);
  stock_models(data);
  std::filesystem::remove(data / "laser.ply");
  write_file(data / "s.txt", "wait 2\n");
  auto r = run_game_split(dir, "--headless --data data --script s.txt", "", false);
  EXPECT_EQ(r.status, 255) << r.out;
  EXPECT_EQ(r.out.rfind("Failed loading object: laser.ply\nstrerror() =  ", 0), 0u) << r.out;
}

TEST_F(startup_test, a_missing_wire_model_ends_the_game_with_its_name) {
  stock_models(dir);
  std::filesystem::remove(dir / "t-lsrpod.wrp");
  auto r = run_game_split(dir, "--headless --script s.txt", "", false);
  EXPECT_EQ(r.status, 255) << r.out;
  EXPECT_EQ(r.out.rfind("Failed loading wire_object: t-lsrpod.wrp\nstrerror() =  ", 0), 0u) << r.out;
}

TEST_F(startup_test, a_refused_model_ends_the_game_like_a_missing_one) {
  stock_models(dir);
  write_file(dir / "rock1.ply", "Poly \"rock\" 0,0,1, 3, 0,0,0, 1,0,0, 0,1,0, 1, 0,0,0, 1,0,0, 2,0,0, 15,");
  auto r = run_game_split(dir, "--headless --script s.txt", "", false);
  EXPECT_EQ(r.status, 255) << r.out;
  // Nothing went wrong in the system: the reason is the reader's line.
  EXPECT_EQ(r.out.rfind("Failed loading object: rock1.ply\n", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find("strerror()"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.rfind("tankfall: 'rock1.ply' ", 0), 0u) << r.err;
}

TEST_F(startup_test, yscale_5_then_missing_pictures_are_reported_in_order_and_the_game_goes_on) {
  auto r = run_game(dir, "--headless --script s.txt -log_file");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string log = read_file(dir / "errors.txt");
  size_t at = log.find("exec autoexec.cfg");
  ASSERT_NE(at, std::string::npos) << log;
  // Step 14 rescales every model, then step 17 loads the pictures.
  at = log.find("yscale 5\r\n\tNew YSCALE set\r\n", at);
  ASSERT_NE(at, std::string::npos) << log;
  for (const char* name : {"texture2.pcx", "water2.pcx", "barrel2.pcx", "podsight.pcx"}) {
    const std::string line = std::string("\tCouldn't open .pcx file: \r\n") + name + "\r\n";
    const size_t found = log.find(line, at);
    EXPECT_NE(found, std::string::npos) << name << "\n" << log;
    if (found != std::string::npos) at = found;
  }
  EXPECT_NE(log.find("\t\tType 'exit' to quit\t", at), std::string::npos) << "after the pictures";
}

// A PCX file of one colour: runs of `colour`, then a palette whose entry
// `colour` is (r, g, b) in 8-bit units and every other entry black.
std::string flat_pcx(int w, int h, uint8_t colour, uint8_t r, uint8_t g, uint8_t b) {
  std::string s(128, '\0');
  for (int left = w * h; left > 0; left -= 63) {
    s += static_cast<char>(0xC0 + (left < 63 ? left : 63));
    s += static_cast<char>(colour);
  }
  s += '\x0c';
  std::string pal(768, '\0');
  pal[colour * 3] = static_cast<char>(r);
  pal[colour * 3 + 1] = static_cast<char>(g);
  pal[colour * 3 + 2] = static_cast<char>(b);
  return s + pal;
}

TEST_F(startup_test, the_texture_picture_gives_the_clear_colour_of_every_frame) {
  // Texture colour 50 lands at palette entry 51; the frame is cleared with it.
  write_file(dir / "texture2.pcx", flat_pcx(128, 1920, 50, 200, 100, 40));
  write_file(dir / "water2.pcx", flat_pcx(128, 128, 3, 0, 0, 252));
  write_file(dir / "barrel2.pcx", flat_pcx(50, 52, 0, 0, 0, 0));
  write_file(dir / "podsight.pcx", flat_pcx(100, 60, 0, 0, 0, 0));
  write_file(dir / "s.txt", tf_test::start_game_keys() + "wait 5\nsnapshot shot.png\nwait 1\n");
  auto r = run_game(dir, "--headless --script s.txt -log_file");
  ASSERT_EQ(r.status, 0) << r.out;
  // The frame's own pictures all load (the intro's are not in this folder).
  const std::string log = read_file(dir / "errors.txt");
  for (const char* name : {"texture2.pcx", "water2.pcx", "barrel2.pcx", "podsight.pcx"})
    EXPECT_EQ(log.find(std::string("Couldn't open .pcx file: ") + name), std::string::npos) << name;
  int w = 0, h = 0;
  const std::vector<uint8_t> rgb = tf_test::read_png_rgb((dir / "shot.png").string(), w, h);
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 200);
  for (int at : {0, 160 * 3 + 100 * 960, 319 * 3 + 199 * 960}) {
    EXPECT_EQ(rgb[at], 50 * 255 / 63);
    EXPECT_EQ(rgb[at + 1], 25 * 255 / 63);
    EXPECT_EQ(rgb[at + 2], 10 * 255 / 63);
  }
}

}  // namespace
