// The HUD drawn into a test-owned back buffer and read back glyph by glyph.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "render/frame.h"
#include "render/hud.h"
#include "render/render_fixture.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "tanks/tank.h"
#include "tanks/turn_state.h"
#include "weapons/weapons.h"

namespace {
using tf_test::BACKGROUND;

// Draws the HUD into the fixture's buffer and turns the pixels back into text, so that the tests
// compare strings and not pictures. A test sets the globals hud, speed, frame_count and tank_list,
// calls frame() to clear, draw and count one frame, then reads cells with text8 or small_text, or
// looks at the raw pixels. Both readers work relative to hud.colour_base, so it must be the base
// the HUD was drawn with. The globals outlive a test, which is why they are reset both before and
// after each one.
class hud_test : public tf_test::render_fixture {
 protected:
  void SetUp() override {
    render_fixture::SetUp();
    hud = hud_type();
    speed = 1.0f;
    frame_count = 0;
    tank_list.alloc_tanks(0);
  }
  void TearDown() override {
    tank_list.alloc_tanks(0);
    hud = hud_type();
    speed = 1.0f;
    frame_count = 0;
    render_fixture::TearDown();
  }

  // The 8x8 character in the cell at (x, y): ' ' for an empty cell, '?' for
  // one that matches no glyph; a highlighted one comes back with bit 7 set.
  int char8_at(int x, int y) const {
    const uint8_t* rom = read_rom_font();
    uint8_t bits[8] = {};
    int lit = -1;
    for (int i = 0; i < 8; i++)
      for (int j = 0; j < 8; j++) {
        const uint8_t p = at(x + j, y + i);
        if (p == BACKGROUND) continue;
        // Glyph row i is drawn in colour_base + i, or 8 higher when highlighted. Taking both away
        // leaves 0 or 8: a highlighted pixel in row 3 has colour_base + 11 and gives 8.
        const int base = p - hud.colour_base - i;
        if (base != 0 && base != 8) return '?';
        // A cell that mixes plain and highlighted pixels is no valid character.
        if (lit != -1 && lit != base) return '?';
        lit = base;
        // The leftmost pixel goes to bit 7, the order of the font's own rows, so the eight bytes
        // can be compared directly.
        bits[i] |= static_cast<uint8_t>(0x80 >> j);
      }
    if (lit == -1) return ' ';
    for (int c = 33; c < 127; c++)
      if (std::memcmp(rom + c * 8, bits, 8) == 0) return lit ? c | 128 : c;
    return '?';
  }
  // `n` cells from (x, y), 8 pixels apart; highlighted characters in upper case
  // brackets would be awkward, so `lit` reports whether every drawn one was.
  std::string text8(int x, int y, int n, bool* lit = nullptr) const {
    std::string s;
    bool all = true;
    for (int k = 0; k < n; k++) {
      const int c = char8_at(x + 8 * k, y);
      // Blanks do not count against the highlight, so an empty line reports lit as true; check the
      // text as well.
      if (c != ' ' && !(c & 128)) all = false;
      s += static_cast<char>(c & 127);
    }
    if (lit) *lit = all;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // The small-font character whose cell starts at (x, y), or ' ' / '?'.
  char small_at(int x, int y, int shade) const {
    // The whole 4 by 5 area is compared for each candidate, background included, so a glyph with
    // an extra or a missing pixel does not match.
    for (int c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
      const uint8_t* rows;
      int w;
      small_glyph(static_cast<uint8_t>(c), rows, w);
      bool same = true;
      for (int i = 0; i < 5 && same; i++)
        for (int j = 0; j < 4 && same; j++) {
          // Row bits are right-aligned: with w = 3, column 0 is bit 2 and column 2 is bit 0.
          // Testing j < w first keeps the shift from going negative.
          const bool set = j < w && (rows[i] >> (w - 1 - j) & 1);
          // The colour rises by one per row from the shade. Shade 3 ends at the brightest grey, 0
          // is the dim form, and 11 lies in the red half of the ramp.
          const uint8_t want = set ? static_cast<uint8_t>(hud.colour_base + shade + i) : BACKGROUND;
          same = at(x + j, y + i) == want;
        }
      if (same) return static_cast<char>(c);
    }
    // Nothing matched: a wholly empty cell is a space, while stray pixels make it '?'.
    for (int i = 0; i < 5; i++)
      for (int j = 0; j < 4; j++)
        if (at(x + j, y + i) != BACKGROUND) return '?';
    return ' ';
  }
  // Letters stand 5 pixels apart; numbers are packed tighter and are read with a step of 4.
  std::string small_text(int x, int y, int n, int shade, int step = 5) const {
    std::string s;
    for (int k = 0; k < n; k++) s += small_at(x + step * k, y, shade);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  void frame(bool following = false) {
    clear();
    draw_hud(following);
    // Counted after the draw, so draw_hud sees the number of frames before this one.
    frame_count++;
  }
  tank_type& one_tank() {
    tank_list.alloc_tanks(1);
    tank_type& t = tank_list.tanks[0];
    // Off the screen, so that the tank's label does not mix with the text being read.
    t.screen_x = t.screen_y = -1;
    return t;
  }
};

TEST_F(hud_test, eleven_messages_keep_the_last_ten_and_shift_up) {
  for (int i = 0; i <= 10; i++) hud_message(("line " + std::to_string(i)).c_str(), 0);
  EXPECT_EQ(hud.msg_count, 10);
  frame();
  for (int i = 0; i < 10; i++) EXPECT_EQ(text8(0, 8 * i, 40), "line " + std::to_string(i + 1)) << i;
  EXPECT_EQ(text8(0, 80, 40), "");
}

TEST_F(hud_test, a_message_lives_its_frames_and_the_lines_below_wait) {
  hud_message("first", 0);
  speed = 0.25f;  // the second line's life is 50 frames
  hud_message("second", 0);
  speed = 1.0f;
  // After 199 frames the first message has one left. The second used up its 50 long before, yet it
  // still counts, because lines leave from the top.
  for (int f = 0; f < 199; f++) frame();
  EXPECT_EQ(text8(0, 0, 40), "first") << "200 frames at speed 1";
  EXPECT_EQ(text8(0, 8, 40), "") << "run out, but waiting behind the top line";
  EXPECT_EQ(hud.msg_count, 2);
  frame();
  EXPECT_EQ(hud.msg_count, 1) << "the top line goes";
  frame();
  EXPECT_EQ(text8(0, 0, 40), "") << "the expired one moved up is not drawn";
  EXPECT_EQ(hud.msg_count, 0) << "and goes too";

  // A life is 200 frames times the speed, cut to a whole number; here that would be 0, so it is
  // held at 1.
  speed = 0.001f;  // trunc(0.2) frames would never show
  hud_message("brief", 0);
  EXPECT_EQ(hud.msg_timer[0], 1);
  frame();
  EXPECT_EQ(text8(0, 0, 40), "brief");
}

TEST_F(hud_test, highlighted_and_long_and_high_byte_messages) {
  const std::string long_text(60, 'x');
  hud_message(long_text.c_str(), 1);
  hud_message("\xC1\xFF" "ok", 0);
  frame();
  bool lit = false;
  EXPECT_EQ(text8(0, 0, 40, &lit), std::string(39, 'x')) << "cut to 39";
  EXPECT_TRUE(lit);
  EXPECT_EQ(char8_at(0, 8), 'A' | 128) << "a byte of 128 or more is its highlighted low half";
  // Reading starts at the third cell: 0xC1 fills the first, and 0xFF, whose low half is 127, takes
  // the second.
  EXPECT_EQ(text8(16, 8, 5, &lit), "ok");
  EXPECT_FALSE(lit);
}

TEST_F(hud_test, values_show_their_digits_at_fixed_places) {
  tank_type& t = one_tank();
  hud.show_status = HUD_STATUS_HIDDEN;
  hud.hud_weapon = WEAPON_MIRVS;
  // Three places are shown, blank-padded on the left. Larger values keep their last three digits,
  // so 1234 reads "234", and a negative one becomes a dash in the middle place.
  struct row {
    int32_t value;
    const char* shown;  // columns 5, 13, 21
  } cases[] = {{0, "  0"}, {9, "  9"}, {10, " 10"}, {99, " 99"}, {100, "100"}, {999, "999"},
               {1234, "234"}, {2147483647, "647"}, {-1, " -"}, {-7, " -"}};
  for (const row& c : cases) {
    t.ammo[WEAPON_MIRVS] = c.value;
    frame();
    EXPECT_EQ(text8(5, 190, 3), c.shown) << c.value;
  }
  hud.hud_weapon = WEAPON_CANNON;
  frame();
  EXPECT_EQ(text8(5, 190, 3), " -") << "the Cannon's endless ammunition";
  EXPECT_EQ(text8(40, 190, 35), weapon_long_name(WEAPON_CANNON));
  hud.hud_weapon = -1;
  frame();
  EXPECT_EQ(text8(0, 190, 40), "") << "line hidden";

  // Both clocks get the same number. The turn clock lights up by itself between 5 (plain) and 4
  // (lit); the countdown follows countdown_highlight whatever its value.
  struct clock_case {
    int32_t seconds;
    const char* shown;
    bool lit;
  } clocks[] = {{30, " 30", false}, {5, "  5", false}, {4, "  4", true}, {120, "120", false}};
  for (const clock_case& c : clocks) {
    hud.turn_seconds = c.seconds;
    hud.countdown = c.seconds;
    hud.countdown_highlight = 0;
    frame();
    bool lit = false;
    EXPECT_EQ(text8(290, 190, 3, &lit), c.shown);
    EXPECT_EQ(lit, c.lit) << "turn clock " << c.seconds;
    EXPECT_EQ(text8(290, 10, 3, &lit), c.shown);
    EXPECT_FALSE(lit) << "countdown " << c.seconds;
  }
  hud.countdown_highlight = 1;
  frame();
  bool lit = false;
  text8(290, 10, 3, &lit);
  EXPECT_TRUE(lit);
}

TEST_F(hud_test, status_block_of_the_current_tank) {
  tank_type& t = one_tank();
  tank_set_name(t, "Gunner");
  // Fractions are cut, not rounded: 57.9 health must read 57, and 50.5 fuel must read 50.
  t.health = 57.9f;
  t.team = 3;
  t.fuel = 50.5f;
  t.view_outside = -1;
  t.bomb_view = -1;
  hud.hud_weapon = -1;
  frame();
  EXPECT_EQ(text8(40, 180, 20), "Gunner");
  EXPECT_EQ(text8(5, 180, 3), " 57");
  EXPECT_EQ(text8(5, 170, 6), "Team 3");
  EXPECT_EQ(small_text(265, 85, 4, 3), "VIEW");
  EXPECT_EQ(small_text(265, 91, 8, 0), "INTERNAL");
  EXPECT_EQ(small_text(265, 100, 11, 3), "MISSILE CAM");
  EXPECT_EQ(small_text(265, 106, 8, 0), "DISABLED");
  EXPECT_EQ(small_text(265, 115, 3, 3), "GAS");
  EXPECT_EQ(small_text(265, 121, 3, 0, 4), "50");

  t.view_outside = 1;
  t.fuel = 5.0f;
  frame();
  EXPECT_EQ(small_text(265, 91, 8, 0), "EXTERNAL");
  // The same digits cell is now read with shade 11 in place of 0, so a number in the normal colour
  // would come back as '?'.
  EXPECT_EQ(small_text(265, 121, 3, 11, 4), "5") << "low fuel in red";

  hud.show_status = HUD_STATUS_HIDDEN;
  frame();
  EXPECT_EQ(text8(0, 170, 40), "");
  EXPECT_EQ(small_text(265, 85, 4, 3), "");
}

TEST_F(hud_test, enabled_and_missile_cam_blink_with_the_frame_count) {
  tank_type& t = one_tank();
  t.bomb_view = 1;
  hud.hud_weapon = -1;
  // The text shows while frames / speed, cut to a whole number, is in the second half of each 16.
  // At speed 2, frames 30 and 31 both give 15 and show, and 32 gives 16 and hides.
  struct row {
    int32_t frames;
    float speed;
    bool shown;
  } cases[] = {{0, 1, false}, {7, 1, false}, {8, 1, true}, {15, 1, true}, {16, 1, false},
               {30, 2, true} /* 15 */, {31, 2, true}, {32, 2, false}};
  for (const row& c : cases) {
    speed = c.speed;
    hud.show_status = HUD_STATUS_SHOWN;
    // The count is set by hand and draw_hud called directly, because frame() would advance it
    // between the three draws that must share it.
    frame_count = c.frames;
    clear();
    draw_hud(true);
    EXPECT_EQ(small_text(265, 106, 7, 11), c.shown ? "ENABLED" : "") << c.frames << " at " << c.speed;
    EXPECT_EQ(text8(120, 190, 11), "") << "status shown: no camera line";

    hud.show_status = HUD_STATUS_HIDDEN;
    clear();
    draw_hud(true);
    bool lit = false;
    EXPECT_EQ(text8(120, 190, 11, &lit), c.shown ? "Missile Cam" : "") << c.frames;
    // An empty line also reads as lit, so the highlight is checked only when there is text.
    if (c.shown) {
      EXPECT_TRUE(lit);
    }
    clear();
    draw_hud(false);
    EXPECT_EQ(text8(120, 190, 11), "") << "nothing has the camera";
  }
}

TEST_F(hud_test, power_gauge_bars_and_fill) {
  hud.hud_weapon = -1;
  // The lit width is gauge * 320, cut to a whole pixel and held to 0..320: 0.001 gives 0.32 and
  // lights nothing, while 3.0 stops at the full width.
  struct row {
    float gauge;
    int lit;  // bright pixels of the middle rows
  } cases[] = {{0.5f, 160}, {1.0f, 320}, {0.001f, 0}, {3.0f, 320}, {-0.5f, 0}};
  const uint8_t b = hud.colour_base;
  for (const row& c : cases) {
    hud.power_gauge = c.gauge;
    frame();
    for (int x = 0; x < SCREEN_W; x++) {
      // The border rows mirror each other: 190 to 192 climb from b to b + 2, and 199 to 197 do the
      // same from below. The four rows between carry the fill.
      for (int k = 0; k < 3; k++) {
        ASSERT_EQ(at(x, 190 + k), b + k) << c.gauge;
        ASSERT_EQ(at(x, 199 - k), b + k) << c.gauge;
      }
      for (int y = 193; y <= 196; y++) ASSERT_EQ(at(x, y), x < c.lit ? b + 15 : b + 8) << c.gauge << " " << x;
    }
    EXPECT_EQ(at(0, 189), BACKGROUND);
  }
  // Exactly zero hides the gauge, whereas 0.001 and -0.5 above still draw an unlit bar.
  hud.power_gauge = 0;
  frame();
  EXPECT_TRUE(drawn().empty()) << "hidden";
}

TEST_F(hud_test, tank_labels_centre_on_the_tank_and_clip_at_the_edges) {
  tank_list.alloc_tanks(1);
  tank_type& t = tank_list.tanks[0];
  hud.show_status = HUD_STATUS_HIDDEN;
  hud.hud_weapon = -1;
  tank_set_name(t, "AB");
  t.team = 4;
  t.on_screen = 1;
  // The number is health less pending damage, cut to a whole number and not below 0: 55.9 - 10
  // reads 45, and 20 - 30 reads 0. Each digit takes 4 pixels, so n digits start 2 * n left of the
  // tank.
  struct row {
    float health, pending;
    int first;  // column of the first digit, relative to the tank
    const char* digits;
  } cases[] = {{7, 0, -2, "7"}, {100, 0, -6, "100"}, {55.9f, 10, -4, "45"}, {20, 30, -2, "0"}};
  t.screen_x = 100;
  t.screen_y = 100;
  for (const row& c : cases) {
    t.health = c.health;
    t.pending_damage = c.pending;
    frame();
    EXPECT_EQ(small_text(100 + c.first, 97, 3, 3, 4), c.digits) << c.health;
    EXPECT_EQ(small_text(95, 91, 2, 3), "AB");
    EXPECT_EQ(small_text(85, 85, 4, 3), "TEAM");
    // Read on its own because the digit is at 108, not at the 110 that five steps of 5 from 85
    // would give.
    EXPECT_EQ(small_at(108, 85, 3), '4');
  }
  t.on_screen = 0;
  frame();
  EXPECT_EQ(small_text(85, 85, 4, 0), "TEAM") << "dim when hidden behind the land";

  // At column 318 only what falls on columns up to 318 is drawn.
  t.health = 100;
  t.pending_damage = 0;
  // Centred here, the team line starts at 303 and the digits at 312, so both run over the right
  // edge and must be cut.
  t.screen_x = 318;
  frame();
  for (const auto& p : drawn()) EXPECT_LE(p.first, 318);
  EXPECT_NE(at(318, 85), BACKGROUND) << "the T of Team at 303..306 and beyond";
  EXPECT_NE(at(312, 97), BACKGROUND) << "first digit at 312";

  // Near the top and the left edge nothing leaves the buffer.
  for (int sx : {0, 1, 318})
    for (int sy : {0, 1, 2, 198}) {
      t.screen_x = sx;
      t.screen_y = sy;
      frame();
      // A pixel drawn at column -1 would land in column 319 of the row above, so the limit of 318
      // catches a spill on the left as well.
      for (const auto& p : drawn()) {
        EXPECT_LE(p.first, 318);
        EXPECT_LE(p.second, 198);
      }
    }

  t.screen_x = 319;
  t.screen_y = 100;
  frame();
  EXPECT_TRUE(drawn().empty()) << "off the labelled area";
  t.screen_x = 100;
  t.health = 0;
  frame();
  EXPECT_TRUE(drawn().empty()) << "dead and no wreck";
  // Health is still 0 here; the running wreck timer alone brings the label back.
  t.wreck_timer = 5;
  frame();
  EXPECT_FALSE(drawn().empty()) << "a burning wreck keeps its label";
}

TEST_F(hud_test, high_name_bytes_and_no_tanks_draw_safely) {
  tank_list.alloc_tanks(1);
  tank_type& t = tank_list.tanks[0];
  tank_set_name(t, "\xC1\xE2\x80\xFF");
  t.screen_x = 160;
  t.screen_y = 100;
  t.on_screen = 1;
  hud.hud_weapon = WEAPON_JAFFA;
  frame();
  // The bytes lose their top bit: 0xC1 becomes 'A' and 0xE2 becomes 'b', drawn as a capital. The
  // last two, 0 and 127, leave blank cells that small_text trims. Four cells of 5 pixels start 10
  // left of column 160.
  EXPECT_EQ(small_text(150, 91, 4, 3), "AB") << "taken modulo 128";
  EXPECT_EQ(char8_at(40, 180), 'A' | 128);

  // With no tank there is no ammunition to count, but the weapon's name comes from hud_weapon and
  // must still be drawn.
  tank_list.alloc_tanks(0);
  frame();
  EXPECT_EQ(text8(0, 170, 40), "") << "no status block";
  EXPECT_EQ(text8(0, 180, 4), "");
  EXPECT_EQ(text8(5, 190, 3), "") << "no ammunition digits";
  EXPECT_EQ(text8(40, 190, 35), weapon_long_name(WEAPON_JAFFA));

  hud.hud_weapon = 99;  // never a weapon: an empty line
  frame();
  EXPECT_TRUE(drawn().empty());
}

TEST_F(hud_test, a_new_game_clears_what_a_shot_left) {
  // Each field is moved away from the value expected after new_game, so one that is not reset
  // shows up.
  hud.power_gauge = 0.7f;
  hud.countdown = 3;
  hud.countdown_highlight = 1;
  hud.show_status = HUD_STATUS_HIDDEN;
  hud.hud_weapon = -1;
  hud_message("kept", 0);
  new_game(2);
  EXPECT_EQ(hud.power_gauge, 0.0f);
  EXPECT_EQ(hud.countdown, 0);
  EXPECT_EQ(hud.countdown_highlight, 0);
  EXPECT_EQ(hud.show_status, HUD_STATUS_SHOWN);
  EXPECT_EQ(hud.hud_weapon, 0);
  EXPECT_EQ(hud.msg_count, 1) << "messages outlive the game";
}

TEST_F(hud_test, palette_is_a_grey_and_a_red_ramp) {
  hud_palette(HUD_TEXT_FIRST);
  EXPECT_EQ(hud.colour_base, HUD_TEXT_FIRST);
  // Both ramps run from 16 to 16 + 6 * 7 = 58, inside the palette's 0..63 range. The second puts
  // that value in red alone.
  for (int i = 0; i < 8; i++) {
    uint8_t r, g, b;
    read_palette_entry(HUD_TEXT_FIRST + i, r, g, b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({16 + 6 * i, 16 + 6 * i, 16 + 6 * i}));
    read_palette_entry(HUD_HIGHLIGHT_FIRST + i, r, g, b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({16 + 6 * i, 0, 0}));
  }
}
}  // namespace
