/*
 * Console handlers that change drawing switches and the size of the drawn window. Each reports to
 * the console and returns 1, even when the argument is missing or refused. The new settings are
 * picked up from the shared `land` and `settings` objects.
 */
#include "land/land_commands.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "land/land.h"
#include "shell/settings.h"

int clip_dist_cmd(console_type* con, const char*) {
  // Only 0xFF means off; any other value counts as on.
  if (land.clip_dist == 0xFF) {
    con->print("\tDistance clipping is now ON", 0);
    land.clip_dist = 1;
  } else {
    con->print("\tDistance clipping is now OFF", 0);
    land.clip_dist = 0xFF;
  }
  return 1;
}

int obj_cmd(console_type* con, const char* line) {
  char word[256];
  if (get_arg(line, word, 1) == -1) {
    con->print("\t'Obj' Needs parameter", 1);
  } else if (std::strcmp(word, "rot") == 0) {
    // The message comes before the toggle, so the old value is tested to announce the new one.
    con->print(settings.obj_rot == 1 ? "\tObject rotation now OFF" : "\tObject rotation now ON", 0);
    toggle(settings.obj_rot);
  } else if (std::strcmp(word, "align") == 0) {
    con->print(settings.obj_align == 1 ? "\tObject alignment now OFF" : "\tObject alignment now ON", 0);
    toggle(settings.obj_align);
  } else if (std::strcmp(word, "nodraw") == 0) {
    // The switch means "do not draw", so -1 here is about to become a ban on drawing.
    con->print(settings.obj_nodraw == -1 ? "\tObjects ARE NOT being drawn" : "\tObjects ARE being drawn", 0);
    toggle(settings.obj_nodraw);
  } else {
    con->print("\tArg1 not recognized", 1);
  }
  return 1;
}

int set_view_size_cmd(console_type* con, const char* line) {
  char word[256];
  if (get_arg(line, word, 1) == -1) {
    con->print("\tUsage: set_view_size [size]", 1);
    return 1;
  }
  // Kept in 64 bits so that rounding up cannot overflow: 2147483647 becomes 2147483648, which the
  // INT_MAX test then refuses.
  int64_t size = decimal_value(word);
  if (size <= 2) {
    con->print("\tSize must be greater than 2", 1);
    return 1;
  }
  if (size % 2 != 0) {
    con->print("\tSize not multiple of 2, rounding up...", 0);
    ++size;
  }
  // A size no array can hold leaves the window as it is, as a failed
  // allocation does; either way the player is told.
  if (size > INT_MAX || land.set_view_size(static_cast<int32_t>(size)) != 1)
    con->print("\tNot enough memory for that view size", 1);
  return 1;
}

int wire_frame_cmd(console_type* con, const char*) {
  con->print(settings.wire_frame == 1 ? "\tWireframe now OFF" : "\tWireframe now ON", 0);
  toggle(settings.wire_frame);
  return 1;
}
