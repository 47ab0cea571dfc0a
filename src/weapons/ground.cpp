#include "weapons/ground.h"

#include <algorithm>
#include <cmath>

#include "assets/models.h"
#include "core/random.h"
#include "land/land.h"
#include "render/camera.h"
#include "render/hud.h"
#include "render/model_draw.h"
#include "render/view.h"
#include "shell/settings.h"
#include "sound/sound.h"
#include "tanks/tank.h"
#include "weapons/airborne.h"
#include "weapons/behaviour.h"
#include "weapons/explosion.h"
#include "weapons/flight.h"
#include "weapons/shell.h"

namespace {
constexpr float PI = 3.14159265f;
constexpr float TWO_PI = 6.28318531f;
constexpr float FLAME_LIFT = 0.0698132f;  // the flame leaves 4 degrees above the barrel's line
constexpr float LASER_LIFT = BARREL_LIFT;
constexpr float FLAME_LIFE = 15, LASER_LIFE = 200;
constexpr fixed cells(double v) { return static_cast<fixed>(v * 65536.0); }
constexpr uint8_t MODIFIER_ON = 1;

fixed rounded(double v) { return saturate_fixed(std::round(v)); }

void draw_model(int model, fixed x, fixed y, fixed z, float a, float b, float c, float scale = 1) {
  draw_object(&object_table[model], x, y, z, a, b, c, scale, scale, scale, 0, 0, 0);
}

void on_ground_at(weapon_type& o, const tank_type& t) {
  o.x = t.x;
  o.z = t.z;
  o.y = land.ground_height(t.x, t.z);
  o.heading = t.heading;
  o.follow = t.bomb_view == 1 ? 1 : 0;
}

// The follow camera of the ground weapons: behind and above, looking along
// the heading.
void ground_camera(const weapon_type& o, fixed y, double up, double back, float pitch, float yaw) {
  land.set_camera(o.x, o.z, y);
  camera_type& cam = land.camera;
  cam.m[9] = 0;
  cam.m[10] = cells(up);
  cam.m[11] = cells(-back);
  cam.yaw = yaw;
  cam.pitch = pitch;
  cam.roll = 0;
}

// A walk over the ground at speed v: it turns with the side slope (`turn`
// +1 away from the high side for the cow, -1 for the car), speeds up
// downhill and tilts with the ground. True when it met the field's limit.
bool terrain_walk(weapon_type& o, float& v, float& roll, int turn) {
  const fixed right = ground_near(o.x, o.z, o.heading, 0, 1), left = ground_near(o.x, o.z, o.heading, 0, -1);
  const float turned = static_cast<float>((right - left) / 65536.0 * PI / 360 / speed);
  o.heading += (v >= 0 ? -turned : turned) * static_cast<float>(turn);
  const fixed ahead = ground_near(o.x, o.z, o.heading, 1, 0), behind = ground_near(o.x, o.z, o.heading, -1, 0);
  v += static_cast<float>(((behind - ahead) / 65536.0 / yscale / 10) / speed);
  const bool limit = ground_move(o.x, o.z, o.heading, v);
  o.pitch = static_cast<float>(std::atan2((ahead - behind) / 65536.0, 2.0 * yscale));
  roll = static_cast<float>(std::atan2((right - left) / 65536.0, 2.0 * yscale));
  return limit;
}

// Ten puffs of smoke about a point, up to three cells off.
void smoke_cloud(const weapon_type& o, int8_t follow) {
  for (int i = 0; i < 10; i++) {
    const fixed dx = game_rand() % cells(3.0);
    const fixed dy = static_cast<fixed>(std::min<int64_t>(int64_t{game_rand() % cells(3.0)} * yscale, INT32_MAX));
    const fixed dz = game_rand() % cells(3.0);
    auto* s = new smoke_puff(add_saturated(o.x, dx), add_saturated(o.y, dy), add_saturated(o.z, dz));
    s->follow = follow;
    object_list.list_add(s);
  }
}

// A blast that only scorches (or leaves the ground alone) but still burns.
void burn(fixed x, fixed y, fixed z, float damage) {
  land.no_crater = MODIFIER_ON;
  land.scorch = MODIFIER_ON;
  land.blast_land(x, y, z, 2, damage, -1.0f);
}

// A beam or flame that met something standing: a small fireball and a burn.
int burn_out(fixed px, fixed py, fixed pz, float damage) {
  spawn_explosion(px, py, pz, 2, 0);
  burn(px, py, pz, damage);
  sound.play_sample(SAMPLE_BOOM1);
  return -1;
}

// One frame of a flame puff or laser segment: it ages and moves in a
// straight line. The hit it meets, or -1 once it is spent or off the field;
// (px, py, pz) is where it was.
int drift(weapon_type& o, float& life, fixed& vx, fixed& vy, fixed& vz, fixed& px, fixed& py, fixed& pz) {
  life -= 1 / speed;
  if (life <= 0) return -1;
  px = o.x, py = o.y, pz = o.z;
  o.x = add_saturated(o.x, per_frame(vx));
  o.z = add_saturated(o.z, per_frame(vz));
  o.y = add_saturated(o.y, per_frame(vy));
  if (world_edge(o, vx, vz) == -1) return -1;
  return hit_test(o, px, py, pz);
}

}  // namespace

// --- Trojan Bovine ---

bovine::bovine(const tank_type& t, float power) : timer(speed_frames(100)) {
  on_ground_at(*this, t);
  walk = 3 * power;
  sound.play_sample(SAMPLE_MOO1);
}

void bovine::aim_camera() { ground_camera(*this, y, 2.0, 10.0, PI / 16, heading); }

int bovine::update() {
  if (timer <= 10 * speed && !mooed) {
    mooed = 1;
    sound.play_sample(SAMPLE_MOO1);
  } else {
    countdown_ticks(timer);
  }
  if (timer-- <= 1) {
    hide_countdown();
    spawn_explosion(x, y, z, 15, follow);
    land.blast_land(x, y, z, 15, 200.0f, -1.0f);
    sound.play_sample(SAMPLE_BOOM2);
    return -1;
  }
  show_countdown(timer);
  const fixed ox = x, oz = z, oy = y;
  terrain_walk(*this, walk, roll, 1);
  // Anything standing in its way, tree or tank, slows it down.
  const fixed raise = 15 * FIXED_ONE;
  fixed px = ox, py = add_saturated(oy, raise), pz = oz;
  y = add_saturated(land.ground_height(x, z), raise);
  if (hit_test(*this, px, py, pz) >= HIT_OBJECT) walk /= 2;
  y = land.ground_height(x, z);
  draw_model(OBJ_COW1, x, y, z, pitch, PI - heading, -roll);
  return 1;
}

// --- Mighty Mole ---

mole::mole(const tank_type& t, float power) : timer(speed_frames(100)) {
  on_ground_at(*this, t);
  dig_speed = 3 * power;
}

void mole::aim_camera() { ground_camera(*this, y, 2.0, 10.0, PI / 16, heading); }

int mole::update() {
  countdown_ticks(timer);
  if (--timer < 1) {
    hide_countdown();
    spawn_explosion(x, y, z, 8, follow);
    land.blast_land(x, y, z, 8, 50.0f, -1.0f);
    sound.play_sample(SAMPLE_BOOM2);
    return -1;
  }
  show_countdown(timer);
  const fixed ox = x, oz = z, oy = y;
  float v = dig_speed;
  if (ground_move(x, z, heading, v)) timer = 0;  // goes off at the limit next frame
  y = land.ground_height(x, z);
  pitch = static_cast<float>(
      std::atan2((ground_near(x, z, heading, 1, 0) - ground_near(x, z, heading, -1, 0)) / 65536.0, 2.0 * yscale));
  const fixed up = cells_up(1);
  fixed px = ox, py = add_saturated(oy, up), pz = oz;
  y = add_saturated(y, up);
  if (hit_test(*this, px, py, pz) == HIT_TANK) timer = 0;
  y = land.ground_height(x, z);
  dug += dig_speed / speed;
  if (dug > 3.0f) {
    dug = 0;
    land.blast_land(x, y, z, 3, 1.0f, -1.0f);  // a trail of small pits
  }
  return 1;
}

// --- Fiesta Mobile ---

fiesta::fiesta(const tank_type& t, float power) : timer(speed_frames(100)) {
  on_ground_at(*this, t);
  drive = 3 * power;
}

void fiesta::aim_camera() { ground_camera(*this, add_saturated(y, jump), 4.0, 20.0, 0.5235988f, heading); }

void fiesta::fire_once() {
  const float yaw = TWO_PI * static_cast<float>(game_rand() % 1024) / 1024;
  const float up = -(PI / 2) * static_cast<float>(game_rand() % 1024) / 1024;
  const double J = rounded(std::cos(up) * std::sin(yaw) * 65536.0);
  const double O = rounded(std::cos(up) * std::cos(yaw) * 65536.0);
  const double S = rounded(std::sin(up) * 65536.0 * yscale);
  const int kind = game_rand() % 4;
  // From where the car will be two frames on.
  const fixed ox = x, oz = z;
  x = add_saturated(x, -2 * int64_t{saturate_fixed(std::sin(heading) * 65536.0 / speed * drive)});
  z = add_saturated(z, 2 * int64_t{saturate_fixed(std::cos(heading) * 65536.0 / speed * drive)});
  const double reach = kind == 0 ? 1 : 7;
  const fixed sx = add_saturated(x, saturate_fixed(-reach * J));
  const fixed sy = add_saturated(land.ground_height(x, z), saturate_fixed(-reach * S));
  const fixed sz = add_saturated(z, saturate_fixed(reach * O));
  x = ox;
  z = oz;
  const fixed vx0 = rounded(drive * -J + 0.1 * (-5 * J)), vy0 = rounded(0.1 * (-5 * S));
  const fixed vz0 = rounded(drive * O + 0.1 * (5 * O));
  auto place = [&](auto* o) {
    o->x = sx;
    o->y = sy;
    o->z = sz;
    o->vx = vx0;
    o->vy = vy0;
    o->vz = vz0;
    o->gravity = standard_gravity();
    o->pitch = up;
    o->heading = yaw;
    o->follow = 0;
    return o;
  };
  static const char* const SAID[4] = {"Cannon", "Cluster Bomb", "Mirv Cluster", "JAFFA!!!"};
  switch (kind) {
    case 0: object_list.list_add(place(new shell)); break;
    case 1:
    case 2: {
      cluster_shell* c = place(new cluster_shell);
      c->kind = kind == 1 ? 0 : 1;
      c->count = kind == 1 ? CLUSTER_BOMBLETS : MIRV_WARHEADS;
      c->armed = kind == 1 || -S < 1 ? 1 : 0;
      object_list.list_add(c);
      break;
    }
    default: object_list.list_add(place(new jaffa_rocket)); break;
  }
  sound.play_sample(kind == 3 ? SAMPLE_FIRE2 : SAMPLE_FIRE1);
  hud_message(SAID[kind], 0);
}

int fiesta::explode() {
  sound.play_sample(SAMPLE_BOOM3);
  hide_countdown();
  spawn_explosion(x, y, z, 20, 0);
  land.blast_land(x, y, z, 20, 400.0f, -1.0f);
  // The hat flies off, and takes the camera when the car had it.
  auto* hat = new debris;
  hat->x = x;
  hat->y = y;
  hat->z = z;
  hat->vy = cells_up(0.25);
  hat->gravity = saturate_fixed(-static_cast<double>(cells_up(1)) / 60);
  hat->model = OBJ_SOMBRER2;
  hat->follow = follow;
  object_list.list_add(hat);
  smoke_cloud(*this, 0);
  return -1;
}

int fiesta::update() {
  const fixed ox = x, oy = y, oz = z;
  smoke_timer += 1 / speed;
  if (smoke_timer > 1) {
    smoke_timer = 0;
    if (game_rand() % 4 == 0) object_list.list_add(new smoke_puff(x, y, z));
  }
  if (wiggle == 0 && !jumping() && game_rand() % 32 == 0) wiggle = 0.0349066f;
  fire_timer += 1 / speed;
  // A full list holds the shot back rather than lose it.
  if (fire_timer > 4.0f && !jumping() && object_list.has_room(1)) {
    fire_timer = 0;
    fire_once();
  }
  if (!jumping() && timer-- <= 1) {
    jump = 1;
    jump_vy = cells_up(1);
    spin = 0;
    wiggle = 0;
  }
  if (jumping()) {
    jump = add_saturated(jump, jump_vy);  // the jump keeps its pace at any speed
    jump_vy = add_saturated(jump_vy, -13107);
    spin += 0.31415927f / speed;
    if (jump < 0) return explode();
  }
  show_countdown(timer);
  if (!jumping()) {
    if (terrain_walk(*this, drive, roll, -1)) heading += PI;
    drive = std::max(drive, FIESTA_MIN_DRIVE);
    y = land.ground_height(x, z);
  }
  // Trees and rocks in its way fly off; nothing is dug.
  land.no_crater = MODIFIER_ON;
  land.blast_land(ox, oy, oz, 4, 1.0f, -1.0f);
  land.no_crater = MODIFIER_ON;
  land.blast_land(ox, oy, oz, 1, 1.0f, -1.0f);
  if (wiggle != 0) {
    wiggle += 0.62831853f / speed;
    if (wiggle > TWO_PI) wiggle = 0;
  }
  const float yaw = PI - heading + wiggle + spin;
  const fixed at = add_saturated(y, jump);
  draw_model(OBJ_MOBILE, x, at, z, pitch, yaw, -roll);
  draw_model(OBJ_SOMBRERO, x, at, z, pitch, yaw, -roll);
  return 1;
}

// --- Rag in da Gas Tank ---

rag::rag(const tank_type& t) : timer(speed_frames(40)) {
  on_ground_at(*this, t);
  pitch = heading = 0;
  follow = 1;
}

void rag::aim_camera() { ground_camera(*this, y, 4.0, 20.0, 0.5235988f, heading); }

int rag::update() {
  if (timer % speed_frames(8) == 0) sound.play_sample(SAMPLE_TICK1);
  heading += 0.017453293f;  // only the camera circles
  if (--timer <= 0) {
    sound.play_sample(SAMPLE_BOOM3);
    hide_countdown();
    spawn_explosion(x, y, z, 30, 0);
    land.blast_land(x, y, z, 30, 500.0f, -1.0f);
    smoke_cloud(*this, 1);
    return -1;
  }
  show_countdown(timer);
  return 1;
}

// --- flame thrower ---

int flame_puff::update() {
  fixed px, py, pz;
  const int hit = drift(*this, life, vx, vy, vz, px, py, pz);
  if (hit == -1) return -1;
  if (hit == HIT_GROUND) {
    vy = vy < 0 ? (vy == INT32_MIN ? INT32_MAX : -vy) : saturate_fixed(1.2 * vy);
    // It licks along the surface from where it touched, never into a hill.
    x = px;
    z = pz;
    y = std::max(py, land.ground_height(px, pz));
    burn(px, py, pz, 3.0f);
  } else if (hit != HIT_NONE) {
    return burn_out(px, py, pz, 3.0f);
  }
  draw_model(OBJ_BOOM1SPH, x, y, z, 0, 0, 0, (life0 - life) / life0);
  return 1;
}

void emit_flames(tank_type& t) {
  if (!(t.power * 320 > static_cast<float>(t.flame_emitted))) return;
  if (!object_list.has_room(1)) return;
  t.flame_emitted += 10;
  const float dy = static_cast<float>((game_rand() % 1024) - 512) / 512 * PI / 64;
  const float dp = static_cast<float>((game_rand() % 1024) - 512) / 512 * PI / 64;
  const float e = dp + t.elevation - FLAME_LIFT - t.pitch, h = dy + t.heading;
  const aim_vector d = aim_direction(h, e);
  const barrel_launch tip = launch_from_barrel(t, 0);
  auto* f = new flame_puff;
  f->x = tip.x;
  f->y = tip.y;
  f->z = tip.z;
  aim_along(d, 2, f->vx, f->vy, f->vz);
  f->pitch = e;
  f->heading = h;
  f->life = f->life0 = FLAME_LIFE;
  f->shield_piercing |= 1;
  object_list.list_add(f);
  sound.play_sample(SAMPLE_FLAME1);
}

// --- laser pods ---

int laser_beam::update() {
  fixed px, py, pz;
  const int hit = drift(*this, life, vx, vy, vz, px, py, pz);
  if (hit == -1) return -1;
  if (hit == HIT_GROUND) {
    burn(x, land.ground_height(x, z), z, 6.0f);
    return -1;
  }
  if (hit != HIT_NONE) return burn_out(px, py, pz, 6.0f);
  draw_model(OBJ_LASER, x, y, z, 0, PI / 2 - heading, 0);
  return 1;
}

void emit_lasers(tank_type& t) {
  if (!(t.power * 320 > static_cast<float>(t.laser_emitted))) return;
  if (!object_list.has_room(2)) return;
  t.laser_emitted += 10;
  const float e = t.elevation - LASER_LIFT - t.pitch, h = t.heading;
  const aim_vector d = aim_direction(h, e);
  const fixed ground = land.ground_height(t.x, t.z);
  for (double side : {-1.5, 1.5}) {
    auto* b = new laser_beam;
    place_on_turret(*b, t, ground, 3, 0, 0, side);  // from each emitter
    aim_along(d, 2, b->vx, b->vy, b->vz);
    b->pitch = e;
    b->heading = h;
    b->life = b->life0 = LASER_LIFE;
    b->shield_piercing |= 1;
    object_list.list_add(b);
  }
  sound.play_sample(SAMPLE_LASER);
}
