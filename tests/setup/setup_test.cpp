// The setup program's screen, its reading of "autoexec.cfg" and its save.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "console/console_test_util.h"
#include "console/settings_file.h"
#include "platform/platform.h"
#include "setup/setup.h"

namespace {
namespace fs = std::filesystem;

// A cell of the text screen is two bytes, the character and then its attribute, with 80 cells to a
// row. Row 1, column 32 is cell 112, so its character is byte 224. A count that runs past column
// 79 goes on into the next row.
std::string text_at(int row, int col, int count) {
  std::string s;
  for (int c = col; c < col + count; c++) s += static_cast<char>(text_screen()[2 * (row * 80 + c)]);
  return s;
}

uint8_t attr_at(int row, int col) { return text_screen()[2 * (row * 80 + col) + 1]; }

class setup_test : public scratch_dir_test {
 protected:
  void SetUp() override {
    scratch_dir_test::SetUp();
    // The state is one global shared by the tests, so it goes back to its defaults before the
    // screen is drawn afresh.
    setup = setup_state{};
    setup_draw_screen();
  }
  void TearDown() override {
    // One test swaps this hook for a rename that fails. Restoring it here covers a test that ends
    // early, before its own restore.
    settings_rename = std::rename;
    scratch_dir_test::TearDown();
  }
};

TEST_F(setup_test, the_screen_shows_title_menu_and_labels_in_white_on_blue) {
  struct place {
    int row, col;
    const char* text;
  } places[] = {{1, 32, "Tankfall Setup"},
                {4, 4, "1. Attempt to Autodetect Soundblaster"},
                {7, 4, "----------------------------------------"},
                {15, 4, "z. Exit Without Saving"},
                {3, 54, "Current Sound Settings"},
                {5, 52, "SB Type:"},
                {9, 52, "Stereo:"},
                {11, 56, "CD Audio Settings"},
                {14, 52, "CD Drive:"}};
  for (const place& p : places) {
    EXPECT_EQ(text_at(p.row, p.col, static_cast<int>(std::strlen(p.text))), p.text);
    EXPECT_EQ(attr_at(p.row, p.col), ATTR_SCREEN) << p.text;
  }
  EXPECT_EQ(text_screen()[0], 201) << "a double-line frame";
  // Row 24, column 79 is the last cell of the 25 by 80 screen, so the colour must reach the far
  // corner.
  EXPECT_EQ(attr_at(24, 79), ATTR_SCREEN);
}

TEST_F(setup_test, settings_show_in_yellow_where_the_panel_wants_them) {
  // The arrange lambdas capture nothing, which lets them be plain function pointers; they work on
  // the global state. The port shows in hexadecimal and the IRQ in decimal. The CD version holds
  // the major number in the high byte and the minor in the low one: 0x217 gives 2 and 23, shown as
  // 2.23, while 0x209 gives 2.9 without a padding zero and in another colour.
  struct value_case {
    void (*arrange)();
    int row, col;
    const char* text;
    uint8_t attr;
  } cases[] = {
      {[] {}, 6, 61, "   ", ATTR_VALUE},
      {[] { setup.port = 0x220; }, 6, 61, "220  ", ATTR_VALUE},
      {[] {}, 7, 57, "  ", ATTR_VALUE},
      {[] { setup.irq = 10; }, 7, 57, "10  ", ATTR_VALUE},
      {[] { setup.dma = 1; }, 8, 57, "1  ", ATTR_VALUE},
      {[] {}, 9, 60, "Normal  ", ATTR_VALUE},
      {[] { setup.stereo = 1; }, 9, 60, "Reversed", ATTR_VALUE},
      {[] { setup.card_type = "SB Pro"; }, 5, 61, "SB Pro            ", ATTR_VALUE},
      {[] {}, 13, 60, "Not Detected", ATTR_VALUE},
      {[] { setup.cd_version = 0x217; }, 13, 60, "2.23", ATTR_VALUE},
      {[] { setup.cd_version = 0x209; }, 13, 60, "2.9", ATTR_OLD_CD},
      {[] { setup.cd_drive = 3; }, 14, 62, "D", ATTR_VALUE},
      {[] {}, 14, 62, " ", ATTR_VALUE},
  };
  for (const value_case& c : cases) {
    SCOPED_TRACE(c.text);
    // The state is reset for each case but the screen is not redrawn, so the last case also shows
    // that an unset drive wipes the D written just before it.
    setup = setup_state{};
    setup.card_type = "";
    c.arrange();
    setup_show_settings();
    EXPECT_EQ(text_at(c.row, c.col, static_cast<int>(std::strlen(c.text))), c.text);
    EXPECT_EQ(attr_at(c.row, c.col), c.attr);
  }
}

TEST_F(setup_test, messages_highlights_and_menu_steps) {
  setup_message(2, "Hello");
  EXPECT_EQ(text_at(21, 5, 5), "Hello");
  EXPECT_EQ(attr_at(21, 5), ATTR_VALUE);
  // Message line n is screen row 19 + n, and the column is 5 unless one is given. This message
  // starts at column 65, yet the text at column 5 must vanish too.
  setup_message(2, "Right", 65);
  EXPECT_EQ(text_at(21, 5, 5), "     ") << "the line is blanked first";
  EXPECT_EQ(text_at(21, 65, 5), "Right");
  // The last argument is a width, not an end column: 40 cells from column 3 cover columns 3 to 42,
  // and 43 keeps its colour.
  setup_invert(4, 3, 40);
  EXPECT_EQ(attr_at(4, 3), 0xF1);
  EXPECT_EQ(attr_at(4, 42), 0xF1);
  EXPECT_EQ(attr_at(4, 43), ATTR_SCREEN);
  // Steps wrap between items 0 and 11 and jump over 3, 6 and 9. Item 0 sits on screen row 4, so
  // item 3 falls on row 7, the dashed line.
  struct step_case {
    int item, direction, to;
  } steps[] = {{0, -1, 11}, {11, +1, 0}, {2, +1, 4}, {4, -1, 2}, {5, +1, 7}, {8, +1, 10}, {10, -1, 8}};
  for (const step_case& s : steps) EXPECT_EQ(setup_step_item(s.item, s.direction), s.to) << s.item << s.direction;
}

TEST_F(setup_test, reading_the_file_takes_only_complete_sound_and_cd_lines) {
  // A value of -1 means the file did not set it. The drive starts at 3, so an expected 3 means
  // untouched, and "e" gives 4. In the last case "sound irq 9" is the tail of an overlong rem line
  // and the other irq line begins with a zero byte, so neither counts, but the dma line after them
  // is still read.
  struct read_case {
    const char* name;
    std::string file;  // "" = no file
    int irq, dma, port, stereo, drive;
    const char* type;
  } cases[] = {
      {"no file", "", -1, -1, -1, -1, 3, "No Sound"},
      {"a card", "sound irq 5\r\nsound dma 1\nsound addr 220\nsound type \"SB 16\"\nsound stereo_reverse\n", 5, 1,
       0x220, 1, 3, " "},
      {"no sound", "sound type \"No Sound\"\r\n", -1, -1, -1, -1, 3, "No Sound"},
      {"values missing", "sound dma 3\nsound irq\nsound addr\n", -1, 3, -1, -1, 3, "No Sound"},
      {"drive letters", "cd drive e\ncd drive 1\ncd drive\n", -1, -1, -1, -1, 4, "No Sound"},
      {"long and zero", "rem " + std::string(300, 'x') + "sound irq 9\n" + std::string("\0sound irq 7\n", 13) +
                            "sound dma 0\n", -1, 0, -1, -1, 3, "No Sound"},
  };
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.name);
    setup = setup_state{};
    setup.cd_drive = 3;
    fs::remove("autoexec.cfg");
    if (!c.file.empty()) write_file("autoexec.cfg", c.file);
    setup_read_autoexec();
    EXPECT_EQ(setup.irq, c.irq);
    EXPECT_EQ(setup.dma, c.dma);
    EXPECT_EQ(setup.port, c.port);
    EXPECT_EQ(setup.stereo, c.stereo);
    EXPECT_EQ(setup.cd_drive, c.drive);
    EXPECT_EQ(setup.card_type, c.type);
  }
}

TEST_F(setup_test, a_read_only_file_is_read_and_rewritten) {
  write_file("autoexec.cfg", "sound irq 7\r\nrem keep\r\n");
  // Replacing a file by renaming another over it needs write permission on the folder, not on the
  // file, so the save can succeed although this file cannot be opened for writing.
  fs::permissions("autoexec.cfg", fs::perms::owner_read);
  setup_read_autoexec();
  EXPECT_EQ(setup.irq, 7) << "a read-only file does not read as missing";
  // Without this flag the save writes the "No Sound" line in place of the card's settings.
  setup.card_ready = 1;
  setup.irq = 5;
  setup.dma = 1;
  setup.port = 0x220;
  setup.card_type = "SB 16";
  setup.cd_drive = 3;
  EXPECT_EQ(setup_write_autoexec(), 1);
  EXPECT_EQ(read_file("autoexec.cfg"),
            "rem keep\r\nsound irq 5\r\nsound dma 1\r\nsound addr 220\r\nsound type \"SB 16\"\r\nsound init\r\ncd drive D\r\n");
}

TEST_F(setup_test, a_save_replaces_the_sound_and_drive_lines_and_keeps_every_other_byte) {
  // The explicit length 11 keeps the leading zero byte, which would otherwise end the string at
  // once. The kept text also has a "cd volume" line, which must not be taken for a drive line, and
  // a last line ending in a bare line feed.
  const std::string kept = "rem " + std::string(265, 'x') + "\r\n" + std::string("\0rem zero\r\n", 11) +
                           "set_view_size 128\r\ncd volume 90\r\nkey KEY_FIRE 57\n";
  write_file("autoexec.cfg", "sound irq 7\r\n" + kept + "sound set_master_volume 20\r\ncd drive E\r\ncd drive");
  setup.stereo = 1;
  EXPECT_EQ(setup_write_autoexec(), 1) << "without a card installed in this run: no sound";
  EXPECT_EQ(read_file("autoexec.cfg"), kept + "sound type \"No Sound\"\r\n");
  // The second save works on the result of the first, so the "No Sound" line must go as well.
  // Stereo is still 1 from above and now gets its line. Port 0x280 is written as 280 and drive 25
  // as Z.
  setup.card_ready = 1;
  setup.irq = 10;
  setup.dma = 3;
  setup.port = 0x280;
  setup.card_type = "SB Pro";
  setup.cd_drive = 25;
  EXPECT_EQ(setup_write_autoexec(), 1);
  EXPECT_EQ(read_file("autoexec.cfg"), kept +
                                           "sound irq 10\r\nsound dma 3\r\nsound addr 280\r\nsound type \"SB Pro\"\r\n"
                                           "sound stereo_reverse\r\nsound init\r\ncd drive Z\r\n");
  EXPECT_FALSE(fs::exists("autoexec.tmp"));
}

TEST_F(setup_test, a_failed_save_keeps_the_old_file_and_says_why) {
  // Each case breaks a different step of the save. A folder can be opened for reading on Linux but
  // not read, hence "reading" in the second message. /dev/full opens normally and fails when
  // written to.
  struct failure_case {
    const char* name;
    void (*arrange)();
    int line;
    const char* message;
  } cases[] = {
      {"missing", [] { fs::remove("autoexec.cfg"); }, 0, "ERROR opening autoexec.cfg"},
      {"a folder", [] { fs::remove("autoexec.cfg"); fs::create_directory("autoexec.cfg"); }, 0,
       "ERROR reading autoexec.cfg"},
      {"temporary file", [] { fs::create_directories("autoexec.tmp/x"); }, 0, "ERROR opening autoexec.tmp"},
      {"full", [] { fs::create_symlink("/dev/full", "autoexec.tmp"); }, 0, "ERROR writing autoexec.tmp"},
      {"rename", [] { settings_rename = [](const char*, const char*) { return -1; }; }, 1,
       "ERROR renaming autoexec.tmp to autoexec.cfg"},
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("autoexec.cfg");
    fs::remove_all("autoexec.tmp");
    write_file("autoexec.cfg", "sound irq 7\r\n");
    c.arrange();
    // Redrawing clears the message of the case before, so each case has to produce its own.
    setup_draw_screen();
    EXPECT_EQ(setup_write_autoexec(), -1);
    EXPECT_EQ(text_at(19 + c.line, 5, static_cast<int>(std::strlen(c.message))), c.message);
    if (fs::is_regular_file("autoexec.cfg")) {
      EXPECT_EQ(read_file("autoexec.cfg"), "sound irq 7\r\n");
    }
    // That case puts a folder with something in it at the temporary name, and a plain remove
    // cannot delete it. In the other cases the name must be free again; symlink_status looks at
    // the link itself, not at its target.
    if (std::string(c.name) != "temporary file") {
      EXPECT_FALSE(fs::exists(fs::symlink_status("autoexec.tmp")));
    }
    settings_rename = std::rename;
  }
}

}  // namespace
