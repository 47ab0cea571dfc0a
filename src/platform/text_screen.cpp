/*
 * Turns the text screen's memory into UTF-8 text and writes it to a file. Each cell is two bytes,
 * the character and then its attribute, so row 1, column 0 lies at offsets 160 and 161.
 * text_screen_dump() walks the cells twice, once for each kind of byte, and snapshot_text() saves
 * the result.
 */
#include "platform/text_screen.h"

#include <cstdio>

#include "platform/platform.h"

namespace {
const char* const HIGH[128] = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", " "};
char low[128][2];
bool low_ready = false;
}  // namespace

const char* cp437_utf8(uint8_t c) {
  if (c >= 128) return HIGH[c - 128];
  // The one-character strings are built on the first call. Code 0 becomes a space too; an empty
  // string would shorten the line.
  if (!low_ready) {
    for (int i = 0; i < 128; i++) {
      low[i][0] = static_cast<char>(i < 32 || i == 127 ? ' ' : i);
      low[i][1] = 0;
    }
    low_ready = true;
  }
  return low[c];
}

std::string text_screen_dump(const uint8_t* screen) {
  std::string out;
  for (int r = 0; r < TEXT_ROWS; r++) {
    for (int c = 0; c < TEXT_COLS; c++) out += cp437_utf8(screen[2 * (r * TEXT_COLS + c)]);
    out += '\n';
  }
  out += '\n';
  char hex[3];
  for (int r = 0; r < TEXT_ROWS; r++) {
    for (int c = 0; c < TEXT_COLS; c++) {
      std::snprintf(hex, sizeof hex, "%02X", screen[2 * (r * TEXT_COLS + c) + 1]);
      out += hex;
    }
    out += '\n';
  }
  return out;
}

int snapshot_text(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return -1;
  const std::string text = text_screen_dump(text_screen());
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // The close comes first, so it happens even after a short write, and its own failure counts.
  return std::fclose(f) == 0 && ok ? 1 : -1;
}
