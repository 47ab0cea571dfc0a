// The game ends at start-up when a model is missing, so a folder
// the game runs in needs its 31 polygon models and 2 wire models.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include "assets/models.h"

namespace tf_test {

// A one-triangle model and a one-line wire model.
inline const char* const STAND_IN_PLY =
    "Poly \"stand-in\" 0,0, 1,\n3, 0,0,0, 1,0,0, 0,1.5,0,\n1, 0,1,1, 1,126,1, 2,1,126, 4,\n";
inline const char* const STAND_IN_WRP = "Wire 63,0,0,\n2, 0,0,0, 0,1,0,\n1, 0,1,\n";

// Gives `dir` every model file it lacks: the built game data's when the
// content program made it, a stand-in otherwise.
inline void stock_models(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  auto stock = [&](const char* name, const char* stand_in) {
    const fs::path to = dir / name;
    if (fs::exists(to)) return;
    const fs::path from = fs::path(TF_DATA_DIR) / name;
    std::error_code ec;
    if (fs::exists(from) && fs::copy_file(from, to, ec)) return;
    std::ofstream(to, std::ios::binary) << stand_in;
  };
  for (const char* name : object_file_names) stock(name, STAND_IN_PLY);
  for (const char* name : wire_object_file_names) stock(name, STAND_IN_WRP);
}

}  // namespace tf_test
