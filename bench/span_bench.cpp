// The span pixel routines on their own: a batch of spans of one length at
// random places on the screen, drawn nearer each round so that the visible
// pixels stay visible. "hidden runs" puts stretches of nearest depth (never
// drawn over) across the screen, for spans that are partly hidden.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "platform/platform.h"
#include "render/frame.h"
#include "render/span.h"

namespace {

struct span_batch {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(SCREEN_BYTES);
  std::vector<uint32_t> depths = std::vector<uint32_t>(SCREEN_BYTES);
  std::vector<uint8_t> tile = std::vector<uint8_t>(TILE_SIZE);
  std::vector<span_job> jobs;
  std::vector<uint32_t> mask;  // 0 where hidden, else all ones

  span_batch(int length, bool hidden_runs) {
    std::mt19937 rng(5 + length);
    for (uint8_t& t : tile) t = static_cast<uint8_t>(rng());
    for (int i = 0; i < SCREEN_BYTES;) {
      const int run = 1 + static_cast<int>(rng() % 12);
      const bool hide = hidden_runs && rng() % 3 == 0;
      for (int k = 0; k < run && i < SCREEN_BYTES; ++k) mask.push_back(hide ? 0 : ~0u), ++i;
    }
    for (int i = 0; i < 1000; ++i) {
      const int y = static_cast<int>(rng() % SCREEN_H);
      const int x = static_cast<int>(rng() % (SCREEN_W - length + 1));
      span_job s{};
      s.first = y * SCREEN_W + x;
      s.count = length;
      s.u = (rng() % 64) << 16;
      s.v = (rng() % 64) << 16;
      s.du = rng() % 0x10000;
      s.dv = rng() % 0x10000;
      s.dz = rng() % 16;
      s.tile = tile.data();
      s.pixels = pixels.data();
      s.depths = depths.data();
      jobs.push_back(s);
    }
    reset();
  }
  void reset() {
    for (int i = 0; i < SCREEN_BYTES; ++i) depths[i] = mask[i];
  }
};

// Each sample draws the batch with the CPU's routine and then with the
// scalar one; `scalar_ratio` is the median of scalar / chosen time.
void BM_span(benchmark::State& state) {
  span_batch b(static_cast<int>(state.range(0)), state.range(1) != 0);
  uint32_t z = 0xF0000000u;
  const auto timed = [&](span_routine routine) {
    if (z < 0x10000000u) {
      b.reset();
      z = 0xF0000000u;
    }
    z -= 0x10000;
    const auto start = std::chrono::steady_clock::now();
    for (span_job& s : b.jobs) {
      s.z = z;
      run_span(routine, s);
    }
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  use_scalar_spans(false);
  std::vector<double> ratios;
  for (auto _ : state) {
    const double chosen = timed(draw_span_pixels), scalar = timed(span_pixels_scalar);
    state.SetIterationTime(chosen);
    ratios.push_back(scalar / chosen);
  }
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  state.counters["scalar_ratio"] = ratios[ratios.size() / 2];
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(b.jobs.size()));
}

void span_args(benchmark::internal::Benchmark* b) {
  for (int hidden : {0, 1})
    for (int length : {1, 2, 4, 6, 8, 10, 16, 64}) b->Args({length, hidden});
  b->ArgNames({"length", "hidden_runs"});
}
BENCHMARK(BM_span)->Apply(span_args)->UseManualTime();

}  // namespace
