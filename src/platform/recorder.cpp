/*
 * Writes the session's input as script lines, timed by "wait" lines that count retraces from the
 * last one written. record_open creates the file and its header, record_start lets events through
 * and record_close ends the script. The event functions in between all go through line(), which
 * drops what it gets before the start or after the close.
 */
#include "platform/recorder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
std::FILE* file = nullptr;
bool started = false;
uint64_t at_frame = 0;  // the retrace the recorded script stands at

// Brings the script up to `frame`, then writes the line.
void line(uint64_t frame, const std::string& text) {
  if (!file || !started) return;
  // Waits are relative: with at_frame at 100, an event at 130 writes "wait 30" first, and a second
  // event at 130 follows with no wait.
  if (frame > at_frame) {
    std::fprintf(file, "wait %llu\n", static_cast<unsigned long long>(frame - at_frame));
    at_frame = frame;
  }
  std::fputs(text.c_str(), file);
  std::fputc('\n', file);
}
}  // namespace

std::string game_build(const std::string& version) {
  // FNV-1a over the program file: any rebuild that changes the code changes it.
  uint64_t hash = 14695981039346656037ull;
  // Linux's link to the running program. If it cannot be opened the text still carries the
  // version.
  std::FILE* self = std::fopen("/proc/self/exe", "rb");
  if (!self) return version + " build unknown";
  unsigned char buf[1 << 16];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, self)) > 0;)
    for (size_t i = 0; i < n; i++) hash = (hash ^ buf[i]) * 1099511628211ull;
  std::fclose(self);
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return version + " build " + text;
}

int record_open(const std::string& path, const std::string& build, const std::string& date, std::string& error) {
  file = std::fopen(path.c_str(), "w");
  if (!file) {
    error = path + ": cannot write the recording: " + std::strerror(errno);
    return -1;
  }
  std::fprintf(file,
               "# A recorded session: tankfall --headless --script FILE plays it again, exactly\n"
               "# on this build of the game with the same data and switches.\n"
               "version %s\ndate %s\n",
               build.c_str(), date.c_str());
  return 1;
}

void record_start(uint64_t frame, int x, int y, int buttons) {
  if (!file || started) return;
  // Set before the two calls below, since line() drops everything until then.
  started = true;
  at_frame = frame;
  if (x != 320 || y != 100) record_pointer(frame, x, y);
  if (buttons != 0) record_buttons(frame, buttons);
}

void record_key_byte(uint64_t frame, uint8_t byte) {
  // Two digits at least, so that a scan code below 10 is not read as a digit key.
  char text[16];
  // Bit 7 marks a break code: 158 becomes "release 30", while 2 becomes "press 02".
  std::snprintf(text, sizeof text, "%s %02d", byte < 128 ? "press" : "release", byte & 127);
  line(frame, text);
}

void record_pointer(uint64_t frame, int x, int y) {
  line(frame, "mouse_raw " + std::to_string(x) + " " + std::to_string(y));
}

void record_buttons(uint64_t frame, int buttons) { line(frame, "button " + std::to_string(buttons)); }

void record_quit(uint64_t frame) { line(frame, "quit"); }

void record_snapshot(uint64_t frame, const std::string& name) { line(frame, "snapshot " + name); }

void record_close(uint64_t frame) {
  if (!file) return;
  // With at_frame and frame both at 500 this writes "wait 1".
  if (started) std::fprintf(file, "wait %llu\n", static_cast<unsigned long long>(frame + 1 - at_frame));
  std::fclose(file);
  file = nullptr;
  started = false;
}
