// What every blast leaves behind: the fireball (which can also hold back a
// dying tank's blast) and the pieces it throws about.
#pragma once
#include <cstdint>

#include "weapons/object_list.h"

inline constexpr int32_t EXPLOSION_SIZE = 5;  // a shell's fireball

struct explosion : weapon_type {
  int32_t delay = 0;   // frames before the held-back blast; 0 = none
  int32_t frames;      // animation clock, counts down from 10 at speed 1
  int32_t size = EXPLOSION_SIZE;
  int32_t blast_radius = 0;
  int32_t blast_damage = 0;
  int8_t throw_parts = 0;  // the held-back blast throws a tank's seven parts
  int8_t throw_hat = 0;    // and its hat

  explosion();
  void aim_camera() override;
  int update() override;
  // Only the fireball once no blast is held back.
  int expendable() const override { return delay > 0 ? 0 : 1; }

 private:
  void delayed_blast();
  float clock_span() const;  // frames of one stage: 10 at speed 1
};

// The parts of the fireball drawn at animation clock f of a stage of T
// frames: the ball while f > 3, stem and cap while f >= 1, then the cap
// alone down to -T; nothing after that.
inline constexpr int FIREBALL = 1, FIREBALL_STEM = 2, FIREBALL_CAP = 4;
int fireball_parts(float f, float T);

struct debris : weapon_type {
  fixed vx = 0, vy = 0, vz = 0;  // per frame, before the speed factor
  fixed gravity = 0;
  float spin[3] = {};
  float spin_rate[3];  // radians per frame, before the speed factor
  int32_t model = 0;
  int32_t bounces = 0;

  debris();  // random spin rates
  void aim_camera() override;
  int update() override;
  int expendable() const override { return 1; }
};

// A fireball at (x, y, z) for a hit: 1 when it went into the list.
int spawn_explosion(fixed x, fixed y, fixed z, int32_t size, int8_t follow);
// A fireball that first waits `delay` frames and then blasts (radius,
// damage) there, optionally throwing a tank's parts and hat: a dying tank.
// A held-back blast waits at least one frame, so it happens at any speed.
int spawn_explosion(fixed x, fixed y, fixed z, int32_t size, int8_t follow, int32_t delay, int32_t blast_radius,
                    int32_t blast_damage, bool throw_parts, bool throw_hat);
// A piece flying from (x, y, z): 1 when it went into the list.
int spawn_debris(int32_t model, fixed x, fixed y, fixed z, fixed vx, fixed vy, fixed vz, fixed gravity);
