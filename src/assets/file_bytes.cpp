/*
 * Empties the caller's vector, then appends the file in chunks of 65536 bytes until fread gives
 * none.
 */
#include "assets/file_bytes.h"

#include <cstdio>

bool read_file_bytes(const char* name, std::vector<uint8_t>& out) {
  out.clear();
  std::FILE* f = std::fopen(name, "rb");
  if (!f) return false;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
  std::fclose(f);
  return true;
}
