// The main menu, the New Game screen (players, teams, random names, the
// start of a game) and the Game Options screen; the `menu` command.
#pragma once
#include <cstdint>

#include "console/console.h"
#include "tanks/tank.h"

inline constexpr int PLAYER_SLOTS = 10;
inline constexpr int STATUS_CHARS = 32;
inline constexpr int NEW_GAME_ROWS = 13;  // the slots, then the three buttons
inline constexpr int ROW_RANDOM_NAMES = 10, ROW_GAME_OPTIONS = 11, ROW_BEGIN_GAME = 12;
inline constexpr int MAX_NAME_LINES = 256;
inline constexpr const char* NAME_FILE = "randname.abc";

struct player_slot {
  char name[NAME_CHARS + 1];
  uint8_t computer;  // 0 Human, 1 Comp
  int32_t team;      // 0..9
};

struct new_game_state {
  player_slot slots[PLAYER_SLOTS];
  int row;     // 0..12
  int column;  // on the slot rows: 0 name, 1 Human/Comp, 2 team
  char status[STATUS_CHARS + 1];
};

// Set once start-up has made its first world; the menu opens only then.
extern bool menu_ready;

int menu_cmd(console_type* con, const char* line);
// The main menu itself: runs until a game starts, the player leaves it
// during a game, or the program is to end.
void main_menu();

// Empty slots, Human, team 0, the first row selected.
void new_game_reset(new_game_state& s);
// Keys of one frame (the mouse too when given): 0 to go on, 2 when a game
// was started. Esc is the caller's.
struct mouse_reader;
int new_game_handle_input(new_game_state& s, const mouse_reader* mouse = nullptr);
void new_game_draw(const new_game_state& s);
// Fills all ten names from the file: 1, or -1 when it cannot be opened
// (said on the console). A file without names changes nothing.
int random_names(new_game_state& s, const char* file = NAME_FILE);
// Starts the game from the named slots: 2, or 0 with the reason in the
// status line.
int begin_game(new_game_state& s);
// 1 when left with Esc, 2 when a game was started.
int new_game_screen();

// n: the selected line, 0..4. 1 when the screen is to close.
int game_options_handle_input(int& n, const mouse_reader* mouse = nullptr);
void game_options_draw(int n);
void game_options_screen();
