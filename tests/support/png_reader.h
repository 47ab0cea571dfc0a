// Reads a snapshot back: RGB bytes, row by row; empty when it cannot be read.
#pragma once
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tf_test {

inline std::vector<uint8_t> read_png_rgb(const std::string& path, int& w, int& h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  return pixels;
}

}  // namespace tf_test
