#include "ui/credits.h"

#include <cstring>

#include "core/random.h"
#include "platform/platform.h"
#include "render/frame.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "sound/sound.h"
#include "ui/menu.h"
#include "ui/pace_frame.h"
#include "ui/screen_kit.h"

// One name stands for every role: the game is the team's work. The greetings
// go to the players; the testers are what tests the game. Each tester is
// padded to half a typed row, so that they line up in two columns.
const char* const CREDITED_NAME = "The team";
const credit_greeting CREDIT_GREETINGS[2] = {
    {"All you players!", "for every shot in the dark"},
    {"You!", "for coming back for more"},
};
const char* const CREDIT_TESTERS[] = {
    "Unit tests       ", "Sanitizers       ", "Fuzzers          ", "Headless probes  ",
    "Snapshots        ", "Soak runs        ", "Benchmarks       ", "and every player",
};
const int CREDIT_TESTER_COUNT = sizeof CREDIT_TESTERS / sizeof CREDIT_TESTERS[0];

namespace {
constexpr int SCAN_ESC = 1;
// Esc is looked at this often a second while the credits pause: a tap is
// let go again within a retrace or two, and a look once a pause would miss it.
constexpr int LOOKS = 200;
constexpr int TYPE_LEFT = 25, TYPE_TOP = 25, TYPE_RIGHT = 295, TYPE_BOTTOM = 190;

class credits_run {
 public:
  explicit credits_run(menu_type& menu) : m(menu) {}

  // Esc down or the window closed: the sequence is over.
  bool over() const { return key_down[SCAN_ESC] == 1 || settings.quit_request == 1; }

  void clear() { std::memset(double_buffer, 0, SCREEN_BYTES); }
  void text(int x, int y, const char* t, uint8_t colour) { menu_draw_text(m, y * SCREEN_W + x, t, colour); }
  void show(int x, int y, const char* t, uint8_t colour, int sample) {
    sound.play_sample(sample);
    text(x, y, t, colour);
    present_screen();
  }
  // 1/rate of a second since the last pause; true when the sequence is to end.
  bool pace(int rate) {
    for (int i = 0; i < LOOKS / rate; i++) {
      pace_frame(LOOKS);
      if (over()) return true;
      keys_seen();
    }
    return false;
  }
  // n tenths of a second.
  bool wait(int n) {
    for (int i = 0; i < n; i++)
      if (pace(10)) return true;
    return false;
  }
  // n frames of the smear: the screen burns away.
  bool burn(int n) {
    for (int i = 0; i < n; i++) {
      menu_smear(double_buffer);
      present_screen();
      if (over()) return true;
    }
    return false;
  }
  // Ten copies of the name scattered over a clear screen, then burnt away.
  bool scatter() {
    clear();
    for (int i = 0; i < 10; i++) {
      const int x = static_cast<int>(game_rand() % 254) + 5;
      const int y = static_cast<int>(game_rand() % 182) + 5;
      const uint8_t colour = game_rand() % 2 ? MENU_HIGHLIGHT : MENU_TEXT;
      text(x, y, CREDITED_NAME, colour);
      sound.play_sample(SAMPLE_TICK1);
      present_screen();
    }
    if (wait(10)) return true;
    sound.play_sample(SAMPLE_FIRE1);
    return burn(120);
  }
  // The testers letter by letter, in alternating colours, from the top left;
  // a full screen starts again at the top, over the old letters.
  bool typewriter() {
    clear();
    int x = TYPE_LEFT, y = TYPE_TOP;
    for (int k = 0; k < CREDIT_TESTER_COUNT; k++) {
      const bool red = k % 2 == 1;
      for (const char* c = CREDIT_TESTERS[k]; *c; c++) {
        menu_draw_char(m, y * SCREEN_W + x, static_cast<uint8_t>(*c), red ? MENU_HIGHLIGHT : MENU_TEXT);
        x += 8;
        if (x > TYPE_RIGHT) {
          x = TYPE_LEFT;
          y += 10;
          if (y > TYPE_BOTTOM) y = TYPE_TOP;
        }
        if (over()) return true;
        present_screen();
        sound.play_sample(red ? SAMPLE_TICK1 : SAMPLE_TICK2);
        if (pace(40)) return true;
      }
    }
    return false;
  }

 private:
  menu_type& m;
};

// The whole sequence; true when it was ended early.
bool run_credits(credits_run& c) {
  c.clear();
  c.show(128, 80, "Credits?", MENU_TEXT, SAMPLE_TICK1);
  if (c.wait(10)) return true;
  c.show(128, 96, "Hmmmm...", MENU_TEXT, SAMPLE_TICK1);
  if (c.wait(10)) return true;
  c.show(136, 112, "Oh yea", MENU_TEXT, SAMPLE_TICK1);
  if (c.wait(10)) return true;

  if (c.scatter()) return true;
  c.clear();
  sound.play_sample(SAMPLE_TICK1);
  c.text(112, 88, "Just in case", MENU_TEXT);
  c.text(88, 104, "you missed that...", MENU_TEXT);
  present_screen();
  if (c.wait(10)) return true;
  if (c.scatter()) return true;

  c.show(136, 20, PRODUCT_NAME, MENU_HIGHLIGHT, SAMPLE_TICK2);
  if (c.wait(10)) return true;
  struct role {
    const char* title;
    int x, y;
  };
  const role roles[] = {{"Programmer", 70, 80}, {"Artist", 102, 90}, {"Sound Man", 78, 100}, {"Everything Else", 30, 110}};
  for (const role& r : roles) {
    c.show(r.x, r.y, r.title, MENU_HIGHLIGHT, SAMPLE_TICK1);
    if (c.wait(10)) return true;
    if (&r == &roles[3]) {  // the last holder comes a beat late, with the next frame
      sound.play_sample(SAMPLE_TICK2);
      present_screen();
      c.text(170, r.y, CREDITED_NAME, MENU_TEXT);
    } else {
      c.show(170, r.y, CREDITED_NAME, MENU_TEXT, SAMPLE_TICK2);
    }
    if (c.wait(10)) return true;
  }
  present_screen();
  if (c.wait(25)) return true;
  sound.play_sample(SAMPLE_FIRE1);
  if (c.burn(70)) return true;

  c.clear();
  c.show(120, 96, "Greets to:", MENU_HIGHLIGHT, SAMPLE_TICK1);
  if (c.wait(15)) return true;
  const int name_x[2] = {96, 144}, reason_x[2] = {56, 64};
  for (int g = 0; g < 2; g++) {
    c.clear();
    sound.play_sample(SAMPLE_TICK1);
    c.text(name_x[g], 88, CREDIT_GREETINGS[g].name, MENU_HIGHLIGHT);
    c.text(reason_x[g], 100, CREDIT_GREETINGS[g].reason, MENU_TEXT);
    present_screen();
    if (c.wait(25)) return true;
  }

  c.clear();
  c.show(96, 88, "and of course...", MENU_HIGHLIGHT, SAMPLE_TICK1);
  if (c.wait(10)) return true;
  c.show(16, 104, "My faithful army of prebeta testers:", MENU_HIGHLIGHT, SAMPLE_TICK1);
  if (c.wait(15)) return true;

  if (c.typewriter()) return true;
  present_screen();
  return c.wait(50);
}
}  // namespace

int credits(menu_type& m) {
  credits_run c(m);
  run_credits(c);
  return 1;
}
