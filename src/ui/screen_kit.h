// The screen kit: the 4x5 screen font in five-colour gradients, palette
// helpers, selection bars, the mouse pointer and the modal message box.
// Everything draws into the back buffer and clips at the screen's edges.
#pragma once
#include <cstdint>

// Gradients the shop, the team screens and the message box use.
inline constexpr int GRADIENT_WHITE = 192;
inline constexpr int GRADIENT_GREY = 197;
inline constexpr int GRADIENT_RED = 202;
inline constexpr int GRADIENT_ORANGE = 207;
inline constexpr int GRADIENT_BLUE = 212;
inline constexpr int POINTER_COLOUR = 100;

// Row r of a glyph in colour + r. 1, or -1 for a character without a glyph.
int draw_screen_char(int x, int y, uint8_t ch, int colour);
// Characters every 5 pixels; one without a glyph still takes its place.
void draw_screen_text(int x, int y, const char* text, int colour);
void draw_screen_centred(int x, int y, const char* text, int colour);
// Ends at x: the last character begins at x - 5.
void draw_screen_right(int x, int y, const char* text, int colour);
// Entries first..first+4 become (r, g, b) * k / 13 for k = 5, 7, 9, 11, 13.
void set_gradient(int first, int r, int g, int b);
// Pixels of the rectangle that are 0 take the colour.
void fill_behind(int x, int y, int w, int h, int colour);
void save_palette(uint8_t* buffer);        // 768 bytes
void load_palette(const uint8_t* buffer);

// The mouse as the screens see it: pixel position of the 320x200 picture,
// buttons (bit 1 left, bit 2 right) and what changed since the last poll.
struct mouse_reader {
  int x = 0, y = 0, buttons = 0;
  bool moved = false;           // since the last poll
  bool left_released = false;   // down at the last poll, up now
  bool right_released = false;
  bool active = false;          // moved or clicked since the reader started

  mouse_reader();  // takes the position now as the start
  void poll();
};

// Draws the 11x11 pointer centred on (x, y) into a 320x200 target; a held
// button draws the circled form.
void draw_pointer(uint8_t* target, int x, int y, int buttons);
// The same at the mouse's position now.
void draw_pointer(uint8_t* target);

// Presents the back buffer as every screen frame ends, then draws
// the pointer on the screen copy when the mouse has been used.
void present_screen(const mouse_reader* mouse = nullptr);

// Called after each presented frame of every menu and screen; tests feed
// their keys through it.
extern void (*ui_frame_hook)();

enum message_box_answer { BOX_YES = 0, BOX_NO = 1, BOX_CANCELLED = 2, BOX_OK = 3 };
inline constexpr int BOX_BUTTONS_OK = 1;
inline constexpr int BOX_BUTTONS_YES_NO = 2;
// Lines each ended by "\n" in a framed box over the back buffer; answers by
// key or mouse. A closed window answers BOX_CANCELLED.
int message_box(const char* text, int buttons);
