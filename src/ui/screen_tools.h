// Small pieces the round summary, the help and stats screens share: keys
// that count only when they go down, and erasing screen-font text. (Numbers
// are drawn with the shop's screen_number.)
#pragma once
#include <cstdint>

// A key counts when it goes down while the screen is open. A key already
// held when the screen opened, or one that just counted, counts again only
// after it has been let go: a held or repeating key cannot answer twice.
struct key_presses {
  key_presses();  // notes the keys held now
  // Whether `scan` went down; its key_down entry is cleared either way.
  bool take(int scan);
  // Whether any key went down; every set key_down entry is cleared.
  bool take_any();

 private:
  uint8_t stale[128];
  bool counts(int scan);
};

// Clears where draw_screen_centred put `text` back to the background: the
// glyphs' own colours cover five palette entries, and redrawing in colour 0
// would paint entries 1 to 4.
void erase_screen_centred(int x, int y, const char* text, uint8_t background = 0);
