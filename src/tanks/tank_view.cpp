#include "tanks/tank_view.h"

#include <algorithm>
#include <cmath>

#include "land/land.h"
#include "render/camera.h"
#include "render/view.h"
#include "shell/shell.h"

namespace {
constexpr float HALF_PI = 1.57079628f;
constexpr fixed EYE_UP = 166024;  // the barrel's pivot, 2.5333 cells
constexpr int WEAPON_MISSLE_POD = 12, WEAPON_LASER_POD = 13;
}  // namespace

void tank_view(tank_type& t, bool in_flight) {
  camera_type& cam = *active_camera;
  // The eye on the ground under the tank.
  cam.eye_x = t.x;
  cam.eye_z = t.z;
  cam.eye_y = land.ground_height(t.x, t.z);
  tank_smooth_tilt(t);
  const float h = t.heading;
  if (t.view_outside == -1) {
    fixed ex = 0, ey = EYE_UP, ez = 0;
    rotate_vector(ex, ey, ez, t.roll, -h - HALF_PI, t.pitch);
    ey *= yscale;
    cam.eye_x = t.x + ex;
    cam.eye_z = t.z + ez;
    cam.eye_y = land.ground_height(t.x, t.z) + ey;
    cam.m[9] = cam.m[10] = cam.m[11] = 0;
    cam.yaw = h - std::sin(t.roll) * t.elevation;
    cam.pitch = t.elevation - t.pitch;
    cam.roll = t.roll;
    if (t.cow_mode == -1) {
      hud_barrel_request = 1;
      if (t.weapon == WEAPON_MISSLE_POD || t.weapon == WEAPON_LASER_POD) pod_sight_request = 1;
    }
  } else {
    cam.m[9] = t.cam_x;
    cam.m[10] = t.cam_y;
    cam.m[11] = t.cam_z;
    cam.yaw = h + t.view_yaw;
    cam.pitch = std::max(t.view_pitch, -t.pitch);
    cam.roll = 0;
    draw_tank_body(t, in_flight);
  }
  draw_tank_shields(t);
}
