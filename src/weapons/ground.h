// The weapons that do not simply fly: the Trojan Bovine, the Mighty Mole,
// the Fiesta Mobile, the Rag in da Gas Tank, and the two held weapons, the
// flame thrower's puffs and the laser pods' segments.
#pragma once
#include <cstdint>

#include "weapons/object_list.h"

struct tank_type;

struct bovine : weapon_type {
  int32_t timer;
  float roll = 0;
  float walk = 0;  // signed speed, cells per frame
  int8_t mooed = 0;

  bovine(const tank_type& t, float power);  // moos as it is made
  void aim_camera() override;
  int update() override;
};

struct mole : weapon_type {
  int32_t timer;
  float dig_speed = 0;
  float dug = 0;

  mole(const tank_type& t, float power);
  void aim_camera() override;
  int update() override;
};

struct fiesta : weapon_type {
  int32_t timer;
  float roll = 0;
  float drive = 0;
  float smoke_timer = 0;
  float fire_timer = 0;
  float wiggle = 0;
  fixed jump = 0;  // height above the ground; 0 = on it
  fixed jump_vy = 0;
  float spin = 0;

  fiesta(const tank_type& t, float power);
  void aim_camera() override;
  int update() override;

 private:
  bool jumping() const { return jump != 0; }
  void fire_once();
  int explode();
};

struct rag : weapon_type {
  int32_t timer;

  explicit rag(const tank_type& t);
  void aim_camera() override;
  int update() override;
};

struct flame_puff : weapon_type {
  fixed vx = 0, vy = 0, vz = 0;  // no gravity
  float life = 15, life0 = 15;

  void aim_camera() override {}
  int update() override;
};

struct laser_beam : weapon_type {
  fixed vx = 0, vy = 0, vz = 0;
  float life = 200, life0 = 200;

  void aim_camera() override {}
  int update() override;
};

// The slowest a Fiesta Mobile drives, cells per frame.
inline constexpr float FIESTA_MIN_DRIVE = 2.0f;

// Each frame the fire key is held with the flame thrower or the laser pod,
// before the power grows: a puff, or a pair of segments, for every 10 of
// the power on the 320 scale. A list without room holds the emission back
// to a later frame.
void emit_flames(tank_type& t);
void emit_lasers(tank_type& t);
