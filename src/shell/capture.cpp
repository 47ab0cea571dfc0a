/*
 * Turns the screen and its palette into numbered image files. Both save functions build a name
 * from their own counter and hand it to write_capture, which gathers the whole image in memory
 * before it opens a file. A counter moves on only after the writes for its number have succeeded,
 * so a failed capture tries the same name again next time. Failures go through report_failure,
 * which compares each line with the last one.
 */
#include "shell/capture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/platform.h"

namespace {
int screenshot_counter = 0;
int movie_counter = 0;
std::string last_failure;  // said once, not again every frame the key is held

// The prefix is cut to six characters: "tfall_" with counter 7 and 2 digits gives "tfall_07.raw".
std::string capture_name(const char* dir, const char* prefix, int counter, int digits) {
  char number[8];
  std::snprintf(number, sizeof number, "%0*d", digits, counter);
  return std::string(dir) + std::string(prefix).substr(0, 6) + number + ".raw";
}

int report_failure(const std::string& name, int err) {
  const std::string line = "\tCannot write " + name + ": " + std::strerror(err);
  if (line != last_failure) console.print(line.c_str(), 1);
  last_failure = line;
  return -1;
}

// Through a temporary file, so a failed write leaves the older capture of
// that name as it was.
int write_capture(const std::string& name) {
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
  // One more row of 320 pixels: colours 0 to 255, then 0 to 63 again to fill the width.
  for (int i = 0; i < 256 + 64; i++) put(static_cast<uint8_t>(i & 255));

  const std::string temp = name + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return report_failure(name, errno);
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Saved now because fclose and remove may change errno before the report.
  int err = errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && std::rename(temp.c_str(), name.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    std::remove(temp.c_str());
    return report_failure(name, err);
  }
  return 1;
}
}  // namespace

int save_screenshot(const char* prefix) {
  const std::string name = capture_name("", prefix, screenshot_counter, 2);
  if (write_capture(name) != 1) return -1;
  // The same picture in a form any viewer opens.
  const std::string png = name.substr(0, name.size() - 4) + ".png";
  if (snapshot_png(png) != 1) return report_failure(png, errno);
  // Forgetting the line lets the same failure be printed again after a success.
  last_failure.clear();
  screenshot_counter = (screenshot_counter + 1) % 100;
  return 1;
}

int save_movie_frame(const char* prefix) {
  if (write_capture(capture_name("movies/", prefix, movie_counter, 3)) != 1) return -1;
  last_failure.clear();
  movie_counter = (movie_counter + 1) % 1000;
  return 1;
}

void reset_capture_counters() {
  screenshot_counter = movie_counter = 0;
  last_failure.clear();
}
