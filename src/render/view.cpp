#include "render/view.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "assets/models.h"

int32_t yscale = INITIAL_YSCALE;

int yscale_cmd(console_type* con, const char* line) {
  char word[256];
  if (get_arg(line, word, 1) == -1) {
    con->print("\tUsage: yscale [new scale]", 1);
    return 1;
  }
  // The C library's decimal conversion: leading digits, none gives 0; a
  // value beyond the int range is clamped to it.
  long value = std::strtol(word, nullptr, 10);
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  if (value <= 0) {
    con->print("\tYSCALE factor must be >0", 1);
    return 1;
  }
  rescale_all_models(yscale, static_cast<int32_t>(value));
  yscale = static_cast<int32_t>(value);
  con->print("\tNew YSCALE set", 0);
  return 1;
}
