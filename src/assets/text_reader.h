// The character and number syntax of the .ply and .wrp model files,
// read from a byte array.
//
// - Whitespace (space, tab, LF, VT, FF, CR) is skipped everywhere, inside
//   numbers and names too; "/" starts a comment to the end of the line.
// - The end of the data reads as the character 0, over and over.
// - A number ends at the first significant character that is not a digit
//   (for a real: not a digit after the fraction), and that character is
//   consumed. A missing number reads as 0.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/fixed.h"

struct text_reader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;

  text_reader(const uint8_t* d, size_t n) : data(d), size(n) {}

  // The next significant character, or 0 at the end of the data.
  int next();
  // Optional "-", decimal digits. Wraps modulo 2^32 as the 32-bit original did.
  int32_t read_int();
  // Optional "-", digits, optionally "." and digits, accumulated in single
  // precision, times 65536 and the sign, truncated toward zero. A value
  // beyond the fixed range saturates at the largest or smallest fixed.
  fixed read_real();
  // Skips up to and including a double quote (or the end), then reads the
  // name: up to 12 characters up to the closing quote, which is consumed.
  // After 12 characters one more character is consumed in place of the
  // quote, so a longer name leaves its rest to be read as numbers.
  // `name` gets at least 13 bytes (zero-terminated).
  void read_name(char* name);
};
