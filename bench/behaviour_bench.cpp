// The weapons at their busiest, with the real models: a frame of the object
// list at a Super Air Strike's peak, the gas tank's radius-30 blast in dense
// trees, and the slowest frame of each weapon's shot.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "assets/models.h"
#include "bench_data.h"
#include "core/random.h"
#include "land/land.h"
#include "render/frame.h"
#include "render/view.h"
#include "shell/settings.h"
#include "tanks/tank.h"
#include "weapons/airborne.h"
#include "weapons/ground.h"
#include "weapons/launch.h"
#include "weapons/object_list.h"
#include "weapons/shell.h"

namespace {

bool ready = false;
std::vector<uint8_t> saved_height, saved_object, saved_texture;

// Models and pictures from the build's data folder (run in the build or the
// data folder); a dense forest with three tanks; the maps kept for restoring.
void prepare() {
  if (!ready) {
    ready = true;
    prepare_bench_game();
  }
  set_default_settings();
  settings.tree_density = 50;
  speed = 1.0f;
  set_rand_state(5);
  land.generate_land();
  tank_list.alloc_tanks(3);
  tank_list.place_tanks();
  tank_list.current = 0;
  saved_height.assign(land.height, land.height + LAND_CELLS);
  saved_object.assign(land.object, land.object + LAND_CELLS);
  saved_texture.assign(land.texture, land.texture + LAND_CELLS);
}

void restore() {
  object_list.list_clear();
  std::copy(saved_height.begin(), saved_height.end(), land.height);
  std::copy(saved_object.begin(), saved_object.end(), land.object);
  std::copy(saved_texture.begin(), saved_texture.end(), land.texture);
  for (int i = 0; i < tank_list.count; i++) tank_list.tanks[i].pending_damage = 0;
  set_rand_state(9);
}

// A super strike whose planes are about to bomb a flare at the field's middle.
void start_strike() {
  auto* a = new air_strike;
  a->super = 1;
  a->flare_on = 0;
  a->plane_on = 1;
  a->plane_started = 1;
  a->x = a->z = 128 * FIXED_ONE;
  a->y = land.ground_height(a->x, a->z);
  a->plane_x = a->x - 72 * FIXED_ONE;
  a->plane_vx = 2 * FIXED_ONE;
  a->plane_y = a->y + 30 * 5 * FIXED_ONE;
  a->follow = 1;
  object_list.list_add(a);
}

void frame() {
  object_list.pick_camera();
  land.update_camera_matrix();
  object_list.update_all();
  clear_frame();
}

// The frames from the strike's start to the fullest list with bombs still
// falling: the peak.
int peak_frame() {
  restore();
  start_strike();
  int best = 0, best_count = 0;
  for (int f = 1; f < 200 && !object_list.empty(); f++) {
    frame();
    int falling = 0;
    for (int32_t i = 0; i < object_list.count; i++) falling += dynamic_cast<shell*>(object_list.objects[i]) != nullptr;
    if (falling > 0 && object_list.count >= best_count) {
      best = f;
      best_count = object_list.count;
    }
  }
  return best;
}

void BM_super_air_strike_peak(benchmark::State& state) {
  prepare();
  const int peak = peak_frame();
  int32_t count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    restore();
    start_strike();
    for (int f = 1; f < peak; f++) frame();
    count = object_list.count;
    object_list.pick_camera();
    land.update_camera_matrix();
    state.ResumeTiming();
    object_list.update_all();
    benchmark::ClobberMemory();
  }
  object_list.list_clear();
  state.counters["objects"] = count;
  state.counters["models"] = object_table[OBJ_PLANE].npoints > 0;
}
BENCHMARK(BM_super_air_strike_peak)->Unit(benchmark::kMicrosecond);

// The gas tank's last frame: the radius-30 blast on the shooter among the
// trees, the fireball, the debris it throws and the smoke.
void BM_gas_tank_blast_in_dense_trees(benchmark::State& state) {
  prepare();
  int trees = 0;
  int32_t count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    restore();
    auto* r = new rag(tank_list.tanks[0]);
    r->timer = 1;
    object_list.list_add(r);
    if (trees == 0) {
      const int32_t cx = tank_list.tanks[0].x >> 16, cz = tank_list.tanks[0].z >> 16;
      for (int32_t dz = -30; dz < 30; dz++)
        for (int32_t dx = -30; dx < 30; dx++)
          if (dx * dx + dz * dz < 900 && cx + dx >= 0 && cx + dx < 256 && cz + dz >= 0 && cz + dz < 256)
            trees += land.object[(cz + dz) * 256 + cx + dx] != NO_OBJECT;
    }
    object_list.pick_camera();
    land.update_camera_matrix();
    state.ResumeTiming();
    object_list.update_all();
    benchmark::ClobberMemory();
    count = object_list.count;
  }
  object_list.list_clear();
  state.counters["objects_in_reach"] = trees;
  state.counters["list"] = count;
}
BENCHMARK(BM_gas_tank_blast_in_dense_trees)->Unit(benchmark::kMicrosecond);

// A whole shot of one weapon, at speed 1 and 3.5: the slowest frame of the
// object list (its steps and drawing), against a retrace of 14286 us.
void BM_weapon_slowest_frame(benchmark::State& state) {
  prepare();
  const int id = static_cast<int>(state.range(0));
  double slowest = 0;
  for (auto _ : state) {
    for (float s : {1.0f, 3.5f}) {
      restore();
      speed = s;
      tank_type& t = tank_list.tanks[0];
      t.pods = POD_MISSLE | POD_LASER;
      t.elevation = -0.4f;
      t.heading = 0.5f;
      if (weapon_fire_mode(id) == FIRE_HELD) {
        launch_weapon(t, id, 0);
        for (t.power = 0; t.power < 1; t.power += 1.0f / 64 / speed) {
          if (id == WEAPON_FLAME)
            emit_flames(t);
          else
            emit_lasers(t);
          frame();
        }
      } else {
        launch_weapon(t, id, 0.7f);
      }
      for (int f = 0; f < 5000 && !object_list.empty(); f++) {
        const auto t0 = std::chrono::steady_clock::now();
        frame();
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        slowest = std::max(slowest, us);
      }
      speed = 1.0f;
    }
  }
  state.counters["slowest_frame_us"] = slowest;
}
BENCHMARK(BM_weapon_slowest_frame)->DenseRange(0, NUM_WEAPONS - 1)->ArgName("weapon")->Unit(benchmark::kMillisecond);

}  // namespace
