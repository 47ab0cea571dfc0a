#include "core/random.h"

namespace {
uint64_t state = 0x853c49e6748fea9bULL;
}

int32_t game_rand() {
  // 64-bit LCG; the top 31 bits are well mixed.
  state = state * 6364136223846793005ULL + 1442695040888963407ULL;
  return static_cast<int32_t>(state >> 33);
}

uint64_t rand_state() { return state; }
void set_rand_state(uint64_t s) { state = s; }
