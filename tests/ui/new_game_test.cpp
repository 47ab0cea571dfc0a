// The New Game screen's fields, Random Names, Begin Game, Game Options and
// the menu command.
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/random.h"
#include "tanks/tank.h"
#include "tanks/turn_state.h"
#include "ui/main_menu.h"
#include "ui_fixture.h"

namespace {
// Scan codes, used as indexes into key_down. A digit's code is not its value: KEY_5 is 6 and KEY_0
// is 11, after the nine other digits.
constexpr int ESC = 1, BACKSPACE = 14, ENTER = 28, LSHIFT = 42, RSHIFT = 54, APOSTROPHE = 40, F2 = 60;
constexpr int UP = 72, LEFT = 75, RIGHT = 77, DOWN = 80, DEL = 83;
constexpr int KEY_1 = 2, KEY_5 = 6, KEY_0 = 11;

std::string repeat(const std::string& line, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += line;
  return s;
}

// Gives each test a freshly reset new_game_state in s and puts back the globals that the tests
// change outside it.
class new_game_test : public tf_test::ui_fixture {
 protected:
  void SetUp() override {
    ui_fixture::SetUp();
    new_game_reset(s);
    saved_weight_limit = turn_state.weight_limit;
  }
  // Runs even after a failed ASSERT. The test with the failing allocator relies on this: were
  // tank_alloc not set back to malloc, later tests could not create tanks.
  void TearDown() override {
    turn_state.weight_limit = saved_weight_limit;
    tank_alloc = std::malloc;
    console.verbose = -1;
    ui_fixture::TearDown();
  }
  // Presses the keys one frame each (shift keys stay held while listed
  // before a key in the same group).
  int press(std::initializer_list<int> group) {
    // The whole group is down for one call of the handler. The handler clears the keys it takes
    // but leaves the Shifts alone, so they are let go here, or they would hold into the next
    // press.
    for (int k : group) key_down[k] = 1;
    const int r = new_game_handle_input(s);
    key_down[LSHIFT] = key_down[RSHIFT] = 0;
    return r;
  }
  // Writes straight into the slot, past the handler's filter and length limit, so the text must
  // fit the slot.
  void type_name(int slot, const char* name) { std::strcpy(s.slots[slot].name, name); }
  // Searches everything still in the console's buffer, not just the last line.
  bool console_shows(const std::string& text) const {
    std::string all;
    for (int i = 0; i < console.text_len; i++) all += static_cast<char>(console.text[i] & 127);  // highlight off
    return all.find(text) != std::string::npos;
  }

  new_game_state s;
  int8_t saved_weight_limit = 1;
};

TEST_F(new_game_test, name_field_takes_keys_within_its_limits) {
  struct typing {
    // Each inner list is the keys down in one frame; 30, 48 and 46 type a, b and c. Delete empties
    // the whole name: "ab", Delete, then c leaves "c".
    std::vector<std::vector<int>> frames;
    const char* name;
  } cases[] = {
      {{{30}, {48}}, "ab"},
      {{{LSHIFT, 30}, {RSHIFT, 48}, {48}}, "ABb"},  // either Shift
      {{{30}, {BACKSPACE}, {BACKSPACE}, {48}}, "b"},  // Backspace on empty does nothing
      {{{30}, {48}, {DEL}, {46}}, "c"},
      {{{30}, {RSHIFT, APOSTROPHE}, {APOSTROPHE}, {48}}, "a'b"},  // no double quote
      {{{30}, {F2}, {48}}, "ab"},  // keys without a character
  };
  for (const typing& c : cases) {
    new_game_reset(s);
    for (const auto& f : c.frames) {
      for (int k : f) key_down[k] = 1;
      new_game_handle_input(s);
      // Even a key that types nothing, such as F2, must be cleared, or it would still be down on
      // the next frame. The Shifts stay at 1 because they are held, not taken.
      for (int k : f) EXPECT_EQ(key_down[k], k == LSHIFT || k == RSHIFT ? 1 : 0) << "taken: " << k;
      key_down[LSHIFT] = key_down[RSHIFT] = 0;
    }
    EXPECT_EQ(std::string(s.slots[0].name), c.name);
  }
  new_game_reset(s);
  for (int i = 0; i < 25; i++) press({30});
  EXPECT_EQ(std::string(s.slots[0].name), std::string(20, 'a')) << "20 characters and no more";
}

TEST_F(new_game_test, rows_columns_teams_and_players) {
  press({UP});
  EXPECT_EQ(s.row, ROW_BEGIN_GAME) << "up from the first row wraps";
  // Planted so that the clearing by the next move can be seen.
  std::strcpy(s.status, "old");
  press({DOWN});
  EXPECT_EQ(s.row, 0);
  EXPECT_EQ(s.status[0], 0) << "moving empties the status line";
  // The columns are 0 for the name, 1 for the computer flag and 2 for the team, and they wrap both
  // ways.
  press({LEFT});
  EXPECT_EQ(s.column, 2);
  press({RIGHT});
  EXPECT_EQ(s.column, 0);

  press({ENTER});
  EXPECT_EQ(s.row, 1) << "Enter in a name moves down";
  s.row = 9;
  press({ENTER});
  EXPECT_EQ(s.row, 9) << "but not past the last slot";

  s.column = 1;
  press({ENTER});
  EXPECT_EQ(s.slots[9].computer, 1);
  press({ENTER});
  EXPECT_EQ(s.slots[9].computer, 0);

  s.column = 2;
  press({KEY_5});
  EXPECT_EQ(s.slots[9].team, 5);
  press({KEY_0});
  EXPECT_EQ(s.slots[9].team, 0);
  press({KEY_1});
  EXPECT_EQ(s.slots[9].team, 1);
  // The highest team, so that counting up has to wrap to 0.
  s.slots[9].team = 9;
  press({ENTER});
  EXPECT_EQ(s.slots[9].team, 0) << "Enter counts up and wraps";
  EXPECT_EQ(s.slots[9].name[0], 0) << "no key typed into the name";
}

TEST_F(new_game_test, random_names_from_small_files) {
  struct name_file {
    const char* what;
    std::string text;
    std::set<std::string> allowed;  // empty: nothing may change
    bool all_different;
  } cases[] = {
      {"empty", "", {}, false},
      {"blank lines only", "\n  \n\r\n\t\n", {}, false},
      {"five names repeat", "Ann\nBob\n\nCy\nDee\nEd\n", {"Ann", "Bob", "Cy", "Dee", "Ed"}, false},
      {"one name eleven times", repeat("Bob\n", 11), {"Bob"}, false},
      {"twelve names, ten used", "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\n",
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}, true},
      {"long and quoted", "The \"Great\" Destroyer of Worlds\n", {"The 'Great' Destroye"}, false},
  };
  for (const name_file& c : cases) {
    // With fewer than ten usable names the slots must share them; with twelve, no name may come
    // twice. A long name is cut at 20 characters and its double quotes become single ones, since
    // begin_game sends names between double quotes in its set_name lines.
    write_text("names.txt", c.text);
    new_game_reset(s);
    // Slot 3 is filled beforehand to show both outcomes: its name is replaced when the file has
    // names and kept when it has none, while its team and computer flag stay either way.
    type_name(3, "Typed");
    s.slots[3].team = 4;
    s.slots[3].computer = 1;
    ASSERT_EQ(random_names(s, "names.txt"), 1) << c.what;
    std::set<std::string> seen;
    for (int i = 0; i < PLAYER_SLOTS; i++) {
      const std::string name = s.slots[i].name;
      if (c.allowed.empty()) {
        EXPECT_EQ(name, i == 3 ? "Typed" : "") << c.what;
      } else {
        EXPECT_TRUE(c.allowed.count(name)) << c.what << ": " << name;
      }
      seen.insert(name);
    }
    if (c.all_different) {
      EXPECT_EQ(seen.size(), 10u) << c.what;
    }
    EXPECT_EQ(s.slots[3].team, 4) << "teams and flags stay";
    EXPECT_EQ(s.slots[3].computer, 1);
  }
  // Only a file that cannot be opened gives -1; an empty one still gives 1.
  EXPECT_EQ(random_names(s, "missing.abc"), -1);
  EXPECT_TRUE(console_shows("Error opening file 'missing.abc'"));
}

TEST_F(new_game_test, begin_game_refuses_and_changes_nothing) {
  settings.game_running = 0;
  // Two tanks stand for an earlier game; a refusal that came too late would change this count.
  tank_list.alloc_tanks(2);
  struct refusal {
    std::vector<std::tuple<int, const char*, int>> players;  // slot, name, team
    const char* status;
  } cases[] = {
      {{}, "There must be at least 2 players"},
      {{{4, "Solo", 1}}, "There must be at least 2 players"},
      {{{1, "Ann", 3}, {5, "Bob", 3}}, "You must have more than one team"},
  };
  for (const refusal& c : cases) {
    new_game_reset(s);
    for (const auto& [slot, name, team] : c.players) {
      type_name(slot, name);
      s.slots[slot].team = team;
    }
    EXPECT_EQ(begin_game(s), 0);
    EXPECT_EQ(std::string(s.status), c.status);
    EXPECT_EQ(settings.game_running, 0);
    EXPECT_EQ(tank_list.count, 2) << "no new game";
  }

  // The tanks cannot be had: said, and the game is not started.
  new_game_reset(s);
  // Two named players on different teams pass both checks above, so begin_game gets as far as
  // allocating the tanks.
  type_name(0, "Ann");
  type_name(1, "Bob");
  s.slots[1].team = 1;
  tank_alloc = [](size_t) -> void* { return nullptr; };
  EXPECT_EQ(begin_game(s), 0);
  EXPECT_EQ(std::string(s.status), "The tanks could not be created");
  EXPECT_EQ(settings.game_running, 0);
  EXPECT_EQ(settings.shop_pending, 0);
}

TEST_F(new_game_test, begin_game_starts_with_the_chosen_players) {
  console.verbose = 1;  // to see the lines it sends
  settings.start_money = 65000;
  // Left-over money on a team without players, to show that it is wiped too.
  teams[6].money = 12345;
  type_name(1, "Ann");
  s.slots[1].team = 3;
  s.slots[1].computer = 1;
  type_name(5, "Bob");
  s.slots[5].team = 4;
  type_name(7, "Cy");
  s.slots[7].team = 3;
  EXPECT_EQ(begin_game(s), 2);
  ASSERT_EQ(tank_list.count, 3);
  // A set, because begin_game shuffles the tanks and their order cannot be predicted.
  std::set<std::tuple<std::string, int, int>> tanks;
  for (int i = 0; i < 3; i++)
    tanks.insert({tank_list.tanks[i].name, tank_list.tanks[i].team, tank_list.tanks[i].computer});
  EXPECT_EQ(tanks, (std::set<std::tuple<std::string, int, int>>{{"Ann", 3, 1}, {"Bob", 4, 0}, {"Cy", 3, 0}}));
  // Slots 1, 5 and 7 were tanks 0, 1 and 2 before the shuffle.
  EXPECT_TRUE(console_shows("set_name 0 \"Ann\""));
  EXPECT_TRUE(console_shows("set_name 1 \"Bob\""));
  EXPECT_TRUE(console_shows("set_name 2 \"Cy\""));
  // A team gets the start money once per player: Ann and Cy make 130000 for team 3, Bob alone
  // 65000 for team 4.
  EXPECT_EQ(teams[3].money, 2 * 65000);
  EXPECT_EQ(teams[4].money, 65000);
  EXPECT_EQ(teams[6].money, 0) << "every team starts afresh";
  for (int t = 0; t < NUM_TEAMS; t++) {
    EXPECT_EQ(teams[t].in_use, t == 3 || t == 4) << t;
    EXPECT_EQ(teams[t].arsenal[0], -1);
    EXPECT_EQ(teams[t].arsenal[1], 0);
  }
  EXPECT_EQ(settings.game_running, 1);
  EXPECT_EQ(settings.shop_pending, 1);
  EXPECT_EQ(settings.leave_console, 1);
}

TEST_F(new_game_test, game_options_stay_within_their_ranges) {
  int n = 1;
  // Presses a key up to the given number of times and stops with true as soon as the handler asks
  // to close. The handler moves n, the current line, so later calls depend on where earlier ones
  // left it.
  auto hit = [&](int key, int times = 1) {
    for (int i = 0; i < times; i++) {
      key_down[key] = 1;
      if (game_options_handle_input(n)) return true;
    }
    return false;
  };
  settings.tree_density = 25;
  // Sixty presses are more than the range needs, so the value must stop at its end.
  hit(RIGHT, 60);
  EXPECT_EQ(settings.tree_density, 49);
  hit(LEFT, 60);
  EXPECT_EQ(settings.tree_density, 0);

  n = 3;
  settings.start_money = 65000;
  hit(RIGHT);
  EXPECT_EQ(settings.start_money, 70000);
  hit(RIGHT, 60);
  EXPECT_EQ(settings.start_money, 250000);
  // Less than one step of 5000, so an unchecked step would give -2000.
  settings.start_money = 3000;
  hit(LEFT, 3);
  EXPECT_EQ(settings.start_money, 0) << "never below nothing";

  n = 0;
  turn_state.weight_limit = 1;
  hit(LEFT);
  EXPECT_EQ(turn_state.weight_limit, 0);
  hit(RIGHT);
  EXPECT_EQ(turn_state.weight_limit, 1);
  hit(ENTER);
  EXPECT_EQ(turn_state.weight_limit, 0);
  n = 2;
  settings.land_gen_style = 2;
  hit(ENTER);
  EXPECT_EQ(settings.land_gen_style, 1);
  hit(RIGHT);
  EXPECT_EQ(settings.land_gen_style, 2);

  hit(DOWN, 2);
  EXPECT_EQ(n, 4);
  hit(DOWN);
  EXPECT_EQ(n, 0) << "wraps";
  hit(UP);
  EXPECT_EQ(n, 4);
  EXPECT_TRUE(hit(ENTER)) << "Done";

  // The mouse: holding the button on the tree line sets it; Done closes.
  mouse_reader m;
  // The mouse state is filled in by hand. The pointer's row picks the line, so n goes from 4 to 1,
  // and its x sets the value.
  m.x = 180;
  m.y = 62;
  m.buttons = 1;
  EXPECT_EQ(game_options_handle_input(n, &m), 0);
  EXPECT_EQ(settings.tree_density, 10);
  EXPECT_EQ(n, 1);
  m.x = 150;
  m.y = 90;
  m.buttons = 0;
  m.left_released = true;
  EXPECT_EQ(game_options_handle_input(n, &m), 1);
}

TEST_F(new_game_test, menu_waits_for_the_first_world_and_obeys_a_closed_window) {
  // Put back by hand further down. Use EXPECT, not ASSERT, in between, as a failed ASSERT would
  // return with menu_ready changed.
  const bool ready = menu_ready;
  menu_ready = false;
  EXPECT_EQ(exec(&console, "menu"), 1);
  EXPECT_TRUE(console_shows("The menu opens after start-up"));
  menu_ready = true;
  settings.game_running = 0;
  idle(3);  // then the window closes
  main_menu();
  EXPECT_GE(frames_run, 4);
  EXPECT_EQ(settings.quit_request, 1);
  EXPECT_EQ(settings.leave_console, -1);
  menu_ready = ready;

  // Esc at New Game goes back; the screen restores the palette it found.
  settings.quit_request = -1;
  uint8_t before[768], after[768];
  read_palette(before);
  keys({{}, tf_test::tap(ESC)});
  EXPECT_EQ(new_game_screen(), 1);
  read_palette(after);
  EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
  // The screen must take the Esc that closes it, or the menu underneath would see the same press.
  EXPECT_EQ(key_down[ESC], 0);
}
}  // namespace
