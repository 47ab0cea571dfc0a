/*
 * Spaces successive calls at least one period apart by polling the interval timer, pumping events
 * between looks.
 */
#include "ui/pace_frame.h"

#include <cstdint>

#include "platform/platform.h"

namespace {
bool started = false;
uint32_t last = 0;
}  // namespace

void pace_frame(int rate, bool (*stop)()) {
  if (started && rate > 0) {
    const uint32_t period = PIT_HZ / static_cast<uint32_t>(rate);
    // Unsigned differences stay right across the counter's wrap.
    while (static_cast<uint32_t>(timer_count() - last) < period) {
      pump_events();
      if (stop && stop()) break;
    }
  }
  // Read afresh rather than advanced by a period, so a late frame is not made up later.
  last = timer_count();
  started = true;
}

void pace_frame_reset() { started = false; }
