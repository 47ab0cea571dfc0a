// The three primitives all 3D drawing ends in, writing into double_buffer
// and z_buffer.
#pragma once
#include <cstdint>

#include "core/fixed.h"
#include "platform/platform.h"

// A projected triangle corner: screen pixel (may lie far off screen), camera
// depth (>= 1.0, compared unsigned) and texel column and row in the tile.
struct raster_vertex {
  int32_t sx, sy;
  fixed z;
  int32_t u, v;
};

// Screen edges a point lies beyond, one bit per edge. Corners sharing a bit
// lie beyond the same edge, so nothing between them is drawn: no triangle,
// and no line or depth line either.
inline uint8_t outside_edges(int32_t x, int32_t y) {
  return static_cast<uint8_t>((x < 0) | ((x >= SCREEN_W) << 1) | ((y < 0) << 2) | ((y >= SCREEN_H) << 3));
}
inline constexpr uint8_t ALL_EDGES = 0xF;

// Affinely textured, z-buffered. `tile` is the 128x128 tile's first texel.
// Rows sy0 .. sy2-1 of the sorted corners; in each row the pixels from
// floor(left x) to floor(right x); a pixel is written where its depth is
// below the stored one.
void draw_textured_triangle(const raster_vertex& a, const raster_vertex& b, const raster_vertex& c,
                            const uint8_t* tile);

// The same pixels, for a caller that has made draw_textured_triangle's
// first rejections itself (corners on more than one row and column, not all
// beyond one screen edge; see outside_edges). Other triangles still draw
// nothing, only less quickly.
void draw_unrejected_triangle(const raster_vertex& a, const raster_vertex& b, const raster_vertex& c,
                              const uint8_t* tile);

// Triangles for draw_unrejected_triangle one after another, their corners
// already in the order it puts them in: the compare-and-swaps by row of
// corners 0 and 1, 0 and 2, 1 and 2, then the top two by column when they
// share the top row. Only triangles that pass its tests too, as the
// landscape's do: not all on one row; one row tall, that row on screen with
// two corners on it in different columns; taller, the top row not below
// the screen. Entry e of the lists is the triangle with corners at byte
// offsets first[e], second[e], third[e] from `corners` and the tile at
// tiles + tile_at[e].
struct sorted_triangles {
  const raster_vertex* corners;
  const int32_t *first, *second, *third;
  const uint8_t* tiles;
  const int32_t* tile_at;
};
// The triangles of entries[from .. to - 1], in turn: the same pixels as
// draw_unrejected_triangle for each.
void draw_sorted_triangles(const sorted_triangles& t, const int32_t* entries, int32_t from, int32_t to);

// Clipped to the screen; no depth test, the z-buffer is left alone.
void draw_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour);

// Clipped to the screen with the depth carried along; depth-tested.
void draw_zline(int32_t x0, int32_t y0, fixed z0, int32_t x1, int32_t y1, fixed z1, uint8_t colour);
