/*
 * Feeds get_arg a table of lines and word numbers, and checks both its result and what it leaves
 * in the destination. Result 1 means the word was copied, -1 that the line has no such word. An
 * empty line still has an empty word 0, while a line of spaces has none.
 */
#include <cstring>
#include <string>

#include "console_test_util.h"

namespace {
struct get_arg_case {
  std::string line;
  int n;
  int result;
  std::string word;  // expected when result is 1
};

TEST(get_arg, splits_words_as_the_command_language_does) {
  // At 300 characters it cannot fit the 256-byte destination, so the first 255 are expected, plain
  // or quoted.
  const std::string long_word(300, 'w');
  const get_arg_case cases[] = {
      {"sound   irq    5", 0, 1, "sound"},
      {"sound   irq    5", 1, 1, "irq"},
      {"sound   irq    5", 2, 1, "5"},
      {"sound   irq    5", 3, -1, ""},
      {"   leading", 0, 1, "leading"},
      {"   ", 0, -1, ""},
      {"", 0, 1, ""},
      {"", 1, -1, ""},
      {"cmd   ", 1, -1, ""},
      {"a\tb c", 0, 1, "a\tb"},  // only the space separates
      {"set_name 3 \"Big Tank\"", 2, 1, "Big Tank"},
      {"set_name 3 \"\"", 2, 1, ""},
      {"set_name 3 \"\" next", 3, 1, "next"},
      {"exec \"my file.cfg\"", 1, 1, "my file.cfg"},
      {"a \"b c\" d", 2, 1, "d"},
      {"\"q\"rest tail", 0, 1, "q"},
      {"\"q\"rest tail", 1, 1, "tail"},
      {"a \"never closed", 1, 1, "never closed"},
      {"a \"never closed", 2, -1, ""},
      {"x " + long_word, 1, 1, long_word.substr(0, 255)},
      {"x \"" + long_word + "\"", 1, 1, long_word.substr(0, 255)},
  };
  for (const get_arg_case& c : cases) {
    char dest[256];
    // The filler gives a missing word something to leave untouched, and would show up behind a
    // copied word that lacked its closing zero.
    std::memset(dest, '#', sizeof dest);
    dest[255] = 0;
    const std::string before = dest;
    EXPECT_EQ(get_arg(c.line.c_str(), dest, c.n), c.result) << "line '" << c.line << "' n " << c.n;
    if (c.result == 1)
      EXPECT_EQ(std::string(dest), c.word) << "line '" << c.line << "' n " << c.n;
    else
      EXPECT_EQ(std::string(dest), before) << "a missing word leaves the destination alone";
  }
}
}  // namespace
