#include "shell/shell.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"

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
  if (!f) return;
  // The log is a DOS text file: every line feed is written as CR LF.
  for (const char* p = text; *p; p++) {
    if (*p == '\n') std::fputc('\r', f);
    std::fputc(*p, f);
  }
  std::fputs("\r\n", f);
  std::fclose(f);
}

namespace {
[[noreturn]] void leave(const char* message, int code, bool error_text) {
  const int err = errno;
  if (!(exit_screen_flags & EXIT_KEEP_MODE)) set_video_mode(3);
  text_out(message);
  if (error_text) {
    std::string text = std::string("\nstrerror() =  ") + std::strerror(err) + "\n";
    text_out(text.c_str());
  }
  if (!(exit_screen_flags & EXIT_KEEP_KEYBOARD)) keyboard_remove();
  if (!(exit_screen_flags & EXIT_KEEP_SCREEN)) disable_screen_access();
  if (free_frame_buffers_hook) free_frame_buffers_hook();
  platform_shutdown();
  std::fflush(stdout);
  std::exit(code);
}
}  // namespace

void fatal_exit(const char* message, int code) { leave(message, code, code != 0); }
