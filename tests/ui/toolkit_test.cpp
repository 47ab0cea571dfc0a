// The text menu, the screen kit and the message box.
#include <string>
#include <vector>

#include "console/keys.h"
#include "render/hud.h"
#include "ui/menu.h"
#include "ui/screen_kit.h"
#include "ui_fixture.h"

namespace {
using tf_test::tap;
// These are keyboard make codes. They index key_down directly and also serve as the bytes the
// fixture feeds in, where the same value with 0x80 added means the key has gone up.
constexpr int ESC = 1, TAB = 15, ENTER = 28, Y = 21, O = 24, N = 49, SPACE = 57, F1 = 59, GRAVE = 41;
constexpr int UP = 72, LEFT = 75, RIGHT = 77, DOWN = 80, RSHIFT = 54;

class toolkit_test : public tf_test::ui_fixture {};

// The three answers cover the cases a menu run has to tell apart: 7 ends it, 0 keeps it going, and
// 257 does not fit in a byte, so its low byte, 257 - 256 = 1, comes back.
int answer_7() { return 7; }
int answer_0() { return 0; }
int answer_257() { return 257; }
// This outlives a test, so a test that reads it must clear it first.
std::vector<int> changes;
void record_change(int v) { changes.push_back(v); }

// Adding returns 1 when the item is taken and -1 when it is refused, and a refusal must leave the
// count as it was.
TEST_F(toolkit_test, items_and_sliders_are_checked_when_added) {
  menu_type m;
  menu_create(m);
  for (int i = 0; i < MENU_MAX_ITEMS; i++) ASSERT_EQ(menu_add_action(m, answer_7, "item"), 1);
  EXPECT_EQ(menu_add_action(m, answer_7, "fourteenth"), -1);
  EXPECT_EQ(menu_add_slider(m, 0, 10, 5, 3, "slider"), -1);
  EXPECT_EQ(m.count, MENU_MAX_ITEMS);

  menu_create(m);
  // A range needs its low end below its high end: 5 to 5 and 9 to 2 are both refused, even though
  // the start value 5 lies within the first.
  EXPECT_EQ(menu_add_slider(m, 5, 5, 10, 5, "empty range"), -1);
  EXPECT_EQ(menu_add_slider(m, 9, 2, 10, 5, "reversed"), -1);
  // A start value outside a valid range is no reason to refuse the slider. It is moved to the
  // nearer end, so 300 becomes 64 and -5 becomes 8.
  ASSERT_EQ(menu_add_slider(m, 8, 64, 15, 300, "beyond"), 1);
  EXPECT_EQ(m.items[0].value, 64) << "clamped into range";
  ASSERT_EQ(menu_add_slider(m, 8, 64, 15, -5, "below"), 1);
  EXPECT_EQ(m.items[1].value, 8);
  ASSERT_EQ(menu_add_action(m, answer_7, std::string(60, 'x').c_str()), 1);
  EXPECT_EQ(std::string(m.items[2].label), std::string(40, 'x')) << "labels cut to 40";
  // The span is counted in characters, the label's length plus the track's: "beyond" has 6 and the
  // track 15.
  EXPECT_EQ(m.items[0].span, 6 + 15);
  // The menu holds items 0 to 2 here, so 3 is the first index past the end.
  EXPECT_EQ(menu_set_change(m, 3, record_change), -1);
  EXPECT_EQ(menu_set_change(m, -1, record_change), -1);
  EXPECT_EQ(menu_set_change(m, 0, record_change), 1);
}

// The rows run in order on one menu, so each row's expected state builds on the row before.
// Inserting or moving a row changes what the later ones should expect.
TEST_F(toolkit_test, keys_move_wrap_slide_and_answer) {
  menu_type m;
  menu_create(m);
  menu_add_action(m, answer_0, "zero");
  menu_add_slider(m, 0, 3, 4, 0, "slider");
  menu_add_action(m, answer_7, "seven");
  menu_set_change(m, 1, record_change);
  changes.clear();
  struct step {
    int key;
    int selected;
    int value;
    int answer;
  } steps[] = {
      {UP, 2, 0, -1},     // from the first to the last
      {DOWN, 0, 0, -1},   // and round again
      {TAB, 1, 0, -1},    {LEFT, 1, 0, -1},  // at min: stays, change still called
      {RIGHT, 1, 1, -1},  {RIGHT, 1, 2, -1}, {RIGHT, 1, 3, -1}, {RIGHT, 1, 3, -1},
      {ENTER, 2, 3, -1},  // Enter on a slider moves on
      {UP, 1, 3, -1},     {UP, 0, 3, -1},
      {ENTER, 0, 3, -1},  // an action answering 0 does not end the run
      {LEFT, 0, 3, -1},   // not a slider: nothing
      {UP, 2, 3, -1},     {ENTER, 2, 3, 7}, {ESC, 2, 3, MENU_ESC},
  };
  for (const step& s : steps) {
    // Setting key_down by hand lets the menu's input step be tested without presenting a frame. If
    // the menu did not clear the key, the next row would see two keys down.
    key_down[s.key] = 1;
    EXPECT_EQ(menu_handle_input(m), s.answer) << "key " << s.key;
    EXPECT_EQ(key_down[s.key], 0) << "the key is cleared once used";
    EXPECT_EQ(m.selected, s.selected) << "key " << s.key;
    EXPECT_EQ(m.items[1].value, s.value) << "key " << s.key;
  }
  // LEFT at the minimum reports 0, the first three RIGHTs report 1, 2 and 3, and the fourth
  // reports 3 again although nothing moved. Enter on the slider reports nothing.
  EXPECT_EQ(changes, (std::vector<int>{0, 1, 2, 3, 3}));
}

TEST_F(toolkit_test, a_run_clamps_its_selection_and_ends_on_an_answer) {
  menu_type m;
  menu_create(m);
  menu_add_action(m, answer_257, "low byte");
  menu_add_action(m, answer_7, "seven");
  // The valid indexes are 0 and 1, so 9 is held at 1, whose action answers 7. Further down, -4 is
  // held at 0, the action that answers 257.
  m.selected = 9;
  keys({{}, tap(ENTER)});
  EXPECT_EQ(menu_run(m), 7) << "the selection was held at the last item";

  m.selected = -4;
  keys({tap(ENTER)});
  EXPECT_EQ(menu_run(m), 1) << "257's low byte";

  menu_type empty;
  menu_create(empty);
  // The count has been running since SetUp, so it restarts here to cover the empty menu alone.
  // Enter, Up and Down each use up a frame without ending the run, and Esc on the fourth does.
  frames_run = 0;
  keys({tap(ENTER), tap(UP), tap(DOWN), tap(ESC)});
  EXPECT_EQ(menu_run(empty), MENU_ESC);
  EXPECT_EQ(frames_run, 4) << "an empty menu answers Esc alone";

  // With nothing queued, the fixture sets quit_request on the first frame, and the run must treat
  // that like Esc.
  frames.clear();
  EXPECT_EQ(menu_run(m), MENU_ESC) << "a closed window ends the run";
  EXPECT_EQ(settings.quit_request, 1);
}

// Each frame gives the keyboard bytes, the pointer's x and y in screen pixels, and the buttons
// held. The `+ 3` puts the pointer inside a row and not on its top edge.
TEST_F(toolkit_test, mouse_points_at_items_and_pulls_sliders) {
  menu_type m;
  menu_create(m);
  menu_add_slider(m, 0, 10, 11, 0, "Vol");
  menu_add_action(m, answer_7, "Seven");
  menu_set_change(m, 0, record_change);
  changes.clear();
  // Two items: rows 90 and 100. The slider's label spans 160 - 4 * 14 = 104
  // to 128; its knob centre is at 148 + 8 * value.
  const int row0 = menu_item_row(m, 0), row1 = menu_item_row(m, 1);
  ASSERT_EQ(row0, 90);
  // The span is 3 characters of "Vol" plus 11 of track, 14 in all, and half of that at 8 pixels
  // each is the 4 * 14 taken off the centre.
  ASSERT_EQ(menu_item_x(m, 0), 104);
  frames.push_back({{}, 160, row1 + 3, 0});
  // Here x is 148 + 32 = 180, the knob's centre for value 4, so the press alone must take the
  // slider from 0 to 4.
  frames.push_back({{}, 148 + 8 * 4, row0 + 3, 1});  // press on the track
  // The pointer is 30 pixels beyond the centre for 10, and the value must stop at 10 while the
  // button is held.
  frames.push_back({{}, 148 + 8 * 10 + 30, row0 + 3, 1});  // dragged past the end
  frames.push_back({{}, 148 + 8 * 10 + 30, row0 + 3, 0});
  frames.push_back({{}, 160, row1 + 3, 0});
  frames.push_back({{}, 160, row1 + 3, 1});
  frames.push_back({{}, 160, row1 + 3, 0});  // released on "Seven"
  EXPECT_EQ(menu_run(m), 7);
  // One report comes from the press and one from the drag. Letting go adds none, since the value
  // is already 10.
  EXPECT_EQ(changes, (std::vector<int>{4, 10}));

  frames.push_back({{}, 160, row1 + 3, 2});
  frames.push_back({{}, 160, row1 + 3, 0});
  EXPECT_EQ(menu_run(m), MENU_ESC) << "the right button is Esc";
}

// Capture starts from the Enter that picked the item, so that same press must not be taken as the
// new key. The three parts differ in whether Enter is still held when capture begins.
TEST_F(toolkit_test, key_capture_takes_a_named_key_once_the_starting_one_is_up) {
  menu_type m;
  menu_create(m);
  for (int k = 0; k < 7; k++) {
    menu_add_action(m, answer_7, (std::string("Action ") + std::to_string(k)).c_str());
    menu_set_capture(m, k);
  }
  // The items are added in the order of the bindings, so KEY_FIRE serves as both the menu index
  // and the binding index; its label is "Action 6".
  m.selected = KEY_FIRE;
  settings.key_bindings[KEY_FIRE] = 0;
  // Going through keyboard_byte makes Enter a key that is really held, unlike the later parts,
  // which only set key_down.
  keyboard_byte(ENTER);  // Enter down when the capture starts
  frames.push_back({{ENTER}});  // the keyboard repeats it: still the starting key
  frames.push_back({{F1, GRAVE}});  // keys without a name
  frames.push_back({{ENTER | 0x80, F1 | 0x80, GRAVE | 0x80}});
  frames.push_back({{SPACE}});
  EXPECT_EQ(menu_handle_input(m), -1);
  EXPECT_EQ(settings.key_bindings[KEY_FIRE], SPACE);
  // The key's name is set flush right in a label of 30 characters: 8 for "Action 6", 17 spaces and
  // 5 for "Space". "RShift" is one longer, so it gets 16 spaces.
  EXPECT_EQ(std::string(m.items[KEY_FIRE].label), "Action 6" + std::string(12 + 5, ' ') + "Space");
  // If the captured key stayed down, the menu would act on it as an ordinary key press.
  EXPECT_EQ(key_down[SPACE], 0);

  // Once let go, Enter itself can be the key; Right Shift is taken too.
  frames.clear();
  keyboard_byte(SPACE | 0x80);
  key_down[ENTER] = 1;  // a press that has already been let go
  frames.push_back({{RSHIFT}});
  EXPECT_EQ(menu_handle_input(m), -1);
  EXPECT_EQ(settings.key_bindings[KEY_FIRE], RSHIFT);
  keyboard_byte(RSHIFT | 0x80);

  // Esc leaves the label and the binding alone.
  frames.clear();
  key_down[ENTER] = 1;
  frames.push_back({tap(ESC)});
  EXPECT_EQ(menu_handle_input(m), -1);
  EXPECT_EQ(settings.key_bindings[KEY_FIRE], RSHIFT);
  EXPECT_EQ(std::string(m.items[KEY_FIRE].label), "Action 6" + std::string(12 + 4, ' ') + "RShift");
}

// Each pixel becomes the sum of its eight neighbours divided by 8, rounded down, and its own old
// value is left out. Working in the same buffer makes the order matter, so a pass through a second
// buffer would give other numbers.
TEST_F(toolkit_test, smear_runs_forward_in_place) {
  std::vector<uint8_t> f(SCREEN_BYTES, 0);
  const int i = 100 * SCREEN_W + 160;
  f[i] = 240;
  menu_smear(f.data());
  // Each pixel already averaged is read by those after it: the glow spreads
  // down and to the right in one pass, and the lit pixel itself goes dim.
  EXPECT_EQ(f[i - 321], 240 / 8);
  EXPECT_EQ(f[i - 320], (30 + 240) / 8);
  EXPECT_EQ(f[i - 319], (33 + 240) / 8);
  EXPECT_EQ(f[i - 2], 30 / 8);
  EXPECT_EQ(f[i - 1], (30 + 33 + 3 + 240) / 8);
  // The four neighbours already averaged hold 30, 33, 34 and 38, and the other four are still 0,
  // so the pixel falls from 240 to 135 / 8 = 16.
  EXPECT_EQ(f[i], (30 + 33 + 34 + 38) / 8);
  for (int k = 0; k < i - 321; k++) ASSERT_EQ(f[k], 0) << k;

  // In a flat field the average is 200 again. Pixel 320 has its upper left neighbour at 320 - 321
  // = -1, outside the buffer, so averaging cannot start before 321.
  std::vector<uint8_t> edge(SCREEN_BYTES, 200);
  menu_smear(edge.data());
  EXPECT_EQ(edge[SCREEN_W], 200) << "left untouched before 321";
  EXPECT_EQ(edge[SCREEN_BYTES - 1], 200);
}

TEST_F(toolkit_test, menu_frame_draws_the_title_the_items_and_the_knob) {
  menu_type m;
  menu_create(m);
  menu_add_action(m, answer_7, "Go");
  menu_add_slider(m, 0, 4, 5, 4, "S");
  m.box_w = 100;
  m.box_h = 60;
  m.sparkles = 0;
  std::memset(double_buffer, 0, SCREEN_BYTES);
  menu_draw_frame(m);
  // "Tankfall v1.0" from 160 - 4 * 13 = 108 on row 10.
  int title = 0;
  // The title has 13 characters of 8 pixels, which gives x from 108 to 211. Counting lit pixels
  // against a low bound checks that text is there without fixing the shape of each glyph.
  for (int y = 10; y < 18; y++)
    for (int x = 108; x < 212; x++) title += at(x, y) == MENU_TEXT;
  EXPECT_GT(title, 60);
  // Rows 90 and 100; "Go" selected, centred at 152.
  int lit = 0;
  for (int y = 90; y < 98; y++)
    for (int x = 152; x < 168; x++) lit += at(x, y) == MENU_HIGHLIGHT;
  EXPECT_GT(lit, 10);
  // The slider: label at 160 - 4 * 6 = 136, track glyphs from 144 + 16 (each
  // a line from two pixels left of its cell), knob at the end of the track:
  // 144 + 12 + 8 * 4 * 4 / 4 = 188.
  EXPECT_EQ(at(158, 103), MENU_TEXT) << "track";
  EXPECT_EQ(at(157, 103), 0);
  int knob = 0;
  for (int y = 100; y < 108; y++)
    for (int x = 188; x < 204; x++) knob += at(x, y) == MENU_TEXT;
  EXPECT_GT(knob, 6);
  EXPECT_EQ(m.blink, 1);
}

TEST_F(toolkit_test, screen_font_glyphs_and_clipping) {
  struct glyph_case {
    char c;
    int result;
  } cases[] = {{'A', 1}, {'z', 1}, {'7', 1}, {'?', 1}, {'(', 1}, {')', 1}, {'.', 1}, {'_', 1},
               {' ', -1}, {'!', -1}, {'"', -1}};
  for (const glyph_case& c : cases) EXPECT_EQ(draw_screen_char(10, 10, static_cast<uint8_t>(c.c), 5), c.result) << c.c;
  // 0xC1 is 193, and 193 - 128 = 65, the code for 'A'.
  EXPECT_EQ(draw_screen_char(10, 10, 0xC1, 5), 1) << "taken modulo 128";

  std::memset(double_buffer, 0, SCREEN_BYTES);
  draw_screen_char(0, 0, '.', 40);
  EXPECT_EQ(at(1, 4), 44) << "row 4 in colour + 4";
  EXPECT_EQ(at(0, 4), 0);

  std::memset(double_buffer, 0, SCREEN_BYTES);
  // These positions put the text across each edge of the screen. The last column and the last row
  // must stay clear, hence the limits of 318 and 198.
  for (int x : {-3, 316, 317})
    for (int y : {-3, 195, 196}) draw_screen_text(x, y, "WW", 40);
  for (int y = 0; y < SCREEN_H; y++)
    for (int x = 0; x < SCREEN_W; x++)
      if (at(x, y)) {
        EXPECT_LE(x, 318);
        EXPECT_LE(y, 198);
      }
  EXPECT_NE(at(0, 0), 0) << "the W at -3 shows its last column";

  std::memset(double_buffer, 0, SCREEN_BYTES);
  // Each cell is 5 wide, so two of them start at 100 - 10 = 90. The first column of the glyph is
  // blank, which is why the first lit pixel is at 91.
  draw_screen_right(100, 50, "II", 40);  // I is .###: columns 91..93, 96..98
  EXPECT_EQ(at(91, 50), 40);
  EXPECT_EQ(at(98, 50), 40);
  EXPECT_EQ(at(99, 50), 0);
  std::memset(double_buffer, 0, SCREEN_BYTES);
  draw_screen_centred(100, 50, "III", 40);  // from 100 - 15 / 2 = 93
  EXPECT_EQ(at(94, 50), 40);
  EXPECT_EQ(at(93, 50), 0);
}

TEST_F(toolkit_test, gradients_and_selection_bars) {
  set_gradient(30, 63, 26, 0);
  // The last of the five entries is the full colour and the earlier ones are darker steps toward
  // it.
  const int want[5][3] = {{24, 10, 0}, {33, 14, 0}, {43, 18, 0}, {53, 22, 0}, {63, 26, 0}};
  for (int i = 0; i < 5; i++) {
    uint8_t r, g, b;
    read_palette_entry(30 + i, r, g, b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>(want[i], want[i] + 3)) << i;
  }
  std::memset(double_buffer, 0, SCREEN_BYTES);
  double_buffer[10 * SCREEN_W + 10] = 7;
  // The box covers x 8 to 11 and y 9 to 11. Only pixels that are 0 are filled, so this can run
  // after the text is drawn and still appear behind it.
  fill_behind(8, 9, 4, 3, 30);
  EXPECT_EQ(at(10, 10), 7) << "drawn pixels stay";
  EXPECT_EQ(at(8, 9), 30);
  EXPECT_EQ(at(11, 11), 30);
  EXPECT_EQ(at(12, 11), 0);
  EXPECT_EQ(at(8, 12), 0);
  fill_behind(-5, -5, 400, 300, 31);  // clipped, not wrapped
  EXPECT_EQ(at(319, 199), 31);
}

TEST_F(toolkit_test, pointer_shapes_and_mouse_pixels) {
  std::vector<uint8_t> target(SCREEN_BYTES, 0);
  draw_pointer(target.data(), 100, 100, 0);
  EXPECT_EQ(target[100 * SCREEN_W + 95], POINTER_COLOUR) << "the bar's left end";
  EXPECT_EQ(target[97 * SCREEN_W + 96], 0);
  draw_pointer(target.data(), 100, 100, 1);
  EXPECT_EQ(target[97 * SCREEN_W + 96], POINTER_COLOUR) << "the circle";
  std::vector<uint8_t> edge(SCREEN_BYTES, 0);
  draw_pointer(edge.data(), 319, 199, 1);
  draw_pointer(edge.data(), 0, 0, 1);
  EXPECT_EQ(edge[199 * SCREEN_W + 315], 0) << "row 199 is left alone";
  EXPECT_EQ(edge[0 * SCREEN_W + 0], POINTER_COLOUR);

  // The driver counts x in half pixels, so 160 on the screen is 320 there, while y is the same in
  // both. The values of x include both edges and their neighbours.
  for (int x : {0, 1, 160, 318, 319}) {
    plat::mouse_x = 2 * x;  // where a script's "mouse X Y" puts the driver
    plat::mouse_y = 199 - x % 200;
    mouse_reader r;
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, 199 - x % 200);
  }
}

TEST_F(toolkit_test, message_box_answers) {
  // "Hello\n": 70 wide, 29 high around the centre: bottom row 114.
  struct box_case {
    int buttons;
    std::vector<tf_test::input_frame> input;
    int answer;
  } cases[] = {
      {BOX_BUTTONS_YES_NO, {{tap(O)}, {tap(Y)}}, BOX_YES},
      {BOX_BUTTONS_YES_NO, {{tap(N)}}, BOX_NO},
      {BOX_BUTTONS_YES_NO, {{tap(ESC)}}, BOX_CANCELLED},
      {BOX_BUTTONS_OK, {{tap(Y)}, {tap(N)}, {tap(O)}}, BOX_OK},
      {0, {{tap(Y)}, {tap(O)}, {tap(ESC)}}, BOX_CANCELLED},
      {BOX_BUTTONS_YES_NO, {{{}, 145, 106, 0}, {{}, 145, 106, 1}, {{}, 145, 106, 0}}, BOX_YES},
      {BOX_BUTTONS_YES_NO, {{{}, 177, 106, 1}, {{}, 177, 106, 0}}, BOX_NO},
      {BOX_BUTTONS_YES_NO, {{{}, 160, 106, 1}, {{}, 160, 106, 0}, {tap(ESC)}}, BOX_CANCELLED},
      {BOX_BUTTONS_OK, {{{}, 160, 106, 1}, {{}, 160, 106, 0}}, BOX_OK},
      {BOX_BUTTONS_OK, {{{}, 160, 100, 1}, {{}, 160, 100, 0}, {{}, 160, 100, 2}, {{}, 160, 100, 0}},
       BOX_CANCELLED},
      {0, {{{}, 160, 106, 1}, {{}, 160, 106, 0}, {{}, 160, 106, 2}, {{}, 160, 106, 0}}, BOX_CANCELLED},
  };
  // Keys, mouse buttons and the frame count are put back for each case, so a key left down by one
  // cannot answer the next.
  for (const box_case& c : cases) {
    frames.assign(c.input.begin(), c.input.end());
    frames_run = 0;
    plat::mouse_buttons = 0;
    std::memset(key_down, 0, sizeof key_down);
    std::memset(double_buffer, 7, SCREEN_BYTES);
    EXPECT_EQ(message_box("Hello\n", c.buttons), c.answer) << "case " << (&c - cases);
    // The answer alone is not enough, because running out of input closes the window and also
    // gives BOX_CANCELLED. An exact frame count shows that the last queued input ended the box.
    EXPECT_EQ(static_cast<size_t>(frames_run), c.input.size()) << "answered on the last input, case " << (&c - cases);
  }
  // The frame, from outside in 197, 201, 199, 197, and the cleared inside.
  EXPECT_EQ(at(124, 100), 7);
  EXPECT_EQ(at(125, 100), 197);
  EXPECT_EQ(at(126, 100), 201);
  EXPECT_EQ(at(127, 100), 199);
  EXPECT_EQ(at(128, 100), 197);
  EXPECT_EQ(at(129, 100), 0);
  EXPECT_EQ(at(160, 86), 197) << "top";
  EXPECT_EQ(at(160, 114), 197) << "bottom";
  EXPECT_EQ(at(160, 115), 7);

  frames.clear();
  EXPECT_EQ(message_box("Closed\n", BOX_BUTTONS_YES_NO), BOX_CANCELLED) << "the window closed";
}

TEST_F(toolkit_test, message_box_sizes_by_its_ended_lines) {
  frames.assign({{tap(ESC)}});
  std::memset(double_buffer, 7, SCREEN_BYTES);
  // Only text closed by a newline counts as a line, so "unended" adds no height and must not be
  // drawn.
  message_box("One\nunended", 0);
  // One counted line: the same height as "Hello\n", and no text for the rest.
  EXPECT_EQ(at(160, 86), 197);
  EXPECT_EQ(at(160, 114), 197);
  for (int y = 98; y < 110; y++)
    for (int x = 129; x < 192; x++) EXPECT_EQ(at(x, y), 0) << x << "," << y;

  frames.assign({{tap(ESC)}});
  std::memset(double_buffer, 7, SCREEN_BYTES);
  // Eighty letters would need a box wider than the screen, so this checks the limit on its width.
  message_box((std::string(80, 'W') + "\n").c_str(), 0);
  EXPECT_EQ(at(4, 100), 197) << "a wide box is held at 4 .. 315";
  EXPECT_EQ(at(315, 100), 197);
  EXPECT_EQ(at(3, 100), 7);
}
}  // namespace
