/*
 * Moves, draws and ends the weapons that do more than fly and burst: splitting carriers, a
 * wandering rocket with smoke, pod missiles, air strikes and a rolling bomb. Each object's
 * update() runs one frame and answers 1 to go on or -1 when it is finished; most move first, then
 * test the world's edge and the path just covered for a hit. Further objects they create, such as
 * shells and smoke, go on by themselves. Positions and velocities are 16.16 fixed point, and
 * velocities are kept for speed 1 and scaled as they are applied, except the strike plane's.
 * aim_camera() places the view for the object's current phase.
 */
#include "weapons/airborne.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "assets/models.h"
#include "core/random.h"
#include "land/land.h"
#include "render/camera.h"
#include "render/model_draw.h"
#include "render/view.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "sound/sound.h"
#include "tanks/tank.h"
#include "weapons/behaviour.h"
#include "weapons/explosion.h"
#include "weapons/shell.h"

namespace {
constexpr float PI = 3.14159265f;
constexpr float LAUNCH_LIFT = BARREL_LIFT;
// Cells to 16.16 fixed point: 1.5 gives 98304. Nothing saturates here, so the value must stay
// below 32768 cells in size.
constexpr fixed cells(double v) { return static_cast<fixed>(v * 65536.0); }
constexpr int32_t MISSILE_FRAMES = 1024;  // at speed 1: over 5000 cells of flight
constexpr int32_t FLARE_CONTACTS = 6;
// Distance from the flare at which each row of bombs is let go. The rows fall in this order, so
// the distances must go down.
constexpr int32_t RELEASE_CELLS[AIR_BOMBS + 1] = {70, 65, 60, 55, 50, 0};
// The four extra planes of a super strike: how far behind, in plane steps,
// and how far to the side.
constexpr int32_t FORMATION_BEHIND[4] = {3, 3, 6, 6};
// Pairs up by index with FORMATION_BEHIND. One plane step is 2 cells, so the first extra plane
// flies 6 cells behind and 3 to the side.
constexpr double FORMATION_SIDE[4] = {3.0, -3.0, 6.0, -6.0};
// The missile mounts on each pod, as the tank draws them.
constexpr double MOUNT_UP[6] = {5, 8, 5, -5, -8, -5};  // fifteenths of a cell
constexpr double MOUNT_SIDE[6] = {-0.5, 0, 0.5, 0.5, 0, -0.5};

// Rounds to nearest because the rocket's velocity is turned again every frame; cutting the
// fraction off would slow it bit by bit.
fixed rounded(double v) { return saturate_fixed(std::round(v)); }

void draw_model(int model, fixed x, fixed y, fixed z, float a, float b, float c) {
  draw_object(&object_table[model], x, y, z, a, b, c, 1, 1, 1, 0, 0, 0);
}

// A template, so that each weapon type can keep its own velocity and gravity fields and still be
// filled the same way.
template <typename T>
void take_launch(T& o, const barrel_launch& l) {
  o.x = l.x;
  o.y = l.y;
  o.z = l.z;
  o.vx = l.vx;
  o.vy = l.vy;
  o.vz = l.vz;
  o.gravity = l.gravity;
  o.pitch = l.pitch;
  o.heading = l.heading;
  o.follow = l.follow;
}

// The shell is not in any list yet: the caller has to pass it to spawn_bomb or list_add. Heading 0
// points along +z, and a shell flying along +x gets -PI/2.
shell* new_shell(fixed x, fixed y, fixed z, fixed vx, fixed vy, fixed vz, int8_t follow) {
  auto* s = new shell;
  s->x = x;
  s->y = y;
  s->z = z;
  s->vx = vx;
  s->vy = vy;
  s->vz = vz;
  s->gravity = standard_gravity();
  s->pitch = 0;
  s->heading = std::atan2(-static_cast<float>(vx), static_cast<float>(vz));
  s->follow = follow;
  return s;
}

// A hit's point: the ground below a ground hit, else the contact point.
void hit_point(const weapon_type& o, int hit, fixed& px, fixed& py, fixed& pz) {
  if (hit != HIT_GROUND) return;
  px = o.x;
  pz = o.z;
  py = land.ground_height(o.x, o.z);
}

// Camera at the point an object reaches on its next step, with its own
// offset behind and above it.
void chase_camera(const weapon_type& o, fixed vx, fixed vy, fixed vz, double up, double back, float roll) {
  // set_camera takes x, z and then the height, unlike the x, y, z order used elsewhere.
  land.set_camera(add_saturated(o.x, per_frame(vx)), add_saturated(o.z, per_frame(vz)),
                  add_saturated(o.y, per_frame(vy)));
  camera_type& cam = land.camera;
  cam.m[9] = 0;
  cam.m[10] = cells(up);
  cam.m[11] = cells(-back);
  cam.yaw = o.heading;
  cam.pitch = o.pitch;
  cam.roll = roll;
}
}  // namespace

// The 0 for a number outside the table is what stops drop_bombs: no distance is below 0.
int32_t bomb_release_cells(int32_t n) { return n >= 0 && n < AIR_BOMBS ? RELEASE_CELLS[n] : 0; }

// --- cluster and MIRV carrier ---

cluster_shell::cluster_shell(const barrel_launch& l) { take_launch(*this, l); }

void cluster_shell::aim_camera() { follow_camera(*this, vx, vy, vz); }

// With armed at 0 the carrier splits by itself in the first frame it is falling; otherwise it
// flies on until it hits something. Either way it ends in split() and is finished.
int cluster_shell::update() {
  const fixed ox = x, oy = y, oz = z;
  fixed px = x, py = y, pz = z;
  fly_step(*this, vx, vy, vz, gravity);
  if (world_edge(*this, vx, vz) == -1) return -1;
  const int hit = hit_test(*this, px, py, pz);
  if (hit == HIT_NONE && !(armed == 0 && vy < 0)) {
    pitch = flight_pitch(vx, vy, vz);
    draw_model(OBJ_BOMB1, x, y, z, pitch, -heading, flight_spin());
    return 1;
  }
  // In the air or on the ground the burst is put where the carrier was before this step, which is
  // not yet below the surface. A tank or object hit keeps the contact point from hit_test.
  if (hit == HIT_NONE || hit == HIT_GROUND) {
    px = ox;
    py = oy;
    pz = oz;
  }
  split(px, py, pz, hit == HIT_GROUND);
  return -1;
}

void cluster_shell::split(fixed px, fixed py, fixed pz, bool grounded) {
  spawn_explosion(px, py, pz, EXPLOSION_SIZE, 0);
  land.blast_land(px, py, pz, 5, 50.0f, -heading);
  sound.play_sample(SAMPLE_BOOM1);
  // From inside the ground every shell would go off at once on one spot.
  const fixed sy = grounded ? add_saturated(land.ground_height(x, z), cells_up(1)) : y;
  // Kind 0 throws its shells at random and drops the carrier's own velocity: sideways from -1 to
  // just under 1 cell a frame, upward from 0 to just under 4. A draw of 1536 gives 1536 / 1024 - 1
  // = 0.5 cells.
  if (kind == 0) {
    for (int32_t n = 0; n < count; n++) {
      // Per frame before the speed factor: the shell divides as it moves.
      const fixed bvx = saturate_fixed((static_cast<double>(game_rand() % 2048) / 1024 - 1) * 65536.0);
      const fixed bvz = saturate_fixed((static_cast<double>(game_rand() % 2048) / 1024 - 1) * 65536.0);
      const fixed bvy = saturate_fixed(static_cast<double>(game_rand() % 2048) / 512 * 65536.0);
      spawn_bomb(new_shell(x, sy, z, bvx, bvy, bvz, 0));
    }
    return;
  }
  // The other kind keeps the carrier's velocity and spreads the shells in an even ring, each
  // pushed outward by a fifth of a cell a frame. With a count of 4 the pushes go along +x, +z, -x
  // and -z.
  for (int32_t n = 0; n < count; n++) {
    const double a = 2 * 3.14159265358979 * n / count;
    const fixed bvx = add_saturated(vx, saturate_fixed(std::cos(a) / 5 * 65536.0));
    const fixed bvz = add_saturated(vz, saturate_fixed(std::sin(a) / 5 * 65536.0));
    spawn_bomb(new_shell(x, sy, z, bvx, vy, bvz, 0));
  }
  // One more shell goes straight on in the middle, making count + 1 in all. It alone inherits
  // follow; the ring gets 0.
  spawn_bomb(new_shell(x, sy, z, vx, vy, vz, follow));
}

// --- JAFFA rocket and its smoke ---

jaffa_rocket::jaffa_rocket(const barrel_launch& l) { take_launch(*this, l); }

// The view rolls with the rocket: at speed 1, 30 calls make a full turn. The count goes up here
// and not in update(), so the roll depends on how often the camera is aimed.
void jaffa_rocket::aim_camera() {
  roll_count++;
  chase_camera(*this, vx, vy, vz, 1.5, 12.0, static_cast<float>(PI * roll_count / 15 / speed));
}

int jaffa_rocket::update() {
  fixed px = x, py = y, pz = z;
  fly_step(*this, vx, vy, vz, gravity);
  // At speed 1 the timer reads 1, which is not enough, and then 2, so a puff is left every second
  // frame.
  smoke_timer += 1 / speed;
  if (smoke_timer > 1) {
    smoke_timer = 0;
    object_list.list_add(new smoke_puff(x, add_saturated(y, -int64_t{cells_up(1)}), z));
  }
  if (world_edge(*this, vx, vz) == -1) return -1;
  const int hit = hit_test(*this, px, py, pz);
  if (hit != HIT_NONE) {
    hit_point(*this, hit, px, py, pz);
    spawn_explosion(px, py, pz, 10, follow);
    land.blast_land(px, py, pz, 10, 250.0f, hit == HIT_GROUND ? -1.0f : -heading);
    sound.play_sample(SAMPLE_BOOM1);
    return -1;
  }
  // Heading and pitch are taken before the wander below, so the model points the way it has just
  // flown; the turned velocity first counts in the next frame.
  heading = std::atan2(-static_cast<float>(vx), static_cast<float>(vz));
  pitch = flight_pitch(vx, vy, vz);
  // It wanders: up to an eighth of a radian either way each frame.
  const double w = ((game_rand() % 256) - 128) / 1024.0 / speed;
  // Both lines of the rotation need the old pair. Using the new vx in the second would change the
  // rocket's speed as well as its direction.
  const double ovx = vx, ovz = vz;
  vx = rounded(std::cos(w) * ovx - std::sin(w) * ovz);
  vz = rounded(std::sin(w) * ovx + std::cos(w) * ovz);
  draw_model(OBJ_JAFFA, x, y, z, pitch, -heading, flight_spin());
  return 1;
}

smoke_puff::smoke_puff(fixed px, fixed py, fixed pz) : life(speed_frames(50)) {
  x = px;
  y = py;
  z = pz;
}

int smoke_puff::update() {
  y = add_saturated(y, int64_t{yscale} * 8192);  // an eighth of a cell a frame
  // The test reads life before lowering it, so a puff with a life of 3 is drawn twice and ends in
  // its third frame.
  if (life-- <= 1) return -1;
  draw_model(OBJ_BOOM1TOP, x, y, z, 0, 0, 0);
  return 1;
}

// --- pod missiles ---

void missile::aim_camera() { follow_camera(*this, vx, vy, vz); }

// Moves itself instead of using fly_step, because it flies without gravity. While delay runs it
// hangs at its mount, but it is still drawn and tested for hits, so it can go off before it
// leaves.
int missile::update() {
  fixed px = x, py = y, pz = z;
  if (delay > 0) {
    // The sound comes in the frame the delay runs out; the first movement follows in the next one.
    if (--delay == 0) sound.play_sample(SAMPLE_MISSLE);
  } else {
    x = add_saturated(x, per_frame(vx));
    z = add_saturated(z, per_frame(vz));
    y = add_saturated(y, per_frame(vy));
    // The walls are only asked about once the missile is off the field. If it is kept in play its
    // velocity may have changed, so the pitch is worked out again.
    if (off_field(x) || off_field(z)) {
      if (world_edge(*this, vx, vz) == -1) return -1;
      pitch = flight_pitch(vx, vy, vz);
    }
    // Without gravity nothing brings it back from high up or ends a level
    // flight between bouncing walls.
    if (++flown > speed_frames(MISSILE_FRAMES) || y > sky_limit()) return -1;
  }
  const int hit = hit_test(*this, px, py, pz);
  if (hit != HIT_NONE) {
    hit_point(*this, hit, px, py, pz);
    spawn_explosion(px, py, pz, EXPLOSION_SIZE, follow);
    land.blast_land(px, py, pz, 5, 30.0f, hit == HIT_GROUND ? -1.0f : -heading);
    sound.play_sample(SAMPLE_BOOM1);
    return -1;
  }
  draw_model(OBJ_MISSLE2, x, y, z, pitch, -heading, delay > 0 ? 0.0f : flight_spin());
  return 1;
}

// Puts up to twelve missiles in the list at once, two for each mount, and lets their delays make
// the salvo. Answers how many the list accepted, or 0 without missile pods.
int launch_missiles(const tank_type& t) {
  if (!(t.pods & POD_MISSLE)) return 0;
  const float e = t.elevation - LAUNCH_LIFT - t.pitch;
  const aim_vector d = aim_direction(t.heading, e);
  const fixed ground = land.ground_height(t.x, t.z);
  int made = 0;
  bool sounded = false;
  for (int i = 0; i < 6; i++)
    for (int pod = 0; pod < 2; pod++) {
      const double side = pod == 0 ? 1 : -1;
      auto* m = new missile;
      place_on_turret(*m, t, ground, 0, cells(MOUNT_UP[i] / 15), cells(side * MOUNT_SIDE[i]), side * 1.95);
      aim_along(d, 5, m->vx, m->vy, m->vz);
      m->pitch = e;
      m->heading = t.heading;
      // At speed 1 the pods take turns every 2 frames: mount 0 leaves at 0 and 2, mount 5 at 20
      // and 22. The cap below keeps the cast within int32 at extreme speeds.
      const double wait = (4.0 * i + 2 * pod) * speed;
      m->delay = static_cast<int32_t>(std::min(wait, 1e9));
      // Read before list_add, so that m is not touched once it has been handed over. Missiles that
      // leave at once get one sound between them here; the others sound from update().
      const bool leaves_now = m->delay == 0;
      if (object_list.list_add(m) == 1) {
        made++;
        if (leaves_now && !sounded) sound.play_sample(SAMPLE_MISSLE);
        sounded = sounded || leaves_now;
      }
    }
  return made;
}

// --- air strike ---

air_strike::air_strike(const barrel_launch& l, bool super_strike) {
  take_launch(*this, l);
  super = super_strike ? 1 : 0;
}

void air_strike::aim_camera() {
  if (flare_on) {
    follow_camera(*this, vx, vy, vz);
    return;
  }
  // Heights carry the factor yscale, so the distance along the ground is multiplied by it to give
  // a true angle. One angle serves both views: down from the plane as p, up from the flare as -p.
  const double across = std::fabs(static_cast<double>(plane_x) - x) / 65536.0 * yscale;
  const double above = (static_cast<double>(plane_y) - y - 2.0 * cells_up(1)) / 65536.0;
  const float p = static_cast<float>(std::atan2(above, across));
  camera_type& cam = land.camera;
  if (plane_on && settings.plane_view == 1) {
    // The sign puts the camera on the side the plane came from; a super strike stands further
    // back, behind its formation.
    const double behind = (super ? 15.0 : 5.0) * (plane_vx > 0 ? 1 : -1);
    land.set_camera(add_saturated(plane_x, -int64_t{cells(behind)}), z, add_saturated(plane_y, cells_up(2)));
    cam.yaw = plane_vx < 0 ? PI / 2 : -PI / 2;
    cam.pitch = p;
  } else {
    land.set_camera(x, z, add_saturated(y, cells_up(2)));
    cam.yaw = plane_vx <= 0 ? 3 * PI / 2 : PI / 2;
    cam.pitch = -p;
  }
  cam.m[9] = cam.m[10] = cam.m[11] = 0;
  cam.roll = 0;
}

// Runs through three phases: the flare bounces, the plane crosses, and then the strike waits. The
// phases depend on flare_step clearing flare_on as it sets plane_on, and on plane_step clearing
// plane_on at the far edge.
int air_strike::update() {
  if (flare_on) return flare_step();
  if (plane_on) {
    plane_step();
    return 1;
  }
  // The turn waits for every bomb: the strike goes last.
  return object_list.count == 1 ? -1 : 1;
}

int air_strike::flare_step() {
  fixed px = x, py = y, pz = z;
  fly_step(*this, vx, vy, vz, gravity);
  if (world_edge(*this, vx, vz) == -1) return -1;
  bool done = false;
  switch (hit_test(*this, px, py, pz)) {
    // Each contact halves the speed and sends the flare up again; the sixth ends it. A vx of 65536
    // becomes 32768, then 16384.
    case HIT_GROUND:
      y = add_saturated(land.ground_height(x, z), yscale);
      vy = saturate_fixed(std::fabs(static_cast<double>(vy)) / 2);
      vx /= 2;
      vz /= 2;
      done = ++flare_bounces >= FLARE_CONTACTS;
      break;
    case HIT_OBJECT:
      // Stops the flare sideways and takes away any climb, so that it drops down beside what it
      // hit.
      vx = vz = 0;
      vy = std::min(vy, 0);
      flare_bounces = FLARE_CONTACTS - 1;  // the next ground contact ends it
      break;
    case HIT_TANK: done = true; break;
    default: break;
  }
  const float a = static_cast<float>(frame_count * PI / 45 / speed);
  draw_model(OBJ_TRACER, x, y, z, a, a, a);
  if (done) {
    flare_on = 0;
    plane_on = 1;
    // From the far side of the field, along the flare's row, 30 cells up.
    plane_started = 1;
    // A flare at x = 200 cells brings the plane in from 0 at +2 cells a frame; one at 128 or less
    // brings it from 256 at -2. The plane thus starts at least 128 cells off for a flare on the
    // field, well outside the first release distance of 70.
    plane_x = x > 128 * FIXED_ONE ? 0 : 256 * FIXED_ONE;
    plane_vx = x > 128 * FIXED_ONE ? 2 * FIXED_ONE : -2 * FIXED_ONE;
    plane_y = add_saturated(y, int64_t{30} * cells_up(1));
  }
  return 1;
}

// The plane moves before bombs are dropped, so the release distance is measured from where it is
// drawn. The flare's marker goes on being drawn until the plane has left.
void air_strike::plane_step() {
  plane_x = add_saturated(plane_x, plane_vx);  // planes keep their pace at any speed
  draw_model(OBJ_TRACER, x, y, z, 0, 0, 0);
  const float yaw = plane_vx <= 0 ? -PI / 2 : PI / 2;
  draw_model(OBJ_PLANE, plane_x, plane_y, z, 0, yaw, 0);
  if (super)
    for (int i = 0; i < 4; i++)
      draw_model(OBJ_PLANE, add_saturated(plane_x, -int64_t{plane_vx} * FORMATION_BEHIND[i]), plane_y,
                 add_saturated(z, cells(FORMATION_SIDE[i])), 0, yaw, 0);
  drop_bombs();
  if ((plane_vx < 0 && plane_x < 0) || (plane_vx > 0 && plane_x > 256 * FIXED_ONE)) plane_on = 0;
}

void air_strike::drop_bombs() {
  const int32_t planes = super ? 5 : 1;
  // The rows are 5 cells apart and the plane moves 2 a frame, so normally one row falls at a time.
  // With the flare at 200, the first falls at plane_x = 132, 68 cells away. The loop lets rows
  // held back by a full list catch up together.
  while (std::llabs(int64_t{plane_x} - x) < int64_t{bomb_release_cells(bombs)} * FIXED_ONE) {
    // A full list holds the drop back a frame rather than lose a bomb.
    if (!object_list.has_room(planes)) return;
    // One row is a bomb from every plane, and bombs counts rows. Room for the whole row was
    // checked above, so a super strike never drops part of one.
    for (int32_t p = 0; p < planes; p++) {
      const fixed bx = p == 0 ? plane_x : add_saturated(plane_x, -int64_t{plane_vx} * FORMATION_BEHIND[p - 1]);
      const fixed bz = p == 0 ? z : add_saturated(z, cells(FORMATION_SIDE[p - 1]));
      const fixed jitter = game_rand() % cells(2.0) - cells(1.0);
      const fixed bvz = game_rand() % 4096 - 2048;
      shell* s = new_shell(bx, add_saturated(plane_y, -int64_t{cells_up(1)}), add_saturated(bz, jitter), plane_vx,
                           0, bvz, 0);
      // Replaces the heading from new_shell, which includes the small sideways drift, so that the
      // bombs point exactly along the plane's path.
      s->heading = std::atan2(-static_cast<float>(plane_vx), 0.0f);
      object_list.list_add(s);
    }
    sound.play_sample(SAMPLE_FIRE1);
    bombs++;
  }
}

// --- Da Bombs ---

da_bomb::da_bomb() : timer(speed_frames(100)) {}

// Goes through the default constructor so that the fuse is set. The fuse only runs in roll_step,
// so time in the air does not shorten it.
da_bomb::da_bomb(const barrel_launch& l, float power) : da_bomb() {
  take_launch(*this, l);
  roll_speed = 3 * power;
}

void da_bomb::aim_camera() {
  if (!landed) {
    follow_camera(*this, vx, vy, vz);
    return;
  }
  land.set_camera(x, z, y);
  camera_type& cam = land.camera;
  cam.m[9] = 0;
  cam.m[10] = cells(2.0);
  cam.m[11] = cells(-10.0);
  cam.yaw = heading;
  cam.pitch = PI / 16;
  cam.roll = 0;
}

// Makes the crater and the sound only. Callers spawn the explosion first, as its size and place
// differ, and pass the -1 on as their own answer.
int da_bomb::go_off() {
  land.blast_land(x, y, z, 8, 35.0f, -1.0f);
  sound.play_sample(SAMPLE_BOOM1);
  return -1;
}

int da_bomb::update() {
  if (!landed) {
    fixed px = x, py = y, pz = z;
    fly_step(*this, vx, vy, vz, gravity);
    if (world_edge(*this, vx, vz) == -1) return -1;
    const int hit = hit_test(*this, px, py, pz);
    if (hit == HIT_TANK) {
      spawn_explosion(px, py, pz, EXPLOSION_SIZE, follow);
      return go_off();
    }
    if (hit != HIT_GROUND) {  // trees do not stop it
      pitch = flight_pitch(vx, vy, vz);
      draw_model(OBJ_DABOMB, x, y, z, pitch, -heading, flight_spin());
      return 1;
    }
    // Landing is for good, and the code falls through to roll_step, so the bomb already rolls in
    // the frame it touches down.
    landed = 1;
    sound.play_sample(SAMPLE_THUD);
  }
  return roll_step();
}

int da_bomb::roll_step() {
  // At speed 1 the fuse starts at 100 and ticks at 100, 95 and so on down to 5.
  if (timer % speed_frames(5) == 0) sound.play_sample(SAMPLE_TICK2);
  timer--;
  show_countdown(timer);
  // It turns toward the low side and speeds up downhill.
  const fixed side = ground_near(x, z, heading, 0, 1) - ground_near(x, z, heading, 0, -1);
  heading += static_cast<float>((PI * (side / 65536.0) / 360 / speed * roll_speed) / 2);
  // Sampled after the turn above, so the slope is the one along the new heading. A drop of one
  // cell from behind to ahead adds 0.1 to roll_speed at speed 1; uphill takes away and can make
  // the bomb roll backwards.
  const fixed ahead = ground_near(x, z, heading, 1, 0), behind = ground_near(x, z, heading, -1, 0);
  roll_speed += static_cast<float>(((behind - ahead) / 65536.0 / yscale / 10) / speed);
  const fixed ox = x, oz = z, oy = y;
  ground_move(x, z, heading, roll_speed);
  y = add_saturated(land.ground_height(x, z), object_table[OBJ_DABOMB].height / 4);
  // A tank in its way sets it off next frame; trees do not. Touching it
  // again in that frame must not put the fuse back.
  const fixed up = cells_up(1);
  fixed px = ox, py = add_saturated(oy, up), pz = oz;
  // The tested path is lifted by a cell at both ends, to run above the ground instead of along it.
  // The resting height is put back before y is used for the blast or the drawing.
  const fixed rest = y;
  y = add_saturated(y, up);
  if (hit_test(*this, px, py, pz) == HIT_TANK) timer = std::min(timer, 1);
  y = rest;
  // The two samples lie 2 cells apart, and yscale brings that distance to the scale of the
  // heights: a rise of 2 cells gives PI / 4.
  pitch = static_cast<float>(std::atan2((ahead - behind) / 65536.0, 2.0 * yscale));
  roll = static_cast<float>(std::atan2(side / 65536.0, 2.0 * yscale));
  // Kept apart from pitch, which is worked out afresh from the slope each frame, while the spin
  // adds up: a roll_speed of 1 gives a tenth of a turn a frame at speed 1.
  spin += static_cast<float>((PI * roll_speed / 5) / speed);
  if (timer < 1) {
    hide_countdown();
    spawn_explosion(x, y, z, 8, follow);
    return go_off();
  }
  draw_model(OBJ_DABOMB, x, y, z, pitch + spin, -heading, roll);
  return 1;
}
