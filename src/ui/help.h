// The help (F1) and stats (F2) screens the player opens during a game. Both
// put the picture and the palette back as they were when they close.
#pragma once
#include <string>

inline constexpr int HELP_KEY = 59;   // F1
inline constexpr int STATS_KEY = 60;  // F2
inline constexpr int HELP_ACTIONS = 11;

void help_screen();
void stats_screen();

// The frame loop's look at F1 and F2: the key of the screen to open (its
// key_down entry cleared), or 0. A key still held from closing a screen
// opens nothing until it has been let go.
int screen_key();

// Help line k (0 .. 10): the action's name, then its key's name ending at
// column 30; no key name when the binding has none (unbound, or a key
// without a name).
std::string help_key_line(int k);
// What the screens draw, into the back buffer.
void draw_help();
void draw_stats();
