#include "shell/shell.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "shell/settings.h"

uint8_t quit_state = 0;
int32_t frame_count = 0;
int32_t play_clock_base = 0;
int32_t modal_start = 0;
uint8_t hud_barrel_request = 0;
uint8_t pod_sight_request = 0;
int32_t pod_sight_y = 0;
int32_t movie_frames_left = 0;
uint8_t exit_screen_flags = 0;
const char* log_file_name = "errors.txt";
void (*free_frame_buffers_hook)() = nullptr;

void log_line(const char* text) {
  std::FILE* f = std::fopen(log_file_name, "ab");
  if (!f) {
    // Said once: the console would otherwise lose every line without a word.
    static bool told = false;
    if (settings.log_file == 1 && !told) {
      told = true;
      char cwd[4096];
      std::fprintf(stderr, "tankfall: cannot write the log %s in %s: %s; the console is not logged\n",
                   log_file_name, getcwd(cwd, sizeof cwd) ? cwd : ".", std::strerror(errno));
    }
    return;
  }
  // The log is a DOS text file: every line feed is written as CR LF.
  for (const char* p = text; *p; p++) {
    if (*p == '\n') std::fputc('\r', f);
    std::fputc(*p, f);
  }
  std::fputs("\r\n", f);
  std::fclose(f);
}

namespace {
// The run of error lines (each ended by a line feed) and the line being printed.
// Plain arrays: prints may come while other globals are being destroyed.
constexpr size_t ERROR_TEXT_BYTES = 2048;
char error_text[ERROR_TEXT_BYTES];
size_t error_len = 0;
size_t line_start = 0;
bool line_marked = false;

// Drops the oldest error line; false when the line being printed fills it all.
bool make_room() {
  const void* feed = std::memchr(error_text, '\n', line_start);
  if (!feed) return false;
  const size_t drop = static_cast<const char*>(feed) - error_text + 1;
  std::memmove(error_text, error_text + drop, error_len - drop);
  error_len -= drop;
  line_start -= drop;
  return true;
}

void put(char c) {
  if (error_len == ERROR_TEXT_BYTES && !make_room()) return;
  error_text[error_len++] = c;
}

void end_line() {
  if (error_len == line_start) return;  // nothing printed on it
  if (line_marked) {
    if (error_len == ERROR_TEXT_BYTES && !make_room())
      error_text[error_len - 1] = '\n';  // one line fills it all: cut it short
    else
      error_text[error_len++] = '\n';
    line_start = error_len;
  } else {
    error_len = line_start = 0;  // a plain line: what came before explains nothing
  }
  line_marked = false;
}
}  // namespace

void note_console_text(const char* text, int flag, bool verbose) {
  for (const char* p = text; *p; p++) {
    const char c = *p;
    if (c == '\n' || c == '\t' || (c == '\r' && verbose)) {
      end_line();
    } else if (c == '\r') {
      error_len = line_start;  // the row is printed over
      line_marked = false;
    } else {
      if (c == ' ' && error_len == line_start) continue;  // the indent
      put(c);
      if (flag != 0) line_marked = true;
    }
  }
}

void forget_console_errors() {
  error_len = line_start = 0;
  line_marked = false;
}

std::string console_error_lines() {
  std::string lines(error_text, line_start);
  if (line_marked && error_len > line_start)
    lines.append(error_text + line_start, error_len - line_start).push_back('\n');
  return lines;
}

namespace {
// Each error line the console showed, on standard error: the window that
// showed them is gone by now.
void repeat_error_lines() {
  const std::string lines = console_error_lines();
  size_t at = 0;
  for (size_t end; at < lines.size(); at = end + 1) {
    end = lines.find('\n', at);
    if (end == std::string::npos) end = lines.size();
    std::string line = lines.substr(at, end - at);
    line.erase(line.find_last_not_of(' ') + 1);
    std::fprintf(stderr, "tankfall: %s\n", line.c_str());
  }
}

[[noreturn]] void leave(const char* message, int code, bool system_error) {
  const int err = errno;
  if (!(exit_screen_flags & EXIT_KEEP_MODE)) set_video_mode(3);
  if (code != 0) repeat_error_lines();
  text_out(message);
  // Only a system error is worth its text; "Success" explains nothing.
  if (system_error && err != 0) {
    std::string text = std::string("\nstrerror() =  ") + std::strerror(err) + "\n";
    text_out(text.c_str());
  } else if (!*message || message[std::strlen(message) - 1] != '\n') {
    text_out("\n");  // leave the terminal's prompt on a line of its own
  }
  if (!(exit_screen_flags & EXIT_KEEP_KEYBOARD)) keyboard_remove();
  if (!(exit_screen_flags & EXIT_KEEP_SCREEN)) disable_screen_access();
  if (free_frame_buffers_hook) free_frame_buffers_hook();
  platform_shutdown();
  std::fflush(stdout);
  std::exit(platform_exit_status(code));
}
}  // namespace

void fatal_exit(const char* message, int code) { leave(message, code, code != 0); }
