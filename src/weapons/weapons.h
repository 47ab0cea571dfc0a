// The weapon catalogue: every weapon by its id, with its names, price,
// weight, how it is fired and the blast it sets off. Constant for the run.
#pragma once
#include <cstdint>

inline constexpr int WEAPON_CANNON = 0;
inline constexpr int WEAPON_BOVINE = 1;
inline constexpr int WEAPON_CLUSTERS = 2;
inline constexpr int WEAPON_MIRVS = 3;
inline constexpr int WEAPON_JAFFA = 4;
inline constexpr int WEAPON_MOLES = 5;
inline constexpr int WEAPON_FLAME = 6;
inline constexpr int WEAPON_DABOMBS = 7;
inline constexpr int WEAPON_FIESTAS = 8;
inline constexpr int WEAPON_RAG = 9;
inline constexpr int WEAPON_AIR = 10;
inline constexpr int WEAPON_SUPER_AIR = 11;
inline constexpr int WEAPON_MISSLES = 12;
inline constexpr int WEAPON_LASERS = 13;
inline constexpr int NUM_WEAPONS = 14;

// Charged: power builds while fire is held and the shot leaves on release
// or at full power. Held: the weapon works for as long as fire is held.
enum fire_mode { FIRE_CHARGED, FIRE_HELD };

// The weapon's own blast: radius in cells, damage at the centre, the frames
// it waits before going off (0 = on impact) and whether it digs a crater.
struct weapon_blast {
  int32_t radius;
  float damage;
  int32_t delay;
  bool digs;
};

inline bool weapon_valid(int id) { return id >= 0 && id < NUM_WEAPONS; }

// Every lookup takes any int: an id outside 0..13 reads as an empty entry
// ("" names, price and weight 0, no sample, no blast).
const char* weapon_long_name(int id);
const char* weapon_short_name(int id);
int32_t weapon_price(int id);
int32_t weapon_weight(int id);
fire_mode weapon_fire_mode(int id);
// The sample played when the shot leaves, or -1. For the Flame Thrower,
// the Missle Pod and the Laser Pod it is played by each puff, missile or
// pair of segments instead.
int weapon_launch_sample(int id);
// Whether the launch pushes the barrel back.
bool weapon_recoils(int id);
weapon_blast weapon_blast_of(int id);
