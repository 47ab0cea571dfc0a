#include "shell/capture.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/shell.h"

namespace {
int screenshot_counter = 0;
int movie_counter = 0;

std::string capture_name(const char* dir, const char* prefix, int counter, int digits) {
  char number[8];
  std::snprintf(number, sizeof number, "%0*d", digits, counter);
  return std::string(dir) + std::string(prefix).substr(0, 6) + number + ".raw";
}

void write_capture(const std::string& name) {
  uint8_t palette[256][3];
  read_palette(&palette[0][0]);
  std::vector<uint8_t> bytes;
  bytes.reserve(CAPTURE_BYTES);
  auto put = [&](uint8_t index) {
    for (int k = 0; k < 3; k++) bytes.push_back(static_cast<uint8_t>(palette[index][k] * 4));
  };
  const uint8_t* screen = graphics_screen();
  for (int y = SCREEN_H - 1; y >= 0; y--)
    for (int x = 0; x < SCREEN_W; x++) put(screen[y * SCREEN_W + x]);
  for (int i = 0; i < 256 + 64; i++) put(static_cast<uint8_t>(i & 255));

  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) exit_with_message(name.c_str(), 1);  // a missing movie folder ends the game here
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !ok) exit_with_message(name.c_str(), 1);
}
}  // namespace

void save_screenshot(const char* prefix) {
  write_capture(capture_name("", prefix, screenshot_counter, 2));
  screenshot_counter = (screenshot_counter + 1) % 100;
}

void save_movie_frame(const char* prefix) {
  write_capture(capture_name("movies/", prefix, movie_counter, 3));
  movie_counter = (movie_counter + 1) % 1000;
}

void reset_capture_counters() { screenshot_counter = movie_counter = 0; }
