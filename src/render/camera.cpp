/*
 * Builds fixed-point rotation matrices from float angles, for turning single vectors and for the
 * camera. The sines and cosines are taken in single precision, multiplied in double and truncated
 * to 16.16 at the end.
 */
#include "render/camera.h"

#include <cmath>

#include "render/view.h"

namespace {
camera_type standalone_camera;

// x 65536, truncated toward zero.
fixed to_fixed(double v) { return static_cast<fixed>(v * 65536.0); }
}  // namespace

camera_type* active_camera = &standalone_camera;

rotation_type rotation_type::from_angles(float a, float b, float c) {
  const double sa = std::sin(a), ca = std::cos(a);
  const double sb = std::sin(b), cb = std::cos(b);
  const double sc = std::sin(c), cc = std::cos(c);
  rotation_type rot;
  rot.r[0] = to_fixed(cb * cc + sc * sa * sb);
  rot.r[1] = to_fixed(-cb * sc + sb * cc * sa);
  rot.r[2] = to_fixed(ca * sb);
  rot.r[3] = to_fixed(ca * sc);
  rot.r[4] = to_fixed(ca * cc);
  rot.r[5] = to_fixed(-sa);
  rot.r[6] = to_fixed(-sb * cc + cb * sc * sa);
  rot.r[7] = to_fixed(sb * sc + cb * cc * sa);
  rot.r[8] = to_fixed(ca * cb);
  return rot;
}

// Builds the whole matrix on each call; for many points, call from_angles() once and apply() for
// each.
void rotate_vector(fixed& x, fixed& y, fixed& z, float a, float b, float c) {
  rotation_type::from_angles(a, b, c).apply(x, y, z);
}

// Must run again after a change of angle or yscale. m[9] to m[11] are left alone. Zero angles give
// 65536 in m[2] and m[3], 65536 / yscale in m[7] and 0 in the other six.
void camera_type::update_camera_matrix() {
  // std::sin on a float is the single-precision sine.
  const double sY = std::sin(yaw), cY = std::cos(yaw);
  const double sP = std::sin(pitch), cP = std::cos(pitch);
  const double sR = std::sin(roll), cR = std::cos(roll);
  m[3] = to_fixed(cY * cR - sY * sR * sP);
  m[4] = to_fixed(-cY * sR - sY * cR * sP);
  m[5] = to_fixed(-cP * sY);
  m[6] = to_fixed(cP * sR) / yscale;
  m[7] = to_fixed(cP * cR) / yscale;
  m[8] = to_fixed(-sP) / yscale;
  m[0] = to_fixed(cR * sY + sP * cY * sR);
  m[1] = to_fixed(-sY * sR + cY * cR * sP);
  m[2] = to_fixed(cP * cY);
}
