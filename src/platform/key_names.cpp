/*
 * Translates between scan codes, key names and typed characters by linear search over constant
 * tables. The reverse lookups walk codes upward, so the lowest matching code wins. Nothing here
 * changes state, so calls need no setup or order.
 */
#include "platform/key_names.h"

#include <strings.h>

namespace {
const char* const names[KEY_NAME_COUNT] = {
    "",       "Esc",     "1",      "2",         "3",       "4",        "5",      "6",
    "7",      "8",       "9",      "0",         "-",       "=",        "Bksp",   "Tab",
    "Q",      "W",       "E",      "R",         "T",       "Y",        "U",      "I",
    "O",      "P",       "[",      "]",         "Enter",   "Ctrl",     "A",      "S",
    "D",      "F",       "G",      "H",         "J",       "K",        "L",      ";",
    "'",      "",        "LShift", "\\",        "Z",       "X",        "C",      "V",
    "B",      "N",       "M",      ",",         ".",       "/",        "RShift", "Keypd *",
    "Alt",    "Space",   "Caps Lock", "",       "F2",      "F3",       "F4",     "F5",
    "F6",     "F7",      "F8",     "F9",        "F10",     "Num Lock", "Scr Lock", "Home",
    "Up",     "PgUp",    "Keypd -", "Left",     "Center",  "Right",    "Keypd +", "End",
    "Down",   "PgDn",    "Ins",    "Del"};

// The console's key map: characters without and with the right Shift key.
struct key_row {
  // Scan code of the first character; the rest follow consecutively, so both strings must be
  // equally long.
  int first;
  const char* plain;
  const char* shifted;
};
const key_row key_rows[] = {
    {2, "1234567890-=", "!@#$%^&*()_+"},
    {16, "qwertyuiop[]", "QWERTYUIOP{}"},
    {30, "asdfghjkl;'", "ASDFGHJKL:\""},
    {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};
}  // namespace

const char* key_name(int scan) {
  if (scan < 0 || scan >= KEY_NAME_COUNT) return "";
  return names[scan];
}

int key_by_name(const char* name) {
  if (!name || !*name) return -1;
  // Codes 41 and 59 have empty entries in names, so the search below cannot find them.
  if (strcasecmp(name, "Grave") == 0) return 41;
  if (strcasecmp(name, "F1") == 0) return 59;
  for (int i = 1; i < KEY_NAME_COUNT; i++)
    if (names[i][0] && strcasecmp(names[i], name) == 0) return i;
  return -1;
}

char key_char(int scan, bool right_shift) {
  for (const key_row& row : key_rows) {
    int i = scan - row.first;
    const char* chars = right_shift ? row.shifted : row.plain;
    int len = 0;
    while (chars[len]) len++;
    // Scan 18 gives i = 2 in the row starting at 16: 'e', or 'E' with shift.
    if (i >= 0 && i < len) return chars[i];
  }
  switch (scan) {
    case 41: return right_shift ? '~' : 0;
    case 57: return ' ';
    case 74: return '-';
    case 78: return '+';
    default: return 0;
  }
}

bool key_for_char(char c, int& scan, bool& shifted) {
  // key_char returns 0 for keys that type nothing, so 0 would match scan code 0.
  if (c == 0) return false;
  // '+' yields 13 shifted, not keypad 78, because 13 comes first. Without a match, scan and
  // shifted stay untouched.
  for (int s = 0; s <= 83; s++)
    for (int sh = 0; sh < 2; sh++)
      if (key_char(s, sh == 1) == c) {
        scan = s;
        shifted = sh == 1;
        return true;
      }
  return false;
}
