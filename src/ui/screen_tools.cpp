/*
 * Tells fresh key presses from held or repeating keys by comparing key_down with key_is_held, and
 * wipes text placed by draw_screen_centred.
 */
#include "ui/screen_tools.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "render/frame.h"

key_presses::key_presses() {
  for (int k = 0; k < 128; k++) stale[k] = key_is_held(k) ? 1 : 0;
}

bool key_presses::counts(int scan) {
  if (stale[scan] && !key_is_held(scan)) stale[scan] = 0;
  if (key_down[scan] == 0) return false;
  key_down[scan] = 0;
  if (stale[scan]) return false;
  // A key pressed and let go between two looks is not stale, so its next press counts at once.
  stale[scan] = key_is_held(scan) ? 1 : 0;
  return true;
}

bool key_presses::take(int scan) { return scan >= 0 && scan < 128 && counts(scan); }

bool key_presses::take_any() {
  bool any = false;
  // counts(k) stands first because || would otherwise skip it once a key was found, leaving later
  // entries set.
  for (int k = 0; k < 128; k++) any = counts(k) || any;
  return any;
}

void erase_screen_centred(int x, int y, const char* text, uint8_t background) {
  const int w = 5 * static_cast<int>(std::strlen(text));
  const int x0 = std::max(x - w / 2, 0), x1 = std::min(x - w / 2 + w, SCREEN_W);
  const int y0 = std::max(y, 0), y1 = std::min(y + 5, SCREEN_H);
  for (int py = y0; py < y1; py++)
    for (int px = x0; px < x1; px++) double_buffer[py * SCREEN_W + px] = background;
}
