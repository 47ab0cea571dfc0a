// The setup program: chooses and tests the sound card's resources and the CD
// drive on an 80x25 text screen, and writes their lines into "autoexec.cfg".
#pragma once
#include <cstdint>
#include <string>

inline constexpr int SETUP_ITEMS = 12;
inline constexpr uint8_t ATTR_SCREEN = 0x1F;  // white on blue
inline constexpr uint8_t ATTR_VALUE = 0x1E;   // yellow on blue
inline constexpr uint8_t ATTR_OLD_CD = 0x1D;  // light magenta on blue

struct setup_state {
  int32_t irq = -1;
  int32_t dma = -1;
  int32_t port = -1;
  int32_t stereo = -1;  // +1 = reversed
  std::string card_type = PLACEHOLDER;
  int8_t card_ready = -1;
  int32_t cd_drive = -1;
  int32_t cd_version = 0;
  int item = 0;  // the highlighted menu item
  static constexpr const char* PLACEHOLDER = "\x01";
};
extern setup_state setup;

extern const char* const setup_menu[SETUP_ITEMS];

// The fixed screen: frames, title, menu and panel labels.
void setup_draw_screen();
void setup_show_settings();
// Message line 0-4 (screen row 19 + line), blanked first, text from `column`.
void setup_message(int line, const char* text, int column = 5);
void setup_clear_messages();
// Swaps foreground and background of `count` cells from (row, column).
void setup_invert(int row, int column, int count);
// The selectable item before (-1) or after (+1) `item`, wrapping round.
int setup_step_item(int item, int direction);

// Reads the sound and CD lines of "autoexec.cfg" into `setup`.
void setup_read_autoexec();
// Writes them: 1, or -1 with the reason on the message lines and the old
// file as it was.
int setup_write_autoexec();

// The whole program on the machine the platform gives; returns the status.
int run_setup();
