// The modal console: fades in over the game, reads typed lines from key_down
// and runs them, then fades back to the game.
#include <cstring>

#include "console/console.h"
#include "platform/key_names.h"
#include "platform/platform.h"
#include "shell/settings.h"

namespace {
constexpr int SCAN_ESC = 1;
constexpr int SCAN_BACKSPACE = 14;
constexpr int SCAN_ENTER = 28;
constexpr int SCAN_CONSOLE = 41;
constexpr int SCAN_RSHIFT = 54;
constexpr int SCAN_UP = 72;
constexpr int SCAN_PGUP = 73;
constexpr int SCAN_PGDN = 81;
constexpr int TYPED_CODES = 84;  // only scan codes 0-83 type
constexpr int MAX_TYPED_LINE = 255;

// Components drop by 4 while above 3, so 63 ends at 3 after 15 steps: nearly black, not fully.
void fade_out(uint8_t* work) {
  for (int step = 0; step < 16; step++) {
    for (int i = 0; i < 768; i++)
      if (work[i] > 3) work[i] = static_cast<uint8_t>(work[i] - 4);
    write_palette(work);
    wait_retrace();
  }
}

// From black up to `target`; waits on the steps that have `wait_bit` set.
void fade_in(uint8_t* work, const uint8_t* target, int wait_bit) {
  std::memset(work, 0, 768);
  // Components rise by one and rest at their target, so 63 steps are enough for the full 0-63
  // range.
  for (int step = 0; step < 63; step++) {
    for (int i = 0; i < 768; i++)
      if (work[i] < target[i]) work[i]++;
    write_palette(work);
    if (step & wait_bit) wait_retrace();
  }
}
}  // namespace

// Saves the game's palette and picture first, since the fade and the drawing overwrite both. The
// text is drawn while the screen is dark and then faded in with the console's own colours.
int console_type::run_console() {
  is_open = 1;
  uint8_t work[768];
  read_palette(saved_palette);
  std::memcpy(work, saved_palette, sizeof work);
  std::memcpy(saved_screen, graphics_screen(), SCREEN_BYTES);
  fade_out(work);
  draw();
  fade_in(work, console_palette, 2);
  auto at_fresh_prompt = [this] { return text_len >= 2 && text[text_len - 2] == PROMPT_MARK; };
  if (!at_fresh_prompt()) print("\n", 0);

  int result = 1;
  bool closing = false;
  for (;;) {
    const bool shifted = key_down[SCAN_RSHIFT] == 1;
    for (int code = 0; code < TYPED_CODES; code++) {
      // Unshifted, this key closes the console further down, so it types only with the right shift
      // held. Clearing a key once typed keeps that later test from seeing it.
      if (code == SCAN_CONSOLE && !shifted) continue;
      const char c = key_char(code, shifted);
      if (c && key_down[code] == 1) {
        const char s[2] = {c, 0};
        print(s, 0);
        key_down[code] = 0;
      }
    }

    if (key_down[SCAN_ENTER] == 1) {
      // Walks back to the newest prompt mark. With the mark at 120 and the cursor at 125, start
      // stops at 122 and the line is 3 characters long.
      int start = text_len;
      while (start >= 2 && text[start - 2] != PROMPT_MARK) start--;
      if (start < 2) start = 0;  // prompt scrolled away: take everything
      const int len = text_len - start;
      if (len > MAX_TYPED_LINE) {
        print("\tError: Command line length limited to 255 charactors", 1);
      } else {
        char line[MAX_TYPED_LINE + 1];
        // The line is copied out before it runs, because the command's own output goes into the
        // same buffer.
        std::memcpy(line, text + start, len);
        line[len] = 0;
        std::memcpy(last_command, line, len + 1);
        if (exec(this, line) == 2) {
          result = 2;
          closing = true;
        }
      }
      key_down[SCAN_ENTER] = 0;
      print("\n", 0);
    }

    if (key_down[SCAN_BACKSPACE] == 1) {
      key_down[SCAN_BACKSPACE] = 0;
      // Stops at the prompt, so the mark that Enter searches for can't be erased.
      if (text_len > 0 && !at_fresh_prompt()) text[--text_len] = ' ';
    }

    if (key_down[SCAN_ESC] == 1 || key_down[SCAN_CONSOLE] == 1) closing = true;

    // The paging keys aren't cleared here, so holding one scrolls a row on each pass.
    if (key_down[SCAN_PGUP] == 1 && top_row > 0) {
      at_bottom = -1;
      top_row--;
    }
    if (key_down[SCAN_PGDN] == 1 && top_row < text_len / CONSOLE_COLS - 23) {
      top_row++;
      if (top_row == text_len / CONSOLE_COLS - 23) at_bottom = 1;
    }

    // Recall works only on an empty prompt; otherwise the old command would be joined to what was
    // typed.
    if (key_down[SCAN_UP] == 1 && at_fresh_prompt()) {
      key_down[SCAN_UP] = 0;
      print(last_command, 0);
    }

    keys_seen();
    wait_retrace();

    if (settings.quit_request == -1 && settings.leave_console == -1) draw();
    if (settings.quit_request == 1) closing = true;
    if (settings.leave_console == 1) {
      // This request is used up here, while quit_request stays set after the console closes.
      settings.leave_console = -1;
      closing = true;
    }
    if (closing) break;
  }

  key_down[SCAN_CONSOLE] = 0;
  key_down[SCAN_ESC] = 0;
  // Keeps palette changes made while the console was open, such as a new background colour, for
  // the next opening.
  read_palette(console_palette);
  std::memcpy(work, console_palette, sizeof work);
  if (settings.quit_request == -1) fade_out(work);
  // The picture goes back before the game's palette is faded in, so the console text isn't shown
  // in the game's colours.
  std::memcpy(graphics_screen(), saved_screen, SCREEN_BYTES);
  fade_in(work, saved_palette, 8);
  is_open = -1;
  return result;
}
