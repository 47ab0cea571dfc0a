/*
 * Holds the fixed table of weapon data and answers lookups by id. Every accessor goes through
 * entry(), which checks the id and falls back to an empty row, so callers need no range check of
 * their own. Nothing here changes at run time.
 */
#include "weapons/weapons.h"

#include "sound/sound.h"

namespace {
struct weapon_entry {
  const char* long_name;
  const char* short_name;
  int32_t price;
  int32_t weight;
  fire_mode mode;
  int launch_sample;
  bool recoil;
  weapon_blast blast;
};

// The row position is the weapon id, so rows must keep the order of the WEAPON_ constants. Some
// blast figures are repeated where the weapon acts: the Cannon's 5 and 50 are also the defaults in
// shell, and the Bovine's 15 and 200 stand in its update. Change both together.
constexpr weapon_entry catalogue[NUM_WEAPONS] = {
    {"Cannon", "Cannon", 0, 0, FIRE_CHARGED, SAMPLE_FIRE1, true, {5, 50, 0, true}},
    {"Trojan Bovine", "Bovine", 31000, 100, FIRE_CHARGED, SAMPLE_MOO1, false, {15, 200, 100, true}},
    {"Cluster Bombs", "Clusters", 18000, 20, FIRE_CHARGED, SAMPLE_FIRE1, true, {5, 50, 0, true}},
    {"MIRV Clusters", "MIRVs", 34000, 50, FIRE_CHARGED, SAMPLE_FIRE1, true, {5, 50, 0, true}},
    {"Hungarian JAFFA Rockets", "JAFFA", 37000, 70, FIRE_CHARGED, SAMPLE_FIRE2, true, {10, 250, 0, true}},
    {"Mighty Moles", "Moles", 20000, 55, FIRE_CHARGED, -1, false, {8, 50, 100, true}},
    {"Flame Thrower", "Flame", 13000, 25, FIRE_HELD, SAMPLE_FLAME1, false, {2, 3, 0, false}},
    {"Da Bombs", "DaBombs", 19000, 35, FIRE_CHARGED, SAMPLE_FIRE1, true, {8, 35, 0, true}},
    {"Fiesta Mobiles", "Fiestas", 200000, 200, FIRE_CHARGED, -1, false, {20, 400, 100, true}},
    {"Rag in da Gas Tank", "Rag in Gas", 100000, 15, FIRE_CHARGED, -1, false, {30, 500, 40, true}},
    {"Air Strike", "Air", 46000, 30, FIRE_CHARGED, SAMPLE_FIRE1, true, {5, 50, 0, true}},
    {"Super Air Strike", "Super Air", 125000, 30, FIRE_CHARGED, SAMPLE_FIRE1, true, {5, 50, 0, true}},
    {"Missle Pod", "Missles", 59000, 95, FIRE_CHARGED, SAMPLE_MISSLE, false, {5, 30, 0, true}},
    {"Laser Pod", "Lasers", 32000, 5, FIRE_HELD, SAMPLE_LASER, false, {2, 6, 0, false}},
};

// The names are empty strings rather than null, so they can be printed or measured as they are.
constexpr weapon_entry no_weapon = {"", "", 0, 0, FIRE_CHARGED, -1, false, {0, 0, 0, false}};

// Both possible results are static, so the reference stays good for the whole run.
const weapon_entry& entry(int id) { return weapon_valid(id) ? catalogue[id] : no_weapon; }
}  // namespace

const char* weapon_long_name(int id) { return entry(id).long_name; }
const char* weapon_short_name(int id) { return entry(id).short_name; }
int32_t weapon_price(int id) { return entry(id).price; }
int32_t weapon_weight(int id) { return entry(id).weight; }
// A bad id reads as FIRE_CHARGED, the same as a real charged weapon; use weapon_valid to tell them
// apart.
fire_mode weapon_fire_mode(int id) { return entry(id).mode; }
int weapon_launch_sample(int id) { return entry(id).launch_sample; }
bool weapon_recoils(int id) { return entry(id).recoil; }
weapon_blast weapon_blast_of(int id) { return entry(id).blast; }
