/*
 * Stores console output as one flat grid of characters and paints a window of it as pixels. print
 * appends at text_len, which is also the cursor, and moves top_row as text grows; draw shows the
 * rows from top_row on. The high bit of a stored character carries its colour, from print's flag
 * to draw's choice of ramp. The modal loop shares these fields, and reads typed commands back out
 * of the same grid.
 */
#include "console/console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "shell/settings.h"
#include "shell/shell.h"

namespace {
// Console colours: background, then eight grey and eight red ramps.
void set_fixed_colours(uint8_t* pal) {
  const uint8_t bg[3] = {4, 4, 16};
  std::memcpy(pal + 3, bg, 3);
  for (int i = 0; i < 8; i++) {
    // The ramp runs from 16 to 58, within the 0-63 range of a palette component.
    uint8_t level = static_cast<uint8_t>(16 + 6 * i);
    uint8_t* grey = pal + 3 * (2 + i);
    grey[0] = grey[1] = grey[2] = level;
    uint8_t* red = pal + 3 * (10 + i);
    red[0] = level;
    red[1] = red[2] = 0;
  }
}
}  // namespace

console_type::console_type() {
  saved_screen = static_cast<uint8_t*>(std::malloc(SCREEN_BYTES));
  text = static_cast<uint8_t*>(std::malloc(CONSOLE_TEXT_BYTES));
  commands = static_cast<command_entry*>(std::calloc(MAX_CMD_NUM, sizeof(command_entry)));
  if (!saved_screen || !text || !commands)
    fatal_exit("Failed in console_type constructor, not enough memory", -1);
  std::memset(saved_screen, 0, SCREEN_BYTES);
  std::memset(text, ' ', CONSOLE_TEXT_BYTES);
  text_len = 0;
  const uint8_t* rom = read_rom_font();
  // The same 128 glyphs fill both halves of the font, so a character with its high bit set keeps
  // its shape and changes only in colour.
  std::memcpy(font, rom, 1024);
  std::memcpy(font + 1024, rom, 1024);
  verbose = -1;
  const_update = -1;
  top_row = 0;
  at_bottom = 1;
  background_on = -1;
  background = nullptr;
  std::memset(saved_palette, 0, sizeof saved_palette);
  std::memset(console_palette, 0, sizeof console_palette);
  set_fixed_colours(console_palette);
  is_open = -1;
  command_count = 0;
  std::memset(last_command, 0, sizeof last_command);
  // Printing has to come last, since print uses the text buffer, the cursor and the flags set
  // above.
  print("\tConsole_type constructor running...", 0);
}

console_type::~console_type() {
  std::free(background);
  std::free(text);
  std::free(saved_screen);
  std::free(commands);
  background = text = saved_screen = nullptr;
  commands = nullptr;
}

int console_type::print(const char* str, int flag) {
  if (settings.log_file == 1) log_line(str);
  note_console_text(str, flag, verbose == 1);
  if (at_bottom == -1) {
    // New output ends any scrolling back. The cursor's row lands on screen row 23, the last one
    // for text: a text_len of 4000 is row 100, so top_row becomes 77.
    top_row = text_len / CONSOLE_COLS - 23;
    at_bottom = 1;
  }
  for (const char* p = str; *p; p++) {
    uint8_t c = static_cast<uint8_t>(*p);
    if (c == 10) {
      // Moves to the start of the next row, so 85 becomes 120. The mark and space then leave the
      // cursor at 122, with the mark two places back, where run_console looks for it.
      text_len = (text_len / CONSOLE_COLS + 1) * CONSOLE_COLS;
      text[text_len++] = PROMPT_MARK;
      text[text_len++] = ' ';
    } else if (c == 9 || (c == 13 && verbose == 1)) {
      text_len = (text_len / CONSOLE_COLS + 1) * CONSOLE_COLS;
      text[text_len++] = ' ';
      text[text_len++] = ' ';
    } else if (c == 13) {
      // Back to the start of the row, so the next text overwrites it.
      text_len = (text_len / CONSOLE_COLS) * CONSOLE_COLS;
      text[text_len++] = ' ';
      text[text_len++] = ' ';
    } else {
      // With flag 1, 'A' (65) is stored as 193, which draw paints with the ramp at entry 10.
      text[text_len++] = static_cast<uint8_t>((c + 128 * flag) % 256);
    }
    if (text_len > (top_row + 24) * CONSOLE_COLS) top_row++;
    // Drops the ten oldest rows; removing whole rows keeps the columns aligned. From 63600 a
    // newline reaches at most 63642, so writes stay inside the 64000 bytes.
    if (text_len > 63600) {
      std::memmove(text, text + 400, CONSOLE_TEXT_BYTES - 400);
      text_len -= 400;
      std::memset(text + CONSOLE_TEXT_BYTES - 400, ' ', 400);
    }
  }
  if (const_update == 1 && is_open == 1) draw();
  return 1;
}

int console_type::print_int(int value, int flag) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", value);
  return print(buf, flag);
}

void console_type::draw() {
  uint8_t* screen = graphics_screen();
  const bool blink_on = (game_clock() % 64) < 32;
  for (int r = 0; r < 25; r++) {
    const int row = top_row + r;
    for (int k = 0; k < CONSOLE_COLS; k++) {
      uint8_t cell;
      int pos = -1;
      // The bottom row holds no text, only the carets that show the view is scrolled back.
      if (r == 24) {
        cell = at_bottom == -1 ? '^' : ' ';
      } else if (row < 0 || row >= CONSOLE_TEXT_BYTES / CONSOLE_COLS) {
        cell = ' ';
      } else {
        pos = row * CONSOLE_COLS + k;
        cell = text[pos];
        if (pos == text_len && blink_on) cell = '_';
      }
      const uint8_t* glyph = font + cell * 8;
      const uint8_t ink = static_cast<uint8_t>(cell >= 128 ? 10 : 2);
      for (int gy = 0; gy < 8; gy++) {
        const int y = r * 8 + gy;
        uint8_t* dst = screen + y * SCREEN_W + k * 8;
        const uint8_t* bg = background_on == 1 && background ? background + y * SCREEN_W + k * 8 : nullptr;
        const uint8_t bits = glyph[gy];
        for (int gx = 0; gx < 8; gx++) {
          if (bits & (0x80 >> gx))
            dst[gx] = static_cast<uint8_t>(ink + gy);
          else
            dst[gx] = bg ? bg[gx] : 1;
        }
      }
    }
  }
}
