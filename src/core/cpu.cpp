/*
 * Asks the CPU once, on the first call; later changes to the environment variable have no effect.
 */
#include "core/cpu.h"

#include <cstdlib>

bool cpu_has_avx2() {
  static const bool has = [] {
    const char* plain = std::getenv("TANKFALL_PLAIN_CPU");
    if (plain && *plain && *plain != '0') return false;
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt");
  }();
  return has;
}
