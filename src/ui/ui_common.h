// Small pieces the menus share.
#pragma once

// Whether the console knows the command (commands that join later, such as
// the CD audio's, are only sent once they exist).
bool console_has_command(const char* name);
// Sends "cd volume N" when CD audio is there to take it.
void set_cd_volume_line(int volume);
