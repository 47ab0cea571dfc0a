// libFuzzer target: the PCX decoder on arbitrary bytes. The decoder takes
// its size and palette ranges from the caller; here they come from header
// bytes the reader itself skips (1..3: first, last, target; 8..11: the
// picture's x and y maxima, giving up to 320 x 200), so the fuzzer varies
// them along with the data. The buffer is exactly width x height bytes, so
// the address sanitizer sees any write past it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto at = [&](size_t i) -> uint8_t { return i < size ? data[i] : 0; };
  const uint8_t first = at(1), last = at(2), target = at(3);
  const int width = (at(8) | at(9) << 8) % 321;   // 0..320
  const int height = (at(10) | at(11) << 8) % 201;  // 0..200
  std::vector<uint8_t> buffer(static_cast<size_t>(width) * height);
  if (decode_pcx(buffer.data(), width, height, data, size, first, last, target) != 0) __builtin_trap();
  return 0;
}
