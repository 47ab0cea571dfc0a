/*
 * Flies a projectile frame by frame until it leaves the field or hits something, where it sets off
 * its blast.
 */
#include "weapons/shell.h"

#include "assets/models.h"
#include "land/land.h"
#include "render/model_draw.h"
#include "sound/sound.h"
#include "weapons/explosion.h"

shell::shell(const barrel_launch& l) {
  x = l.x;
  y = l.y;
  z = l.z;
  vx = l.vx;
  vy = l.vy;
  vz = l.vz;
  gravity = l.gravity;
  pitch = l.pitch;
  heading = l.heading;
  follow = l.follow;
}

void shell::aim_camera() { follow_camera(*this, vx, vy, vz); }

int shell::update() {
  fixed px = x, py = y, pz = z;
  fly_step(*this, vx, vy, vz, gravity);
  // Past the edge it goes without an explosion, before the hit test runs.
  if (world_edge(*this, vx, vz) == -1) return -1;
  const int hit = hit_test(*this, px, py, pz);
  if (hit == HIT_NONE) {
    pitch = flight_pitch(vx, vy, vz);
    draw_object(&object_table[OBJ_BOMB1], x, y, z, pitch, -heading, flight_spin(), 1, 1, 1, 0, 0, 0);
    return 1;
  }
  // The step may have ended below the surface, so a ground blast is lifted to the height at the
  // new x and z.
  if (hit == HIT_GROUND) {
    px = x;
    pz = z;
    py = land.ground_height(x, z);
  }
  // Hands follow on, since returning -1 makes the list delete this shell.
  spawn_explosion(px, py, pz, EXPLOSION_SIZE, follow);
  land.blast_land(px, py, pz, blast_radius, blast_damage, hit == HIT_GROUND ? -1.0f : -heading);
  sound.play_sample(SAMPLE_BOOM1);
  return -1;
}
