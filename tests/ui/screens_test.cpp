// The round summary, the help and stats screens and the credits, run in the
// headless machine: keys and the close button arrive at chosen retraces.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/key_names.h"
#include "platform/platform.h"
#include "render/frame.h"
#include "render/hud.h"
#include "shell/settings.h"
#include "tanks/tank.h"
#include "tanks/turn_state.h"
#include "ui/credits.h"
#include "ui/help.h"
#include "ui/menu.h"
#include "ui/pace_frame.h"
#include "ui/screen_kit.h"
#include "ui/screen_tools.h"
#include "ui/shop.h"
#include "ui/summary.h"

namespace {
constexpr int ESC = 1, SPACE = 57, K = 37, BREAK = 0x80;
constexpr int CLOSE = -1;  // the window's close button

// Something that happens at the end of a given retrace: a keyboard byte or
// the close button.
struct event {
  int at;
  int byte;
};

int retraces = 0;
std::vector<event> events;
std::vector<int> presents;  // the retrace of every frame a screen presented
void on_retrace(uint64_t) {
  retraces++;
  for (const event& e : events) {
    if (e.at != retraces) continue;
    if (e.byte == CLOSE) settings.quit_request = 1;
    else keyboard_byte(static_cast<uint8_t>(e.byte));
  }
}

std::vector<uint8_t> screen_now() { return {graphics_screen(), graphics_screen() + SCREEN_BYTES}; }
std::vector<uint8_t> palette_now() {
  std::vector<uint8_t> p(768);
  read_palette(p.data());
  return p;
}

class screens_test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The screens' own minutes add up: this program's virtual time must not
    // run out as a game's would.
    platform_options opts;
    opts.headless = true;
    opts.max_seconds = 1e9;
    std::string error;
    ASSERT_EQ(platform_init(opts, error), 1) << error;
    set_default_settings();  // retrace waiting on: every presented frame is one retrace
    if (!double_buffer) allocate_frame_buffers();
    keyboard_install();
    release_all();
    std::memset(double_buffer, 0, SCREEN_BYTES);
    events.clear();
    presents.clear();
    ui_frame_hook = [] { presents.push_back(retraces); };
    set_retrace_hook(on_retrace);
    // A palette and a picture of the game's own, to see them come back.
    std::vector<uint8_t> pal(768);
    for (int i = 0; i < 768; i++) pal[i] = static_cast<uint8_t>((i * 7) % 64);
    write_palette(pal.data());
    for (int i = 0; i < SCREEN_BYTES; i++) graphics_screen()[i] = static_cast<uint8_t>(i % 251);
    tanks(2);
    turn_state = turn_state_type{};
    pace_frame_reset();  // every run paced alike
    wait_retrace();
    retraces = 0;
  }
  void TearDown() override {
    set_retrace_hook(nullptr);
    ui_frame_hook = nullptr;
    release_all();
    tank_list.alloc_tanks(0);
    set_default_settings();
  }
  static void release_all() {
    for (int k = 1; k < 128; k++) keyboard_byte(static_cast<uint8_t>(k | BREAK));
    std::memset(key_down, 0, sizeof key_down);
  }
  static void tanks(int n) {
    tank_list.alloc_tanks(n);
    for (int i = 0; i < n; i++) {
      tank_type& t = tank_list.tanks[i];
      std::snprintf(t.name, sizeof t.name, "Tank%c", 'A' + i);
      t.team = i % 2;
    }
  }
};

// Whether `got` shows exactly `text` centred at (x, y) in `colour`: the text's
// cell and three pixels either side are as the screen kit draws them alone.
bool shows_centred(const std::vector<uint8_t>& got, int x, int y, const std::string& text, int colour) {
  std::vector<uint8_t> keep(double_buffer, double_buffer + SCREEN_BYTES);
  std::memset(double_buffer, 0, SCREEN_BYTES);
  draw_screen_centred(x, y, text.c_str(), colour);
  const int w = 5 * static_cast<int>(text.size());
  bool same = true;
  for (int py = y; py < y + 5; py++)
    for (int px = std::max(x - w / 2 - 3, 0); px < std::min(x - w / 2 + w + 3, SCREEN_W); px++)
      same = same && got[py * SCREEN_W + px] == double_buffer[py * SCREEN_W + px];
  std::memcpy(double_buffer, keep.data(), SCREEN_BYTES);
  return same;
}

std::vector<uint8_t> back_buffer() { return {double_buffer, double_buffer + SCREEN_BYTES}; }

TEST(screen_tools, numbers_keys_and_erasing) {
  struct number_case {
    int64_t v;
    const char* shown;
  } numbers[] = {{0, "0"}, {7, "7"}, {-1, "(1)"}, {-2147483647 - 1, "(2147483648)"}, {1234, "1234"}};
  for (const number_case& c : numbers) EXPECT_EQ(screen_number(c.v), c.shown) << c.v;

  if (!double_buffer) allocate_frame_buffers();
  std::memset(double_buffer, 0, SCREEN_BYTES);
  draw_screen_centred(160, 186, "Continuing on in 15", GRADIENT_WHITE);
  erase_screen_centred(160, 186, "Continuing on in 15");
  for (int i = 0; i < SCREEN_BYTES; i++) ASSERT_EQ(double_buffer[i], 0) << "pixel " << i;

  keyboard_install();
  keyboard_byte(SPACE);  // held before the screen opened
  key_presses keys;
  keyboard_byte(SPACE);  // the keyboard's repeat
  EXPECT_FALSE(keys.take(SPACE)) << "a key held from before";
  EXPECT_EQ(key_down[SPACE], 0) << "its entry is cleared all the same";
  keyboard_byte(SPACE | BREAK);
  EXPECT_FALSE(keys.take(SPACE));  // the screens look once a retrace
  keyboard_byte(SPACE);
  EXPECT_TRUE(keys.take(SPACE)) << "pressed again";
  keyboard_byte(SPACE);
  EXPECT_FALSE(keys.take_any()) << "its repeat";
  keyboard_byte(SPACE | BREAK);
  keyboard_byte(K);
  EXPECT_TRUE(keys.take_any());
  keyboard_byte(K | BREAK);
}

// The countdown shows 15 .. 0, each for 60 retraces after the retrace its
// frame waits for: 16 * 61 = 976 retraces in all. A key holds the screen once
// its step has run out (a frame, one more retrace), and the next key ends it.
TEST_F(screens_test, summary_countdown_and_hold) {
  const int step3 = 61 * 12;  // "Continuing on in 3" is step 12
  struct hold_case {
    const char* what;
    std::vector<event> events;
    int held_before;  // a key already down when the summary opens
    int returns_at;
  } cases[] = {
      {"no key", {}, 0, 976},
      {"a key in 3 holds after 3; the next key goes on",
       {{step3 + 30, SPACE}, {step3 + 33, SPACE | BREAK}, {step3 + 100, K}},
       0,
       step3 + 100},
      {"a key held from the round's end, repeating, holds nothing",
       {{100, SPACE}, {300, SPACE}, {700, SPACE}},
       SPACE,
       976},
      {"a held key's repeats do not end the hold; pressed again it does",
       {{100, SPACE}, {150, SPACE}, {200, SPACE}, {250, SPACE | BREAK}, {300, SPACE}},
       0,
       300},
      {"a key on the step's last retrace still holds", {{61, K}, {70, K | BREAK}, {80, K}}, 0, 80},
      {"closed in the countdown", {{500, CLOSE}}, 0, 500},
      {"closed in the hold", {{100, K}, {400, CLOSE}}, 0, 400},
  };
  for (const hold_case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (c.held_before) keyboard_byte(static_cast<uint8_t>(c.held_before));
    events = c.events;
    const std::vector<uint8_t> pal = palette_now();
    round_summary(turn_state);
    EXPECT_EQ(retraces, c.returns_at);
    EXPECT_EQ(palette_now(), pal) << "the 3D view's palette is back";
    EXPECT_EQ(screen_now(), std::vector<uint8_t>(SCREEN_BYTES, 0));
    EXPECT_EQ(back_buffer(), std::vector<uint8_t>(SCREEN_BYTES, 0));
    TearDown();
  }
}

TEST_F(screens_test, summary_erases_the_countdown_with_the_background) {
  // The frames shown at the start of step 1 ("14") and in the hold; a key
  // in step 1 holds, and one more ends the hold.
  static std::vector<uint8_t> at_14, in_hold;
  events = {{100, K}, {150, K | BREAK}, {200, K}, {3000, CLOSE}};
  ui_frame_hook = [] {
    presents.push_back(retraces);
    if (presents.size() == 2) at_14 = {double_buffer, double_buffer + SCREEN_BYTES};
    if (presents.size() == 3) in_hold = {double_buffer, double_buffer + SCREEN_BYTES};
  };
  round_summary(turn_state);
  EXPECT_EQ(retraces, 200);
  ASSERT_EQ(presents.size(), 3u);
  // Nothing of "15" is left under "14"; in the hold neither the countdown
  // nor the hold line is left.
  EXPECT_TRUE(shows_centred(at_14, 160, 186, "Continuing on in 14", GRADIENT_WHITE));
  EXPECT_TRUE(shows_centred(at_14, 160, 194, "Press any key to hold", GRADIENT_GREY));
  for (int x = 0; x < SCREEN_W; x++) EXPECT_EQ(in_hold[186 * SCREEN_W + x], 0) << x;
  EXPECT_TRUE(shows_centred(in_hold, 160, 194, "Press any key to continue", GRADIENT_WHITE));
}

TEST_F(screens_test, summary_shows_the_winner_and_negatives_in_brackets) {
  tanks(10);
  tank_list.tanks[3].round_kills = -1;  // killed itself
  tank_list.tanks[4].round_damage = -23;
  tank_list.tanks[5].round_kills = 2;
  tank_list.tanks[5].round_damage = 57;
  struct cell {
    int x, y;
    std::string text;
    int colour;
  };
  struct summary_case {
    const char* what;
    int32_t winner, round, team6;
    std::vector<cell> cells;
  } cases[] = {
      {"team 1 won round 3",
       1,
       2,
       -1,
       {{160, 15, "Round 3 Summary", GRADIENT_WHITE},
        {50, 31, "Team 1", GRADIENT_RED},
        {50, 40, "TankB", GRADIENT_RED},
        {50, 46, "TankD", GRADIENT_RED},
        {260, 45 + 6 * 3, "(1)", GRADIENT_ORANGE},
        {290, 45 + 6 * 4, "(23)", GRADIENT_ORANGE},
        {260, 45 + 6 * 5, "2", GRADIENT_ORANGE},
        {290, 45 + 6 * 5, "57", GRADIENT_ORANGE},
        {230, 45 + 6 * 6, "(1)", GRADIENT_ORANGE},
        {230, 99, "1", GRADIENT_ORANGE}}},
      {"nobody won", -1, 0, 0, {{50, 31, "Team (1)", GRADIENT_RED}, {50, 40, "", GRADIENT_RED}}},
  };
  for (const summary_case& c : cases) {
    SCOPED_TRACE(c.what);
    turn_state.winner = c.winner;
    turn_state.round = c.round;
    tank_list.tanks[6].team = c.team6;
    std::memset(double_buffer, 0, SCREEN_BYTES);
    draw_round_summary(turn_state);
    const std::vector<uint8_t> got = back_buffer();
    for (const cell& e : c.cells) EXPECT_TRUE(shows_centred(got, e.x, e.y, e.text, e.colour)) << e.text << " at " << e.y;
  }
  // The last of ten rows: the name ends at x = 200 on row 99.
  std::memset(double_buffer, 0, SCREEN_BYTES);
  draw_screen_right(200, 99, "TankJ", GRADIENT_ORANGE);
  const std::vector<uint8_t> name_j = back_buffer();
  std::memset(double_buffer, 0, SCREEN_BYTES);
  draw_round_summary(turn_state);
  for (int x = 170; x < 205; x++) EXPECT_EQ(double_buffer[99 * SCREEN_W + x], name_j[99 * SCREEN_W + x]) << x;
}

TEST_F(screens_test, help_names_the_bound_keys_and_none_for_the_rest) {
  struct key_case {
    int binding;
    const char* key;
  } cases[] = {
      {57, "Space"}, {72, "Up"}, {58, "Caps Lock"}, {0, ""}, {41, ""}, {59, ""}, {84, ""}, {100, ""}, {127, ""},
  };
  for (const key_case& c : cases) {
    settings.key_bindings[6] = static_cast<uint8_t>(c.binding);  // Fire
    const std::string line = help_key_line(6);
    EXPECT_EQ(line, "Fire" + std::string(16, ' ') + std::string(10 - std::strlen(c.key), ' ') + c.key) << c.binding;
    std::memset(double_buffer, 0, SCREEN_BYTES);
    draw_help();  // draws every line, whatever the bindings hold
  }
  settings.key_bindings[0] = 80;
  EXPECT_EQ(help_key_line(0), "Look Up" + std::string(13, ' ') + std::string(6, ' ') + "Down");
  settings.key_bindings[10] = 25;
  EXPECT_EQ(help_key_line(10), "Plane View" + std::string(10, ' ') + std::string(9, ' ') + "P");
}

TEST_F(screens_test, stats_columns_show_negatives_in_brackets) {
  tanks(3);
  tank_type& t = tank_list.tanks[1];
  t.round_kills = -2;
  t.round_damage = 15;
  t.kills = 3;
  t.damage = -70;
  turn_state.round = 4;
  std::memset(double_buffer, 0, SCREEN_BYTES);
  draw_stats();
  const std::vector<uint8_t> got = back_buffer();
  const int y = 35 + 8;
  struct cell {
    int x, y;
    const char* text;
    int colour;
  } cells[] = {{150, y, "(2)", GRADIENT_GREY},  {200, y, "15", GRADIENT_GREY}, {250, y, "3", GRADIENT_GREY},
               {300, y, "(70)", GRADIENT_GREY}, {150, 35, "0", GRADIENT_GREY}, {160, 3, "Game Stats for Round 5", GRADIENT_WHITE},
               {160, 190, "Press ESC to exit", GRADIENT_WHITE}};
  for (const cell& c : cells) EXPECT_TRUE(shows_centred(got, c.x, c.y, c.text, c.colour)) << c.text;
}

// Help and stats: the keys that close them, and what they put back.
TEST_F(screens_test, help_and_stats_close_on_their_keys_and_put_everything_back) {
  struct close_case {
    const char* what;
    void (*screen)();
    int opened_with;  // held as the screen opens, as the frame loop sees it
    std::vector<event> events;
    int returns_at;
  } cases[] = {
      {"help: F1's repeats do not close it, Esc does", help_screen, HELP_KEY,
       {{5, HELP_KEY}, {10, HELP_KEY}, {20, ESC}}, 20},
      {"help: F1 pressed again closes it", help_screen, HELP_KEY, {{5, HELP_KEY | BREAK}, {12, HELP_KEY}}, 12},
      {"help: the close button", help_screen, HELP_KEY, {{15, CLOSE}}, 15},
      {"stats: F2 again does not close it, Esc does", stats_screen, STATS_KEY,
       {{4, STATS_KEY | BREAK}, {6, STATS_KEY}, {9, ESC}}, 9},
      {"stats: the close button", stats_screen, STATS_KEY, {{7, CLOSE}}, 7},
  };
  for (const close_case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    keyboard_byte(static_cast<uint8_t>(c.opened_with));
    key_down[c.opened_with] = 0;  // the frame loop took it
    EXPECT_EQ(screen_key(), 0);
    events = c.events;
    const std::vector<uint8_t> pal = palette_now(), picture = screen_now();
    c.screen();
    EXPECT_EQ(retraces, c.returns_at);
    EXPECT_EQ(palette_now(), pal);
    EXPECT_EQ(screen_now(), picture);
    EXPECT_EQ(back_buffer(), picture);
    EXPECT_EQ(key_down[ESC] | key_down[HELP_KEY] | key_down[STATS_KEY], 0);
    TearDown();
  }
}

TEST_F(screens_test, a_screen_key_still_held_from_closing_opens_nothing) {
  keyboard_byte(HELP_KEY);
  EXPECT_EQ(screen_key(), HELP_KEY);
  events = {{3, HELP_KEY | BREAK}, {5, HELP_KEY}};  // closes with a second F1, still held
  help_screen();
  keyboard_byte(HELP_KEY);  // the keyboard repeats it
  EXPECT_EQ(screen_key(), 0) << "help would open again";
  keyboard_byte(HELP_KEY | BREAK);
  EXPECT_EQ(screen_key(), 0);
  keyboard_byte(HELP_KEY);
  EXPECT_EQ(screen_key(), HELP_KEY) << "pressed again";
  keyboard_byte(HELP_KEY | BREAK);
  keyboard_byte(STATS_KEY);
  EXPECT_EQ(screen_key(), STATS_KEY);
  EXPECT_EQ(key_down[STATS_KEY], 0);
}

// The credits' pauses are the stretches without a presented frame. Run once
// to find them; then Esc, or the close button, in the middle of each pause,
// in the burn after the scattered names and in the typing ends the credits
// within a retrace, with Esc left set.
TEST_F(screens_test, credits_end_at_each_pause_on_esc_and_on_the_close_button) {
  auto m = std::make_unique<menu_type>();
  menu_create(*m);
  EXPECT_EQ(credits(*m), 1);
  const int length = retraces;
  EXPECT_GT(length, 70 * 20) << "the whole sequence takes its time";
  std::vector<int> moments;
  for (size_t i = 1; i < presents.size(); i++)
    if (presents[i] - presents[i - 1] > 4) moments.push_back((presents[i - 1] + presents[i]) / 2);
  moments.push_back((presents.back() + length) / 2);
  ASSERT_GE(moments.size(), 20u);
  moments.push_back(presents[20]);                   // the first burn
  moments.push_back(presents[presents.size() - 40]);  // typing the testers

  for (int at : moments) {
    for (bool esc : {true, false}) {
      SetUp();
      SCOPED_TRACE(std::to_string(at) + (esc ? " Esc" : " close"));
      if (esc) events = {{at, ESC}, {at + 1, ESC | BREAK}};  // a tap
      else events = {{at, CLOSE}};
      credits(*m);
      EXPECT_LE(retraces, at);
      if (esc) {
        EXPECT_EQ(key_down[ESC], 1) << "Esc is the caller's to clear";
      }
      TearDown();
    }
  }
}

TEST_F(screens_test, credits_type_the_testers_in_two_columns_and_wrap) {
  // Every tester but the last fills half a typed row, so they line up.
  for (int k = 0; k + 1 < CREDIT_TESTER_COUNT; k++) EXPECT_EQ(std::strlen(CREDIT_TESTERS[k]), 17u) << k;
  auto m = std::make_unique<menu_type>();
  menu_create(*m);
  credits(*m);
  // The last tester's first letter: rows of 34 letters from (25, 25).
  const int before = 17 * (CREDIT_TESTER_COUNT - 1);
  const int x = 25 + 8 * (before % 34), y = 25 + 10 * (before / 34);
  std::vector<uint8_t> glyph(SCREEN_BYTES, 0);
  std::swap_ranges(glyph.begin(), glyph.end(), double_buffer);
  menu_draw_char(*m, y * SCREEN_W + x, static_cast<uint8_t>(CREDIT_TESTERS[CREDIT_TESTER_COUNT - 1][0]),
                 CREDIT_TESTER_COUNT % 2 == 0 ? MENU_HIGHLIGHT : MENU_TEXT);
  for (int r = 0; r < 8; r++)
    for (int c = 0; c < 8; c++) EXPECT_EQ(glyph[(y + r) * SCREEN_W + x + c], double_buffer[(y + r) * SCREEN_W + x + c]);
}
}  // namespace
