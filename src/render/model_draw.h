// Placing a polygon or wire model in the world and drawing it: the placed
// and projected coordinates go into the model's own point records, then every
// triangle or line goes to the rasteriser.
#pragma once
#include <cstdint>

#include "assets/models.h"
#include "core/fixed.h"

// The colour of polygon models in wire-frame mode.
inline constexpr uint8_t WIRE_FRAME_COLOUR = 100;

// A world height of -1 stands the model on the height byte of the map corner
// at (x >> 16, z >> 16). The landscape sets this to read its height map;
// while it is unset such models stand at height 0.
extern uint8_t (*corner_height_byte)(int32_t column, int32_t row);

// x, z in cells; y in height steps (or -1); angles in radians about the
// model's x (pitch), vertical (yaw) and z (roll) axes; scale along the world
// axes after rotation; offsets in cells, added to every point before the
// rotation. `reach`: the model's model_reach when the caller knows it.
void draw_object(object_type* model, fixed x, fixed y, fixed z, float pitch, float yaw, float roll,
                 float scale_x, float scale_y, float scale_z, fixed offset_x, fixed offset_y,
                 fixed offset_z, int64_t reach = -1);

// With a first rotation about the model's own origin, and an offset added
// after the main rotation.
void draw_object_ex(object_type* model, fixed x, fixed y, fixed z, float pitch, float yaw, float roll,
                    float scale_x, float scale_y, float scale_z, fixed offset_x, fixed offset_y,
                    fixed offset_z, float first_pitch, float first_yaw, float first_roll, fixed post_x,
                    fixed post_y, fixed post_z, int64_t reach = -1);

void draw_wire_object(wire_object_type* model, fixed x, fixed y, fixed z, float pitch, float yaw,
                      float roll, float scale_x, float scale_y, float scale_z, fixed offset_x,
                      fixed offset_y, fixed offset_z);

void draw_wire_object_ex(wire_object_type* model, fixed x, fixed y, fixed z, float pitch, float yaw,
                         float roll, float scale_x, float scale_y, float scale_z, fixed offset_x,
                         fixed offset_y, fixed offset_z, float first_pitch, float first_yaw,
                         float first_roll);

// A bound on the length of a model's points, heights in cells (fixed
// units), which every draw finds with a pass over the points. A caller drawing one unchanged
// model many times at one yscale finds it once.
int64_t model_reach(const object_type* model);

// A bound on a model's points for draws turned by yaw alone: their
// largest distance from the vertical axis and largest |height|, heights
// in cells (fixed units), and the centre and half sizes of the box of
// their coordinates (cells; y in height steps). Found with a pass over
// the points, like model_reach; the rest is set with `across`.
struct turned_reach {
  int64_t across = -1, height = -1;  // -1: not found yet
  double cells_across, cells_radius;  // across, and across + height, in cells
  double centre_x, centre_y, centre_z, half_x, half_y, half_z;
};
turned_reach model_turned_reach(const object_type* model);

// draw_object turned by yaw alone, at scale 1 and without offsets, for a
// model whose model_turned_reach is `reach` (or one not found yet).
void draw_object_turned(object_type* model, fixed x, fixed y, fixed z, float yaw, const turned_reach& reach);

// Tests and benchmarks: true takes the textured models' triangles and the
// reaches through the plain loops, false back to the CPU's choice (which
// for the triangles also follows use_scalar_spans).
void use_plain_model_triangles(bool plain);

// The textured draw's back-face test, for tests: bit 0 set when the first
// triangle's corners, in camera space, wind away from the eye, bit 1 for
// the second. The AVX2 form only where avx2_model_triangles_available().
int faces_away_plain(const triangle_type& t0, const triangle_type& t1);
int faces_away_avx2(const triangle_type& t0, const triangle_type& t1);
bool avx2_model_triangles_available();
