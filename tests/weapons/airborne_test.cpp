/*
 * Tests the weapons that split, fly in salvos, drop from planes or roll, by stepping the object
 * list and reading back what is in it. A test puts a weapon there through launch_weapon or builds
 * one by hand, runs frames with update_all, and picks out bomblets, puffs or blasts by type with
 * all_of, since these join the same list. The list, the land, the tanks, the HUD and `speed` are
 * shared, so tests with several cases clear the list before each one. Positions are fixed point
 * with 65536 to a cell, and heights count five units to a cell.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "render/hud.h"
#include "support/sound_ear.h"
#include "tanks/turn_state.h"
#include "weapons/airborne.h"
#include "weapons/explosion.h"
#include "weapons/launch.h"
#include "weapons/shell.h"
#include "world_fixture.h"

namespace {
using tf_test::cells;

class airborne_test : public tf_test::world_test {
 protected:
  // The base class builds the world first, and then this adds what the tests here rely on: a fresh
  // HUD, as the countdown is read back from it, and a known heading.
  void SetUp() override {
    world_test::SetUp();
    hud = hud_type();
    tank(0).heading = 0;  // facing +z
  }
  static double dist_cells(fixed ax, fixed az, fixed bx, fixed bz) {
    return std::hypot((ax - bx) / 65536.0, (az - bz) / 65536.0);
  }
};

// A carrier that splits on its first step: `kind` 0 cluster, 1 MIRV.
cluster_shell* carrier(int kind, fixed vx, fixed vz) {
  // Nothing here deletes the carrier; both callers hand it to object_list.
  auto* c = new cluster_shell;
  c->x = cells(100);
  c->z = cells(100);
  // With five height units to a cell, cells(60) is twelve cells above the ground, well clear of
  // any contact on the first step.
  c->y = (fixed{tf_test::GROUND} << 16) + cells(60);
  c->vx = vx;
  c->vz = vz;
  // One 65536th of a unit downward is enough to count as falling, so an unarmed carrier splits at
  // once.
  c->vy = -1;  // past the top of its arc
  c->gravity = standard_gravity();
  c->kind = kind;
  c->count = kind == 0 ? CLUSTER_BOMBLETS : MIRV_WARHEADS;
  // At 0 the carrier splits at the top of its arc; at 1 it waits until it hits something.
  c->armed = 0;
  return c;
}

// `speed` stretches time: at 3.5 the same motion is spread over more frames. Velocities are stored
// as for speed 1 and scaled when an object moves, so scaling them at the split as well would slow
// the pieces twice.
TEST_F(airborne_test, split_velocities_are_divided_by_the_speed_once_whatever_the_speed) {
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    std::vector<std::vector<fixed>> at_speed;
    for (float s : {1.0f, 3.5f}) {
      object_list.list_clear();
      speed = s;
      // The same seed for both speeds gives the same random spread, which allows the exact
      // comparison at the end.
      set_rand_state(77);
      object_list.list_add(carrier(kind, cells(1.0), cells(0.5)));
      // Updating the carrier directly, and not the whole list, leaves the new shells as they were
      // made, before their first move.
      object_list.objects[0]->update();  // the split, alone
      const auto shells = all_of<shell>();
      // A cluster gives four bomblets. A MIRV gives eleven shells, ten in the ring and the
      // carrier's own path last.
      ASSERT_EQ(shells.size(), kind == 0 ? 4u : 11u);
      std::vector<fixed> v;
      for (const shell* b : shells) {
        v.push_back(b->vx);
        v.push_back(b->vz);
      }
      at_speed.push_back(v);
      if (kind == 1) {
        // A ring 0.2 cells a frame about the carrier's own path, which the
        // last shell keeps.
        const shell* own = shells.back();
        EXPECT_EQ(own->vx, cells(1.0));
        EXPECT_EQ(own->vz, cells(0.5));
        for (size_t n = 0; n + 1 < shells.size(); n++)
          EXPECT_NEAR(std::hypot(shells[n]->vx - own->vx, shells[n]->vz - own->vz) / 65536.0, 0.2, 1e-4);
      } else {
        for (const shell* b : shells) {
          // Bomblets leave with at most one cell a frame sideways and an upward speed from 0 to
          // just under 4, so none of them starts out falling.
          EXPECT_LE(std::abs(b->vx), FIXED_ONE);
          EXPECT_GE(b->vy, 0);
          EXPECT_LT(b->vy, 4 * FIXED_ONE);
        }
      }
    }
    EXPECT_EQ(at_speed[0], at_speed[1]) << "the same spread at 3.5 as at 1";
  }
}

TEST_F(airborne_test, bomblets_of_a_ground_hit_start_above_the_ground_and_land_apart) {
  // Ground at height 0, which no crater can lower: the carrier ends inside it.
  std::memset(land.height, 0, LAND_CELLS);
  // A negative elevation points the barrel up, here and in the other tests.
  tank(0).elevation = -0.6f;
  launch_weapon(tank(0), WEAPON_CLUSTERS, 0.5f);
  ASSERT_EQ(all_of<cluster_shell>().size(), 1u);
  fixed split_x = 0, split_z = 0;
  int frames = 0;
  while (!all_of<cluster_shell>().empty() && frames++ < 500) {
    // The place is noted before each update, so what remains after the loop is the carrier's last
    // position before the frame in which it split.
    split_x = all_of<cluster_shell>()[0]->x;
    split_z = all_of<cluster_shell>()[0]->z;
    object_list.update_all();
  }
  const auto bomblets = all_of<shell>();
  ASSERT_EQ(bomblets.size(), 4u);
  for (const shell* b : bomblets)
    EXPECT_GE(b->y, land.ground_height(b->x, b->z)) << "out of the ground, not inside it";
  // Where each one lands: its last place before it leaves the list.
  std::map<const shell*, std::pair<fixed, fixed>> last;
  // Each frame overwrites the entry for each shell still in the list, so the map ends up holding
  // the last place of each. Its size is then the number of shells seen.
  for (int n = 0; n < 500 && !all_of<shell>().empty(); n++) {
    for (const shell* b : all_of<shell>()) last[b] = {b->x, b->z};
    object_list.update_all();
  }
  ASSERT_EQ(last.size(), 4u);
  // The spread is random, so only two of the four must land more than 2 cells from the split.
  int far = 0;
  for (const auto& [b, at] : last) far += dist_cells(at.first, at.second, split_x, split_z) > 2.0;
  EXPECT_GE(far, 2) << "they scatter instead of all going off on one spot";
}

TEST_F(airborne_test, a_carrier_that_hits_a_tree_splits_at_the_tree_from_where_it_is) {
  object_at(103, 100) = OBJ_TREE;
  auto* c = carrier(0, cells(1.0), 0);
  // Level flight without gravity, two units above the ground, takes the carrier from column 100 to
  // the tree at 103 in three frames.
  c->y = ground() + cells(2.0);
  c->vy = 0;
  c->gravity = 0;
  // Unarmed, it could split at once, since it is not rising.
  c->armed = 1;
  object_list.list_add(c);
  fixed at_x = 0;
  int frames = 0;
  while (!all_of<cluster_shell>().empty() && frames++ < 10) {
    // This is worked out before the update, because the carrier may have left the list afterwards.
    at_x = c->x + c->vx;  // where it is in the frame it splits
    object_list.update_all();
  }
  ASSERT_TRUE(all_of<cluster_shell>().empty());
  const auto booms = all_of<explosion>();
  ASSERT_FALSE(booms.empty());
  EXPECT_EQ(booms[0]->x >> 16, 103) << "the fireball at the tree";
  EXPECT_EQ(object_at(103, 100), OBJECT_STANDING | OBJ_TR1NOTOP) << "the blast took its top off";
  ASSERT_EQ(all_of<shell>().size(), 4u);
  // Shells made during update_all join the end of the list and are moved in that same pass. Taking
  // one frame's movement off gives back the point where they were made.
  for (const shell* b : all_of<shell>()) EXPECT_EQ(b->x - per_frame(b->vx), at_x);
}

// The launch chooses the mode from the elevation: only the shot aimed up is unarmed. The angles
// are in radians, and 0.0349066 is 2 degrees down.
TEST_F(airborne_test, a_mirv_aimed_up_splits_at_the_top_one_aimed_level_or_down_on_impact) {
  struct mirv_case {
    float elevation;
    int32_t armed;
  } cases[] = {{-0.5f, 0}, {0.0349066f, 1}, {0.3f, 1}};
  for (const mirv_case& c : cases) {
    SCOPED_TRACE(c.elevation);
    object_list.list_clear();
    tank(0).elevation = c.elevation;
    launch_weapon(tank(0), WEAPON_MIRVS, 0.8f);
    ASSERT_EQ(all_of<cluster_shell>().size(), 1u);
    EXPECT_EQ(all_of<cluster_shell>()[0]->armed, c.armed);
    // The carrier alone, so its shells are seen as they are made.
    for (int f = 0; f < 500 && !all_of<cluster_shell>().empty(); f++)
      if (object_list.objects[0]->update() == -1) object_list.list_remove(0);
    const auto shells = all_of<shell>();
    ASSERT_EQ(shells.size(), 11u);
    // The last shell keeps the carrier's path, so its height over the ground is the height of the
    // split. The bounds are 20 units, or four cells, for the top of the arc and 6 units for an
    // impact.
    const fixed height = shells.back()->y - land.ground_height(shells.back()->x, shells.back()->z);
    if (c.armed == 0)
      EXPECT_GT(height, cells(20)) << "high up at the top of its arc";
    else
      EXPECT_LT(height, cells(6)) << "at the ground";
    EXPECT_EQ(shells.back()->follow, 1) << "the camera stays on the carrier's own path";
    // Exactly one shell may ask for the camera, or the view could jump to one from the ring.
    for (size_t n = 0; n + 1 < shells.size(); n++) EXPECT_EQ(shells[n]->follow, 0);
  }
}

TEST_F(airborne_test, a_jaffa_rocket_smokes_every_second_frame_and_wanders) {
  tank(0).elevation = -0.5f;
  std::vector<std::vector<fixed>> paths;
  // The two runs differ only in their seed, so any difference between the paths comes from the
  // random wandering.
  for (uint64_t seed : {1u, 2u}) {
    object_list.list_clear();
    set_rand_state(seed);
    launch_weapon(tank(0), WEAPON_JAFFA, 0.6f);
    jaffa_rocket* r = all_of<jaffa_rocket>()[0];
    std::vector<fixed> path;
    // Heading 0 is +z and a growing angle turns toward -x, hence the minus sign. The fixed point
    // values need no scaling, because only their ratio matters.
    float last_heading = std::atan2(-static_cast<float>(r->vx), static_cast<float>(r->vz));
    for (int f = 1; f <= 20; f++) {
      object_list.update_all();
      ASSERT_EQ(all_of<jaffa_rocket>().size(), 1u);
      // Whole number division gives 0 puffs after frame 1, 1 after frame 2 and 10 after frame 20.
      // None has expired by then, as a puff lasts 50 frames.
      EXPECT_EQ(all_of<smoke_puff>().size(), static_cast<size_t>(f / 2)) << f;
      const float h = std::atan2(-static_cast<float>(r->vx), static_cast<float>(r->vz));
      // The plain difference works because the heading starts near 0 and can turn by at most 20 /
      // 8 = 2.5 radians in this loop, which is short of pi, where atan2 would jump.
      EXPECT_LE(std::fabs(h - last_heading), 0.125f + 1e-4f) << "at most an eighth of a radian a frame";
      last_heading = h;
      path.push_back(r->x);
    }
    // The newest puff was made a cell below the rocket this frame; puffs
    // rise an eighth of a cell a frame.
    const smoke_puff* newest = all_of<smoke_puff>().back();
    // A cell is 5 height units and 8192 is an eighth of one unit, so 5 * 8192 is one frame's rise.
    // The puff has already risen once in the pass that made it.
    EXPECT_EQ(newest->y, r->y - cells(5.0) + 5 * 8192);
    const smoke_puff* oldest = all_of<smoke_puff>().front();
    // The oldest puff was made on frame 2 and updated on frames 2 to 20, which is 19 times.
    EXPECT_EQ(oldest->life, 50 - 19);
    paths.push_back(path);
  }
  EXPECT_NE(paths[0], paths[1]) << "two rockets fired alike take different paths";
}

TEST_F(airborne_test, smoke_lasts_fifty_frames_at_speed_one_and_longer_when_slower) {
  for (float s : {1.0f, 3.5f}) {
    SCOPED_TRACE(s);
    speed = s;
    object_list.list_clear();
    object_list.list_add(new smoke_puff(cells(10), ground(), cells(10)));
    EXPECT_EQ(run_list(), speed_frames(50));
  }
}

TEST_F(airborne_test, a_salvo_needs_missile_pods_and_leaves_two_frames_apart) {
  // The pods are a set of bits: the laser alone launches nothing, and the laser beside the missile
  // pods does not get in the way.
  struct pods_case {
    int32_t pods;
    float speed;
    size_t missiles;
  } cases[] = {{0, 1, 0}, {POD_LASER, 1, 0}, {POD_MISSLE, 1, 12}, {POD_MISSLE | POD_LASER, 3.5f, 12}};
  for (const pods_case& c : cases) {
    SCOPED_TRACE(c.pods);
    object_list.list_clear();
    speed = c.speed;
    tank(0).pods = c.pods;
    launch_weapon(tank(0), WEAPON_MISSLES, 0.3f);
    const auto salvo = all_of<missile>();
    ASSERT_EQ(salvo.size(), c.missiles);
    for (size_t k = 0; k < salvo.size(); k++) {
      // The gap grows with `speed` to keep the same timing: the last missile, k = 11, waits 22
      // frames at 1 and 77 at 3.5.
      EXPECT_EQ(salvo[k]->delay, static_cast<int32_t>(2 * k * c.speed));
      EXPECT_EQ(salvo[k]->follow, 0);
      // Five cells a frame whatever the power, from the pods either side.
      EXPECT_NEAR(std::hypot(salvo[k]->vx, salvo[k]->vz) / 65536.0, 5 * std::cos(0.0349066), 1e-3);
      // Missiles start on both sides of the tank, so the distance is taken without its sign; it
      // has to lie between 1.44 and 2.46 cells.
      EXPECT_NEAR(std::fabs((salvo[k]->x - tank(0).x) / 65536.0), 1.95, 0.51);
    }
  }
}

TEST_F(airborne_test, each_missile_sounds_as_it_leaves_and_the_salvo_blasts_where_it_lands) {
  tf_test::sound_ear ear;
  ear.install();
  tank(0).pods = POD_MISSLE;
  tank(0).elevation = 0.3f;  // down at the ground ahead
  launch_weapon(tank(0), WEAPON_MISSLES, 1.0f);
  std::vector<int> launches;
  // Reading the ear also empties it, so each entry holds only the launches since the call before.
  auto count_missle = [&] {
    int n = 0;
    for (int id : ear.heard()) n += id == SAMPLE_MISSLE;
    launches.push_back(n);
  };
  count_missle();
  // The last missile waits 2 * 11 = 22 frames, so 23 updates are enough to hear it leave.
  for (int f = 0; f < 23; f++) {
    object_list.update_all();
    count_missle();
  }
  ear.remove();
  int total = 0;
  for (int n : launches) total += n;
  EXPECT_EQ(total, 12);
  EXPECT_EQ(launches[0], 1) << "the first at the shot";
  EXPECT_EQ(launches[2], 1) << "the next two frames later";
  EXPECT_EQ(launches[1], 0);
  run_list();
  int scorched = 0;
  for (int i = 0; i < LAND_CELLS; i++) scorched += land.texture[i] == TILE_SCORCHED;
  EXPECT_GT(scorched, 12 * 20) << "twelve small craters";
}

TEST_F(airborne_test, a_missile_that_never_comes_down_still_ends) {
  // With bouncing walls a missile cannot end by leaving at the side, so something else has to
  // remove it.
  settings.walls_bounce = 1;
  tank(0).pods = POD_MISSLE;
  struct sky_case {
    float elevation;
    float hull_pitch;
  } cases[] = {{-0.7f, 0}, {0, -0.0349066f}};  // steeply up; level between the walls
  for (const sky_case& c : cases) {
    SCOPED_TRACE(c.elevation);
    object_list.list_clear();
    tank(0).elevation = c.elevation;
    tank(0).pitch = c.hull_pitch;
    launch_weapon(tank(0), WEAPON_MISSLES, 1.0f);
    std::fill(land.texture, land.texture + LAND_CELLS, TILE_GROUND);
    // run_list returns the number of frames it ran, so a result below the limit means the list
    // emptied by itself.
    EXPECT_LT(run_list(5000), 5000) << "every missile is gone";
    EXPECT_EQ(std::count(land.texture, land.texture + LAND_CELLS, TILE_SCORCHED), 0) << "without a blast";
  }
  tank(0).pitch = 0;
}

TEST_F(airborne_test, air_strike_planes_come_from_the_far_side_and_bomb_the_flare) {
  // The plane starts at the edge farther from the flare: a flare at 100 brings it in from 256
  // flying toward -x, one at 150 from 0 toward +x. The case at 128 pins down the exact middle,
  // which counts with the lower half.
  struct strike_case {
    double flare_x;
    bool super;
    fixed start_x, plane_vx;
  } cases[] = {{100, false, cells(256), cells(-2)},
               {150, false, 0, cells(2)},
               {128, true, cells(256), cells(-2)},
               {200, true, 0, cells(2)}};
  for (const strike_case& c : cases) {
    SCOPED_TRACE(c.flare_x);
    object_list.list_clear();
    auto* a = new air_strike;
    a->super = c.super ? 1 : 0;
    a->x = cells(c.flare_x);
    a->z = cells(90);
    a->y = ground() + cells(3);
    a->vy = -cells(1);
    a->gravity = standard_gravity();
    object_list.list_add(a);
    int contacts_frames = 0;
    while (a->flare_on && contacts_frames++ < 500) object_list.update_all();
    ASSERT_EQ(a->plane_on, 1);
    EXPECT_EQ(a->flare_bounces, 6) << "six ground contacts";
    EXPECT_EQ(a->plane_x, c.start_x);
    EXPECT_EQ(a->plane_vx, c.plane_vx);
    EXPECT_EQ(a->plane_y, a->y + cells(150)) << "30 cells above the flare";
    // Each bomb leaves as the plane comes within its release distance.
    std::vector<double> released;
    int32_t bombs = 0;
    size_t peak = 0;
    int frames = 0;
    while (a->plane_on && frames++ < 300) {
      object_list.update_all();
      // At most one entry is added per frame, so the five entries expected below also show that no
      // two releases fell in the same frame.
      if (a->bombs != bombs) released.push_back(std::fabs((a->plane_x - a->x) / 65536.0));
      bombs = a->bombs;
      peak = std::max(peak, all_of<shell>().size());
    }
    ASSERT_EQ(released.size(), 5u);
    for (int n = 0; n < 5; n++) {
      EXPECT_LT(released[n], bomb_release_cells(n));
      // The plane covers 2 cells a frame, so a release can be noticed up to 2 cells inside its
      // distance but no later.
      EXPECT_GE(released[n], bomb_release_cells(n) - 2);
    }
    // A super strike drops five bombs at each of its five releases, a plain one a single bomb.
    EXPECT_EQ(peak, c.super ? 25u : 5u) << "every bomb in the air at once";
    for (const shell* s : all_of<shell>()) {
      // Bombs fall in lanes along the plane's path: the middle one for both kinds, and others
      // about 3 and 6 cells to either side for the super strike, each with about a cell of
      // scatter.
      const double side = std::fabs((s->z - a->z) / 65536.0);
      EXPECT_TRUE(side <= 1.0 || (c.super && (std::fabs(side - 3) <= 1.1 || std::fabs(side - 6) <= 1.1))) << side;
    }
    // The strike leaves last: the turn waits for all of its bombs.
    int left = 0;
    while (!object_list.empty() && left++ < 400) {
      // While more than one object is left, the strike must be among them, because the list
      // running empty is what lets the turn move on.
      if (object_list.count > 1) {
        EXPECT_FALSE(all_of<air_strike>().empty());
      }
      object_list.update_all();
    }
    EXPECT_TRUE(object_list.empty());
  }
}

TEST_F(airborne_test, a_flare_that_hits_a_tree_drops_and_ends_at_its_next_ground_contact) {
  object_at(101, 90) = OBJ_TREE;
  auto* a = new air_strike;
  a->x = cells(98);
  a->z = cells(90.5);
  a->y = ground() + cells(4);
  a->vx = cells(1);
  // Without gravity the flare keeps its height and is sure to meet the tree, three columns on.
  a->gravity = 0;
  object_list.list_add(a);
  int frames = 0;
  while (a->flare_on && a->flare_bounces == 0 && frames++ < 10) object_list.update_all();
  // The tree sets the count straight to 5, so the next touch of the ground is the sixth, the one
  // that calls the plane.
  EXPECT_EQ(a->flare_bounces, 5);
  EXPECT_EQ(a->vx, 0);
  // Its sideways speed is gone, so with gravity back it falls straight down inside the tree's
  // cell.
  a->gravity = standard_gravity();
  while (a->flare_on && frames++ < 200) object_list.update_all();
  EXPECT_EQ(a->plane_on, 1);
  EXPECT_EQ(a->flare_bounces, 6);
  EXPECT_EQ(a->x >> 16, 101) << "dropped in the tree's cell";
}

TEST_F(airborne_test, the_plane_camera_watches_from_the_flare_or_rides_behind_the_plane) {
  auto* a = new air_strike;
  // The flight of the flare is skipped by setting the state it would leave behind: the flare out
  // and the plane under way, 100 cells from the flare.
  a->flare_on = 0;
  a->plane_on = 1;
  a->plane_started = 1;
  a->x = cells(100);
  a->z = cells(90);
  a->y = ground();
  a->plane_x = cells(200);
  a->plane_vx = cells(-2);
  a->plane_y = ground() + cells(150);
  a->follow = 1;
  object_list.list_add(a);
  // From the flare the camera looks toward +x, where the plane is coming from. Riding along, it
  // sits behind a plane flying toward -x, so at a larger x: 5 cells back for a plain strike and 15
  // for a super one.
  struct view_case {
    uint8_t plane_view;
    int8_t super;
    double cam_x;
    fixed cam_y;
    float yaw;
  } cases[] = {{0, 0, 100, ground() + cells(10), 3 * 3.14159265f / 2},
               {1, 0, 205, ground() + cells(160), 3.14159265f / 2},
               {1, 1, 215, ground() + cells(160), 3.14159265f / 2}};
  for (const view_case& c : cases) {
    SCOPED_TRACE(c.cam_x);
    settings.plane_view = c.plane_view;
    a->super = c.super;
    ASSERT_EQ(object_list.pick_camera(), 1);
    EXPECT_NEAR(land.camera.eye_x / 65536.0, c.cam_x, 1e-3);
    EXPECT_EQ(land.camera.eye_z, a->z);
    EXPECT_EQ(land.camera.eye_y, c.cam_y);
    EXPECT_FLOAT_EQ(land.camera.yaw, c.yaw);
    // The camera by the flare is 10 units up and the plane 150, a difference of 140 over 100 cells
    // of five units. Looking up is negative, and the view from the plane uses the same angle
    // downward.
    const float p = std::atan2(140.0f, 100.0f * 5);
    EXPECT_NEAR(land.camera.pitch, c.plane_view ? p : -p, 1e-5);
  }
}

class da_bomb_test : public airborne_test {
 protected:
  // A bomb resting on the ground at (x, z), heading +z at `roll_speed`.
  da_bomb* landed_bomb(double x, double z, float roll_speed) {
    auto* b = new da_bomb;
    b->x = cells(x);
    b->z = cells(z);
    b->y = ground();
    // Marking it as landed skips the flight, so the fuse runs from the first update.
    b->landed = 1;
    b->roll_speed = roll_speed;
    object_list.list_add(b);
    return b;
  }
};

TEST_F(da_bomb_test, it_lands_with_a_thud_rolls_and_goes_off_after_its_fuse) {
  tf_test::sound_ear ear;
  ear.install();
  tank(0).elevation = -0.3f;
  launch_weapon(tank(0), WEAPON_DABOMBS, 0.4f);
  da_bomb* b = all_of<da_bomb>()[0];
  EXPECT_FLOAT_EQ(b->roll_speed, 1.2f);
  // This throws away the sounds of the shot, so that the next reading covers only the flight and
  // the landing.
  ear.heard();
  int flying = 0;
  while (!b->landed && flying++ < 200) object_list.update_all();
  auto heard = ear.heard();
  EXPECT_NE(std::find(heard.begin(), heard.end(), SAMPLE_THUD), heard.end());
  EXPECT_EQ(b->timer, 99) << "the fuse starts as it lands";
  EXPECT_EQ(hud.countdown, 5);
  EXPECT_EQ(hud.countdown_highlight, 1);
  // Rolling starts at 1 because the landing frame has already taken one off the fuse, from 100 to
  // 99. The 99 updates that follow bring it to 100.
  int ticks = 0, rolling = 1;
  while (!all_of<da_bomb>().empty() && rolling++ < 500) {
    object_list.update_all();
    for (int id : ear.heard()) ticks += id == SAMPLE_TICK2;
    EXPECT_GE(hud.countdown, 0);
  }
  ear.remove();
  EXPECT_EQ(rolling, 100) << "100 frames of rolling";
  // A tick sounds when the timer is a multiple of 5, from 95 down to 5, which makes 19. The
  // landing frame was read before the loop and is not counted.
  EXPECT_EQ(ticks, 19) << "every 5 frames of its fuse";
  EXPECT_EQ(hud.countdown, 0) << "hidden once it has gone off";
  EXPECT_EQ(hud.countdown_highlight, 0);
}

TEST_F(da_bomb_test, it_rolls_downhill_ignores_trees_and_a_tank_in_its_way_sets_it_off) {
  // Ground falling toward +z from row 100 on.
  for (int row = 100; row < LAND_SIZE; row++)
    for (int col = 0; col < LAND_SIZE; col++) height_at(col, row) = static_cast<uint8_t>(std::max(0, 120 - row));
  // The bomb starts at rest at height 10 on a slope that reaches 0 at row 120, so any speed it has
  // later comes from the ground.
  da_bomb* b = landed_bomb(80, 110, 0);
  object_at(80, 114) = OBJ_TREE;
  for (int f = 0; f < 20; f++) object_list.update_all();
  EXPECT_GT(b->roll_speed, 0) << "it picks up speed downhill";
  EXPECT_GT(b->z, cells(112)) << "past the tree";
  EXPECT_EQ(b->timer, 80);

  object_list.list_clear();
  // The slope is levelled so that the second bomb keeps to its given speed and gravity plays no
  // part.
  std::memset(land.height, tf_test::GROUND, LAND_CELLS);
  b = landed_bomb(80, 100, 1.0f);
  // Six cells at one cell a frame is far less than the fuse of 100 frames, so an end within 10 can
  // only come from the tank.
  place(1, 80, 106);
  int frames = 0;
  while (!all_of<da_bomb>().empty() && frames++ < 100) {
    object_list.update_all();
  }
  EXPECT_LT(frames, 10) << "the tank set it off";
  EXPECT_GT(tank(1).pending_damage, 0);
}
}  // namespace
