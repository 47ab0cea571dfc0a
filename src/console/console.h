// The game's text console: a scroll-back buffer of 40-column rows that every
// part of the program prints into, the command registry, and the modal
// full-screen view opened on the console key.
#pragma once
#include <cstdint>

inline constexpr int MAX_CMD_NUM = 256;
inline constexpr uint8_t PROMPT_MARK = 26;
inline constexpr int CONSOLE_COLS = 40;
inline constexpr int CONSOLE_TEXT_BYTES = 64000;  // 1600 rows of 40

struct console_type;
using command_handler = int (*)(console_type* con, const char* line);

struct command_entry {
  command_handler handler;
  char name[256];
};

struct console_type {
  uint8_t font[256 * 8];
  uint8_t saved_palette[768];
  uint8_t console_palette[768];
  uint8_t* saved_screen;
  char last_command[256];
  uint8_t* background;
  int8_t background_on;
  uint8_t* text;
  int32_t text_len;
  command_entry* commands;
  int32_t command_count;
  int8_t verbose;
  int8_t const_update;
  int32_t top_row;
  int8_t at_bottom;
  int8_t is_open;

  console_type();
  ~console_type();
  console_type(const console_type&) = delete;
  console_type& operator=(const console_type&) = delete;

  int print(const char* text, int flag = 0);
  int print_int(int value, int flag = 0);
  int run_console();  // 2 when the program is to end, 1 otherwise
  void draw();        // draws the text straight onto the screen
  int background_cmd(const char* line);
};

extern console_type console;

// Registry, word splitter and dispatcher.
int register_cmd(console_type* con, command_handler handler, const char* name);
int get_arg(const char* line, char* dest, int n);
int exec(console_type* con, const char* line);
int exec_echo(console_type* con, const char* line);
int exec_file(console_type* con, const char* name);
// A word read as a decimal number the way atoi reads it (leading digits, no
// digits gives 0), clamped to the int range instead of overflowing.
int decimal_value(const char* word);

// Deepest nesting of command files executing command files. A file that is
// already running is refused at once, so this only bounds chains of
// distinct names (or one file reached under different names).
inline constexpr int MAX_EXEC_DEPTH = 16;
