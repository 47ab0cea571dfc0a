// Headless input scripts: one command a line, run at the display's retraces.
#pragma once
#include <string>
#include <vector>

struct script_op {
  // RELEASE_SEEN lets go of a key once a pass of the game's loops has seen it
  // down (keys_seen); the script stands still until then.
  enum kind_type { WAIT, PRESS, RELEASE, RELEASE_SEEN, MOUSE, BUTTON, SNAPSHOT, QUIT } kind;
  int a = 0;
  int b = 0;
  std::string path;
};

// Parses a script text; `tap` and `type` expand into presses, releases once
// seen, and one-retrace waits. On a fault returns false with "FILE:LINE: problem".
bool parse_script(const std::string& text, const std::string& file_name, std::vector<script_op>& ops,
                  std::string& error);
