// Shopping for an all-computer team: a fixed sequence of rules with coin
// tosses, spending weapons and fuel only down to a reserve.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "ai/ai.h"
#include "console/console.h"
#include "core/random.h"
#include "tanks/tank.h"
#include "tanks/tank_weight.h"
#include "tanks/turn_state.h"
#include "weapons/weapons.h"

namespace {
constexpr int MAX_DRAWS = 100;

struct shopper {
  team_type& team;
  int64_t reserve;

  bool within_budget(int64_t price) const { return int64_t{team.money} - reserve >= price; }
  void pay(int64_t price) {
    team.money = static_cast<int32_t>(std::clamp<int64_t>(int64_t{team.money} - price,
                                                          std::numeric_limits<int32_t>::min(),
                                                          std::numeric_limits<int32_t>::max()));
  }
};

bool coin() { return (game_rand() & 1) == 0; }

void trace(const char* format, const char* name, const char* what = nullptr) {
  if (console.verbose != 1) return;
  // Names are never a format: the line is put together piece by piece.
  std::string line = "\t";
  line += name;
  const char* rest = format;
  if (what) {
    const std::string f = format;
    const size_t at = f.find("%s");
    line += f.substr(0, at);
    line += what;
    line += f.substr(at + 2);
  } else {
    line += rest;
  }
  console.print(line.c_str(), 0);
}

// Would the tank still be within the weight limit with `extra` more load?
bool light_enough(const tank_type& t, int64_t extra) {
  return turn_state.weight_limit != 1 || tank_weight(t) + extra <= MAX_TANK_WEIGHT;
}

// Buys `part` for one slot of the equipment in use (pods, shield or engine)
// when the money allows and the tank, weighed with it, stays light enough.
bool buy_part(shopper& s, tank_type& t, int32_t tank_type::*owned, int32_t tank_type::*slot, int32_t part,
              int32_t price, const char* said) {
  if (!(s.team.money > price - 1)) return false;
  tank_type fitted = t;
  fitted.*slot = part;
  if (!light_enough(fitted, 0)) return false;
  s.pay(price);
  t.*owned |= part;
  t.*slot = part;
  trace(said, t.name);
  return true;
}

// One unit of weapon w: from the arsenal, or bought when `pay_ok`.
void take_or_buy(shopper& s, tank_type& t, int w, bool pay_ok, const char* took, const char* bought) {
  if (!light_enough(t, weapon_weight(w))) return;
  if (s.team.arsenal[w] >= 1) {
    s.team.arsenal[w]--;
    t.ammo[w]++;
    trace(took, t.name);
  } else if (pay_ok) {
    s.pay(weapon_price(w));
    t.ammo[w]++;
    trace(bought, t.name);
  }
}

void phase_one(shopper& s, tank_type& t) {
  if (t.ammo[WEAPON_MIRVS] == 0 && light_enough(t, weapon_weight(WEAPON_MIRVS))) {
    if (s.team.arsenal[WEAPON_MIRVS] >= 1) {
      s.team.arsenal[WEAPON_MIRVS]--;
      t.ammo[WEAPON_MIRVS]++;
      trace(" took a mirv", t.name);
    } else if (s.within_budget(weapon_price(WEAPON_MIRVS))) {
      s.pay(weapon_price(WEAPON_MIRVS));
      t.ammo[WEAPON_MIRVS]++;
      trace(" bought a mirv", t.name);
    }
  }
  while (t.fuel < 30.0f) {
    if (!s.within_budget(FUEL_PRICE)) break;
    s.pay(FUEL_PRICE);
    t.fuel += FUEL_LOT;
  }
}

// Pods, then shields, then engines; some outcomes go straight on to the weapon.
void equipment(shopper& s, tank_type& t) {
  constexpr auto pods = &tank_type::pods, shield = &tank_type::shield, engine = &tank_type::engine;
  if (t.owned_pods == 0) {
    if (coin() && buy_part(s, t, &tank_type::owned_pods, pods, POD_MISSLE, MISSLE_PODS_PRICE, " bought missle pods"))
      take_or_buy(s, t, WEAPON_MISSLES, s.team.money >= weapon_price(WEAPON_MISSLES), " took a missle",
                  " bought a missle");
    if (t.owned_pods == 0) {
      if (coin()) {
        if (buy_part(s, t, &tank_type::owned_pods, pods, POD_LASER, LASER_PODS_PRICE, " bought laser pods"))
          take_or_buy(s, t, WEAPON_LASERS, s.team.money >= weapon_price(WEAPON_LASERS), " took a laser",
                      " bought a laser");
        return;
      }
    }
  }
  if (t.owned_shields == SHIELD_NORMAL && coin()) {
    if (game_rand() & 1)
      buy_part(s, t, &tank_type::owned_shields, shield, SHIELD_STRONG, STRONG_SHIELD_PRICE, " bought strong shields");
    else
      buy_part(s, t, &tank_type::owned_shields, shield, SHIELD_ACTIVE, ACTIVE_SHIELD_PRICE, " bought active shields");
    return;
  }
  if (t.owned_engines == ENGINE_STANDARD && coin()) {
    if (game_rand() & 1)
      buy_part(s, t, &tank_type::owned_engines, engine, ENGINE_MULE, MULE_PRICE, " bought fast engines");
    else
      buy_part(s, t, &tank_type::owned_engines, engine, ENGINE_TURBO, TURBO_PRICE, " bought turbo engines");
  }
}

// One weapon for the tank; false when the draws ran out and shopping ends.
bool one_weapon(shopper& s, tank_type& t) {
  auto affordable = [&](int w) { return s.within_budget(weapon_price(w)) && light_enough(t, weapon_weight(w)); };
  int w = 0;
  int draws = 0;
  do {
    w = game_rand() % 13 + 1;
    if ((t.owned_pods & POD_MISSLE) && t.ammo[WEAPON_MISSLES] == 0 && !affordable(w)) w = WEAPON_MISSLES;
    draws++;
  } while (!affordable(w) && draws < MAX_DRAWS);
  if (draws >= MAX_DRAWS - 1) return false;
  if (s.team.arsenal[w] >= 1) {
    s.team.arsenal[w]--;
    t.ammo[w]++;
    trace(" took a %s", t.name, weapon_long_name(w));
  } else {
    s.pay(weapon_price(w));
    t.ammo[w]++;
    trace(" bought a %s", t.name, weapon_long_name(w));
  }
  return true;
}
}  // namespace

void ai_buy(int32_t team) {
  if (team < 0 || team >= NUM_TEAMS) return;
  bool has_tanks = false;
  for (int32_t i = 0; i < tank_list.count; i++) has_tanks |= tank_list.tanks[i].team == team;
  if (!has_tanks) return;  // nobody to shop for: the passes below would never end

  shopper s{teams[team], (2 * int64_t{teams[team].money}) / 3};
  for (int32_t i = 0; i < tank_list.count; i++)
    if (tank_list.tanks[i].team == team) phase_one(s, tank_list.tanks[i]);

  bool shopping = true;
  while (shopping) {
    for (int32_t i = 0; i < tank_list.count; i++) {
      tank_type& t = tank_list.tanks[i];
      if (t.team != team) continue;
      equipment(s, t);
      if (!one_weapon(s, t)) shopping = false;
    }
  }
  char line[64];
  std::snprintf(line, sizeof line, "\tTeam %d has $%d left", static_cast<int>(team), static_cast<int>(s.team.money));
  console.print(line, 0);
}
