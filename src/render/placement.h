// A model's placement in the world, decided once per draw, and the
// placing and projecting of its points through the active camera. Four
// points a step with AVX2 where the CPU has it, one at a time otherwise;
// both give the same point records.
#pragma once
#include <cstdint>

#include "assets/models.h"
#include "core/fixed.h"
#include "render/camera.h"
#include "render/raster.h"

// One rotation of a placement, decided once per draw.
struct turn_type {
  enum kind_type { NONE, YAW, FULL } kind = NONE;
  rotation_type rot{};
  fixed cos_yaw = 0, sin_yaw = 0;
};

struct placement_type {
  fixed x, y, z;
  fixed offset_x, offset_y, offset_z;
  fixed post_x = 0, post_y = 0, post_z = 0;
  fixed scale_x, scale_y, scale_z;
  bool two_rotations = false;
  turn_type first;            // two rotations only
  bool main_turns = false;    // two rotations: main angles not all zero
  rotation_type main_rot{};   // two rotations
  turn_type main;             // one rotation
};

// The edge bits of a point nearer than one cell.
inline constexpr uint8_t NEARER_THAN_ONE = 0x10;

// What place_points found of the points' edges: `beyond`, the screen
// edges that all visible points lie beyond (ALL_EDGES when none is
// visible), and `any`, every edge bit some point has (NEARER_THAN_ONE
// among them when a point is nearer than one cell).
struct point_edges {
  uint8_t beyond = ALL_EDGES, any = 0;
  bool operator==(const point_edges&) const = default;
};

// Places every point (model point turned, offset and scaled as `pl` says,
// at the current yscale) and projects it with *active_camera. A point at
// least one cell deep gets its camera right, up and depth in tx, ty, tz,
// its screen position, visible 1 and its outside_edges; a nearer one gets
// its placed world offsets in tx, ty, tz, visible 0 and edges
// NEARER_THAN_ONE, its screen position left as it was.
point_edges place_points(point_type* points, int32_t n, const placement_type& pl);

// Both builds, for tests. The AVX2 one runs only on a CPU with AVX2; it
// leaves models of fewer than four points to the scalar one.
point_edges place_points_scalar(point_type* points, int32_t n, const placement_type& pl);
point_edges place_points_avx2(point_type* points, int32_t n, const placement_type& pl);
bool avx2_points_available();

// Tests: true places every point with the scalar build, false goes back
// to the CPU's choice.
void use_scalar_points(bool scalar);
