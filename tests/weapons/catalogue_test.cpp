/*
 * Pins down what the weapon lookup functions return, by comparing them with expected values
 * written out by hand. Tests walk a table of rows or ids, name the current one with SCOPED_TRACE
 * and use non-fatal EXPECT checks, so one bad entry is reported without hiding those after it. The
 * only data shared between tests is constant, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "sound/sound.h"
#include "weapons/weapons.h"

namespace {
struct catalogue_row {
  int id;
  const char* long_name;
  const char* short_name;
  int32_t price;
  int32_t weight;
};

// Rows are looked up by id, so their order here is free. Names must match to the letter, including
// spellings such as "Missle Pod".
const catalogue_row rows[] = {
    {WEAPON_CANNON, "Cannon", "Cannon", 0, 0},
    {WEAPON_BOVINE, "Trojan Bovine", "Bovine", 31000, 100},
    {WEAPON_CLUSTERS, "Cluster Bombs", "Clusters", 18000, 20},
    {WEAPON_MIRVS, "MIRV Clusters", "MIRVs", 34000, 50},
    {WEAPON_JAFFA, "Hungarian JAFFA Rockets", "JAFFA", 37000, 70},
    {WEAPON_MOLES, "Mighty Moles", "Moles", 20000, 55},
    {WEAPON_FLAME, "Flame Thrower", "Flame", 13000, 25},
    {WEAPON_DABOMBS, "Da Bombs", "DaBombs", 19000, 35},
    {WEAPON_FIESTAS, "Fiesta Mobiles", "Fiestas", 200000, 200},
    {WEAPON_RAG, "Rag in da Gas Tank", "Rag in Gas", 100000, 15},
    {WEAPON_AIR, "Air Strike", "Air", 46000, 30},
    {WEAPON_SUPER_AIR, "Super Air Strike", "Super Air", 125000, 30},
    {WEAPON_MISSLES, "Missle Pod", "Missles", 59000, 95},
    {WEAPON_LASERS, "Laser Pod", "Lasers", 32000, 5},
};

TEST(weapon_catalogue, names_prices_and_weights_by_id) {
  for (const catalogue_row& r : rows) {
    SCOPED_TRACE(r.long_name);
    EXPECT_STREQ(weapon_long_name(r.id), r.long_name);
    EXPECT_STREQ(weapon_short_name(r.id), r.short_name);
    EXPECT_EQ(weapon_price(r.id), r.price);
    EXPECT_EQ(weapon_weight(r.id), r.weight);
  }
}

TEST(weapon_catalogue, how_each_weapon_leaves) {
  struct row {
    int id;
    fire_mode mode;
    int sample;
    bool recoil;
  };
  // A sample of -1 means the weapon leaves without a sound. An id outside the table gives -1 too,
  // so the sample alone cannot tell the two apart.
  const row fired[] = {
      {WEAPON_CANNON, FIRE_CHARGED, SAMPLE_FIRE1, true},    {WEAPON_BOVINE, FIRE_CHARGED, SAMPLE_MOO1, false},
      {WEAPON_JAFFA, FIRE_CHARGED, SAMPLE_FIRE2, true},     {WEAPON_MOLES, FIRE_CHARGED, -1, false},
      {WEAPON_FLAME, FIRE_HELD, SAMPLE_FLAME1, false},      {WEAPON_FIESTAS, FIRE_CHARGED, -1, false},
      {WEAPON_RAG, FIRE_CHARGED, -1, false},                {WEAPON_SUPER_AIR, FIRE_CHARGED, SAMPLE_FIRE1, true},
      {WEAPON_MISSLES, FIRE_CHARGED, SAMPLE_MISSLE, false}, {WEAPON_LASERS, FIRE_HELD, SAMPLE_LASER, false},
  };
  for (const row& r : fired) {
    SCOPED_TRACE(weapon_long_name(r.id));
    EXPECT_EQ(weapon_fire_mode(r.id), r.mode);
    EXPECT_EQ(weapon_launch_sample(r.id), r.sample);
    EXPECT_EQ(weapon_recoils(r.id), r.recoil);
  }
  // The sample constants index sample_files, so adding or moving one without the other would play
  // the wrong file.
  EXPECT_STREQ(sample_files[SAMPLE_FIRE2], "fire2.wav");
  EXPECT_STREQ(sample_files[SAMPLE_MISSLE], "missle.wav");
}

TEST(weapon_catalogue, blasts) {
  struct row {
    int id;
    weapon_blast blast;
  };
  const row blasts[] = {
      {WEAPON_CANNON, {5, 50, 0, true}},    {WEAPON_BOVINE, {15, 200, 100, true}},
      {WEAPON_JAFFA, {10, 250, 0, true}},   {WEAPON_FLAME, {2, 3, 0, false}},
      {WEAPON_DABOMBS, {8, 35, 0, true}},   {WEAPON_RAG, {30, 500, 40, true}},
      {WEAPON_MISSLES, {5, 30, 0, true}},   {WEAPON_LASERS, {2, 6, 0, false}},
  };
  for (const row& r : blasts) {
    SCOPED_TRACE(weapon_long_name(r.id));
    // Compared member by member, so a failure shows which value differs.
    const weapon_blast b = weapon_blast_of(r.id);
    EXPECT_EQ(b.radius, r.blast.radius);
    EXPECT_EQ(b.damage, r.blast.damage);
    EXPECT_EQ(b.delay, r.blast.delay);
    EXPECT_EQ(b.digs, r.blast.digs);
  }
}

TEST(weapon_catalogue, an_id_outside_the_table_reads_as_no_weapon) {
  // The ids just past either end, then the limits of a signed byte and of int.
  for (int id : {-1, NUM_WEAPONS, 127, -128, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(weapon_valid(id));
    // An empty string, not null: EXPECT_STREQ treats the two as different.
    EXPECT_STREQ(weapon_long_name(id), "");
    EXPECT_STREQ(weapon_short_name(id), "");
    EXPECT_EQ(weapon_price(id), 0);
    EXPECT_EQ(weapon_weight(id), 0);
    EXPECT_EQ(weapon_launch_sample(id), -1);
    EXPECT_EQ(weapon_blast_of(id).radius, 0);
  }
}
}  // namespace
