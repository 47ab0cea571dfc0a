#include "tanks/turn_commands.h"

#include <cmath>
#include <cstdlib>

#include "shell/settings.h"
#include "tanks/turn_state.h"

int speed_cmd(console_type* con, const char* line) {
  if (objects_active()) {
    con->print("\tCan't change speed when there are proj active", 1);
    return 1;
  }
  char word[256];
  if (get_arg(line, word, 1) == -1) {
    con->print("\tUsage: Speed [speed value]", 1);
    return 1;
  }
  const float value = static_cast<float>(std::strtod(word, nullptr));
  // Every per-frame step divides by the value, so its reciprocal must be a
  // number too: "nan", "inf" and the tiniest fractions are refused.
  if (!(value > 0) || !std::isfinite(value) || !std::isfinite(1.0f / value)) {
    con->print("\tSpeed value must be >0", 1);
    return 1;
  }
  speed = value;
  return 1;
}
