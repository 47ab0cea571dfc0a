// The battlefield: 256 x 256 height samples with an object and a texture
// tile per cell, the camera that views it, and the per-vertex arrays the
// landscape drawing fills.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/fixed.h"
#include "render/camera.h"

inline constexpr int LAND_SIZE = 256;
inline constexpr int LAND_CELLS = LAND_SIZE * LAND_SIZE;

// Object map values: NO_OBJECT, or a model index with OBJECT_STANDING set
// when a tank runs into it.
inline constexpr uint8_t NO_OBJECT = 127;
inline constexpr uint8_t OBJECT_STANDING = 0x80;

inline constexpr int TILE_PAD = 5;

// Cells of a tank's footprint and of the pad levelled under it, as offsets
// of the linear cell index (256 per row).
inline constexpr int FOOTPRINT_CELLS = 21;
inline constexpr int PAD_CELLS = 61;
extern const int32_t pad_offsets[PAD_CELLS];  // the footprint first, then the ring
// The pad's first cells, from the row in front (+2) to the row behind (-2),
// left to right: the order the driving code probes them in.
extern const std::span<const int32_t, FOOTPRINT_CELLS> footprint_offsets;

inline constexpr int32_t INITIAL_VIEW_SIZE = 128;
// Grid vertices per side of the drawn window; even and above 2.
extern int32_t view_size;

// How the per-vertex arrays are allocated; tests swap it to make an
// allocation fail.
extern void* (*land_alloc)(size_t bytes);

struct land_type {
  // The one camera: the landscape's coordinates are the ones it works in.
  // The global landscape makes it the camera models are drawn with.
  camera_type camera;
  // Cells drawn this frame: first column, end column, first row, end row.
  int32_t window[4];
  uint8_t clip_dist;   // 1 = distance clipping on, 0xFF = off
  uint8_t no_crater;   // 0xFF normally; set for one blast that must not dig
  uint8_t scorch;      // 0xFF normally; 1 = that blast still scorches
  uint8_t* height;     // per grid corner, r * 256 + c
  uint8_t* object;     // per cell
  uint8_t* texture;    // per cell, tile 0..14
  int32_t* screen_x;   // view_size^2 entries each, row-major window order
  int32_t* screen_y;
  int32_t* depth;

  land_type();
  ~land_type();
  land_type(const land_type&) = delete;
  land_type& operator=(const land_type&) = delete;

  void generate_land();
  // Consumes the generator exactly as generate_land does, building nothing.
  void take_land_draws();
  // 1, or -1 with the old size and arrays kept when an allocation fails.
  int set_view_size(int32_t size);
  // x and z are held to [0, 255) cells first, so a position off the map
  // reads the nearest edge instead of memory outside the maps.
  fixed ground_height(fixed x, fixed z) const;
  fixed top_height(fixed x, fixed z) const;
  void set_camera(fixed x, fixed z, fixed y);
  void flatten_pad(int32_t cell);
  // A blast of `radius` cells at (x, y, z): digs, scorches and floods the
  // crater as the two modifiers allow (and resets them), throws the objects
  // in reach as debris and adds damage to the living tanks within twice the
  // radius. `direction` in radians, or -1 for none: close objects fly that way.
  void blast_land(fixed x, fixed y, fixed z, int32_t radius, float damage, float direction);
  void update_camera_matrix() { camera.update_camera_matrix(); }
  // Draws the window around the eye into double_buffer and z_buffer, with
  // the objects standing on it.
  void draw_land();

  // One step of a river from cell p: the next cell, or -1 when it stops.
  int32_t river_step(int32_t p);
  void subdivide(int level, int x0, int y0, int x1, int y1, int a, int b, int c, int d);
  void smooth();
};

extern land_type land;

// The height byte of map corner (column, row) of the global landscape, held
// to the map; what models placed at height -1 stand on.
uint8_t land_corner_height(int32_t column, int32_t row);
