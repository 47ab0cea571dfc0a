#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "assets/models.h"
#include "bench_data.h"
#include "core/random.h"
#include "land/land.h"
#include "land/land_walk.h"
#include "render/frame.h"
#include "render/model_draw.h"
#include "render/view.h"
#include "shell/settings.h"

namespace {

void BM_generate_land(benchmark::State& state) {
  set_default_settings();
  settings.land_gen_style = static_cast<uint8_t>(state.range(0));
  set_rand_state(1);
  for (auto _ : state) {
    land.generate_land();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_generate_land)->Arg(1)->Arg(2)->ArgName("style")->Unit(benchmark::kMillisecond);

// Counts what the walk would hand to the rasteriser.
struct counting_sink {
  int64_t work = 0;
  void triangle(const raster_vertex& a, const raster_vertex& b, const raster_vertex& c, int tile) {
    work += a.sx + b.sy + c.z + tile;
  }
  void line(int32_t x0, int32_t, int32_t, int32_t) { work += x0; }
  void object(int model, int32_t, int32_t, int32_t, float) { work += model; }
};

// A tank's view: eye a little above the ground in the middle of the map,
// looking slightly down.
void place_tank_camera(land_type& l) {
  l.set_camera(static_cast<fixed>(128.5 * 65536), static_cast<fixed>(128.5 * 65536), -1);
  l.camera.eye_y += 10 * 65536;
  l.camera.yaw = 0.6f;
  l.camera.pitch = 0.2f;
  l.camera.roll = 0.0f;
  l.update_camera_matrix();
}

void BM_walk_land(benchmark::State& state) {
  set_default_settings();
  land.generate_land();
  const int32_t old = view_size;
  land.set_view_size(static_cast<int32_t>(state.range(0)));
  land.clip_dist = state.range(1) ? 1 : 0xFF;
  place_tank_camera(land);
  counting_sink sink;
  for (auto _ : state) {
    walk_land(land, sink);
    benchmark::DoNotOptimize(sink.work);
  }
  land.set_view_size(old);
  land.clip_dist = 1;
}
BENCHMARK(BM_walk_land)
    ->ArgsProduct({{64, 128, 256}, {1, 0}})
    ->ArgNames({"view", "clip"})
    ->Unit(benchmark::kMicrosecond);

// The walk as the game runs it: the triangles the rasteriser would reject
// left out, so only the quads near the screen are worked on.
struct skipping_sink : counting_sink {
  static constexpr bool skips_empty = true;
};

void BM_walk_land_skipping(benchmark::State& state) {
  set_default_settings();
  land.generate_land();
  const int32_t old = view_size;
  land.set_view_size(static_cast<int32_t>(state.range(0)));
  place_tank_camera(land);
  land_rows::use_scalar_rows(state.range(1) != 0);
  skipping_sink sink;
  for (auto _ : state) {
    walk_land(land, sink);
    benchmark::DoNotOptimize(sink.work);
  }
  land_rows::use_scalar_rows(false);
  land.set_view_size(old);
}
// Second argument 1: the scalar row loops, whatever the CPU.
BENCHMARK(BM_walk_land_skipping)
    ->ArgsProduct({{128, 256}, {0, 1}})
    ->ArgNames({"view", "scalar"})
    ->Unit(benchmark::kMicrosecond);

// The real drawing needs the frame buffers, and the models when the data
// folder of the build is at hand: the benchmark runs from the build folder
// or from the data folder itself, as the render benchmarks do.
bool frame_ready = false;
void prepare_frame() {
  if (frame_ready) return;
  frame_ready = true;
  allocate_frame_buffers();
  std::memset(texture_buffer, 40, TEXTURE_BYTES);
  if (load_bench_data()) {
    rescale_all_models(yscale, 5);
    yscale = 5;
  }
}

void BM_draw_land(benchmark::State& state) {
  prepare_frame();
  set_default_settings();
  set_rand_state(7);
  land.generate_land();
  const int32_t old = view_size;
  land.set_view_size(static_cast<int32_t>(state.range(0)));
  land.clip_dist = state.range(1) ? 1 : 0xFF;
  place_tank_camera(land);
  for (auto _ : state) {
    state.PauseTiming();
    clear_frame();
    state.ResumeTiming();
    land.draw_land();
    benchmark::ClobberMemory();
  }
  state.counters["models"] = object_table[OBJ_TREE].npoints > 0;
  land.set_view_size(old);
  land.clip_dist = 1;
}
BENCHMARK(BM_draw_land)
    ->ArgsProduct({{64, 128, 256}, {1, 0}})
    ->ArgNames({"view", "clip"})
    ->Unit(benchmark::kMicrosecond);

// The 3D part of a frame at the default view size: clear, landscape with its
// objects, and four tanks of five parts each in view.
void BM_frame_3d(benchmark::State& state) {
  prepare_frame();
  set_default_settings();
  set_rand_state(7);
  land.generate_land();
  place_tank_camera(land);
  const int parts[] = {OBJ_T_TREAD, OBJ_T_TGUARD, OBJ_T_BASE, OBJ_T_TURRET, OBJ_T_BARREL};
  for (auto _ : state) {
    clear_frame();
    land.draw_land();
    for (int t = 0; t < 4; ++t) {
      // Ahead of the eye along its view direction (-sin yaw, cos yaw).
      const double ahead = 10.0 + 6.0 * t;
      const fixed x = static_cast<fixed>((128.5 - std::sin(0.6) * ahead + 2 * (t - 1.5)) * 65536);
      const fixed z = static_cast<fixed>((128.5 + std::cos(0.6) * ahead) * 65536);
      for (int p : parts)
        draw_object(&object_table[p], x, land.ground_height(x, z), z, 0, 0.5f * t, 0, 1, 1, 1, 0, 0, 0);
    }
    benchmark::ClobberMemory();
  }
  state.counters["models"] = object_table[OBJ_TREE].npoints > 0;
}
BENCHMARK(BM_frame_3d)->Unit(benchmark::kMicrosecond);

}  // namespace
