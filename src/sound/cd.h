// CD audio: the console's `cd` command over the CD drive, the random track,
// and the loop check that keeps music going.
#pragma once
#include <cstdint>

struct console_type;

// 0 = no looping; -1 = a random track whenever nothing plays; n > 0 = track n.
extern int32_t cd_loop_mode;

int cd_cmd(console_type* con, const char* line);
// "cd rand": plays a random audio track.
void cd_random_track(console_type* con);
// Starts the loop's next track when nothing plays.
void cd_loop_check();
// Called at every present: runs the loop check once for each frame count
// that is a multiple of 64, however often a modal screen presents.
void cd_frame_check();
