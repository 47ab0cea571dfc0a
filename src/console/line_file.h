// Text files as the game reads and writes them: DOS line ends on disk,
// carriage returns dropped on reading, at most 254 characters a line.
#pragma once
#include <cstdio>

struct line_file {
  std::FILE* f = nullptr;
  bool at_end = false;

  line_file() = default;
  ~line_file() { close(); }
  line_file(const line_file&) = delete;
  line_file& operator=(const line_file&) = delete;

  bool open_read(const char* name);
  bool create(const char* name);  // an existing file is emptied
  // Reads the next line into buf (at least 255 bytes). false when there is none.
  bool read_line(char* buf);
  bool write_line(const char* text);
  // false when buffered output could not be written out.
  bool close();
};

inline constexpr int MAX_FILE_LINE = 254;
