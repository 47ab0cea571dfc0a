// TEMPORARY stand-in until the catalogue lands.
#pragma once
#include <cstdint>
inline constexpr int NUM_WEAPONS = 14;
enum : int { WEAPON_CANNON, WEAPON_BOVINE, WEAPON_CLUSTERS, WEAPON_MIRVS, WEAPON_JAFFA, WEAPON_MOLES, WEAPON_FLAME,
  WEAPON_DABOMBS, WEAPON_FIESTAS, WEAPON_RAG, WEAPON_AIR, WEAPON_SUPER_AIR, WEAPON_MISSLES, WEAPON_LASERS };
inline int32_t weapon_price(int id) { static const int32_t p[14] = {0,31000,18000,34000,37000,20000,13000,19000,200000,100000,46000,125000,59000,32000}; return p[id]; }
inline int32_t weapon_weight(int id) { static const int32_t w[14] = {0,100,20,50,70,55,25,35,200,15,30,30,95,5}; return w[id]; }
inline const char* weapon_long_name(int) { return "x"; }
