// The Cannon's projectile: the reference flight every other weapon builds on.
#pragma once
#include "weapons/flight.h"
#include "weapons/object_list.h"

struct shell : weapon_type {
  fixed vx = 0, vy = 0, vz = 0;  // per frame, before the speed factor
  fixed gravity = 0;
  // The blast it sets off where it lands.
  int32_t blast_radius = 5;
  float blast_damage = 50.0f;

  shell() = default;
  // Leaving a barrel: position, velocity, gravity, angles and follow.
  explicit shell(const barrel_launch& l);

  void aim_camera() override;
  int update() override;
};
