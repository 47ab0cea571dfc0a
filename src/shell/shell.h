// The game program's outer loop and its single exit path.
#pragma once
#include <cstdint>
#include <string>

inline constexpr const char* VERSION_TEXT = "v1.0";
inline constexpr const char* PRODUCT_NAME = "Tankfall";

// Restores the machine and ends the process with `code` (-1 gives 255).
[[noreturn]] void fatal_exit(const char* message, int code);
// Appends one line to "errors.txt".
void log_line(const char* text);

// Every console print passes through here, so that a fatal error can repeat
// on standard error the error lines (highlighted) that led up to it. A plain
// line ends the run of error lines; so does forget_console_errors.
void note_console_text(const char* text, int flag, bool verbose);
void forget_console_errors();
// The current run of error lines, one per line, without their indents.
std::string console_error_lines();

// Bits of exit_screen_flags read by fatal_exit.
inline constexpr uint8_t EXIT_KEEP_MODE = 1;      // do not switch back to text mode
inline constexpr uint8_t EXIT_KEEP_KEYBOARD = 2;  // do not remove the keyboard handler
inline constexpr uint8_t EXIT_KEEP_SCREEN = 4;    // do not disable screen access

extern uint8_t quit_state;
extern int32_t frame_count;
extern int32_t play_clock_base;
extern int32_t modal_start;
extern uint8_t hud_barrel_request;
extern uint8_t pod_sight_request;
extern int32_t pod_sight_y;
extern int32_t movie_frames_left;
extern uint8_t exit_screen_flags;
extern const char* log_file_name;

// Releases what fatal_exit frees (frame buffers); set by whoever allocates.
extern void (*free_frame_buffers_hook)();
