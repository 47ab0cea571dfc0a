// The HUD's message list. The list itself comes with the HUD; until then a
// message only reaches the console in verbose mode, as it also does then.
#pragma once

// `highlight` 1 shows the line highlighted.
void hud_message(const char* text, int highlight);
