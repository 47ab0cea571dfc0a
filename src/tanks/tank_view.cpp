/*
 * Places the camera for one tank, from inside the barrel or from outside, then draws the shields
 * in both cases. The ground height is read from the camera first, because the barrel view adds the
 * tilted pivot to it.
 */
#include "tanks/tank_view.h"

#include <algorithm>
#include <cmath>

#include "land/land.h"
#include "render/camera.h"
#include "render/view.h"
#include "shell/shell.h"

void tank_view(tank_type& t, bool in_flight) {
  camera_type& cam = land.camera;
  land.set_camera(t.x, t.z, -1);  // the eye on the ground under the tank
  const fixed ground = cam.eye_y;
  tank_smooth_tilt(t);
  const float h = t.heading;
  if (t.view_outside == -1) {
    fixed ex = 0, ey = BARREL_PIVOT_UP, ez = 0;
    rotate_vector(ex, ey, ez, t.roll, hull_yaw(t), t.pitch);
    ey *= yscale;
    cam.eye_x = t.x + ex;
    cam.eye_z = t.z + ez;
    cam.eye_y = ground + ey;
    cam.m[9] = cam.m[10] = cam.m[11] = 0;
    // On a leaning tank, raising the barrel also swings it sideways: roll 0.1 and elevation 0.3
    // turn the view by about 0.03 radians.
    cam.yaw = h - std::sin(t.roll) * t.elevation;
    cam.pitch = t.elevation - t.pitch;
    cam.roll = t.roll;
    if (t.cow_mode == -1) {
      hud_barrel_request = 1;
      if (t.weapon == WEAPON_MISSLES || t.weapon == WEAPON_LASERS) pod_sight_request = 1;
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
