// Pacing for animations that run faster than the display: a frame at a
// fixed rate, measured on the interval timer.
#pragma once

// Waits until 1/rate s has passed since the previous call returned, then
// notes the time. The first call, and a rate of 0 or less, do not wait.
void pace_frame(int rate);
// Forgets the previous call, so the next one does not wait.
void pace_frame_reset();
