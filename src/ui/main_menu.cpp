/*
 * Runs the main menu and the two screens behind it, New Game and Game Options, which each have
 * their own loop of input, drawing, presenting and mouse polling. main_menu hands four item
 * functions to menu_run; a non-zero answer from one ends that run, and the flags in settings then
 * decide whether the menu opens again. The New Game choices live in a new_game_state that the
 * input side changes and the draw side reads. A started game answers 2 from begin_game up through
 * press_button, new_game_handle_input and new_game_screen. The screens share key_down, where a
 * handled key is cleared, and double_buffer, which they blank after presenting.
 */
#include "ui/main_menu.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/line_file.h"
#include "core/random.h"
#include "platform/key_names.h"
#include "platform/platform.h"
#include "render/frame.h"
#include "shell/settings.h"
#include "sound/sound.h"
#include "tanks/controls.h"
#include "tanks/turn_state.h"
#include "ui/credits.h"
#include "ui/menu.h"
#include "ui/options_menu.h"
#include "ui/screen_kit.h"

bool menu_ready = false;

namespace {
constexpr int SCAN_ESC = 1, SCAN_ZERO = 11, SCAN_BACKSPACE = 14, SCAN_ENTER = 28;
constexpr int SCAN_LSHIFT = 42, SCAN_RSHIFT = 54, SCAN_UP = 72, SCAN_LEFT = 75, SCAN_RIGHT = 77;
constexpr int SCAN_DOWN = 80, SCAN_DEL = 83;
constexpr int TYPED_CODES = 84;
// Screen colours: the gradients the New Game screen sets.
constexpr int WHITE = 5, RED = 10, GREEN = 15, BLUE = 20, ORANGE = 25, GREY = 30;
constexpr int TREE_MAX = 49;
constexpr int MONEY_STEP = 5000, MONEY_MAX = 250000;
constexpr int OPTION_LINES = 5, OPTION_DONE = 4;

// Set by exit_item and reset at the start of main_menu's loop, so that main_menu can tell a quit
// picked from the menu from a quit_request raised elsewhere.
bool exit_chosen = false;

// Reading a press also uses it up: with the entry cleared, neither a later check in the same frame
// nor a screen opened from here acts on it again.
bool take(int scan) {
  if (key_down[scan] != 1) return false;
  key_down[scan] = 0;
  return true;
}

void play(int sample) { sound.play_sample(sample); }

void clear_back_buffer() { std::memset(double_buffer, 0, SCREEN_BYTES); }

// strncpy writes no terminator when the text fills the whole count. "There must be at least 2
// players" is exactly 32 characters, so the explicit 0 is needed.
void set_status(new_game_state& s, const char* text) {
  std::strncpy(s.status, text, STATUS_CHARS);
  s.status[STATUS_CHARS] = 0;
}

// A double quote would end the name early in the set_name line.
char name_char(char c) { return c == '"' ? '\'' : c; }

void type_into_name(player_slot& slot) {
  // The shift entries are read but not cleared, here or in the loop, so that shift stays in force
  // for the letters that follow while it is down.
  const bool shifted = key_down[SCAN_LSHIFT] == 1 || key_down[SCAN_RSHIFT] == 1;
  for (int code = 0; code < TYPED_CODES; code++) {
    if (code == SCAN_LSHIFT || code == SCAN_RSHIFT || key_down[code] != 1) continue;
    key_down[code] = 0;
    play(SAMPLE_LETTERS1);
    // The length is taken anew for each key because several presses can be waiting in one frame;
    // they are applied in scan code order.
    const size_t len = std::strlen(slot.name);
    if (code == SCAN_BACKSPACE) {
      if (len > 0) slot.name[len - 1] = 0;
    } else if (code == SCAN_DEL) {
      slot.name[0] = 0;
    } else {
      const char c = key_char(code, shifted);
      // With len below NAME_CHARS, the character and the terminator after it both fit in the
      // NAME_CHARS + 1 bytes.
      if (c != 0 && c != '"' && len < NAME_CHARS) {
        slot.name[len] = c;
        slot.name[len + 1] = 0;
      }
    }
  }
}

// result changes only for Begin Game; the other two buttons leave the caller's 0, which keeps the
// New Game screen open.
void press_button(new_game_state& s, int& result) {
  play(SAMPLE_FIRE1);
  if (s.row == ROW_RANDOM_NAMES) {
    random_names(s);
  } else if (s.row == ROW_GAME_OPTIONS) {
    game_options_screen();
  } else if (s.row == ROW_BEGIN_GAME) {
    result = begin_game(s);
  }
}

// Column 0, the name, has nothing to press, so a click there just selects the row for typing. The
// team wraps from the last one back to 0.
void press_slot_cell(player_slot& slot, int column) {
  if (column == 1) slot.computer = slot.computer ? 0 : 1;
  if (column == 2) slot.team = (slot.team + 1) % NUM_TEAMS;
}

// Where the mouse can point on the New Game screen: the slot cells and the
// three buttons. false outside them.
bool new_game_cell_at(int x, int y, int& row, int& column) {
  // The buttons are 7 pixels high and 10 apart, at 114, 124 and 134; the gaps between them belong
  // to nothing. Adding b relies on the three button rows being numbered in sequence.
  if (x >= 129 && x < 190)
    for (int b = 0; b < 3; b++)
      if (y >= 114 + 10 * b && y < 121 + 10 * b) {
        row = ROW_RANDOM_NAMES + b;
        column = 0;
        return true;
      }
  // Slot rows are 8 pixels high without gaps: y = 45 gives (45 - 29) / 8 = row 2. row is written
  // before the column is checked, so it means nothing when the answer is false.
  if (y < 29 || y >= 29 + 8 * PLAYER_SLOTS) return false;
  row = (y - 29) / 8;
  if (x >= 69 && x < 171) column = 0;
  else if (x >= 175 && x < 205) column = 1;
  else if (x >= 215 && x < 225) column = 2;
  else return false;
  return true;
}

// The main menu's items.
int new_game_item() { return new_game_screen(); }
int options_item() { return options_menu(); }
// The credits draw with a menu of their own; the Esc that ended them must
// not also leave this one.
int credits_item() {
  auto shown = std::make_unique<menu_type>();
  menu_create(*shown);
  credits(*shown);
  key_down[SCAN_ESC] = 0;
  return 0;
}
// The non-zero answer ends menu_run, and quit_request at 1 then takes main_menu out of its loop.
int exit_item() {
  settings.quit_request = 1;
  settings.leave_console = 1;
  exit_chosen = true;
  exec_echo(&console, "exit");
  return 2;
}

// knob is a pixel offset along the track, which starts at x = 170, so callers scale their value to
// one pixel per step.
void draw_option_line(int y, int knob, const char* value) {
  for (int x = 170; x < 220; x++) double_buffer[(y + 2) * SCREEN_W + x] = GREEN;
  draw_screen_text(235, y, value, GREEN);
  draw_screen_centred(170 + knob, y, "I", RED);
}
}  // namespace

// Holds up the console until the menu closes, and answers 1 whether or not it could open.
int menu_cmd(console_type* con, const char*) {
  if (!menu_ready) {
    con->print("\tThe menu opens after start-up", 1);
    return 1;
  }
  main_menu();
  return 1;
}

void main_menu() {
  stop_tank_sounds();
  play(SAMPLE_FIRE1);
  // An Enter still waiting in key_down would press New Game, the first item, on the first frame.
  key_down[SCAN_ENTER] = 0;
  clear_back_buffer();
  auto m = std::make_unique<menu_type>();
  menu_create(*m);
  menu_palette(1);
  menu_add_action(*m, new_game_item, "New Game");
  menu_add_action(*m, options_item, "Options");
  menu_add_action(*m, credits_item, "Credits");
  menu_add_action(*m, exit_item, "Exit");
  exit_chosen = false;
  for (;;) {
    // menu_run also answers MENU_ESC when quit_request is 1, which is why the next line checks for
    // that before anything else.
    if (menu_run(*m) == MENU_ESC) settings.leave_console = 1;
    if (settings.quit_request == 1) break;
    // With no game running and no quit asked for, the menu opens again even after Esc. During a
    // game, Esc or a new start has set leave_console to 1 and the loop ends, while backing out of
    // the New Game screen leaves it at -1 and returns here.
    const bool again = (settings.game_running == 0 && settings.quit_request == -1) || settings.leave_console == -1;
    if (!again) break;
  }
  // A leftover 1 would make the next menu opened during a game close after its first answer.
  settings.leave_console = -1;
  // The burning fade belongs to Exit; a closed window leaves at once.
  if (settings.quit_request == 1 && exit_chosen) menu_fade_out(*m);
  // The blank frame is shown before the old palette comes back, so that the last menu picture is
  // not seen in the wrong colours.
  clear_back_buffer();
  present_screen();
  menu_palette(0);
}

void new_game_reset(new_game_state& s) {
  std::memset(&s, 0, sizeof s);
}

int new_game_handle_input(new_game_state& s, const mouse_reader* mouse) {
  if (take(SCAN_UP)) {
    // Adding one less than the row count steps back without a negative remainder: row 0 gives (0 +
    // 12) % 13 = 12. The status is wiped because it speaks of an earlier press.
    s.row = (s.row + NEW_GAME_ROWS - 1) % NEW_GAME_ROWS;
    s.status[0] = 0;
  }
  if (take(SCAN_DOWN)) {
    s.row = (s.row + 1) % NEW_GAME_ROWS;
    s.status[0] = 0;
  }
  if (take(SCAN_LEFT)) s.column = (s.column + 2) % 3;
  if (take(SCAN_RIGHT)) s.column = (s.column + 1) % 3;

  int result = 0;
  if (s.row < PLAYER_SLOTS) {
    player_slot& slot = s.slots[s.row];
    if (s.column == 0) {
      if (take(SCAN_ENTER)) {
        play(SAMPLE_FIRE1);
        if (s.row <= PLAYER_SLOTS - 2) s.row++;
      }
      // Enter may just have moved s.row on, so the slot is looked up again; slot still refers to
      // the old row, and letters waiting in this frame belong to the new one.
      if (s.row < PLAYER_SLOTS) type_into_name(s.slots[s.row]);
    } else if (s.column == 1) {
      if (take(SCAN_ENTER)) press_slot_cell(slot, 1);
    } else {
      // Scan codes 2 to 10 are the digits 1 to 9 and 11 is 0, so code 4 selects team 3. If several
      // are waiting, the highest code wins.
      for (int code = 2; code <= SCAN_ZERO; code++)
        if (take(code)) slot.team = code == SCAN_ZERO ? 0 : code - 1;
      if (take(SCAN_ENTER)) press_slot_cell(slot, 2);
    }
  } else if (take(SCAN_ENTER)) {
    press_button(s, result);
  }
  // Once a game has started, a click from the same frame must not change the slots or start it
  // again.
  if (result != 0 || !mouse || !mouse->left_released) return result;

  int row, column;
  if (!new_game_cell_at(mouse->x, mouse->y, row, column)) return 0;
  if (row != s.row) s.status[0] = 0;
  s.row = row;
  // A click selects and presses at once. On a button row s.column is kept, so going back to the
  // slots returns to the same column.
  if (row < PLAYER_SLOTS) {
    s.column = column;
    press_slot_cell(s.slots[row], column);
  } else {
    press_button(s, result);
  }
  return result;
}

void new_game_draw(const new_game_state& s) {
  draw_screen_centred(160, 0, "New Game", WHITE);
  draw_screen_text(70, 20, "Name", WHITE);
  draw_screen_centred(220, 20, "Team", WHITE);
  for (int r = 0; r < PLAYER_SLOTS; r++) {
    const player_slot& slot = s.slots[r];
    const int y = 30 + 8 * r;
    draw_screen_text(70, y, slot.name, ORANGE);
    // Dots fill the unused places, one for each character that can still be typed, at 5 pixels a
    // character.
    for (int k = static_cast<int>(std::strlen(slot.name)); k < NAME_CHARS; k++)
      draw_screen_char(70 + 5 * k, y, '.', GREY);
    if (slot.computer)
      draw_screen_centred(190, y, "Comp", RED);
    else
      draw_screen_centred(190, y, "Human", BLUE);
    draw_screen_centred(220, y, std::to_string(slot.team).c_str(), GREEN);
  }
  draw_screen_centred(160, 115, "Random Names", GREEN);
  draw_screen_centred(160, 125, "Game Options", GREEN);
  draw_screen_centred(160, 135, "Begin Game", GREEN);

  // On the button rows the status line takes the place of the help texts, which are chosen by
  // column and fit the slot rows only.
  if (s.row >= PLAYER_SLOTS) {
    fill_behind(129, 114 + 10 * (s.row - PLAYER_SLOTS), 61, 7, GREY);
    draw_screen_text(0, 188, s.status, WHITE);
    return;
  }
  // These edges repeat the ones in new_game_cell_at, for example 69 + 102 = 171, so the bar and
  // the clickable cell must be changed together.
  static const int bar_x[3] = {69, 175, 215}, bar_w[3] = {102, 30, 10};
  fill_behind(bar_x[s.column], 29 + 8 * s.row, bar_w[s.column], 7, GREY);
  static const char* const help[3][2] = {
      {"Type the name of the player. Delete to clear", "Only players with names will be in the game"},
      {"Human or Computer controlled player", "Enter to select"},
      {"Select team", "Use numbers keys or Enter"}};
  draw_screen_text(0, 188, help[s.column][0], WHITE);
  draw_screen_text(0, 194, help[s.column][1], WHITE);
}

int random_names(new_game_state& s, const char* file) {
  line_file in;
  if (!in.open_read(file)) {
    console.print((std::string("\tError opening file '") + file + "'").c_str(), 1);
    return -1;
  }
  std::vector<std::string> names;
  char line[MAX_FILE_LINE + 1];
  // Blank lines count towards the limit too, although they yield no name.
  for (int lines = 0; lines < MAX_NAME_LINES && in.read_line(line); lines++) {
    // The cut to NAME_CHARS comes before the blank test, so a line whose text starts beyond that
    // length is skipped as well.
    std::string name(line, strnlen(line, NAME_CHARS));
    if (name.find_first_not_of(" \t") == std::string::npos) continue;
    for (char& c : name) c = name_char(c);
    names.push_back(name);
  }
  const int n = static_cast<int>(names.size());
  // Leaves the slots as they are, and keeps the % n below from dividing by zero.
  if (n == 0) return 1;
  // With more names than slots each slot gets a name of its own; which
  // entries were used is kept by index, so repeated lines cannot stall it.
  std::vector<bool> used(static_cast<size_t>(n), false);
  for (player_slot& slot : s.slots) {
    int pick = game_rand() % n;
    // With ten names or fewer, repeats are allowed. Above that at most ten entries are ever used,
    // so the search for a free one can end.
    if (n > PLAYER_SLOTS) {
      while (used[pick]) pick = game_rand() % n;
      used[pick] = true;
    }
    std::strncpy(slot.name, names[pick].c_str(), NAME_CHARS);
    slot.name[NAME_CHARS] = 0;
  }
  return 1;
}

int begin_game(new_game_state& s) {
  int named = 0;
  bool two_teams = false;
  int first_team = -1;
  // Unnamed slots are not players, so their teams do not count. These checks come before the
  // reset, so a refused start leaves a running game as it was.
  for (const player_slot& slot : s.slots) {
    if (!slot.name[0]) continue;
    named++;
    if (first_team < 0) first_team = slot.team;
    if (slot.team != first_team) two_teams = true;
  }
  if (named < 2) {
    set_status(s, "There must be at least 2 players");
    return 0;
  }
  if (!two_teams) {
    set_status(s, "You must have more than one team");
    return 0;
  }
  exec_echo(&console, ("reset " + std::to_string(named)).c_str());
  // The loop below indexes tanks 0 to named - 1, so it must not run unless the reset made exactly
  // that many.
  if (tank_list.count != named) {
    set_status(s, "The tanks could not be created");
    return 0;
  }
  // Has to come before the loop below, which marks teams as in use and adds their money.
  for (team_type& t : teams) {
    t = team_type{};
    t.arsenal[0] = -1;
  }
  // k counts named slots only: with slots 0 and 3 filled, they become tanks 0 and 1.
  int k = 0;
  for (const player_slot& slot : s.slots) {
    if (!slot.name[0]) continue;
    tank_type& t = tank_list.tanks[k];
    if (slot.computer) t.computer = 1;
    t.team = slot.team;
    teams[team_slot(slot.team)].in_use = 1;
    // Called once for each player, so a team of three has start_money added three times.
    add_money(slot.team, settings.start_money);
    exec_echo(&console, ("set_name " + std::to_string(k) + " \"" + slot.name + "\"").c_str());
    k++;
  }
  // Must follow the loop, which finds its tanks by index, both directly and through set_name.
  tank_list.shuffle_tanks();
  // Together these make main_menu's loop condition false, so the menu closes instead of opening
  // again.
  settings.leave_console = 1;
  settings.game_running = 1;
  settings.shop_pending = 1;
  return 2;
}

int new_game_screen() {
  clear_back_buffer();
  std::memset(graphics_screen(), 0, SCREEN_BYTES);
  // The gradients below overwrite the menu's palette; it is put back however the screen is left.
  uint8_t saved[768];
  save_palette(saved);
  set_gradient(WHITE, 63, 63, 63);
  set_gradient(RED, 63, 0, 0);
  set_gradient(GREEN, 0, 63, 0);
  set_gradient(BLUE, 0, 0, 63);
  set_gradient(ORANGE, 63, 32, 0);
  set_gradient(GREY, 32, 32, 32);
  auto s = std::make_unique<new_game_state>();
  new_game_reset(*s);
  mouse_reader mouse;
  int result = 1;
  for (;;) {
    if (settings.quit_request == 1 || take(SCAN_ESC)) break;
    if (mouse.right_released) break;
    if (new_game_handle_input(*s, &mouse) == 2) {
      result = 2;
      break;
    }
    // The drawing functions do not blank the buffer themselves, so it is cleared once the frame
    // has been shown, ready for the next one or for the Game Options screen.
    new_game_draw(*s);
    present_screen(&mouse);
    clear_back_buffer();
    mouse.poll();
  }
  // An Esc still waiting here would be taken by the main menu as its own.
  key_down[SCAN_ESC] = 0;
  load_palette(saved);
  return result;
}

int game_options_handle_input(int& n, const mouse_reader* mouse) {
  if (take(SCAN_UP)) n = (n + OPTION_LINES - 1) % OPTION_LINES;
  if (take(SCAN_DOWN)) n = (n + 1) % OPTION_LINES;
  bool enter = take(SCAN_ENTER);
  const bool left = take(SCAN_LEFT), right = take(SCAN_RIGHT);
  // The two lines with just two states treat Left and Right like Enter.
  if ((n == 0 || n == 2) && (left || right)) enter = true;
  if (mouse && mouse->left_released) {
    for (int k = 0; k < OPTION_LINES; k++) {
      const bool on = k == OPTION_DONE ? mouse->x >= 140 && mouse->x < 180 && mouse->y >= 89 && mouse->y < 96
                                       : mouse->x >= 50 && mouse->x < 270 && mouse->y >= 49 + 10 * k &&
                                             mouse->y < 56 + 10 * k;
      if (!on) continue;
      n = k;
      // A click on a slider line selects it without acting as Enter; its value comes from the drag
      // code further down.
      if (k != 1 && k != 3) enter = true;
    }
  }
  if (enter) {
    if (n == 0) turn_state.weight_limit = turn_state.weight_limit ? 0 : 1;
    // Any value other than 1 becomes 1, so the style ends up as 1 or 2 whatever it was before.
    if (n == 2) settings.land_gen_style = settings.land_gen_style == 1 ? 2 : 1;
    if (n == OPTION_DONE) return 1;
  }
  if (n == 1) {
    if (left && settings.tree_density > 0) settings.tree_density--;
    if (right && settings.tree_density <= TREE_MAX - 1) settings.tree_density++;
  }
  if (n == 3) {
    // An amount below one step goes to 0 rather than below it: 3000 - 5000 is raised to 0.
    if (left && settings.start_money > 0) settings.start_money = std::max(0, settings.start_money - MONEY_STEP);
    if (right && settings.start_money <= MONEY_MAX - 1) settings.start_money += MONEY_STEP;
  }
  // Holding the left button on a line's track sets its value.
  if (mouse && (mouse->buttons & 1) && mouse->x >= 170 && mouse->x < 220) {
    // at runs from 0 to 49. At x = 190 it is 20, which means a density of 20 or 100000 of money; a
    // drag ends at 245000 and the Right key can add the last step.
    const int at = mouse->x - 170;
    if (mouse->y >= 59 && mouse->y < 66) {
      n = 1;
      settings.tree_density = std::min(at, TREE_MAX);
    } else if (mouse->y >= 79 && mouse->y < 86) {
      n = 3;
      settings.start_money = at * MONEY_STEP;
    }
  }
  return 0;
}

void game_options_draw(int n) {
  draw_screen_centred(160, 0, "Game Options", WHITE);
  draw_screen_right(150, 50, "Tank Weight Limit", WHITE);
  draw_screen_right(150, 60, "Tree Density", WHITE);
  draw_screen_right(150, 70, "Land Gen Style", WHITE);
  draw_screen_right(150, 80, "Tank Start Money", WHITE);
  draw_screen_text(170, 50, turn_state.weight_limit ? "On" : "Off", GREEN);
  draw_option_line(60, settings.tree_density, "Max");
  draw_screen_text(170, 70, settings.land_gen_style == 1 ? "Plasma" : "Rnd Average", GREEN);
  // The inverse of the drag: 100000 / 5000 puts the knob 20 pixels along, under the pointer that
  // set it.
  draw_option_line(80, settings.start_money / MONEY_STEP, std::to_string(settings.start_money).c_str());
  draw_screen_centred(160, 90, "Done", WHITE);
  if (n == OPTION_DONE)
    fill_behind(140, 89, 40, 7, GREY);
  else
    fill_behind(50, 49 + 10 * n, 220, 7, GREY);
}

// When opened from the New Game screen it runs inside that screen's input step, using its
// gradients and its already blank buffer.
void game_options_screen() {
  int n = 0;
  mouse_reader mouse;
  for (;;) {
    if (settings.quit_request == 1 || take(SCAN_ESC) || mouse.right_released) break;
    if (game_options_handle_input(n, &mouse)) break;
    game_options_draw(n);
    present_screen(&mouse);
    clear_back_buffer();
    mouse.poll();
  }
  // Keeps the Esc that closed this screen from closing the New Game screen too.
  key_down[SCAN_ESC] = 0;
}
