// The computer's choice, once a turn: target, weapon, bearing, launch
// elevation and power, weighed with straight sight lines and simulated shots.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "ai/ai.h"
#include "ai/ai_internal.h"
#include "console/console.h"
#include "core/random.h"
#include "land/land.h"
#include "render/view.h"
#include "shell/settings.h"
#include "tanks/tank.h"
#include "weapons/weapons.h"

// Decides a computer tank's whole shot in one call and leaves it in the ai_type for the frame
// steps to carry out. ai_choose tries its special weapon rules in order and stops at the first
// that decides; general_rule takes over when none does. Enemies are measured by terms_for and
// ranked by scores where higher is better, and ai_simulate_shot flies trial shots in local
// variables. Elevations grow downward: a positive angle launches below the horizontal.
// tank_list.current must index a valid tank throughout.
ai_type ai;

const uint8_t AI_SKIP_WEAPONS[NUM_WEAPONS] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1};

namespace {
constexpr float PI_F = 3.14159265f;
constexpr int64_t MAP_END = int64_t{LAND_SIZE} * FIXED_ONE - 1;  // 256 - 1/65536 cells
constexpr int ROTATION_DRAWS = 100000;  // far beyond what 1-in-8 draws ever need

// Saturates instead of wrapping, so a simulated position far off the map stays on its own side
// when passed to the land lookups.
fixed to_fixed(int64_t v) {
  return static_cast<fixed>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max()));
}

// Truncation toward zero that holds values outside 64 bits at the range ends
// instead of being undefined.
int64_t trunc64(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2e18) return std::numeric_limits<int64_t>::max() / 4;
  if (v <= -9.2e18) return std::numeric_limits<int64_t>::min() / 4;
  return static_cast<int64_t>(v);
}

bool cell_has_object(int64_t cx, int64_t cz) {
  if (cx < 0 || cz < 0 || cx >= LAND_SIZE || cz >= LAND_SIZE) return false;
  return land.object[cz * LAND_SIZE + cx] != NO_OBJECT;
}

// The cross of five cells the near-object test and the shot's probe look at.
constexpr int CROSS[5][2] = {{0, 1}, {-1, 0}, {0, 0}, {1, 0}, {0, -1}};

struct candidate_terms {
  float d;       // distance in cells
  float bearing; // [0, 2pi)
  float dh;      // height difference in steps, positive when the player is higher
};

// Differences are taken in 64 bits because subtracting two fixed coordinates can overflow 32. A
// target 3 cells toward negative x and 4 toward positive z gives d = 5 and a bearing of atan2(3,
// 4), about 0.64.
candidate_terms terms_for(const tank_type& me, const tank_type& other) {
  candidate_terms c;
  const double dx = static_cast<double>(int64_t{other.x} - me.x);
  const double dz = static_cast<double>(int64_t{other.z} - me.z);
  c.d = static_cast<float>(std::sqrt(dx * dx + dz * dz) / 65536.0);
  float b = std::atan2(static_cast<float>(me.x - int64_t{other.x}), static_cast<float>(int64_t{other.z} - me.z));
  while (b < 0) b += 2 * PI_F;
  c.bearing = b;
  c.dh = static_cast<float>((static_cast<double>(land.ground_height(me.x, me.z)) -
                             land.ground_height(other.x, other.z)) /
                            65536.0);
  return c;
}

bool is_candidate(int32_t i) {
  const tank_type& me = tank_list.tanks[tank_list.current];
  const tank_type& t = tank_list.tanks[i];
  return i != tank_list.current && t.health != 0.0f && t.team != me.team;
}

float nonzero(float d) { return d == 0.0f ? 0.1f : d; }

void trace_name(const char* text, const char* name) {
  if (console.verbose != 1) return;
  std::string line = text;
  line += name;
  console.print(line.c_str(), 0);
}

void trace(const char* text) {
  if (console.verbose == 1) console.print(text, 0);
}

// index stays -1 when nothing qualifies, and callers test for that before indexing the tank list.
// general_rule starts it at 0 instead, so it always names a tank.
struct pick {
  int32_t index = -1;
  float score = 0;
};

// The best candidate by a score among those the filter lets through; ties
// keep the lower index.
template <typename Filter, typename Score>
pick best_candidate(Filter filter, Score score) {
  pick best;
  const tank_type& me = tank_list.tanks[tank_list.current];
  for (int32_t i = 0; i < tank_list.count; i++) {
    if (!is_candidate(i)) continue;
    const candidate_terms c = terms_for(me, tank_list.tanks[i]);
    if (!filter(i, c)) continue;
    const float s = score(i, c);
    if (s > best.score) {
      best.score = s;
      best.index = i;
    }
  }
  return best;
}

void decide(ai_type& a, int32_t target, int32_t weap) {
  a.chosen = 1;
  a.target = target;
  a.weap = weap;
  a.power = 1.0f;
}

// Missile and laser pods share their rule but for the pod, the weapon and
// the trace.
bool pod_rule(ai_type& a, const tank_type& me, int32_t pod, int32_t weap, const char* text) {
  // The draw comes last, so a tank without the pod or the ammunition uses up no random number. It
  // passes 20 times in 100.
  if ((me.pods & pod) == 0 || me.ammo[weap] == 0 || game_rand() % 100 >= 20) return false;
  const pick p = best_candidate([](int32_t, const candidate_terms&) { return true; },
                                [](int32_t i, const candidate_terms& c) {
                                  // Near and weak both count: 20 cells away with health 50 scores
                                  // 0.05 + 0.02 = 0.07, while 10 cells with health 100 scores 0.11
                                  // and wins.
                                  return 1.0f / nonzero(c.d) + 1.0f / tank_list.tanks[i].health;
                                });
  if (p.index < 0) return false;
  decide(a, p.index, weap);
  trace_name(text, tank_list.tanks[p.index].name);
  const candidate_terms c = terms_for(me, tank_list.tanks[p.index]);
  const float dd = std::max(c.d, 1.0f);
  a.dir = c.bearing;
  a.vangle = std::atan2(c.dh + 2.0f * static_cast<float>(yscale), dd * static_cast<float>(yscale));
  return true;
}

// Steps on from the weapon of the last choice and accepts each eligible one with a chance of 1 in
// 8, so the selection varies yet goes round the list; after id 13 comes 0.
void rotate_weapon(ai_type& a, const tank_type& me) {
  auto eligible = [&](int32_t w) { return me.ammo[w] != 0 && AI_SKIP_WEAPONS[w] == 0; };
  // Without the cap a tank with no eligible ammunition would loop here forever.
  for (int draws = 0; draws < ROTATION_DRAWS; draws++) {
    a.weap = (a.weap + 1 > NUM_WEAPONS - 1 || a.weap < 0) ? 0 : a.weap + 1;
    if (eligible(a.weap) && (game_rand() & 7) == 0) return;
  }
  // Past the cap: the next eligible weapon, at worst the Cannon.
  for (int k = 0; k < NUM_WEAPONS; k++) {
    a.weap = (a.weap + 1) % NUM_WEAPONS;
    if (eligible(a.weap)) return;
  }
  a.weap = WEAPON_CANNON;
}

void general_rule(ai_type& a, const tank_type& me) {
  pick best;
  best.index = 0;
  for (int32_t i = 0; i < tank_list.count; i++) {
    if (!is_candidate(i)) continue;
    const tank_type& t = tank_list.tanks[i];
    const candidate_terms c = terms_for(me, t);
    const float f = ai_shot_score(a, i);
    const float score = 1.0f / nonzero(c.d) + 1.0f / t.health + f;
    if (console.verbose == 1) {
      char line[96];
      std::string named = "\t";
      named += t.name;
      std::snprintf(line, sizeof line, " = %f", static_cast<double>(f));
      named += line;
      console.print(named.c_str(), 0);
      std::snprintf(line, sizeof line, "\t%d, %3.1f, %3.1f, %3.4f", static_cast<int>(i), static_cast<double>(c.d),
                    static_cast<double>(t.health), static_cast<double>(score));
      console.print(line, 0);
    }
    if (score > best.score) {
      best.score = score;
      best.index = i;
    }
  }
  if (console.verbose == 1) {
    char line[64];
    std::snprintf(line, sizeof line, "\tai: attack target is tank %d", static_cast<int>(best.index));
    console.print(line, 0);
  }
  // The target must be stored before ai_sight_profile runs, because that reads a.target. The
  // weapon passed is the previous one; the final weapon is settled further down.
  decide(a, best.index, a.weap);
  const tank_type& target = tank_list.tanks[best.index];
  const candidate_terms c = terms_for(me, target);
  const float ys = static_cast<float>(yscale);
  a.dir = c.bearing;
  // Larger angles point lower, so the subtracted part lifts the barrel with distance: pi/32 at
  // 90.496 cells, pi/8 at 361.984.
  a.vangle = std::atan2(c.dh + ys, c.d * ys) - (PI_F / 8) * c.d / 361.984f;

  const sight_profile profile = ai_sight_profile(a);
  simulated_shot shot{};
  a.power = 1.0f;
  for (;;) {
    // Flies the shot only as far as the target's distance. No step below ground means it passes
    // over, so power drops by 0.05 until a trial dips under the ground within range or power is no
    // longer above 0.15.
    shot = ai_simulate_shot(a, me.x, me.z, a.dir, a.vangle, a.power, c.d);
    if (shot.below > 0) break;
    a.power -= 0.05f;
    if (!(a.power > 0.15f)) break;
  }

  // Terrain must rise above the sight line on less than a quarter of its length, and then 7 draws
  // in 8 take the MIRV, with power cut by a further 0.05.
  if (me.ammo[WEAPON_MIRVS] != 0 && profile.terrain_fraction < 0.25f && (game_rand() & 7) != 0) {
    a.weap = WEAPON_MIRVS;
    trace("\tai picked MIRV");
    a.power -= 0.05f;
  } else if (me.ammo[WEAPON_JAFFA] != 0 && profile.distance > 15 && profile.distance < 50 &&
             profile.object_fraction < 0.03f && shot.below <= 4 && (game_rand() & 7) != 0) {
    a.weap = WEAPON_JAFFA;
    trace("\tai does some JAFFA");
  } else {
    rotate_weapon(a, me);
  }
}
}  // namespace

// Each step's motion is divided by the speed, so a faster game needs more steps: 2.5 gives 10000,
// and 12.5 or more gives 50000. A NaN speed fails the comparison and gets the base 4000.
int64_t ai_step_cap(float game_speed) {
  constexpr int64_t BASE_STEPS = 4000, CEILING = 50000;
  if (!(game_speed > 1.0f)) return BASE_STEPS;
  const double scaled = static_cast<double>(BASE_STEPS) * game_speed;
  return scaled >= static_cast<double>(CEILING) ? CEILING : static_cast<int64_t>(scaled);
}

bool ai_object_near(int32_t cell_x, int32_t cell_z) {
  for (const auto& off : CROSS)
    if (cell_has_object(int64_t{cell_x} + off[0], int64_t{cell_z} + off[1])) return true;
  return false;
}

// Walks the straight line from ground to ground in steps of one cell. Needs at least one tank in
// the list, which ai_choose checks. With a distance of 20, terrain above the line at 4 steps gives
// a fraction of 0.2.
sight_profile ai_sight_profile(const ai_type& a) {
  const tank_type& me = tank_list.tanks[tank_list.current];
  const tank_type& target = tank_list.tanks[std::clamp(a.target, 0, tank_list.count - 1)];
  const float dx = static_cast<float>(target.x - int64_t{me.x}) / 65536.0f;
  const float dz = static_cast<float>(target.z - int64_t{me.z}) / 65536.0f;
  float distance = std::sqrt(dx * dx + dz * dz);
  if (distance < 1) distance = 1;
  const float sx = dx / distance, sz = dz / distance;
  float h = static_cast<float>(land.ground_height(me.x, me.z)) / 65536.0f;
  const float slope = (static_cast<float>(land.ground_height(target.x, target.z)) / 65536.0f - h) / distance;
  float px = static_cast<float>(me.x) / 65536.0f, pz = static_cast<float>(me.z) / 65536.0f;
  int32_t objects = 0, terrain = 0;
  const int32_t steps = static_cast<int32_t>(distance);
  for (int32_t i = 0; i < steps; i++) {
    if (ai_object_near(static_cast<int32_t>(px), static_cast<int32_t>(pz))) objects++;
    px += sx;
    pz += sz;
    h += slope;
    const int32_t cx = static_cast<int32_t>(px), cz = static_cast<int32_t>(pz);
    if (cx >= 0 && cz >= 0 && cx < LAND_SIZE && cz < LAND_SIZE && h < land.height[cz * LAND_SIZE + cx]) terrain++;
  }
  return {distance, static_cast<float>(objects) / distance, static_cast<float>(terrain) / distance};
}

// Steps a shot over the land from a point 7 direction units ahead of the tank. At power 1, speed
// 1, bearing 0 and elevation 0 it covers 5 cells a step, so with a range of 12 it starts at 7,
// reaches 12 and stops after one step. Going under the ground does not end the flight; below just
// goes on counting.
simulated_shot ai_simulate_shot(const ai_type&, fixed x0, fixed z0, float bearing, float elevation, float power,
                                float range) {
  simulated_shot r{0, 0};
  const float ce = std::cos(elevation);
  const int64_t ux = -trunc64(65536.0f * std::sin(bearing) * ce);
  const int64_t uz = trunc64(65536.0f * std::cos(bearing) * ce);
  const int64_t uy = -trunc64(65536.0 * yscale * std::sin(elevation));
  int64_t x = x0 + 7 * ux, z = z0 + 7 * uz;
  int64_t y = land.ground_height(x0, z0) + 7 * uy;
  const int64_t vx = trunc64(power * 5.0 * static_cast<double>(ux));
  int64_t vy = trunc64(power * 5.0 * static_cast<double>(uy));
  const int64_t vz = trunc64(power * 5.0 * static_cast<double>(uz));
  const int64_t g = -(int64_t{yscale} * 65536) / 15;
  const double s = speed;
  const int64_t gs = trunc64(static_cast<double>(g) / s);
  const int64_t cap = ai_step_cap(speed);
  const double range_sq = static_cast<double>(range) * range;

  for (int64_t step = 0; step < cap; step++) {
    const int64_t px = x, py = y, pz = z;
    x += trunc64(static_cast<double>(vx) / s);
    y = py + trunc64(static_cast<double>(vy) / s);
    z += trunc64(static_cast<double>(vz) / s);
    vy = std::clamp<int64_t>(vy + gs, std::numeric_limits<int64_t>::min() / 4, std::numeric_limits<int64_t>::max() / 4);
    if (y < land.ground_height(to_fixed(x), to_fixed(z))) r.below++;

    // Samples about once per cell, so a fast step cannot jump over an object: a move of 5.3 cells
    // takes 5 samples, one of less than a cell takes 1.
    int64_t n = std::max(std::abs(px - x), std::abs(pz - z)) >> 16;
    if (n < 1) n = 1;
    // The probe never needs more samples than the map is wide.
    n = std::min<int64_t>(n, 4 * LAND_SIZE);
    const int64_t sx = (x - px) / n, sy = (y - py) / n, sz = (z - pz) / n;
    int64_t qx = px, qy = py, qz = pz;
    for (int64_t k = 0; k < n; k++) {
      for (const auto& off : CROSS) {
        const int64_t cx = (qx >> 16) + off[0], cz = (qz >> 16) + off[1];
        if (!cell_has_object(cx, cz)) continue;
        const int64_t ox = qx + int64_t{off[0]} * FIXED_ONE, oz = qz + int64_t{off[1]} * FIXED_ONE;
        if (qy < land.top_height(to_fixed(ox), to_fixed(oz))) {
          // The probe moves onto the object it touched, so the remaining offsets of the cross and
          // the later samples start from there.
          qx = ox;
          qz = oz;
          r.hits++;
        }
      }
      qx += sx;
      qy += sy;
      qz += sz;
    }

    const double hx = static_cast<double>(x - x0) / 65536.0, hz = static_cast<double>(z - z0) / 65536.0;
    if (!(hx * hx + hz * hz < range_sq)) break;
    if (x <= 0 || z <= 0 || x > MAP_END || z > MAP_END) break;
  }
  return r;
}

// Zero contacts earn 1.1, just ahead of the 1 given for a single one. Two steps below ground and
// no hits score (0.5 + 1.1) / 5 = 0.32; the best possible is 0.44. The bearing is left unwrapped
// because it only goes into sine and cosine.
float ai_shot_score(const ai_type& a, int32_t i) {
  const tank_type& me = tank_list.tanks[tank_list.current];
  const tank_type& t = tank_list.tanks[i];
  const float b = std::atan2(static_cast<float>(me.x - int64_t{t.x}), static_cast<float>(int64_t{t.z} - me.z));
  const candidate_terms c = terms_for(me, t);
  const float e = std::atan2(c.dh, c.d * static_cast<float>(yscale)) - (PI_F / 8) * c.d / 361.984f;
  const simulated_shot s = ai_simulate_shot(a, me.x, me.z, b, e, 1.0f, c.d);
  const float A = s.below == 0 ? 1.1f : 1.0f / static_cast<float>(s.below);
  const float B = s.hits == 0 ? 1.1f : 1.0f / static_cast<float>(s.hits);
  return (A + B) / 5.0f;
}

void ai_choose(ai_type& a) {
  if (tank_list.count <= 0) return;
  const tank_type& me = tank_list.tanks[tank_list.current];
  const auto any = [](int32_t, const candidate_terms&) { return true; };
  const auto weakest = [](int32_t i, const candidate_terms&) { return 1.0f / tank_list.tanks[i].health; };
  // The weapons that travel over the ground leave flat, straight at tank i.
  const auto go_along_ground = [&](int32_t i, int32_t weapon, const char* said) {
    if (i < 0) return false;
    decide(a, i, weapon);
    trace_name(said, tank_list.tanks[i].name);
    a.dir = terms_for(me, tank_list.tanks[i]).bearing;
    a.vangle = 0;
    return true;
  };

  bool decided = pod_rule(a, me, POD_MISSLE, WEAPON_MISSLES, "\tai is missling ") ||
                 pod_rule(a, me, POD_LASER, WEAPON_LASERS, "\tai is lasering ");

  if (!decided && me.ammo[WEAPON_FLAME] != 0) {
    const pick p = best_candidate([](int32_t, const candidate_terms& c) { return c.d <= 18.0f; },
                                  [](int32_t i, const candidate_terms& c) {
                                    return 1.0f / nonzero(c.d) + 1.0f / tank_list.tanks[i].health;
                                  });
    if (p.index >= 0) {
      decide(a, p.index, WEAPON_FLAME);
      trace_name("\tai is flaming ", tank_list.tanks[p.index].name);
      const candidate_terms c = terms_for(me, tank_list.tanks[p.index]);
      const float dd = std::max(c.d, 1.0f);
      a.dir = c.bearing;
      // The extra downward tilt fades with distance: pi/8 at 2 cells, pi/72 at the limit of 18.
      a.vangle = std::atan2(c.dh, dd * static_cast<float>(yscale)) + (PI_F / 8) / (dd / 2);
      decided = true;
    }
  }
  if (!decided && me.ammo[WEAPON_MOLES] != 0) {
    const pick p = best_candidate([](int32_t i, const candidate_terms&) { return tank_list.tanks[i].health <= 30; },
                                  weakest);
    decided = go_along_ground(p.index, WEAPON_MOLES, "\tai is moleing ");
  }
  if (!decided && me.ammo[WEAPON_RAG] != 0 && me.health < 25) {
    int32_t near = 0;
    for (int32_t i = 0; i < tank_list.count; i++)
      if (is_candidate(i) && terms_for(me, tank_list.tanks[i]).d <= 30.0f) near++;
    if (near >= 2) {
      // Nobody is aimed at here: target is filled with 0, and dir and vangle keep their earlier
      // values.
      decide(a, 0, WEAPON_RAG);
      trace("\tai is taking himself out");
      decided = true;
    }
  }
  // Here the draw comes before the ammunition test, so a random number is used even without
  // fiestas; swapping the two would shift the later draws.
  if (!decided && game_rand() % 100 < 20 && me.ammo[WEAPON_FIESTAS] != 0) {
    const pick p = best_candidate(any, weakest);
    decided = go_along_ground(p.index, WEAPON_FIESTAS, "\tai is fiesta-ing ");
  }
  if (!decided) general_rule(a, me);
  a.chosen = 1;
  // turning_step changes this tolerance as it homes in, so each choice starts again from pi/16.
  a.angle_prec = 0.19634954f;
}
