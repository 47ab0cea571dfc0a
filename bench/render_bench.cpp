// What the 3D pipeline costs: textured z-tested span fill, a realistic mix of
// triangles, a tank drawn from its parts, and a whole frame's 3D work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "assets/models.h"
#include "render/camera.h"
#include "render/frame.h"
#include "render/model_draw.h"
#include "render/raster.h"
#include "render/view.h"
#include "shell/settings.h"

namespace {

constexpr fixed ONE = FIXED_ONE;

// The random texels, 1 to 192 from a fixed seed, are written only when this call allocates the
// buffers. If they exist already, the texture in them stays as it is.
void ensure_buffers() {
  if (double_buffer) return;
  allocate_frame_buffers();
  std::mt19937 rng(7);
  for (int i = 0; i < TEXTURE_BYTES; ++i) texture_buffer[i] = static_cast<uint8_t>(1 + rng() % 192);
}

void clear_buffers() { clear_frame(); }

// Counts pixels whose depth is no longer all ones, so it needs a clear_frame before the drawing it
// measures. A pixel covered by several triangles counts once.
int count_drawn() {
  int n = 0;
  for (int i = 0; i < 64000; ++i) n += z_buffer[i] != 0xFFFFFFFFu;
  return n;
}

// A band of 190 rows whose every row is one span of `width` pixels (two
// triangles of a parallelogram). The depth falls a little every pass so that
// every pixel passes the test; the "hidden" form never passes.
void span_fill(benchmark::State& state, bool hidden) {
  ensure_buffers();
  set_default_settings();
  const int32_t width = static_cast<int32_t>(state.range(0));
  std::vector<std::array<raster_vertex, 3>> band;
  // Each parallelogram leans 20 pixels to the right, so its far edge is at x + width + 20, and the
  // step leaves 5 pixels between neighbours. Width 120 gives two of them, at x = 2 and 147; the
  // next, at 292, would end at 432 and is refused.
  for (int32_t x = 2; x + width + 20 < 318; x += width + 25) {
    band.push_back({raster_vertex{x, 5, 0, 1, 1}, raster_vertex{x + width, 5, 0, 126, 1},
                    raster_vertex{x + 20, 195, 0, 1, 126}});
    band.push_back({raster_vertex{x + width, 5, 0, 126, 1}, raster_vertex{x + width + 20, 195, 0, 126, 126},
                    raster_vertex{x + 20, 195, 0, 1, 126}});
  }
  clear_buffers();
  fixed z = 1000 * ONE;
  // Gives all three corners the current z, so every triangle is flat in depth and one change of z
  // moves the whole band.
  const auto draw_band = [&] {
    for (auto& t : band) {
      for (auto& v : t) v.z = z;
      draw_textured_triangle(t[0], t[1], t[2], texture_buffer + 4 * TILE_SIZE);
    }
  };
  // This untimed pass lays down the depths that the timed passes are tested against, and gives the
  // pixel count for the throughput figure. It has to follow the clear and come before z changes.
  draw_band();
  const int pixels = count_drawn();
  // Twice the depth already stored puts every later pass behind the first.
  if (hidden) z = 2000 * ONE;
  for (auto _ : state) {
    if (!hidden) --z;
    draw_band();
    benchmark::ClobberMemory();
  }
  // In the hidden form these are pixels tested and rejected, not pixels written.
  state.SetItemsProcessed(state.iterations() * pixels);
  state.counters["span"] = width;
}
void BM_SpanFill(benchmark::State& state) { span_fill(state, false); }
void BM_SpanFillHidden(benchmark::State& state) { span_fill(state, true); }
BENCHMARK(BM_SpanFill)->Arg(4)->Arg(8)->Arg(16)->Arg(40)->Arg(120);
BENCHMARK(BM_SpanFillHidden)->Arg(8)->Arg(40);

// 70% landscape-cell triangles (a few pixels across), 10% triangles about 60
// pixels across straddling a screen edge, 20% model triangles; depths at
// random so the test both passes and fails.
std::vector<std::array<raster_vertex, 3>> triangle_mix(int n) {
  std::mt19937 rng(5);
  const auto r = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<std::array<raster_vertex, 3>> mix;
  for (int i = 0; i < n; ++i) {
    // Tying the kind to i % 10 makes the shares exact and interleaves the kinds: 20000 triangles
    // hold 14000 small, 2000 at an edge and 4000 of model size.
    const int kind = i % 10;
    // The size is the reach on either side of the centre, so 7 means at most 14 pixels across and
    // 30 at most 60.
    const int size = kind < 7 ? 7 : kind == 7 ? 30 : 25;
    int cx = r(0, 319), cy = r(0, 199);
    if (kind == 7) {
      // One coin picks the axis and a second the side. The other coordinate keeps its random
      // place, so the triangles spread along the whole edge.
      if (r(0, 1)) cx = r(0, 1) ? r(-20, 20) : r(299, 339);
      else cy = r(0, 1) ? r(-20, 20) : r(179, 219);
    }
    std::array<raster_vertex, 3> t{};
    for (auto& v : t)
      v = {cx + r(-size, size), cy + r(-size, size), r(2, 100) * ONE, r(1, 126), r(1, 126)};
    mix.push_back(t);
  }
  return mix;
}

void BM_TriangleMix(benchmark::State& state) {
  ensure_buffers();
  const auto mix = triangle_mix(20000);
  for (auto _ : state) {
    state.PauseTiming();
    // Without a fresh depth buffer the second pass would meet its own nearest depths and write
    // hardly anything.
    clear_buffers();
    state.ResumeTiming();
    for (const auto& t : mix) draw_textured_triangle(t[0], t[1], t[2], texture_buffer + 4 * TILE_SIZE);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(mix.size()));
}
BENCHMARK(BM_TriangleMix);

// The tank models from the built game data when the bench runs in the data
// folder (or TANKFALL_DATA names it), else stand-in boxes.
struct tank_models {
  // The order must match the names array in the constructor, since both are indexed by the same
  // number.
  enum { TREAD, TGUARD, BASE, TURRET, BARREL, MSLPOD, MISSLE, TREE, COUNT };
  object_type m[COUNT];
  bool real = false;

  tank_models() {
    const char* names[COUNT] = {"t-tread.ply", "t-tguard.ply", "t-base.ply", "t-turret.ply",
                                "t-barrel.ply", "t-mslpod.ply", "missle.ply", "tree.ply"};
    const char* env = std::getenv("TANKFALL_DATA");
    const std::filesystem::path dir = env ? env : ".";
    real = true;
    // The existence test comes first, so load_ply is not called for a missing file. One failure is
    // enough to clear real.
    for (int i = 0; i < COUNT; ++i)
      if (!std::filesystem::exists(dir / names[i]) || load_ply(&m[i], (dir / names[i]).c_str()) != 1) real = false;
    // All or nothing: a single missing model turns all eight into boxes, so the label holds for
    // the whole set.
    if (!real) {
      const std::string box =
          "Poly \"box\" 0,0, 1,\n8, -1,0,-1, 1,0,-1, 1,0,1, -1,0,1, -1,20,-1, 1,20,-1, 1,20,1, -1,20,1,\n12,"
          "0,1,1,2,126,126,1,126,1,6, 0,1,1,3,1,126,2,126,126,6, 4,1,1,5,126,1,6,126,126,6,"
          "4,1,1,6,126,126,7,1,126,6, 0,1,1,1,126,1,5,126,126,6, 0,1,1,5,126,126,4,1,126,6,"
          "1,1,1,2,126,1,6,126,126,6, 1,1,1,6,126,126,5,1,126,6, 2,1,1,3,126,1,7,126,126,6,"
          "2,1,1,7,126,126,6,1,126,6, 3,1,1,0,126,1,4,126,126,6, 3,1,1,4,126,126,7,1,126,6,\n";
      for (auto& o : m) load_ply_data(&o, "box", reinterpret_cast<const uint8_t*>(box.data()), box.size());
    }
    // Brings the models to the yscale of 5 that the benchmarks set before drawing. It belongs here
    // because the constructor runs once.
    for (auto& o : m) rescale_model(&o, 15, 5);
  }
  // Each part is weighted by how often draw_tank draws it, 21 draws in all; with 12-triangle boxes
  // that makes 252. The tree is not part of a tank.
  int32_t triangles() const {
    return 2 * m[TREAD].ntris + 2 * m[TGUARD].ntris + m[BASE].ntris + m[TURRET].ntris + m[BARREL].ntris +
           2 * m[MSLPOD].ntris + 12 * m[MISSLE].ntris;
  }
};

// Built on the first call, which the benchmarks make before their timing loop, so file loading is
// never timed.
tank_models& models() {
  static tank_models t;
  return t;
}

// Leaves eye_y for the caller to set. The camera is returned by value, so the caller must keep it
// alive while active_camera points to it.
camera_type outside_camera(fixed x, fixed z, float yaw) {
  camera_type cam;
  cam.eye_x = x;
  cam.eye_z = z;
  cam.m[10] = 5 * ONE;
  cam.m[11] = -20 * ONE;
  cam.yaw = yaw;
  cam.pitch = 0.25f;
  cam.update_camera_matrix();
  return cam;
}

// A tank with its missile pods: 21 model draws from placement to pixels.
void draw_tank(tank_models& t, fixed x, fixed z, float heading) {
  const float yaw = -heading - 1.57079628f, pitch = 0.05f, roll = -0.04f, elev = 0.35f;
  const auto part = [&](int i, fixed up, fixed side) {
    draw_object(&t.m[i], x, 0, z, pitch, yaw, roll, 1, 1, 1, 0, up, side);
  };
  part(tank_models::TREAD, 0, 2 * ONE);
  part(tank_models::TREAD, 0, -2 * ONE);
  part(tank_models::TGUARD, 78643, 121242);
  part(tank_models::TGUARD, 78643, -121242);
  part(tank_models::BASE, 78643, 0);
  part(tank_models::TURRET, 183500, 0);
  // The barrel takes its elevation as a separate rotation, on top of the turn it shares with the
  // hull.
  draw_object_ex(&t.m[tank_models::BARREL], x, 0, z, pitch, yaw, roll, 1, 1, 1, 0, 166024, 0, 0, 0, -elev, 0, 0, 0);
  // Missile offsets from the pod: my is divided by 15 before it is added to the height of 3, mz is
  // added sideways.
  const double my[] = {5, 8, 5, -5, -8, -5}, mz[] = {-0.5, 0, 0.5, 0.5, 0, -0.5};
  for (double side : {1.95, -1.95}) {
    draw_object_ex(&t.m[tank_models::MSLPOD], x, 0, z, pitch, yaw, roll, 1, 1, 1, 0, 3 * ONE,
                   static_cast<fixed>(side * ONE), 0, 0, -elev, 0, 0, 0);
    // The sign of mz flips with the side to mirror the pods: -0.5 gives 1.45 on one side and -1.45
    // on the other.
    for (int i = 0; i < 6; ++i)
      draw_object_ex(&t.m[tank_models::MISSLE], x, 0, z, pitch, yaw, roll, 1, 1, 1, 0,
                     static_cast<fixed>((3.0 + my[i] / 15) * ONE),
                     static_cast<fixed>((side > 0 ? side + mz[i] : side - mz[i]) * ONE), 0, 0, -elev, 0, 0, 0);
  }
}

void BM_TankDraw(benchmark::State& state) {
  ensure_buffers();
  set_default_settings();
  tank_models& t = models();
  yscale = 5;
  camera_type cam = outside_camera(128 * ONE, 128 * ONE, 2.8f);
  // active_camera will point to a local, so the old pointer must be put back before returning.
  camera_type* saved = active_camera;
  active_camera = &cam;
  for (auto _ : state) {
    state.PauseTiming();
    clear_buffers();
    state.ResumeTiming();
    draw_tank(t, 128 * ONE, 128 * ONE, 0.5f);
    benchmark::ClobberMemory();
  }
  active_camera = saved;
  state.SetItemsProcessed(state.iterations() * t.triangles());
  state.SetLabel(t.real ? "game models" : "stand-in boxes");
}
BENCHMARK(BM_TankDraw);

// A frame's 3D work: a 128 x 128-vertex window of rolling ground drawn the
// way the landscape draws it (cells up to 64 deep, two triangles each), 40
// trees and two tanks.
void BM_Frame3D(benchmark::State& state) {
  ensure_buffers();
  set_default_settings();
  tank_models& t = models();
  yscale = 5;
  // 257 vertices a side close 256 cells; the heights run from 35 to 85 and fit a byte.
  std::vector<uint8_t> height(257 * 257);
  for (int r = 0; r <= 256; ++r)
    for (int c = 0; c <= 256; ++c)
      height[r * 257 + c] = static_cast<uint8_t>(60 + 25 * std::sin(c * 0.11) * std::cos(r * 0.07));
  camera_type cam = outside_camera(128 * ONE, 128 * ONE, 2.8f);
  cam.eye_y = height[128 * 257 + 128] << 16;
  camera_type* saved = active_camera;
  active_camera = &cam;
  constexpr int VS = 128;
  std::vector<projected_point> grid(VS * VS);
  int64_t triangles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    clear_buffers();
    state.ResumeTiming();
    // Reset every pass, so the counter reports one frame and not the sum.
    triangles = 0;
    const int c0 = 128 - VS / 2, r0 = 128 - VS / 2;
    for (int j = 0; j < VS; ++j)
      for (int i = 0; i < VS; ++i)
        grid[j * VS + i] = cam.project_point((c0 + i) * ONE, height[(r0 + j) * 257 + c0 + i] << 16, (r0 + j) * ONE);
    for (int j = 1; j < VS; ++j)
      for (int i = 1; i < VS; ++i) {
        // a is the current vertex, b and c its neighbours one column and one row back, d the one
        // diagonally back. Both triangles share the edge a-d.
        const projected_point &a = grid[j * VS + i], &b = grid[j * VS + i - 1], &c = grid[(j - 1) * VS + i],
                              &d = grid[(j - 1) * VS + i - 1];
        // a and d belong to both triangles, so either being too near drops the cell. b and c are
        // tested on their own below, so a cell can still give one triangle.
        if (a.cz <= 2 * ONE || d.cz <= 2 * ONE || a.cz > 64 * ONE) continue;
        const uint8_t* tile = texture_buffer + ((i ^ j) & 3) * TILE_SIZE;
        const raster_vertex va{a.sx, a.sy, a.cz, 1, 1}, vd{d.sx, d.sy, d.cz, 126, 126};
        if (b.cz > ONE) {
          draw_textured_triangle(va, {b.sx, b.sy, b.cz, 126, 1}, vd, tile);
          ++triangles;
        }
        if (c.cz > ONE) {
          draw_textured_triangle(va, {c.sx, c.sy, c.cz, 1, 126}, vd, tile);
          ++triangles;
        }
      }
    for (int k = 0; k < 40; ++k) {
      // 37 and 53 share no factor with 56, so the 40 trees get different columns and different
      // rows, all from 100 to 155 and inside the window. Tree 3 stands at column 155, row 147.
      const int c = 100 + (k * 37) % 56, r = 100 + (k * 53) % 56;
      draw_object(&t.m[tank_models::TREE], (c << 16) + 0x8000, height[r * 257 + c] << 16, (r << 16) + 0x8000, 0,
                  k * 0.7f, 0, 1, 1, 1, 0, 0, 0);
    }
    draw_tank(t, 128 * ONE, 128 * ONE, 0.5f);
    draw_tank(t, 120 * ONE, 140 * ONE, 2.0f);
    benchmark::ClobberMemory();
  }
  active_camera = saved;
  state.counters["ground_triangles"] = static_cast<double>(triangles);
  // Reads the depths left by the last pass, which no clear has followed.
  state.counters["pixels_covered"] = count_drawn();
  state.SetLabel(t.real ? "game models" : "stand-in boxes");
}
BENCHMARK(BM_Frame3D)->Unit(benchmark::kMicrosecond);

}  // namespace
