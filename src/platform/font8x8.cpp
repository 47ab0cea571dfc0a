/*
 * Hands every caller the same static 1024-byte table, never a copy.
 */
#include "platform/platform.h"

const uint8_t* read_rom_font() {
  static uint8_t font[1024] = {};
  return font;
}
