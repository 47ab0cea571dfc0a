// The turn flow with the real controls and objects: frames of the object
// list, the current tank's controls and the turn flow, in the frame loop's
// order.
#include <gtest/gtest.h>

#include <algorithm>

#include "console/commands.h"
#include "platform/platform.h"
#include "tanks/controls.h"
#include "tanks/turn_state.h"
#include "weapons/world_fixture.h"

namespace {
constexpr uint8_t K_FIRE = 57;

class turn_shot_test : public tf_test::world_test {
 protected:
  // The base class goes first because the tanks used below come from its world. The teams are
  // cleared so that money counts from 0, and turn_state is emptied before reset_turn so that no
  // round or winner is carried over.
  void SetUp() override {
    world_test::SetUp();
    std::fill(std::begin(key_down), std::end(key_down), 0);
    settings.key_bindings[KEY_FIRE] = K_FIRE;
    for (team_type& t : teams) t = team_type{};
    turn_team = 0;
    std::fill(std::begin(team_last_tank), std::end(team_last_tank), 0);
    tank(0).team = 0;
    tank(1).team = 1;
    tank(2).team = 1;
    turn_state = turn_state_type{};
    reset_turn();
  }
  void TearDown() override {
    std::fill(std::begin(key_down), std::end(key_down), 0);
    stop_tank_sounds();
    world_test::TearDown();
  }
  // Objects move before turn_flow looks at the list, so the frame that removes the last explosion
  // can also settle damage or pass the turn on.
  static void frame() {
    object_list.update_all();
    tank_controls(tank_list.tanks[tank_list.current]);
    turn_flow();
  }
};

TEST_F(turn_shot_test, the_fire_key_holds_the_turn_until_it_is_let_go) {
  tank(0).heading = 0;
  key_down[K_FIRE] = 1;
  frame();
  EXPECT_EQ(turn_state.timer_running, 0) << "pressing fire stops the clock";
  const float left = turn_state.time_left;
  // The key stays down long after the shell has landed, so the held key is what keeps the turn
  // from ending here.
  for (int n = 0; n < 2000; n++) frame();
  EXPECT_EQ(tank(0).shot_state, 1) << "launched at full power";
  EXPECT_TRUE(object_list.empty()) << "the shell has come down";
  EXPECT_EQ(turn_state.turn_over, 0);
  EXPECT_EQ(tank_list.current, 0);
  EXPECT_EQ(turn_state.time_left, left);
  key_down[K_FIRE] = 0;
  frame();
  EXPECT_EQ(turn_state.turn_over, 0) << "let go, settled and passed on in one frame";
  EXPECT_NE(tank_list.current, 0);
  EXPECT_EQ(turn_state.controls_on, 1);
  EXPECT_EQ(tank(0).firing, 0);
}

TEST_F(turn_shot_test, a_second_death_waits_for_the_first_ones_explosion_which_can_add_to_it) {
  place(2, 203, 60);  // three cells from tank 1: inside its death blast
  tank(1).pending_damage = 150;
  tank(2).pending_damage = 90;
  end_turn();
  frame();
  EXPECT_EQ(tank(1).health, 0);
  ASSERT_FALSE(object_list.empty()) << "tank 1's death explosion";
  int frames = 1;
  float most = 0;
  // Tank 2 keeps its full health until its damage is settled, so a health of 100 means it is still
  // waiting. The frame limit ends the loop if that never happens.
  while (tank(2).health == 100 && frames < 1000) {
    ASSERT_FALSE(object_list.empty()) << "settled only once the list is empty, frame " << frames;
    most = std::max(most, tank(2).pending_damage);
    frame();  // the frame that empties the list settles
    frames++;
  }
  EXPECT_GE(frames, 25 + 30) << "the delay, then the fireball";
  EXPECT_GT(most, 90) << "the delayed blast landed on the neighbour";
  EXPECT_EQ(tank(2).health, 0);
  EXPECT_EQ(turn_state.turn_over, 1) << "its own explosion comes first";
  EXPECT_FALSE(object_list.empty());
  for (int n = 0; n < 1000 && turn_state.turn_over; n++) frame();
  EXPECT_EQ(turn_state.turn_over, 0);
  EXPECT_EQ(turn_state.round, 1) << "team 1 is gone: team 0 won the round";
  EXPECT_EQ(turn_state.winner, 0);
  // Without the blast the sum would be 150 + 90 damage at 100 each, two kills at 10000 and 100000
  // for team 0's one living tank: 144000. The blast's extra damage has to push it above that.
  EXPECT_GT(teams[0].money, 100 * 240 + 2 * 10000 + 100000);
}
}  // namespace
