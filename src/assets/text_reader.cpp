/*
 * Turns the bytes of a model file into characters, numbers and names. The readers all go through
 * next, which drops whitespace and comments and moves pos, so callers must ask for the fields in
 * file order. A number's end is seen only by taking the character after it, which is not put back.
 */
#include "assets/text_reader.h"

namespace {
bool is_space(int c) { return c == ' ' || (c >= 9 && c <= 13); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
}  // namespace

int text_reader::next() {
  while (pos < size) {
    const int c = data[pos++];
    if (is_space(c)) continue;
    if (c == '/') {
      while (pos < size && data[pos] != '\n') pos++;
      continue;
    }
    return c;
  }
  return 0;
}

int32_t text_reader::read_int() {
  int c = next();
  bool negative = false;
  if (c == '-') {
    negative = true;
    c = next();
  }
  uint32_t value = 0;
  while (is_digit(c)) {
    // Unsigned arithmetic keeps the wrap on overflow well defined.
    value = value * 10u + static_cast<uint32_t>(c - '0');
    c = next();
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

fixed text_reader::read_real() {
  int c = next();
  float sign = 1.0f;
  if (c == '-') {
    sign = -1.0f;
    c = next();
  }
  float value = 0.0f;
  while (is_digit(c)) {
    value = value * 10.0f + static_cast<float>(c - '0');
    c = next();
  }
  if (c == '.') {
    float divisor = 10.0f;
    c = next();
    while (is_digit(c)) {
      value += static_cast<float>(c - '0') / divisor;
      divisor *= 10.0f;
      c = next();
    }
  }
  // For "-1.5" this is 1.5 * 65536 * -1 = -98304. The bounds are tested first because casting a
  // float outside the int32 range is undefined.
  const float scaled = value * 65536.0f * sign;
  if (scaled >= 2147483648.0f) return INT32_MAX;
  if (scaled <= -2147483648.0f) return INT32_MIN;
  return static_cast<fixed>(scaled);  // truncates toward zero
}

void text_reader::read_name(char* name) {
  int c;
  do c = next();
  while (c != '"' && c != 0);
  int len = 0;
  for (int i = 0; i < 13; i++) {
    c = next();
    if (c == '"' || c == 0) break;
    if (len < 12) name[len++] = static_cast<char>(c);
  }
  name[len] = 0;
}
