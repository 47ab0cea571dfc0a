// The shop: buying and selling within money and the weight limit, fitting
// equipment, moving weapons between arsenal and tank, the screens' clicks
// and keys, and which teams shop how.
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/capture.h"
#include "tanks/tank.h"
#include "tanks/tank_weight.h"
#include "tanks/turn_state.h"
#include "ui/shop.h"
#include "ui_fixture.h"
#include "weapons/weapons.h"

namespace {
constexpr int ESC = 1, KEY_1 = 2, Y = 21, O = 24, N = 49;

class shop_test : public tf_test::ui_fixture {
 protected:
  void SetUp() override {
    ui_fixture::SetUp();
    for (team_type& t : teams) {
      t = team_type{};
      t.arsenal[0] = -1;
    }
    turn_state.weight_limit = 1;
    console.verbose = -1;
    reset_capture_counters();
  }
  void TearDown() override {
    tank_list.alloc_tanks(0);
    for (team_type& t : teams) t = team_type{};
    turn_state = turn_state_type{};
    ui_fixture::TearDown();
  }
  // Tanks on the given teams, human unless listed in `computers`.
  void make_tanks(const std::vector<int32_t>& team_of, const std::vector<int>& computers = {}) {
    ASSERT_EQ(tank_list.alloc_tanks(static_cast<int32_t>(team_of.size())), 1);
    for (size_t i = 0; i < team_of.size(); i++) {
      tank_list.tanks[i].team = team_of[i];
      teams[team_slot(team_of[i])].in_use = 1;
    }
    for (int i : computers) tank_list.tanks[i].computer = 1;
  }
  tank_type& tank(int i) { return tank_list.tanks[i]; }
  // Whether the back buffer shows the text as draw_screen_centred draws it
  // (or draw_screen_text, from x).
  bool shows(int x, int y, const std::string& text, int colour, bool centred = true) {
    const std::vector<uint8_t> frame(double_buffer, double_buffer + SCREEN_BYTES);
    std::memset(double_buffer, 0, SCREEN_BYTES);
    if (centred)
      draw_screen_centred(x, y, text.c_str(), colour);
    else
      draw_screen_text(x, y, text.c_str(), colour);
    int ink = 0;
    bool same = true;
    for (int i = 0; i < SCREEN_BYTES; i++)
      if (double_buffer[i]) {
        ink++;
        same &= frame[i] == double_buffer[i];
      }
    std::memcpy(double_buffer, frame.data(), SCREEN_BYTES);
    return same && ink > 0;
  }
  // A click on the tank screen with `key` queued for the box it may open.
  int click_tank(int x, int y, int button = 1, int key = 0) {
    if (key) keys({tf_test::tap(key)});
    return tank_screen_click(tank(0), x, y, button, 0);
  }
};

TEST_F(shop_test, equipment_is_bought_at_exactly_its_price) {
  struct price_case {
    int item;
    int32_t price;
  } cases[] = {{ITEM_MISSLE_PODS, 350000}, {ITEM_LASER_PODS, 430000}, {ITEM_STRONG, 470000},
               {ITEM_ACTIVE, 680000},      {ITEM_MULE, 270000},       {ITEM_TURBO, 350000}};
  make_tanks({0});
  for (const price_case& c : cases) {
    for (int32_t money : {c.price - 1, c.price, -5000}) {
      tank_create(tank(0));
      teams[0].money = money;
      const bool enough = money >= c.price;
      EXPECT_EQ(buy_item(0, tank(0), c.item), enough ? 1 : -1) << c.item << " with " << money;
      EXPECT_EQ(teams[0].money, enough ? 0 : money);
      EXPECT_EQ(item_owned(tank(0), c.item), enough);
      EXPECT_EQ(item_fitted(tank(0), c.item), enough) << "bought equipment is fitted";
    }
    EXPECT_EQ(buy_item(0, tank(0), c.item), -1) << "never bought twice";
  }
  tank_create(tank(0));
  EXPECT_TRUE(item_owned(tank(0), ITEM_NORMAL) && item_owned(tank(0), ITEM_STANDARD));
  EXPECT_EQ(buy_item(0, tank(0), ITEM_NORMAL), -1);
}

TEST_F(shop_test, fitting_and_removing_pods_shields_and_engines) {
  make_tanks({0});
  tank_type& t = tank(0);
  t.owned_pods = POD_MISSLE | POD_LASER;
  t.owned_shields = SHIELD_NORMAL | SHIELD_STRONG;
  t.owned_engines = ENGINE_STANDARD | ENGINE_TURBO;
  t.pods = POD_LASER;
  fit_item(t, ITEM_MISSLE_PODS);
  EXPECT_EQ(t.pods, POD_MISSLE) << "missile pods replace the laser pods";
  EXPECT_TRUE(item_owned(t, ITEM_LASER_PODS));
  fit_item(t, ITEM_MISSLE_PODS);
  EXPECT_EQ(t.pods, 0) << "a second click takes them off";
  fit_item(t, ITEM_STRONG);
  EXPECT_EQ(t.shield, SHIELD_STRONG);
  fit_item(t, ITEM_NORMAL);
  EXPECT_EQ(t.shield, SHIELD_NORMAL);
  fit_item(t, ITEM_TURBO);
  EXPECT_EQ(t.engine, ENGINE_TURBO);

  // The cheat's 255 is read by its bits: both pods, the highest shield and
  // engine, and so weighed.
  t.pods = t.shield = t.engine = 255;
  EXPECT_EQ(equipment_in_use(255), 4);
  for (int item : {ITEM_MISSLE_PODS, ITEM_LASER_PODS, ITEM_ACTIVE, ITEM_TURBO})
    EXPECT_TRUE(item_fitted(t, item)) << item;
  for (int item : {ITEM_NORMAL, ITEM_STRONG, ITEM_STANDARD, ITEM_MULE}) EXPECT_FALSE(item_fitted(t, item)) << item;
  fit_item(t, ITEM_LASER_PODS);
  EXPECT_EQ(t.pods, 0);

  // Through the left column: clicks on the owned rows.
  tank_create(t);
  t.owned_pods = POD_LASER;
  EXPECT_EQ(click_tank(30, 27), CLICK_STAY);
  EXPECT_EQ(t.pods, POD_LASER);
  EXPECT_EQ(click_tank(30, 36), CLICK_STAY);
  EXPECT_EQ(t.pods, 0);
  EXPECT_EQ(click_tank(59, 57), CLICK_STAY);
  EXPECT_EQ(t.shield, SHIELD_NORMAL);
  EXPECT_EQ(teams[0].money, 0);
}

TEST_F(shop_test, purchases_through_their_boxes) {
  make_tanks({0});
  tank_type& t = tank(0);
  struct box_case {
    int y;
    int32_t money;
    int key;  // answers the box
    bool bought;
    int item;
  } cases[] = {
      {20, 350000, Y, true, ITEM_MISSLE_PODS},  {20, 349999, O, false, ITEM_MISSLE_PODS},
      {30, 430000, Y, true, ITEM_LASER_PODS},   {30, 430000, N, false, ITEM_LASER_PODS},
      {70, 470000, Y, true, ITEM_STRONG},       {80, 679999, O, false, ITEM_ACTIVE},
      {120, 270000, Y, true, ITEM_MULE},        {133, 350000, Y, true, ITEM_TURBO},
  };
  for (const box_case& c : cases) {
    tank_create(t);
    teams[0].money = c.money;
    EXPECT_EQ(click_tank(10, c.y, 1, c.key), CLICK_REDRAW) << c.y;
    EXPECT_EQ(item_owned(t, c.item), c.bought) << c.y;
    EXPECT_EQ(teams[0].money, c.bought ? c.money - shop_item_of(c.item).price : c.money);
  }
  EXPECT_EQ(settings.quit_request, -1) << "every box was answered by its key";

  // The box names the price and the money, a negative sum in brackets.
  tank_create(t);
  teams[0].money = -5000;
  click_tank(10, 20, 1, O);
  EXPECT_EQ(teams[0].money, -5000);
  EXPECT_TRUE(shows(94, 98, "They cost 350000 dollars", GRADIENT_WHITE, false));
  EXPECT_TRUE(shows(94, 105, "Your team only has (5000)", GRADIENT_WHITE, false));

  // Fuel: 10 units for 15000, no question asked.
  tank_create(t);
  for (int32_t money : {15000, 14999}) {
    teams[0].money = money;
    const float before = t.fuel;
    click_tank(30, 180);
    EXPECT_FLOAT_EQ(t.fuel, money >= 15000 ? before + 10 : before);
    EXPECT_EQ(teams[0].money, money >= 15000 ? 0 : money);
  }
}

TEST_F(shop_test, weapons_move_between_arsenal_and_tank_and_are_bought) {
  make_tanks({0, 0});
  tank_type& t = tank(0);
  const int row_of_lasers = 17 + 10 * (WEAPON_LASERS - 1);
  struct move_case {
    int arsenal, ammo, button;
    int arsenal_after, ammo_after;
  } cases[] = {
      {2, 0, 1, 1, 1},  // left: arsenal to tank
      {0, 3, 1, 0, 3},  // left with nothing in the arsenal
      {0, 3, 2, 1, 2},  // right: back to the arsenal
      {4, 0, 2, 4, 0},  // right with nothing on the tank
  };
  for (const move_case& c : cases) {
    teams[0].arsenal[WEAPON_LASERS] = c.arsenal;
    t.ammo[WEAPON_LASERS] = c.ammo;
    EXPECT_EQ(click_tank(240, row_of_lasers + 9, c.button), CLICK_STAY);
    EXPECT_EQ(teams[0].arsenal[WEAPON_LASERS], c.arsenal_after);
    EXPECT_EQ(t.ammo[WEAPON_LASERS], c.ammo_after);
  }
  // From one tank of the team to the other, through the arsenal.
  teams[0].arsenal[WEAPON_MIRVS] = 0;
  t.ammo[WEAPON_MIRVS] = 1;
  EXPECT_EQ(move_to_arsenal(0, t, WEAPON_MIRVS), 1);
  EXPECT_EQ(move_to_tank(0, tank(1), WEAPON_MIRVS), 1);
  EXPECT_EQ(tank(1).ammo[WEAPON_MIRVS], 1);
  EXPECT_EQ(t.ammo[WEAPON_MIRVS], 0);
  for (int w : {0, 14, -1}) EXPECT_EQ(move_to_tank(0, t, w), -1) << "no cannon and no unknown ids";

  // The weapon shop: either button on a row buys one when the money is there.
  for (int32_t money : {weapon_price(WEAPON_AIR), weapon_price(WEAPON_AIR) - 1}) {
    teams[0].money = money;
    teams[0].arsenal[WEAPON_AIR] = 0;
    EXPECT_EQ(weapon_shop_click(0, 99, 37 + 8 * (WEAPON_AIR - 1) + 1), 0);
    EXPECT_EQ(teams[0].arsenal[WEAPON_AIR], money >= weapon_price(WEAPON_AIR) ? 1 : 0);
    EXPECT_EQ(teams[0].money, money >= weapon_price(WEAPON_AIR) ? 0 : money);
  }
  teams[0].money = INT32_MAX;
  teams[0].arsenal[WEAPON_FLAME] = INT32_MAX;
  EXPECT_EQ(buy_weapon(0, WEAPON_FLAME), -1) << "a full count is not paid for";
  EXPECT_EQ(teams[0].money, INT32_MAX);
  EXPECT_EQ(weapon_shop_click(0, 50, 180), 1) << "Back";
}

TEST_F(shop_test, the_weight_limit_holds_the_tank_screen) {
  make_tanks({0});
  tank_type& t = tank(0);
  // 785 as created, plus 17 Bovines (1700) and 3 Lasers (15): 2500.
  t.ammo[WEAPON_BOVINE] = 17;
  t.ammo[WEAPON_LASERS] = 3;
  ASSERT_EQ(tank_weight(t), 2500);
  EXPECT_TRUE(may_leave(t));
  t.ammo[WEAPON_LASERS] = 4;
  EXPECT_FALSE(may_leave(t)) << "2505";
  turn_state.weight_limit = 0;
  EXPECT_TRUE(may_leave(t));
  turn_state.weight_limit = 1;

  // Esc is refused with the box (Ok); one Laser back to the arsenal, then
  // Esc leaves.
  const int lasers = 17 + 10 * (WEAPON_LASERS - 1);
  key_down[ESC] = 1;  // cleared on entry: not the one that leaves
  keys({tf_test::tap(ESC)});
  keys({tf_test::tap(O)});
  click(240, lasers, 2);
  keys({tf_test::tap(ESC)});
  EXPECT_EQ(tank_screen(t, 0, 1, 1), TANK_BACK);
  EXPECT_EQ(settings.quit_request, -1);
  EXPECT_EQ(tank_weight(t), 2500);
  EXPECT_EQ(teams[0].arsenal[WEAPON_LASERS], 1);

  // Back, Prev and Next answer as offered.
  struct nav_case {
    int nav, x, answer;
  } cases[] = {{0, 140, TANK_BACK}, {NAV_PREV, 100, TANK_PREV}, {NAV_NEXT, 180, TANK_NEXT},
               {NAV_NEXT, 100, CLICK_STAY}};
  for (const nav_case& c : cases) EXPECT_EQ(tank_screen_click(t, c.x, 190, 1, c.nav), c.answer) << c.x;
}

TEST_F(shop_test, team_screen_walks_its_tanks_and_ends_through_done) {
  make_tanks({1, 0, 1, 1});
  teams[1].money = 100000;
  // Tanks 0, 2 and 3 are team 1's: the first row, Next, fuel for the
  // second, Next, Next again (not offered on the last), Prev, fuel again,
  // Back to the list, then Esc: No, and Done: Yes.
  click(20, 36);
  click(180, 190);
  click(30, 180);
  click(180, 190);
  click(180, 190);
  click(100, 190);
  click(30, 180);
  click(140, 190);
  keys({tf_test::tap(ESC), tf_test::tap(N)});
  click(140, 190);
  keys({tf_test::tap(Y)});
  team_screen(1);
  EXPECT_EQ(settings.quit_request, -1) << "ended by Done, not by running out of frames";
  EXPECT_TRUE(frames.empty());
  EXPECT_FLOAT_EQ(tank(2).fuel, 70.0f);
  EXPECT_FLOAT_EQ(tank(0).fuel, 50.0f);
  EXPECT_FLOAT_EQ(tank(3).fuel, 50.0f);
  EXPECT_EQ(teams[1].money, 70000);

  // The Esc that asks is taken first: otherwise the box would close on it
  // and Y would find no box.
  keys({tf_test::tap(ESC)});
  idle(1);
  keys({tf_test::tap(Y)});
  team_screen(1);
  EXPECT_EQ(settings.quit_request, -1);

  // A console reset can put 127 tanks on a team: the list stops above Done.
  make_tanks(std::vector<int32_t>(127, 1));
  click(140, 190);
  keys({tf_test::tap(Y)});
  team_screen(1);
  EXPECT_EQ(settings.quit_request, -1) << "Done, not a tank row";
}

TEST_F(shop_test, shop_visits_teams_with_tanks_by_screen_or_by_computer) {
  struct visit_case {
    const char* what;
    std::vector<int32_t> team_of;
    std::vector<int> computers;
    std::vector<int> empty_in_use;  // teams in use without tanks
    bool screen;                    // a team screen was shown
    const char* line;
  } cases[] = {
      {"all computer", {0, 0}, {0, 1}, {}, false, "Team 0 has $"},
      {"a team in use without tanks", {0}, {0}, {3}, false, "Team 0 has $"},
      {"one person among computers", {2, 2, 2}, {0, 2}, {}, true, nullptr},
  };
  for (const visit_case& c : cases) {
    make_tanks(c.team_of, c.computers);
    for (int team : c.empty_in_use) teams[team].in_use = 1;
    for (team_type& t : teams) t.money = 100000;
    uint8_t before[768], after[768];
    read_palette(before);
    const int text_before = console.text_len;
    frames_run = 0;
    keys({tf_test::tap(ESC), tf_test::tap(Y)});
    shop();
    EXPECT_EQ(frames_run > 0, c.screen) << c.what;
    EXPECT_EQ(settings.quit_request, -1) << c.what;
    read_palette(after);
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0) << c.what << ": the palette comes back";
    const std::string said(console.text + text_before, console.text + console.text_len);
    if (c.line) {
      EXPECT_NE(said.find(c.line), std::string::npos) << c.what;
    }
    for (int team : c.empty_in_use) EXPECT_EQ(teams[team].money, 100000) << c.what;
    frames.clear();
    for (team_type& t : teams) t = team_type{};
  }
}

TEST_F(shop_test, numbers_and_screens_draw_negatives_in_brackets) {
  struct number_case {
    int64_t v;
    const char* text;
  } cases[] = {{0, "0"}, {5000, "5000"}, {-5000, "(5000)"}, {-3, "(3)"}, {INT64_MIN, "(9223372036854775808)"}};
  for (const number_case& c : cases) EXPECT_EQ(screen_number(c.v), c.text);

  make_tanks({0});
  teams[0].money = -5000;
  weapon_shop_draw(0);
  EXPECT_TRUE(shows(160, 187, "(5000)", GRADIENT_WHITE));
  EXPECT_TRUE(shows(150, 38, "  31000", GRADIENT_GREY)) << "too dear for the team";
  std::memset(double_buffer, 0, SCREEN_BYTES);
  teams[0].money = 5000;
  weapon_shop_draw(0);
  EXPECT_FALSE(shows(160, 187, "(5000)", GRADIENT_WHITE));
  EXPECT_TRUE(shows(160, 187, "5000", GRADIENT_WHITE));

  std::memset(double_buffer, 0, SCREEN_BYTES);
  tank(0).round_kills = -3;
  tank(0).damage = 250;
  team_screen_draw(0, team_members(0));
  EXPECT_TRUE(shows(150, 35, "(3)", GRADIENT_GREY));
  EXPECT_TRUE(shows(300, 35, "250", GRADIENT_GREY));

  // The tank screen marks what is fitted and colours the weight over the limit.
  std::memset(double_buffer, 0, SCREEN_BYTES);
  tank(0).ammo[WEAPON_BOVINE] = 20;
  tank_screen_draw(tank(0), 0, 1, 1);
  EXPECT_TRUE(shows(29, 54, "______", GRADIENT_ORANGE)) << "Normal is in use";
  EXPECT_FALSE(shows(29, 64, "______", GRADIENT_ORANGE)) << "Strong is not";
  EXPECT_TRUE(shows(230, 170, "2785", GRADIENT_RED));
  EXPECT_TRUE(shows(235, 20, "20", GRADIENT_WHITE));
}

TEST_F(shop_test, screenshot_key_honours_shots) {
  make_tanks({0});
  for (uint8_t shots : {0, 1}) {
    settings.shots = shots;
    keys({tf_test::tap(KEY_1), tf_test::tap(ESC)});
    weapon_shop(0);
    EXPECT_EQ(std::filesystem::exists("tfall_00.raw"), shots == 1) << int{shots};
    key_down[KEY_1] = 0;
  }
}

TEST_F(shop_test, the_preview_turns_on_between_screens) {
  make_tanks({0});
  shop_preview = shop_preview_state{};
  tank_preview_draw(tank(0));
  tank_preview_draw(tank(0));
  EXPECT_FLOAT_EQ(shop_preview.angle, 2 * 0.008726646f);
  EXPECT_EQ(shop_preview.guard_spin[0], 0) << "no guard without the Active shield";
  tank(0).shield = 255;
  tank_preview_draw(tank(0));
  EXPECT_GT(shop_preview.guard_spin[0], 0) << "255 counts as Active";

  // Selecting the Strong shield shows its bubble for 30 frames.
  tank(0).owned_shields |= SHIELD_STRONG;
  click_tank(30, 70);
  EXPECT_EQ(shop_preview.bubble, 30);
  for (int i = 0; i < 40; i++) tank_preview_draw(tank(0));
  EXPECT_EQ(shop_preview.bubble, 0);
}
}  // namespace
