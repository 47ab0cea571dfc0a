/*
 * Drives the platform layer in-process, then starts the game itself in the last test. Keyboard
 * bytes and host key events both end up in the global key_down array, retrace waits move the
 * clocks on, and script text becomes a list of script_op values. The key array, palette, clocks
 * and retrace hook outlive a single test, so clock checks compare against a start value and the
 * hook is removed after use.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/key_names.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/script.h"
#include "support/png_reader.h"
#include "support/run_game.h"

namespace {

// The low seven bits of a byte pick the key and bit 7 means release: 30 sets key_down[30], and 30
// | 0x80 = 158 clears it. Readers may clear an entry themselves, so a repeat is not filtered out.
TEST(Keyboard, MakeAndBreakCodes) {
  keyboard_install();
  keyboard_byte(30);
  EXPECT_EQ(key_down[30], 1);
  key_down[30] = 0;  // a consumer took the press
  keyboard_byte(30);  // the keyboard's own repeat
  EXPECT_EQ(key_down[30], 1) << "a repeated make code sets the key again";
  keyboard_byte(30 | 0x80);
  EXPECT_EQ(key_down[30], 0);
  // A press and release between two reads leaves nothing behind.
  keyboard_byte(31);
  keyboard_byte(31 | 0x80);
  EXPECT_EQ(key_down[31], 0);
}

TEST(Keyboard, GreyKeysLandOnTheirKeypadTwins) {
  keyboard_install();
  key_down[96] = 1;
  keyboard_byte(0xE0);  // the prefix counts as the break code of 96
  EXPECT_EQ(key_down[96], 0);
  // The prefix leaves no mark on the byte after it, so 0xE0 72 and a bare 72 reach the same entry,
  // and the two keys cannot be held independently.
  keyboard_byte(0xE0);
  keyboard_byte(72);  // grey Up
  EXPECT_EQ(key_down[72], 1);
  keyboard_byte(72 | 0x80);  // keypad 8 released
  EXPECT_EQ(key_down[72], 0) << "either twin releases the shared entry";
  keyboard_byte(80);  // keypad 2
  keyboard_byte(0xE0);
  keyboard_byte(80 | 0x80);  // grey Down released
  EXPECT_EQ(key_down[80], 0);
}

// The window losing the keyboard lets go of what the host keyboard held,
// and only that: a key a computer player holds stays down.
TEST(Keyboard, LosingFocusLetsGoOfEveryHeldKey) {
  keyboard_install();
  plat::host_key(30, false, true);  // A
  plat::host_key(72, true, true);   // grey Up
  plat::host_key(31, false, true);  // S, let go again
  plat::host_key(31, false, false);
  // Written straight into the array and not through host_key, so it does not count as held by the
  // host.
  key_down[57] = 1;
  plat::host_focus_lost();
  EXPECT_EQ(key_down[30], 0);
  EXPECT_EQ(key_down[72], 0);
  EXPECT_EQ(key_down[57], 1);
  key_down[57] = 0;
  plat::host_key(30, false, false);  // its late release changes nothing
  EXPECT_EQ(key_down[30], 0);
  plat::host_key(30, false, true);
  EXPECT_EQ(key_down[30], 1) << "pressed again after coming back";
  plat::host_key(30, false, false);
}

TEST(Display, PaletteWriteRecoloursWhatIsShown) {
  auto dir = tf_test::make_temp_dir("palette");
  // Every pixel shows entry 7 except the first, which shows entry 8 and serves as the control for
  // the recolouring.
  std::memset(graphics_screen(), 7, SCREEN_BYTES);
  graphics_screen()[0] = 8;
  write_palette_entry(7, 63, 0, 0);
  write_palette_entry(8, 0, 0, 0);
  std::string before = (dir / "before.png").string(), after = (dir / "after.png").string();
  ASSERT_EQ(snapshot_png(before), 1);
  write_palette_entry(7, 0, 0, 63);  // no redraw of the screen
  ASSERT_EQ(snapshot_png(after), 1);
  int w = 0, h = 0;
  auto a = tf_test::read_png_rgb(before, w, h);
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 200);
  auto b = tf_test::read_png_rgb(after, w, h);
  // Three bytes per pixel, row 100, column 50: 3 * 32050 = 96150 is the red byte, and two further
  // on is blue.
  const size_t px = 3 * (100 * 320 + 50);
  EXPECT_EQ(a[px], 255);
  EXPECT_EQ(a[px + 2], 0);
  EXPECT_EQ(b[px], 0);
  EXPECT_EQ(b[px + 2], 255);
  EXPECT_EQ(b[0], 0) << "other entries keep their colour";
  std::filesystem::remove_all(dir);
}

TEST(Display, PaletteComponentsAreSixBits) {
  // The index becomes 300 - 256 = 44; of the components, 69 keeps its low six bits as 5, 70 as 6
  // and 255 as 63.
  write_palette_entry(300, 64 + 5, 70, 255);  // index and components wrap like the adapter's
  uint8_t r, g, b;
  read_palette_entry(44, r, g, b);
  EXPECT_EQ(r, 5);
  EXPECT_EQ(g, 6);
  EXPECT_EQ(b, 63);
}

TEST(Time, ClockRuns91UnitsASecondInStepsOf5) {
  const int32_t start = game_clock();
  const uint32_t timer_start = timer_count();
  int32_t last = start;
  for (int i = 0; i < 700; i++) {  // ten seconds of retraces
    wait_retrace();
    int32_t now = game_clock();
    EXPECT_EQ(now % 5, 0);
    // Steps come 91 / 5 = 18.2 times a second and retraces 70 times, so one wait can span at most
    // one step.
    EXPECT_TRUE(now == last || now == last + 5);
    last = now;
  }
  // Ten seconds at 91 units give 910; the start may fall anywhere within a step, so one step
  // either way is allowed.
  EXPECT_NEAR(last - start, 910, 5);
  EXPECT_NEAR(static_cast<double>(timer_count() - timer_start), 10.0 * PIT_HZ, PIT_HZ / 100.0);
}

// A script steps once per boundary: two in one wait would press and let go
// of a tapped key before the waiting loop looks.
TEST(Time, EachRetraceWaitPassesOneBoundary) {
  static int passed = 0;
  set_retrace_hook([](uint64_t) { passed++; });
  for (int i = 0; i < 140; i++) {
    passed = 0;
    wait_retrace();
    ASSERT_EQ(passed, 1) << "wait " << i;
  }
  // Unset, so that waits in later tests no longer call it.
  set_retrace_hook(nullptr);
}

TEST(Time, RetraceWaitPollsAndLandsOnTheRetrace) {
  static int polls = 0;
  polls = 0;
  wait_retrace([] { polls++; });
  EXPECT_GT(polls, 0) << "the wait stirs once per poll";
  EXPECT_TRUE(retrace_active());
}

TEST(KeyNames, TableAndLookups) {
  EXPECT_STREQ(key_name(1), "Esc");
  EXPECT_STREQ(key_name(41), "");
  EXPECT_STREQ(key_name(59), "");
  EXPECT_STREQ(key_name(83), "Del");
  EXPECT_STREQ(key_name(57), "Space");
  // Lookup ignores case and also knows keys whose table name is empty: 41 and 59 have no name
  // above, yet GRAVE and f1 find them.
  EXPECT_EQ(key_by_name("enter"), 28);
  EXPECT_EQ(key_by_name("GRAVE"), 41);
  EXPECT_EQ(key_by_name("f1"), 59);
  EXPECT_EQ(key_by_name("Caps Lock"), 58);
  EXPECT_EQ(key_by_name("nope"), -1);
  EXPECT_EQ(key_char(41, true), '~');
  EXPECT_EQ(key_char(41, false), 0);
  EXPECT_EQ(key_char(40, true), '"');
  EXPECT_EQ(key_char(74, true), '-');
}

TEST(Script, ParsesAndExpands) {
  std::vector<script_op> ops;
  std::string err;
  // The comment line yields no op and the seven commands expand to sixteen. A capital wraps its
  // key in Shift: 54 goes down before 48 and comes up only after 48 has been seen and let go.
  ASSERT_TRUE(parse_script("# start\nwait 3\ntap Esc\ntype aB\nmouse 10 20\nbutton 1\nsnapshot x.png\nquit\n",
                           "s.txt", ops, err))
      << err;
  // A tapped or typed key is let go once the game has seen it, then a
  // retrace passes.
  std::vector<std::pair<script_op::kind_type, int>> want = {
      {script_op::WAIT, 3},          {script_op::PRESS, 1},   {script_op::RELEASE_SEEN, 1},
      {script_op::WAIT, 1},          {script_op::PRESS, 30},  {script_op::RELEASE_SEEN, 30},
      {script_op::WAIT, 1},          {script_op::PRESS, 54},  {script_op::PRESS, 48},
      {script_op::RELEASE_SEEN, 48}, {script_op::RELEASE, 54}, {script_op::WAIT, 1},
      {script_op::MOUSE, 10},        {script_op::BUTTON, 1},  {script_op::SNAPSHOT, 0},
      {script_op::QUIT, 0}};
  ASSERT_EQ(ops.size(), want.size());
  for (size_t i = 0; i < ops.size(); i++) {
    EXPECT_EQ(ops[i].kind, want[i].first) << "op " << i;
    EXPECT_EQ(ops[i].a, want[i].second) << "op " << i;
  }
  EXPECT_EQ(ops[14].path, "x.png");
  ops.clear();
  // A key name runs to the end of the line, spaces included, and matches without regard to case.
  ASSERT_TRUE(parse_script("press caps lock\nrelease Keypd *\n", "s", ops, err)) << err;
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].a, 58);
  EXPECT_EQ(ops[1].a, 55);
}

// After type and one separating space, the rest of the line is text, so a hash there starts no
// comment. An indent before the command is dropped.
TEST(Script, TypeKeepsHashAndSpaces) {
  std::vector<script_op> ops;
  std::string err;
  ASSERT_TRUE(parse_script("type a #b\n", "s", ops, err)) << err;
  int presses = 0;
  for (auto& op : ops)
    if (op.kind == script_op::PRESS) presses++;
  EXPECT_EQ(presses, 5) << "a, space, right Shift + 3, b";
  ops.clear();
  ASSERT_TRUE(parse_script("  type  x \n", "s", ops, err)) << err;
  presses = 0;
  for (auto& op : ops)
    if (op.kind == script_op::PRESS) presses++;
  EXPECT_EQ(presses, 3) << "a leading and a trailing space are typed too";
}

TEST(Script, FaultsNameFileLineAndProblem) {
  struct fault {
    const char* text;
    const char* message;
  } faults[] = {
      {"wait 1\njump 3\n", "s.txt:2: unknown command 'jump'"},
      {"wait\n", "s.txt:1: 'wait' takes 1 argument"},
      {"wait -2\n", "s.txt:1: bad retrace count '-2'"},
      {"wait 2x\n", "s.txt:1: bad retrace count '2x'"},
      {"\n\npress Hyper\n", "s.txt:3: unknown key 'Hyper'"},
      {"tap 200\n", "s.txt:1: unknown key '200'"},
      {"mouse 320 10\n", "s.txt:1: mouse position must be within 0-319 and 0-199"},
      {"button 4\n", "s.txt:1: button bits must be 0-3"},
      {"snapshot\n", "s.txt:1: 'snapshot' takes 1 argument"},
      {"quit now\n", "s.txt:1: 'quit' takes 0 arguments"},
      {"type\n", "s.txt:1: 'type' needs text"},
      {"mouse_raw 640 0\n", "s.txt:1: mouse_raw position must be within 0-639 and 0-199"},
      {"version\n", "s.txt:1: 'version' needs the build's text"},
      {"date Thu Jan 1\n", "s.txt:1: 'date' needs the 24 characters of a calendar time"},
  };
  for (const fault& f : faults) {
    std::vector<script_op> ops;
    std::string err;
    EXPECT_FALSE(parse_script(f.text, "s.txt", ops, err)) << f.text;
    EXPECT_EQ(err, f.message);
  }
}

TEST(Script, RefusedBeforeTheGameStarts) {
  auto dir = tf_test::make_temp_dir("badscript");
  tf_test::write_file(dir / "s.txt", "wait 2\nfly away\n");
  auto r = tf_test::run_game(dir, "--headless --script s.txt -log_file");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("s.txt:2: unknown command 'fly'"), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(dir / "errors.txt")) << "the game never started";
  std::filesystem::remove_all(dir);
}

}  // namespace
