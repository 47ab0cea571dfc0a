// The console's `background` built-in: a flat colour or a 320x200 picture
// behind the text.
#include <cstdlib>
#include <cstring>

#include "assets/pcx.h"
#include "console/console.h"
#include "platform/platform.h"
#include "shell/settings.h"

namespace {
// Picture colours 0-236 land on palette entries 18-254, above the console's own.
constexpr uint8_t PICTURE_FIRST = 0;
constexpr uint8_t PICTURE_LAST = 236;
constexpr uint8_t PICTURE_TARGET = 18;

bool colour_word(const char* line, int n, int& value) {
  char word[256];
  if (get_arg(line, word, n) == -1) return false;
  value = decimal_value(word);
  return value >= 0 && value <= 63;
}
}  // namespace

int console_type::background_cmd(const char* line) {
  char word[256];
  if (get_arg(line, word, 1) == -1) {
    if (background) {
      print(background_on == 1 ? "\tBackground .pcx is now OFF" : "\tBackground .pcx is now ON", 0);
      toggle(background_on);
    } else {
      print("\tNo background .pcx loaded", 1);
    }
    return 1;
  }

  if (std::strcmp(word, "color") == 0) {
    int r, g, b;
    if (!colour_word(line, 2, r) || !colour_word(line, 3, g) || !colour_word(line, 4, b)) {
      print("\tBad color values: RGB [0-63]", 1);
      return 1;
    }
    write_palette_entry(1, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
    console_palette[3] = static_cast<uint8_t>(r);
    console_palette[4] = static_cast<uint8_t>(g);
    console_palette[5] = static_cast<uint8_t>(b);
    background_on = -1;
    print("\tBackground color set", 0);
    return 1;
  }

  std::free(background);
  background = nullptr;
  background_on = -1;
  background = static_cast<uint8_t*>(std::malloc(SCREEN_BYTES));
  if (!background) {
    print("\tNo memory for background", 1);
    return -1;
  }
  // The reader writes the picture's colours straight into the palette; with
  // the console closed they must not disturb the game's colours.
  const bool closed = is_open != 1;
  uint8_t game_palette[768];
  if (closed) read_palette(game_palette);
  if (read_pcx(background, SCREEN_W, SCREEN_H, word, PICTURE_FIRST, PICTURE_LAST, PICTURE_TARGET) != 0) {
    print("\tError loading .pcx file: ", 1);
    print(word, 1);
    std::free(background);
    background = nullptr;
    if (closed) write_palette(game_palette);
    return -1;
  }
  if (closed) {
    uint8_t loaded[768];
    read_palette(loaded);
    std::memcpy(console_palette + 3 * 18, loaded + 3 * 18, 3 * (256 - 18));
    write_palette(game_palette);
  }
  background_on = 1;
  return 1;
}
