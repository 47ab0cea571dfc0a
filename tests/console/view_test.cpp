// The console on screen: drawing, the background command and the modal loop,
// driven by key presses made at each retrace.
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "console_test_util.h"
#include "platform/key_names.h"
#include "platform/platform.h"

namespace {
// Scan codes, used as indexes into key_down.
constexpr int ENTER = 28, ESC = 1, BKSP = 14, GRAVE = 41, LSHIFT = 42, RSHIFT = 54, UP = 72, PGUP = 73;

// What the fake typist does, one step after another, at each retrace.
struct step {
  // PRESS and RELEASE set a key's state, AWAIT holds the script until the console has taken the
  // key, WAIT lets retraces pass, SNAP copies the screen and CLOSE raises the flag that ends the
  // loop.
  enum kind_type { PRESS, RELEASE, AWAIT, WAIT, SNAP, CLOSE } kind;
  // A scan code for the key steps, a number of retraces for WAIT, and unused by the others.
  int code;
};
std::deque<step> steps;
std::vector<uint8_t> snapped;  // the screen at the last SNAP
int8_t* close_flag = nullptr;  // what CLOSE sets to +1

// Performs as many steps as it can in one retrace. A step that must wait returns before the pop at
// the end, so the same step is tried again at the next retrace.
void typist(uint64_t) {
  while (!steps.empty()) {
    step& s = steps.front();
    switch (s.kind) {
      case step::PRESS: key_down[s.code] = 1; break;
      case step::RELEASE: key_down[s.code] = 0; break;
      case step::AWAIT:
        if (key_down[s.code]) return;  // not taken yet
        break;
      case step::WAIT:
        // Counts down inside the queued step itself: WAIT 5 returns on five retraces and lets the
        // script go on at the sixth.
        if (s.code-- > 0) return;
        break;
      case step::SNAP: snapped.assign(graphics_screen(), graphics_screen() + SCREEN_BYTES); break;
      case step::CLOSE:
        // With no flag set this step does nothing, so a test can check that something else closes
        // the console.
        if (close_flag) *close_flag = 1;
        break;
    }
    steps.pop_front();
  }
}

// Opens the console, lets the typist do its steps, then asks it to close.
int run(console_type& con) {
  // Queued behind the test's own steps, so closing is only asked for once they are done. Without
  // it the modal loop might never return.
  steps.push_back({step::CLOSE, 0});
  const int result = con.run_console();
  // Steps left over would mean the console closed early, and would be typed into the next run.
  EXPECT_TRUE(steps.empty());
  return result;
}

// There is no RELEASE: the console clears the key when it takes it. Waiting for that keeps two
// equal letters in a row from merging into one press.
void tap(int code) {
  steps.push_back({step::PRESS, code});
  steps.push_back({step::AWAIT, code});
}

void type(const std::string& text) {
  for (char c : text) {
    int code;
    bool shifted;
    ASSERT_TRUE(key_for_char(c, code, shifted)) << c;
    // Shift goes down before the key and comes up only after the key was taken, otherwise the
    // console could read the unshifted character.
    if (shifted) steps.push_back({step::PRESS, RSHIFT});
    tap(code);
    if (shifted) steps.push_back({step::RELEASE, RSHIFT});
  }
}

void enter(const std::string& text) {
  type(text);
  tap(ENTER);
}

int noted = 0;
int note_cmd(console_type*, const char*) { return ++noted, 1; }

class view_test : public scratch_dir_test {
 protected:
  console_type con;
  uint8_t game_palette[768];
  // The hook is installed last, when the keys, the steps and the close flag are in their starting
  // state.
  void SetUp() override {
    scratch_dir_test::SetUp();
    std::memset(key_down, 0, sizeof key_down);
    steps.clear();
    noted = 0;
    register_cmd(&con, note_cmd, "note");
    // Varied values within the palette's range of 0 to 63, so that a wrong or shifted entry shows
    // up in the comparison.
    for (int i = 0; i < 768; i++) game_palette[i] = static_cast<uint8_t>((i * 7) % 64);
    for (int i = 0; i < 256; i++) write_palette_entry(i, game_palette[3 * i], game_palette[3 * i + 1], game_palette[3 * i + 2]);
    // 200 lies outside the colours 1 to 17 the console draws with, so the game's picture and the
    // console's cannot be confused.
    std::memset(graphics_screen(), 200, SCREEN_BYTES);
    close_flag = &settings.leave_console;
    set_retrace_hook(typist);
  }
  void TearDown() override {
    // The hook comes off first, so no retrace can run the typist while the rest is taken down.
    set_retrace_hook(nullptr);
    close_flag = nullptr;
    scratch_dir_test::TearDown();
  }
  // The last row holding text, before the fresh prompt.
  std::string last_output() const { return text_row(con, con.text_len / 40 - 1); }
  bool palette_is(const uint8_t* pal) const {
    for (int i = 0; i < 256; i++) {
      uint8_t r, g, b;
      read_palette_entry(i, r, g, b);
      if (r != pal[3 * i] || g != pal[3 * i + 1] || b != pal[3 * i + 2]) return false;
    }
    return true;
  }
};

TEST_F(view_test, draws_glyph_rows_in_their_shades_and_the_scrolled_back_marker) {
  // Clears the constructor's text so that the two bars are the only ink.
  con.text_len = 0;
  std::memset(con.text, ' ', CONSOLE_TEXT_BYTES);
  con.text[0] = '|';        // ink in column 3 of glyph rows 0-6
  con.text[1] = '|' + 128;  // the same, highlighted
  con.text_len = 80;        // cursor out of the way
  con.top_row = 0;
  con.at_bottom = -1;
  con.draw();
  const uint8_t* s = graphics_screen();
  // Each of the glyph's lines has its own colour: plain text uses 2 to 8 here, highlighted text
  // the same steps starting at 10.
  for (int gy = 0; gy < 7; gy++) {
    EXPECT_EQ(s[gy * 320 + 3], 2 + gy);
    EXPECT_EQ(s[gy * 320 + 8 + 3], 10 + gy);
    EXPECT_EQ(s[gy * 320 + 2], 1);  // paper is colour 1 without a picture
  }
  EXPECT_EQ(s[7 * 320 + 3], 1);
  // The 25th row shows "^" (apex in column 3 of glyph row 0) while scrolled back.
  for (int k = 0; k < 40; k++) EXPECT_EQ(s[192 * 320 + 8 * k + 3], 2) << k;
  con.at_bottom = 1;
  con.draw();
  for (int k = 0; k < 40; k++) EXPECT_EQ(s[192 * 320 + 8 * k + 3], 1) << k;

  // With a picture on, paper shows the picture.
  con.background = static_cast<uint8_t*>(std::malloc(SCREEN_BYTES));
  std::memset(con.background, 99, SCREEN_BYTES);
  con.background_on = 1;
  con.draw();
  // Column 2 is paper and takes the picture's 99; column 3 is ink and keeps its shade.
  EXPECT_EQ(s[2], 99);
  EXPECT_EQ(s[3], 2);
}

TEST_F(view_test, background_color_checks_its_three_values) {
  for (const char* line : {"background color 0 0", "background color 0 0 64", "background color -1 0 0",
"background Color 0 0 63"}) {
    const rows shown = run_line(con, line);
    // The word is case-sensitive, so this line takes the picture branch and fails with a different
    // message.
    if (std::strncmp(line, "background Color", 16) == 0) {
      // Not "color": a picture name, and no such file.
      EXPECT_EQ(shown, rows{"  Error loading .pcx file: Color"});
    } else {
      EXPECT_EQ(shown, rows{"  Bad color values: RGB [0-63]"}) << line;
    }
    EXPECT_TRUE(row_highlighted(con, con.text_len / 40));
    // A refused colour must not have changed the palette halfway.
    EXPECT_TRUE(palette_is(game_palette)) << line;
  }
  EXPECT_EQ(run_line(con, "background color 0 0 63"), rows{"  Background color set"});
  uint8_t r, g, b;
  read_palette_entry(1, r, g, b);
  // Packs the three values into one number: 630000 is only reached with red 0, green 0 and blue
  // 63, as none exceeds 63.
  EXPECT_EQ(r + g * 100 + b * 10000, 630000);
  // Colour 1, the paper, is bytes 3 to 5 of the console's own palette, which has to change along
  // with the screen's.
  EXPECT_EQ(con.console_palette[3] + con.console_palette[4] + con.console_palette[5], 63);
  EXPECT_EQ(con.background_on, -1);
}

TEST_F(view_test, background_picture_switches_and_failures) {
  EXPECT_EQ(run_line(con, "background"), rows{"  No background .pcx loaded"});
  EXPECT_EQ(exec(&con, "background missing.pcx"), -1);
  EXPECT_EQ(last_row_starting(con, "  Error loading .pcx file: missing.pcx") >= 0, true);
  // After a failed load there must be no picture for the switch to turn on.
  EXPECT_EQ(con.background, nullptr);
  EXPECT_EQ(con.background_on, -1);
  EXPECT_TRUE(palette_is(game_palette));

  // A blank picture set directly lets the switch be tested without loading a file.
  con.background = static_cast<uint8_t*>(std::calloc(SCREEN_BYTES, 1));
  con.background_on = 1;
  EXPECT_EQ(run_line(con, "background"), rows{"  Background .pcx is now OFF"});
  EXPECT_EQ(run_line(con, "background"), rows{"  Background .pcx is now ON"});
  EXPECT_EQ(con.background_on, 1);
}

TEST_F(view_test, typed_lines_run_and_the_palette_and_screen_come_back) {
  enter("note 1");
  enter("verbose");
  // Taken after the last Enter has been accepted but before CLOSE, so the console is still on
  // screen.
  steps.push_back({step::SNAP, 0});
  EXPECT_EQ(run(con), 1);
  EXPECT_EQ(noted, 1);
  EXPECT_EQ(con.verbose, 1);
  EXPECT_EQ(last_output(), "  Verbose mode is now ON");
  EXPECT_STREQ(con.last_command, "verbose");
  EXPECT_EQ(con.is_open, -1);
  // The request is used up on closing; left at 1 it would shut the console again the next time it
  // opened.
  EXPECT_EQ(settings.leave_console, -1);
  EXPECT_TRUE(palette_is(game_palette));
  for (int i = 0; i < SCREEN_BYTES; i++) ASSERT_EQ(graphics_screen()[i], 200) << i;
  // While open the screen held the console: its text in shades 2-17 on colour 1.
  ASSERT_EQ(snapped.size(), static_cast<size_t>(SCREEN_BYTES));
  for (uint8_t p : snapped) ASSERT_LE(p, 17);
}

TEST_F(view_test, opening_adds_a_prompt_only_when_needed) {
  EXPECT_EQ(run(con), 1);
  const int after_first = con.text_len;
  // A fresh prompt is the mark and a space, which puts the mark two cells before the cursor. The
  // second opening finds it there and adds nothing.
  EXPECT_EQ(con.text[after_first - 2], PROMPT_MARK);
  EXPECT_EQ(run(con), 1);
  EXPECT_EQ(con.text_len, after_first);
}

TEST_F(view_test, shift_rules_backspace_and_recall) {
  // Right Shift types capitals and "~" (and the console stays open); left Shift does nothing.
  steps.push_back({step::PRESS, RSHIFT});
  tap(30);
  tap(GRAVE);
  steps.push_back({step::RELEASE, RSHIFT});
  steps.push_back({step::PRESS, LSHIFT});
  tap(30);
  steps.push_back({step::RELEASE, LSHIFT});
  // The line was not entered, so it stays at the prompt and the next run goes on editing it.
  EXPECT_EQ(run(con), 1);
  EXPECT_EQ(text_row(con, con.text_len / 40), "\x1a A~a");

  // Three of these remove "a", "~" and "A"; the fourth finds only the prompt.
  tap(BKSP);
  tap(BKSP);
  tap(BKSP);
  tap(BKSP);  // the prompt stays
  type("note");
  tap(ENTER);
  // Brings back the last command for the second Enter, which is why the count ends at 2.
  tap(UP);
  tap(ENTER);
  EXPECT_EQ(run(con), 1);
  EXPECT_EQ(noted, 2);
  EXPECT_EQ(text_row(con, con.text_len / 40), "\x1a");
}

TEST_F(view_test, a_typed_line_is_limited_to_255_characters) {
  enter("note " + std::string(250, 'x'));  // 255: runs
  enter("note " + std::string(251, 'x'));  // 256: refused
  EXPECT_EQ(run(con), 1);
  EXPECT_EQ(noted, 1);
  // The message takes two rows and a new prompt follows, so it starts two rows above the cursor.
  EXPECT_EQ(joined_rows(con, con.text_len / 40 - 2, 2), "  Error: Command line length limited to 255 charactors");
  EXPECT_TRUE(row_highlighted(con, con.text_len / 40 - 2));
}

TEST_F(view_test, page_up_scrolls_back_until_new_text_arrives) {
  for (int i = 0; i < 60; i++) con.print("\tline", 0);
  tap(BKSP);  // taken only once the loop runs
  // Pressed and released as separate steps, without AWAIT, so the key stays down over several
  // retraces and keeps scrolling.
  steps.push_back({step::PRESS, PGUP});
  steps.push_back({step::WAIT, 5});
  steps.push_back({step::RELEASE, PGUP});
  steps.push_back({step::WAIT, 1});
  steps.push_back({step::SNAP, 0});
  EXPECT_EQ(run(con), 1);
  EXPECT_EQ(con.at_bottom, -1);
  // At least four rows above the position that follows the cursor, but not as far as the top of
  // the buffer.
  EXPECT_LT(con.top_row, con.text_len / 40 - 23 - 3);
  EXPECT_GT(con.top_row, 0);
  EXPECT_EQ(snapped[192 * 320 + 3], 2);  // the "^" row
  con.print("x", 0);
  EXPECT_EQ(con.at_bottom, 1);
  EXPECT_EQ(con.top_row, con.text_len / 40 - 23);
}

TEST_F(view_test, esc_exit_and_quit_close_it) {
  // Makes CLOSE do nothing, so only Esc, and then the exit command, can end the loop.
  close_flag = nullptr;
  tap(ESC);
  EXPECT_EQ(run(con), 1);
  // Esc must be taken by the console, or the game would see it as pressed once it is back.
  EXPECT_EQ(key_down[ESC], 0);

  enter("exit");
  EXPECT_EQ(run(con), 2);
  // exit clears the saved screen, so what comes back is black and not the 200 that was there
  // before.
  for (int i = 0; i < SCREEN_BYTES; i++) ASSERT_EQ(graphics_screen()[i], 0) << i;

  close_flag = &settings.quit_request;
  EXPECT_EQ(run(con), 1);
  // Unlike leave_console this request stays set, so it is still there for whoever called the
  // console.
  EXPECT_EQ(settings.quit_request, 1);
}

TEST_F(view_test, colours_changed_while_open_stay_with_the_console) {
  enter("background color 0 0 63");
  EXPECT_EQ(run(con), 1);
  // The console keeps its colour for the next opening, while the game gets its own palette back
  // unchanged.
  EXPECT_EQ(con.console_palette[5], 63);
  EXPECT_TRUE(palette_is(game_palette));
}

TEST(font, every_printable_glyph_is_drawn_and_distinct) {
  const uint8_t* font = read_rom_font();
  // The length is given because glyph rows may be zero bytes, which would end a C string early.
  auto glyph = [&](int c) { return std::string(reinterpret_cast<const char*>(font + 8 * c), 8); };
  EXPECT_EQ(glyph(' '), std::string(8, '\0'));
  EXPECT_NE(glyph(PROMPT_MARK), std::string(8, '\0'));
  for (int c = 33; c < 127; c++) {
    EXPECT_NE(glyph(c), std::string(8, '\0')) << static_cast<char>(c);
    // Comparing only with the lower codes tests each pair once.
    for (int d = 33; d < c; d++) EXPECT_NE(glyph(c), glyph(d)) << static_cast<char>(c) << static_cast<char>(d);
  }
  // The console's two halves both use it.
  console_type con;
  // 1024 bytes are 128 glyphs of 8 rows. The second half serves codes with the highlight bit, so a
  // highlighted letter keeps its shape.
  EXPECT_EQ(std::memcmp(con.font, font, 1024), 0);
  EXPECT_EQ(std::memcmp(con.font + 1024, font, 1024), 0);
}
}  // namespace
