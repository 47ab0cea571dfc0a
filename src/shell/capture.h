// Screenshots and movie frames: the screen as it was last shown, written as
// raw 24-bit images (bottom row first) with a palette strip after them. A
// file that cannot be written is reported on a highlighted console line and
// the game goes on.
#pragma once

inline constexpr int CAPTURE_BYTES = 320 * 201 * 3;

// "tfall_00.raw" ... "tfall_99.raw" in the current directory, then round
// again, each with the same picture as a PNG beside it. 1, or -1.
int save_screenshot(const char* prefix);
// "movies/movie000.raw" ... "movies/movie999.raw", then round again. 1, or -1.
int save_movie_frame(const char* prefix);
// Restarts both counters (for tests).
void reset_capture_counters();
