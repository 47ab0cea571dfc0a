// What moving objects cost: the collision walk per call, a full list of
// shells or debris stepped and drawn in view, blasts by radius with the
// debris they throw, and a whole game frame with and without a followed
// shell and with explosions and debris in the air.
#include <benchmark/benchmark.h>

#include <cmath>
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
#include "tanks/tank_overlays.h"
#include "tanks/tank_view.h"
#include "weapons/explosion.h"
#include "weapons/flight.h"
#include "weapons/shell.h"

namespace {

constexpr fixed cells(double v) { return static_cast<fixed>(v * 65536.0); }
constexpr float HEADING = 0.6f;

// The build's data folder when the bench runs in the build folder or in the
// data folder; without it the models are empty and only the land is drawn.
void prepare() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  prepare_bench_game();
  clear_frame();
}

// A generated world, the current tank in the middle looking along HEADING
// and three more ahead of it, the view from inside the barrel.
void new_world() {
  set_default_settings();
  speed = 1.0f;
  yscale = 5;
  set_rand_state(11);
  land.generate_land();
  object_list.list_clear();
  tank_list.alloc_tanks(4);
  tank_list.current = 0;
  const double ahead[] = {0, 12, 20, 30}, side[] = {0, -4, 5, -2};
  for (int i = 0; i < 4; ++i) {
    tank_type& t = tank_list.tanks[i];
    t.x = cells(128.5 - std::sin(HEADING) * ahead[i] + std::cos(HEADING) * side[i]);
    t.z = cells(128.5 + std::cos(HEADING) * ahead[i] + std::sin(HEADING) * side[i]);
    t.heading = HEADING;
    land.flatten_pad((t.z >> 16) * 256 + (t.x >> 16));
    tank_tilt(t);
  }
}

// A point `ahead` cells in front of the current tank, `up` cells above the ground.
void ahead_point(double ahead, double across, double up, fixed& x, fixed& y, fixed& z) {
  x = cells(128.5 - std::sin(HEADING) * ahead + std::cos(HEADING) * across);
  z = cells(128.5 + std::cos(HEADING) * ahead + std::sin(HEADING) * across);
  y = land.ground_height(x, z) + cells(up * yscale);
}

struct marker : weapon_type {
  void aim_camera() override {}
  int update() override { return 1; }
};

// One call of the walk over a step of `cells` cells through the trees,
// above the ground but low enough to look at every object it passes.
void BM_hit_test(benchmark::State& state) {
  prepare();
  new_world();
  const double step = static_cast<double>(state.range(0));
  marker m;
  fixed py0;
  ahead_point(0, 0, 0, m.x, py0, m.z);
  double along = 40;
  int64_t hits = 0;
  for (auto _ : state) {
    fixed x0, y0, z0;
    ahead_point(along, 20, 0.5, x0, y0, z0);
    ahead_point(along + step, 20, 0.5, m.x, m.y, m.z);
    m.y = y0;
    fixed px = x0, py = y0 + cells(0.5), pz = z0;
    hits += hit_test(m, px, py, pz) != HIT_NONE;
    along = along > 100 ? 40 : along + step;
    benchmark::DoNotOptimize(px);
  }
  state.counters["hit_share"] = benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_hit_test)->Arg(1)->Arg(5)->ArgName("cells");

void aim_from_tank() {
  tank_view(tank_list.tanks[0]);
  land.update_camera_matrix();
}

// 63 shells hanging in view, each stepped (without motion), tested and drawn.
void BM_update_all_shells(benchmark::State& state) {
  prepare();
  new_world();
  aim_from_tank();
  std::vector<shell*> shells;
  for (int i = 0; i < MAX_OBJECTS; i++) {
    auto* s = new shell;
    ahead_point(15 + (i % 9) * 3, (i / 9) * 3 - 9, 12, s->x, s->y, s->z);  // above the trees
    s->heading = HEADING;
    shells.push_back(s);
    object_list.list_add(s);
  }
  for (auto _ : state) {
    object_list.update_all();
    benchmark::ClobberMemory();
  }
  state.counters["objects"] = object_list.count;
  clear_frame();
  object_list.list_clear();
}
BENCHMARK(BM_update_all_shells)->Unit(benchmark::kMicrosecond);

// One blast of the given radius at the ground among trees on every third
// cell, the debris they make included (the list takes 63, the rest is
// refused). The maps are put back between blasts outside the timing.
void BM_blast_land(benchmark::State& state) {
  prepare();
  new_world();
  const int32_t r = static_cast<int32_t>(state.range(0));
  for (int i = 0; i < LAND_CELLS; i += 3) land.object[i] = OBJ_TREE | OBJECT_STANDING;
  std::vector<uint8_t> h(land.height, land.height + LAND_CELLS), o(land.object, land.object + LAND_CELLS),
      t(land.texture, land.texture + LAND_CELLS);
  const fixed x = cells(100.5), z = cells(100.5), y = land.ground_height(x, z);
  for (auto _ : state) {
    land.blast_land(x, y, z, r, 50, -1);
    state.PauseTiming();
    object_list.list_clear();
    std::memcpy(land.height, h.data(), LAND_CELLS);
    std::memcpy(land.object, o.data(), LAND_CELLS);
    std::memcpy(land.texture, t.data(), LAND_CELLS);
    for (int i = 0; i < tank_list.count; i++) tank_list.tanks[i].pending_damage = 0;
    state.ResumeTiming();
  }
  land.generate_land();
}
BENCHMARK(BM_blast_land)->Arg(1)->Arg(5)->Arg(15)->Arg(30)->ArgName("radius")->Unit(benchmark::kMicrosecond);

// Puts `n` debris pieces floating in view (no gravity, so they stay).
void add_floating_debris(int n) {
  const int models[] = {OBJ_TR1TOP, OBJ_TR2TOP, OBJ_ROCK1, OBJ_T_TURRET};
  for (int i = 0; i < n; i++) {
    fixed x, y, z;
    ahead_point(12 + (i % 9) * 3, (i / 9) * 3 - 9, 3, x, y, z);
    spawn_debris(models[i % 4], x, y, z, 0, 0, 0, 0);
  }
}

void BM_debris_63(benchmark::State& state) {
  prepare();
  new_world();
  aim_from_tank();
  add_floating_debris(MAX_OBJECTS);
  for (auto _ : state) {
    object_list.update_all();
    benchmark::ClobberMemory();
  }
  state.counters["objects"] = object_list.count;
  clear_frame();
  object_list.list_clear();
}
BENCHMARK(BM_debris_63)->Unit(benchmark::kMicrosecond);

// The frame loop's drawing steps: camera, landscape, objects, tanks,
// overlays and the clear.
__attribute__((noinline)) void game_frame() {
  if (object_list.pick_camera() == 0) tank_view(tank_list.tanks[0], !object_list.empty());
  land.draw_land();
  object_list.update_all();
  tank_list.update_tanks(object_list.following == 1, !object_list.empty());
  draw_barrel_overlay();
  step_pod_sight();
  clear_frame();
}

// 0: nothing in the air; 1: a followed shell; 2: four fireballs at their
// fullest and 40 debris pieces in the air.
void BM_frame_with_objects(benchmark::State& state) {
  prepare();
  new_world();
  const int mode = static_cast<int>(state.range(0));
  shell* followed = nullptr;
  std::vector<explosion*> booms;
  if (mode == 1) {
    followed = new shell;
    followed->follow = 1;
    object_list.list_add(followed);
  } else if (mode == 2) {
    for (int i = 0; i < 4; i++) {
      fixed x, y, z;
      ahead_point(18 + 4 * i, 3 * i - 4, 0, x, y, z);
      spawn_explosion(x, y, z, EXPLOSION_SIZE, 0);
      booms.push_back(static_cast<explosion*>(object_list.objects[object_list.count - 1]));
    }
    add_floating_debris(40);
  }
  for (auto _ : state) {
    if (followed) {
      // Flying over the first stretch of its arc, again and again.
      ahead_point(20, 0, 6, followed->x, followed->y, followed->z);
      followed->vx = cells(-std::sin(HEADING) * 2);
      followed->vz = cells(std::cos(HEADING) * 2);
      followed->vy = cells(0.5);
      followed->heading = HEADING;
    }
    for (explosion* e : booms) e->frames = static_cast<int32_t>(10 * speed);
    game_frame();
    benchmark::ClobberMemory();
  }
  state.counters["objects"] = object_list.count;
  object_list.list_clear();
}
BENCHMARK(BM_frame_with_objects)->Arg(0)->Arg(1)->Arg(2)->ArgName("air")->Unit(benchmark::kMicrosecond);

}  // namespace
