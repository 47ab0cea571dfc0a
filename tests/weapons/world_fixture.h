// A small fixed world for the moving objects: flat ground at height 20 with
// nothing on it, yscale 5, speed 1, three tanks (the first one shoots), the
// frame buffers and the object list empty.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "assets/models.h"
#include "console/console.h"
#include "core/random.h"
#include "land/land.h"
#include "render/frame.h"
#include "render/view.h"
#include "shell/settings.h"
#include "tanks/tank.h"
#include "weapons/object_list.h"

namespace tf_test {

inline constexpr uint8_t GROUND = 20;
inline constexpr fixed cells(double v) { return static_cast<fixed>(v * 65536.0); }
// Heights the tests give the models they touch, in height steps at yscale 5.
inline constexpr fixed TANK_BASE_HEIGHT = cells(6.0);
inline constexpr fixed TREE_HEIGHT = cells(40.0);

class world_test : public ::testing::Test {
 protected:
  int32_t old_scale = 0;
  void SetUp() override {
    old_scale = yscale;
    yscale = 5;
    set_default_settings();
    speed = 1.0f;
    bounce_num = 0;
    set_rand_state(4242);
    std::memset(land.height, GROUND, LAND_CELLS);
    std::memset(land.object, NO_OBJECT, LAND_CELLS);
    std::memset(land.texture, TILE_GROUND, LAND_CELLS);
    land.no_crater = land.scorch = 0xFF;
    object_table[OBJ_T_BASE].height = TANK_BASE_HEIGHT;
    object_table[OBJ_TREE].height = TREE_HEIGHT;
    object_table[OBJ_TR1NOTOP].height = cells(5.0);
    allocate_frame_buffers();
    object_list.list_clear();
    ASSERT_EQ(tank_list.alloc_tanks(3), 1);
    place(0, 60, 128);
    place(1, 200, 60);
    place(2, 200, 200);
    tank_list.current = 0;
  }
  void TearDown() override {
    object_list.list_clear();
    tank_list.alloc_tanks(0);
    free_frame_buffers();
    object_table[OBJ_T_BASE].height = 0;
    object_table[OBJ_TREE].height = 0;
    object_table[OBJ_TR1NOTOP].height = 0;
    console.verbose = -1;
    yscale = old_scale;
    speed = 1.0f;
    set_default_settings();
    land.generate_land();
  }
  void place(int i, double x, double z) {
    tank_list.tanks[i].x = cells(x);
    tank_list.tanks[i].z = cells(z);
  }
  tank_type& tank(int i) { return tank_list.tanks[i]; }
  static fixed ground() { return fixed{GROUND} << 16; }
  static uint8_t& height_at(int col, int row) { return land.height[row * LAND_SIZE + col]; }
  static uint8_t& object_at(int col, int row) { return land.object[row * LAND_SIZE + col]; }
  static uint8_t& texture_at(int col, int row) { return land.texture[row * LAND_SIZE + col]; }
  // The objects of one kind in the list, in list order.
  template <typename T>
  static std::vector<T*> all_of() {
    std::vector<T*> found;
    for (int32_t i = 0; i < object_list.count; i++)
      if (auto* o = dynamic_cast<T*>(object_list.objects[i])) found.push_back(o);
    return found;
  }
  // Runs the list until it is empty or `limit` frames have passed; the
  // frames it took.
  static int run_list(int limit = 2000) {
    int frames = 0;
    while (!object_list.empty() && frames < limit) {
      object_list.update_all();
      frames++;
    }
    return frames;
  }
  // Steps the list until no object of kind T is left or `limit` frames have
  // passed; the frames it took.
  template <typename T>
  static int run_while(int limit = 3000) {
    int frames = 0;
    while (!all_of<T>().empty() && frames < limit) {
      object_list.update_all();
      frames++;
    }
    return frames;
  }
};

}  // namespace tf_test
