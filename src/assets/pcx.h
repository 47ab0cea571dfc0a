#pragma once
#include <cstddef>
#include <cstdint>

// Decodes a run-length encoded PCX picture into width x height bytes of
// buffer, moving palette entries first..last to hardware entries from
// target on and shifting the pixel values to match. 0, or -1 when the file
// cannot be opened.
int read_pcx(uint8_t* buffer, int width, int height, const char* name, uint8_t first, uint8_t last,
             uint8_t target);

// The same on the file's bytes: the file reader's own decoder, also used by
// the fuzzer. Reading past the end gives the end-of-file value as a byte
// (0xFF) for pixels and palette alike; a file shorter than the 768 palette
// bytes reads its palette from where the pixel data ended (the seek to 768
// bytes before the end fails and leaves the position, as in C). Palette
// entries past 255 wrap to 0. Always 0.
int decode_pcx(uint8_t* buffer, int width, int height, const uint8_t* data, size_t size, uint8_t first,
               uint8_t last, uint8_t target);
