// The game's own frame, as the frame loop draws it: the camera on the
// current tank, the landscape with its objects, every tank, the overlays and
// the clear. Four tanks stand ahead of the current one, so they are in view
// from inside the barrel and from behind the tank.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "assets/models.h"
#include "bench_data.h"
#include "core/random.h"
#include "land/land.h"
#include "land/land_walk.h"
#include "render/frame.h"
#include "render/model_draw.h"
#include "render/placement.h"
#include "render/span.h"
#include "render/view.h"
#include "shell/settings.h"
#include "tanks/tank.h"
#include "tanks/tank_overlays.h"
#include "tanks/tank_view.h"

namespace {

bool game_ready = false;

// The data folder of the build when the bench runs in the build folder or
// in the data folder itself; without it the models are empty and only the
// landscape is drawn.
void prepare_game() {
  if (game_ready) return;
  game_ready = true;
  prepare_bench_game();
  clear_frame();
}

// A fresh world with the current tank at the map's middle and three more
// 12, 20 and 30 cells ahead of it, a little to either side.
void new_world(int8_t view) {
  set_default_settings();
  yscale = 5;
  set_rand_state(11);
  land.generate_land();
  tank_list.alloc_tanks(4);
  tank_list.current = 0;
  const float heading = 0.6f;
  const double ahead[] = {0, 12, 20, 30}, side[] = {0, -4, 5, -2};
  for (int i = 0; i < 4; ++i) {
    tank_type& t = tank_list.tanks[i];
    const double x = 128.5 - std::sin(heading) * ahead[i] + std::cos(heading) * side[i];
    const double z = 128.5 + std::cos(heading) * ahead[i] + std::sin(heading) * side[i];
    t.x = static_cast<fixed>(x * 65536);
    t.z = static_cast<fixed>(z * 65536);
    t.heading = heading + 0.7f * i;
    land.flatten_pad((t.z >> 16) * 256 + (t.x >> 16));
    tank_tilt(t);
  }
  set_view(tank_list.tanks[0], view);
}

__attribute__((noinline)) void game_frame() {
  if (tank_type* t = tank_list.current_tank()) tank_view(*t);
  land.draw_land();
  tank_list.update_tanks();
  draw_barrel_overlay();
  step_pod_sight();
  clear_frame();
}

// Arguments: view size, and 1 for the view from inside the barrel.
void BM_game_frame(benchmark::State& state) {
  prepare_game();
  const int32_t old = view_size;
  land.set_view_size(static_cast<int32_t>(state.range(0)));
  new_world(state.range(1) ? -1 : 1);
  for (auto _ : state) {
    game_frame();
    benchmark::ClobberMemory();
  }
  land.set_view_size(old);
  state.counters["models"] = object_table[OBJ_T_BASE].npoints > 0;
}
BENCHMARK(BM_game_frame)
    ->ArgsProduct({{128, 256}, {1, 0}})
    ->ArgNames({"view", "inside"})
    ->Unit(benchmark::kMicrosecond);

// The same frames, each timed next to one drawn with a plain (scalar)
// build of one part; the counter is the median of plain / chosen.
void frame_next_to_plain(benchmark::State& state, void (*use_plain)(bool), const char* counter) {
  prepare_game();
  const int32_t old = view_size;
  land.set_view_size(static_cast<int32_t>(state.range(0)));
  new_world(state.range(1) ? -1 : 1);
  std::vector<double> ratios;
  const auto timed = [use_plain](bool plain) {
    use_plain(plain);
    const auto start = std::chrono::steady_clock::now();
    game_frame();
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  for (auto _ : state) {
    const double plain = timed(true), chosen = timed(false);
    state.SetIterationTime(chosen);
    ratios.push_back(plain / chosen);
  }
  use_plain(false);
  land.set_view_size(old);
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  state.counters[counter] = ratios[ratios.size() / 2];
}

// The scalar span routine, the plain model triangle loop, the scalar
// point placement.
void BM_game_frame_spans(benchmark::State& state) { frame_next_to_plain(state, use_scalar_spans, "scalar_ratio"); }
void BM_game_frame_models(benchmark::State& state) {
  frame_next_to_plain(state, use_plain_model_triangles, "plain_ratio");
}
void BM_game_frame_points(benchmark::State& state) { frame_next_to_plain(state, use_scalar_points, "scalar_ratio"); }
// The landscape's triangles one call each instead of in sorted runs.
void BM_game_frame_runs(benchmark::State& state) { frame_next_to_plain(state, use_single_land_triangles, "single_ratio"); }
// The landscape's rows walked by the scalar loops instead of eight at a time.
void BM_game_frame_rows(benchmark::State& state) {
  frame_next_to_plain(state, land_rows::use_scalar_rows, "scalar_ratio");
}

void both_views(benchmark::internal::Benchmark* b) {
  b->ArgsProduct({{128, 256}, {1, 0}})->ArgNames({"view", "inside"})->UseManualTime()->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_game_frame_spans)->Apply(both_views);
BENCHMARK(BM_game_frame_models)->Apply(both_views);
BENCHMARK(BM_game_frame_points)->Apply(both_views);
BENCHMARK(BM_game_frame_runs)->Apply(both_views);
BENCHMARK(BM_game_frame_rows)->Apply(both_views);

}  // namespace
