/*
 * Drives the turn logic directly, without controls or flying shells: pending damage is written
 * into the tanks, and settle_damage, next_turn, new_round or turn_flow then turn it into money,
 * deaths and a change of turn. Ending a turn only sets turn_over; turn_flow settles one death per
 * call, waits while object_list holds anything, and moves on once no death is left. The tests
 * therefore empty the list by hand to stand for a finished explosion. Tanks, teams, turn_state,
 * hud, speed and the console are globals, so the fixture resets most of them around each test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "console/commands.h"
#include "console/console_test_util.h"
#include "core/random.h"
#include "render/hud.h"
#include "shell/settings.h"
#include "tanks/tank.h"
#include "tanks/turn_state.h"
#include "weapons/object_list.h"

namespace {
// A few tanks on chosen teams, named by their place in the list ("t0" ..),
// the money of every team at 0 and the turn order at its start.
class turn_test : public ::testing::Test {
 protected:
  console_type con;  // runs the commands; the turn logic prints to the game's console
  turn_test() { register_commands(&con); }
  // Table tests also call this at the start of each case, so it has to undo whatever the previous
  // case left. It does not free the tanks; make_tanks replaces them.
  void SetUp() override {
    set_rand_state(4242);
    speed = 1.0f;
    console.verbose = -1;
    for (team_type& t : teams) t = team_type{};
    turn_team = 0;
    for (int32_t& last : team_last_tank) last = 0;
    turn_state = turn_state_type{};
    reset_turn();
    object_list.list_clear();
  }
  void TearDown() override {
    object_list.list_clear();
    console.verbose = -1;
    speed = 1.0f;
    tank_list.alloc_tanks(0);
  }
  // A failed ASSERT here returns from this helper only, not from the test that called it. An empty
  // list is allowed and leaves the game without tanks.
  void make_tanks(const std::vector<int32_t>& team_of) {
    ASSERT_EQ(tank_list.alloc_tanks(static_cast<int32_t>(team_of.size())), 1);
    for (size_t i = 0; i < team_of.size(); i++) {
      tank_list.tanks[i].team = team_of[i];
      tank_set_name(tank_list.tanks[i], ("t" + std::to_string(i)).c_str());
    }
  }
  tank_type& tank(int i) { return tank_list.tanks[i]; }
  // What the global console printed while `f` ran.
  template <class F>
  rows printed(F f) {
    // The row that text_len stands in belongs to earlier output, so what f prints is read from the
    // row after it.
    const int first = console.text_len / CONSOLE_COLS + 1;
    f();
    return rows_since(console, first);
  }
  // A death's explosion and all it threw have played out.
  static void explosions_over() { object_list.list_clear(); }
  // Frames of the turn flow until the turn has changed (at most `limit`),
  // each death's explosion over by the next frame.
  int frames_until_next_turn(int limit) {
    for (int n = 1; n <= limit; n++) {
      // Read before turn_flow, because only a fall during this very call counts as a change of
      // turn.
      const bool over = turn_state.turn_over;
      explosions_over();
      turn_flow();
      if (over && !turn_state.turn_over) return n;
    }
    return -1;
  }
};

// Damage is cut to whole points before it is paid at 100 each, so 23.7 earns 2300, while health
// keeps the fraction and ends at 76.3. Hitting the own team costs the same rate and counts as
// negative damage. Killing a team-mate still pays the 10000 for a kill, so 150 damage nets -5000,
// but a suicide costs 10000 and one kill. Less than 1 health left means dead, and health is then
// set to exactly 0. The "lost $0" row comes from the shooter himself, who is settled like the
// others.
TEST_F(turn_test, settling_turns_damage_into_money_kills_and_deaths) {
  struct settle_case {
    const char* what;
    std::vector<int32_t> teams;  // tank 0 shoots
    std::vector<float> pending;
    int result;
    int32_t money0, money1;  // teams 0 and 1
    int32_t damage, kills;   // the shooter's (the round's and the game's alike)
    std::vector<float> health;
    rows verbose;
  } cases[] = {
      {"an enemy hit for 23.7", {0, 1}, {0, 23.7f}, 0, 2300, 0, 23, 0, {100, 76.3f},
       {"  t0 shot his team and lost $0", "  t0 got $2300"}},
      {"a team-mate killed", {0, 0, 1}, {0, 150, 0}, 1, -15000 + 10000, 0, -150, 1, {100, 0, 100},
       {"  t0 shot his team and lost $0", "  t0 shot his team and lost $15000", "  t0 got $10000", "  t1 died"}},
      {"a suicide", {0, 1}, {120, 0}, 1, -12000 - 10000, 0, -120, -1, {0, 100},
       {"  t0 shot his team and lost $12000", "  t0 killed himself and lost $10000", "  t0 died for the cause"}},
      {"left on 0.5 health is dead", {0, 1}, {0, 99.5f}, 1, 9900 + 10000, 0, 99, 1, {100, 0},
       {"  t0 shot his team and lost $0", "  t0 got $9900", "  t0 got $10000", "  t1 died"}},
      {"left on 1 health lives", {0, 1}, {0, 99}, 0, 9900, 0, 99, 0, {100, 1},
       {"  t0 shot his team and lost $0", "  t0 got $9900"}},
  };
  for (const settle_case& c : cases) {
    SetUp();
    make_tanks(c.teams);
    for (size_t i = 0; i < c.pending.size(); i++) tank(static_cast<int>(i)).pending_damage = c.pending[i];
    // The money rows are only expected with verbose at 1; it goes back to -1 before the checks so
    // the next case starts quiet.
    console.verbose = 1;
    int result = 0;
    const rows said = printed([&] { result = settle_damage(); });
    console.verbose = -1;
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(said, c.verbose) << c.what;
    EXPECT_EQ(teams[0].money, c.money0) << c.what;
    EXPECT_EQ(teams[1].money, c.money1) << c.what;
    EXPECT_EQ(tank(0).damage, c.damage) << c.what;
    EXPECT_EQ(tank(0).round_damage, c.damage) << c.what;
    EXPECT_EQ(tank(0).kills, c.kills) << c.what;
    EXPECT_EQ(tank(0).round_kills, c.kills) << c.what;
    for (size_t i = 0; i < c.health.size(); i++) {
      EXPECT_FLOAT_EQ(tank(static_cast<int>(i)).health, c.health[i]) << c.what << " tank " << i;
      EXPECT_EQ(tank(static_cast<int>(i)).pending_damage, 0) << c.what;
      // A wreck gets 25 frames at speed 1, and a tank that lives must keep its timer at 0.
      EXPECT_EQ(tank(static_cast<int>(i)).wreck_timer, c.health[i] == 0 ? 25 : 0) << c.what;
    }
  }
}

TEST_F(turn_test, two_deaths_from_one_shot_are_settled_one_at_a_time) {
  make_tanks({0, 1, 1, 2});
  tank(1).pending_damage = 200;
  tank(2).pending_damage = 150;
  // Wreck time is scaled by the speed, so the usual 25 frames become 50 below.
  speed = 2.0f;
  hud.msg_count = 0;
  EXPECT_EQ(settle_damage(), 1);
  EXPECT_EQ(tank(1).health, 0);
  EXPECT_EQ(tank(1).wreck_timer, 50);
  ASSERT_EQ(hud.msg_count, 1);
  // Highlighted text has 128 added to its characters, here to the 't' of the tank's name.
  EXPECT_EQ(hud.msg_text[0][0], 't' + 128) << "a death is highlighted";
  EXPECT_EQ(tank(2).health, 100) << "the second waits for the first's explosion";
  EXPECT_EQ(tank(2).pending_damage, 150);
  tank(2).pending_damage += 30;  // the first one's delayed blast
  EXPECT_EQ(settle_damage(), 1);
  EXPECT_EQ(tank(2).health, 0);
  EXPECT_EQ(settle_damage(), 0);
  // Tank 1's 200 and tank 2's 150 + 30 make 380 points, so team 0 gets 38000 and two kills at
  // 10000. Both deaths are credited to tank 0 because the turn has not changed between the calls.
  EXPECT_EQ(teams[0].money, 100 * 380 + 2 * 10000);
  EXPECT_EQ(tank(0).kills, 2);
  EXPECT_EQ(tank(0).damage, 380);
  EXPECT_EQ(tank(3).health, 100);
}

// The first flow settles tank 1, the second finds its explosion in the list and does nothing, the
// third settles tank 2, and the fourth has no death left and passes the turn. turn_over stays 1
// through the first three, which keeps tank 0 the shooter for both.
TEST_F(turn_test, deaths_from_one_shot_wait_a_frame_each_before_the_turn_changes) {
  make_tanks({0, 1, 1, 2});
  tank(1).pending_damage = 200;
  tank(2).pending_damage = 150;
  end_turn();
  turn_flow();
  EXPECT_EQ(tank(1).health, 0);
  EXPECT_EQ(tank(2).health, 100);
  EXPECT_EQ(turn_state.turn_over, 1);
  ASSERT_EQ(object_list.count, 1) << "the first death's explosion";
  turn_flow();
  EXPECT_EQ(tank(2).health, 100) << "which is still in the list";
  explosions_over();
  turn_flow();
  EXPECT_EQ(tank(2).health, 0);
  EXPECT_EQ(turn_state.turn_over, 1);
  explosions_over();
  turn_flow();
  EXPECT_EQ(turn_state.turn_over, 0);
  EXPECT_EQ(team_slot(tank(tank_list.current).team), 2) << "one team of the two left";
  EXPECT_EQ(teams[0].money, 100 * 350 + 2 * 10000);
}

// next_turn answers -1 when the round is over. The winning team gets 100000 for each tank still
// alive, so two survivors bring 200000, and only those survivors wear the hat: a dead team-mate of
// the winner ends on -1. With nobody alive the winner is -1 and no team is paid.
TEST_F(turn_test, the_round_ends_when_at_most_one_team_lives) {
  struct end_case {
    const char* what;
    std::vector<int32_t> teams;
    std::vector<float> health;
    int32_t winner;
    std::vector<int32_t> money;  // teams 0..2
    std::vector<int8_t> hats;
  } cases[] = {
      {"the last two teams die together", {0, 1, 2}, {0, 0, 0}, -1, {0, 0, 0}, {-1, -1, -1}},
      {"one team left", {0, 1, 0, 2}, {50, 0, 3, 0}, 0, {200000, 0, 0}, {1, -1, 1, -1}},
      {"a game of one team", {1, 1}, {100, 0}, 1, {0, 100000, 0}, {1, -1}},
  };
  for (const end_case& c : cases) {
    SetUp();
    make_tanks(c.teams);
    for (size_t i = 0; i < c.health.size(); i++) {
      tank(static_cast<int>(i)).health = c.health[i];
      // Odd tanks start with the hat and even ones without, so the cases show both that winners
      // get one and that the others lose theirs.
      tank(static_cast<int>(i)).mexican = (i % 2) ? 1 : -1;  // last round's hats
    }
    EXPECT_EQ(next_turn(), -1) << c.what;
    EXPECT_EQ(turn_state.winner, c.winner) << c.what;
    for (size_t t = 0; t < c.money.size(); t++) EXPECT_EQ(teams[t].money, c.money[t]) << c.what << " team " << t;
    for (size_t i = 0; i < c.hats.size(); i++) EXPECT_EQ(tank(static_cast<int>(i)).mexican, c.hats[i]) << c.what;
  }
}

// The turn goes to the next higher team number that has a living tank, wrapping from 7 back to 1.
// Inside a team the search starts after team_last_tank: team 3 starts at 0, so tank 2 comes first,
// then tank 5 is passed over as dead and the search wraps to tank 0.
TEST_F(turn_test, teams_take_turns_in_number_order_and_tanks_in_list_order) {
  make_tanks({3, 1, 3, 7, 1, 3});
  tank(5).health = 0;
  tank_list.current = 1;  // team 1's tank moved
  turn_team = 1;
  team_last_tank[1] = 1;
  std::vector<int32_t> order;
  for (int n = 0; n < 8; n++) {
    ASSERT_EQ(next_turn(), 1);
    order.push_back(tank_list.current);
  }
  // Team 3: tanks 2, 0 (5 is dead); team 7: tank 3; team 1: tanks 4, 1.
  EXPECT_EQ(order, (std::vector<int32_t>{2, 3, 4, 0, 3, 1, 2, 3}));
}

TEST_F(turn_test, the_turn_order_stays_inside_the_tanks_and_teams) {
  make_tanks({0, 1, 1});
  for (int32_t& last : team_last_tank) last = 126;  // left by a bigger game
  // One more than INT_MAX would overflow, so the search may not simply add 1 to the stored number.
  team_last_tank[1] = INT_MAX;
  turn_team = -40;
  tank_list.current = 0;
  ASSERT_EQ(next_turn(), 1);
  EXPECT_EQ(tank_list.current, 1);
  EXPECT_EQ(turn_team, 1);
  // The -40 above behaved like team 0, which made team 1 next. Here 55 counts as team 9, the next
  // team after 1 that has a tank.
  tank(0).team = 55;  // numbers outside 0..9 count as the nearest team
  ASSERT_EQ(next_turn(), 1);
  EXPECT_EQ(tank_list.current, 0);
  EXPECT_EQ(turn_team, 9);
}

TEST_F(turn_test, a_turn_change_leaves_nothing_of_the_shot) {
  make_tanks({0, 1});
  // Tank 0 is the one whose turn ends; its fields are checked after the turn has gone to tank 1.
  tank_type& t = tank(0);
  t.weapon = 5;
  t.firing = 1;
  t.power = 0.6f;
  t.shot_state = 1;
  t.elevation_rate = 0.4f;
  t.drive_speed = 0.5f;
  t.turn_rate = -1;
  t.recoil = 4096;
  t.guard_hit_count = 3;
  ASSERT_EQ(next_turn(), 1);
  EXPECT_EQ(tank_list.current, 1);
  EXPECT_EQ(t.weapon, 0);
  EXPECT_EQ(t.firing, 0);
  EXPECT_EQ(t.power, 0);
  EXPECT_EQ(t.shot_state, -1);
  EXPECT_EQ(t.elevation_rate, 0);
  EXPECT_EQ(t.drive_speed, 0);
  EXPECT_EQ(t.turn_rate, 0);
  EXPECT_EQ(t.recoil, 0);
  EXPECT_EQ(t.guard_hit_count, 0);
}

TEST_F(turn_test, a_new_game_starts_a_fresh_turn) {
  make_tanks({0, 1});
  // The turn is left ended, with little time and a later round number, so each value checked below
  // has to be set again by the reset.
  end_turn();
  turn_state.time_left = 3;
  turn_state.round = 7;
  EXPECT_EQ(run_line(con, "reset 3"), rows{"  Game reseting with 3 tanks"});
  EXPECT_EQ(turn_state.turn_over, 0);
  EXPECT_EQ(turn_state.controls_on, 1);
  EXPECT_EQ(turn_state.timer_running, 1);
  EXPECT_EQ(turn_state.time_left, 600);
  EXPECT_EQ(turn_state.round, 0);
  EXPECT_EQ(tank_list.current, 0);
}

TEST_F(turn_test, the_clock_runs_out_and_the_next_tank_gets_the_turn) {
  make_tanks({0, 1, 1});
  speed = 2.0f;
  turn_flow();
  EXPECT_EQ(hud.turn_seconds, 29) << "599.5 frames left";
  // One flow has already run, so this makes 1199 in all. At speed 2 each takes half a unit, 599.5
  // together, which leaves 0.5 for the frame that runs the clock out.
  for (int n = 1; n < 1199; n++) turn_flow();
  EXPECT_EQ(hud.turn_seconds, 0);
  EXPECT_EQ(turn_state.turn_over, 0);
  EXPECT_EQ(turn_state.time_left, 0.5f) << "600 frames times the speed";
  tank(2).pending_damage = 200;  // something the driving knocked over, say
  turn_flow();
  EXPECT_EQ(turn_state.time_left, 0);
  EXPECT_EQ(turn_state.turn_over, 1) << "the death's explosion goes first";
  EXPECT_EQ(turn_state.controls_on, 0) << "a time-out takes the controls away";
  tank_set_name(tank(0), "renamed");  // the name was taken when time ran out
  hud_message("an old line", 0);
  hud.hud_weapon = -1;  // as a launch leaves them
  hud.show_status = HUD_STATUS_HIDDEN;
  hud.power_gauge = 0.5f;
  console.verbose = 1;
  explosions_over();
  // The explosion is gone, so this flow settles again, finds no new death and changes the turn.
  // The settling rows use the new name, but the time-out message still says t0.
  const rows said = printed([] { turn_flow(); });
  EXPECT_EQ(said, (rows{"  renamed shot his team and lost $0", "  renamed got $0", "  Current tank num = 1",
                        "  You ran out of time", "  t0 ran out of time", "  It's t1's turn"}));
  EXPECT_EQ(tank_list.current, 1);
  EXPECT_EQ(turn_state.turn_over, 0);
  EXPECT_EQ(turn_state.controls_on, 1);
  EXPECT_EQ(turn_state.timer_running, 1);
  EXPECT_EQ(turn_state.time_left, 600);
  ASSERT_EQ(hud.msg_count, 2) << "the list starts again at the change of turn";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(hud.msg_text[0]), 19), "You ran out of time");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(hud.msg_text[1]), 14), "It's t1's turn");
  EXPECT_EQ(hud.hud_weapon, 0);
  EXPECT_EQ(hud.show_status, HUD_STATUS_SHOWN);
  EXPECT_EQ(hud.power_gauge, 0);
}

TEST_F(turn_test, the_fire_key_holds_the_turn) {
  make_tanks({0, 1});
  turn_state.timer_running = 0;  // fire pressed
  // At speed 1 a running clock would be down after 600 frames, so 10000 leave no doubt that it
  // stands still.
  for (int n = 0; n < 10000; n++) turn_flow();
  EXPECT_EQ(turn_state.turn_over, 0);
  EXPECT_EQ(tank_list.current, 0);
  EXPECT_EQ(turn_state.time_left, 600);
}

// Damage belongs to the tank that is current while it is settled. Tank 0 earns 100 * 100 + 10000 =
// 20000 for tank 1, and then tank 2, the only one left of team 1, earns 15000 + 10000 for tank 0
// plus the 100000 round bonus, 125000 in all.
TEST_F(turn_test, next_tank_ends_the_turn_once_with_the_right_shooter) {
  make_tanks({0, 1, 1});
  tank(1).pending_damage = 100;
  EXPECT_EQ(run_line(con, "next_tank"), rows{});
  EXPECT_EQ(turn_state.controls_on, 0);
  EXPECT_EQ(frames_until_next_turn(10), 2) << "a death, then the change of turn";
  EXPECT_EQ(teams[0].money, 100 * 100 + 10000);
  EXPECT_EQ(tank_list.current, 2);
  tank(0).pending_damage = 150;  // the shooter is now tank 2
  exec(&con, "next_tank");
  exec(&con, "next_tank");  // twice in a frame is still one end
  EXPECT_EQ(frames_until_next_turn(10), 2) << "a death, then the round's end and the new round";
  EXPECT_EQ(teams[1].money, 100 * 150 + 10000 + 100000) << "one bonus, for team 1's one living tank";
  EXPECT_EQ(turn_state.round, 1);
  EXPECT_EQ(turn_state.winner, 1);
}

TEST_F(turn_test, a_new_round_repairs_everyone_and_carries_the_rotation_on) {
  make_tanks({0, 1, 2});
  // Any amount other than 0 will do: the check at the end then shows that new rounds neither clear
  // nor pay money.
  teams[0].money = 5;
  turn_team = 1;  // team 1 moved last
  // The shuffle puts different tanks first, so one round would test only one branch of the
  // rotation; twenty give both a chance.
  for (int n = 0; n < 20; n++) {
    SCOPED_TRACE(n);
    const int32_t last = turn_team;
    tank(0).health = 0;
    tank(1).pending_damage = 40;
    new_round();
    EXPECT_EQ(turn_state.round, n + 1);
    for (int i = 0; i < 3; i++) EXPECT_EQ(tank(i).health, 100);
    for (int i = 0; i < 3; i++) EXPECT_EQ(tank(i).pending_damage, 0);
    // The team after the last one to move, skipping the team of the tank the
    // shuffle put first (the one whose "turn" the round's start ends).
    const int32_t after = (last + 1) % 3;
    // Example: team 1 moved last, so team 2 is next. If the shuffle put team 2's tank first, that
    // team is skipped and (1 + 2) % 3 = 0 gets the turn.
    EXPECT_EQ(turn_team, after != tank(0).team ? after : (last + 2) % 3);
    EXPECT_NE(turn_team, last);
    EXPECT_EQ(team_slot(tank(tank_list.current).team), turn_team);
    EXPECT_EQ(turn_state.turn_over, 0);
    EXPECT_EQ(turn_state.time_left, 600);
  }
  EXPECT_EQ(teams[0].money, 5);
}

// With a single team the round ends at each turn's end. Both tanks live, so a round pays 200000
// and three rounds make 600000; a second payment in the new round would double that.
TEST_F(turn_test, a_game_of_one_team_is_paid_once_a_round) {
  make_tanks({4, 4});
  for (int n = 0; n < 3; n++) {
    end_turn();
    EXPECT_EQ(frames_until_next_turn(5), 1);
    EXPECT_EQ(turn_state.round, n + 1);
    EXPECT_EQ(teams[4].money, (n + 1) * 2 * 100000) << "paid at the round end, not again by the new round";
    EXPECT_EQ(turn_state.controls_on, 1);
  }
}

// Sums are made in 64 bits and then held to the int32 range. INT32_MAX plus INT64_MIN still fits
// 64 bits and comes out as INT32_MIN.
TEST_F(turn_test, money_saturates_at_the_int32_range) {
  struct money_case {
    int32_t start;
    int64_t add;
    int32_t after;
  } cases[] = {
      {INT32_MAX - 5, 100000, INT32_MAX},
      {INT32_MIN + 5, -100000, INT32_MIN},
      {INT32_MAX, INT64_MIN, INT32_MIN},
      {-20, 30, 10},
  };
  for (const money_case& c : cases) {
    teams[2].money = c.start;
    add_money(2, c.add);
    EXPECT_EQ(teams[2].money, c.after) << c.start << " + " << c.add;
  }
  make_tanks({0, 1});
  teams[0].money = INT32_MAX - 100;
  tank(0).damage = INT32_MAX - 1;
  // 3e9 points are already beyond int32 before they are multiplied by 100, so both the money and
  // the damage total have to be limited.
  tank(1).pending_damage = 3e9f;
  EXPECT_EQ(settle_damage(), 1);
  EXPECT_EQ(teams[0].money, INT32_MAX);
  EXPECT_EQ(tank(0).damage, INT32_MAX);
}

TEST_F(turn_test, with_no_tanks_nothing_reads_a_tank) {
  make_tanks({});
  EXPECT_EQ(settle_damage(), 0);
  EXPECT_EQ(next_turn(), 1);
  end_turn();
  turn_flow();
  // With no tank to pass to, turn_flow leaves the ended turn as it is.
  EXPECT_EQ(turn_state.turn_over, 1);
  for (const char* line : {"ammo", "next_tank", "ai target", "ai"})
    EXPECT_EQ(run_line(con, line), rows{}) << line;
}

TEST_F(turn_test, ai_target_names_the_computer_players_target) {
  make_tanks({0, 1, 2});
  ai.target = 2;
  EXPECT_EQ(run_line(con, "ai target"), rows{"  ai is targeting t2"});
  for (const char* line : {"ai", "ai aim"}) EXPECT_EQ(run_line(con, line), rows{}) << line;
  // With three tanks the valid places are 0 to 2, so 3 is the first one outside the list and the
  // command prints nothing.
  ai.target = 3;  // left over from a bigger game
  EXPECT_EQ(run_line(con, "ai target"), rows{});
  // SetUp does not touch ai, so the target is cleared here for the tests that follow.
  ai_reset(ai);
}

TEST_F(turn_test, ammo_lists_the_current_tanks_rounds) {
  make_tanks({0, 1});
  tank_list.current = 1;
  // Slot 13 is the last of the fourteen printed, and only tank 1 has 42 in it, so the last row
  // shows that the current tank's list was read to its end.
  tank(1).ammo[13] = 42;
  rows expected = {"  -1", "  0", "  1", "  0", "  0", "  1", "  1", "  1", "  0", "  0", "  0", "  0", "  0", "  42"};
  EXPECT_EQ(run_line(con, "ammo"), expected);
}
}  // namespace
