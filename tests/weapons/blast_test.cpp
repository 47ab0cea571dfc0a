#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "render/hud.h"
#include "weapons/explosion.h"
#include "world_fixture.h"

namespace {
using tf_test::cells;
using tf_test::GROUND;

class blast_test : public tf_test::world_test {
 protected:
  // The HUD's message list from here on.
  static void watch_hud() { hud.msg_count = 0; }
  // Its lines as typed, a highlighted one marked with a leading '*'.
  static std::vector<std::string> hud_lines() {
    std::vector<std::string> lines;
    for (int i = 0; i < hud.msg_count; i++) {
      std::string line = hud.msg_text[i][0] >= 128 ? "*" : "";
      for (uint8_t c : hud.msg_text[i]) line += static_cast<char>(c & 0x7F);
      line.erase(line.find_last_not_of(' ') + 1);
      lines.push_back(line);
    }
    return lines;
  }
  // A blast at the corner (col, row), at `up` height steps above the ground.
  static void blast(double col, double row, int32_t r, float damage = 50, fixed up = 0, float dir = -1) {
    land.blast_land(cells(col), ground() + up, cells(row), r, damage, dir);
  }
  // Damage from a blast level with the tank hulls that digs nothing, so the
  // ground under the tanks stays where it is.
  static void hull_blast(double col, double row) {
    land.no_crater = 1;
    blast(col, row, 5, 50, tf_test::TANK_BASE_HEIGHT);
  }
  static const debris* piece(int i) { return dynamic_cast<const debris*>(object_list.objects[i]); }
};

TEST_F(blast_test, digs_a_bowl_deepest_at_the_centre_and_scorches_a_rim) {
  blast(128, 128, 5);
  struct cell_case {
    int i, j;  // row and column offsets
    int depth;
    uint8_t tile;
  } cases[] = {
      {0, 0, 12, TILE_SCORCHED},    // r K / 2
      {0, 1, 11, TILE_SCORCHED},    {0, -3, 7, TILE_SCORCHED},  {3, 3, 2, TILE_SCORCHED},
      {-4, 2, 2, TILE_SCORCHED},    {4, 3, 0, TILE_GROUND},     // d2 = 25, and no rim on this side
      {-5, 0, 0, TILE_SCORCHED},    {-5, 4, 0, TILE_GROUND},    {4, 4, 0, TILE_GROUND},
      {5, 0, 0, TILE_GROUND},       {0, 5, 0, TILE_GROUND},     // outside the square
  };
  for (const cell_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.i) + "," + std::to_string(c.j));
    EXPECT_EQ(height_at(128 + c.j, 128 + c.i), GROUND - c.depth);
    EXPECT_EQ(texture_at(128 + c.j, 128 + c.i), c.tile);
  }

  // Radius 1 digs one corner by trunc(yscale / 2) and scorches the cell
  // before it as rim; its other neighbours stay.
  blast(60.5, 60.5, 1);
  EXPECT_EQ(height_at(60, 60), GROUND - 2);
  EXPECT_EQ(texture_at(60, 60), TILE_SCORCHED);
  EXPECT_EQ(texture_at(59, 59), TILE_SCORCHED);
  EXPECT_EQ(height_at(59, 59), GROUND);
  EXPECT_EQ(texture_at(59, 60), TILE_GROUND);
  EXPECT_EQ(texture_at(60, 59), TILE_GROUND);

  // Above the ground: shallower; a radius or more above it: nothing.
  blast(30, 30, 5, 50, cells(2 * 5));
  EXPECT_EQ(height_at(30, 30), GROUND - 10);
  blast(90, 90, 5, 50, cells(5 * 5));
  EXPECT_EQ(height_at(90, 90), GROUND);
  EXPECT_EQ(texture_at(90, 90), TILE_GROUND);
}

TEST_F(blast_test, the_modifiers_choose_dig_scorch_or_neither_for_one_blast) {
  struct mode_case {
    uint8_t no_crater, scorch;
    bool digs, scorches;
  } cases[] = {{0xFF, 0xFF, true, true}, {0xFF, 1, true, true}, {1, 1, false, true}, {1, 0xFF, false, false}};
  int col = 20;
  for (const mode_case& c : cases) {
    SCOPED_TRACE(col);
    object_at(col + 1, 100) = OBJ_ROCK1 | OBJECT_STANDING;
    land.no_crater = c.no_crater;
    land.scorch = c.scorch;
    blast(col, 100, 3);
    EXPECT_EQ(height_at(col, 100) < GROUND, c.digs);
    EXPECT_EQ(texture_at(col, 100) == TILE_SCORCHED, c.scorches);
    EXPECT_EQ(object_at(col + 1, 100), NO_OBJECT) << "objects fly whatever the mode";
    EXPECT_EQ(land.no_crater, 0xFF);
    EXPECT_EQ(land.scorch, 0xFF);
    col += 30;
  }
}

TEST_F(blast_test, a_crater_floor_at_height_zero_floods) {
  std::memset(land.height, 3, LAND_CELLS);
  land.blast_land(cells(100), 3 << 16, cells(100), 5, 50, -1);
  EXPECT_EQ(texture_at(100, 100), TILE_WATER);
  EXPECT_EQ(texture_at(99, 99), TILE_WATER);
  EXPECT_EQ(height_at(104, 100), 0);
  EXPECT_EQ(texture_at(104, 100), TILE_SCORCHED) << "its corner at column 105 is not dug";
}

TEST_F(blast_test, blasts_at_the_corners_and_edges_stay_on_the_map) {
  struct edge_case {
    double col, row;
    int32_t r;
  } cases[] = {{0, 0, 5}, {255.9, 255.9, 5}, {255.5, 0.5, 30}, {-3, 128, 5}, {300, 300, 5}, {128, -40000, 30}};
  for (const edge_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
    blast(c.col, c.row, c.r);
  }
  EXPECT_LT(height_at(255, 255), GROUND) << "the last corner is dug from its own byte";
  EXPECT_EQ(texture_at(255, 255), TILE_SCORCHED) << "and never flooded";
  EXPECT_LT(height_at(0, 0), GROUND);
  EXPECT_EQ(height_at(128, 0), GROUND) << "a blast far off the map touches nothing";

  // A huge radius costs the map at most; the depth saturates, never wraps.
  blast(128, 128, 1 << 30);
  EXPECT_EQ(std::count(land.height, land.height + LAND_CELLS, 0), LAND_CELLS);
  EXPECT_EQ(texture_at(254, 254), TILE_WATER);
  EXPECT_EQ(texture_at(255, 254), TILE_SCORCHED);
}

TEST_F(blast_test, thrown_objects_fly_as_debris_and_trees_keep_their_stumps) {
  object_at(130, 128) = OBJ_TREE | OBJECT_STANDING;
  object_at(128, 125) = OBJ_TREE2 | OBJECT_STANDING;
  object_at(126, 128) = OBJ_ROCK1 | OBJECT_STANDING;
  object_at(128, 130) = OBJECT_STANDING | 60;  // a value with no model
  object_at(140, 128) = OBJ_TREE | OBJECT_STANDING;  // out of reach
  blast(128, 128, 5);
  EXPECT_EQ(object_at(130, 128), OBJECT_STANDING | OBJ_TR1NOTOP);
  EXPECT_EQ(object_at(128, 125), OBJECT_STANDING | OBJ_TR2NOTOP);
  EXPECT_EQ(object_at(126, 128), NO_OBJECT);
  EXPECT_EQ(object_at(128, 130), NO_OBJECT);
  EXPECT_EQ(object_at(140, 128), OBJ_TREE | OBJECT_STANDING);
  ASSERT_EQ(object_list.count, 3) << "no piece for the value without a model";
  // In map order: row 125, then row 128 from the left.
  EXPECT_EQ(piece(0)->model, OBJ_TR2TOP);
  EXPECT_EQ(piece(1)->model, OBJ_ROCK1);
  EXPECT_EQ(piece(2)->model, OBJ_TR1TOP);
  const debris& top = *piece(2);
  EXPECT_EQ(top.x, cells(130));
  EXPECT_EQ(top.z, cells(128));
  EXPECT_EQ(top.y, ground() + 327680);
  EXPECT_EQ(top.vx, cells(1.0)) << "outwards, one cell per frame";
  EXPECT_EQ(top.vz, 0);
  EXPECT_EQ(top.vy, cells(5.0));
  EXPECT_EQ(top.gravity, -(5 * 65536) / 15);
  EXPECT_EQ(piece(0)->vz, cells(-1.0));

  // A second blast throws the stump; one with a direction throws close
  // objects that way, faster and higher.
  object_list.list_clear();
  blast(130, 128, 3, 50, 0, 1.5707963f);
  EXPECT_EQ(object_at(130, 128), NO_OBJECT);
  ASSERT_EQ(object_list.count, 1);
  EXPECT_EQ(piece(0)->model, OBJ_TR1NOTOP);
  EXPECT_EQ(piece(0)->vx, cells(3.0));
  EXPECT_NEAR(piece(0)->vz, 0, 2);
  EXPECT_EQ(piece(0)->vy, cells(10.0));

  // A blast high over a tree leaves it standing.
  object_list.list_clear();
  object_at(60, 60) = OBJ_TREE | OBJECT_STANDING;
  blast(60, 60, 5, 50, cells(30 * 5));
  EXPECT_EQ(object_at(60, 60), OBJ_TREE | OBJECT_STANDING);
  EXPECT_TRUE(object_list.empty());
}

TEST_F(blast_test, damage_falls_off_over_twice_the_radius_and_strong_shields_halve_it) {
  struct damage_case {
    double distance;
    int32_t shield;
    float pending;
    bool flash;
  } cases[] = {
      {0, SHIELD_NORMAL, 50, false},  {0, SHIELD_STRONG, 25, true},   {0, SHIELD_ACTIVE, 50, false},
      {5, SHIELD_NORMAL, 25, false},  {5, SHIELD_STRONG, 12, true},   {9.5, SHIELD_NORMAL, 2, false},
      {9.9, SHIELD_NORMAL, 0, false}, {10, SHIELD_STRONG, 0, false},  {10.5, SHIELD_NORMAL, 0, false},
  };
  for (const damage_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.distance) + " shield " + std::to_string(c.shield));
    place(1, 100 + c.distance, 100);
    tank(1).shield = c.shield;
    tank(1).pending_damage = 0;
    tank(1).shield_flash = 0;
    hull_blast(100, 100);
    EXPECT_EQ(tank(1).pending_damage, c.pending);
    EXPECT_EQ(tank(1).shield_flash, c.flash ? 6 : 0);
  }
}

TEST_F(blast_test, each_hit_puts_a_line_on_the_hud) {
  tank_set_name(tank(0), "Shooter");
  tank_set_name(tank(1), "Near");
  tank_set_name(tank(2), "Far");
  place(0, 101, 100);
  place(1, 104, 100);
  place(2, 120, 100);  // beyond 2r: nothing, whatever the tank before got
  tank(1).health = 30;
  watch_hud();
  hull_blast(100, 100);
  EXPECT_EQ(hud_lines(), (std::vector<std::string>{"*Shooter lost 45 due to skills", "*Near would have lost 30",
                                                   "(If he had that much)"}));
  EXPECT_EQ(tank(2).pending_damage, 0);

  // A hit of 1 or less counts but says nothing.
  place(0, 60, 60);
  place(1, 109.9, 100);
  tank(1).pending_damage = 0;
  watch_hud();
  hull_blast(100, 100);
  EXPECT_EQ(tank(1).pending_damage, 0);
  place(1, 109.75, 100);
  hull_blast(100, 100);
  EXPECT_EQ(tank(1).pending_damage, 1);
  EXPECT_TRUE(hud_lines().empty());

  // A name is text, never a format.
  tank_set_name(tank(1), "%s%n%d");
  place(1, 100, 100);
  tank(1).health = 100;
  tank(1).pending_damage = 0;
  watch_hud();
  hull_blast(100, 100);
  EXPECT_EQ(hud_lines(), std::vector<std::string>{"*%s%n%d lost 50"});
}
}  // namespace
