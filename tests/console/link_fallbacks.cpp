// Stand-ins for pieces other folders provide, so these tests link before
// they exist; a real definition, where linked, takes precedence.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "assets/pcx.h"
#include "platform/platform.h"
#include "shell/shell.h"

#define WEAK __attribute__((weak))

WEAK int read_pcx(uint8_t*, int, int, const char* name, uint8_t, uint8_t, uint8_t) {
  std::FILE* f = std::fopen(name, "rb");
  if (!f) return -1;
  std::fclose(f);
  return 0;
}

WEAK uint8_t key_down[128];
WEAK int32_t frame_count = 0;
WEAK int32_t play_clock_base = 0;
WEAK int32_t modal_start = 0;

namespace {
uint8_t fallback_screen[SCREEN_BYTES];
uint8_t fallback_palette[256][3];
int32_t fallback_clock = 0;
}  // namespace

WEAK uint8_t* graphics_screen() { return fallback_screen; }
WEAK void read_palette_entry(int i, uint8_t& r, uint8_t& g, uint8_t& b) {
  r = fallback_palette[i & 255][0];
  g = fallback_palette[i & 255][1];
  b = fallback_palette[i & 255][2];
}
WEAK void write_palette_entry(int i, uint8_t r, uint8_t g, uint8_t b) {
  fallback_palette[i & 255][0] = r & 63;
  fallback_palette[i & 255][1] = g & 63;
  fallback_palette[i & 255][2] = b & 63;
}
WEAK void wait_retrace(void (*)()) {}
WEAK int32_t game_clock() { return fallback_clock += 5; }

WEAK void log_line(const char* text) {
  std::FILE* f = std::fopen("errors.txt", "ab");
  if (!f) return;
  std::fprintf(f, "%s\r\n", text);
  std::fclose(f);
}

WEAK void fatal_exit(const char* message, int code) {
  std::fprintf(stderr, "%s\n", message);
  std::exit(code);
}
