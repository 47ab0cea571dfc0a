#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "ai/ai.h"
#include "console/console.h"
#include "core/random.h"
#include "land/land.h"
#include "platform/platform.h"
#include "render/view.h"
#include "shell/settings.h"
#include "support/console_text.h"
#include "tanks/tank.h"
#include "tanks/turn_state.h"
#include "weapons/weapons.h"

namespace {
using tf_test::console_text;
using tf_test::occurrences;

// A flat, empty field and n tanks on two teams, the first one's turn.
class ai_test : public ::testing::Test {
 protected:
  void SetUp() override {
    set_default_settings();
    speed = 1.0f;
    yscale = 5;
    console.verbose = -1;
    std::memset(land.height, 0, LAND_CELLS);
    std::memset(land.object, NO_OBJECT, LAND_CELLS);
    std::memset(key_down, 0, 128);
    settings.key_bindings[KEY_UP] = 72;
    settings.key_bindings[KEY_DOWN] = 80;
    settings.key_bindings[KEY_LEFT] = 75;
    settings.key_bindings[KEY_RIGHT] = 77;
    settings.key_bindings[KEY_FORWARD] = 30;
    settings.key_bindings[KEY_BACKWARD] = 44;
    settings.key_bindings[KEY_FIRE] = 57;
    set_rand_state(12345);
    ai = ai_type{};
    ai_reset(ai);
    turn_state.weight_limit = 1;
  }

  void tanks(int n) {
    ASSERT_EQ(tank_list.alloc_tanks(n), 1);
    for (int i = 0; i < n; i++) {
      tank_create(tank_list.tanks[i]);
      tank_list.tanks[i].team = i;
      for (int w = 1; w < NUM_WEAPONS; w++) tank_list.tanks[i].ammo[w] = 0;
    }
    tank_list.current = 0;
  }
  tank_type& tank(int i) { return tank_list.tanks[i]; }
  void put(int i, float x, float z) {
    tank(i).x = static_cast<fixed>(x * FIXED_ONE);
    tank(i).z = static_cast<fixed>(z * FIXED_ONE);
  }
  bool held(key_action a) { return key_down[settings.key_bindings[a]] != 0; }
};

TEST_F(ai_test, choice_rules_in_order) {
  struct rule_case {
    const char* what;
    int weapon_stock;  // weapon id given one unit, -1 for none
    float own_health;
    float enemy_distance;
    float enemy_health;
    int enemies;
    int expect_weapon;  // -1: the general rule (weapon from the rotation)
    int expect_target;
  };
  const rule_case cases[] = {
      {"flame at 18.0 cells", WEAPON_FLAME, 100, 18.0f, 100, 1, WEAPON_FLAME, 1},
      {"no flame at 18.01 cells", WEAPON_FLAME, 100, 18.01f, 100, 1, -1, 1},
      {"moles on a weak enemy", WEAPON_MOLES, 100, 40, 30, 1, WEAPON_MOLES, 1},
      {"no moles on a strong enemy", WEAPON_MOLES, 100, 40, 31, 1, -1, 1},
      {"rag with two enemies near", WEAPON_RAG, 24.9f, 20, 100, 2, WEAPON_RAG, 0},
      {"no rag with one enemy near", WEAPON_RAG, 24.9f, 20, 100, 1, -1, 1},
      {"no rag in good health", WEAPON_RAG, 25, 20, 100, 2, -1, 1},
  };
  for (const rule_case& c : cases) {
    SCOPED_TRACE(c.what);
    tanks(1 + c.enemies);
    put(0, 100, 100);
    tank(0).health = c.own_health;
    if (c.weapon_stock >= 0) tank(0).ammo[c.weapon_stock] = 1;
    for (int e = 1; e <= c.enemies; e++) {
      put(e, 100, 100 + c.enemy_distance + static_cast<float>(e - 1));
      tank(e).health = c.enemy_health;
    }
    ai_reset(ai);
    ai.weap = 0;
    console.verbose = 1;
    const int before = occurrences(console_text(), "ai: attack target is tank");
    ai_choose(ai);
    console.verbose = -1;
    const bool general = occurrences(console_text(), "ai: attack target is tank") > before;
    EXPECT_EQ(ai.chosen, 1);
    EXPECT_EQ(ai.target, c.expect_target);
    EXPECT_EQ(general, c.expect_weapon < 0);
    if (c.expect_weapon >= 0) {
      EXPECT_EQ(ai.weap, c.expect_weapon);
    }
    EXPECT_FLOAT_EQ(ai.angle_prec, 0.19634954f);
  }
}

TEST_F(ai_test, general_rule_targets_and_ties) {
  // Nobody to attack: tank 0, the player itself.
  tanks(2);
  tank(1).team = 0;
  put(0, 100, 100);
  put(1, 120, 100);
  ai_choose(ai);
  EXPECT_EQ(ai.target, 0);

  // Two enemies in mirror places score the same: the lower index wins.
  tanks(3);
  tank(2).team = 1;
  put(0, 100, 100);
  put(1, 110, 100);
  put(2, 90, 100);
  ai_reset(ai);
  ai_choose(ai);
  EXPECT_EQ(ai.target, 1);
  // The bearing is in [0, 2pi) and points at the target: (-sin, cos) of it.
  EXPECT_GE(ai.dir, 0.0f);
  EXPECT_LT(ai.dir, 6.2832f);
  EXPECT_NEAR(-std::sin(ai.dir), 1.0f, 1e-5f);
}

TEST_F(ai_test, rotation_skips_weapons_and_empty_stock) {
  tanks(2);
  put(0, 100, 100);
  put(1, 100, 140);
  tank(0).ammo[WEAPON_FLAME] = 0;
  for (int w : {WEAPON_RAG, WEAPON_MISSLES, WEAPON_LASERS, WEAPON_DABOMBS}) tank(0).ammo[w] = 5;
  for (int round = 0; round < 200; round++) {
    ai_reset(ai);
    ai_choose(ai);
    EXPECT_TRUE(ai.weap == WEAPON_CANNON || ai.weap == WEAPON_DABOMBS) << ai.weap;
  }
}

TEST_F(ai_test, power_search_without_a_hit_ends_at_the_floor) {
  // The target stands a cell away on a small hill: every simulated shot
  // climbs past it before coming down, so the search never finds a hit.
  tanks(2);
  put(0, 100, 100);
  put(1, 100, 101);
  for (int z = 100; z <= 102; z++)
    for (int x = 99; x <= 101; x++) land.height[z * LAND_SIZE + x] = 10;
  land.height[100 * LAND_SIZE + 100] = 0;
  ai_choose(ai);
  EXPECT_NEAR(ai.power, 0.15f, 1e-4f);

  // With a MIRV the rule takes one more step off.
  tank(0).ammo[WEAPON_MIRVS] = 1;
  for (uint64_t seed = 1; seed < 200; seed++) {
    set_rand_state(seed);
    ai_reset(ai);
    ai_choose(ai);
    if (ai.weap == WEAPON_MIRVS) break;
  }
  ASSERT_EQ(ai.weap, WEAPON_MIRVS);
  EXPECT_NEAR(ai.power, 0.10f, 1e-4f);
}

TEST_F(ai_test, simulated_shots_end_whatever_the_launch) {
  tanks(2);
  put(0, 100, 100);
  put(1, 100.2f, 100);
  // Nothing horizontal survives truncation at this speed: the cap ends it.
  speed = 1e9f;
  simulated_shot s = ai_simulate_shot(ai, tank(0).x, tank(0).z, 0.0f, -1.5f, 1.0f, 1000.0f);
  EXPECT_GE(s.below, 0);
  speed = 1.0f;
  // Straight up at a huge scale: heights far beyond 32 bits stay defined.
  yscale = 2000000;
  s = ai_simulate_shot(ai, tank(0).x, tank(0).z, 0.0f, -1.5707f, 1.0f, 1000.0f);
  EXPECT_GE(s.hits, 0);
  yscale = 5;
  EXPECT_EQ(ai_step_cap(1.0f), 4000);
  EXPECT_EQ(ai_step_cap(1e30f), 50000);
}

TEST_F(ai_test, simulated_shot_counts_objects_and_ground) {
  tanks(2);
  put(0, 100, 100);
  // A flat shot along +z at a tree row: the probe meets the trees.
  for (int x = 95; x <= 105; x++) land.object[120 * LAND_SIZE + x] = 0;
  simulated_shot s = ai_simulate_shot(ai, tank(0).x, tank(0).z, 0.0f, 0.0f, 1.0f, 60.0f);
  EXPECT_GT(s.hits, 0);
  EXPECT_GT(s.below, 0);  // a level shot falls under the flat ground at once
  std::memset(land.object, NO_OBJECT, LAND_CELLS);
  s = ai_simulate_shot(ai, tank(0).x, tank(0).z, 0.0f, -0.6f, 1.0f, 20.0f);
  EXPECT_EQ(s.hits, 0);
  EXPECT_EQ(s.below, 0);  // climbing, it reaches the range in the air
}

TEST_F(ai_test, object_near_looks_at_the_cross_on_the_map) {
  land.object[10 * LAND_SIZE + 11] = 3;
  EXPECT_TRUE(ai_object_near(10, 10));   // right of it
  EXPECT_TRUE(ai_object_near(11, 9));    // below
  EXPECT_FALSE(ai_object_near(12, 11));  // diagonal
  land.object[0] = 3;
  EXPECT_TRUE(ai_object_near(0, 0));
  EXPECT_FALSE(ai_object_near(-2, 0));
  EXPECT_FALSE(ai_object_near(300, 300));
}

TEST_F(ai_test, sight_profile_counts_per_cell_of_distance) {
  tanks(2);
  put(0, 100, 100);
  put(1, 100, 120);
  ai.target = 1;
  land.object[110 * LAND_SIZE + 100] = 2;
  for (int z = 104; z < 109; z++) land.height[z * LAND_SIZE + 100] = 50;
  const sight_profile p = ai_sight_profile(ai);
  EXPECT_FLOAT_EQ(p.distance, 20.0f);
  EXPECT_FLOAT_EQ(p.object_fraction, 3.0f / 20.0f);
  EXPECT_FLOAT_EQ(p.terrain_fraction, 5.0f / 20.0f);
}

TEST_F(ai_test, low_fuel_skips_the_drive_and_near_destination_stops_at_once) {
  tanks(2);
  put(0, 100, 100);
  put(1, 100, 140);
  tank(0).fuel = 0.5f;
  ai_think(ai);
  EXPECT_EQ(ai.driving, 0);
  EXPECT_EQ(ai.chosen, 1);

  ai_reset(ai);
  tank(0).fuel = 50;
  ai.driving = 1;
  ai.dest_x = tank(0).x + 2 * FIXED_ONE;
  ai.dest_z = tank(0).z;
  tank(0).drive_speed = 0.3f;
  ai_drive(ai);
  EXPECT_EQ(ai.driving, 0);
  EXPECT_EQ(tank(0).drive_speed, 0.0f);
  EXPECT_FALSE(held(KEY_FORWARD));
}

TEST_F(ai_test, stalled_drive_reverses_then_gives_up) {
  tanks(2);
  put(0, 100, 100);
  ai.driving = 1;
  ai.dest_x = tank(0).x;
  ai.dest_z = tank(0).z + 40 * FIXED_ONE;  // straight ahead: no turning
  int frames = 0;
  while (ai.driving && frames < 200) {
    ai_release_actions();
    const bool backing = ai.back_frames > 0;
    ai_drive(ai);  // the tank never moves
    frames++;
    if (backing && ai.back_frames > 0) {
      EXPECT_TRUE(held(KEY_BACKWARD));
    }
  }
  EXPECT_EQ(ai.driving, 0);
  EXPECT_EQ(ai.stalls, 2);
  // 11 still frames, 11 reversing ones without speed, 11 more still frames.
  EXPECT_EQ(frames, 11 + 11 + 11);
}

TEST_F(ai_test, elevation_times_out_into_two_moves_then_fires_as_it_is) {
  tanks(2);
  put(0, 100, 100);
  ai.chosen = ai.dir_set = ai.weap_set = 1;
  ai.positioned = 1;
  ai.vangle = -0.5f;  // never reached: nothing moves the barrel here
  int moves_seen = 0;
  for (int frame = 0; frame < 400 && !ai.vangle_set; frame++) {
    if (ai.driving) {
      ai.driving = 0;  // the drive ends at once
      moves_seen++;
    }
    ai_think(ai);
  }
  EXPECT_EQ(moves_seen, 2);
  EXPECT_EQ(ai.vangle_set, 1);
  EXPECT_FALSE(held(KEY_UP));

  // Already within a degree: the phase ends in its first frame.
  ai_reset(ai);
  ai.chosen = ai.dir_set = ai.weap_set = ai.positioned = 1;
  ai.vangle = tank(0).elevation - 0.0349065850f - tank(0).pitch;
  ai_think(ai);
  EXPECT_EQ(ai.vangle_set, 1);
  EXPECT_EQ(ai.vangle_frames, 1);
}

TEST_F(ai_test, fire_is_held_until_the_power_then_let_go) {
  tanks(2);
  ai.chosen = ai.dir_set = ai.weap_set = ai.vangle_set = ai.positioned = 1;
  ai.power = 0.3f;
  int held_frames = 0;
  for (int frame = 0; frame < 50; frame++) {
    ai_think(ai);
    if (held(KEY_FIRE)) {
      held_frames++;
      tank(0).firing = 1;
      tank(0).power += 0.046875f;  // what the controls do with the key held
    }
  }
  EXPECT_EQ(held_frames, 7);  // 7 x 3/64 is the first value at or above 0.3
  EXPECT_EQ(ai.firing, 0);

  // A charge that stops growing lets the key go instead of holding the turn.
  ai_reset(ai);
  ai.chosen = ai.dir_set = ai.weap_set = ai.vangle_set = ai.positioned = 1;
  ai.power = 1.0f;
  tank(0).power = 0.2f;
  ai_think(ai);
  EXPECT_TRUE(held(KEY_FIRE));
  ai_think(ai);  // firing, yet the power stood still
  EXPECT_FALSE(held(KEY_FIRE));
  EXPECT_EQ(ai.firing, 0);
}

TEST_F(ai_test, unbound_actions_are_never_pressed_and_aligned_heading_is_no_nan) {
  tanks(2);
  settings.key_bindings[KEY_LEFT] = 0;
  settings.key_bindings[KEY_RIGHT] = 0;
  ai.chosen = ai.positioned = 1;
  ai.dir = 1.0f;
  tank(0).heading = 1.0f;
  ai_think(ai);
  EXPECT_EQ(key_down[0], 0);
  EXPECT_EQ(ai.dir_set, 1);  // acos of a rounded 1.0000001 is 0, not NaN
}

TEST_F(ai_test, verbose_traces_only_in_verbose_mode) {
  tanks(2);
  put(0, 100, 100);
  put(1, 100, 110);
  tank(0).ammo[WEAPON_FLAME] = 1;
  std::strcpy(tank(1).name, "%s%n");
  const std::string before = console_text();
  ai_choose(ai);
  EXPECT_EQ(console_text(), before);
  console.verbose = 1;
  ai_reset(ai);
  ai_choose(ai);
  EXPECT_NE(console_text().find("ai is flaming %s%n"), std::string::npos);
  console.verbose = -1;
}

class ai_buy_test : public ai_test {
 protected:
  void team_of(int n, int32_t money) {
    tanks(n);
    for (int i = 0; i < n; i++) tank(i).team = 0;
    teams[0] = team_type{};
    teams[0].money = money;
    teams[0].in_use = 1;
  }
};

TEST_F(ai_buy_test, reserve_limits_weapons_and_fuel) {
  team_of(1, 90000);
  tank(0).fuel = 5.0f;
  ai_buy(0);
  // 30000 spendable: a MIRV (34000) is not, two fuel lots are; nothing costs
  // more than what was above the reserve.
  EXPECT_EQ(tank(0).ammo[WEAPON_MIRVS], 0);
  EXPECT_FLOAT_EQ(tank(0).fuel, 25.0f);
  EXPECT_GE(teams[0].money, 60000 - 20000);
}

TEST_F(ai_buy_test, fuel_to_thirty_and_arsenal_first) {
  team_of(1, 3000000);
  tank(0).fuel = 5.0f;
  teams[0].arsenal[WEAPON_MIRVS] = 2;
  ai_buy(0);
  EXPECT_FLOAT_EQ(tank(0).fuel, 35.0f);
  EXPECT_EQ(teams[0].arsenal[WEAPON_MIRVS], 1);
  EXPECT_GE(tank(0).ammo[WEAPON_MIRVS], 1);

  team_of(1, 3000000);
  tank(0).fuel = 30.0f;
  ai_buy(0);
  EXPECT_FLOAT_EQ(tank(0).fuel, 30.0f);
}

TEST_F(ai_buy_test, poor_team_stops_and_empty_team_returns) {
  team_of(2, 1000);
  ai_buy(0);
  EXPECT_EQ(teams[0].money, 1000);
  EXPECT_NE(console_text().find("Team 0 has $1000 left"), std::string::npos);

  tanks(2);  // teams 0 and 1 only: nobody in team 5
  teams[5].money = 5000000;
  teams[5].in_use = 1;
  ai_buy(5);
  EXPECT_EQ(teams[5].money, 5000000);
}

TEST_F(ai_buy_test, weight_limit_holds_when_on) {
  for (int limit : {1, 0}) {
    team_of(1, 2000000000);
    turn_state.weight_limit = static_cast<int8_t>(limit);
    for (int visit = 0; visit < 30; visit++) ai_buy(0);
    int64_t w = 0;
    const tank_type& t = tank(0);
    for (int id = 0; id < NUM_WEAPONS; id++) w += int64_t{t.ammo[id]} * weapon_weight(id);
    if (limit == 1) {
      EXPECT_LE(w, 2500);
    } else {
      EXPECT_GT(w, 2500);
    }
  }
}
}  // namespace
