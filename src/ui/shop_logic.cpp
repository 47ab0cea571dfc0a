// What the shop's screens do to money, arsenals and tanks.
#include <cmath>

#include "tanks/tank_weight.h"
#include "tanks/turn_state.h"
#include "ui/shop.h"
#include "weapons/weapons.h"

namespace {
// Decides which of the tank's three pairs of fields an item works on: the owned mask and the value
// in use.
enum item_kind { PODS, SHIELD, ENGINE };

// Ties what the screen shows of an item to the field it belongs to and its bit there, so one set
// of functions serves all the items.
struct item_entry {
  shop_item_info info;
  item_kind kind;
  int32_t bit;
};

// Indexed directly by shop_item, so the rows must stay in that enum's order.
const item_entry items[SHOP_ITEMS] = {
    {{"Missles", 20, MISSLE_PODS_PRICE, "Would you like to purchace\nmissle pods?\n\nThe cost is %s dollars\nYour team has %s\n",
      "You cant afford to purchase\nMissle Pods now\n\nThey cost %s dollars\nYour team only has %s\n"},
     PODS, POD_MISSLE},
    {{"Lasers", 30, LASER_PODS_PRICE, "Would you like to purchace\nlaser pods?\n\nThe cost is %s dollars\nYour team has %s\n",
      "You cant afford to purchase\nLaser Pods now\n\nThey cost %s dollars\nYour team only has %s\n"},
     PODS, POD_LASER},
    {{"Normal", 60, 0, "", ""}, SHIELD, SHIELD_NORMAL},
    {{"Strong", 70, STRONG_SHIELD_PRICE,
      "Would you like to purchace\nStrong Shields?\n\nThe cost is %s dollars\nYour team has %s\n",
      "You cant afford to purchase\nStrong Shields now\n\nThey cost %s dollars\nYour team only has %s\n"},
     SHIELD, SHIELD_STRONG},
    {{"Active", 80, ACTIVE_SHIELD_PRICE,
      "Would you like to purchace\nActive Shields?\n\nThe cost is %s dollars\nYour team has %s\n",
      "You cant afford to purchase\nActive Shields now\n\nThey cost %s dollars\nYour team only has %s\n"},
     SHIELD, SHIELD_ACTIVE},
    {{"Standard", 110, 0, "", ""}, ENGINE, ENGINE_STANDARD},
    {{"Mule XP", 120, MULE_PRICE, "Would you like to purchace\nthe Mule XP?\n\nThe cost is %s dollars\nYour team has %s\n",
      "You cant afford to purchase\nthe Mule XP now\n\nThey cost %s dollars\nYour team only has %s\n"},
     ENGINE, ENGINE_MULE},
    {{"XG5 Turbo", 130, TURBO_PRICE,
      "Would you like to purchace\nthe XG5 Turbo?\n\nThe cost is %s dollars\nYour team has %s\n",
      "You cant afford to purchase\nthe XG5 Turbo now\n\nThey cost %s dollars\nYour team only has %s\n"},
     ENGINE, ENGINE_TURBO},
};

// An index outside the table answers the first entry instead of reading past the array.
const item_entry& entry(int item) { return items[item >= 0 && item < SHOP_ITEMS ? item : 0]; }

// Each owned field is a mask: a tank can own several shields while using one.
int32_t owned_bits(const tank_type& t, item_kind kind) {
  return kind == PODS ? t.owned_pods : kind == SHIELD ? t.owned_shields : t.owned_engines;
}

team_type& team_of(int32_t team) { return teams[team_slot(team)]; }

// Weapon 0 is left out, so it can be neither bought nor moved. This test also guards the array
// indexing in the functions below.
bool shop_weapon(int w) { return w >= 1 && w < NUM_WEAPONS; }

// Makes no check of its own: callers test can_afford first.
void pay(int32_t team, int64_t price) { add_money(team, -price); }
}  // namespace

const shop_item_info& shop_item_of(int item) { return entry(item).info; }

// Tests from the top bit down, so 6 answers 4 and 3 answers 2.
int32_t equipment_in_use(int32_t value) {
  if (value & 4) return 4;
  if (value & 2) return 2;
  if (value & 1) return 1;
  return 0;
}

bool item_owned(const tank_type& t, int item) {
  const item_entry& e = entry(item);
  return (owned_bits(t, e.kind) & e.bit) != 0;
}

// Pods are tested by their bit, but a shield or engine only counts if it is the highest bit set:
// with a shield value of 3, bit 2 is fitted and bit 1 is not.
bool item_fitted(const tank_type& t, int item) {
  const item_entry& e = entry(item);
  if (e.kind == PODS) return (t.pods & e.bit) != 0;
  return equipment_in_use(e.kind == SHIELD ? t.shield : t.engine) == e.bit;
}

// Does not look at ownership, so the caller has to. Choosing pods that are already on takes them
// off, while choosing the current shield or engine again changes nothing.
void fit_item(tank_type& t, int item) {
  const item_entry& e = entry(item);
  if (e.kind == PODS)
    t.pods = (t.pods & e.bit) ? 0 : e.bit;  // one kind of pods replaces the other
  else if (e.kind == SHIELD)
    t.shield = e.bit;
  else
    t.engine = e.bit;
}

// Compares in 64 bits, so a price beyond the int32 range is not cut down first. Money equal to the
// price is enough.
bool can_afford(int32_t team, int64_t price) { return int64_t{team_of(team).money} >= price; }

// Both refusals come before the payment, so a -1 leaves money and tank as they were.
int buy_item(int32_t team, tank_type& t, int item) {
  const item_entry& e = entry(item);
  if (item_owned(t, item) || !can_afford(team, e.info.price)) return -1;
  pay(team, e.info.price);
  if (e.kind == PODS)
    t.owned_pods |= e.bit;
  else if (e.kind == SHIELD)
    t.owned_shields |= e.bit;
  else
    t.owned_engines |= e.bit;
  // Pods are set directly because fit_item toggles: if the bit were already in t.pods, it would
  // take off the pair just paid for.
  if (e.kind == PODS)
    t.pods = e.bit;
  else
    fit_item(t, item);
  return 1;
}

int buy_fuel(int32_t team, tank_type& t) {
  if (!can_afford(team, FUEL_PRICE)) return -1;
  pay(team, FUEL_PRICE);
  t.fuel += FUEL_LOT;
  return 1;
}

int buy_weapon(int32_t team, int w) {
  team_type& s = team_of(team);
  // shop_weapon has to come first, since w then indexes the arsenal. A count at INT32_MAX refuses
  // the sale before any money goes, so the increment cannot overflow.
  if (!shop_weapon(w) || !can_afford(team, weapon_price(w)) || s.arsenal[w] == INT32_MAX) return -1;
  pay(team, weapon_price(w));
  s.arsenal[w]++;
  return 1;
}

int move_to_tank(int32_t team, tank_type& t, int w) {
  team_type& s = team_of(team);
  // Both counts are checked before either changes, so a unit is neither lost nor made on the way.
  if (!shop_weapon(w) || s.arsenal[w] < 1 || t.ammo[w] == INT32_MAX) return -1;
  s.arsenal[w]--;
  t.ammo[w]++;
  return 1;
}

int move_to_arsenal(int32_t team, tank_type& t, int w) {
  team_type& s = team_of(team);
  if (!shop_weapon(w) || t.ammo[w] < 1 || s.arsenal[w] == INT32_MAX) return -1;
  t.ammo[w]--;
  s.arsenal[w]++;
  return 1;
}

// A tank at exactly MAX_TANK_WEIGHT may leave. The weight only matters while weight_limit is 1.
bool may_leave(const tank_type& t) { return turn_state.weight_limit != 1 || tank_weight(t) <= MAX_TANK_WEIGHT; }

// For -5 the cast gives 2^64 - 5, and subtracting that from 0 wraps round to 5, shown as "(5)".
std::string screen_number(int64_t v) {
  if (v >= 0) return std::to_string(v);
  // The magnitude as unsigned: the lowest int64 has no positive twin.
  return "(" + std::to_string(0 - static_cast<uint64_t>(v)) + ")";
}
