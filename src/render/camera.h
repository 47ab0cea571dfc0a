// The one camera: position, angles and the fixed-point matrix that takes a
// world point into camera space and onto the 320x200 screen.
#pragma once
#include <cstdint>

#include "core/fixed.h"

// Rotation coefficients as fixed, built once per rotation from the
// single-precision sines and cosines of pitch a (about x), yaw b (about the
// vertical y) and roll c (about z).
struct rotation_type {
  fixed r[9];  // x' = r0 x + r1 y + r2 z; y' = r3 ..; z' = r6 ..

  static rotation_type from_angles(float a, float b, float c);
  void apply(fixed& x, fixed& y, fixed& z) const;
};

struct projected_point {
  fixed cx, cy, cz;  // camera right, up, depth (cells)
  int32_t sx, sy;    // screen position; only set when visible
  bool visible;      // depth at least 1.0 (the model rule)
};

inline constexpr int32_t SCREEN_CX = 160;
inline constexpr int32_t SCREEN_CY = 100;
inline constexpr double FOCAL_LENGTH = 320.0;

// The camera fields of the landscape record. A world point's offsets from the
// eye (dx, dz in cells, dy in height steps) give
//   right = dz m0 + dx m3 + dy m6 - m9
//   up    = dz m1 + dx m4 + dy m7 - m10
//   depth = dz m2 + dx m5 + dy m8 - m11
// with m6..m8 already divided by yscale.
struct camera_type {
  fixed m[12] = {};
  fixed eye_x = 0, eye_z = 0, eye_y = 0;  // cells, cells, height steps
  float yaw = 0, pitch = 0, roll = 0;

  // Rebuilds m[0..8] from the angles and the current yscale.
  void update_camera_matrix();
  // Camera-space coordinates of a world point (x, z in cells, y in height steps).
  void to_camera(fixed x, fixed y, fixed z, fixed& cx, fixed& cy, fixed& cz) const;
  // The same from the point's offsets from the eye.
  fixed depth_of(fixed dx, fixed dy, fixed dz) const;
  fixed right_of(fixed dx, fixed dy, fixed dz) const;
  fixed up_of(fixed dx, fixed dy, fixed dz) const;
  projected_point project_point(fixed x, fixed y, fixed z) const;
};

// Screen column and row of a camera-space point with cz >= 1.0.
inline int32_t screen_x_of(fixed cx, fixed cz) {
  return SCREEN_CX + static_cast<int32_t>(static_cast<double>(cx) / cz * FOCAL_LENGTH);
}
inline int32_t screen_y_of(fixed cy, fixed cz) {
  return SCREEN_CY - static_cast<int32_t>(static_cast<double>(cy) / cz * FOCAL_LENGTH);
}
// Both at once: the two divisions share one vector instruction, and each
// lane is rounded as the single division would be.
inline void screen_xy_of(fixed cx, fixed cy, fixed cz, int32_t& sx, int32_t& sy) {
  using pair = double __attribute__((vector_size(16)));
  const pair q = pair{static_cast<double>(cx), static_cast<double>(cy)} / static_cast<double>(cz) * FOCAL_LENGTH;
  sx = SCREEN_CX + static_cast<int32_t>(q[0]);
  sy = SCREEN_CY - static_cast<int32_t>(q[1]);
}

// Sums of fixmul products wrap as 32-bit sums do. Inline: every model point
// goes through these.
inline fixed wrap_fixed(int64_t v) { return static_cast<fixed>(static_cast<uint32_t>(v)); }
// The same wrapped sum taken in 32 bits: the low 32 bits of a sum depend
// only on the low 32 bits of its terms, and the products need not be
// widened first.
template <class... T>
inline fixed wrapped_sum(T... terms) {
  return static_cast<fixed>((static_cast<uint32_t>(terms) + ...));
}

// Inline: the tanks' parts turn every point through it.
inline void rotation_type::apply(fixed& x, fixed& y, fixed& z) const {
  const fixed X = x, Y = y, Z = z;
  x = wrapped_sum(fixmul(X, r[0]), fixmul(Y, r[1]), fixmul(Z, r[2]));
  y = wrapped_sum(fixmul(X, r[3]), fixmul(Y, r[4]), fixmul(Z, r[5]));
  z = wrapped_sum(fixmul(X, r[6]), fixmul(Y, r[7]), fixmul(Z, r[8]));
}

inline fixed camera_type::right_of(fixed dx, fixed dy, fixed dz) const {
  return wrapped_sum(fixmul(dz, m[0]), fixmul(dx, m[3]), fixmul(dy, m[6]), -static_cast<uint32_t>(m[9]));
}

inline fixed camera_type::up_of(fixed dx, fixed dy, fixed dz) const {
  return wrapped_sum(fixmul(dz, m[1]), fixmul(dx, m[4]), fixmul(dy, m[7]), -static_cast<uint32_t>(m[10]));
}

inline fixed camera_type::depth_of(fixed dx, fixed dy, fixed dz) const {
  return wrapped_sum(fixmul(dz, m[2]), fixmul(dx, m[5]), fixmul(dy, m[8]), -static_cast<uint32_t>(m[11]));
}

inline void camera_type::to_camera(fixed x, fixed y, fixed z, fixed& cx, fixed& cy, fixed& cz) const {
  const fixed dx = wrap_fixed(int64_t{x} - eye_x);
  const fixed dz = wrap_fixed(int64_t{z} - eye_z);
  const fixed dy = wrap_fixed(int64_t{y} - eye_y);
  cx = right_of(dx, dy, dz);
  cy = up_of(dx, dy, dz);
  cz = depth_of(dx, dy, dz);
}

inline projected_point camera_type::project_point(fixed x, fixed y, fixed z) const {
  projected_point p{};
  to_camera(x, y, z, p.cx, p.cy, p.cz);
  p.visible = p.cz >= FIXED_ONE;
  if (p.visible) screen_xy_of(p.cx, p.cy, p.cz, p.sx, p.sy);
  return p;
}

// The camera every model draw uses. It starts on a camera of its own so that
// screens without a landscape can draw; the landscape points it at its own
// camera when it is built.
extern camera_type* active_camera;

// Rotates a fixed vector in place: a about x, b about the vertical, c about z.
void rotate_vector(fixed& x, fixed& y, fixed& z, float a, float b, float c);
