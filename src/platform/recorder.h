// --record: the session's input written as a script of ours, every key make
// and break, pointer move and button change at the retrace it was delivered,
// so that `--headless --script FILE` plays the session again exactly.
#pragma once
#include <cstdint>
#include <string>

// "v1.0 build 0123456789abcdef": the game's version and a hash of this very
// program, which a replay must match.
std::string game_build(const std::string& version);

// Creates the file and writes its header (the build and the calendar time the
// session reads). -1 with `error` set when it cannot be created.
int record_open(const std::string& path, const std::string& build, const std::string& date, std::string& error);
// From here on input is recorded; `frame` is the retrace boundary passed last.
// The pointer and buttons as they stand are recorded first when they are not
// the driver's starting state.
void record_start(uint64_t frame, int x, int y, int buttons);
// A keyboard byte that changed key_down.
void record_key_byte(uint64_t frame, uint8_t byte);
void record_pointer(uint64_t frame, int x, int y);
void record_buttons(uint64_t frame, int buttons);
void record_quit(uint64_t frame);
// A script's snapshot, with its file name as the script wrote it.
void record_snapshot(uint64_t frame, const std::string& file);
// Ends the file with a wait past the last retrace, so that a replay is never
// ended early by the end of its script. Safe to call more than once.
void record_close(uint64_t frame);
