#pragma once
#include <cstdint>

// Decodes a run-length encoded PCX picture into width x height bytes of
// buffer, moving palette entries first..last to hardware entries from
// target on and shifting the pixel values to match. 0, or -1 when the file
// cannot be opened.
int read_pcx(uint8_t* buffer, int width, int height, const char* name, uint8_t first, uint8_t last,
             uint8_t target);
