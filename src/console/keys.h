// Key bindings by name, the names shown for scan codes, the `key` command and
// the rewrite of the game's own lines in "autoexec.cfg".
#pragma once
#include "console/console.h"
#include "platform/key_names.h"  // key_name: the name shown for a scan code
#include "shell/settings.h"

// The names of key_bindings' entries, in index order; also the words `key`
// accepts and writes.
extern const char* const key_action_names[NUM_KEYS];

int key_cmd(console_type* con, const char* line);

// Rewrites "autoexec.cfg" through "autoexec.tmp": keeps every physical line
// but the game's own (key, set_view_size, sound set_master_volume, cd volume)
// byte for byte and appends those with the values given and in settings. 1,
// or -1 after a failure, which is reported on the console; the old file then
// stays as it was and no "autoexec.tmp" is left.
int rewrite_autoexec(console_type* con, int view_size, int master_volume);
