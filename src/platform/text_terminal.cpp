// The text screen in the terminal, through ncursesw: colour pairs from the
// attributes, the code page's frame characters as box drawing, and keys as
// scan codes. A terminal sends no key releases, so each key is released a
// little after its last press or repeat.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/key_names.h"
#include "platform/platform_internal.h"
#include "platform/text_screen.h"

namespace {
constexpr uint64_t RELEASE_TICKS = PIT_HZ / 8;  // 125 ms after the last repeat

bool open = false;
uint8_t shown[TEXT_SCREEN_BYTES];
bool redraw_all = true;
bool bright_colours = false;
uint64_t last_event[128];
bool held[128];

// CGA colour numbers to curses colours.
const short CURSES_OF_CGA[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// While curses owns the terminal, what libraries write on standard error (a
// sound system without a device, say) would land in the middle of the
// screen: it is kept in a file and written out when the terminal is back.
int real_stderr = -1;
FILE* kept_stderr = nullptr;

void keep_stderr() {
  if (!isatty(STDERR_FILENO) || real_stderr >= 0) return;
  std::fflush(stderr);
  kept_stderr = std::tmpfile();
  if (!kept_stderr) return;
  real_stderr = dup(STDERR_FILENO);
  if (real_stderr < 0 || dup2(fileno(kept_stderr), STDERR_FILENO) < 0) {
    if (real_stderr >= 0) close(real_stderr);
    real_stderr = -1;
    std::fclose(kept_stderr);
    kept_stderr = nullptr;
  }
}

// Only descriptor calls, so that the signal handler may use it too.
void give_back_stderr() {
  if (real_stderr < 0) return;
  const int kept = fileno(kept_stderr);
  dup2(real_stderr, STDERR_FILENO);
  close(real_stderr);
  real_stderr = -1;
  char buf[4096];
  lseek(kept, 0, SEEK_SET);
  for (ssize_t n; (n = read(kept, buf, sizeof buf)) > 0;)
    if (write(STDERR_FILENO, buf, static_cast<size_t>(n)) != n) break;
}

void restore_on_signal(int sig) {
  if (open) endwin();
  open = false;
  give_back_stderr();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// One colour pair per attribute, made when first needed.
int pair_of(uint8_t attr, attr_t& extra) {
  const int fg = attr & 15, bg = (attr >> 4) & 7;
  extra = A_NORMAL;
  int f = CURSES_OF_CGA[fg & 7];
  if (fg >= 8) {
    if (bright_colours)
      f += 8;
    else
      extra = A_BOLD;
  }
  const int pair = 1 + fg * 8 + bg;
  if (pair < COLOR_PAIRS) init_pair(static_cast<short>(pair), static_cast<short>(f), CURSES_OF_CGA[bg]);
  return pair < COLOR_PAIRS ? pair : 0;
}

void draw() {
  const uint8_t* screen = text_screen();
  int rows = 0, cols = 0;
  getmaxyx(stdscr, rows, cols);
  bool changed = false;
  for (int r = 0; r < TEXT_ROWS && r < rows; r++)
    for (int c = 0; c < TEXT_COLS && c < cols; c++) {
      const int at = 2 * (r * TEXT_COLS + c);
      if (!redraw_all && shown[at] == screen[at] && shown[at + 1] == screen[at + 1]) continue;
      shown[at] = screen[at];
      shown[at + 1] = screen[at + 1];
      wchar_t wide[2] = {L' ', 0};
      std::mbstate_t state{};
      const char* utf8 = cp437_utf8(screen[at]);
      if (std::mbrtowc(&wide[0], utf8, std::strlen(utf8), &state) > 4) wide[0] = L'?';
      attr_t extra;
      const int pair = pair_of(screen[at + 1], extra);
      cchar_t cell;
      setcchar(&cell, wide, extra, static_cast<short>(pair), nullptr);
      mvadd_wch(r, c, &cell);
      changed = true;
    }
  redraw_all = false;
  if (changed) refresh();
}

void press(int scan, uint64_t now) {
  if (scan <= 0 || scan >= 128) return;
  keyboard_byte(static_cast<uint8_t>(scan));
  held[scan] = true;
  last_event[scan] = now;
}

int scan_of(int ch) {
  switch (ch) {
    case KEY_UP: return 72;
    case KEY_DOWN: return 80;
    case KEY_LEFT: return 75;
    case KEY_RIGHT: return 77;
    case KEY_ENTER:
    case '\n':
    case '\r': return 28;
    case 27: return 1;
    case KEY_BACKSPACE:
    case 127: return 14;
    case '\t': return 15;
    case ' ': return 57;
    default: break;
  }
  int scan = 0;
  bool shifted = false;
  if (ch > 0 && ch < 128 && key_for_char(static_cast<char>(ch), scan, shifted)) return scan;
  return 0;
}
}  // namespace

int terminal_open() {
  if (open) return 1;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return -1;
  setenv("ESCDELAY", "25", 0);  // Esc alone arrives at once
  std::setlocale(LC_ALL, "");
  if (!initscr()) return -1;
  open = true;
  keep_stderr();  // after initscr: its own complaint must reach the player
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE})
      std::signal(sig, restore_on_signal);
    std::atexit(terminal_close);
  }
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  curs_set(0);
  if (has_colors()) {
    start_color();
    bright_colours = COLORS >= 16;
  }
  std::memset(held, 0, sizeof held);
  redraw_all = true;
  clear();
  draw();
  return 1;
}

void terminal_close() {
  if (!open) return;
  endwin();
  open = false;
  std::fflush(stderr);
  give_back_stderr();
  if (kept_stderr) std::fclose(kept_stderr);
  kept_stderr = nullptr;
}

void plat::terminal_pump() {
  if (!open) return;
  const uint64_t now = sdl_ticks();
  for (int ch; (ch = getch()) != ERR;) {
    if (ch == KEY_RESIZE) {
      redraw_all = true;
      clear();
      continue;
    }
    press(scan_of(ch), now);
  }
  for (int k = 0; k < 128; k++)
    if (held[k] && now - last_event[k] > RELEASE_TICKS) {
      keyboard_byte(static_cast<uint8_t>(k | 0x80));
      held[k] = false;
    }
  draw();
}
