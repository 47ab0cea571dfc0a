/*
 * Checks how the console registers commands, runs a line and runs files of lines. The test
 * commands record the lines they receive in a shared list, so a test can compare what ran, and in
 * what order, with the rows the console printed. A small exec command lets one file start another,
 * which is how the tests reach the guards against files that run themselves or nest too deep.
 */
#include <cstring>
#include <string>
#include <vector>

#include "console_test_util.h"

namespace {
// Lines the `note` command received, in order.
std::vector<std::string> noted;
int note_cmd(console_type*, const char* line) {
  noted.push_back(line);
  return 1;
}
int two_cmd(console_type*, const char*) { return 2; }
// Only the low byte survives: 0x1ff becomes 0xff, which is -1 when signed.
int wide_cmd(console_type*, const char*) { return 0x1ff; }  // reported as a signed byte

// Drops the result of exec_file, so a refused or missing file does not make the line that asked
// for it fail.
int exec_cmd(console_type* con, const char* line) {
  char name[256];
  if (get_arg(line, name, 1) == 1) exec_file(con, name);
  return 1;
}

class registry_test : public scratch_dir_test {
 protected:
  console_type con;
  // The base class goes first, to enter the scratch directory and reset the settings. The recorded
  // lines are global and would otherwise carry over from the test before.
  void SetUp() override {
    scratch_dir_test::SetUp();
    noted.clear();
    // Registration messages overwrite the current row, so a fresh one is started to keep the
    // constructor's line.
    con.print("\t", 0);
    register_cmd(&con, note_cmd, "note");
    register_cmd(&con, exec_cmd, "exec");
  }
};

TEST_F(registry_test, holds_256_commands_and_refuses_the_257th) {
  // Starts from the current count because the fixture has already taken some of the places; the
  // last name is therefore c255.
  for (int i = con.command_count; i < MAX_CMD_NUM; i++)
    ASSERT_EQ(register_cmd(&con, note_cmd, ("c" + std::to_string(i)).c_str()), 1);
  const int row = con.text_len / 40;
  // Registration lines overwrite one another on one row.
  EXPECT_EQ(text_row(con, row), "  Cmd 'c255' registered");
  EXPECT_EQ(register_cmd(&con, note_cmd, "extra"), -1);
  EXPECT_EQ(con.command_count, MAX_CMD_NUM);
  EXPECT_EQ(joined_rows(con, row + 1, 2), "  Register_cmd 'extra' failed, MAX_CMD_NUM hit");
  EXPECT_TRUE(row_highlighted(con, row + 1));
  // The last command that fitted must still be found after the refusal.
  EXPECT_EQ(run_line(con, "c255 x"), rows{});
  EXPECT_EQ(noted, (std::vector<std::string>{"c255 x"}));
}

TEST_F(registry_test, exec_passes_the_whole_line_and_returns_the_result_as_a_signed_byte) {
  register_cmd(&con, two_cmd, "two");
  register_cmd(&con, wide_cmd, "wide");
  // Leading spaces are skipped to find the command's name, but the command receives the line as
  // typed, spaces and quotes included.
  EXPECT_EQ(exec(&con, "  note  a \"b c\""), 1);
  EXPECT_EQ(noted, (std::vector<std::string>{"  note  a \"b c\""}));
  EXPECT_EQ(exec(&con, "two"), 2);
  EXPECT_EQ(exec(&con, "wide"), -1);
}

TEST_F(registry_test, blank_empty_and_unknown_lines) {
  settings.log_file = 1;
  const int len = con.text_len;
  // This follows get_arg: a line of spaces has no first word and fails, while an empty line has an
  // empty one and counts as done. Neither prints anything.
  EXPECT_EQ(exec(&con, "    "), -1);
  EXPECT_EQ(exec(&con, ""), 1);
  EXPECT_EQ(con.text_len, len);
  EXPECT_EQ(run_line(con, "Verbose"), rows{"  Command 'Verbose' not recognized"});
  EXPECT_TRUE(row_highlighted(con, con.text_len / 40));
  // Command names are case-sensitive, so "Verbose" did not switch the mode.
  EXPECT_EQ(con.verbose, -1);
  // The empty line is logged as executed; the line of spaces is not.
  EXPECT_EQ(file_lines("errors.txt"),
            (rows{"", "Verbose", "\tCommand 'Verbose' not recognized"}));
}

TEST_F(registry_test, built_ins) {
  // Both switches start off, and each call flips them; further words are ignored.
  EXPECT_EQ(run_line(con, "verbose"), rows{"  Verbose mode is now ON"});
  EXPECT_EQ(run_line(con, "verbose extra words"), rows{"  Verbose mode is now OFF"});
  EXPECT_EQ(run_line(con, "const_update"), rows{"  Display is now constantly updating..."});
  EXPECT_EQ(run_line(con, "const_update"), rows{"  Display is now NOT constantly updating"});
  EXPECT_EQ(run_line(con, "fiesta"), (rows{"  FIESTA!!!", "  FIESTA!!!", "  FIESTA!!!", "  FIESTA!!!"}));
  // Lists the registered commands in the order they were added; the built-in ones do not appear.
  EXPECT_EQ(run_line(con, "cmds"), (rows{"  The following commands are registered:", "", "  - note", "  - exec"}));
  // Filled with a non-zero value so that the clearing done by exit can be seen. That buffer is
  // what the screen gets back when the console closes.
  std::memset(con.saved_screen, 7, 64000);
  EXPECT_EQ(exec(&con, "exit"), 2);
  for (int i = 0; i < 64000; i++) ASSERT_EQ(con.saved_screen[i], 0);
}

TEST_F(registry_test, exec_echo_shows_the_line_in_verbose_mode) {
  const int first = con.text_len / 40 + 1;
  // The command runs in either mode; verbose only decides whether its line is shown first.
  exec_echo(&con, "note quiet");
  EXPECT_EQ(rows_since(con, first), rows{});
  con.verbose = 1;
  exec_echo(&con, "note loud");
  EXPECT_EQ(rows_since(con, first), rows{"  note loud"});
  EXPECT_EQ(noted, (std::vector<std::string>{"note quiet", "note loud"}));
}

TEST_F(registry_test, command_file_lines_show_and_run_one_by_one) {
  // Mixes both kinds of line end, a blank line, an unknown command and an unfinished last line;
  // none of them may stop the file.
  write_file("f.cfg", "note a\r\n\r\nnope\nexit\nnote last");
  const int first = con.text_len / 40 + 1;
  EXPECT_EQ(exec_file(&con, "f.cfg"), 1);
  EXPECT_EQ(rows_since(con, first),
            (rows{"  Executing cfg file: f.cfg", "  note a", "", "  nope", "  Command 'nope' not recognized",
                  "  exit", "  note last"}));
  // exit in a file does not stop it; the last line needs no line feed.
  EXPECT_EQ(noted, (std::vector<std::string>{"note a", "note last"}));
}

TEST_F(registry_test, command_file_line_rules) {
  // 254 characters is the longest line a command file can pass on whole. One more character, 'X'
  // in the first case, is swallowed at the split.
  const std::string a254 = "note " + std::string(249, 'a');  // 254 characters
  // The contents are strings with explicit lengths where they hold a zero byte, as a plain literal
  // would end there.
  struct file_case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      // The 255th character is lost and the rest is a line of its own.
      {a254 + "Xnote rest\n", {a254, "note rest"}},
      {a254 + "\nnote next\n", {a254, "note next"}},
      {a254 + "\r\nnote next\n", {a254, "note next"}},
      {a254, {a254}},
      // A zero byte ends its line; only at the start of a line does it end the file.
      {std::string("note a\nnote b\0note c\n", 21), {"note a", "note b", "note c"}},
      {a254 + std::string("\0note next\n", 11), {a254, "note next"}},
      {std::string("note a\n\0note c\n", 15), {"note a"}},
      {"", {}},
  };
  // A line of exactly 254 characters must not produce an extra empty or stray command, whether it
  // ends in a line feed, both DOS characters, a zero byte or the end of the file.
  for (const file_case& c : cases) {
    noted.clear();
    write_file("lines.cfg", c.bytes);
    const int first = con.text_len / 40 + 1;
    EXPECT_EQ(exec_file(&con, "lines.cfg"), 1);
    EXPECT_EQ(noted, c.lines) << "file of " << c.bytes.size() << " bytes";
    if (c.bytes.empty()) {
      EXPECT_EQ(rows_since(con, first), rows{"  Executing cfg file: lines.cfg"});
    }
  }
}

TEST_F(registry_test, a_missing_file_is_reported_highlighted) {
  EXPECT_EQ(exec_file(&con, "none.cfg"), -1);
  const int row = con.text_len / 40;
  EXPECT_EQ(text_row(con, row), "  Error opening file: none.cfg");
  EXPECT_TRUE(row_highlighted(con, row));
}

TEST_F(registry_test, a_file_that_runs_itself_is_stopped_and_the_rest_goes_on) {
  write_file("self.cfg", "note before\nexec self.cfg\nnote after\n");
  write_file("a.cfg", "exec b.cfg\nnote a done\n");
  // b.cfg asks for a.cfg twice while a.cfg is still waiting for it. Both are refused, then b.cfg
  // finishes, and only then a.cfg.
  write_file("b.cfg", "exec a.cfg\nexec a.cfg\nnote b done\n");
  EXPECT_EQ(exec_file(&con, "self.cfg"), 1);
  EXPECT_EQ(noted, (std::vector<std::string>{"note before", "note after"}));
  const int row = last_row_starting(con, "  Command file already");
  EXPECT_EQ(joined_rows(con, row, 2), "  Command file already running, not executing: self.cfg");
  EXPECT_TRUE(row_highlighted(con, row));

  noted.clear();
  EXPECT_EQ(exec_file(&con, "a.cfg"), 1);
  EXPECT_EQ(noted, (std::vector<std::string>{"note b done", "note a done"}));
  // Once the files have finished they can run again.
  noted.clear();
  // A name left marked as running after its file ended would leave the list empty here.
  EXPECT_EQ(exec_file(&con, "self.cfg"), 1);
  EXPECT_EQ(noted.size(), 2u);
}

TEST_F(registry_test, nesting_stops_at_the_depth_limit) {
  // Each file starts the next, and there are more files than levels, so the chain ends at the
  // limit and not at a missing file.
  for (int i = 0; i < MAX_EXEC_DEPTH + 4; i++)
    write_file("f" + std::to_string(i) + ".cfg", "note " + std::to_string(i) + "\nexec f" + std::to_string(i + 1) + ".cfg\n");
  EXPECT_EQ(exec_file(&con, "f0.cfg"), 1);
  ASSERT_EQ(noted.size(), static_cast<size_t>(MAX_EXEC_DEPTH));
  EXPECT_EQ(noted.back(), "note " + std::to_string(MAX_EXEC_DEPTH - 1));
  // The message wraps, so it began one row above the cursor. f0 to f(MAX_EXEC_DEPTH - 1) ran; the
  // next one is the file it names.
  const int row = con.text_len / 40 - 1;
  EXPECT_EQ(joined_rows(con, row, 2),
            "  Command files nested too deep, not executing: f" + std::to_string(MAX_EXEC_DEPTH) + ".cfg");
  EXPECT_TRUE(row_highlighted(con, row));

  // A second name for a running file gets one more level, no more.
  noted.clear();
  // Running files are compared by name as written. "./loop.cfg" differs from "loop.cfg" and runs
  // once, but then its own line repeats a running name and is refused.
  write_file("loop.cfg", "note loop\nexec ./loop.cfg\n");
  EXPECT_EQ(exec_file(&con, "loop.cfg"), 1);
  EXPECT_EQ(noted, (std::vector<std::string>{"note loop", "note loop"}));
}
}  // namespace
