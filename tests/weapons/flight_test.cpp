/*
 * Checks a shell's flight from the barrel to its impact: the launch values, the path, the field
 * edge, the collision walk and the camera that follows it. Some tests put a shell on the global
 * object list and step it until a fireball takes its place, while others call update() or
 * hit_test() directly on a local body. Positions and speeds are 16.16 fixed point, and heights
 * count five steps to a cell, so one cell up is cells(5.0). A heading of 0 faces +z and a quarter
 * turn faces -x, which makes the heading of a moving body atan2(-vx, vz).
 */
#include <gtest/gtest.h>

#include <cmath>

#include "weapons/explosion.h"
#include "weapons/flight.h"
#include "weapons/shell.h"
#include "world_fixture.h"

namespace {
using tf_test::cells;

// A body that only carries a position for the collision walk.
struct marker : weapon_type {
  void aim_camera() override {}
  int update() override { return 1; }
};

class flight_test : public tf_test::world_test {
 protected:
  // Fires the shooter's barrel and runs until the shell has gone; the
  // frames the shell flew.
  int fly(float power, const explosion** boom) {
    // The list must be empty beforehand, because the loop watches slot 0. When the shell is
    // removed, the explosion it spawned moves down into that slot and the cast to shell fails,
    // which ends the loop.
    object_list.list_add(new shell(launch_from_barrel(tank(0), power)));
    int frames = 0;
    while (!object_list.empty() && dynamic_cast<shell*>(object_list.objects[0]) && frames < 5000) {
      object_list.update_all();
      frames++;
    }
    *boom = object_list.empty() ? nullptr : dynamic_cast<const explosion*>(object_list.objects[0]);
    return frames;
  }
};

TEST_F(flight_test, barrel_launch_leaves_from_the_tip_along_the_heading) {
  struct launch_case {
    float heading;
    double dir_x, dir_z;  // where the tank faces
  } cases[] = {{0, 0, 1}, {1.5707963f, -1, 0}, {3.1415927f, 0, -1}, {0.7853982f, -0.7071068, 0.7071068}};
  // At a heading of 1.5707963 the direction is (-1, 0), so the tip lies at x - 4 cells and the
  // sideways speed is about -4.997 cells per frame.
  for (const launch_case& c : cases) {
    SCOPED_TRACE(c.heading);
    tank(0).heading = c.heading;
    tank(0).elevation = 0;
    const barrel_launch l = launch_from_barrel(tank(0), 1.0f);
    // Four cells out along the barrel, the pivot's 2.5333 cells up.
    EXPECT_NEAR((l.x - tank(0).x) / 65536.0, 4 * c.dir_x, 0.01);
    EXPECT_NEAR((l.z - tank(0).z) / 65536.0, 4 * c.dir_z, 0.01);
    // The factor 5 turns cells into height steps: 2.5333 cells are about 12.67 steps.
    EXPECT_NEAR((l.y - ground()) / 65536.0, 2.5333 * 5, 0.05);
    // Five cells per frame, lifted 2 degrees.
    EXPECT_NEAR(l.vx / 65536.0, 5 * std::cos(0.0349066) * c.dir_x, 0.001);
    EXPECT_NEAR(l.vz / 65536.0, 5 * std::cos(0.0349066) * c.dir_z, 0.001);
    // 5 * sin(2 degrees) is about 0.1745 cells, or 0.8725 height steps per frame. The matching
    // pitch is negative, as a raised nose has a negative angle.
    EXPECT_NEAR(l.vy / 65536.0, 5 * std::sin(0.0349066) * 5, 0.001) << "in height steps";
    EXPECT_EQ(l.gravity, -(5 * 65536) / 15);
    EXPECT_FLOAT_EQ(l.pitch, -0.0349066f);
    EXPECT_EQ(l.follow, 1);
  }
  tank(0).bomb_view = -1;
  tank(0).heading = 0;
  tank(0).drive_speed = 0.5f;
  // With power 0 the shot has no speed of its own, so what is left in vz is the tank's 0.5 cells
  // per frame and the 2 degree lift adds nothing to vy.
  const barrel_launch l = launch_from_barrel(tank(0), 0.0f);
  EXPECT_EQ(l.follow, 0);
  EXPECT_NEAR(l.vz / 65536.0, 0.5, 0.001) << "the driving speed goes along, not up";
  EXPECT_EQ(l.vy, 0);
}

TEST_F(flight_test, a_shell_flies_its_arc_and_lands_where_the_steps_add_up) {
  tank(0).heading = 0;
  tank(0).elevation = -0.7853982f;
  const barrel_launch l = launch_from_barrel(tank(0), 0.5f);
  // After n steps y = y0 + n vy + g n (n - 1) / 2: the first n below ground.
  int64_t n = 1;
  while (l.y + n * l.vy + l.gravity * n * (n - 1) / 2 >= ground()) n++;
  const explosion* boom = nullptr;
  EXPECT_EQ(fly(0.5f, &boom), n);
  ASSERT_NE(boom, nullptr) << "the hit leaves a fireball";
  // The match is exact, not approximate, because at speed 1 each step adds the whole fixed-point
  // speed without rounding.
  EXPECT_EQ(boom->x, l.x + n * l.vx);
  EXPECT_EQ(boom->z, l.z + n * l.vz);
  EXPECT_EQ(boom->y, ground()) << "at the ground where it came down";
  EXPECT_EQ(boom->follow, 1);
  EXPECT_GT(boom->z, cells(150)) << "a long arc";
  const int row = boom->z >> 16, col = boom->x >> 16;
  EXPECT_EQ(tf_test::world_test::texture_at(col, row), TILE_SCORCHED) << "the blast went off there";
  EXPECT_LT(tf_test::world_test::height_at(col, row), tf_test::GROUND);

  // At speed 2 every step is halved: nearly the same path, twice the frames
  // (the finer steps lose a little height to gravity sooner).
  const fixed landed_z = boom->z;
  object_list.list_clear();
  speed = 2.0f;
  const int frames = fly(0.5f, &boom);
  ASSERT_NE(boom, nullptr);
  EXPECT_NEAR(frames, 2 * n, 2);
  EXPECT_NEAR((boom->z - landed_z) / 65536.0, 0, 1.5);
  EXPECT_NEAR(boom->x, l.x, 2);
}

TEST_F(flight_test, world_edge_turns_back_or_removes) {
  struct edge_case {
    const char* what;
    int8_t walls;
    double x, z;     // cells, before the step
    double vx, vz;   // cells per frame
    int result;
    double vx_after, vz_after;
  } cases[] = {
      {"leaving east, walls off", -1, 256.4, 100, 0.25, 0, -1, 0.25, 0},
      {"leaving north, walls off", -1, 100, -0.1, 0, -0.25, -1, 0, -0.25},
      {"leaving east, bouncy", 1, 256.4, 100, 0.25, 0.1, 1, -0.25, 0.1},
      {"leaving west, bouncy", 1, -0.1, 100, -0.25, 0, 1, 0.25, 0},
      {"leaving south, bouncy", 1, 100, 256.9, 0, 0.5, 1, 0, -0.5},
      {"already on its way back", 1, 257.0, 100, -0.25, 0, 1, -0.25, 0},
      {"inside", -1, 255.0, 1.0, 0.25, -0.25, 1, 0.25, -0.25},
  };
  for (const edge_case& c : cases) {
    SCOPED_TRACE(c.what);
    // A shell that is turned back keeps its speed along the wall: (0.25, 0.1) leaving east becomes
    // (-0.25, 0.1). One that is beyond the edge but already heading inward is left as it is, or it
    // would be flipped outward again.
    settings.walls_bounce = c.walls;
    shell s;
    s.x = cells(c.x);
    s.z = cells(c.z);
    // High enough that the ground cannot be what ends the step, so the result depends on the edge
    // alone.
    s.y = ground() + cells(500);
    s.vx = cells(c.vx);
    s.vz = cells(c.vz);
    s.heading = 0.3f;
    EXPECT_EQ(s.update(), c.result);
    EXPECT_EQ(s.vx, cells(c.vx_after));
    EXPECT_EQ(s.vz, cells(c.vz_after));
    // The heading is worked out anew only when the shell is turned. The starting 0.3 does not
    // match the speeds, so an unwanted recalculation would show.
    if (c.vx != c.vx_after || c.vz != c.vz_after)
      EXPECT_FLOAT_EQ(s.heading, std::atan2(-static_cast<float>(s.vx), static_cast<float>(s.vz)));
    else
      EXPECT_FLOAT_EQ(s.heading, 0.3f);
  }
  EXPECT_TRUE(object_list.empty()) << "leaving the field sets nothing off";
  EXPECT_EQ(std::count(land.texture, land.texture + LAND_CELLS, TILE_SCORCHED), 0);
}

TEST_F(flight_test, hit_test_finds_ground_objects_and_tanks_with_their_shields) {
  object_at(105, 100) = OBJ_TREE | OBJECT_STANDING;
  place(1, 150, 150);
  // Low enough to meet trees and tank hulls on flat ground, which the rows that pass above them
  // contrast with.
  const fixed low = ground() + cells(5.0);  // one cell up
  struct hit_case {
    const char* what;
    int32_t shield;
    int8_t piercing;
    float health;
    double x0, z0, x1, z1;
    fixed y;
    int result;
    double near_x, near_z, within;  // where the contact must be
  } cases[] = {
      {"into the ground", SHIELD_NORMAL, 0, 100, 90, 90, 91, 90, ground() - 1, HIT_GROUND, 90, 90, 0},
      {"a tree on the way", SHIELD_NORMAL, 0, 100, 100, 100, 112, 100, low, HIT_OBJECT, 104.5, 100, 1.0},
      {"over the tree", SHIELD_NORMAL, 0, 100, 100, 100, 112, 100, ground() + tf_test::TREE_HEIGHT + 1, HIT_NONE, 0, 0, 0},
      {"a tank", SHIELD_NORMAL, 0, 100, 140, 150, 160, 150, low, HIT_TANK, 150, 150, 1.5},
      {"above a tank", SHIELD_NORMAL, 0, 100, 140, 150, 160, 150, ground() + 2 * tf_test::TANK_BASE_HEIGHT, HIT_NONE,
       0, 0, 0},
      {"a wreck", SHIELD_NORMAL, 0, 0, 140, 150, 160, 150, low, HIT_TANK, 150, 150, 1.5},
      {"a strong shield", SHIELD_STRONG, 0, 100, 140, 154, 160, 154, low, HIT_TANK, 150, 150, 1.5},
      {"past a strong shield", SHIELD_STRONG, 0, 100, 140, 155.5, 160, 155.5, low, HIT_NONE, 0, 0, 0},
      {"an active shield", SHIELD_ACTIVE, 0, 100, 130, 158, 170, 158, low, HIT_TANK, 145, 158, 0},
      {"an active shield pierced", SHIELD_ACTIVE, 1, 100, 130, 158, 170, 158, low, HIT_NONE, 0, 0, 0},
      {"the shooter", SHIELD_NORMAL, 0, 100, 50, 128, 70, 128, low, HIT_NONE, 0, 0, 0},
  };
  // The strong shield stops a path 4 cells beside the tank's centre but not one 5.5 cells beside
  // it. The active one reaches further: at (145, 158) the path is sqrt(25 + 64), about 9.4 cells,
  // from the centre. With piercing set the same path hits nothing, since at 8 cells it also misses
  // the hull.
  for (const hit_case& c : cases) {
    SCOPED_TRACE(c.what);
    tank(1).shield = c.shield;
    tank(1).health = c.health;
    // hit_test writes both of these on the tank, so they are put back before each row.
    tank(1).shield_flash = 0;
    tank(1).guard_hit_count = 0;
    marker m;
    m.shield_piercing = c.piercing;
    m.x = cells(c.x1);
    m.z = cells(c.z1);
    m.y = c.y;
    // px, py and pz go in as the start of the step and come out as the point of contact; the
    // marker's own position is the end of the step.
    fixed px = cells(c.x0), py = c.y, pz = cells(c.z0);
    EXPECT_EQ(hit_test(m, px, py, pz), c.result);
    if (c.result == HIT_OBJECT || c.result == HIT_TANK) {
      EXPECT_NEAR(px / 65536.0, c.near_x, c.within);
      EXPECT_NEAR(pz / 65536.0, c.near_z, c.within);
    }
    // Either shield flashes for 6 when it is hit, but just the active one counts the hit.
    const bool shield_hit = c.result == HIT_TANK && c.shield != SHIELD_NORMAL;
    EXPECT_EQ(tank(1).shield_flash, shield_hit ? 6 : 0);
    EXPECT_EQ(tank(1).guard_hit_count, shield_hit && c.shield == SHIELD_ACTIVE ? 1 : 0);
    // A strong shield moves the contact onto the tank itself, as a bare hit does, while an active
    // shield leaves it out where the path met the shield.
    if (c.result == HIT_TANK && c.shield != SHIELD_ACTIVE) {
      EXPECT_GE(py, ground()) << "on the tank";
      EXPECT_LT(py, ground() + cells(2.0));
    }
  }
}

TEST_F(flight_test, a_shell_blows_up_at_the_tree_it_crosses_not_at_the_step_end) {
  object_at(105, 100) = OBJ_TREE | OBJECT_STANDING;
  auto* s = new shell;
  s->x = cells(100);
  s->z = cells(100.5);
  s->y = ground() + cells(5.0);
  s->vx = cells(5.0);
  // Matches the flight along +x: atan2(-5, 0) is -1.5707963.
  s->heading = -1.5707963f;
  object_list.list_add(s);
  object_list.update_all();
  object_list.update_all();
  ASSERT_EQ(object_list.count, 1 + 1) << "the fireball and the tree's top";
  const auto* boom = dynamic_cast<const explosion*>(object_list.objects[0]);
  ASSERT_NE(boom, nullptr);
  // A step covers five cells, so without a walk along the way the blast would sit at a step end
  // such as 105 or 110, with the tree possibly jumped over.
  EXPECT_NEAR(boom->x / 65536.0, 104.5, 1.0);
  EXPECT_EQ(object_at(105, 100), OBJECT_STANDING | OBJ_TR1NOTOP) << "the stump stays";
}

TEST_F(flight_test, speeds_that_push_a_step_out_of_range_saturate) {
  // Dividing by this speed gives steps far outside 32 bits, which have to be clamped rather than
  // wrapped.
  speed = 1e-30f;
  shell s;
  s.x = s.z = cells(128);
  s.y = ground() + cells(50);
  s.vx = cells(1.0);
  s.vy = cells(-1.0);
  s.gravity = -1;
  EXPECT_EQ(s.update(), -1) << "straight off the field";
  EXPECT_EQ(s.x, INT32_MAX);
  // This sum still fits, as a positive height plus INT32_MIN cannot overflow. The x above and the
  // vy below have to be clamped once more after adding.
  EXPECT_EQ(s.y, ground() + cells(50) + INT32_MIN);
  EXPECT_EQ(s.vy, INT32_MIN);

  // A walk over the whole fixed range ends once nothing is in reach.
  speed = 1.0f;
  marker m;
  m.x = m.z = INT32_MAX;
  m.y = INT32_MAX;
  // The distance in x is INT32_MAX plus 6553600, more than a 32-bit value holds, so the difference
  // cannot be taken in plain fixed arithmetic.
  fixed px = cells(-100), py = INT32_MAX, pz = cells(-100);
  EXPECT_EQ(hit_test(m, px, py, pz), HIT_NONE);
}

TEST_F(flight_test, the_followed_shell_puts_the_camera_behind_its_next_step) {
  auto* s = new shell;
  s->x = cells(100);
  s->z = cells(90);
  s->y = ground() + cells(20);
  s->vx = cells(1.0);
  s->vy = cells(0.5);
  s->vz = cells(-2.0);
  s->heading = 2.0f;
  s->pitch = -0.25f;
  s->follow = 1;
  object_list.list_add(s);
  EXPECT_EQ(object_list.pick_camera(), 1);
  // The eye is the position plus one frame of speed: 100 + 1, 90 - 2 and 20 + 0.5.
  EXPECT_EQ(land.camera.eye_x, cells(101));
  EXPECT_EQ(land.camera.eye_z, cells(88));
  EXPECT_EQ(land.camera.eye_y, ground() + cells(20.5));
  EXPECT_EQ(land.camera.m[9], 0);
  // Here m[10] and m[11] are three times vy and vz, while m[9] is 0 although vx is not.
  EXPECT_EQ(land.camera.m[10], cells(1.5));
  EXPECT_EQ(land.camera.m[11], cells(-6.0));
  EXPECT_FLOAT_EQ(land.camera.yaw, 2.0f);
  EXPECT_FLOAT_EQ(land.camera.pitch, -0.25f);
}
}  // namespace
