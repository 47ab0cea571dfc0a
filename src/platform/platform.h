// The machine the game was designed for: a 320x200 palette screen, a text
// screen, the keyboard's scan codes, a mouse driver, the clocks. Only the
// files in this folder know how the host provides them.
#pragma once
#include <cstdint>
#include <string>

inline constexpr int SCREEN_W = 320;
inline constexpr int SCREEN_H = 200;
inline constexpr int SCREEN_BYTES = SCREEN_W * SCREEN_H;
inline constexpr int TEXT_SCREEN_BYTES = 4000;
inline constexpr uint32_t PIT_HZ = 1193180;   // interval-timer input clock
inline constexpr int RETRACE_HZ = 70;

// Key-state table, indexed by PC scan code; 1 = held.
extern uint8_t key_down[128];

struct platform_options {
  bool headless = false;
  std::string script;        // headless script file ("" = none)
  double max_seconds = 600;  // virtual seconds before a headless run is stopped
  std::string audio_out;     // WAV file the headless sound card writes
  std::string record;        // --record: the session's input as a script ("" = none)
  std::string version;       // the game's version, for recordings ("v1.0")
};

// Reads and checks the script; on a fault returns -1 with a message naming
// the file, the line and the problem. Does not open any window.
int platform_init(const platform_options& opts, std::string& error);
bool platform_headless();
const platform_options& platform_opts();
// Called at every retrace boundary with the time in PIT ticks; the headless
// sound card mixes its blocks on it.
void set_retrace_hook(void (*hook)(uint64_t ticks));
// Closes the window and the audio device; safe to call more than once.
void platform_shutdown();
// The status the process ends with: `code`, or OUTPUT_FAILED_STATUS when a
// headless run ends well but could not write a snapshot or its --audio-out file.
int platform_exit_status(int code);
inline constexpr int OUTPUT_FAILED_STATUS = 4;

// Called when the user closes the window or the script ends.
void set_close_handler(void (*handler)());

// Display.
int enable_screen_access();  // 1, or -1 when no display can be opened
void disable_screen_access();
void set_video_mode(int mode);  // 19 = 320x200x256, 3 = 80x25 text
uint8_t* graphics_screen();     // SCREEN_BYTES bytes
uint8_t* text_screen();         // TEXT_SCREEN_BYTES bytes
void read_palette_entry(int index, uint8_t& r, uint8_t& g, uint8_t& b);
void write_palette_entry(int index, uint8_t r, uint8_t g, uint8_t b);
// All 256 entries in index order, three bytes each (768 bytes).
void read_palette(uint8_t* rgb);
void write_palette(const uint8_t* rgb);
bool retrace_active();  // the display's vertical-retrace status bit
// Returns at the start of the next vertical retrace; `poll` (may be null) is
// called once per status poll while waiting.
void wait_retrace(void (*poll)() = nullptr);
const uint8_t* read_rom_font();  // 1024 bytes: codes 0-127, 8 rows each, bit 7 leftmost

// Keyboard: the handler turns keyboard bytes into key_down entries.
void keyboard_install();
void keyboard_remove();
void keyboard_byte(uint8_t byte);  // one byte as the keyboard sends it
// Whether the key is down on the keyboard (from its make code to its break
// code), even where the game has cleared its key_down entry.
bool key_is_held(int scan);
void pump_events();                // deliver pending input (and advance virtual time)
// A loop that reads key_down calls this once a pass, after its last look at
// the keys and before it waits: a scripted tap is let go only after such a
// pass has run with the key down, so no loop misses it.
void keys_seen();

// Mouse driver: functions 0, 1, 2, 3, 11, 26. Returns the driver's status word.
int mouse_call(int function, int* a, int* b, int* c);

// Time.
int32_t game_clock();     // 1/91 s units, advancing in steps of 5
uint32_t timer_count();   // free-running 1193180 Hz count
std::string calendar_time_text();  // 25 characters ending in a newline

// Text output to the terminal (the text screen's stand-in). Colour is the
// text attribute's foreground (7 = normal grey, 14 = yellow).
void text_out(const char* text, int colour = 7);

// The text screen shown in the terminal (the setup program): 1, or -1 when
// standard input or output is not a terminal. Closing gives the terminal
// back; text_out closes it first, so exit messages are seen.
int terminal_open();
void terminal_close();
// Writes the text screen as text: 25 lines of characters, an empty line, then
// 25 lines of 80 attributes in hexadecimal. 1 or -1. Scripts' "snapshot
// FILE.txt" writes this.
int snapshot_text(const std::string& path);

// Writes the visible screen (palette applied) as a 320x200 PNG. 1, or -1
// with errno telling why.
int snapshot_png(const std::string& path);
