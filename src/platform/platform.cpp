#include "platform/platform.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/cd_drive.h"
#include "platform/platform_internal.h"
#include "platform/recorder.h"
#include "platform/script.h"
#include "platform/sound_card.h"

uint8_t key_down[128];
namespace {
uint8_t key_held[128];  // make to break, whatever the game cleared
}

namespace plat {
uint8_t screen[SCREEN_BYTES];
uint8_t palette[256][3];
int mouse_x = 320, mouse_y = 100, mouse_buttons = 0;
int mouse_dx = 0, mouse_dy = 0;
}  // namespace plat

namespace {
using namespace plat;

// One poll of a status register or clock costs this much virtual time.
constexpr uint64_t POLL_TICKS = 60;
// The retrace interval lasts about a tenth of a frame.
constexpr uint64_t RETRACE_TICKS = PIT_HZ / RETRACE_HZ / 10;

platform_options options;
bool headless = true;
bool screen_access = false;
bool window_open = false;
bool keyboard_installed = false;
uint8_t text_mem[TEXT_SCREEN_BYTES];
void (*close_handler)() = nullptr;
bool close_sent = false;
void (*retrace_hook)(uint64_t) = nullptr;

// The machine's time, in both backends: polls and retrace waits move it, so
// what the game computes depends only on its input. In a window every
// retrace boundary is held back until the real clock reaches it.
uint64_t virtual_ticks = 0;
uint64_t last_frame = 0;  // index of the last retrace boundary processed
// Real time minus virtual time at the last boundary, in ticks. A late frame
// moves it on rather than being caught up; the audio thread reads it.
std::atomic<int64_t> pace_offset{0};
std::string session_date = "Thu Jan  1 00:00:00 1970";  // what the calendar reads

std::vector<script_op> script;
size_t script_pc = 0;
int script_wait = 0;
bool script_running = false;

// A tapped key is let go only after a pass of the game's reading loops has
// run with it down. A pass ends at keys_seen(). A press that comes while the
// game has not had control back since then is seen by the next pass; one that
// comes later may have missed reads of the pass under way (a key read at the
// top of the frame loop, pressed while the console fades out), so it waits
// for the end of the pass after that as well.
uint64_t passes_seen = 0;
bool at_rest = false;  // no platform call has returned since the last pass ended
uint64_t release_after = 0;

bool mouse_reset_done = false;
int mouse_sens[3] = {50, 50, 50};

// Rounded up, so that the start of frame k lies in frame k: a wait that
// lands on it passes that one boundary, and the next wait's first look at
// the clock does not pass it again.
uint64_t frame_start(uint64_t k) { return (k * PIT_HZ + RETRACE_HZ - 1) / RETRACE_HZ; }
uint64_t frame_of(uint64_t t) { return t * RETRACE_HZ / PIT_HZ; }

// One step of the script: at every retrace boundary, and once when the
// keyboard handler is installed.
void run_script_step(bool boundary) {
  if (!script_running) return;
  if (boundary && script_wait > 0) script_wait--;
  while (script_wait == 0 && script_pc < script.size()) {
    const script_op& op = script[script_pc];
    if (op.kind == script_op::RELEASE_SEEN && passes_seen < release_after) break;
    script_pc++;
    switch (op.kind) {
      case script_op::WAIT: script_wait = op.a; break;
      case script_op::PRESS:
        keyboard_byte(static_cast<uint8_t>(op.a));
        release_after = passes_seen + (at_rest ? 1 : 2);
        break;
      case script_op::RELEASE:
      case script_op::RELEASE_SEEN: keyboard_byte(static_cast<uint8_t>(op.a | 0x80)); break;
      case script_op::MOUSE:
      case script_op::MOUSE_RAW: {
        const int x = op.kind == script_op::MOUSE ? op.a * 2 : op.a;
        mouse_dx += x - mouse_x;
        mouse_dy += op.b - mouse_y;
        mouse_x = x;
        mouse_y = op.b;
        break;
      }
      case script_op::BUTTON: mouse_buttons = op.a; break;
      case script_op::SNAPSHOT:
        if ((op.path.size() > 4 && op.path.compare(op.path.size() - 4, 4, ".txt") == 0 ? snapshot_text(op.path)
                                                                                       : snapshot_png(op.path)) != 1) {
          std::fprintf(stderr, "tankfall: could not write snapshot %s\n", op.path.c_str());
          output_failed();
        }
        record_snapshot(last_frame, op.text);
        break;
      case script_op::QUIT: request_close(); break;
      case script_op::VERSION:
      case script_op::DATE: break;
    }
  }
  // Headless, the end of the script ends the run; in a window the player
  // carries on from where a demo script stopped.
  if (headless && script_wait == 0 && script_pc >= script.size()) request_close();
}

uint64_t real_ticks() { return sdl_ticks(); }

// Waits for the real clock to reach the boundary at `now`.
void pace(uint64_t now) {
  const int64_t real = static_cast<int64_t>(real_ticks());
  int64_t due = static_cast<int64_t>(now) + pace_offset.load();
  constexpr int64_t frame = PIT_HZ / RETRACE_HZ;
  if (due < real || due > real + frame) {
    // Late (a slow frame slows the game), or ahead by more than a frame:
    // start again from now.
    pace_offset.store(real - static_cast<int64_t>(now));
    due = real;
  }
  if (due > real)
    std::this_thread::sleep_for(std::chrono::nanoseconds((due - real) * 1000000000 / PIT_HZ));
}

// Input that arrives at a retrace: the window's events, the script's step.
// The pointer is recorded as it stands after both.
void deliver_input(bool boundary) {
  const int x = mouse_x, y = mouse_y, buttons = mouse_buttons;
  if (boundary && !headless) {
    sdl_pump();
    terminal_pump();
  }
  run_script_step(boundary);
  if (mouse_x != x || mouse_y != y) record_pointer(last_frame, mouse_x, mouse_y);
  if (mouse_buttons != buttons) record_buttons(last_frame, mouse_buttons);
}

// Everything that happens at a retrace: input, the window, the time limit.
void pass_time(uint64_t now) {
  const uint64_t frame = frame_of(now);
  if (frame == last_frame) return;
  last_frame = frame;
  if (!headless) pace(now);
  deliver_input(true);
  if (retrace_hook) retrace_hook(now);
  if (headless) {
    if (static_cast<double>(now) > options.max_seconds * PIT_HZ) {
      std::fflush(stdout);
      std::fprintf(stderr,
                   "tankfall: headless run stopped after %g virtual seconds (--max-seconds); "
                   "the game did not finish\n",
                   options.max_seconds);
      platform_shutdown();
      std::exit(3);
    }
  } else if (window_open) {
    sdl_refresh();
  }
}

uint64_t now_ticks() {
  virtual_ticks += POLL_TICKS;
  pass_time(virtual_ticks);
  return virtual_ticks;
}

// The time as a caller outside the platform sees it: from here on the game
// may look at the keys again.
uint64_t time_for_game() {
  const uint64_t t = now_ticks();
  at_rest = false;
  return t;
}
}  // namespace

namespace {
bool host_held[2][128];  // [extended][scan code]
}  // namespace

void plat::host_key(uint8_t scan, bool extended, bool down) {
  scan &= 127;
  if (extended) keyboard_byte(0xE0);
  keyboard_byte(static_cast<uint8_t>(down ? scan : scan | 0x80));
  host_held[extended][scan] = down;
}

void plat::host_focus_lost() {
  for (int ext = 0; ext < 2; ext++)
    for (int scan = 0; scan < 128; scan++)
      if (host_held[ext][scan]) host_key(static_cast<uint8_t>(scan), ext == 1, false);
}

uint64_t plat::machine_ticks() { return now_ticks(); }

uint64_t plat::audio_ticks() {
  if (headless) return virtual_ticks;
  const int64_t t = static_cast<int64_t>(real_ticks()) - pace_offset.load();
  return t < 0 ? 0 : static_cast<uint64_t>(t);
}

namespace {
bool output_lost = false;
}

void plat::output_failed() {
  if (headless) output_lost = true;
}

int platform_exit_status(int code) { return code == 0 && output_lost ? OUTPUT_FAILED_STATUS : code; }

void plat::request_close() {
  if (close_sent) return;
  close_sent = true;
  record_quit(last_frame);
  if (close_handler) close_handler();
}

int platform_init(const platform_options& opts, std::string& error) {
  options = opts;
  headless = opts.headless;
  char cwd[4096];
  if (!options.audio_out.empty() && options.audio_out[0] != '/' && getcwd(cwd, sizeof cwd))
    options.audio_out = std::string(cwd) + "/" + options.audio_out;
  if (!opts.script.empty()) {
    std::ifstream in(opts.script, std::ios::binary);
    if (!in) {
      error = opts.script + ": cannot open the script: " + std::strerror(errno);
      return -1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    if (!parse_script(ss.str(), opts.script, script, error)) return -1;
    // Snapshot files are named relative to where the game was started, even
    // when it then moves into its data folder.
    if (getcwd(cwd, sizeof cwd))
      for (script_op& op : script)
        if (op.kind == script_op::SNAPSHOT && !op.path.empty() && op.path[0] != '/')
          op.path = std::string(cwd) + "/" + op.path;
  }
  if (opts.max_seconds <= 0) {
    error = "--max-seconds must be greater than 0";
    return -1;
  }
  // A recording replays only on the build that made it, and reads the
  // calendar time the session read.
  std::string build;
  bool dated = false;
  for (const script_op& op : script) {
    if (op.kind == script_op::DATE) {
      session_date = op.text;
      dated = true;
    }
    if (op.kind != script_op::VERSION) continue;
    if (build.empty()) build = game_build(options.version);
    if (op.text != build) {
      error = opts.script + ":" + std::to_string(op.a) + ": recorded by tankfall " + op.text + "; this is " +
              build + ", and a recording replays exactly only on the build that made it";
      return -1;
    }
  }
  if (!headless && !dated) {
    const std::time_t t = std::time(nullptr);
    char text[64];
    std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", std::localtime(&t));
    session_date = text;
  }
  if (!options.record.empty()) {
    if (build.empty()) build = game_build(options.version);
    if (record_open(options.record, build, session_date, error) != 1) return -1;
  }
  pace_offset.store(static_cast<int64_t>(real_ticks()) - static_cast<int64_t>(virtual_ticks));
  return 1;
}

bool platform_headless() { return headless; }
const platform_options& platform_opts() { return options; }

void platform_shutdown() {
  record_close(last_frame);
  // No interrupt may run while the game's objects are destroyed.
  sound_card_shutdown();
  cd_shutdown();
  if (!headless) {
    sdl_close_window();
    sdl_shutdown();
  }
  window_open = false;
}

void set_retrace_hook(void (*hook)(uint64_t)) { retrace_hook = hook; }

void set_close_handler(void (*handler)()) { close_handler = handler; }

int enable_screen_access() {
  if (screen_access) return 1;
  if (!headless) {
    if (!sdl_load()) {
      std::fprintf(stdout,
                   "Tankfall needs the SDL2 library to open its window, and it could not be loaded (%s).\n"
                   "Install it (Debian: libsdl2-2.0-0), or run without a window: tankfall --headless [--script FILE]\n",
                   sdl_load_error());
      errno = 0;
      return -1;
    }
    char err[256];
    if (!sdl_init_video(err, sizeof err)) {
      std::fprintf(stdout,
                   "Tankfall needs a display to open its window, and none could be opened (%s).\n"
                   "To run without one: tankfall --headless [--script FILE]\n",
                   err);
      errno = 0;  // the reason is above; what the display probe left in errno is not one
      return -1;
    }
    // The window opens here, so a display that cannot show one is reported
    // the same way as no display at all.
    window_open = sdl_open_window();
    if (!window_open) {
      std::fprintf(stdout,
                   "Tankfall could not open its window (%s).\n"
                   "To run without one: tankfall --headless [--script FILE]\n",
                   sdl_error_text());
      errno = 0;
      return -1;
    }
  }
  screen_access = true;
  return 1;
}

void disable_screen_access() { screen_access = false; }

void set_video_mode(int mode) {
  if (mode == 19) {
    std::memset(screen, 0, sizeof screen);
    if (!headless && !window_open) {
      window_open = sdl_open_window();
      if (!window_open)
        std::fprintf(stdout, "Tankfall could not open its window; run it with --headless instead.\n");
    }
  } else if (mode == 3) {
    if (!headless && window_open) sdl_close_window();
    window_open = false;
    std::memset(text_mem, 0, sizeof text_mem);
  }
}

uint8_t* graphics_screen() { return screen; }
uint8_t* text_screen() { return text_mem; }

void read_palette_entry(int index, uint8_t& r, uint8_t& g, uint8_t& b) {
  const uint8_t* e = palette[index & 255];
  r = e[0];
  g = e[1];
  b = e[2];
}

void write_palette_entry(int index, uint8_t r, uint8_t g, uint8_t b) {
  uint8_t* e = palette[index & 255];
  e[0] = r & 63;
  e[1] = g & 63;
  e[2] = b & 63;
}

void read_palette(uint8_t* rgb) {
  for (int i = 0; i < 256; i++) read_palette_entry(i, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
}

void write_palette(const uint8_t* rgb) {
  for (int i = 0; i < 256; i++) write_palette_entry(i, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
}

bool retrace_active() {
  uint64_t t = time_for_game();
  return t - frame_start(frame_of(t)) < RETRACE_TICKS;
}

void wait_retrace(void (*poll)()) {
  const uint64_t t = now_ticks();
  const uint64_t target = frame_start(frame_of(t) + 1);
  if (poll)
    for (uint64_t n = (target - t) / POLL_TICKS; n > 0; n--) poll();
  virtual_ticks = target;
  pass_time(target);
  at_rest = false;
}

void keyboard_install() {
  if (keyboard_installed) return;
  keyboard_installed = true;
  std::memset(key_down, 0, sizeof key_down);
  std::memset(key_held, 0, sizeof key_held);
  // Scripted input and the recording start once the game listens.
  record_start(last_frame, mouse_x, mouse_y, mouse_buttons);
  script_running = true;
  deliver_input(false);
}

void keyboard_remove() { keyboard_installed = false; }

void keyboard_byte(uint8_t byte) {
  if (!keyboard_installed) return;
  // 0xE0 prefixes the grey keys; it reads as the break code of 96, so the
  // grey keys land on their keypad twins.
  const uint8_t code = byte & 127;
  const uint8_t down = key_down[code], held = key_held[code];
  if (byte < 128) {
    if (key_down[code] == 0) key_down[code] = 1;
    key_held[code] = 1;
  } else {
    if (key_down[code] == 1) key_down[code] = 0;
    key_held[code] = 0;
  }
  // A byte that changes neither table needs no recording: the replay meets
  // the same tables.
  if (key_down[code] != down || key_held[code] != held) record_key_byte(last_frame, byte);
}

bool key_is_held(int scan) { return scan >= 0 && scan < 128 && key_held[scan] == 1; }

void pump_events() { time_for_game(); }

void keys_seen() {
  passes_seen++;
  at_rest = true;
}

namespace {
// The pointer to the middle of the screen, with no motion pending.
void reset_mouse() {
  mouse_x = 320;
  mouse_y = 100;
  mouse_dx = mouse_dy = 0;
}
}  // namespace

int mouse_call(int function, int* a, int* b, int* c) {
  int dummy = 0;
  if (!a) a = &dummy;
  if (!b) b = &dummy;
  if (!c) c = &dummy;
  pump_events();
  if (!mouse_reset_done) {
    mouse_reset_done = true;
    reset_mouse();
  }
  switch (function) {
    case 0:
      reset_mouse();
      *c = 2;
      return -1;  // driver installed
    case 1:
    case 2:
      if (!headless) sdl_show_cursor(function == 1);
      return 0;
    case 3:
      *a = mouse_x;
      *b = mouse_y;
      *c = mouse_buttons;
      return 0;
    case 11:
      *c = mouse_buttons;
      *a = mouse_dx;
      *b = mouse_dy;
      mouse_dx = mouse_dy = 0;
      return 0;
    case 26:
      mouse_sens[0] = *a;
      mouse_sens[1] = *b;
      mouse_sens[2] = *c;
      return 0;
    default: return 0;
  }
}

int32_t game_clock() {
  // The PC's clock ticks 1193180 / 65536 times a second, 5 units a tick.
  return static_cast<int32_t>((time_for_game() / 65536) * 5);
}

uint32_t timer_count() { return static_cast<uint32_t>(time_for_game()); }

std::string calendar_time_text() { return session_date + "\n"; }

void text_out(const char* text, int colour) {
  terminal_close();
  static const int ansi[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  const bool tty = isatty(STDOUT_FILENO);
  if (tty && colour != 7) std::printf("\x1b[%dm", ansi[colour & 15]);
  std::fputs(text, stdout);
  if (tty && colour != 7) std::fputs("\x1b[0m", stdout);
  std::fflush(stdout);
}
