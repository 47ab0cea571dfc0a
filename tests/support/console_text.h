// Reading the console's text back as a string, and counting what it says.
#pragma once
#include <string>

#include "console/console.h"

namespace tf_test {
// The console's text as one string, highlight bits cleared: every row up to
// and including the one being written.
inline std::string console_text() {
  std::string s;
  for (int i = 0; i < console.text_len + CONSOLE_COLS && i < CONSOLE_TEXT_BYTES; i++)
    s += static_cast<char>(console.text[i] & 0x7f);
  return s;
}

// How often needle stands in hay (overlaps counted), starting in [from, to).
inline int occurrences(const std::string& hay, const std::string& needle, size_t from = 0,
                       size_t to = std::string::npos) {
  int n = 0;
  for (size_t at = hay.find(needle, from); at != std::string::npos && at < to; at = hay.find(needle, at + 1)) n++;
  return n;
}
}  // namespace tf_test
