// The computer player's choice: one simulated shot at its longest, a whole
// ten-tank decision, and a degenerate launch that only the step cap ends.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "ai/ai.h"
#include "console/console.h"
#include "core/random.h"
#include "land/land.h"
#include "render/view.h"
#include "shell/settings.h"
#include "tanks/tank.h"
#include "weapons/weapons.h"

namespace {
// A generated landscape with ten tanks placed on it, tank 0's turn.
void ten_tanks() {
  static bool ready = false;
  if (!ready) {
    set_default_settings();
    yscale = 5;
    set_rand_state(7);
    land.generate_land();
    ready = true;
  }
  speed = 1.0f;
  console.verbose = -1;
  tank_list.alloc_tanks(10);
  for (int i = 0; i < 10; i++) {
    tank_create(tank_list.tanks[i]);
    tank_list.tanks[i].team = i % 2;
  }
  tank_list.place_tanks();
  tank_list.current = 0;
}

void BM_longest_simulated_shot(benchmark::State& state) {
  ten_tanks();
  const tank_type& me = tank_list.tanks[0];
  // Full power at 45 degrees up, across the whole map.
  for (auto _ : state) {
    simulated_shot s = ai_simulate_shot(ai, me.x, me.z, 0.3f, -0.785f, 1.0f, 400.0f);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_longest_simulated_shot);

void BM_ten_tank_decision(benchmark::State& state) {
  ten_tanks();
  uint64_t seed = 1;
  for (auto _ : state) {
    set_rand_state(seed++);
    ai_reset(ai);
    ai_choose(ai);
    benchmark::DoNotOptimize(ai.power);
  }
}
BENCHMARK(BM_ten_tank_decision)->Repetitions(20)->ComputeStatistics("max", [](const std::vector<double>& v) {
  double m = 0;
  for (double x : v) m = std::fmax(m, x);
  return m;
});

void BM_capped_degenerate_shot(benchmark::State& state) {
  ten_tanks();
  const tank_type& me = tank_list.tanks[0];
  speed = 1e9f;  // nothing horizontal survives truncation
  for (auto _ : state) {
    simulated_shot s = ai_simulate_shot(ai, me.x, me.z, 0.0f, -1.5f, 1.0f, 1000.0f);
    benchmark::DoNotOptimize(s);
  }
  speed = 1.0f;
}
BENCHMARK(BM_capped_degenerate_shot);
}  // namespace
