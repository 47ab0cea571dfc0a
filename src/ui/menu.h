// The text menu: up to 13 items (actions and sliders) in the 8x8 font over a
// glowing, smeared background, driven by the keyboard and the mouse.
#pragma once
#include <cstdint>

inline constexpr int MENU_MAX_ITEMS = 13;
inline constexpr int MENU_LABEL_CHARS = 40;
inline constexpr int MENU_ESC = 255;  // menu_run's answer for Esc
inline constexpr uint8_t MENU_TEXT = 254, MENU_HIGHLIGHT = 255, MENU_SPARKLE = 175;
inline constexpr uint8_t MENU_DOT = 128, MENU_TRACK = 129;  // the two drawn glyph codes

enum menu_item_kind : uint8_t { MENU_ACTION = 0, MENU_SLIDER = 1 };

struct menu_item_type {
  uint8_t kind;
  char label[MENU_LABEL_CHARS + 1];
  int span;  // characters the line needs
  int (*action)();
  int min, max, value, slider_width;
  void (*change)(int value);
  uint8_t capture;  // Enter takes a key for key binding `selected`
};

struct menu_type {
  int selected;
  menu_item_type items[MENU_MAX_ITEMS];
  int count;
  uint8_t blink;
  int box_w, box_h, sparkles;
};

void menu_create(menu_type& m);
// 1, or -1 when the menu is full.
int menu_add_action(menu_type& m, int (*action)(), const char* label);
// 1, or -1 when the menu is full, the range is empty (max <= min) or the
// width is below 2. The value is clamped into the range.
int menu_add_slider(menu_type& m, int min, int max, int slider_width, int value, const char* label);
// 1, or -1 for an index that is not an item.
int menu_set_change(menu_type& m, int index, void (*change)(int));
int menu_set_capture(menu_type& m, int index);
// Runs until an action answers non-zero (its low byte is the answer), Esc
// (MENU_ESC), or the window closes (MENU_ESC too).
int menu_run(menu_type& m);
// 1: saves the palette and loads the menu's; anything else: loads it back.
void menu_palette(int save_and_set);
// The burning fade of the main menu's exit.
void menu_fade_out(menu_type& m);
// 8x8 glyph at back-buffer offset y * 320 + x (offsets outside are skipped).
void menu_draw_char(menu_type& m, int offset, uint8_t code, uint8_t colour);
void menu_draw_text(menu_type& m, int offset, const char* text, uint8_t colour);

// The pieces of a menu frame, for the menus built on them and for tests.
// Every pixel from 321 to 63678 becomes the mean of its eight neighbours,
// in increasing order, in place.
void menu_smear(uint8_t* f);
// Sparkles, smear, title and items.
void menu_draw_frame(menu_type& m);
// One frame's keys and mouse clicks: -1 to go on, else the run's answer.
struct mouse_reader;
int menu_handle_input(menu_type& m, const mouse_reader* mouse = nullptr);
// Where item s is drawn: its row, and the column its label starts at.
int menu_item_row(const menu_type& m, int s);
int menu_item_x(const menu_type& m, int s);
