#include <benchmark/benchmark.h>

#include "core/random.h"
#include "shell/settings.h"
#include "tanks/tank.h"
#include "tanks/turn_state.h"

namespace {

// A whole round's start: new landscape, repairs, shuffle, placement and the
// first turn. With 127 tanks on the 196 pads the placement draws longest.
void BM_new_round(benchmark::State& state) {
  set_default_settings();
  set_rand_state(1);
  tank_list.alloc_tanks(static_cast<int32_t>(state.range(0)));
  for (int32_t i = 0; i < tank_list.count; i++) tank_list.tanks[i].team = i % NUM_TEAMS;
  for (auto _ : state) {
    new_round();
    benchmark::ClobberMemory();
  }
  tank_list.alloc_tanks(0);
}
BENCHMARK(BM_new_round)->Arg(2)->Arg(127)->ArgName("tanks")->Unit(benchmark::kMillisecond);

// Settling a shot that touched every one of 127 tanks, none fatally.
void BM_settle_damage(benchmark::State& state) {
  tank_list.alloc_tanks(127);
  for (int32_t i = 0; i < tank_list.count; i++) tank_list.tanks[i].team = i % NUM_TEAMS;
  for (auto _ : state) {
    for (int32_t i = 0; i < tank_list.count; i++) {
      tank_list.tanks[i].health = 100;
      tank_list.tanks[i].pending_damage = 0.5f;
    }
    benchmark::DoNotOptimize(settle_damage());
  }
  tank_list.alloc_tanks(0);
}
BENCHMARK(BM_settle_damage)->Unit(benchmark::kMicrosecond);

}  // namespace
