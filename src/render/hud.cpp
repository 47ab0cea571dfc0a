/*
 * Paints text, labels and bars straight into double_buffer with two fonts, from the shared record
 * `hud` and the tank list. Both fonts add the glyph's row number to a colour index, so every
 * character is shaded from top to bottom through one of two eight-step ramps that start at
 * hud.colour_base. hud_message queues lines, and draw_hud ages them as it draws, so their lifetime
 * is counted in calls of draw_hud. hud_palette has to write the ramps before these indices show
 * the intended colours.
 */
#include "render/hud.h"

#include <cstring>
#include <string>

#include "console/console.h"
#include "platform/platform.h"
#include "render/frame.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "tanks/tank.h"
#include "weapons/weapons.h"

namespace {
// Offsets of the two ramps from colour_base: grey is 0..7, red 8..15.
constexpr int GREY = 0, RED = 8;
// A small glyph spans five shades, so a shade of 3 uses greys 3..7 and 0 uses greys 0..4; anything
// from 4 to 7 would run over into the red ramp.
constexpr int LABEL_LIT = 3, LABEL_DIM = 0;
// Reds 11..15, the brightest five; a larger shade would leave the 16 HUD colours.
constexpr int SHADE_RED = 11;
constexpr int STATUS_X = 265;
constexpr int MESSAGE_FRAMES = 200;
constexpr int NAME_SHOWN = 20;

// Small font art: rows top to bottom, '#' set.
struct small_art {
  char c;
  const char* rows;
};
constexpr small_art small_art_table[] = {
    {'0', "###/#.#/#.#/#.#/###"}, {'1', "##./.#./.#./.#./###"}, {'2', "###/..#/###/#../###"},
    {'3', "###/..#/.##/..#/###"}, {'4', "#../#.#/###/..#/..#"}, {'5', "###/#../###/..#/###"},
    {'6', "###/#../###/#.#/###"}, {'7', "###/#.#/..#/..#/..#"}, {'8', "###/#.#/###/#.#/###"},
    {'9', "###/#.#/###/..#/..#"},
    {'A', ".##./#..#/####/#..#/#..#"}, {'B', "###./#..#/###./#..#/###."},
    {'C', "####/#..#/#.../#..#/####"}, {'D', "###./#..#/#..#/#..#/###."},
    {'E', "####/#.../###./#.../####"}, {'F', "####/#.../###./#.../#..."},
    {'G', "####/#.../#.##/#..#/####"}, {'H', "#..#/#..#/####/#..#/#..#"},
    {'I', ".###/..#./..#./..#./.###"}, {'J', ".###/..#./..#./#.#./###."},
    {'K', "#..#/#.#./##../#.#./#..#"}, {'L', "#.../#.../#.../#.../####"},
    {'M', "#..#/####/#..#/#..#/#..#"}, {'N', "#..#/##.#/#.##/#..#/#..#"},
    {'O', ".##./#..#/#..#/#..#/.##."}, {'P', "###./#..#/###./#.../#..."},
    {'Q', ".##./#..#/#..#/#.##/.###"}, {'R', "###./#..#/###./#.#./#..#"},
    {'S', ".###/#.../.##./...#/###."}, {'T', ".###/..#./..#./..#./..#."},
    {'U', "#..#/#..#/#..#/#..#/.##."}, {'V', "#..#/#..#/#..#/#.#./##.."},
    {'W', "#..#/#..#/#..#/##.#/#.#."}, {'X', "#..#/#..#/.##./#..#/#..#"},
    {'Y', "#..#/#..#/.##./..#./..#."}, {'Z', "####/...#/..#./.#../####"},
};

// Indexed by 7-bit character code. A row's bits are right-aligned, so `width` is needed to find
// the leftmost pixel.
struct small_font_table {
  uint8_t rows[128][5]{};
  uint8_t width[128]{};  // 0 = no glyph
};

// Packs the art at compile time, shifting in one bit per character: the top row of 'L', "#...",
// becomes binary 1000 with width 4.
constexpr small_font_table make_small_font() {
  small_font_table t;
  for (const small_art& a : small_art_table) {
    const int c = a.c;
    int row = 0, w = 0;
    for (const char* p = a.rows; *p; p++) {
      if (*p == '/') {
        t.width[c] = static_cast<uint8_t>(w);
        row++;
        w = 0;
        continue;
      }
      t.rows[c][row] = static_cast<uint8_t>(t.rows[c][row] << 1 | (*p == '#'));
      w++;
    }
    // The last row has no '/' after it, so its width is stored here.
    t.width[c] = static_cast<uint8_t>(w);
  }
  return t;
}
constexpr small_font_table small_font = make_small_font();

// Float to int without overflow: out of range saturates, NaN is 0.
int32_t trunc_int(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  // The minimum is written as a subtraction because 2147483648 does not fit an int literal.
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

// Does no clipping; the caller must have checked x and y.
inline void put(int x, int y, uint8_t colour) { double_buffer[y * SCREEN_W + x] = colour; }

// The digits of v at up to three places of an 8x8 row: the hundreds only
// above 99, the tens only above 9; a negative value is one "-".
void draw_value8(int row, const int (&columns)[3], int32_t v, bool highlight) {
  // Codes from 128 up have the same shapes but take the red ramp in draw_char8.
  const uint8_t lit = highlight ? 128 : 0;
  if (v < 0) {
    draw_char8(row * SCREEN_W + columns[1], static_cast<uint8_t>('-' + lit));
    return;
  }
  // The tests look at the whole value, not the digit, so inner zeros stay: 105 gives 1, 0, 5.
  // Above 999 just the last three digits show: 1234 gives 234.
  if (v > 99) draw_char8(row * SCREEN_W + columns[0], static_cast<uint8_t>('0' + v / 100 % 10 + lit));
  if (v > 9) draw_char8(row * SCREEN_W + columns[1], static_cast<uint8_t>('0' + v / 10 % 10 + lit));
  draw_char8(row * SCREEN_W + columns[2], static_cast<uint8_t>('0' + v % 10 + lit));
}

// The limit is tested before the character, so unterminated text is read no further than
// max_chars. The text must fit its row: a position past the right edge is simply a place on the
// next row.
void draw_text8(int row, int column, const char* text, int max_chars, uint8_t add = 0) {
  for (int i = 0; i < max_chars && text[i]; i++)
    draw_char8(row * SCREEN_W + column + 8 * i, static_cast<uint8_t>(static_cast<uint8_t>(text[i]) + add));
}

// A character without a glyph, such as a space, draws nothing but still takes its five columns.
void draw_small_text(int x, int y, const char* text, int shade) {
  for (int i = 0; text[i]; i++) draw_small_char(x + 5 * i, y, static_cast<uint8_t>(text[i]), shade);
}

// Digits of v >= 0, as many as it has (the three lowest), from x.
void draw_small_value(int x, int y, int32_t v, int shade, int step) {
  // x moves on only past digits that are drawn, so the number is left-aligned, unlike the fixed
  // columns of draw_value8.
  if (v > 99) {
    draw_small_char(x, y, static_cast<uint8_t>('0' + v / 100 % 10), shade);
    x += step;
  }
  if (v > 9) {
    draw_small_char(x, y, static_cast<uint8_t>('0' + v / 10 % 10), shade);
    x += step;
  }
  draw_small_char(x, y, static_cast<uint8_t>('0' + v % 10), shade);
}

// Off for eight steps, then on for eight, a step being `speed` frames: at speed 2 each half lasts
// 16 frames.
bool blink_on() { return trunc_int(frame_count / static_cast<double>(speed)) % 16 > 7; }

size_t name_length(const tank_type& t) { return strnlen(t.name, NAME_CHARS); }

void draw_label(const tank_type& t) {
  const int sx = t.screen_x, sy = t.screen_y;
  const int shade = t.on_screen == 1 ? LABEL_LIT : LABEL_DIM;
  // Damage still pending is already taken off the number shown. The clamp is needed because
  // draw_small_value takes no negative values.
  int32_t h = trunc_int(static_cast<double>(t.health) - t.pending_damage);
  if (h < 0) h = 0;
  // Centres the number on sx: digits are 3 wide and 4 apart, so one, two or three of them cover 3,
  // 7 or 11 pixels.
  const int first = h > 99 ? sx - 6 : h > 9 ? sx - 4 : sx - 2;
  draw_small_value(first, sy - 3, h, shade, 4);

  const int len = static_cast<int>(name_length(t));
  const int nx = sx - len * 5 / 2;
  // Goes by the measured length instead of draw_small_text, since a name that fills its field has
  // no terminator.
  for (int i = 0; i < len; i++) draw_small_char(nx + 5 * i, sy - 9, static_cast<uint8_t>(t.name[i]), shade);

  draw_small_text(sx - 15, sy - 15, "Team", shade);
  // The second modulo keeps a negative team within one digit: -3 gives -3, then 7.
  draw_small_char(sx + 8, sy - 15, static_cast<uint8_t>('0' + (t.team % 10 + 10) % 10), shade);
}

void draw_messages() {
  for (int i = 0; i < hud.msg_count; i++) {
    if (hud.msg_timer[i] == 0) continue;
    // Counting down before drawing makes a line set to n appear in exactly n calls. A line that
    // has run out keeps its row, left empty, until those above it are gone.
    hud.msg_timer[i]--;
    for (int k = 0; k < HUD_LINE_CHARS; k++) draw_char8(8 * i * SCREEN_W + 8 * k, hud.msg_text[i][k]);
  }
  // At most one line leaves per call, and only from the top, so the remaining lines keep their
  // order. The freed last slot is blanked with timer 0.
  if (hud.msg_count > 0 && hud.msg_timer[0] == 0) {
    std::memmove(hud.msg_text[0], hud.msg_text[1], sizeof hud.msg_text[0] * (HUD_LINES - 1));
    std::memmove(hud.msg_timer, hud.msg_timer + 1, sizeof hud.msg_timer[0] * (HUD_LINES - 1));
    std::memset(hud.msg_text[HUD_LINES - 1], ' ', HUD_LINE_CHARS);
    hud.msg_timer[HUD_LINES - 1] = 0;
    hud.msg_count--;
  }
}

void draw_status(const tank_type& t) {
  draw_text8(180, 40, t.name, NAME_SHOWN);
  draw_value8(180, {5, 13, 21}, trunc_int(t.health), false);
  draw_text8(170, 5, "Team", 4);
  draw_char8(170 * SCREEN_W + 45, static_cast<uint8_t>('0' + (t.team % 10 + 10) % 10));

  draw_small_text(STATUS_X, 85, "View", LABEL_LIT);
  draw_small_text(STATUS_X, 91, t.view_outside == -1 ? "Internal" : "External", LABEL_DIM);
  draw_small_text(STATUS_X, 100, "Missile Cam", LABEL_LIT);
  if (t.bomb_view == 1) {
    if (blink_on()) draw_small_text(STATUS_X, 106, "enabled", SHADE_RED);
  } else {
    draw_small_text(STATUS_X, 106, "Disabled", LABEL_DIM);
  }
  draw_small_text(STATUS_X, 115, "Gas", LABEL_LIT);
  int32_t gas = trunc_int(t.fuel);
  if (gas < 0) gas = 0;
  // The fraction is dropped before the test, so 5.9 shows as a red 5.
  draw_small_value(STATUS_X, 121, gas, gas <= 5 ? SHADE_RED : LABEL_DIM, 4);
}

void draw_gauge() {
  const uint8_t base = hud.colour_base;
  // A three-row frame above and below the bar, getting lighter towards it: rows 190..192 downwards
  // and 199..197 upwards.
  for (int k = 0; k < 3; k++) {
    std::memset(double_buffer + (190 + k) * SCREEN_W, base + GREY + k, SCREEN_W);
    std::memset(double_buffer + (199 - k) * SCREEN_W, base + GREY + k, SCREEN_W);
  }
  // With 320 columns a gauge of 0.5 lights 160. The clamp matters because both lengths go to
  // memset, where a negative one would become a huge size.
  int32_t lit = trunc_int(static_cast<double>(hud.power_gauge) * SCREEN_W);
  if (lit < 0) lit = 0;
  if (lit > SCREEN_W) lit = SCREEN_W;
  for (int y = 193; y <= 196; y++) {
    std::memset(double_buffer + y * SCREEN_W, base + 15, lit);
    std::memset(double_buffer + y * SCREEN_W + lit, base + RED, SCREEN_W - lit);
  }
}
}  // namespace

hud_type::hud_type() {
  const uint8_t* rom = read_rom_font();
  // 128 glyphs of 8 bytes each, stored twice so that adding 128 to a code changes its colour and
  // not its shape.
  std::memcpy(font, rom, 1024);
  std::memcpy(font + 1024, rom, 1024);
  colour_base = HUD_TEXT_FIRST;
  std::memset(msg_timer, 0, sizeof msg_timer);
  std::memset(msg_text, ' ', sizeof msg_text);
  msg_count = 0;
  power_gauge = 0;
  countdown = 0;
  countdown_highlight = 0;
  turn_seconds = 0;
  hud_weapon = 0;
  show_status = HUD_STATUS_SHOWN;
}

// Levels run from 16 to 58, within the 0..63 of a VGA DAC. `first` must be at most 240 for all 16
// entries to fit the palette.
void hud_palette(int first) {
  hud.colour_base = static_cast<uint8_t>(first);
  for (int i = 0; i < 8; i++) {
    const uint8_t level = static_cast<uint8_t>(16 + 6 * i);
    write_palette_entry(first + i, level, level, level);
    write_palette_entry(first + 8 + i, level, 0, 0);
  }
}

void hud_message(const char* text, int highlight) {
  if (console.verbose == 1) console.print((std::string("\t") + text).c_str(), highlight);
  // Makes room before storing: the lines move up one and the new one takes the last slot.
  if (hud.msg_count >= HUD_LINES) {
    std::memmove(hud.msg_text[0], hud.msg_text[1], sizeof hud.msg_text[0] * (HUD_LINES - 1));
    std::memmove(hud.msg_timer, hud.msg_timer + 1, sizeof hud.msg_timer[0] * (HUD_LINES - 1));
    hud.msg_count = HUD_LINES - 1;
  }
  uint8_t* line = hud.msg_text[hud.msg_count];
  const uint8_t add = highlight == 1 ? 128 : 0;
  int i = 0;
  // The highlight is stored in the character codes themselves, so no separate flag has to move
  // with the line when the list scrolls.
  for (; i < HUD_MESSAGE_CHARS && text[i]; i++) line[i] = static_cast<uint8_t>(static_cast<uint8_t>(text[i]) + add);
  // Pads the whole row, because draw_messages draws all 40 cells without looking for an end.
  for (; i < HUD_LINE_CHARS; i++) line[i] = ' ';
  const int32_t frames = trunc_int(static_cast<double>(speed) * MESSAGE_FRAMES);
  // At least one frame, since a timer of 0 means expired and the line would never be drawn.
  hud.msg_timer[hud.msg_count] = frames < 1 ? 1 : frames;
  hud.msg_count++;
}

// Queued messages and turn_seconds are left as they are.
void hud_new_game() {
  hud.power_gauge = 0;
  hud.countdown = 0;
  hud.countdown_highlight = 0;
  hud.hud_weapon = 0;
  hud.show_status = HUD_STATUS_SHOWN;
}

void draw_char8(int position, uint8_t c) {
  // The whole 8x8 cell must fit: with 320 columns, column 312 is the last one drawn. The negative
  // test comes first because the remainder of a negative position would pass the others.
  if (position < 0 || position % SCREEN_W > SCREEN_W - 8 || position / SCREEN_W > SCREEN_H - 8) return;
  const uint8_t* glyph = hud.font + c * 8;
  const uint8_t colour = static_cast<uint8_t>(hud.colour_base + (c >= 128 ? 8 : 0));
  uint8_t* dest = double_buffer + position;
  for (int i = 0; i < 8; i++, dest += SCREEN_W) {
    const uint8_t bits = glyph[i];
    if (!bits) continue;
    for (int j = 0; j < 8; j++)
      if (bits & (0x80 >> j)) dest[j] = static_cast<uint8_t>(colour + i);
  }
}

bool small_glyph(uint8_t c, const uint8_t*& rows, int& width) {
  // Drops the highlight bit and also keeps the index inside the 128-entry table.
  c &= 127;
  if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
  if (small_font.width[c] == 0) return false;
  rows = small_font.rows[c];
  width = small_font.width[c];
  return true;
}

int draw_small_char(int x, int y, uint8_t c, int shade) {
  const uint8_t* rows;
  int width;
  if (!small_glyph(c, rows, width)) return -1;
  const bool digit = (c & 127) >= '0' && (c & 127) <= '9';
  const int top = digit ? 1 : 0;
  for (int i = 0; i < 5; i++) {
    const int py = y + i;
    // Clipping goes pixel by pixel, so a glyph partly off screen still shows its visible part,
    // whereas draw_char8 drops the whole cell.
    if (py < top || py > SCREEN_H - 2) continue;
    const uint8_t colour = static_cast<uint8_t>(hud.colour_base + shade + i);
    for (int j = 0; j < width; j++) {
      const int px = x + j;
      if (px < 0 || px > SCREEN_W - 2) continue;
      if (rows[i] & (1 << (width - 1 - j))) put(px, py, colour);
    }
  }
  // Reports that the glyph exists, even if clipping left nothing of it.
  return 1;
}

void draw_hud(bool following) {
  for (int32_t i = 0; i < tank_list.count; i++) {
    const tank_type& t = tank_list.tanks[i];
    // A destroyed tank keeps its label while its wreck timer runs.
    if (!(t.health > 0 || t.wreck_timer > 0)) continue;
    if (t.screen_x < 0 || t.screen_x > SCREEN_W - 2 || t.screen_y < 0 || t.screen_y > SCREEN_H - 2) continue;
    draw_label(t);
  }

  draw_messages();

  // Four or less is highlighted, which includes a negative value, shown as a red "-".
  if (hud.turn_seconds != 0) draw_value8(190, {290, 298, 306}, hud.turn_seconds, hud.turn_seconds <= 4);
  if (hud.countdown != 0) draw_value8(10, {290, 298, 306}, hud.countdown, hud.countdown_highlight == 1);

  const tank_type* current = tank_list.current_tank();
  if (hud.hud_weapon != -1) {
    draw_text8(190, 40, weapon_long_name(hud.hud_weapon), HUD_WEAPON_CHARS);
    // The cannon shows a dash in place of a count. For other weapons the id is checked before it
    // indexes the ammo array, and there may be no current tank.
    if (hud.hud_weapon == WEAPON_CANNON)
      draw_char8(190 * SCREEN_W + 13, '-');
    else if (current && weapon_valid(hud.hud_weapon))
      draw_value8(190, {5, 13, 21}, current->ammo[hud.hud_weapon], false);
  }

  if (hud.show_status == HUD_STATUS_SHOWN) {
    if (current) draw_status(*current);
  } else if (following && blink_on()) {
    draw_text8(190, 120, "Missile Cam", 11, 128);
  }

  // Comes last because its full-width rows 190..199 cover the weapon line and the turn clock.
  if (hud.power_gauge != 0) draw_gauge();
}
