// The build's data folder for the benchmarks that draw the real models: it
// is found when the bench runs in the build folder or in the data folder.
#pragma once

#include <filesystem>

#include <cstring>

#include "assets/models.h"
#include "render/frame.h"
#include "render/view.h"
#include "shell/settings.h"

// Loads the models and frame pictures from the data folder; without it they
// stay empty and false is returned.
inline bool load_bench_data() {
  const char* dir = std::filesystem::exists("tree.ply") ? "." : "data";
  if (!std::filesystem::exists(std::filesystem::path(dir) / "tree.ply")) return false;
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  load_models();
  load_frame_pictures();
  std::filesystem::current_path(here);
  return true;
}

// What every drawing benchmark starts from: default settings, the frame
// buffers with a flat texture, the data folder's models at yscale 5.
inline void prepare_bench_game() {
  set_default_settings();
  allocate_frame_buffers();
  std::memset(texture_buffer, 40, TEXTURE_BYTES);
  load_bench_data();
  rescale_all_models(yscale, 5);
  yscale = 5;
}
