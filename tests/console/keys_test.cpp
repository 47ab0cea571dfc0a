/*
 * Checks the key command, the table of key names and the rewriting of autoexec.cfg, all through
 * the console's rows, the global settings and the files left on disk. The rewrite tests compare
 * the file with the lines it should keep, followed by a block built from the current key bindings.
 * The failure tests break one stage at a time, from opening and reading to writing and renaming,
 * and expect the message for that stage with the old contents intact.
 */
#include <string>

#include "console/keys.h"
#include "console/settings_file.h"
#include "console_test_util.h"

namespace {
class keys_test : public scratch_dir_test {
 protected:
  console_type con;
};

TEST_F(keys_test, key_command_cases) {
  struct key_case {
    const char* line;
    // 0 is a code the command refuses, so a 0 left afterwards shows that nothing was stored.
    int fire;  // KEY_FIRE afterwards (starts at 0)
    rows shown;
  } cases[] = {
      {"key KEY_FIRE 57", 57, {}},
      {"key KEY_FIRE 313", 57, {}},  // taken modulo 256
      {"key KEY_FIRE -200", 56, {}},
      {"key KEY_FIRE 127", 127, {}},
      {"key KEY_FIRE 0", 0, {"  Scan code not valid"}},
      {"key KEY_FIRE 128", 0, {"  Scan code not valid"}},
      {"key KEY_FIRE 200", 0, {"  Scan code not valid"}},
      {"key KEY_FIRE Space", 0, {"  Scan code not valid"}},
      {"key BOGUS 0", 0, {"  Scan code not valid"}},  // the code is checked first
      {"key key_fire 57", 0, {"  Key not recognized: key_fire"}},
      {"key KEY_FIRE", 0, {"  Usage: key <KEY> <scan code>"}},
      {"key", 0, {"  Usage: key <KEY> <scan code>"}},
  };
  // The number is reduced to a byte first and must then lie in 1 to 127: 313 - 256 = 57 and -200 +
  // 256 = 56 pass, while 128 and 200 do not. A word such as Space is refused with the same message
  // as 0.
  for (const key_case& c : cases) {
    settings.key_bindings[KEY_FIRE] = 0;
    // Messages start on a new row, so the row after the cursor's is where this case's output
    // begins. It has to be worked out before the command runs.
    const int first = con.text_len / 40 + 1;
    // The command returns 1 for refused lines too; only the binding and the printed row tell the
    // cases apart.
    EXPECT_EQ(key_cmd(&con, c.line), 1);
    EXPECT_EQ(settings.key_bindings[KEY_FIRE], c.fire) << c.line;
    EXPECT_EQ(rows_since(con, first), c.shown) << c.line;
    if (!c.shown.empty()) {
      EXPECT_TRUE(row_highlighted(con, first)) << c.line;
    }
  }
  // Every action name binds its own entry, and one code may serve several.
  for (int i = 0; i < NUM_KEYS; i++) {
    key_cmd(&con, (std::string("key ") + key_action_names[i] + " 30").c_str());
    EXPECT_EQ(settings.key_bindings[i], 30) << key_action_names[i];
  }
}

// Codes 0 to 83 are in the table. Codes just outside it, -1 and 84, must give an empty string and
// not a null pointer, since the results are compared as C strings.
TEST(key_names, table_of_84_with_the_unnameable_keys_empty) {
  EXPECT_STREQ(key_name(0), "");
  EXPECT_STREQ(key_name(41), "");
  EXPECT_STREQ(key_name(59), "");
  EXPECT_STREQ(key_name(84), "");
  EXPECT_STREQ(key_name(-1), "");
  const std::pair<int, const char*> named[] = {{1, "Esc"},       {14, "Bksp"},    {28, "Enter"},   {40, "'"},
                                               {42, "LShift"},   {43, "\\"},      {54, "RShift"},  {55, "Keypd *"},
                                               {57, "Space"},    {58, "Caps Lock"}, {60, "F2"},    {68, "F10"},
                                               {70, "Scr Lock"}, {76, "Center"},  {83, "Del"}};
  for (const auto& [code, name] : named) EXPECT_STREQ(key_name(code), name) << code;
  // Together with the checks above this covers the whole table: 0, 41 and 59 are the only codes in
  // it without a name.
  for (int code = 1; code < 84; code++)
    if (code != 41 && code != 59) {
      EXPECT_STRNE(key_name(code), "") << code;
    }
}

class rewrite_test : public keys_test {
 protected:
  // The 22 lines the rewrite appends with the default settings.
  static rows appended(int view_size, int volume) {
    // The order matters, as the tests compare whole files: view size, master volume, CD volume,
    // then the keys in index order. The bindings are read at the time of the call, so a test must
    // change them before it asks for these lines.
    rows r = {"set_view_size " + std::to_string(view_size), "sound set_master_volume " + std::to_string(volume),
              "cd volume 255"};
    for (int i = 0; i < NUM_KEYS; i++)
      r.push_back(std::string("key ") + key_action_names[i] + " " + std::to_string(settings.key_bindings[i]));
    return r;
  }
};

TEST_F(rewrite_test, keeps_other_lines_in_order_and_appends_its_own) {
  // Lines are matched by their words, not their exact text. Extra spaces, leading spaces and
  // trailing words do not save a line the rewrite replaces, and a bare "key" goes too. Plain
  // "sound", "sound init" and "soundx ..." differ in a word and stay, with their own spacing.
  write_file("autoexec.cfg",
             "sound irq 5\r\nrem keep me\r\nkey KEY_FIRE 57\r\nset_view_size 100\r\n"
             "sound set_master_volume 20 extra\r\nsound init\r\ncd volume 100\r\ncd drive  3\r\n"
             "sound\r\nkey KEY_FIRE 12\r\n   \r\n\r\nsoundx set_master_volume 3\r\ncd  volume 1\r\n"
             "  key KEY_UP 80\r\nkey\r\n");
  // The file holds two KEY_FIRE lines, 57 and 12. Both are dropped, and the single new one takes
  // its code from here.
  settings.key_bindings[KEY_FIRE] = 57;
  EXPECT_EQ(rewrite_autoexec(&con, 128, 23), 1);
  rows expected = {"sound irq 5", "rem keep me", "sound init", "cd drive  3", "sound", "   ", "",
                   "soundx set_master_volume 3"};
  for (const std::string& line : appended(128, 23)) expected.push_back(line);
  EXPECT_EQ(file_lines("autoexec.cfg"), expected);
  EXPECT_FALSE(std::filesystem::exists("autoexec.tmp"));
  // DOS line ends, and exactly one KEY_FIRE line.
  const std::string bytes = read_file("autoexec.cfg");
  // file_lines strips the carriage returns, so the line ends have to be checked on the raw bytes.
  EXPECT_EQ(bytes.substr(0, 13), "sound irq 5\r\n");
  EXPECT_NE(bytes.find("\r\nkey KEY_FIRE 57\r\n"), std::string::npos);
  EXPECT_EQ(bytes.find("KEY_FIRE 12"), std::string::npos);
}

TEST_F(rewrite_test, a_file_of_setup_lines_keeps_them_before_the_appended_ones) {
  // The last line has no line end. One must be added before the appended block, or "rem x" would
  // run into set_view_size.
  write_file("autoexec.cfg", "sound irq 7\nrem x");
  EXPECT_EQ(rewrite_autoexec(&con, 64, 30), 1);
  rows expected = {"sound irq 7", "rem x"};
  for (const std::string& line : appended(64, 30)) expected.push_back(line);
  EXPECT_EQ(file_lines("autoexec.cfg"), expected);
  // A second save gives the same file.
  EXPECT_EQ(rewrite_autoexec(&con, 64, 30), 1);
  // The second pass drops the block written by the first and appends it again, so saving
  // repeatedly does not make the file grow.
  EXPECT_EQ(file_lines("autoexec.cfg"), expected);
}

TEST_F(rewrite_test, failures_leave_the_old_file_and_say_why) {
  const int first = con.text_len / 40 + 1;
  // Without an autoexec.cfg to read, the rewrite gives up and creates neither file.
  EXPECT_EQ(rewrite_autoexec(&con, 128, 20), -1);
  EXPECT_EQ(rows_since(con, first), rows{"  ERROR opening autoexec.cfg"});
  EXPECT_FALSE(std::filesystem::exists("autoexec.tmp"));
  EXPECT_FALSE(std::filesystem::exists("autoexec.cfg"));

  write_file("autoexec.cfg", "rem old\n");
  // A folder under the temporary name cannot be opened for writing, so the rewrite fails before
  // the old file is touched.
  std::filesystem::create_directory("autoexec.tmp");
  const int second = con.text_len / 40 + 1;
  EXPECT_EQ(rewrite_autoexec(&con, 128, 20), -1);
  EXPECT_EQ(rows_since(con, second), rows{"  ERROR opening autoexec.tmp"});
  EXPECT_TRUE(row_highlighted(con, second));
  EXPECT_EQ(read_file("autoexec.cfg"), "rem old\n");
}

TEST_F(rewrite_test, a_failed_write_or_rename_keeps_the_old_file_and_no_temporary_one) {
  struct failure_case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*arrange)();
    const char* message;
  } cases[] = {
      // A full disk: the temporary file's writes go nowhere.
      {"full", [] { std::filesystem::create_symlink("/dev/full", "autoexec.tmp"); }, "  ERROR writing autoexec.tmp"},
      {"rename", [] { settings_rename = [](const char*, const char*) { return -1; }; },
       "  ERROR renaming autoexec.tmp to autoexec.cfg"},
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file("autoexec.cfg", "rem old\r\n");
    // /dev/full can be opened, but writing to it reports a full disk. With so little text the
    // error may only appear when the buffer is flushed or the file closed.
    c.arrange();
    const int first = con.text_len / 40 + 1;
    EXPECT_EQ(rewrite_autoexec(&con, 128, 20), -1);
    // The rename message is 45 characters with its indent and wraps at column 40, so two rows are
    // joined.
    EXPECT_EQ(joined_rows(con, first, 2), c.message);
    EXPECT_TRUE(row_highlighted(con, first));
    EXPECT_EQ(read_file("autoexec.cfg"), "rem old\r\n");
    // symlink_status looks at the link itself and not at /dev/full behind it, so a link left in
    // place counts as a leftover.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("autoexec.tmp")));
    // The hook is global and outlives this test, so the real rename has to go back before anything
    // else saves.
    settings_rename = std::rename;
  }
}

TEST_F(rewrite_test, a_file_that_cannot_be_read_whole_is_not_rewritten) {
  // A folder of that name opens but does not read.
  std::filesystem::create_directory("autoexec.cfg");
  const int first = con.text_len / 40 + 1;
  EXPECT_EQ(rewrite_autoexec(&con, 128, 20), -1);
  EXPECT_EQ(rows_since(con, first), rows{"  ERROR reading autoexec.cfg"});
  EXPECT_FALSE(std::filesystem::exists("autoexec.tmp"));
  EXPECT_TRUE(std::filesystem::is_directory("autoexec.cfg"));
}

TEST_F(rewrite_test, long_lines_zero_bytes_and_a_read_only_file_are_copied_byte_for_byte) {
  // Longer than the 255 characters a console line may have: the copy must not cut or split it.
  const std::string long_rem = "rem " + std::string(265, 'x');  // 269 characters
  const std::string kept = long_rem + "\r\n" + std::string("\0sound irq 9\r\n", 14) + "rem after\n" +
                           "rem z\0key KEY_UP 3\r\n" + "rem last";
  write_file("autoexec.cfg", kept + "\r\nkey KEY_FIRE 57\r\n");
  // The rewrite still succeeds, because replacing a file by a rename needs write permission on the
  // folder and not on the old file.
  std::filesystem::permissions("autoexec.cfg", std::filesystem::perms::owner_read);
  EXPECT_EQ(rewrite_autoexec(&con, 128, 20), 1);
  std::string expected = kept + "\r\n";
  for (const std::string& line : appended(128, 20)) expected += line + "\r\n";
  // Compared as raw bytes, since reading by lines would hide a changed line end; "rem after" must
  // keep its bare line feed.
  EXPECT_EQ(read_file("autoexec.cfg"), expected);
}
}  // namespace
