// Console commands that change how the landscape is drawn.
#pragma once
#include "console/console.h"

// Toggles distance clipping of the landscape.
int clip_dist_cmd(console_type* con, const char* line);
// "obj rot", "obj align", "obj nodraw": the landscape objects' switches.
int obj_cmd(console_type* con, const char* line);
// "set_view_size [size]": the window of grid vertices drawn.
int set_view_size_cmd(console_type* con, const char* line);
// Toggles drawing the landscape and models as lines.
int wire_frame_cmd(console_type* con, const char* line);
