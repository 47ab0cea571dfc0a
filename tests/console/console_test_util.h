// Helpers shared by the console tests: a scratch directory to run in, and
// reading the console's text back as rows.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "shell/settings.h"

// Runs each test in a fresh directory, with default settings.
class scratch_dir_test : public ::testing::Test {
 protected:
  std::filesystem::path old_dir, dir;
  void SetUp() override {
    old_dir = std::filesystem::current_path();
    char tmpl[] = "/tmp/tf_console_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    std::filesystem::current_path(dir);
    set_default_settings();
  }
  void TearDown() override {
    set_default_settings();
    std::filesystem::current_path(old_dir);
    std::filesystem::remove_all(dir);
  }
};

inline void write_file(const std::string& name, const std::string& bytes) {
  std::ofstream f(name, std::ios::binary);
  f << bytes;
}

inline std::string read_file(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Lines of a text file with the DOS line ends taken off.
inline std::vector<std::string> file_lines(const std::string& name) {
  std::vector<std::string> lines;
  std::istringstream in(read_file(name));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Row r of the text as typed: highlight bits cleared, trailing spaces cut.
inline std::string text_row(const console_type& con, int r) {
  std::string s;
  for (int k = 0; k < CONSOLE_COLS; k++) s += static_cast<char>(con.text[r * CONSOLE_COLS + k] & 0x7f);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Rows r .. r + count - 1 joined as one text, trailing spaces cut: a
// message that wrapped onto the next row.
inline std::string joined_rows(const console_type& con, int r, int count) {
  std::string s;
  for (int k = 0; k < count * CONSOLE_COLS; k++) s += static_cast<char>(con.text[r * CONSOLE_COLS + k] & 0x7f);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The last row that begins with `start`, or -1.
inline int last_row_starting(const console_type& con, const std::string& start) {
  for (int r = con.text_len / CONSOLE_COLS; r >= 0; r--)
    if (text_row(con, r).rfind(start, 0) == 0) return r;
  return -1;
}

// True when every non-space cell of row r is highlighted.
inline bool row_highlighted(const console_type& con, int r) {
  bool any = false;
  for (int k = 0; k < CONSOLE_COLS; k++) {
    const uint8_t c = con.text[r * CONSOLE_COLS + k];
    if ((c & 0x7f) == ' ') continue;
    if (c < 128) return false;
    any = true;
  }
  return any;
}

// The rows from `first` to the cursor's row.
inline std::vector<std::string> rows_since(const console_type& con, int first) {
  std::vector<std::string> rows;
  for (int r = first; r <= con.text_len / CONSOLE_COLS && r < CONSOLE_TEXT_BYTES / CONSOLE_COLS; r++)
    rows.push_back(text_row(con, r));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// Runs one line and returns the rows it printed.
inline std::vector<std::string> run_line(console_type& con, const char* line) {
  const int first = con.text_len / CONSOLE_COLS + 1;
  exec(&con, line);
  return rows_since(con, first);
}

using rows = std::vector<std::string>;
