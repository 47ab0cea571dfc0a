// The computer's frames: drive to better ground, choose, turn to the
// bearing, pick the weapon, set the elevation and hold fire to the power.
#include "ai/ai.h"

#include <algorithm>
#include <cmath>

#include "ai/ai_internal.h"
#include "ai/game_stats.h"
#include "console/console.h"
#include "core/random.h"
#include "land/land.h"
#include "platform/platform.h"
#include "sound/sound.h"
#include "tanks/tank.h"

namespace {
// Plays the current computer tank's turn one frame at a time, through the bound keys and console
// lines. ai_think lets every bound key go and then takes one step, so a key stays down only while
// a step presses it again each frame. The flags in ai_type carry progress between frames: a step
// repeats until it sets its flag, and only then does the next one run. A drive takes over the
// whole frame until ai_stop_drive ends it. ai_reset puts the flags back so that the sequence can
// start again.
constexpr float ONE_DEGREE = 0.017453292519943295f;
constexpr float TWO_DEGREES = 0.03490658503988659f;

void trace(const char* text) {
  if (console.verbose == 1) console.print(text, 0);
}

// acos whose argument rounding cannot push outside [-1, 1] into a NaN.
float safe_acos(float v) { return std::acos(std::fmax(-1.0f, std::fmin(1.0f, v))); }

uint8_t height_at(int32_t cx, int32_t cz) { return land.height[cz * LAND_SIZE + cx]; }

// Where to drive for a better shot, or false to stay.
bool choose_position(ai_type& a, const tank_type& t) {
  // 31 of the 64 values pass, so just under half the calls search the surrounding square; the
  // others, and a search that finds nothing higher, look only straight ahead.
  if ((game_rand() & 63) > 32) {
    const int32_t r = game_rand() % 25 + 25;
    const int32_t cx = t.x >> 16, cz = t.z >> 16;
    int32_t best = height_at(std::clamp(cx, 0, LAND_SIZE - 1), std::clamp(cz, 0, LAND_SIZE - 1));
    bool found = false;
    for (int32_t i = -r; i < r; i++) {
      for (int32_t j = -r; j < r; j++) {
        const int32_t x = cx + i, z = cz + j;
        if (x < 10 || x > 245 || z < 10 || z > 245) continue;
        if (height_at(x, z) > best) {
          best = height_at(x, z);
          a.dest_x = x * FIXED_ONE;
          a.dest_z = z * FIXED_ONE;
          found = true;
        }
      }
    }
    if (found) return true;
  }
  const int32_t h0 = height_at(std::clamp(t.x / FIXED_ONE, 0, LAND_SIZE - 1), std::clamp(t.z / FIXED_ONE, 0, LAND_SIZE - 1));
  const float sh = std::sin(t.heading), ch = std::cos(t.heading);
  // Runs from 35 cells out down to 1 along the heading, whose forward direction is (-sin, cos), so
  // the farthest cell higher than the tank's own wins, not the highest.
  for (int n = 35; n >= 1; n--) {
    const float px = static_cast<float>(t.x / FIXED_ONE) - n * sh;
    const float pz = static_cast<float>(t.z / FIXED_ONE) + n * ch;
    if (!(px >= 0 && px < LAND_SIZE && pz >= 0 && pz < LAND_SIZE)) continue;
    const int32_t cx = static_cast<int32_t>(px), cz = static_cast<int32_t>(pz);
    if (height_at(cx, cz) > h0) {
      a.dest_x = cx * FIXED_ONE;
      a.dest_z = cz * FIXED_ONE;
      return true;
    }
  }
  return false;
}

void turning_step(ai_type& a, tank_type& t) {
  const float th = t.heading;
  if (!a.turning) {
    // This is sin(dir - heading), so the shorter way round is taken: dir 0.5 with heading 0 gives
    // 0.48, which is positive and turns left.
    if (std::sin(a.dir) * std::cos(th) - std::cos(a.dir) * std::sin(th) > 0)
      ai_press(KEY_LEFT);
    else
      ai_press(KEY_RIGHT);
  }
  const float angle = safe_acos(std::cos(th) * std::cos(a.dir) + std::sin(th) * std::sin(a.dir));
  if (!(angle < a.angle_prec)) {
    a.turning = 0;
    return;
  }
  a.turning = 1;
  // The tank is still swinging after the key was let go, so the angle is judged only once it has
  // come to rest.
  if (t.turn_rate != 0.0f) {
    ai_release(KEY_LEFT);
    ai_release(KEY_RIGHT);
    return;
  }
  if (angle < ONE_DEGREE) {
    a.dir_set = 1;
    trace("\tTarget direction set");
  } else {
    if (++a.repeats > 10) {
      a.angle_prec += 0.19634954084936207f;
      a.repeats = 0;
      console.print("\tChange dir, angle_prec adjusted", 1);
    }
    a.turning = 0;
    const float old = a.angle_prec;
    // At rest but at least a degree off: the tolerance shrinks to three quarters of the error,
    // which makes the next frame press a turn key again. An error of 0.1 gives 0.075.
    a.angle_prec = 3 * angle / 4;
    if (a.angle_prec == old) {
      a.angle_prec += 0.09817477042468103f;
      console.print("\tRepeat detected, angle_prec adjusted", 1);
    }
  }
  ai_release(KEY_LEFT);
  ai_release(KEY_RIGHT);
}

void weapon_step(ai_type& a, const tank_type& t) {
  if (t.weapon != a.weap)
    exec(&console, "next_weap");
  else
    a.weap_set = 1;
}

void elevation_step(ai_type& a, tank_type& t) {
  if (++a.vangle_frames > 70) {
    // Moves 0 and 1 pass, so at most two of these five-cell hops (327680 / 65536) are made before
    // the current elevation is accepted.
    if (a.moves <= 1 && t.fuel > 0) {
      trace("\tVangle set timed out, moving to another position");
      a.dest_x = t.x + static_cast<fixed>(-std::sin(t.heading) * 327680.0f);
      a.dest_z = t.z + static_cast<fixed>(std::cos(t.heading) * 327680.0f);
      a.driving = 1;
      a.moves++;
      return;
    }
    a.vangle_set = 1;
    trace("\tVangle set timed out, no gas so aborted");
    game_stats.elevation_giveups++;
    ai_release(KEY_DOWN);
    ai_release(KEY_UP);
    return;
  }
  const float e = t.elevation - TWO_DEGREES - t.pitch;
  // Larger angles point lower, so the down key closes a shortfall. The band of one degree either
  // side ends the step without an exact match.
  if (e < a.vangle - ONE_DEGREE) {
    ai_press(KEY_DOWN);
  } else if (e > a.vangle + ONE_DEGREE) {
    ai_press(KEY_UP);
  } else {
    t.elevation_rate = 0;
    a.vangle_set = 1;
    trace("\tTarget vangle set");
    ai_release(KEY_DOWN);
    ai_release(KEY_UP);
  }
}

void fire_step(ai_type& a, const tank_type& t) {
  // A charge that no longer grows (an extreme speed) lets the key go, so the
  // shot still leaves and the turn goes on.
  const bool stalled = a.fire_power_seen >= 0 && t.firing == 1 && !(t.power > a.fire_power_seen);
  // Once the key is let go firing stays 0, so no second charge starts until ai_reset sets it to 1
  // again.
  if (t.shot_state == -1 && a.firing && a.power > t.power && !stalled) {
    ai_press(KEY_FIRE);
    a.fire_power_seen = t.power;
  } else {
    ai_release(KEY_FIRE);
    a.firing = 0;
  }
}
}  // namespace

void ai_press(key_action action) {
  const uint8_t code = settings.key_bindings[action];
  if (code != 0 && code < 128) key_down[code] = 1;
}

void ai_release(key_action action) {
  const uint8_t code = settings.key_bindings[action];
  if (code != 0 && code < 128) key_down[code] = 0;
}

void ai_release_actions() {
  for (int k = 0; k < NUM_KEYS; k++) ai_release(static_cast<key_action>(k));
}

// Leaves angle_prec, power, vangle and weap alone; ai_choose sets the first two, and weap must
// survive because the weapon rotation continues from it.
void ai_reset(ai_type& a) {
  a.target = 0;
  a.dest_x = a.dest_z = 0;
  a.driving = 0;
  a.stall_frames = 0;
  a.vangle_frames = 0;
  a.dir = 0;
  a.chosen = 0;
  a.dir_set = 0;
  a.weap_set = 0;
  a.vangle_set = 0;
  a.firing = 1;
  a.positioned = 0;
  a.back_frames = 0;
  a.stalls = 0;
  a.back_stall_frames = 0;
  a.turning = 0;
  a.moves = 0;
  a.repeats = 0;
  a.fire_power_seen = -1.0f;
}

void ai_stop_drive(ai_type& a) {
  if (!a.driving) return;
  a.driving = 0;
  ai_release(KEY_FORWARD);
  ai_release(KEY_RIGHT);
  ai_release(KEY_LEFT);
  if (tank_type* t = tank_list.current_tank()) t->drive_speed = 0;
  exec(&console, "view in");
  sound.play_sample(SAMPLE_CHANGE2);
}

void ai_drive(ai_type& a) {
  tank_type* tp = tank_list.current_tank();
  if (!tp) return;
  tank_type& t = *tp;
  if (a.back_frames != 0) {
    ai_press(KEY_BACKWARD);
    if (--a.back_frames <= 0) {
      ai_release(KEY_BACKWARD);
      a.back_frames = 0;
      trace("\tBack stopped from time");
    }
    if (t.drive_speed == 0.0f) {
      if (++a.back_stall_frames <= 10) return;
      a.back_frames = 0;
      trace("\tBack stalled");
      ai_release(KEY_BACKWARD);
    }
    a.back_stall_frames = 0;
    return;
  }
  if (t.drive_speed != 0.0f || t.turn_rate != 0.0f) {
    a.stall_frames = 0;
  } else if (++a.stall_frames > 10) {
    // Reached after 11 frames in a row without motion. The first stall backs the tank up for 15
    // frames; the second, counted since ai_reset, gives up the drive.
    if (++a.stalls > 1) {
      ai_stop_drive(a);
      trace("\tDrive stopped because of stall");
      game_stats.drive_giveups++;
    } else {
      a.back_frames = 15;
      trace("\tDrive stalled");
    }
    ai_release(KEY_FORWARD);
    a.stall_frames = 0;
    return;
  }
  const double dx = static_cast<double>(int64_t{a.dest_x} - t.x), dz = static_cast<double>(int64_t{a.dest_z} - t.z);
  a.dir = std::atan2(static_cast<float>(-dx), static_cast<float>(dz));
  const float th = t.heading;
  const float angle = safe_acos(std::sin(a.dir) * std::sin(th) + std::cos(a.dir) * std::cos(th));
  // Beyond pi/8 (22.5 degrees) the tank turns without driving; within it, it drives straight ahead
  // with no steering.
  if (angle > 0.39269908169872414f) {
    if (std::sin(a.dir) * std::cos(th) - std::cos(a.dir) * std::sin(th) > 0)
      ai_press(KEY_LEFT);
    else
      ai_press(KEY_RIGHT);
    ai_release(KEY_FORWARD);
  } else {
    ai_press(KEY_FORWARD);
    ai_release(KEY_RIGHT);
    ai_release(KEY_LEFT);
  }
  if (std::sqrt((dx / 65536.0) * (dx / 65536.0) + (dz / 65536.0) * (dz / 65536.0)) < 3.0) {
    ai_stop_drive(a);
    trace("\tDrive stopped at destination");
  }
}

void ai_think(ai_type& a) {
  ai_release_actions();
  tank_type* tp = tank_list.current_tank();
  if (!tp) return;
  tank_type& t = *tp;
  if (a.driving) {
    ai_drive(a);
    return;
  }
  if (t.fuel < 1.0f) a.positioned = 1;
  if (!a.positioned) {
    // Set before the search, so a new position is sought at most once, whether or not one is
    // found.
    a.positioned = 1;
    if (choose_position(a, t)) {
      a.driving = 1;
      exec(&console, "view out");
      sound.play_sample(SAMPLE_CHANGE2);
      return;
    }
  }
  if (!a.chosen) ai_choose(a);
  if (!a.dir_set)
    turning_step(a, t);
  else if (!a.weap_set)
    weapon_step(a, t);
  else if (!a.vangle_set)
    elevation_step(a, t);
  else
    fire_step(a, t);
}
