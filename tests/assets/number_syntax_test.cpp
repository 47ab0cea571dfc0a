// The character and number syntax shared by the .ply and .wrp files.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "assets/text_reader.h"

namespace {

// One row for either table. In the reals table both results are raw 16.16 values, so 1.5 is
// written as 1.5 x 65536 = 98304.
struct number_case {
  const char* text;
  int64_t first;   // the first number read
  int64_t second;  // the next number read after it (what the terminator left)
  const char* why;
};

// Starts a new reader, reads n + 1 integers and returns the last. Asking for n = 1 therefore shows
// where the first read stopped: "3.5," gives 3, then 5, because the '.' is already used up.
int32_t int_at(const std::string& s, int n) {
  text_reader in(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  int32_t v = 0;
  for (int i = 0; i <= n; i++) v = in.read_int();
  return v;
}

// The same for reals. A read past the end of the data gives 0, which is why rows holding a single
// number expect 0 as their second value.
fixed real_at(const std::string& s, int n) {
  text_reader in(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  fixed v = 0;
  for (int i = 0; i <= n; i++) v = in.read_real();
  return v;
}

// A number runs on through whitespace and comments until some other non-digit, and that character
// is consumed with it. In "--5," the first '-' is the sign and the second ends a number without
// digits, so the reads give 0 and then 5. Overflow wraps here: 4294967297 is 2^32 + 1 and reads as
// 1.
TEST(number_syntax, integers) {
  const number_case cases[] = {
      {"12,34,", 12, 34, "comma-separated"},
      {"1 2,", 12, 0, "design: 1, space, 2, comma is the single integer 12"},
      {"1/ a comment\n2,5,", 12, 5, "design: a comment between digits does not separate them"},
      {"1\t2\r\n3\v4\f5,", 12345, 0, "every whitespace character is skipped inside a number"},
      {"-5,7,", -5, 7, "minus sign"},
      {"- 5,", -5, 0, "whitespace between the sign and the digits"},
      {"-0,", 0, 0, "minus zero"},
      {",9,", 0, 9, "a missing number reads 0 and its terminator is consumed"},
      {"", 0, 0, "the end of the data reads as 0"},
      {"7", 7, 0, "the end of the data ends a number"},
      {"3.5,", 3, 5, "an integer ends at the '.', which is consumed"},
      {"8x9,", 8, 9, "any non-digit ends a number and is consumed"},
      {"--5,", 0, 5, "a second '-' is the terminator of an empty number"},
      {"4294967297,", 1, 0, "too many digits wrap modulo 2^32"},
      {"2147483648,", INT32_MIN, 0, "one above the largest int32 wraps"},
      {"5/comment without end", 5, 0, "a comment runs to the end of the data"},
  };
  for (const number_case& c : cases) {
    EXPECT_EQ(int_at(c.text, 0), c.first) << c.why << ": \"" << c.text << "\"";
    EXPECT_EQ(int_at(c.text, 1), c.second) << c.why << ": \"" << c.text << "\" (second)";
  }
}

TEST(number_syntax, a_zero_byte_is_a_terminator_like_the_end) {
  // The length is passed because a plain C string would stop at the zero byte. The literal is
  // split because "\07" would be read as one octal escape, losing the digit 7.
  const std::string s("6\0" "7,", 4);
  EXPECT_EQ(int_at(s, 0), 6);
  EXPECT_EQ(int_at(s, 1), 7);
}

// Unlike integers, reals saturate at the ends of the fixed range instead of wrapping. The fraction
// is cut, not rounded, and the digits add up in single precision, so the expected value can differ
// from exact arithmetic: 1.0625 x 65536 is 69632, yet 69631 is expected. A reader working in
// double precision would fail such rows.
TEST(number_syntax, reals) {
  const number_case cases[] = {
      {"1.5,", 98304, 0, "design: 1.5"},
      {"-0.5,", -32768, 0, "design: -0.5 is -32768"},
      {"0,2,", 0, 131072, "integers as reals"},
      {"1 . 2 5,", 81920, 0, "whitespace inside a real"},
      {"1/c\n.5,", 98304, 0, "a comment inside a real"},
      {"3.,1,", 196608, 65536, "a '.' without fraction digits"},
      {".5,", 32768, 0, "no integer digits"},
      {"-1.25x", -81920, 0, "any non-digit ends the fraction"},
      {"2.5.5,", 163840, 327680, "the second '.' ends the first real and is consumed"},
      {"0.1,", 6553, 0, "truncated toward zero: 6553.6"},
      {"-0.1,", -6553, 0, "truncated toward zero: -6553.6"},
      {"0.0000152587890625,", 1, 0, "2^-16"},
      {"1.0625,", 69631, 0, "single precision: 1 + 0/10 + 6/100 + 2/1000 + 5/10000 in floats is below 1.0625"},
      {"0.3069,", 20113, 0, "single precision: exactly 20112.9984 would truncate to 20112"},
      {"32767,", 2147418112, 0, "the largest whole fixed"},
      {"32768,", INT32_MAX, 0, "beyond the fixed range saturates"},
      {"-32768,", INT32_MIN, 0, "exactly the smallest fixed"},
      {"-99999999999999999999999999999999999999999999,", INT32_MIN, 0, "float overflow saturates"},
      {",", 0, 0, "a missing real reads 0"},
  };
  for (const number_case& c : cases) {
    EXPECT_EQ(real_at(c.text, 0), c.first) << c.why << ": \"" << c.text << "\"";
    EXPECT_EQ(real_at(c.text, 1), c.second) << c.why << ": \"" << c.text << "\" (second)";
  }
}

TEST(number_syntax, significant_characters_skip_space_and_comments) {
  // Each '/' opens a comment that lasts to the newline, so x and the first y are dropped. What
  // remains is P, o, l and the final y.
  const std::string s = " /x\n\tP/y\no l\r\ny";
  text_reader in(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  std::string got;
  for (int i = 0; i < 4; i++) got += static_cast<char>(in.next());
  EXPECT_EQ(got, "Poly");
  EXPECT_EQ(in.next(), 0);
  EXPECT_EQ(in.next(), 0) << "the end reads 0 again and again";
}

// The integer read after each name shows where read_name stopped. Text before the opening quote is
// skipped, so without a quote the search uses up all the data, leaving an empty name and a 0.
TEST(number_syntax, names) {
  struct name_case {
    const char* text;
    const char* name;
    int32_t next_int;
  } cases[] = {
      {"junk \"tree\" 5,", "tree", 5},
      {"\"t r e e\"5,", "tree", 5},  // whitespace is skipped inside names too
      {"\"abcdefghijkl\"5,", "abcdefghijkl", 5},  // 12 characters and the quote
      {"\"abcdefghijklm\"5,", "abcdefghijkl", 0},  // 'm' taken for the quote; '"' ends an empty number
      {"\"\"5,", "", 5},
      {"no quote at all", "", 0},
  };
  for (const name_case& c : cases) {
    const std::string s = c.text;
    text_reader in(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    // Room for the 12 characters a name can keep and the closing zero.
    char name[13];
    in.read_name(name);
    EXPECT_STREQ(name, c.name) << c.text;
    EXPECT_EQ(in.read_int(), c.next_int) << c.text;
  }
}

}  // namespace
