// The weapons that fly: cluster and MIRV carriers, the wandering JAFFA
// rocket with its smoke, the pod missiles, the air strike's flare and planes,
// and Da Bombs, which lands and rolls.
#pragma once
#include <cstdint>

#include "weapons/flight.h"
#include "weapons/object_list.h"

struct tank_type;

inline constexpr int32_t CLUSTER_BOMBLETS = 4;
inline constexpr int32_t MIRV_WARHEADS = 10;
inline constexpr int32_t AIR_BOMBS = 5;  // per plane

struct cluster_shell : weapon_type {
  fixed vx = 0, vy = 0, vz = 0, gravity = 0;
  int32_t kind = 0;   // 0 cluster, 1 MIRV
  int32_t armed = 1;  // 1 = splits only on impact, 0 = at the top of its arc
  int32_t count = CLUSTER_BOMBLETS;

  cluster_shell() = default;
  explicit cluster_shell(const barrel_launch& l);
  void aim_camera() override;
  int update() override;

 private:
  void split(fixed px, fixed py, fixed pz, bool grounded);
};

struct jaffa_rocket : weapon_type {
  fixed vx = 0, vy = 0, vz = 0, gravity = 0;
  float smoke_timer = 0;
  int32_t roll_count = 0;

  jaffa_rocket() = default;
  explicit jaffa_rocket(const barrel_launch& l);
  void aim_camera() override;
  int update() override;
};

struct smoke_puff : weapon_type {
  int32_t life;  // frames

  smoke_puff(fixed px, fixed py, fixed pz);
  void aim_camera() override {}
  int update() override;
  int expendable() const override { return 2; }
};

struct missile : weapon_type {
  int32_t delay = 0;  // frames before it moves
  fixed vx = 0, vy = 0, vz = 0;
  int32_t flown = 0;  // frames in flight: a level missile between bouncing walls ends too

  void aim_camera() override;
  int update() override;
};

struct air_strike : weapon_type {
  fixed vx = 0, vy = 0, vz = 0, gravity = 0;  // the flare
  int8_t flare_on = 1;
  int32_t flare_bounces = 0;
  int8_t plane_on = 0;
  fixed plane_x = 0, plane_vx = 0, plane_y = 0;
  int8_t plane_started = 0;
  int32_t bombs = 0;
  int8_t super = 0;

  air_strike() = default;
  air_strike(const barrel_launch& l, bool super_strike);
  void aim_camera() override;
  int update() override;

 private:
  int flare_step();
  void plane_step();
  void drop_bombs();
};

struct da_bomb : weapon_type {
  int32_t timer;
  float roll = 0;
  float roll_speed = 0;
  float spin = 0;
  fixed vx = 0, vy = 0, vz = 0, gravity = 0;
  int8_t landed = 0;

  da_bomb();
  da_bomb(const barrel_launch& l, float power);
  void aim_camera() override;
  int update() override;

 private:
  int roll_step();
  int go_off();
};

// The twelve missiles of a salvo from the tank's missile pods, two frames
// apart: how many went into the list (0 without missile pods).
int launch_missiles(const tank_type& t);
// The release distance of an air-strike plane's bomb number n (0 after the
// last), in cells.
int32_t bomb_release_cells(int32_t n);
