/*
 * Binds scan codes to named actions and saves them as commands. key_cmd looks up a name and stores
 * the code in settings.key_bindings; rewrite_autoexec turns the same array back into `key` lines
 * that key_cmd can read when the file is executed. Both use one name table, whose positions are
 * the binding indexes.
 */
#include "console/keys.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/settings_file.h"

// Moving a name would make saved lines bind a different slot, and a missing one would leave a null
// pointer that key_cmd hands to strcmp.
const char* const key_action_names[NUM_KEYS] = {
    "KEY_UP",         "KEY_DOWN",        "KEY_LEFT",      "KEY_RIGHT",     "KEY_FORWARD",
    "KEY_BACKWARD",   "KEY_FIRE",        "KEY_WEAP_SEL",  "KEY_VIEW",      "KEY_BOMB_VIEW",
    "KEY_PLANEVIEW",  "KEY_SLIDE_LEFT",  "KEY_SLIDE_RIGHT", "KEY_OUT_INS", "KEY_OUT_HOME",
    "KEY_OUT_PGUP",   "KEY_OUT_DEL",     "KEY_OUT_END",   "KEY_OUT_PGDN"};

namespace {
bool first_two_words_are(const char* w0, const char* w1, const char* a, const char* b) {
  return std::strcmp(w0, a) == 0 && std::strcmp(w1, b) == 0;
}

// The lines rewrite_autoexec writes itself.
bool is_own_line(const char* line) {
  // get_arg leaves its destination untouched when the word doesn't exist, so these start empty; a
  // line with just "cd" then compares safely and is kept.
  char w0[256] = "";
  char w1[256] = "";
  get_arg(line, w0, 0);
  get_arg(line, w1, 1);
  return std::strcmp(w0, "key") == 0 || std::strcmp(w0, "set_view_size") == 0 ||
         first_two_words_are(w0, w1, "sound", "set_master_volume") ||
         first_two_words_are(w0, w1, "cd", "volume");
}
}  // namespace

int key_cmd(console_type* con, const char* line) {
  char action[256];
  char code_word[256];
  if (get_arg(line, action, 1) == -1 || get_arg(line, code_word, 2) == -1) {
    con->print("\tUsage: key <KEY> <scan code>", 1);
    return 1;
  }
  const uint8_t code = static_cast<uint8_t>(decimal_value(code_word));
  // A word without digits reads as 0 and is refused here.
  if (code == 0 || code > 127) {
    con->print("\tScan code not valid", 1);
    return 1;
  }
  for (int i = 0; i < NUM_KEYS; i++) {
    if (std::strcmp(action, key_action_names[i]) == 0) {
      // Nothing stops two actions from sharing a scan code; earlier bindings stay as they are.
      settings.key_bindings[i] = code;
      return 1;
    }
  }
  con->print("\tKey not recognized: ", 1);
  con->print(action, 1);
  return 1;
}

int rewrite_autoexec(console_type* con, int view_size, int master_volume) {
  std::vector<std::string> own = {"set_view_size " + std::to_string(view_size),
                                  "sound set_master_volume " + std::to_string(master_volume),
                                  "cd volume " + std::to_string(settings.cd_volume)};
  for (int i = 0; i < NUM_KEYS; i++)
    own.push_back(std::string("key ") + key_action_names[i] + " " + std::to_string(settings.key_bindings[i]));
  // Success returns from inside the switch; each failure prints its message and falls out to the
  // -1.
  switch (rewrite_settings_file("autoexec.cfg", "autoexec.tmp", is_own_line, own)) {
    case rewrite_status::ok: return 1;
    case rewrite_status::open_failed: con->print("\tERROR opening autoexec.cfg", 1); break;
    case rewrite_status::read_failed: con->print("\tERROR reading autoexec.cfg", 1); break;
    case rewrite_status::tmp_failed: con->print("\tERROR opening autoexec.tmp", 1); break;
    case rewrite_status::write_failed: con->print("\tERROR writing autoexec.tmp", 1); break;
    case rewrite_status::rename_failed: con->print("\tERROR renaming autoexec.tmp to autoexec.cfg", 1); break;
  }
  return -1;
}
