// The landscape drawing's walk over the window of grid vertices around the
// eye, separated from the primitives it ends in so that the decisions can be
// watched: draw_land runs it with the rasteriser and the model drawing.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "core/fixed.h"
#include "land/land.h"
#include "render/camera.h"
#include "render/raster.h"
#include "shell/settings.h"
#include "shell/shell.h"

// A sink that sets `skips_empty` to true is not handed the triangles the
// rasteriser rejects before drawing anything: all corners beyond one screen
// edge, or all on one row or one column. Most of the window is off screen,
// so this spares the bulk of the triangle calls.
template <class Sink>
concept skips_empty_triangles = requires {
  requires Sink::skips_empty;
};

// All three vertices on one screen row or one screen column.
inline bool in_line(const int32_t* sx, const int32_t* sy, int64_t a, int64_t b, int64_t c) {
  return ((sy[a] == sy[b]) & (sy[b] == sy[c])) | ((sx[a] == sx[b]) & (sx[b] == sx[c]));
}

// Sink: triangle(const raster_vertex&, const raster_vertex&, const raster_vertex&,
// int tile), line(x0, y0, x1, y1), object(int model, int32_t x, int32_t y,
// int32_t z, float yaw). Uses the camera matrix as it stands.
template <class Sink>
void walk_land(land_type& l, Sink& sink) {
  constexpr bool skip_empty = skips_empty_triangles<Sink>;
  constexpr int32_t ONE = 65536, TWO = 2 * 65536;
  const int32_t vs = view_size;
  const camera_type& cam = l.camera;
  const fixed* m = cam.m;
  const int32_t A = (cam.eye_x >> 16) - vs / 2;
  const int32_t B = (cam.eye_z >> 16) - vs / 2;
  l.window[0] = A;
  l.window[1] = A + vs;
  l.window[2] = B;
  l.window[3] = B + vs;

  const int32_t dx = -(cam.eye_x & 0xFFFF), dz = -(cam.eye_z & 0xFFFF), dy = -cam.eye_y;
  const int64_t s = -int64_t{vs};
  int32_t right0 = static_cast<int32_t>(fixmul(dx, m[3]) + fixmul(dz, m[0]) + fixmul(dy, m[6]) +
                                        s * (int64_t{m[0]} + m[3]) / 2 - m[9]);
  int32_t up0 = static_cast<int32_t>(fixmul(dz, m[1]) + fixmul(dx, m[4]) + fixmul(dy, m[7]) +
                                     s * (int64_t{m[1]} + m[4]) / 2 - m[10]);
  int32_t depth0 = static_cast<int32_t>(fixmul(dy, m[8]) + fixmul(dz, m[2]) + fixmul(dx, m[5]) +
                                        s * (int64_t{m[2]} + m[5]) / 2 - m[11]);

  const bool clip = l.clip_dist == 1;
  const int64_t clip_depth = int64_t{vs >> 1} << 16;
  const bool wire = settings.wire_frame == 1;
  const bool objects = settings.obj_nodraw != 1;
  const bool align = settings.obj_align == 1;
  const bool rot = settings.obj_rot == 1;
  int32_t* const sx = l.screen_x;
  int32_t* const sy = l.screen_y;
  int32_t* const depth = l.depth;

  // Rows and columns off the map are skipped whole.
  const int32_t j_first = B < 0 ? -B : 0;
  const int32_t l_first = A < 0 ? -A : 0;
  const int32_t j_end = vs < 256 - B ? vs : 256 - B;
  const int32_t l_end = vs < 256 - A ? vs : 256 - A;
  right0 += j_first * m[0];
  up0 += j_first * m[1];
  depth0 += j_first * m[2];

  // Edge bits of this row's and the previous row's vertices. The first row
  // walked never closes a quad, so stale bits are never read.
  static std::vector<uint8_t> edge_rows;
  if (skip_empty && edge_rows.size() < 2 * static_cast<size_t>(vs)) edge_rows.resize(2 * static_cast<size_t>(vs));
  uint8_t* edges = edge_rows.data();
  uint8_t* edges_above = edges + (skip_empty ? vs : 0);

  // The matrix in locals: the stores below could otherwise alias it.
  const int32_t m3 = m[3], m4 = m[4], m5 = m[5], m6 = m[6], m7 = m[7], m8 = m[8];
  for (int32_t j = j_first; j < j_end; ++j) {
    if constexpr (skip_empty) std::swap(edges, edges_above);
    const int32_t V = B + j;
    const int64_t row = int64_t{j} * vs;
    const uint8_t* const hrow = l.height + V * 256;
    // The row's vertices first, in a loop without calls, so that the
    // divisions of neighbouring vertices overlap; then its quads.
    int32_t right = right0 + l_first * m3;
    int32_t up = up0 + l_first * m4;
    int32_t dep = depth0 + l_first * m5;
    for (int32_t c = l_first; c < l_end; ++c, right += m3, up += m4, dep += m5) {
      const int64_t i = row + c;
      const int32_t h = hrow[A + c];
      const int32_t d = dep + h * m8;
      depth[i] = d;
      if (d <= ONE) continue;
      screen_xy_of(right + h * m6, up + h * m7, d, sx[i], sy[i]);
      if constexpr (skip_empty) edges[c] = outside_edges(sx[i], sy[i]);
    }
    right0 += m[0];
    up0 += m[1];
    depth0 += m[2];
    if (j == 0 || V == 0) continue;
    for (int32_t c = l_first; c < l_end; ++c) {
      const int32_t k = A + c;
      const int64_t i = row + c;
      const int32_t d = depth[i];
      if (d <= ONE) continue;
      if (c == 0 || k == 0) continue;
      if (clip && d > clip_depth) continue;
      // Signed: a vertex behind the eye has no screen position this frame.
      const int64_t i1 = i - 1, i2 = i - vs, i3 = i - vs - 1;
      if (d <= TWO || depth[i3] <= TWO) continue;
      if (wire) {
        if (depth[i1] > ONE) sink.line(sx[i], sy[i], sx[i1], sy[i1]);
        if (depth[i2] > ONE) sink.line(sx[i], sy[i], sx[i2], sy[i2]);
      } else {
        const int tile = l.texture[(V - 1) * 256 + k - 1];
        const raster_vertex a{sx[i], sy[i], d, 1, 1};
        const raster_vertex far{sx[i3], sy[i3], depth[i3], 126, 126};
        bool draw1 = depth[i1] > ONE, draw2 = depth[i2] > ONE;
        if constexpr (skip_empty) {
          const uint8_t shared = edges[c] & edges_above[c - 1];
          // Branch-free: on and off screen alternate along a row's edge.
          draw1 = draw1 & ((shared & edges[c - 1]) == 0) & !in_line(sx, sy, i, i1, i3);
          draw2 = draw2 & ((shared & edges_above[c]) == 0) & !in_line(sx, sy, i, i2, i3);
        }
        if (draw1) sink.triangle(a, raster_vertex{sx[i1], sy[i1], depth[i1], 126, 1}, far, tile);
        if (draw2) sink.triangle(a, raster_vertex{sx[i2], sy[i2], depth[i2], 1, 126}, far, tile);
      }
      if (objects) {
        const uint8_t o = l.object[V * 256 + k];
        if ((o & 0x7F) != NO_OBJECT) {
          double yaw = 0.0;
          if (!align) {
            const double turn = rot ? 64.0 * (k + V) + frame_count : 64.0 * (k + V);
            yaw = turn * 3.14159256 / 90.0;
            if (rot) yaw /= speed;
          }
          sink.object(o & 0x7F, (k << 16) + 0x8000, int32_t{hrow[k]} << 16, (V << 16) + 0x8000,
                      static_cast<float>(yaw));
        }
      }
    }
  }
}
