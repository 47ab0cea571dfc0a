// The credits: a timed animation in the text menu's glyphs and palette,
// run from the main menu. Esc ends it at any pause and stays set for the
// caller to clear; a closed window ends it too.
#pragma once

struct menu_type;

// 1 when done or ended early.
int credits(menu_type& m);

// What the credits show, for the sequence and its tests.
struct credit_greeting {
  const char* name;
  const char* reason;
};
extern const char* const CREDITED_NAME;
extern const credit_greeting CREDIT_GREETINGS[2];
extern const char* const CREDIT_TESTERS[];
extern const int CREDIT_TESTER_COUNT;
