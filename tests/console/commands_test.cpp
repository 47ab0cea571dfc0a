/*
 * Runs console command lines against a fresh console and compares the rows they show with the
 * settings and counters they change. The fixture registers the whole command table and zeroes the
 * frame and clock globals before each test. Most tests go through `run_line`, which gives back the
 * rows a line produced, so an empty result means the command printed nothing. In the expected rows
 * a message's leading tab appears as two spaces, while the log file keeps the tab itself.
 */
#include <cstring>
#include <set>
#include <string>

#include "console/commands.h"
#include "console_test_util.h"
#include "shell/shell.h"

namespace {
class commands_test : public scratch_dir_test {
 protected:
  console_type con;
  // The base fixture is set up first, then the commands are registered on `con`. The counters are
  // globals that the tests below change, so they must start from zero each time.
  void SetUp() override {
    scratch_dir_test::SetUp();
    register_commands(&con);
    bounce_num = 0;
    frame_count = play_clock_base = modal_start = 0;
  }
};

// Strictly rising numbers also rule out duplicates, while gaps are allowed. `insert().second` is
// false for a name already seen, so two commands cannot share a name.
TEST(command_table, numbers_rise_so_cmds_lists_in_the_fixed_order) {
  std::set<std::string> names;
  for (int i = 0; i < command_table_size; i++) {
    EXPECT_GE(command_table[i].number, 1);
    EXPECT_LE(command_table[i].number, 34);
    if (i > 0) {
      EXPECT_GT(command_table[i].number, command_table[i - 1].number) << command_table[i].name;
    }
    EXPECT_TRUE(names.insert(command_table[i].name).second) << command_table[i].name;
    EXPECT_NE(command_table[i].handler, nullptr);
  }
}

TEST_F(commands_test, registration_begins_a_row_and_cmds_lists_every_command) {
  EXPECT_EQ(text_row(con, 1), "  Console_type constructor running...");
  EXPECT_EQ(text_row(con, 2).rfind("  Cmd '", 0), 0u);  // all registrations share row 2
  // A row is 40 characters wide, so `text_len / 40` is the row being written. It is still 2 after
  // every registration.
  EXPECT_EQ(con.text_len / 40, 2);
  rows expected = {"  The following commands are registered:", ""};
  for (const char* name :
       {"clip_dist", "speed", "obj", "set_view_size", "fps", "view", "yscale", "retrace", "next_tank", "walls", "bomb_view",
        "clouds", "cow_mode", "next_weap", "sound", "reset", "exec", "rem", "set_name", "menu", "bounce_num", "slide",
        "alter_view", "key", "cd", "give", "wire_frame", "ai", "ammo", "plane_view", "movie_len", "log", "intro", "shots"})
    expected.push_back(std::string("  - ") + name);
  // The whole listing is compared, so adding, removing or moving a command means changing this
  // list as well.
  EXPECT_EQ(run_line(con, "cmds"), expected);
}

// Each line runs twice. After the first run the settings must differ from the copy; after the
// second they must equal it byte for byte, so a toggle that disturbs another setting is caught
// too.
TEST_F(commands_test, toggles_name_the_new_state_and_flip_back) {
  struct toggle_case {
    const char* line;
    const char* first;
    const char* second;
  } cases[] = {
      {"retrace", "  Vertical retrace sync now OFF", "  Vertical retrace sync now ON"},
      {"walls bounce", "  Walls are now bouncy", "  Walls are now NOT bouncy"},
      {"clouds", "  Clouds are now NOT being drawn", "  Clouds are now being drawn"},
      {"slide", "  Sliding allowed", "  Sliding not allowed"},
      {"alter_view", "  Outside view changeable", "  Outside view not changeable"},
      {"plane_view", "  Plane bombing view ON", "  Plane bombing view OFF"},
      {"log", "  Log file now ON", "  Log file now OFF"},
      {"shots", "  Screen Shots now ON", "  Screen Shots now OFF"},
  };
  for (const toggle_case& c : cases) {
    const settings_type before = settings;
    EXPECT_EQ(run_line(con, c.line), rows{c.first});
    EXPECT_NE(std::memcmp(&before, &settings, sizeof settings), 0) << c.line;
    EXPECT_EQ(run_line(con, c.line), rows{c.second});
    EXPECT_EQ(std::memcmp(&before, &settings, sizeof settings), 0) << c.line;
  }
  // This flag flips its sign instead of going between 0 and 1: -1 is sync on, 1 is sync off.
  // Testing it for non-zero would always be true.
  EXPECT_EQ(settings.retrace, -1);
  run_line(con, "retrace");
  EXPECT_EQ(settings.retrace, 1);
}

// A missing or unknown argument leaves the settings alone without a message, and so does a blank
// line. Names and arguments are case-sensitive: `walls Bounce` is ignored, while `Retrace` is not
// a known command and is the one line that prints.
TEST_F(commands_test, words_that_do_nothing) {
  for (const char* line : {"walls", "walls Bounce", "rem anything at all", "bounce_num", "log maybe", "shots 1",
                           "Retrace", "  "}) {
    const settings_type before = settings;
    const rows shown = run_line(con, line);
    if (std::string(line) == "Retrace") {
      EXPECT_EQ(shown, rows{"  Command 'Retrace' not recognized"});
    } else {
      EXPECT_EQ(shown, rows{}) << line;
    }
    EXPECT_EQ(std::memcmp(&before, &settings, sizeof settings), 0) << line;
  }
}

// With an argument the state is set, not flipped, so a second `log on` keeps logging on. In the
// file, the `log on` entry comes from that second run, since the first was printed before logging
// began.
TEST_F(commands_test, log_and_shots_on_off) {
  EXPECT_EQ(run_line(con, "log on"), rows{"  Log file now ON"});
  EXPECT_EQ(run_line(con, "log on"), rows{"  Log file now ON"});
  EXPECT_EQ(settings.log_file, 1);
  EXPECT_EQ(run_line(con, "log off"), rows{"  Log file now OFF"});
  EXPECT_EQ(settings.log_file, 0);
  // "on" is printed before logging starts, "off" before it stops.
  EXPECT_EQ(file_lines("errors.txt"), (rows{"log on", "\tLog file now ON", "log off", "\tLog file now OFF"}));
  EXPECT_EQ(run_line(con, "shots on"), rows{"  Screen Shots now ON"});
  EXPECT_EQ(settings.shots, 1);
  EXPECT_EQ(run_line(con, "shots off"), rows{"  Screen Shots now OFF"});
  EXPECT_EQ(settings.shots, 0);
}

// `bounce_num` prints the same message whatever happens to the value: -3 is ignored and leaves 4,
// 0 is accepted, and 2000000000 is cut to 100. `movie_len` raises 0 to 1 and without an argument
// reports the current length.
TEST_F(commands_test, counts) {
  EXPECT_EQ(run_line(con, "bounce_num 4"), rows{"  Max debris bounce num set"});
  EXPECT_EQ(bounce_num, 4);
  EXPECT_EQ(run_line(con, "bounce_num -3"), rows{"  Max debris bounce num set"});
  EXPECT_EQ(bounce_num, 4);
  EXPECT_EQ(run_line(con, "bounce_num 0"), rows{"  Max debris bounce num set"});
  EXPECT_EQ(bounce_num, 0);
  EXPECT_EQ(run_line(con, "bounce_num 2000000000"), rows{"  Max debris bounce num set"});
  EXPECT_EQ(bounce_num, 100) << "a turn cannot wait for ever on a bouncing piece";

  EXPECT_EQ(run_line(con, "movie_len"), rows{"  Movie length is 1"});
  EXPECT_EQ(run_line(con, "movie_len 0"), rows{"  Movie length is now 1"});
  EXPECT_EQ(run_line(con, "movie_len 12"), rows{"  Movie length is now 12"});
  EXPECT_EQ(settings.movie_len, 12);
}

// The figure is frames * 91 / (modal_start - play_clock_base), with 91 clock ticks to a second.
// 819 ticks are 9 s, and 700 / 9 = 77.7 is truncated to 77.
TEST_F(commands_test, fps) {
  EXPECT_EQ(run_line(con, "fps"), rows{});  // nothing counted yet
  frame_count = 700;
  play_clock_base = 91;
  modal_start = 91 + 91 * 9;  // 700 frames in 9 s
  EXPECT_EQ(run_line(con, "fps"), rows{"  Average FPS = 77"});
  // Zero elapsed ticks would mean a division by zero, so nothing is printed.
  modal_start = play_clock_base;  // no time has passed: no figure
  EXPECT_EQ(run_line(con, "fps"), rows{});
  // A negative span is not treated as an error: 700 frames over -10 s give -70.
  modal_start = play_clock_base - 91 * 10;  // a base ahead of the console's opening
  EXPECT_EQ(run_line(con, "fps"), rows{"  Average FPS = -70"});
  frame_count = 2000000000;
  // 2000000000 * 91 / 5 is about 36 billion, which does not fit an int, so no figure is shown.
  modal_start = play_clock_base + 5;  // beyond the int range
  EXPECT_EQ(run_line(con, "fps"), rows{});
  frame_count = 700;
  // Reset clears the counter and both clock values, so the next `fps` starts with neither frames
  // nor elapsed time.
  EXPECT_EQ(run_line(con, "fps reset"), rows{"  FPS counter reset"});
  EXPECT_EQ(frame_count, 0);
  EXPECT_EQ(play_clock_base, 0);
  EXPECT_EQ(modal_start, 0);
  EXPECT_EQ(run_line(con, "fps fast"), rows{"  'FPS fast' not a supported function"});
  EXPECT_TRUE(row_highlighted(con, con.text_len / 40));
}

TEST_F(commands_test, exec_takes_a_quoted_name) {
  write_file("my file.cfg", "retrace\n");
  // The quotes keep the name with its space together as one argument and are left out of the
  // message. The file's line is then echoed and run like a typed one.
  EXPECT_EQ(run_line(con, "exec \"my file.cfg\""),
            (rows{"  Executing cfg file: my file.cfg", "  retrace", "  Vertical retrace sync now OFF"}));
  // The usage line has no tab of its own: it continues the current row.
  con.print("\tx", 0);
  exec(&con, "exec");
  EXPECT_EQ(text_row(con, con.text_len / 40), "  xUsage: exec <filename>");
}
}  // namespace
