// The head-up display over the 3D view: the timed message list, the tank
// labels, the current tank's status block, the weapon line, the turn clock,
// the fuse countdown and the power gauge. Other parts feed it by setting the
// fields of `hud` directly; draw_hud draws whatever the record holds.
#pragma once
#include <cstdint>

inline constexpr int HUD_LINES = 10;
inline constexpr int HUD_LINE_CHARS = 40;
inline constexpr int HUD_MESSAGE_CHARS = 39;  // a message's visible part
inline constexpr int HUD_WEAPON_CHARS = 35;   // what fits from column 40
inline constexpr uint8_t HUD_STATUS_SHOWN = 1;
inline constexpr uint8_t HUD_STATUS_HIDDEN = 0xFF;

struct hud_type {
  uint8_t font[256 * 8];  // 0..127 and 128..255 both the platform font
  uint8_t colour_base;
  int32_t msg_timer[HUD_LINES];
  uint8_t msg_text[HUD_LINES][HUD_LINE_CHARS];  // 128 or more: highlighted
  int32_t msg_count;
  float power_gauge;  // 0..1, 0 = hidden
  int32_t countdown;  // seconds, 0 = hidden
  int32_t countdown_highlight;
  int32_t turn_seconds;  // 0 = hidden
  int32_t hud_weapon;    // weapon id, -1 = line hidden
  uint8_t show_status;   // HUD_STATUS_SHOWN or HUD_STATUS_HIDDEN

  hud_type();  // the start state; the colours come with hud_palette
};

extern hud_type hud;

// Stores the first of the 16 HUD colours and writes them: a grey ramp, then
// a red one.
void hud_palette(int first);
// Puts a line on the message list (and on the console in verbose mode);
// `highlight` 1 shows it highlighted. A full list drops its oldest line.
void hud_message(const char* text, int highlight);
// The parts of the HUD a new game must not inherit from a shot in progress.
void hud_new_game();

// Glyph c of the 8x8 font at back-buffer offset row * 320 + column; row i of
// the glyph in colour_base + i, plus 8 from code 128. Cells that would leave
// the buffer are skipped.
void draw_char8(int position, uint8_t c);
// A digit (3 wide) or letter (4 wide, either case) of the small font, row i
// in colour_base + shade + i, clipped to the screen less its last column
// and row (digits also leave row 0). -1 for any other character.
int draw_small_char(int x, int y, uint8_t c, int shade);

// The small font's 5-row glyph of c (taken modulo 128, lower case as upper):
// each row's bits, the leftmost pixel the highest of `width` bits. false for
// a character without a glyph.
bool small_glyph(uint8_t c, const uint8_t*& rows, int& width);

// Draws the HUD into the back buffer. `following`: a projectile has the
// camera, which the hidden status block shows as a blinking "Missile Cam".
void draw_hud(bool following = false);
