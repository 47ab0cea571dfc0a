// The two pictures laid over the view from inside the barrel: the barrel at
// the bottom of the screen and the pod sight that slides down from the top.
#pragma once

inline constexpr int BARREL_ROW = 148, BARREL_COLUMN = 135;
inline constexpr int POD_SIGHT_COLUMN = 110;
inline constexpr int POD_SIGHT_STEP = 5;
inline constexpr int POD_SIGHT_LOWEST = 54;  // the last row it still moves down from

// Draws the barrel picture when hud_barrel_request is set.
void draw_barrel_overlay();
// Moves the pod sight one step towards shown or hidden and draws it, with
// each of its rows continued to the right edge in its last colour.
void step_pod_sight();
