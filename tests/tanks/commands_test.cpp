/*
 * Types command lines into the fixture's own console and checks both the rows printed and what
 * changed in the global tank list and turn state. Each test starts with three tanks and tank 1
 * current, so a command that acted on the first tank by mistake would show. run_line gives the
 * printed rows to compare, while exec serves where only the state matters. Commands within a test
 * build on what earlier ones left, so their order counts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/commands.h"
#include "console/console_test_util.h"
#include "core/random.h"
#include "tanks/tank.h"
#include "tanks/turn_state.h"

namespace {
class tank_commands_test : public ::testing::Test {
 protected:
  console_type con;
  void SetUp() override {
    register_commands(&con);
    set_rand_state(777);
    turn_state.weight_limit = 1;
    ASSERT_EQ(tank_list.alloc_tanks(3), 1);
    tank_list.current = 1;
  }
  void TearDown() override { tank_list.alloc_tanks(0); }
  tank_type& current() { return tank_list.tanks[tank_list.current]; }
};

// The count is cut to its low byte and read as signed, and a result below 1 becomes 1: 300 is 256
// + 44, giving 44 tanks, while 200 reads as -56 and gives 1. The bare reset has to follow "reset
// 7", because it reuses the seven tanks then in play.
TEST_F(tank_commands_test, reset_takes_the_count_as_a_signed_byte) {
  struct reset_case {
    const char* line;
    int tanks;
  } cases[] = {
      {"reset 300", 44}, {"reset 0", 1}, {"reset 127", 127}, {"reset 200", 1},
      {"reset -5", 1},   {"reset 7", 7}, {"reset", 7},  // no count: the tanks in play
  };
  for (const reset_case& c : cases) {
    const std::string said = "  Game reseting with " + std::to_string(c.tanks) + " tanks";
    EXPECT_EQ(run_line(con, c.line), rows{said}) << c.line;
    EXPECT_EQ(tank_list.count, c.tanks) << c.line;
    EXPECT_EQ(tank_list.current, 0);
    EXPECT_EQ(turn_state.round, 0);
    EXPECT_EQ(turn_state.time_left, 600.0f);
    EXPECT_EQ(turn_state.timer_running, 1);
  }
  tank_list.alloc_tanks(0);
  EXPECT_EQ(run_line(con, "reset"), rows{}) << "no tanks, no count: nothing";
  EXPECT_EQ(tank_list.count, 0);
}

TEST_F(tank_commands_test, set_name_checks_its_words_and_the_number) {
  const rows usage{"  Usage: set_name <tank num> <\"name\">"};
  EXPECT_EQ(run_line(con, "set_name"), usage);
  EXPECT_EQ(run_line(con, "set_name 1"), usage);
  EXPECT_EQ(run_line(con, "set_name 3 Bob"), rows{"  Bad tank number: 3"});
  // Looks at the row being written, so this has to come before another command prints.
  EXPECT_TRUE(row_highlighted(con, con.text_len / CONSOLE_COLS));
  EXPECT_EQ(run_line(con, "set_name -1 Bob"), rows{"  Bad tank number: -1"});
  EXPECT_EQ(run_line(con, "set_name 2 \"Sir Reginald Fortescue III\""), rows{});
  // The quotes make four words one argument, of which the first 20 characters are kept.
  EXPECT_STREQ(tank_list.tanks[2].name, "Sir Reginald Fortesc");
  EXPECT_STREQ(tank_list.tanks[1].name, "yabba");
}

TEST_F(tank_commands_test, view_sets_and_toggles_the_current_tank) {
  EXPECT_EQ(run_line(con, "view out"), rows{});
  EXPECT_EQ(current().view_outside, 1);
  EXPECT_EQ(run_line(con, "view in"), rows{});
  EXPECT_EQ(current().view_outside, -1);
  EXPECT_EQ(run_line(con, "view sideways"), rows{});
  // An unknown word is not taken for a toggle.
  EXPECT_EQ(current().view_outside, -1);
  EXPECT_EQ(run_line(con, "view"), rows{}) << "quiet unless verbose";
  EXPECT_EQ(current().view_outside, 1);
  con.verbose = 1;
  EXPECT_EQ(run_line(con, "view"), rows{"  View location now INSIDE"});
  EXPECT_EQ(run_line(con, "view"), rows{"  View location now OUTSIDE"});
  EXPECT_EQ(tank_list.tanks[0].view_outside, -1);
}

TEST_F(tank_commands_test, bomb_view_names_the_new_state_in_verbose_mode) {
  EXPECT_EQ(run_line(con, "bomb_view"), rows{});
  // The flag starts at 1, as tank 0 still shows at the end, so the first toggle turns it off.
  EXPECT_EQ(current().bomb_view, -1);
  con.verbose = 1;
  EXPECT_EQ(run_line(con, "bomb_view"), rows{"  Bomb view now ON"});
  EXPECT_EQ(run_line(con, "bomb_view"), rows{"  Bomb view now OFF"});
  EXPECT_EQ(current().bomb_view, -1);
  EXPECT_EQ(tank_list.tanks[0].bomb_view, 1);
}

TEST_F(tank_commands_test, cow_mode_toggles_the_current_tank) {
  exec(&con, "cow_mode");
  EXPECT_EQ(current().cow_mode, 1);
  EXPECT_EQ(tank_list.tanks[0].cow_mode, -1);
  exec(&con, "cow_mode");
  EXPECT_EQ(current().cow_mode, -1);
}

TEST_F(tank_commands_test, give_changes_the_tanks_and_lifts_the_weight_limit_once) {
  const rows lifted{"  Cheat turned tank weight limit off"};
  EXPECT_EQ(run_line(con, "give"), rows{});
  EXPECT_EQ(turn_state.weight_limit, 1) << "no word: nothing at all";
  EXPECT_EQ(run_line(con, "give all gas"), lifted);
  for (int i = 0; i < 3; i++) EXPECT_EQ(tank_list.tanks[i].fuel, 150.0f);
  EXPECT_EQ(turn_state.weight_limit, 0);
  // The limit is already off, so nothing is said again. The fuel goes from 150 to 250: it is
  // added, not set.
  EXPECT_EQ(run_line(con, "give gas"), rows{});
  EXPECT_EQ(current().fuel, 250.0f);
  EXPECT_EQ(tank_list.tanks[0].fuel, 150.0f);

  EXPECT_EQ(run_line(con, "give hoot"), rows{});
  // Slot 0 keeps its -1, which stands for a stock that does not run down.
  EXPECT_EQ(current().ammo[0], -1);
  for (int w = 1; w < AMMO_SLOTS; w++) EXPECT_EQ(current().ammo[w], 99) << w;
  EXPECT_EQ(current().pods, 255);
  EXPECT_EQ(current().shield, 255);
  EXPECT_EQ(current().engine, 255);
  EXPECT_EQ(tank_list.tanks[2].ammo[1], 0);

  exec(&con, "give sombrero");
  EXPECT_EQ(current().mexican, 1);
  // Each tank's own flag is flipped: the current one goes back to -1 while tank 0 goes to 1.
  exec(&con, "give all sombrero");
  EXPECT_EQ(current().mexican, -1);
  EXPECT_EQ(tank_list.tanks[0].mexican, 1);

  turn_state.weight_limit = 1;
  EXPECT_EQ(run_line(con, "give nothing_known"), lifted) << "an unknown keyword still lifts it";
  EXPECT_EQ(current().fuel, 250.0f);
}

TEST_F(tank_commands_test, tank_commands_do_nothing_without_tanks) {
  tank_list.alloc_tanks(0);
  for (const char* line : {"view", "view out", "bomb_view", "cow_mode", "give gas", "give all hoot"})
    exec(&con, line);
  // Valid numbers end at count - 1, so without tanks even 0 is refused.
  EXPECT_EQ(run_line(con, "set_name 0 Bob"), rows{"  Bad tank number: 0"});
  EXPECT_EQ(tank_list.count, 0);
}

}  // namespace
