// Scan-code tables shared by the console, the menus and the script runner.
#pragma once

inline constexpr int KEY_NAME_COUNT = 84;
// The name shown for scan code 0-83, or "" when the key has none.
const char* key_name(int scan);
// Scan code of a key name (any letter case), also "Grave" (41) and "F1" (59);
// -1 when unknown.
int key_by_name(const char* name);
// Character the console types for a scan code (0 = none).
char key_char(int scan, bool right_shift);
// Scan code and shift state that type character c; false when no key types it.
bool key_for_char(char c, int& scan, bool& shifted);
