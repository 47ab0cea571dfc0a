// The Options menu (view distance, sound and CD volumes) and the key
// configuration; closing Options saves the choices in "autoexec.cfg".
#pragma once

inline constexpr int CONFIGURABLE_KEYS = 11;

int options_menu();
int key_menu();
// Bindings 0..10 back to their first keys.
int restore_default_keys();
// The menus' first keys for bindings 0..10.
extern const int default_key_codes[CONFIGURABLE_KEYS];
extern const char* const key_menu_names[CONFIGURABLE_KEYS];
