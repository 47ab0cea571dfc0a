// Reading the HUD's 8x8 text back from a snapshot.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tf_test {
// Whether every ink pixel of `text` in the 8x8 font, from (x, y), shows the
// HUD's grey ramp (or its red one) in the snapshot.
inline bool shows_text8(const std::vector<uint8_t>& rgb, int x, int y, const std::string& text, bool lit = false) {
  const uint8_t* rom = read_rom_font();
  int ink = 0;
  for (size_t k = 0; k < text.size(); k++)
    for (int i = 0; i < 8; i++)
      for (int j = 0; j < 8; j++) {
        if (!(rom[static_cast<uint8_t>(text[k]) * 8 + i] & (0x80 >> j))) continue;
        ink++;
        const uint8_t* p = &rgb[((y + i) * SCREEN_W + x + 8 * static_cast<int>(k) + j) * 3];
        const int level = (16 + 6 * i) * 255 / 63;
        if (p[0] != level || p[1] != (lit ? 0 : level) || p[2] != (lit ? 0 : level)) return false;
      }
  return ink > 0;
}
}  // namespace tf_test
