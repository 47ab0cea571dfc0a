/*
 * Draws and runs a text menu of actions and sliders over a glowing background. Callers start with
 * menu_create, add items, and call menu_run, which sizes the box and then draws, presents, polls
 * the mouse and handles input until something gives an answer. The background feeds on itself:
 * each frame adds sparkles to double_buffer and blurs what the last frame left, so the buffer is
 * not cleared in between. Drawing and mouse handling take their positions from the same row and
 * column helpers, which keeps clicks in line with the picture.
 */
#include "ui/menu.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/keys.h"
#include "core/random.h"
#include "platform/platform.h"
#include "render/frame.h"
#include "render/hud.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "sound/cd.h"
#include "sound/sound.h"
#include "ui/screen_kit.h"
#include "ui/ui_common.h"

namespace {
constexpr int SCAN_ESC = 1, SCAN_TAB = 15, SCAN_ENTER = 28, SCAN_LSHIFT = 42, SCAN_RSHIFT = 54;
constexpr int SCAN_UP = 72, SCAN_LEFT = 75, SCAN_RIGHT = 77, SCAN_DOWN = 80;
constexpr int CAPTURE_FIRST = 2, CAPTURE_LAST = 82;
constexpr int KEEP_CHARS = 20;  // of a label while its key is captured

// There is room for one palette, so a second menu_palette(1) before the restore would lose the
// first.
uint8_t saved_menu_palette[768];

void copy_label(char* dest, const char* text) {
  std::strncpy(dest, text, MENU_LABEL_CHARS);
  dest[MENU_LABEL_CHARS] = 0;
}

int label_len(const menu_item_type& it) { return static_cast<int>(std::strlen(it.label)); }

// A glyph at (x, y), every pixel clipped to the screen.
void glyph_at(int x, int y, uint8_t code, uint8_t colour) {
  auto put = [&](int px, int py) {
    if (px >= 0 && px < SCREEN_W && py >= 0 && py < SCREEN_H) double_buffer[py * SCREEN_W + px] = colour;
  };
  if (code == MENU_DOT) {
    for (int r = 3; r <= 4; r++)
      for (int c = 3; c <= 4; c++) put(x + c, y + r);
    return;
  }
  if (code == MENU_TRACK) {
    // Ten pixels wide although track pieces stand 8 apart, so neighbours overlap into an unbroken
    // line.
    for (int c = -2; c <= 7; c++) put(x + c, y + 3);
    return;
  }
  // A glyph is 8 bytes, one per row from the top, with the highest bit as the leftmost pixel.
  const uint8_t* glyph = hud.font + code * 8;
  for (int r = 0; r < 8; r++)
    for (int c = 0; c < 8; c++)
      if (glyph[r] & (0x80 >> c)) put(x + c, y + r);
}

void text_at(int x, int y, const char* text, uint8_t colour) {
  // The cast keeps characters above 127 from becoming negative font offsets where char is signed.
  for (int i = 0; text[i]; i++) glyph_at(x + 8 * i, y, static_cast<uint8_t>(text[i]), colour);
}

void draw_title() {
  const std::string title = std::string(PRODUCT_NAME) + " " + VERSION_TEXT;
  text_at(160 - 4 * static_cast<int>(title.size()), 10, title.c_str(), MENU_TEXT);
}

void draw_sparkles(const menu_type& m, int n) {
  for (int i = 0; i < n; i++) {
    // Picks a spot in a box centred on the screen. Unless n is 0, box_w and box_h must have been
    // set by menu_run, since a remainder by 0 is undefined.
    const int x = game_rand() % m.box_w + (SCREEN_W - m.box_w) / 2;
    const int y = game_rand() % m.box_h + (SCREEN_H - m.box_h) / 2;
    glyph_at(x, y, '+', MENU_SPARKLE);
  }
}

int label_end(const menu_type& m, int s) { return menu_item_x(m, s) + 8 * label_len(m.items[s]); }

// Knob column of a slider; computed in 64 bits.
int knob_x(const menu_type& m, int s) {
  const menu_item_type& it = m.items[s];
  // With a range of 0 to 100, width 11 and value 50 this is 8 * 50 * 10 / 100 = 40 pixels.
  // menu_add_slider refuses max <= min, so the divisor is not zero.
  const int64_t steps = static_cast<int64_t>(8) * (it.value - it.min) * (it.slider_width - 1) / (it.max - it.min);
  return label_end(m, s) + 12 + static_cast<int>(steps);
}

void play(int sample) { sound.play_sample(sample); }

bool take(int scan) {
  if (key_down[scan] != 1) return false;
  key_down[scan] = 0;
  return true;
}

void move_selection(menu_type& m, int by) {
  // Adding count keeps the remainder positive: up from item 0 of 4 gives 3. The menu must not be
  // empty.
  m.selected = (m.selected + by + m.count) % m.count;
  play(by < 0 ? SAMPLE_TICK1 : SAMPLE_TICK2);
}

void slide(menu_type& m, int by) {
  menu_item_type& it = m.items[m.selected];
  if (it.kind == MENU_SLIDER) {
    it.value = std::clamp(it.value + by, it.min, it.max);
    // Called even when the value was already at its limit, unlike the mouse path, which reports
    // real changes only.
    if (it.change) it.change(it.value);
  }
  play(SAMPLE_LETTERS1);
}

// Enter on a capture item: the next named key becomes binding `selected`.
// `start` is the key that began it (-1 for the mouse): it counts only once
// it has been let go.
void capture_key(menu_type& m, int start) {
  menu_item_type& it = m.items[m.selected];
  std::string kept = std::string(it.label).substr(0, KEEP_CHARS);
  kept.resize(KEEP_CHARS, ' ');  // so that the key name ends at column 30
  const std::string working = kept + "       ...";
  const int y = menu_item_row(m, m.selected);
  bool start_released = start < 0;
  // Runs its own frames without drawing the other items, so the blur dissolves them while the menu
  // waits.
  for (;;) {
    menu_smear(double_buffer);
    draw_title();
    text_at(160 - 4 * static_cast<int>(working.size()), y, working.c_str(), MENU_HIGHLIGHT);
    present_screen();
    // Leaving by quit or Esc keeps the old label and binding, as nothing has been written yet.
    if (settings.quit_request == 1) return;
    if (take(SCAN_ESC)) {
      play(SAMPLE_FIRE1);
      return;
    }
    if (!start_released && !key_is_held(start)) start_released = true;
    int got = -1;
    for (int code = CAPTURE_FIRST; code <= CAPTURE_LAST && got < 0; code++) {
      if (code == SCAN_LSHIFT || code == SCAN_RSHIFT || key_down[code] != 1) continue;
      // Drops repeats of the key that opened the capture, so holding Enter does not bind Enter;
      // after its release it can be chosen. Keys without a name are dropped too.
      if ((code == start && !start_released) || key_name(code)[0] == 0) {
        key_down[code] = 0;
        continue;
      }
      got = code;
    }
    // Shift is looked at last, so another key pressed in the same frame is preferred to it.
    if (got < 0 && key_down[SCAN_RSHIFT] == 1) got = SCAN_RSHIFT;
    if (got < 0 && key_down[SCAN_LSHIFT] == 1) got = SCAN_LSHIFT;
    if (got < 0) continue;
    // menu_handle_input goes on checking keys after this returns, so an arrow left set would also
    // move the selection.
    key_down[got] = 0;
    play(SAMPLE_CHANGE1);
    const std::string name = key_name(got);
    // Right-aligns the name in 10 columns: a two-letter name gets 8 spaces. The max stops a longer
    // name from giving a negative count.
    const std::string label = kept + std::string(std::max(0, 10 - static_cast<int>(name.size())), ' ') + name;
    copy_label(it.label, label.c_str());
    it.span = label_len(it);
    // The item's position is also its index into key_action_names, so capture items must come
    // first in the menu and in that table's order.
    if (m.selected < NUM_KEYS)
      exec_echo(&console, (std::string("key ") + key_action_names[m.selected] + " " + std::to_string(got)).c_str());
    return;
  }
}

// Enter on the selected item (by key or click): the run's answer or -1.
int press_item(menu_type& m, int start_key) {
  play(SAMPLE_FIRE1);
  menu_item_type& it = m.items[m.selected];
  if (it.kind == MENU_ACTION && it.capture) {
    capture_key(m, start_key);
    return -1;
  }
  if (it.kind == MENU_SLIDER) {
    move_selection(m, 1);
    return -1;
  }
  // Only the low byte counts, so an action answering -1 ends the menu with 255. An answer of 0, or
  // having no action, keeps it open.
  const int answer = it.action ? it.action() & 0xFF : 0;
  return answer != 0 ? answer : -1;
}

// The item whose line holds screen row y, or -1.
int item_at_row(const menu_type& m, int y) {
  for (int s = 0; s < m.count; s++) {
    const int row = menu_item_row(m, s);
    // Covers 10 pixel rows, the same as the line spacing, so items neither overlap nor leave gaps.
    if (y >= row - 1 && y <= row + 8) return s;
  }
  return -1;
}

// A slider's value for a pointer at column x on its track.
int slider_value_at(const menu_type& m, int s, int x) {
  const menu_item_type& it = m.items[s];
  const int64_t from = label_end(m, s) + 20;  // knob centre at the minimum
  const int64_t span = static_cast<int64_t>(8) * (it.slider_width - 1);
  const int64_t range = static_cast<int64_t>(it.max) - it.min;
  // Adding half a step rounds to the nearest value. For 0 to 100 and width 11, 47 pixels along
  // gives (9400 + 80) / 160 = 59, where the exact value is 58.75. Pointers beyond the track are
  // clamped.
  const int64_t v = it.min + ((x - from) * range * 2 + span) / (span * 2);
  return static_cast<int>(std::clamp<int64_t>(v, it.min, it.max));
}

int mouse_input(menu_type& m, const mouse_reader& mouse) {
  const int s = item_at_row(m, mouse.y);
  // Following the pointer only when it moves lets the arrow keys work while the mouse rests on an
  // item.
  if (mouse.moved && s >= 0) m.selected = s;
  if (mouse.right_released) {
    play(SAMPLE_FIRE1);
    return MENU_ESC;
  }
  if (s < 0) return -1;
  menu_item_type& it = m.items[s];
  if (it.kind == MENU_SLIDER) {
    // Acts while the button is held, to allow dragging, and starts a little left of the track so
    // that the minimum is easy to reach.
    if ((mouse.buttons & 1) && mouse.x >= label_end(m, s) + 8) {
      m.selected = s;
      const int v = slider_value_at(m, s, mouse.x);
      // Without this test a button held still would call change and play the sound on every frame.
      if (v != it.value) {
        it.value = v;
        if (it.change) it.change(v);
        play(SAMPLE_LETTERS1);
      }
    }
    return -1;
  }
  if (!mouse.left_released) return -1;
  m.selected = s;
  return press_item(m, -1);
}
}  // namespace

void menu_create(menu_type& m) {
  std::memset(&m, 0, sizeof m);
  // Stands until menu_run works out a number from the box size.
  m.sparkles = 1;
}

int menu_add_action(menu_type& m, int (*action)(), const char* label) {
  if (m.count >= MENU_MAX_ITEMS) return -1;
  menu_item_type& it = m.items[m.count];
  std::memset(&it, 0, sizeof it);
  it.kind = MENU_ACTION;
  copy_label(it.label, label);
  it.span = label_len(it);
  it.action = action;
  m.count++;
  return 1;
}

int menu_add_slider(menu_type& m, int min, int max, int slider_width, int value, const char* label) {
  // A width below 2 would make the span in slider_value_at zero, and max <= min would do the same
  // to the divisor in knob_x.
  if (m.count >= MENU_MAX_ITEMS || max <= min || slider_width < 2) return -1;
  menu_item_type& it = m.items[m.count];
  std::memset(&it, 0, sizeof it);
  it.kind = MENU_SLIDER;
  copy_label(it.label, label);
  it.min = min;
  it.max = max;
  it.slider_width = slider_width;
  it.value = std::clamp(value, min, max);
  // Measured in characters, track included; menu_run sizes the box from the widest span.
  it.span = label_len(it) + slider_width;
  m.count++;
  return 1;
}

int menu_set_change(menu_type& m, int index, void (*change)(int)) {
  if (index < 0 || index >= m.count) return -1;
  m.items[index].change = change;
  return 1;
}

int menu_set_capture(menu_type& m, int index) {
  if (index < 0 || index >= m.count) return -1;
  m.items[index].capture = 1;
  return 1;
}

// Centres the lines around row 100: four items stand at 80, 90, 100 and 110.
int menu_item_row(const menu_type& m, int s) { return 100 - 5 * m.count + 10 * s; }

int menu_item_x(const menu_type& m, int s) {
  const menu_item_type& it = m.items[s];
  const int chars = label_len(it) + (it.kind == MENU_SLIDER ? it.slider_width : 0);
  return 160 - 4 * chars;
}

void menu_smear(uint8_t* f) {
  // The bounds keep all eight neighbours inside the buffer. Working in place means those above and
  // to the left are already blurred, and the shift rounds down, so light dies away unless new
  // sparkles feed it.
  for (int i = SCREEN_W + 1; i <= SCREEN_BYTES - SCREEN_W - 2; i++)
    f[i] = static_cast<uint8_t>((f[i - 321] + f[i - 320] + f[i - 319] + f[i - 1] + f[i + 1] + f[i + 319] +
                                 f[i + 320] + f[i + 321]) >> 3);
}

void menu_draw_frame(menu_type& m) {
  m.blink++;
  // Sparkles go in before the blur and text after it, so the text stays sharp while its copy from
  // the last frame turns into a glow.
  draw_sparkles(m, m.sparkles);
  menu_smear(double_buffer);
  draw_title();
  for (int s = 0; s < m.count; s++) {
    const menu_item_type& it = m.items[s];
    const uint8_t colour = s == m.selected ? MENU_HIGHLIGHT : MENU_TEXT;
    const int y = menu_item_row(m, s);
    text_at(menu_item_x(m, s), y, it.label, colour);
    if (it.kind != MENU_SLIDER) continue;
    const int end = label_end(m, s);
    for (int k = 0; k < it.slider_width; k++) glyph_at(end + 16 + 8 * k, y, MENU_TRACK, colour);
    text_at(knob_x(m, s), y, "][", colour);
  }
}

int menu_handle_input(menu_type& m, const mouse_reader* mouse) {
  if (take(SCAN_ESC)) {
    play(SAMPLE_FIRE1);
    return MENU_ESC;
  }
  // Esc still works in an empty menu, but the code below needs a selected item.
  if (m.count == 0) return -1;
  if (take(SCAN_ENTER)) {
    const int answer = press_item(m, SCAN_ENTER);
    if (answer >= 0) return answer;
  }
  if (take(SCAN_UP)) move_selection(m, -1);
  if (take(SCAN_DOWN)) move_selection(m, 1);
  if (take(SCAN_TAB)) move_selection(m, 1);
  if (take(SCAN_LEFT)) slide(m, -1);
  if (take(SCAN_RIGHT)) slide(m, 1);
  return mouse ? mouse_input(m, *mouse) : -1;
}

int menu_run(menu_type& m) {
  int widest = 0;
  for (int s = 0; s < m.count; s++) widest = std::max(widest, m.items[s].span);
  m.box_w = 8 * widest + 50;
  m.box_h = 10 * m.count + 50;
  // The number grows with the box area. Four items with a widest label of 8 give 114 by 90 and
  // 10260 / 750 = 13 sparkles.
  m.sparkles = m.box_h * m.box_w / 750;
  // The selection is kept from an earlier run, so a menu that opens again stays on the same item.
  m.selected = m.count > 0 ? std::clamp(m.selected, 0, m.count - 1) : 0;
  mouse_reader mouse;
  for (;;) {
    menu_draw_frame(m);
    present_screen(&mouse);
    if ((m.blink & 63) == 0) cd_loop_check();  // the music goes on while the menu is up
    if (settings.quit_request == 1) return MENU_ESC;
    mouse.poll();
    const int answer = menu_handle_input(m, &mouse);
    if (answer >= 0) return answer;
  }
}

void menu_palette(int save_and_set) {
  if (save_and_set != 1) {
    write_palette(saved_menu_palette);
    return;
  }
  read_palette(saved_menu_palette);
  uint8_t pal[768] = {};
  // Entries 0 to 63 climb from black to orange and 64 to 127 fall back to black. The blur averages
  // palette indices, so this smooth ramp is what makes its results look like fading light.
  for (int i = 0; i < 64; i++) {
    pal[3 * i] = static_cast<uint8_t>(i);
    pal[3 * i + 1] = static_cast<uint8_t>(i / 2);
    pal[3 * (64 + i)] = static_cast<uint8_t>(63 - i);
    pal[3 * (64 + i) + 1] = static_cast<uint8_t>(31 - i / 2);
  }
  pal[3 * 254 + 1] = 32;
  pal[3 * 254 + 2] = 63;
  pal[3 * 255] = 63;
  write_palette(pal);
}

void menu_fade_out(menu_type& m) {
  auto frame = [&](int sparkles) {
    draw_sparkles(m, sparkles);
    menu_smear(double_buffer);
    present_screen();
  };
  // Fewer sparkles each round, 15 frames apiece: 13 is halved to 6 and then counts down to 1.
  m.sparkles /= 2;
  for (int s = m.sparkles; s >= 1; s--)
    for (int f = 0; f < 15; f++) frame(s);
  for (int j = 2; j <= 28; j += 2) {
    // Sparkles thin out as j grows: at j = 2 they appear on frames 0, 3, 6, 9 and 12, and from j =
    // 14 on frame 0 alone. The 14 rounds lower the CD volume by up to 112, stopping at 0.
    for (int f = 0; f < 15; f++) frame(f % (j + 1) == 0 ? 1 : 0);
    settings.cd_volume = std::max(0, settings.cd_volume - 8);
    set_cd_volume_line(settings.cd_volume);
  }
  // With nothing added, these frames let the blur darken what is left.
  for (int f = 0; f < 32; f++) frame(0);
}

void menu_draw_char(menu_type&, int offset, uint8_t code, uint8_t colour) {
  // Tested before the split into column and row, because a negative offset would give a negative
  // remainder.
  if (offset < 0 || offset >= SCREEN_BYTES) return;
  glyph_at(offset % SCREEN_W, offset / SCREEN_W, code, colour);
}

void menu_draw_text(menu_type& m, int offset, const char* text, uint8_t colour) {
  // Offsets run on through the buffer, so text passing the right edge continues at the left, one
  // pixel row lower.
  for (int i = 0; text[i]; i++) menu_draw_char(m, offset + 8 * i, static_cast<uint8_t>(text[i]), colour);
}
