// The PCX picture reader.
#include "assets/pcx.h"

#include <vector>

#include "assets/file_bytes.h"
#include "console/console.h"
#include "platform/platform.h"

namespace {
constexpr size_t HEADER_BYTES = 128;
constexpr size_t PALETTE_BYTES = 768;
constexpr uint8_t END_OF_FILE_BYTE = 0xFF;

struct byte_reader {
  const uint8_t* data;
  size_t size;
  size_t pos;
  uint8_t get() { return pos < size ? data[pos++] : (pos++, END_OF_FILE_BYTE); }
};
}  // namespace

int decode_pcx(uint8_t* buffer, int width, int height, const uint8_t* data, size_t size, uint8_t first,
               uint8_t last, uint8_t target) {
  byte_reader in{data, size, HEADER_BYTES};
  // The shift works modulo 256: with first 64 and target 32 it is 224, and pixel 70 becomes 294 -
  // 256 = 38.
  const uint8_t shift = static_cast<uint8_t>(target - first);
  const int64_t total = width > 0 && height > 0 ? static_cast<int64_t>(width) * height : 0;
  int64_t done = 0;
  // Runs are counted over the whole picture, so one may cross a row end. Past the end of the data
  // b reads as 255, a run of 63, so a cut-off file still fills the buffer.
  while (done < total) {
    const uint8_t b = in.get();
    if (b < 192) {
      buffer[done++] = static_cast<uint8_t>(b + shift);
      continue;
    }
    // With shift 0 the bytes 195, 7 give three pixels of 7; a 192 takes its value byte but writes
    // nothing.
    const uint8_t value = static_cast<uint8_t>(in.get() + shift);
    for (int n = b - 192; n > 0 && done < total; n--) buffer[done++] = value;
  }

  // fseek(f, -768, SEEK_END): fails on a shorter file and keeps the position.
  if (size >= PALETTE_BYTES) in.pos = size - PALETTE_BYTES;
  uint8_t palette[256][3];
  // Components drop from 8 bits to 6: 255 becomes 63.
  for (auto& entry : palette)
    for (uint8_t& c : entry) c = static_cast<uint8_t>(in.get() >> 2);

  // first and last are bytes, so first + i stays within the 256 entries; with last below first
  // nothing is written.
  for (int i = 0; i <= last - first; i++) {
    const uint8_t* e = palette[first + i];
    write_palette_entry((target + i) & 255, e[0], e[1], e[2]);
  }
  return 0;
}

int read_pcx(uint8_t* buffer, int width, int height, const char* name, uint8_t first, uint8_t last,
             uint8_t target) {
  std::vector<uint8_t> bytes;
  if (!read_file_bytes(name, bytes)) {
    console.print("\tCouldn't open .pcx file: ", 1);
    console.print(name, 1);
    return -1;
  }
  return decode_pcx(buffer, width, height, bytes.data(), bytes.size(), first, last, target);
}
