// The shop between rounds: every team in use spends its money. Teams with a
// person go through the team screen, the tank screen and the weapon shop
// (mouse-driven, Esc to leave); teams of computer players buy by themselves.
// shop() itself is declared with the turn logic that calls it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tanks/tank.h"

// The equipment of the tank screen's left column, in its order.
enum shop_item {
  ITEM_MISSLE_PODS, ITEM_LASER_PODS, ITEM_NORMAL, ITEM_STRONG, ITEM_ACTIVE,
  ITEM_STANDARD, ITEM_MULE, ITEM_TURBO, SHOP_ITEMS
};

struct shop_item_info {
  const char* label;  // as the tank screen shows it
  int row;            // its text row; clicks from row - 3 to row + 6 choose it
  int32_t price;      // 0: comes with the tank
  const char* ask;    // the purchase question: price, then money
  const char* cant;   // the can't-afford box: price, then money
};
const shop_item_info& shop_item_of(int item);

// The shield or engine in use by its highest bit (1, 2 or 4; 0 when no bit
// is set): the cheat's 255 counts as Active and XG5 Turbo.
int32_t equipment_in_use(int32_t value);
bool item_owned(const tank_type& t, int item);
bool item_fitted(const tank_type& t, int item);
// An owned item: pods are fitted or taken off (one kind at a time), a
// shield or engine is selected.
void fit_item(tank_type& t, int item);

// Money is the team's (numbers outside 0..9 are held at the nearest team).
// Every change saturates; each operation answers 1, or -1 changing nothing.
bool can_afford(int32_t team, int64_t price);
// Pays for an item the tank does not own, owns it and fits it.
int buy_item(int32_t team, tank_type& t, int item);
int buy_fuel(int32_t team, tank_type& t);
// Weapons 1..13: one unit into the arsenal, or between it and the tank.
int buy_weapon(int32_t team, int w);
int move_to_tank(int32_t team, tank_type& t, int w);
int move_to_arsenal(int32_t team, tank_type& t, int w);
// Whether the tank may leave its screen: within the weight limit when on.
bool may_leave(const tank_type& t);

// A number as the screens draw it: negatives as "(5)", the font has no minus.
std::string screen_number(int64_t v);

// The screens. Each runs its own frames until left, or at once when the
// window closes.
void team_screen(int32_t team);
// nav: bit 2 offers Prev, bit 1 Next. Answers 0 Back, 1 Next, 2 Prev.
inline constexpr int NAV_NEXT = 1, NAV_PREV = 2;
inline constexpr int TANK_BACK = 0, TANK_NEXT = 1, TANK_PREV = 2;
int tank_screen(tank_type& t, int nav, int position, int count);
void weapon_shop(int32_t team);

// Pieces of the screens, for tests.
std::vector<int32_t> team_members(int32_t team);
void team_screen_draw(int32_t team, const std::vector<int32_t>& members);
void tank_screen_draw(const tank_type& t, int nav, int position, int count);
void tank_preview_draw(const tank_type& t);
void weapon_shop_draw(int32_t team);
// A click on the tank screen (button 1 left, 2 right): a leave answer, or
// one of these.
inline constexpr int CLICK_STAY = -1;    // the screen goes on
inline constexpr int CLICK_REDRAW = -2;  // a box or the weapon shop covered it
int tank_screen_click(tank_type& t, int x, int y, int button, int nav);
// 1 when the click was on Back.
int weapon_shop_click(int32_t team, int x, int y);
// The turning preview's state, kept from one tank screen to the next.
struct shop_preview_state {
  float angle = 0;
  float guard_spin[3] = {0, 0, 0};
  int bubble = 0;  // frames of the strong-shield bubble still to show
};
extern shop_preview_state shop_preview;
