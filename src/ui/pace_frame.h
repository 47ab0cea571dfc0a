// Pacing for animations that run faster than the display: a frame at a
// fixed rate, measured on the interval timer.
#pragma once

// Waits until 1/rate s has passed since the previous call returned, then
// notes the time. The first call, and a rate of 0 or less, do not wait.
// `stop`, when given, is asked at every look at the clock and ends the wait
// early when true, so a key pressed and let go within the wait is not missed.
void pace_frame(int rate, bool (*stop)() = nullptr);
// Forgets the previous call, so the next one does not wait.
void pace_frame_reset();
