// What the platform core and the SDL backend share.
#pragma once
#include <cstdint>

#include "platform/platform.h"

namespace plat {
extern uint8_t screen[SCREEN_BYTES];
extern uint8_t palette[256][3];
extern int mouse_x, mouse_y, mouse_buttons;  // driver units: x 0-639, y 0-199
extern int mouse_dx, mouse_dy;               // motion since the last read

void request_close();
// The machine's clock in PIT ticks; a poll, as on the PC.
uint64_t machine_ticks();
// The machine's clock as another thread (the audio device's) sees it, without
// polling: in a window the real clock put onto the machine's.
uint64_t audio_ticks();
// A headless output file could not be written: the run must not end with 0.
void output_failed();

// The terminal front end: input, key releases and the text screen's changes.
void terminal_pump();

// A key of the host keyboard: the 0xE0 prefix for a grey key, then its make
// or break code. The platform remembers which keys are down...
void host_key(uint8_t scan, bool extended, bool down);
// ...so that when the window loses the keyboard it sends the break codes of
// every key still held: a key let go in another window is not stuck down.
void host_focus_lost();

// SDL backend. Headless, SDL is never loaded: sdl_load opens the library the
// first time it is called, sdl_init_video and the sound devices call it, and
// the other sdl_ functions do nothing until the video is up.
bool sdl_load();
const char* sdl_load_error();  // why sdl_load returned false
bool sdl_init_video(char* error, int error_size);
bool sdl_open_window();
void sdl_close_window();
void sdl_shutdown();
uint64_t sdl_ticks();   // PIT ticks since the backend started
void sdl_pump();        // turns window events into keyboard bytes, mouse state, close requests
void sdl_refresh();     // shows the screen through the live palette
void sdl_show_cursor(bool on);
const char* sdl_error_text();
}  // namespace plat
