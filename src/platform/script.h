// Headless input scripts: one command a line, run at the display's retraces.
#pragma once
#include <string>
#include <vector>

struct script_op {
  // RELEASE_SEEN lets go of a key once a pass of the game's loops has seen it
  // down (keys_seen); the script stands still until then.
  // MOUSE is in screen pixels, MOUSE_RAW in the driver's units. VERSION (the
  // build that recorded the script, line number in `a`) and DATE (the
  // calendar time it read) are read before the game starts and do nothing
  // when reached.
  enum kind_type { WAIT, PRESS, RELEASE, RELEASE_SEEN, MOUSE, MOUSE_RAW, BUTTON, SNAPSHOT, QUIT, VERSION, DATE } kind;
  int a = 0;
  int b = 0;
  std::string path;  // SNAPSHOT: where to write, from where the game started
  std::string text;  // SNAPSHOT, VERSION, DATE: as written in the script
};

// Parses a script text; `tap` and `type` expand into presses, releases once
// seen, and one-retrace waits. On a fault returns false with "FILE:LINE: problem".
bool parse_script(const std::string& text, const std::string& file_name, std::vector<script_op>& ops,
                  std::string& error);
