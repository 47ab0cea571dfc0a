/*
 * Checks how print lays text into the console's buffer of 40-column rows: what tab, newline and
 * carriage return do, how highlighting is stored, and what happens when the buffer is full.
 * text_len is the index of the next cell to write, so text_len / 40 is the cursor's row. The tests
 * work out exact cell numbers from that, and also check that the view follows the cursor and that
 * prints reach the log.
 */
#include <string>

#include "console_test_util.h"

namespace {
class print_test : public scratch_dir_test {
 protected:
  console_type con;  // row 1 holds the constructor's line
};

TEST_F(print_test, tab_starts_an_indented_row_and_long_text_wraps_at_column_40) {
  EXPECT_EQ(text_row(con, 1), "  Console_type constructor running...");
  con.print("\t", 0);
  con.print(std::string(45, 'x').c_str(), 0);
  EXPECT_EQ(text_row(con, 2), "  " + std::string(38, 'x'));
  EXPECT_EQ(text_row(con, 3), std::string(7, 'x'));
  // The two-space indent leaves 38 cells on row 2, so 7 of the 45 characters move on to row 3.
  EXPECT_EQ(con.text_len, 3 * 40 + 7);
}

TEST_F(print_test, newline_makes_a_prompt_and_the_cursor_stands_after_it) {
  // Each newline starts a row with the prompt mark and a space, so two of them leave an empty
  // prompt on row 2 and the cursor on row 3.
  con.print("\n\n", 0);
  EXPECT_EQ(con.text[2 * 40], PROMPT_MARK);
  EXPECT_EQ(con.text[3 * 40], PROMPT_MARK);
  EXPECT_EQ(con.text[3 * 40 + 1], ' ');
  EXPECT_EQ(con.text_len, 3 * 40 + 2);
}

TEST_F(print_test, carriage_return_overwrites_the_row_unless_verbose) {
  con.print("\t", 0);
  con.print("\rCmd 'alter_view' registered", 0);
  con.print("\rCmd 'fps' registered", 0);
  // Only the start of the row is rewritten; the longer text's tail remains.
  EXPECT_EQ(text_row(con, 2), "  Cmd 'fps' registeredistered");
  // The indent of 2 plus the 20 characters of the shorter text; the leftover tail lies beyond the
  // cursor.
  EXPECT_EQ(con.text_len, 2 * 40 + 22);

  con.verbose = 1;
  con.print("\rCmd 'a' registered", 0);
  con.print("\rCmd 'b' registered", 0);
  EXPECT_EQ(text_row(con, 3), "  Cmd 'a' registered");
  EXPECT_EQ(text_row(con, 4), "  Cmd 'b' registered");
}

TEST_F(print_test, highlight_sets_the_top_bit_of_printed_characters_only) {
  con.print("\tAb", 1);
  EXPECT_EQ(con.text[80], ' ');
  EXPECT_EQ(con.text[81], ' ');
  EXPECT_EQ(con.text[82], 'A' + 128);
  EXPECT_EQ(con.text[83], 'b' + 128);
  con.print("\xC1", 1);  // already has the top bit: wraps round
  EXPECT_EQ(con.text[84], 0x41);
}

TEST_F(print_test, a_full_buffer_drops_its_oldest_ten_rows) {
  // The loop fills rows 2 to 1589, the last of the 1590 that 63600 bytes hold. "  L1589" takes 7
  // cells, so 33 more fill the row exactly.
  for (int i = 2; i < 1590; i++) con.print(("\tL" + std::to_string(i)).c_str(), 0);
  EXPECT_EQ(text_row(con, 1589), "  L1589");
  con.print(std::string(33, 'y').c_str(), 0);
  ASSERT_EQ(con.text_len, 63600);  // exactly full is still kept
  const int top_before = con.top_row;
  con.print("z", 0);
  // Ten rows are 400 cells: 63600 - 400 = 63200, plus the z. What was row 10 is now row 0.
  EXPECT_EQ(con.text_len, 63201);
  EXPECT_EQ(text_row(con, 0), "  L10");
  EXPECT_EQ(text_row(con, 1579), "  L1589" + std::string(33, 'y'));
  EXPECT_EQ(text_row(con, 1580), "z");
  for (int i = 63201; i < CONSOLE_TEXT_BYTES; i++) ASSERT_EQ(con.text[i], ' ') << i;
  // The z itself scrolled the view one row; dropping rows does not move it.
  EXPECT_EQ(con.top_row, top_before + 1);
}

TEST_F(print_test, no_mix_of_controls_and_text_runs_past_the_buffer) {
  // The digits and the x make 41 characters, one more than a row, so this piece always wraps.
  const char* pieces[] = {"\n", "\t", "\r", "\n\n\n", "0123456789012345678901234567890123456789x", "\tab\rcd\n"};
  for (int i = 0; i < 20000; i++) {
    con.print(pieces[i % 6], i % 2);
    ASSERT_LE(con.text_len, 63600);
    ASSERT_GE(con.text_len, 0);
  }
  con.verbose = 1;
  for (int i = 0; i < 5000; i++) {
    con.print(pieces[i % 6], 0);
    ASSERT_LE(con.text_len, 63600);
  }
}

TEST_F(print_test, the_view_follows_new_text_and_comes_back_after_scrolling) {
  for (int i = 0; i < 60; i++) con.print("\tline", 0);
  // The cursor's row is always one of the 24 shown.
  EXPECT_EQ(con.top_row, con.text_len / 40 - 23);
  con.top_row = 5;
  // -1 marks the view as scrolled back; the next print must undo both this and top_row.
  con.at_bottom = -1;
  con.print("x", 0);
  EXPECT_EQ(con.at_bottom, 1);
  EXPECT_EQ(con.top_row, con.text_len / 40 - 23);
}

TEST_F(print_test, every_print_is_one_log_line_when_logging) {
  con.print("\tnot logged", 0);
  settings.log_file = 1;
  // This print and the next share a row on screen but give two log lines. The log keeps the tab as
  // it came, not as an indent.
  con.print("\tError opening file: ", 1);
  con.print("x.cfg", 1);
  con.print("a", 0);
  con.print_int(-42, 0);
  EXPECT_EQ(file_lines("errors.txt"), (rows{"\tError opening file: ", "x.cfg", "a", "-42"}));
}
}  // namespace
