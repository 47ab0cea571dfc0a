/*
 * Draws the text, rectangles, pointer and message box of the screens into 320-pixel-wide buffers,
 * cutting off whatever falls outside. The text routines place characters five pixels apart and end
 * in draw_screen_char, which colours each glyph row with the next palette entry, so set_gradient
 * must have filled those entries first. mouse_reader turns successive mouse states into moves and
 * releases. message_box builds on these in a loop of its own, and leaves its box in the back
 * buffer for the caller to draw over.
 */
#include "ui/screen_kit.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/random.h"
#include "platform/platform.h"
#include "render/frame.h"
#include "render/hud.h"
#include "shell/settings.h"

void (*ui_frame_hook)() = nullptr;

namespace {
constexpr int SCAN_ESC = 1, SCAN_Y = 21, SCAN_O = 24, SCAN_N = 49;

// The screen font's own marks beside the small font's letters and digits.
struct extra_glyph {
  char c;
  uint8_t rows[5];
};
constexpr extra_glyph extra_glyphs[] = {
    {'?', {0b0110, 0b1001, 0b0010, 0b0000, 0b0010}},
    {'(', {0b0010, 0b0100, 0b0100, 0b0100, 0b0010}},
    {')', {0b0100, 0b0010, 0b0010, 0b0010, 0b0100}},
    {'.', {0, 0, 0, 0, 0b0100}},
    {'_', {0, 0, 0, 0, 0b1111}},
};

const char* const pointer_rows[2][11] = {
    {"....###....", ".....#.....", ".....#.....", ".....#.....", "#....#....#", "###########",
     "#....#....#", ".....#.....", ".....#.....", ".....#.....", "....###...."},
    {"....###....", "..##.#.##..", ".#...#...#.", ".#...#...#.", "#....#....#", "###########",
     "#....#....#", ".#...#...#.", ".#...#...#.", "..##.#.##..", "....###...."},
};

// Drops one number of game_rand, moving the random sequence on; message_box hands it to
// wait_retrace.
void stir() { game_rand(); }

void mouse_now(int& x, int& y, int& buttons) {
  int mx = 0, my = 0, b = 0;
  mouse_call(3, &mx, &my, &b);
  // The driver counts 640 across: half of it is the pixel.
  x = std::clamp(mx / 2, 0, SCREEN_W - 1);
  y = std::clamp(my, 0, SCREEN_H - 1);
  buttons = b;
}

// All four sides are inclusive and clipped pixel by pixel, so a frame partly off the screen still
// shows the rest.
void rect_outline(int l, int t, int r, int b, uint8_t colour) {
  for (int x = l; x <= r; x++) {
    if (x < 0 || x >= SCREEN_W) continue;
    if (t >= 0 && t < SCREEN_H) double_buffer[t * SCREEN_W + x] = colour;
    if (b >= 0 && b < SCREEN_H) double_buffer[b * SCREEN_W + x] = colour;
  }
  for (int y = t; y <= b; y++) {
    if (y < 0 || y >= SCREEN_H) continue;
    if (l >= 0 && l < SCREEN_W) double_buffer[y * SCREEN_W + l] = colour;
    if (r >= 0 && r < SCREEN_W) double_buffer[y * SCREEN_W + r] = colour;
  }
}

// Clears the entry on success, so one press answers once and is not seen again by the screen
// behind.
bool take_key(int scan) {
  if (key_down[scan] != 1) return false;
  key_down[scan] = 0;
  return true;
}
}  // namespace

int draw_screen_char(int x, int y, uint8_t ch, int colour) {
  const uint8_t* rows = nullptr;
  int width = 4;
  if (!small_glyph(ch, rows, width)) {
    const char c = static_cast<char>(ch & 127);
    for (const extra_glyph& g : extra_glyphs)
      if (g.c == c) rows = g.rows;
    if (!rows) return -1;
    width = 4;
  }
  for (int r = 0; r < 5; r++) {
    const int py = y + r;
    if (py < 0 || py > SCREEN_H - 2) continue;
    for (int j = 0; j < width; j++) {
      const int px = x + j;
      if (px < 0 || px > SCREEN_W - 2) continue;
      // The leftmost pixel is the highest of the glyph's width bits: for width 4, column 0 tests 8
      // and column 3 tests 1.
      if (rows[r] & (1 << (width - 1 - j))) double_buffer[py * SCREEN_W + px] = static_cast<uint8_t>(colour + r);
    }
  }
  return 1;
}

void draw_screen_text(int x, int y, const char* text, int colour) {
  for (int i = 0; text[i]; i++) draw_screen_char(x + 5 * i, y, static_cast<uint8_t>(text[i]), colour);
}

// The half width is rounded down: nine characters are 45 pixels wide and start 22 left of x.
void draw_screen_centred(int x, int y, const char* text, int colour) {
  draw_screen_text(x - 5 * static_cast<int>(std::strlen(text)) / 2, y, text, colour);
}

void draw_screen_right(int x, int y, const char* text, int colour) {
  draw_screen_text(x - 5 * static_cast<int>(std::strlen(text)), y, text, colour);
}

void set_gradient(int first, int r, int g, int b) {
  for (int i = 0; i < 5; i++) {
    // A component of 63 becomes 24, 33, 43, 53 and 63, so the top row of a glyph is the darkest.
    const int k = 5 + 2 * i;
    write_palette_entry(first + i, static_cast<uint8_t>(r * k / 13), static_cast<uint8_t>(g * k / 13),
                        static_cast<uint8_t>(b * k / 13));
  }
}

// The right and bottom edges are exclusive. Only background pixels change, so a bar can be laid
// behind text that is already drawn.
void fill_behind(int x, int y, int w, int h, int colour) {
  const int x0 = std::max(x, 0), x1 = std::min(x + w, SCREEN_W);
  const int y0 = std::max(y, 0), y1 = std::min(y + h, SCREEN_H);
  for (int py = y0; py < y1; py++)
    for (int px = x0; px < x1; px++) {
      uint8_t& p = double_buffer[py * SCREEN_W + px];
      if (p == 0) p = static_cast<uint8_t>(colour);
    }
}

void save_palette(uint8_t* buffer) { read_palette(buffer); }
void load_palette(const uint8_t* buffer) { write_palette(buffer); }

mouse_reader::mouse_reader() { mouse_now(x, y, buttons); }

void mouse_reader::poll() {
  int nx, ny, nb;
  mouse_now(nx, ny, nb);
  // The fields still hold the previous poll here, so all comparisons come before they are
  // overwritten below.
  moved = nx != x || ny != y;
  left_released = (buttons & 1) && !(nb & 1);
  right_released = (buttons & 2) && !(nb & 2);
  // Nothing clears active again, so the pointer stays shown after the first use.
  if (moved || nb != buttons) active = true;
  x = nx;
  y = ny;
  buttons = nb;
}

void draw_pointer(uint8_t* target, int x, int y, int buttons) {
  const char* const* rows = pointer_rows[buttons != 0 ? 1 : 0];
  for (int r = 0; r < 11; r++) {
    const int py = y - 5 + r;
    if (py < 0 || py > SCREEN_H - 2) continue;
    for (int c = 0; c < 11; c++) {
      const int px = x - 5 + c;
      if (px < 0 || px > SCREEN_W - 2) continue;
      if (rows[r][c] == '#') target[py * SCREEN_W + px] = POINTER_COLOUR;
    }
  }
}

void draw_pointer(uint8_t* target) {
  int x, y, b;
  mouse_now(x, y, b);
  draw_pointer(target, x, y, b);
}

void present_screen(const mouse_reader* mouse) {
  keys_seen();  // every screen reads its keys between two presents
  present_frame();
  // The pointer goes on the screen copy, not into double_buffer, so it leaves no trail in the next
  // frame.
  if (mouse && mouse->active) draw_pointer(graphics_screen(), mouse->x, mouse->y, mouse->buttons);
  if (ui_frame_hook) ui_frame_hook();
}

// Each line must end in a newline: text after the last one is neither measured nor drawn.
int message_box(const char* text, int buttons) {
  int widest = 0, lines = 0, run = 0;
  for (const char* p = text; *p; p++) {
    if (*p == '\n') {
      widest = std::max(widest, run);
      run = 0;
      lines++;
    } else {
      run++;
    }
  }
  // Five pixels a character plus the frame, at least 70. A widest line of 28 gives 148, half 74,
  // so the box runs from column 86 to 234; three lines give h 21 and rows 79 to 121.
  const int half = std::max(5 * widest + 8, 70) / 2;
  const int left = half >= 157 ? 4 : 160 - half;
  const int right = half >= 156 ? 315 : 160 + half;
  const int h = (7 * lines + 22) / 2;
  const int top = h > 96 ? 4 : 100 - h;
  const int bottom = h >= 96 ? 195 : 100 + h;

  const uint8_t rings[4] = {GRADIENT_GREY, GRADIENT_GREY + 4, GRADIENT_GREY + 2, GRADIENT_GREY};  // outside in
  for (int k = 0; k < 4; k++) rect_outline(left + k, top + k, right - k, bottom - k, rings[k]);
  for (int y = top + 4; y <= bottom - 4; y++)
    for (int x = left + 4; x <= right - 4; x++)
      if (x >= 0 && x < SCREEN_W && y >= 0 && y < SCREEN_H) double_buffer[y * SCREEN_W + x] = 0;
  std::string line;
  int k = 0;
  for (const char* p = text; *p; p++) {
    if (*p != '\n') {
      line += *p;
      continue;
    }
    draw_screen_text(left + 5, top + 5 + 7 * k++, line.c_str(), GRADIENT_WHITE);
    line.clear();
  }
  const bool yes_no = buttons & BOX_BUTTONS_YES_NO;
  const bool ok = !yes_no && (buttons & BOX_BUTTONS_OK);
  if (yes_no) {
    draw_screen_centred(160, bottom - 10, "Yes    No", GRADIENT_WHITE);
    // The underscore inks only the glyph's bottom row, so these land two rows below the Y and the
    // N, marking the keys. The blanks keep both strings equally long and thus aligned.
    draw_screen_centred(160, bottom - 8, "_      _ ", GRADIENT_WHITE);
  } else if (ok) {
    draw_screen_centred(160, bottom - 10, "Ok", GRADIENT_WHITE);
    draw_screen_centred(160, bottom - 8, "_ ", GRADIENT_WHITE);
  }

  mouse_reader mouse;
  for (;;) {
    keys_seen();
    wait_retrace(stir);
    std::memcpy(graphics_screen(), double_buffer, SCREEN_BYTES);
    draw_pointer(graphics_screen(), mouse.x, mouse.y, mouse.buttons);
    if (ui_frame_hook) ui_frame_hook();
    mouse.poll();

    if (settings.quit_request == 1) return BOX_CANCELLED;
    // The zones follow the centred labels: Yes fills columns 138 to 152 and No 173 to 182. A
    // release counts, not a press.
    if (mouse.left_released && mouse.y > bottom - 13 && mouse.y < bottom - 3) {
      if (yes_no && mouse.x > 138 && mouse.x < 153) return BOX_YES;
      if (yes_no && mouse.x > 172 && mouse.x < 182) return BOX_NO;
      if (ok && mouse.x >= 151 && mouse.x <= 169) return BOX_OK;
    }
    if (mouse.right_released) return BOX_CANCELLED;
    if (yes_no && take_key(SCAN_Y)) return BOX_YES;
    if (yes_no && take_key(SCAN_N)) return BOX_NO;
    if (ok && take_key(SCAN_O)) return BOX_OK;
    if (take_key(SCAN_ESC)) return BOX_CANCELLED;
  }
}
