/*
 * Runs one frame of a tank's turn from the key states in key_down. tank_controls calls the steps
 * in a fixed order: throttle sets the speed, drive moves by it, engine_sound follows it, and
 * keep_on_field bounds the result. Per-frame rates are divided by the global speed. A shot is a
 * small state machine in firing and shot_state, which goes on after launch has switched
 * controls_on off. The flags in sounds are shared by the steps that start loops and by
 * stop_tank_sounds.
 */
#include "tanks/controls.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ai/ai.h"
#include "ai/game_stats.h"
#include "assets/models.h"
#include "land/land.h"
#include "platform/platform.h"
#include "render/hud.h"
#include "render/view.h"
#include "shell/settings.h"
#include "sound/sound.h"
#include "tanks/turn_state.h"
#include "weapons/explosion.h"
#include "weapons/ground.h"
#include "weapons/launch.h"
#include "weapons/shell.h"
#include "weapons/weapons.h"

namespace {
constexpr int RIGHT_SHIFT = 0x36;
constexpr float TWO_PI = 6.2831853f;
constexpr float DEGREE_2 = 0.034906585f;  // turning and aiming at full rate
// Negative is raised, so HIGH is the smaller number. These are soft limits, where the keys stop
// adding rate and braking begins; ELEVATION_MIN and ELEVATION_MAX are the hard stops. At speed 1,
// braking from full rate covers roughly 18 degrees, more than the 11 between a soft limit and its
// hard stop, so the clamp is needed.
constexpr float BARREL_LOW = 0.19634954f, BARREL_HIGH = -0.58904862f;  // pi/16, -3pi/16
constexpr float ELEVATION_MIN = -0.7853982f, ELEVATION_MAX = 0.3926991f;
constexpr float VIEW_PITCH_MAX = 1.570796325f, VIEW_PITCH_MIN = -0.7853981625f;
constexpr float FIELD_MIN = 8.0f, FIELD_MAX = 248.0f;
constexpr fixed CAMERA_STEP = 16384;                 // a quarter cell per frame
constexpr fixed CAMERA_REACH = 128 * FIXED_ONE;      // how far the outside camera may go
constexpr float FUEL_PER_FRAME = 0.1f;
constexpr float FRICTION = 0.05f;
constexpr float KNOCK_SPEED = 0.5f;  // faster than this runs standing objects over
constexpr fixed RECOIL_DECAY = 4096;
constexpr double RECOIL_FULL = 61440;
constexpr float CHARGE = 0.046875f, HELD_CHARGE = 1.0f / 64;
// Charge levels, in 320ths of full power, at which a tick sounds; they crowd together towards the
// end. At speed 1 a frame adds 15/320, so the first tick comes on the third frame, at 45, because
// 30 must be exceeded. The final 1000 lies far beyond full charge.
constexpr int TICKS[] = {30, 100, 160, 210, 250, 280, 300, 310, 315, 317, 318, 319, 320, 1000};
constexpr int TICK_COUNT = static_cast<int>(sizeof TICKS / sizeof TICKS[0]);

// The looping sounds that are on. Each sound is a chain: a start sample
// whose end starts the loop, a loop that restarts itself, and an end sample.
struct sound_flags {
  bool engine = false;
  bool hull = false;
  bool barrel = false;
} sounds;

void loop_engine() { sound.play_sample(SAMPLE_ENGINE); }
void loop_hull() { sound.play_sample(SAMPLE_TURRET22); }
void loop_barrel() { sound.play_sample(SAMPLE_TURRET2); }

// Both samples get the same callback: the end of the first starts the loop, and the end of the
// loop starts it again. The callbacks are set before playing, so the first ending is not missed.
void start_chain(int first, int loop, void (*loop_fn)()) {
  sound.set_sample_callback(first, loop_fn);
  sound.set_sample_callback(loop, loop_fn);
  sound.play_sample(first);
}

// The callbacks go first, so that a sample ending meanwhile starts nothing.
void stop_chain(int first, int loop) {
  sound.set_sample_callback(first, nullptr);
  sound.set_sample_callback(loop, nullptr);
  sound.stop_sample(first);
  sound.stop_sample(loop);
}

// Code 0 counts as unbound, and codes from 128 up are not looked up in key_down.
bool held(int action) {
  const uint8_t code = settings.key_bindings[action];
  return code != 0 && code < 128 && key_down[code] != 0;
}

// Clears the key's state after a one-shot command, which would otherwise run again next frame on
// the same press.
void release(int action) {
  const uint8_t code = settings.key_bindings[action];
  if (code != 0 && code < 128) key_down[code] = 0;
}

// A rate moved toward 0 by `step`; 0 once within `snap` of it.
float brake(float rate, float step, float snap) {
  // The snap must not be much smaller than the step, or the rate would swing around 0. With step
  // 0.05 and snap 0.1, a rate of 0.12 becomes 0.07 and so 0.
  rate = rate > 0 ? rate - step : rate + step;
  return std::fabs(rate) <= snap ? 0.0f : rate;
}

fixed clamp_fixed(int64_t v, fixed lo, fixed hi) { return static_cast<fixed>(std::clamp<int64_t>(v, lo, hi)); }

// fmod keeps the sign, so a negative angle gets one turn added: -0.1 becomes about 6.183. A tiny
// negative angle can round up to a full turn, which the last line turns into 0 to keep the range
// half open.
float wrap_angle(float a) {
  a = std::fmod(a, TWO_PI);
  if (a < 0) a += TWO_PI;
  return a >= TWO_PI ? 0.0f : a;
}

// Whether anything stands in the way this frame; a fast tank knocks standing
// objects over instead. Cells off the map are free.
bool way_blocked(tank_type& t, float s, fixed dx, fixed dz) {
  // The footprint is tested around a point ahead of the tank, or behind it when reversing, since
  // the sign of s flips the offset.
  const float sh = std::sin(t.heading), ch = std::cos(t.heading);
  const int64_t ahead_x = -4 * int64_t{per_frame(sh * 65536.0)}, ahead_z = 4 * int64_t{per_frame(ch * 65536.0)};
  const int sign = s > 0 ? 1 : -1;
  const int64_t col = (t.x + sign * ahead_x) >> 16, row = (t.z + sign * ahead_z) >> 16;
  for (int32_t offset : footprint_offsets) {
    // An offset packs row * 256 + column, where the column part may be negative. 250 gives row
    // (250 + 128) / 256 = 1 and column -6; adding 128 towards the offset's own sign makes the
    // division round to the nearest row.
    const int32_t dr = (offset + 128 * (offset >= 0 ? 1 : -1)) / 256;  // nearest row
    const int32_t dc = offset - dr * 256;
    const int64_t c = col + dc, r = row + dr;
    if (c < 0 || c >= LAND_SIZE || r < 0 || r >= LAND_SIZE) continue;
    const int32_t cell = static_cast<int32_t>(r * LAND_SIZE + c);
    // tank_at skips the current tank, so the driver does not block itself. Another tank blocks at
    // any speed.
    if (tank_list.tank_at(cell) >= 0) return true;
    const uint8_t o = land.object[cell];
    if (!(o & OBJECT_STANDING)) continue;
    if (std::fabs(s) <= KNOCK_SPEED) return true;
    land.object[cell] = NO_OBJECT;
    const int model = o & 0x7F;
    if (model >= NUM_OBJECTS) continue;
    const fixed cx = static_cast<fixed>(c << 16), cz = static_cast<fixed>(r << 16);
    const int64_t up = int64_t{yscale} * FIXED_ONE;
    // The piece flies at 6/5 of the tank's own speed; like all debris its
    // velocity is divided by the game's speed as it moves.
    spawn_debris(model, cx, add_saturated(land.ground_height(cx, cz), up), cz,
                 saturate_fixed(6.0 * (static_cast<double>(dx) * speed) / 5),
                 saturate_fixed(static_cast<double>(yscale / 5) * 65536),
                 saturate_fixed(6.0 * (static_cast<double>(dz) * speed) / 5), standard_gravity());
  }
  return false;
}

// Moves by the whole step or not at all. A blocked tank loses its speed and has to build it up
// again through throttle.
void drive(tank_type& t) {
  const float s = t.drive_speed;
  const fixed dz = per_frame(std::cos(t.heading) * 65536.0 * s);
  const fixed dx = saturate_fixed(-static_cast<double>(per_frame(std::sin(t.heading) * 65536.0 * s)));
  if (way_blocked(t, s, dx, dz)) {
    t.drive_speed = 0;
    return;
  }
  t.x = add_saturated(t.x, dx);
  t.z = add_saturated(t.z, dz);
}

void throttle(tank_type& t) {
  const engine_data e = engine_of(t.engine);
  const bool forward = held(KEY_FORWARD), backward = held(KEY_BACKWARD);
  if (forward && t.fuel > 0) {
    if (t.drive_speed < e.top_speed) t.drive_speed += e.acceleration / speed;
    t.fuel -= FUEL_PER_FRAME / speed;
  }
  if (backward && t.fuel > 0) {
    if (t.drive_speed > -e.top_speed) t.drive_speed -= e.acceleration / speed;
    t.fuel -= FUEL_PER_FRAME / speed;
  }
  // Adding the acceleration can pass the top speed by a rounding.
  t.drive_speed = std::clamp(t.drive_speed, -e.top_speed, e.top_speed);
  if (t.drive_speed != 0 && (t.fuel <= 0 || (!forward && !backward)))
    t.drive_speed = brake(t.drive_speed, FRICTION / speed, FRICTION);
}

void engine_sound(const tank_type& t) {
  if (t.drive_speed == 0) {
    if (sounds.engine) {
      sound.set_sample_callback(SAMPLE_ENGINE, nullptr);
      sound.stop_sample(SAMPLE_ENGINE);
      sounds.engine = false;
    }
    return;
  }
  if (!sounds.engine) {
    sound.set_sample_callback(SAMPLE_ENGINE, loop_engine);
    sound.play_sample(SAMPLE_ENGINE);
    sounds.engine = true;
  }
  // Follows the speed in both directions: 1.5 gives 48 and -0.5 gives 16.
  const int volume = std::abs(static_cast<int>(32 * t.drive_speed));
  sound.set_sample_volume(SAMPLE_ENGINE, volume, volume);
}

// Moves sideways along (cos, sin), at right angles to the heading. It uses no fuel and works at a
// standstill; the field limits are applied right after it.
void slide(tank_type& t) {
  if (settings.slide != 1) return;
  const fixed sx = per_frame(std::cos(t.heading) * 65536.0), sz = per_frame(std::sin(t.heading) * 65536.0);
  if (held(KEY_SLIDE_LEFT)) {
    t.z = add_saturated(t.z, -int64_t{sz});
    t.x = add_saturated(t.x, -int64_t{sx});
  }
  if (held(KEY_SLIDE_RIGHT)) {
    t.z = add_saturated(t.z, sz);
    t.x = add_saturated(t.x, sx);
  }
}

void keep_on_field(tank_type& t) {
  const fixed lo = static_cast<fixed>(FIELD_MIN * FIXED_ONE), hi = static_cast<fixed>(FIELD_MAX * FIXED_ONE);
  const fixed x = std::clamp(t.x, lo, hi), z = std::clamp(t.z, lo, hi);
  if (x == t.x && z == t.z) return;
  t.x = x;
  t.z = z;
  if (t.computer) ai_stop_drive(ai);
}

// A positive rate turns left. At speed 1 a held key reaches full rate in 5 frames, and braking
// starts only when both keys are up. The loop starts with the first nonzero rate, and the end
// sample plays once when braking reaches 0.
void turn_hull(tank_type& t) {
  const bool left = held(KEY_LEFT), right = held(KEY_RIGHT);
  if (left && t.turn_rate < 1) t.turn_rate += 0.2f / speed;
  if (right && t.turn_rate > -1) t.turn_rate -= 0.2f / speed;
  t.turn_rate = std::clamp(t.turn_rate, -1.0f, 1.0f);
  if (t.turn_rate != 0 && !sounds.hull) {
    start_chain(SAMPLE_TURRET21, SAMPLE_TURRET22, loop_hull);
    sounds.hull = true;
  }
  if (t.turn_rate != 0 && !left && !right) {
    t.turn_rate = brake(t.turn_rate, 0.05f / speed, 0.1f);
    if (t.turn_rate == 0 && sounds.hull) {
      stop_chain(SAMPLE_TURRET21, SAMPLE_TURRET22);
      sound.play_sample(SAMPLE_TURRET23);
      sounds.hull = false;
    }
  }
  if (t.turn_rate != 0) t.heading = wrap_angle(t.heading + t.turn_rate * DEGREE_2 / speed);
}

void aim_barrel(tank_type& t) {
  const bool down = held(KEY_DOWN), up = held(KEY_UP);
  if (down && t.elevation_rate < 1 && t.elevation < BARREL_LOW) t.elevation_rate += 0.1f / speed;
  if (up && t.elevation_rate > -1 && t.elevation > BARREL_HIGH) t.elevation_rate -= 0.1f / speed;
  t.elevation_rate = std::clamp(t.elevation_rate, -1.0f, 1.0f);
  if (t.elevation_rate != 0 && !sounds.barrel) {
    start_chain(SAMPLE_TURRET1, SAMPLE_TURRET2, loop_barrel);
    sounds.barrel = true;
  }
  // Past a soft limit the rate is braked even while the key is held, but only if it still points
  // outwards, so the barrel can be moved back.
  const bool at_limit = (t.elevation > BARREL_LOW && t.elevation_rate > 0) ||
                        (t.elevation <= BARREL_HIGH && t.elevation_rate < 0);
  if (t.elevation_rate != 0 && ((!up && !down) || at_limit)) {
    t.elevation_rate = brake(t.elevation_rate, 0.05f / speed, 0.1f);
    if (t.elevation_rate == 0 && sounds.barrel) {
      stop_chain(SAMPLE_TURRET1, SAMPLE_TURRET2);
      sound.play_sample(SAMPLE_TURRET3);
      sounds.barrel = false;
    }
  }
  if (t.elevation_rate != 0)
    t.elevation = std::clamp(t.elevation + t.elevation_rate * DEGREE_2 / speed, ELEVATION_MIN, ELEVATION_MAX);
}

void move_outside_camera(tank_type& t) {
  if (t.view_outside != 1 || settings.alter_view != 1) return;
  const fixed step = per_frame(CAMERA_STEP);
  // The sum is taken in 64 bits and clamped before it is narrowed, so a nudge cannot overflow.
  auto nudge = [step](fixed& v, int action, int sign) {
    if (held(action)) v = clamp_fixed(int64_t{v} + sign * int64_t{step}, -CAMERA_REACH, CAMERA_REACH);
  };
  nudge(t.cam_z, KEY_OUT_HOME, 1);
  nudge(t.cam_z, KEY_OUT_END, -1);
  nudge(t.cam_x, KEY_OUT_DEL, -1);
  nudge(t.cam_x, KEY_OUT_PGDN, 1);
  nudge(t.cam_y, KEY_OUT_PGUP, 1);
  nudge(t.cam_y, KEY_OUT_INS, -1);
}

void turn_outside_camera(tank_type& t) {
  const float step = DEGREE_2 / speed;
  if (held(KEY_UP) && t.view_pitch < VIEW_PITCH_MAX) t.view_pitch += step;
  if (held(KEY_DOWN) && t.view_pitch > VIEW_PITCH_MIN) t.view_pitch -= step;
  t.view_pitch = std::clamp(t.view_pitch, VIEW_PITCH_MIN, VIEW_PITCH_MAX);
  if (held(KEY_LEFT)) t.view_yaw = wrap_angle(t.view_yaw + step);
  if (held(KEY_RIGHT)) t.view_yaw = wrap_angle(t.view_yaw - step);
}

// Unlimited ammo is -1 and so passes. An invalid weapon passes too, which lets launch print its
// message and end the shot normally.
bool has_ammo(const tank_type& t) { return !weapon_valid(t.weapon) || t.ammo[t.weapon] != 0; }

// The sounds are stopped here because controls_on goes to 0 below, after which the steps that
// would end the loops no longer run. The power is cleared only after launch_weapon and the recoil
// have used it.
void launch(tank_type& t) {
  stop_tank_sounds();
  const int w = t.weapon;
  if (!weapon_valid(w)) {
    hud_message("MAD BAD ERROR:: WEAPON NOT DEFINED", 1);
  } else {
    launch_weapon(t, w, t.power);  // its objects and the sound they leave with
    // Half power gives 30720, which a decay of 4096 a frame brings to 0 in 8 frames; no new shot
    // can start before that.
    if (weapon_recoils(w)) t.recoil = saturate_fixed(std::round(t.power * RECOIL_FULL));
    // The test for more than 0 keeps an unlimited count of -1 unchanged.
    if (w != WEAPON_CANNON && t.ammo[w] > 0) t.ammo[w]--;
  }
  t.power = 0;
  hud.power_gauge = 0;
  hud.turn_seconds = 0;
  hud.show_status = HUD_STATUS_HIDDEN;
  // State 1 makes fire_step wait for the fire key to be let go; firing stays 1 so that it is still
  // called.
  t.shot_state = 1;
  turn_state.controls_on = 0;
}
}  // namespace

engine_data engine_of(int32_t engine) {
  if (engine & ENGINE_TURBO) return {1.5f, 0.15f};
  if (engine & ENGINE_MULE) return {0.75f, 0.075f};
  return {0.5f, 0.025f};
}

// Cuts the loops without their end samples, unlike the normal stops in turn_hull and aim_barrel.
// Clearing the flags lets the next movement start the loops again.
void stop_tank_sounds() {
  sound.set_sample_callback(SAMPLE_ENGINE, nullptr);
  sound.stop_sample(SAMPLE_ENGINE);
  stop_chain(SAMPLE_TURRET21, SAMPLE_TURRET22);
  stop_chain(SAMPLE_TURRET1, SAMPLE_TURRET2);
  sounds = sound_flags{};
}

void next_weapon(tank_type& t) {
  int w = weapon_valid(t.weapon) ? t.weapon : WEAPON_CANNON;
  bool found = false;
  for (int tries = 0; tries < NUM_WEAPONS && !found; tries++) {
    w = (w + 1) % NUM_WEAPONS;
    // The order of these two tests matters: without the missile pod the choice moves to the
    // lasers, and the second test then sends it on to the Cannon if the laser pod is missing too.
    if (w == WEAPON_MISSLES && !(t.pods & POD_MISSLE)) w = WEAPON_LASERS;
    if (w == WEAPON_LASERS && !(t.pods & POD_LASER)) w = WEAPON_CANNON;
    found = t.ammo[w] != 0;
  }
  if (!found) w = WEAPON_CANNON;
  t.weapon = static_cast<int8_t>(w);
  if (console.verbose == 1) console.print((std::string("\tCurrent weapon is ") + weapon_long_name(w)).c_str(), 0);
  hud.hud_weapon = w;
}

int next_weap_cmd(console_type*, const char*) {
  sound.play_sample(SAMPLE_CHANGE1);
  if (tank_type* t = tank_list.current_tank()) next_weapon(*t);
  return 1;
}

void fire_step(tank_type& t) {
  const bool fire = held(KEY_FIRE);
  // The shot has left. The turn ends only when the fire key is up, and firing drops to 0 with it.
  if (t.shot_state == 1) {
    if (fire) return;
    t.shot_state = -1;
    t.firing = 0;
    turn_state.turn_over = 1;
    turn_state.controls_on = 0;
    return;
  }
  if (fire) {
    // These two weapons emit on each frame the key is held and fill at 1/64 a frame, so at speed 1
    // they last 64 frames, against 22 for the other weapons.
    if (t.weapon == WEAPON_FLAME || t.weapon == WEAPON_LASERS) {
      if (t.weapon == WEAPON_FLAME)
        emit_flames(t);
      else
        emit_lasers(t);
      t.power += HELD_CHARGE / speed;
    } else {
      t.power += CHARGE / speed;
      bool ticked = false;
      // One frame can pass several levels, yet only one tick sounds. At speed 1 the last step goes
      // from 315 to 330 and passes 317, 318, 319 and 320 along with 315 itself.
      while (t.tick_index >= 0 && t.tick_index < TICK_COUNT && t.power > TICKS[t.tick_index] / 320.0f) {
        ticked = true;
        t.tick_index++;
      }
      if (ticked) sound.play_sample(SAMPLE_TICK2);
    }
    hud.power_gauge = std::min(t.power, 1.0f);
  }
  // Letting go of the key or reaching full power both launch, so a short tap fires a weak shot.
  if (t.power < 1 && fire) return;
  game_stats.shots++;
  launch(t);
}

// ai_think runs before any key is read and ai_release_actions after the last one, so a computer's
// key presses are confined to its own frame.
void tank_controls(tank_type& t) {
  if (t.computer) ai_think(ai);
  if (turn_state.controls_on) {
    if (held(KEY_WEAP_SEL) && !t.firing) {
      release(KEY_WEAP_SEL);
      exec(&console, "next_weap");
    }
    if (held(KEY_VIEW) && !t.firing) {
      release(KEY_VIEW);
      exec(&console, "view");
      sound.play_sample(SAMPLE_CHANGE2);
    }
    move_outside_camera(t);
    throttle(t);
    if (t.drive_speed != 0) drive(t);
    engine_sound(t);
    slide(t);
    keep_on_field(t);
    // The outside camera shares its keys with the hull and barrel, so only one of the two sets may
    // read them in a frame.
    if (key_down[RIGHT_SHIFT]) {
      turn_outside_camera(t);
    } else {
      turn_hull(t);
      aim_barrel(t);
    }
    if (held(KEY_FIRE) && !t.firing && t.recoil == 0 && has_ammo(t)) {
      t.tick_index = 0;
      t.firing = 1;
      hud.hud_weapon = -1;
      turn_state.timer_running = 0;
    }
    if (held(KEY_BOMB_VIEW)) {
      release(KEY_BOMB_VIEW);
      exec(&console, "bomb_view");
    }
  }
  // Kept outside the controls_on block, because launch switches the controls off while the shot
  // still has to wait for the key.
  if (t.firing == 1) fire_step(t);
  if (t.recoil > 0) t.recoil = std::max(0, t.recoil - per_frame(RECOIL_DECAY));
  t.heading = wrap_angle(t.heading);
  if (held(KEY_PLANEVIEW)) {
    exec(&console, "plane_view");
    release(KEY_PLANEVIEW);
  }
  if (t.computer) ai_release_actions();
}
