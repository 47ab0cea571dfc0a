// A fixture for tests that run the real game: a temporary folder with a copy
// of the build's data, removed afterwards, and what the game left in it.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/png_reader.h"
#include "support/run_game.h"

namespace tf_test {

class game_folder_test : public ::testing::Test {
 protected:
  explicit game_folder_test(std::string tag) : folder_tag(std::move(tag)) {}
  void SetUp() override {
    dir = make_temp_dir(folder_tag);
    std::filesystem::copy(TF_DATA_DIR, dir / "data");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // A snapshot the game wrote, empty unless it is there at 320 x 200.
  std::vector<uint8_t> picture(const std::string& name) const {
    int w = 0, h = 0;
    auto rgb = read_png_rgb((dir / name).string(), w, h);
    return w == 320 && h == 200 ? rgb : std::vector<uint8_t>();
  }
  std::string log() const { return read_file(dir / "data" / "errors.txt"); }

  std::string folder_tag;
  std::filesystem::path dir;
};

}  // namespace tf_test
