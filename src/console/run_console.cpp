#include "console/console.h"
#include "platform/platform.h"

int console_type::run_console() {
  is_open = 1;
  draw();
  wait_retrace();
  is_open = -1;
  return 1;
}

int console_type::background_cmd(const char*) { return 1; }
