// Placing and projecting a model's points: the build chosen for this CPU,
// each sample timed next to the scalar build on the same points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "render/camera.h"
#include "render/placement.h"
#include "render/view.h"

namespace {

constexpr fixed ONE = FIXED_ONE;

// Argument: 0 no turn, 1 yaw, 2 full rotation, 3 two rotations (the
// barrel's: a full first one, then the main one). 60 points within three
// cells of an origin ten cells ahead of the eye, most of them on screen.
void BM_place_points(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  camera_type* const saved_camera = active_camera;
  const int32_t saved_k = yscale;
  yscale = 5;
  camera_type cam;
  cam.yaw = 0.3f;
  cam.pitch = 0.1f;
  cam.update_camera_matrix();
  cam.eye_x = cam.eye_z = 100 * ONE;
  cam.eye_y = 40 * ONE;
  active_camera = &cam;

  placement_type pl{};
  pl.x = cam.eye_x + static_cast<fixed>(std::sin(0.3) * 10 * ONE);
  pl.z = cam.eye_z + static_cast<fixed>(std::cos(0.3) * 10 * ONE);
  pl.y = cam.eye_y - 5 * ONE;
  pl.scale_x = pl.scale_y = pl.scale_z = ONE;
  pl.offset_y = ONE / 4;
  if (kind == 1) {
    pl.main.kind = turn_type::YAW;
    pl.main.cos_yaw = static_cast<fixed>(std::cos(1.1) * ONE);
    pl.main.sin_yaw = static_cast<fixed>(std::sin(1.1) * ONE);
  } else if (kind == 2) {
    pl.main.kind = turn_type::FULL;
    pl.main.rot = rotation_type::from_angles(0.1f, 1.1f, -0.05f);
  } else if (kind == 3) {
    pl.two_rotations = true;
    pl.first.kind = turn_type::FULL;
    pl.first.rot = rotation_type::from_angles(0, 0, -0.4f);
    pl.main_turns = true;
    pl.main_rot = rotation_type::from_angles(0.1f, 1.1f, -0.05f);
  }

  std::mt19937 rng(5);
  std::vector<point_type> points(60);
  for (point_type& p : points) {
    p.x = static_cast<fixed>(rng() % (6u * ONE)) - 3 * ONE;
    p.z = static_cast<fixed>(rng() % (6u * ONE)) - 3 * ONE;
    p.y = (static_cast<fixed>(rng() % (2u * ONE)) - ONE) * yscale;
  }
  const int32_t n = static_cast<int32_t>(points.size());
  constexpr int rounds = 50;
  const auto timed = [&](point_edges (*place)(point_type*, int32_t, const placement_type&)) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
      benchmark::DoNotOptimize(place(points.data(), n, pl));
      benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  const auto chosen = avx2_points_available() ? place_points_avx2 : place_points_scalar;
  std::vector<double> ratios;
  for (auto _ : state) {
    const double scalar = timed(place_points_scalar), mine = timed(chosen);
    state.SetIterationTime(mine);
    ratios.push_back(scalar / mine);
  }
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  state.counters["scalar_ratio"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
  state.SetItemsProcessed(state.iterations() * rounds * n);
  active_camera = saved_camera;
  yscale = saved_k;
}
BENCHMARK(BM_place_points)->DenseRange(0, 3)->ArgName("kind")->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
