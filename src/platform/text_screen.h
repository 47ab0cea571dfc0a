// The 80x25 text screen as the host shows it: characters of the PC's code
// page as UTF-8, attributes as CGA colours.
#pragma once
#include <cstdint>
#include <string>

inline constexpr int TEXT_COLS = 80;
inline constexpr int TEXT_ROWS = 25;

// The UTF-8 text of a code-page character (control codes below 32 show as a space).
const char* cp437_utf8(uint8_t c);
// The text screen as text: 25 lines of characters, an empty line, then 25
// lines of 80 attributes, two hexadecimal digits each.
std::string text_screen_dump(const uint8_t* screen);
