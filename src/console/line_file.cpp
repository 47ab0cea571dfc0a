#include "console/line_file.h"

bool line_file::open_read(const char* name) {
  close();
  f = std::fopen(name, "rb");
  at_end = false;
  return f != nullptr;
}

bool line_file::create(const char* name) {
  close();
  f = std::fopen(name, "wb");
  at_end = false;
  return f != nullptr;
}

bool line_file::read_line(char* buf) {
  if (!f || at_end) return false;
  int len = 0;
  for (;;) {
    int c = std::fgetc(f);
    if (c == '\r') continue;  // text mode drops carriage returns
    if (c == EOF) {
      at_end = true;
      if (len == 0) return false;
      break;
    }
    if (c == 0) {
      // A zero byte ends the line; at the start of a line it ends the file.
      if (len == 0) {
        at_end = true;
        return false;
      }
      break;
    }
    if (c == '\n') break;
    if (len == MAX_FILE_LINE) {
      // A full line ends at the next character, which is lost; the rest of
      // the long line is read as the next line.
      break;
    }
    buf[len++] = static_cast<char>(c);
  }
  buf[len] = 0;
  return true;
}

bool line_file::write_line(const char* text) {
  if (!f) return false;
  return std::fputs(text, f) >= 0 && std::fputs("\r\n", f) >= 0;
}

bool line_file::close() {
  if (!f) return true;
  const bool had_error = std::ferror(f) != 0;
  const bool closed = std::fclose(f) == 0;
  const bool ok = !had_error && closed;
  f = nullptr;
  return ok;
}
