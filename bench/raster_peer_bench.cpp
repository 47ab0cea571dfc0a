// The rasteriser against a plain peer on the same triangles in the same
// run: a float bounding-box rasteriser that tests every pixel centre of the
// triangle's box against its three edges, interpolates depth and texel
// coordinates as planes stepped per pixel and tests depth per pixel. The peer
// draws different pixels; it stands for the straightforward way of filling
// a triangle. Each sample times both on the same batch, one after the
// other, and the ratio counter is the median of peer time / our time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "render/frame.h"
#include "render/raster.h"

namespace {

void peer_triangle(const raster_vertex& a, const raster_vertex& b, const raster_vertex& c, const uint8_t* tile) {
  const float ax = static_cast<float>(a.sx), ay = static_cast<float>(a.sy);
  const float bx = static_cast<float>(b.sx), by = static_cast<float>(b.sy);
  const float cx = static_cast<float>(c.sx), cy = static_cast<float>(c.sy);
  const float area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  if (area == 0) return;
  const int x0 = std::max(0, std::min({a.sx, b.sx, c.sx}));
  const int x1 = std::min(SCREEN_W - 1, std::max({a.sx, b.sx, c.sx}));
  const int y0 = std::max(0, std::min({a.sy, b.sy, c.sy}));
  const int y1 = std::min(SCREEN_H - 1, std::max({a.sy, b.sy, c.sy}));
  if (x0 > x1 || y0 > y1) return;
  // Edge functions, normalised so that all three are >= 0 inside, and the
  // attributes as planes over the screen, all stepped per pixel.
  const float inv = 1.0f / area;
  const float e0x = -(cy - by) * inv, e0y = (cx - bx) * inv;
  const float e1x = -(ay - cy) * inv, e1y = (ax - cx) * inv;
  const float px0 = static_cast<float>(x0) + 0.5f, py0 = static_cast<float>(y0) + 0.5f;
  float w0_row = ((bx - px0) * (cy - py0) - (by - py0) * (cx - px0)) * inv;
  float w1_row = ((cx - px0) * (ay - py0) - (cy - py0) * (ax - px0)) * inv;
  const float az = static_cast<float>(static_cast<uint32_t>(a.z)), bz = static_cast<float>(static_cast<uint32_t>(b.z)),
              cz = static_cast<float>(static_cast<uint32_t>(c.z));
  const float zx = e0x * (az - cz) + e1x * (bz - cz), zy = e0y * (az - cz) + e1y * (bz - cz);
  const float ux = e0x * static_cast<float>(a.u - c.u) + e1x * static_cast<float>(b.u - c.u);
  const float uy = e0y * static_cast<float>(a.u - c.u) + e1y * static_cast<float>(b.u - c.u);
  const float vx = e0x * static_cast<float>(a.v - c.v) + e1x * static_cast<float>(b.v - c.v);
  const float vy = e0y * static_cast<float>(a.v - c.v) + e1y * static_cast<float>(b.v - c.v);
  float z_row = cz + w0_row * (az - cz) + w1_row * (bz - cz);
  float u_row = static_cast<float>(c.u) + w0_row * static_cast<float>(a.u - c.u) + w1_row * static_cast<float>(b.u - c.u);
  float v_row = static_cast<float>(c.v) + w0_row * static_cast<float>(a.v - c.v) + w1_row * static_cast<float>(b.v - c.v);
  for (int y = y0; y <= y1; ++y) {
    float w0 = w0_row, w1 = w1_row, z = z_row, u = u_row, v = v_row;
    uint8_t* dst = double_buffer + y * SCREEN_W;
    uint32_t* zb = z_buffer + y * SCREEN_W;
    for (int x = x0; x <= x1; ++x) {
      if (w0 >= 0 && w1 >= 0 && 1.0f - w0 - w1 >= 0) {
        const uint32_t depth = static_cast<uint32_t>(z);
        if (depth < zb[x]) {
          dst[x] = tile[(static_cast<int>(u) & 127) + ((static_cast<int>(v) & 127) << 7)];
          zb[x] = depth;
        }
      }
      w0 += e0x;
      w1 += e1x;
      z += zx;
      u += ux;
      v += vx;
    }
    w0_row += e0y;
    w1_row += e1y;
    z_row += zy;
    u_row += uy;
    v_row += vy;
  }
}

using triangle = std::array<raster_vertex, 3>;

// Classes by size: small ones as the landscape makes them a little way off
// (spans of a few pixels), model-sized, large on screen, and triangles
// straddling a screen edge.
enum triangle_class { SMALL, MEDIUM, LARGE, EDGE };

std::vector<triangle> batch(triangle_class kind) {
  std::mt19937 rng(17 + kind);
  const auto r = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int count = kind == SMALL ? 4000 : kind == MEDIUM ? 1000 : kind == LARGE ? 60 : 200;
  const int size = kind == SMALL ? 5 : kind == MEDIUM ? 20 : kind == LARGE ? 70 : 40;
  std::vector<triangle> out;
  while (static_cast<int>(out.size()) < count) {
    int cx = r(size, SCREEN_W - 1 - size), cy = r(size, SCREEN_H - 1 - size);
    if (kind == EDGE) {
      if (r(0, 1)) cx = r(0, 1) ? r(-10, 10) : r(309, 329);
      else cy = r(0, 1) ? r(-10, 10) : r(189, 209);
    }
    triangle t{};
    for (auto& v : t) v = {cx + r(-size, size), cy + r(-size, size), r(2, 60) * FIXED_ONE, r(1, 126), r(1, 126)};
    out.push_back(t);
  }
  return out;
}

template <class Draw>
double timed(const std::vector<triangle>& tris, Draw draw) {
  clear_frame();
  const auto start = std::chrono::steady_clock::now();
  for (const triangle& t : tris) draw(t[0], t[1], t[2], texture_buffer + 4 * TILE_SIZE);
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RasterVsPeer(benchmark::State& state) {
  if (!double_buffer) {
    allocate_frame_buffers();
    std::mt19937 rng(7);
    for (int i = 0; i < TEXTURE_BYTES; ++i) texture_buffer[i] = static_cast<uint8_t>(1 + rng() % 192);
  }
  const auto tris = batch(static_cast<triangle_class>(state.range(0)));
  std::vector<double> ratios;
  for (auto _ : state) {
    const double ours = timed(tris, draw_textured_triangle);
    const double peer = timed(tris, peer_triangle);
    state.SetIterationTime(ours);
    ratios.push_back(peer / ours);
  }
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  state.counters["peer_ratio"] = ratios[ratios.size() / 2];
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tris.size()));
  const char* names[] = {"small", "medium", "large", "edge"};
  state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_RasterVsPeer)->DenseRange(SMALL, EDGE)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
