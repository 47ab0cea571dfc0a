// The round summary between two rounds: the winner, every tank's kills and
// damage, and a countdown that a key press holds. round_summary itself is
// declared with the turn flow that calls it (tanks/turn_state.h).
#pragma once
#include "tanks/turn_state.h"

inline constexpr int SUMMARY_STEPS = 16;          // the countdown shows 15 .. 0
inline constexpr int SUMMARY_STEP_RETRACES = 60;  // each number's retraces

// The still part of the screen (everything but the countdown line), drawn
// into the back buffer in the summary's gradients.
void draw_round_summary(const turn_state_type& state);
