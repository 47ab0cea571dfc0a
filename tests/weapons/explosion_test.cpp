/*
 * Checks fireballs and flying debris by spawning them into the global object list and stepping
 * that list frame by frame. The helpers fetch the spawned object back from the end of the list, so
 * a test can read its clock, speed or bounce count between updates. The list deletes what has
 * finished, so such a pointer may be read only while its object is still listed. The globals
 * speed, bounce_num and walls_bounce steer the outcome and are set before the spawn or step they
 * affect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "weapons/explosion.h"
#include "world_fixture.h"

namespace {
using tf_test::cells;

class explosion_test : public tf_test::world_test {
 protected:
  // The cast relies on the new explosion being the last entry, so the list must have had room for
  // it.
  static explosion* add_explosion(double col, double row) {
    spawn_explosion(cells(col), ground(), cells(row), EXPLOSION_SIZE, 0);
    return static_cast<explosion*>(object_list.objects[object_list.count - 1]);
  }
  // The default gravity is a third of a height step per frame: 327680 / 15 is cut to 21845 in
  // 16.16 fixed point.
  static debris* add_debris(fixed y, fixed vy, fixed gravity = -(5 * 65536) / 15) {
    spawn_debris(OBJ_ROCK1, cells(100), y, cells(100), 0, vy, 0, gravity);
    return static_cast<debris*>(object_list.objects[object_list.count - 1]);
  }
};

TEST_F(explosion_test, the_fireball_goes_through_its_stages_and_ends_at_the_thirtieth_frame) {
  const int ALL = FIREBALL | FIREBALL_STEM | FIREBALL_CAP, STEM = FIREBALL_STEM | FIREBALL_CAP;
  // Updates 1..30 at speed 1: the clock runs 9 .. -20.
  std::vector<int> expected;
  for (int k = 0; k < 6; k++) expected.push_back(ALL);
  for (int k = 0; k < 3; k++) expected.push_back(STEM);
  for (int k = 0; k < 11; k++) expected.push_back(FIREBALL_CAP);
  for (int k = 0; k < 10; k++) expected.push_back(0);
  explosion* e = add_explosion(100, 100);
  EXPECT_EQ(e->frames, 10);
  std::vector<int> seen;
  int frames = 0;
  while (!object_list.empty() && frames < 100) {
    // Sampled before the step, because the last update deletes e. The value frames - 1 is the
    // clock that the coming update reaches, 9 for the first and -20 for the thirtieth.
    seen.push_back(fireball_parts(static_cast<float>(e->frames - 1), 10));
    object_list.update_all();
    frames++;
  }
  EXPECT_EQ(frames, 30);
  EXPECT_EQ(seen, expected);

  speed = 2.5f;
  EXPECT_EQ(add_explosion(100, 100)->frames, 25) << "round(10 speed)";
}

TEST_F(explosion_test, a_dying_tanks_blast_waits_then_throws_its_parts_and_hurts_a_neighbour) {
  place(1, 100, 100);
  place(2, 103, 100);
  tank_list.current = 0;
  // The 25 is the delay in frames, so 24 updates must change nothing. The last flag adds the hat,
  // which the second spawn below leaves out.
  spawn_explosion(tank(1).x, ground(), tank(1).z, 4, 1, 25, 4, 30, true, true);
  for (int k = 0; k < 24; k++) object_list.update_all();
  EXPECT_EQ(object_list.count, 1) << "nothing flies before the delay is over";
  EXPECT_EQ(tank(2).pending_damage, 0);
  object_list.update_all();
  ASSERT_EQ(object_list.count, 1 + 8) << "seven parts and the hat";
  const int parts[8] = {OBJ_T_TREAD, OBJ_T_TREAD, OBJ_T_TGUARD, OBJ_T_TGUARD,
                        OBJ_T_BASE,  OBJ_T_TURRET, OBJ_T_BARREL, OBJ_SOMBRER2};
  for (int i = 0; i < 8; i++) {
    // Slot 0 still holds the explosion itself, so the thrown parts start at slot 1.
    const auto* d = dynamic_cast<const debris*>(object_list.objects[1 + i]);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->model, parts[i]);
    if (i < 7) {
      EXPECT_LE(std::abs(d->vx), cells(1.0));
      EXPECT_EQ(d->gravity, -(5 * 65536) / 15);
      EXPECT_EQ(d->vy - d->gravity, cells(5.0)) << "(stepped once in the same pass)";
    } else {
      EXPECT_EQ(d->vx, 0);
      EXPECT_EQ(d->gravity, -(5 * 65536) / 60) << "the hat floats down four times slower";
      EXPECT_EQ(d->vy - d->gravity, cells(5.0) / 4);
    }
  }
  EXPECT_GT(tank(2).pending_damage, 0) << "the held-back blast reached the neighbour";
  EXPECT_LT(land.height[100 * 256 + 100], tf_test::GROUND);

  // However small the speed, the held-back blast still happens.
  object_list.list_clear();
  speed = 0.03f;
  tank(2).pending_damage = 0;
  // 25 * 0.03 is 0.75, which the cast cuts to a delay of 0, so the blast has to go off on the very
  // first update.
  spawn_explosion(tank(1).x, ground(), tank(1).z, 4, 1, static_cast<int32_t>(25 * speed), 4, 30, true, false);
  object_list.update_all();
  EXPECT_EQ(object_list.count, 1 + 7);
  EXPECT_GT(tank(2).pending_damage, 0);
}

TEST_F(explosion_test, debris_bounces_at_half_speed_as_often_as_allowed) {
  bounce_num = 2;
  // With gravity 0 the speed at contact is exactly the one given. The odd 196609 halves to
  // 98304.5, so the result shows which way it is rounded.
  debris* d = add_debris(ground() + 1, -196609, 0);
  object_list.update_all();
  EXPECT_EQ(d->bounces, 1);
  EXPECT_EQ(d->vy, 98304) << "halving rounds toward zero";

  object_list.list_clear();
  d = add_debris(ground() + cells(20), 0);
  int contacts = 0;
  int frames = 0;
  while (!object_list.empty() && frames < 500) {
    const int before = d->bounces;
    object_list.update_all();
    frames++;
    // empty() is asked first because d is deleted by the contact that ends it; that removal has to
    // count as a contact too.
    if (object_list.empty() || d->bounces != before) contacts++;
  }
  EXPECT_EQ(contacts, 3) << "bounces twice, goes at the third contact";

  bounce_num = 0;
  add_debris(ground() + 1, -196609);
  object_list.update_all();
  EXPECT_TRUE(object_list.empty()) << "with no bounces the first contact ends it";

  // A piece that a bounce cannot lift out of the ground goes at once.
  bounce_num = 50;
  // It starts 196608 units under the surface, far more than a rebound from a speed of about 1000
  // can climb in one step.
  add_debris(ground() - cells(3.0), -1000);
  object_list.update_all();
  EXPECT_TRUE(object_list.empty());
}

TEST_F(explosion_test, debris_at_the_field_edge_comes_back_or_is_removed) {
  settings.walls_bounce = 1;
  debris* d = nullptr;
  // One step takes it from 255.9 to 256.4 cells, over the east edge, while the height of 100 steps
  // keeps the ground out of play.
  spawn_debris(OBJ_ROCK1, cells(255.9), ground() + cells(100), cells(100), cells(0.5), 0, 0, 0);
  d = static_cast<debris*>(object_list.objects[0]);
  object_list.update_all();
  EXPECT_EQ(d->vx, cells(-0.5));
  object_list.update_all();
  EXPECT_EQ(d->vx, cells(-0.5)) << "on its way back it is not turned again";
  EXPECT_LT(d->x, cells(256.5));

  object_list.list_clear();
  settings.walls_bounce = -1;
  spawn_debris(OBJ_ROCK1, cells(255.9), ground() + cells(100), cells(100), cells(0.5), 0, 0, 0);
  object_list.update_all();
  EXPECT_TRUE(object_list.empty());
}

TEST_F(explosion_test, debris_spins_at_random_fractional_rates) {
  // Two pieces are built without the list, since the constructor sets the rates; comparing them
  // tells random rates from fixed ones.
  debris a, b;
  bool any_differ = false;
  for (int k = 0; k < 3; k++) {
    EXPECT_GE(a.spin_rate[k], 0.0f);
    EXPECT_LT(a.spin_rate[k], 3.1416f / (k == 1 ? 5 : 15));
    any_differ |= a.spin_rate[k] != b.spin_rate[k];
  }
  EXPECT_GT(a.spin_rate[0] + a.spin_rate[1] + a.spin_rate[2], 0.0f);
  EXPECT_TRUE(any_differ);
}
}  // namespace
