// Headless input scripts: one command a line, run at the display's retraces.
#pragma once
#include <string>
#include <vector>

struct script_op {
  enum kind_type { WAIT, PRESS, RELEASE, MOUSE, BUTTON, SNAPSHOT, QUIT } kind;
  int a = 0;
  int b = 0;
  std::string path;
};

// Parses a script text; `tap` and `type` expand into presses, releases and
// one-retrace waits. On a fault returns false with "FILE:LINE: problem".
bool parse_script(const std::string& text, const std::string& file_name, std::vector<script_op>& ops,
                  std::string& error);
