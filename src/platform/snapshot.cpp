#include <png.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/platform_internal.h"

namespace {
// Removes the half-written file and leaves errno as the failure set it.
int failed(const std::string& temp) {
  const int err = errno;
  std::remove(temp.c_str());
  errno = err;
  return -1;
}
}  // namespace

// Written to a temporary file and renamed, so an older picture of the same
// name survives a failed write.
int snapshot_png(const std::string& path) {
  const std::string temp = path + ".tmp";
  std::vector<png_byte> row(SCREEN_W * 3);  // before the setjmp: a longjmp skips no destructor
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return -1;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    const int err = errno;
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    errno = err;
    return failed(temp);
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, SCREEN_W, SCREEN_H, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < SCREEN_H; y++) {
    for (int x = 0; x < SCREEN_W; x++) {
      const uint8_t* e = plat::palette[plat::screen[y * SCREEN_W + x]];
      for (int k = 0; k < 3; k++) row[x * 3 + k] = static_cast<png_byte>(e[k] * 255 / 63);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(f) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) return failed(temp);
  return 1;
}
