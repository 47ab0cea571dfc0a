// Stand-in for the picture reader, which another folder provides, so these
// tests link before it exists. Delete this file once the reader is in the
// library, so the tests use the real one.
#include <cstdio>

#include "assets/pcx.h"

__attribute__((weak)) int read_pcx(uint8_t*, int, int, const char* name, uint8_t, uint8_t, uint8_t) {
  std::FILE* f = std::fopen(name, "rb");
  if (!f) return -1;
  std::fclose(f);
  return 0;
}
