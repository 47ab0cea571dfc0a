#include <benchmark/benchmark.h>

#include <cmath>

#include "core/random.h"
#include "land/land.h"
#include "land/land_walk.h"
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
  void triangle(const land_vertex& a, const land_vertex& b, const land_vertex& c, int tile) {
    work += a.sx + b.sy + c.z + tile;
  }
  void line(int32_t x0, int32_t, int32_t, int32_t) { work += x0; }
  void object(int model, int32_t, int32_t, int32_t, float) { work += model; }
};

// A tank's view: eye a little above the ground in the middle of the map,
// looking slightly down, yaw 0.6.
void place_tank_camera(land_type& l) {
  l.set_camera(static_cast<int32_t>(128.5 * 65536), static_cast<int32_t>(128.5 * 65536), -1);
  l.eye_y += 10 * 65536;
  const float y = 0.6f, p = 0.2f;
  const float sY = std::sin(y), cY = std::cos(y), sP = std::sin(p), cP = std::cos(p);
  auto fx = [](float v) { return static_cast<int32_t>(v * 65536.0f); };
  l.m[3] = fx(cY);
  l.m[4] = fx(-sY * sP);
  l.m[5] = fx(-cP * sY);
  l.m[6] = 0;
  l.m[7] = fx(cP) / 5;
  l.m[8] = fx(-sP) / 5;
  l.m[0] = fx(sY);
  l.m[1] = fx(cY * sP);
  l.m[2] = fx(cP * cY);
  l.m[9] = l.m[10] = l.m[11] = 0;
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

}  // namespace
