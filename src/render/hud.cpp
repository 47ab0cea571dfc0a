#include "render/hud.h"

#include <string>

#include "console/console.h"

void hud_message(const char* text, int highlight) {
  if (console.verbose == 1) console.print((std::string("\t") + text).c_str(), highlight);
}
