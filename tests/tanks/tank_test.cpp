/*
 * Checks single tank records first, then the global tank_list that owns them: allocation, lookup
 * by cell, shuffling, the round reset and placement on the landscape. A table of fields drives the
 * creation and reset checks, and the tilt checks lay a plane of known slope under a tank. The
 * tests work on the program's own globals (land, yscale, console, the random generator,
 * tank_alloc), so what a test changes can reach the next one. The list tests therefore start from
 * a fixed seed and end with the normal allocator and an empty list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "core/random.h"
#include "land/land.h"
#include "render/view.h"
#include "support/console_text.h"
#include "tanks/tank.h"
#include "tanks/turn_state.h"

namespace {
using tf_test::console_text;
using tf_test::occurrences;

constexpr float PI = 3.14159265f;

// Every field to a value that neither creation nor the round reset gives.
void dirty(tank_type& t) {
  // The flags here are 1 or -1, not 1 or 0, so the opposite of a created 1 is -1.
  t.bomb_view = -1;
  t.heading = 1.5f;
  t.elevation = -0.5f;
  t.view_yaw = 0.7f;
  t.view_pitch = 1.1f;
  t.x = 3 * FIXED_ONE;
  t.z = 4 * FIXED_ONE;
  t.pitch = 0.2f;
  t.roll = -0.3f;
  t.health = 12.5f;
  t.pending_damage = 7.0f;
  t.cow_mode = 1;
  t.mexican = 1;
  t.wreck_timer = 9;
  // All slots get the same odd value, so a reset that refilled even one of the listed slots would
  // be noticed.
  for (int32_t& a : t.ammo) a = 42;
  t.fuel = 3.5f;
  t.view_outside = 1;
  t.shot_state = 1;
  t.kills = 5;
  t.round_kills = 2;
  t.damage = 300;
  t.round_damage = 40;
  t.drive_speed = 0.4f;
  t.turn_rate = -1;
  t.elevation_rate = 1;
  t.weapon = 9;
  t.power = 0.6f;
  t.computer = 1;
  t.team = 7;
  t.recoil = 12345;
  t.pods = 3;
  t.shield = SHIELD_ACTIVE;
  t.engine = ENGINE_TURBO;
  t.shield_flash = 4;
  t.guard_hit_count = 3;
  t.owned_shields = 7;
  t.owned_pods = 3;
  t.owned_engines = 7;
  t.cam_x = 1 * FIXED_ONE;
  t.cam_y = 9 * FIXED_ONE;
  t.cam_z = -30 * FIXED_ONE;
  t.firing = 1;
  std::strcpy(t.name, "Dirty");
  t.flame_emitted = 30;
  t.laser_emitted = 40;
}

// One row per checked field. The getter returns double so that integer, fixed-point and float
// fields fit one table. A new field needs a row here and a line in dirty(): without the latter, a
// reset that wrongly restores the created value could go unseen.
struct field_case {
  const char* field;
  std::function<double(const tank_type&)> get;
  double created;
  std::optional<double> reset;  // nullopt: kept through the reset
};

const field_case field_cases[] = {
    {"bomb_view", [](const tank_type& t) { return t.bomb_view; }, 1, std::nullopt},
    {"heading", [](const tank_type& t) { return t.heading; }, 0, 0},
    {"elevation", [](const tank_type& t) { return t.elevation; }, 0, 0},
    {"view_yaw", [](const tank_type& t) { return t.view_yaw; }, 0, std::nullopt},
    {"view_pitch", [](const tank_type& t) { return t.view_pitch; }, 0.3926991f, std::nullopt},
    {"x", [](const tank_type& t) { return t.x; }, 15 * 65536, std::nullopt},
    {"z", [](const tank_type& t) { return t.z; }, 15 * 65536, std::nullopt},
    {"pitch", [](const tank_type& t) { return t.pitch; }, 0, 0},
    {"roll", [](const tank_type& t) { return t.roll; }, 0, 0},
    {"health", [](const tank_type& t) { return t.health; }, 100, 100},
    {"pending_damage", [](const tank_type& t) { return t.pending_damage; }, 0, 0},
    {"cow_mode", [](const tank_type& t) { return t.cow_mode; }, -1, -1},
    {"mexican", [](const tank_type& t) { return t.mexican; }, -1, std::nullopt},
    {"wreck_timer", [](const tank_type& t) { return t.wreck_timer; }, 0, 0},
    {"ammo[0]", [](const tank_type& t) { return t.ammo[0]; }, -1, std::nullopt},
    {"ammo[1]", [](const tank_type& t) { return t.ammo[1]; }, 0, std::nullopt},
    {"ammo[2]", [](const tank_type& t) { return t.ammo[2]; }, 1, std::nullopt},
    {"ammo[3]", [](const tank_type& t) { return t.ammo[3]; }, 0, std::nullopt},
    {"ammo[4]", [](const tank_type& t) { return t.ammo[4]; }, 0, std::nullopt},
    {"ammo[5]", [](const tank_type& t) { return t.ammo[5]; }, 1, std::nullopt},
    {"ammo[6]", [](const tank_type& t) { return t.ammo[6]; }, 1, std::nullopt},
    {"ammo[7]", [](const tank_type& t) { return t.ammo[7]; }, 1, std::nullopt},
    {"ammo[8]", [](const tank_type& t) { return t.ammo[8]; }, 0, std::nullopt},
    {"ammo[12]", [](const tank_type& t) { return t.ammo[12]; }, 0, std::nullopt},
    {"ammo[13]", [](const tank_type& t) { return t.ammo[13]; }, 0, std::nullopt},
    {"fuel", [](const tank_type& t) { return t.fuel; }, 50, std::nullopt},
    {"view_outside", [](const tank_type& t) { return t.view_outside; }, -1, std::nullopt},
    {"shot_state", [](const tank_type& t) { return t.shot_state; }, -1, -1},
    {"kills", [](const tank_type& t) { return t.kills; }, 0, std::nullopt},
    {"round_kills", [](const tank_type& t) { return t.round_kills; }, 0, 0},
    {"damage", [](const tank_type& t) { return t.damage; }, 0, std::nullopt},
    {"round_damage", [](const tank_type& t) { return t.round_damage; }, 0, 0},
    {"drive_speed", [](const tank_type& t) { return t.drive_speed; }, 0, 0},
    {"turn_rate", [](const tank_type& t) { return t.turn_rate; }, 0, 0},
    {"elevation_rate", [](const tank_type& t) { return t.elevation_rate; }, 0, 0},
    {"weapon", [](const tank_type& t) { return t.weapon; }, 0, 0},
    {"power", [](const tank_type& t) { return t.power; }, 0, 0},
    {"computer", [](const tank_type& t) { return t.computer; }, 0, std::nullopt},
    {"team", [](const tank_type& t) { return t.team; }, 0, std::nullopt},
    {"recoil", [](const tank_type& t) { return t.recoil; }, 0, 0},
    {"pods", [](const tank_type& t) { return t.pods; }, 0, std::nullopt},
    {"shield", [](const tank_type& t) { return t.shield; }, SHIELD_NORMAL, std::nullopt},
    {"engine", [](const tank_type& t) { return t.engine; }, ENGINE_STANDARD, std::nullopt},
    {"shield_flash", [](const tank_type& t) { return t.shield_flash; }, 0, std::nullopt},
    {"guard_hit_count", [](const tank_type& t) { return t.guard_hit_count; }, 0, std::nullopt},
    {"owned_shields", [](const tank_type& t) { return t.owned_shields; }, 1, std::nullopt},
    {"owned_pods", [](const tank_type& t) { return t.owned_pods; }, 0, std::nullopt},
    {"owned_engines", [](const tank_type& t) { return t.owned_engines; }, 1, std::nullopt},
    {"cam_x", [](const tank_type& t) { return t.cam_x; }, 0, std::nullopt},
    {"cam_y", [](const tank_type& t) { return t.cam_y; }, 5 * 65536, std::nullopt},
    {"cam_z", [](const tank_type& t) { return t.cam_z; }, -20 * 65536, std::nullopt},
    {"firing", [](const tank_type& t) { return t.firing; }, 0, 0},
    {"flame_emitted", [](const tank_type& t) { return t.flame_emitted; }, 0, 0},
    {"laser_emitted", [](const tank_type& t) { return t.laser_emitted; }, 0, 0},
};

TEST(tank_record, creation_and_round_reset_values) {
  tank_type t;
  // A pattern no field is expected to hold: a field that tank_create leaves out keeps it and fails
  // its row, where zeroed memory could pass by luck.
  std::memset(&t, 0x5a, sizeof t);
  tank_create(t);
  for (const field_case& c : field_cases) EXPECT_FLOAT_EQ(c.get(t), c.created) << "created " << c.field;
  EXPECT_STREQ(t.name, "<Put Tank name here>");

  tank_type before;
  dirty(t);
  // The copy is taken between dirtying and reset, as the kept fields are compared with it and not
  // with their created values.
  before = t;
  tank_reset_round(t);
  for (const field_case& c : field_cases)
    EXPECT_FLOAT_EQ(c.get(t), c.reset ? *c.reset : c.get(before)) << "reset " << c.field;
  EXPECT_STREQ(t.name, "Dirty");
}

TEST(tank_record, name_is_cut_at_twenty_characters) {
  tank_type t;
  tank_create(t);
  tank_set_name(t, "abcdefghijklmnopqrstuvwxyz");
  EXPECT_STREQ(t.name, "abcdefghijklmnopqrst");
  // A shorter name after a longer one must end at its own length, with none of the old letters
  // behind it.
  tank_set_name(t, "Bo");
  EXPECT_STREQ(t.name, "Bo");
}

TEST(tank_record, toggled_twice_back_to_normal_with_one_message) {
  // The two disguises follow the same rules, so the toggle and the flag it changes are passed as
  // pointers and one loop tests both.
  const struct {
    void (*toggle)(tank_type&);
    int8_t tank_type::*flag;
    const char* said;
  } cases[] = {{toggle_cow, &tank_type::cow_mode, "Daisy goes camouflage"},
               {toggle_mexican, &tank_type::mexican, "Daisy goes Mexican"}};
  for (const auto& c : cases) {
    tank_type t;
    tank_create(t);
    tank_set_name(t, "Daisy");
    console.verbose = 1;  // hud messages also reach the console then
    // The console keeps text from earlier on, so only the increase is compared. Two toggles must
    // add one message between them.
    const int before = occurrences(console_text(), c.said);
    c.toggle(t);
    EXPECT_EQ(t.*c.flag, 1) << c.said;
    c.toggle(t);
    EXPECT_EQ(t.*c.flag, -1) << c.said;
    console.verbose = -1;
    EXPECT_EQ(occurrences(console_text(), c.said), before + 1);
  }
}

TEST(tank_record, guard_keeps_at_most_twenty_points) {
  tank_type t;
  tank_create(t);
  // Five points more than fit. Slot 19 must still hold point 19 (x 19, z 3 * 19 = 57), so the
  // points 20 to 24 are dropped and do not overwrite it.
  for (int i = 0; i < 25; i++) guard_add(t, i, 2 * i, 3 * i);
  EXPECT_EQ(t.guard_hit_count, 20);
  EXPECT_EQ(t.guard_hit_x[19], 19);
  EXPECT_EQ(t.guard_hit_z[19], 57);
  EXPECT_EQ(t.guard_hit_ttl[19], 10);
}

// The landscape as a plane rising `per_cell` height steps per row from row
// `base_row` on.
void slope_land(int per_cell, int base_row) {
  for (int r = 0; r < LAND_SIZE; r++)
    for (int c = 0; c < LAND_SIZE; c++) {
      // With 5 steps per row from row 100 the height is 0 up to there, 125 at row 125 and 255 from
      // row 151 on. Only the rows between are a true slope, so a tank under test has to stand well
      // inside them.
      const int h = std::clamp((r - base_row) * per_cell, 0, 255);
      land.height[r * 256 + c] = static_cast<uint8_t>(h);
    }
}

TEST(tank_tilt, follows_a_known_slope) {
  // yscale is global and decides how steep a height step is, so it is put back at the end.
  const int32_t old_scale = yscale;
  yscale = 5;
  slope_land(5, 100);  // one cell width up per cell: 45 degrees
  struct tilt_case {
    float heading, pitch, roll;
  } cases[] = {
      {0, PI / 4, 0},         // facing +z, uphill
      {PI, -PI / 4, 0},       // downhill
      {PI / 2, 0, PI / 4},    // facing -x: the right side is uphill
      {3 * PI / 2, 0, -PI / 4},
  };
  for (const tilt_case& c : cases) {
    tank_type t;
    tank_create(t);
    t.x = 128 * FIXED_ONE;
    // Row 125 is the middle of the ramp: a 12-cell base around it stays clear of the flat parts on
    // both sides.
    t.z = 125 * FIXED_ONE;
    t.heading = c.heading;
    tank_tilt(t);
    EXPECT_NEAR(t.pitch, c.pitch, 1e-3) << c.heading;
    EXPECT_NEAR(t.roll, c.roll, 1e-3) << c.heading;
  }
  yscale = old_scale;
  // slope_land wrote over the shared landscape, so a normal one is built again for the tests that
  // follow.
  land.generate_land();
}

TEST(tank_tilt, smoothed_pitch_settles_on_the_slope) {
  const int32_t old_scale = yscale;
  yscale = 5;
  slope_land(5, 100);  // 12 * 5 height steps over the 12-cell base
  tank_type t;
  tank_create(t);
  t.x = 128 * FIXED_ONE;
  t.z = 125 * FIXED_ONE;
  // Far from the slope, so that the smoothing has something to do. The first step gives (2 * 0.785
  // - 1) / 3, about 0.19.
  t.pitch = -1.0f;
  tank_smooth_tilt(t);
  const float first = t.pitch;
  EXPECT_NEAR(first, (PI / 4 + PI / 4 - 1.0f) / 3, 1e-4) << "a third of the old pitch stays";
  // Each step leaves a third of the error: 1.79 at the start, 0.60 after one step, and far below
  // the tolerance after 31.
  for (int frame = 0; frame < 30; frame++) tank_smooth_tilt(t);
  EXPECT_NEAR(t.pitch, PI / 4, 1e-4);
  EXPECT_NEAR(t.roll, 0, 1e-4);
  yscale = old_scale;
  land.generate_land();
}

class tank_list_test : public ::testing::Test {
 protected:
  // A fixed seed makes the shuffle and the placements the same on every run.
  void SetUp() override { set_rand_state(12345); }
  void TearDown() override {
    // First the real allocator, since a test may have left one that fails; then the list is
    // emptied, which tank_at's check without tanks relies on.
    tank_alloc = std::malloc;
    tank_list.alloc_tanks(0);
  }
};

TEST_F(tank_list_test, alloc_names_every_tank_and_starts_at_the_first) {
  // A leftover index that would be valid for four tanks, so only a real reset brings it to 0.
  tank_list.current = 3;
  ASSERT_EQ(tank_list.alloc_tanks(4), 1);
  EXPECT_EQ(tank_list.count, 4);
  EXPECT_EQ(tank_list.current, 0);
  for (int i = 0; i < 4; i++) {
    EXPECT_STREQ(tank_list.tanks[i].name, "yabba");
    EXPECT_EQ(tank_list.tanks[i].ammo[0], -1);
  }
}

TEST_F(tank_list_test, alloc_without_memory_leaves_no_tanks) {
  // Tanks exist before the failure, so the checks below also show that the old array is given up
  // and not kept with a stale count.
  ASSERT_EQ(tank_list.alloc_tanks(3), 1);
  tank_alloc = [](size_t) -> void* { return nullptr; };
  EXPECT_EQ(tank_list.alloc_tanks(5), -1);
  EXPECT_EQ(tank_list.count, 0);
  EXPECT_EQ(tank_list.tanks, nullptr);
  EXPECT_EQ(tank_list.current_tank(), nullptr);
  EXPECT_NE(console_text().find("Failed getting memory for tanks"), std::string::npos);
}

TEST_F(tank_list_test, tank_at_finds_other_tanks_only) {
  EXPECT_EQ(tank_list.tank_at(0), -1);  // no tanks at all
  ASSERT_EQ(tank_list.alloc_tanks(3), 1);
  tank_list.tanks[0].x = tank_list.tanks[0].z = 40 * FIXED_ONE + 0x8000;
  // The largest fraction still belongs to cell 50: positions are cut down to the cell, not
  // rounded.
  tank_list.tanks[1].x = 50 * FIXED_ONE + 0xffff;
  tank_list.tanks[1].z = 60 * FIXED_ONE;
  tank_list.tanks[2].x = tank_list.tanks[2].z = 40 * FIXED_ONE;
  // A cell is row * 256 + column, with z giving the row. The next line swaps the two and must find
  // nothing.
  EXPECT_EQ(tank_list.tank_at(60 * 256 + 50), 1);
  EXPECT_EQ(tank_list.tank_at(50 * 256 + 60), -1);
  EXPECT_EQ(tank_list.tank_at(40 * 256 + 40), 2);  // tank 0 is the current one
  // Tanks 0 and 2 share cell (40, 40). The current tank is passed over, so changing it changes
  // which of them is found.
  tank_list.current = 2;
  EXPECT_EQ(tank_list.tank_at(40 * 256 + 40), 0);
}

TEST_F(tank_list_test, shuffle_moves_whole_records) {
  ASSERT_EQ(tank_list.alloc_tanks(10), 1);
  for (int i = 0; i < 10; i++) {
    // Team, kills and name all carry the original index, so a swap that moved only part of a
    // record would leave them disagreeing.
    tank_list.tanks[i].team = i;
    tank_list.tanks[i].kills = 100 + i;
    tank_set_name(tank_list.tanks[i], ("T" + std::to_string(i)).c_str());
  }
  tank_list.shuffle_tanks();
  std::set<int> teams_seen;
  bool moved = false;
  for (int i = 0; i < 10; i++) {
    const tank_type& t = tank_list.tanks[i];
    EXPECT_EQ(t.kills, 100 + t.team);
    EXPECT_EQ(std::string(t.name), "T" + std::to_string(t.team));
    // Ten different teams among ten tanks mean that none was lost or doubled.
    teams_seen.insert(t.team);
    moved |= t.team != i;
  }
  EXPECT_EQ(teams_seen.size(), 10u);
  EXPECT_TRUE(moved);
}

TEST_F(tank_list_test, reset_repairs_every_tank_and_starts_at_the_first) {
  ASSERT_EQ(tank_list.alloc_tanks(3), 1);
  for (int i = 0; i < 3; i++) tank_list.tanks[i].health = 0;
  // Fuel is kept through a round reset, so 7 must come out again while health goes back to 100.
  tank_list.tanks[2].fuel = 7;
  tank_list.current = 2;
  tank_list.reset_tanks();
  EXPECT_EQ(tank_list.current, 0);
  for (int i = 0; i < 3; i++) EXPECT_EQ(tank_list.tanks[i].health, 100);
  EXPECT_EQ(tank_list.tanks[2].fuel, 7);
}

// Every tank stands on a grid spot at least 16 cells from the edges, on a
// levelled pad, facing a heading in [0, 6.28); returns the spots used.
std::set<std::pair<int, int>> check_placement() {
  std::set<std::pair<int, int>> spots;
  for (int i = 0; i < tank_list.count; i++) {
    const tank_type& t = tank_list.tanks[i];
    EXPECT_EQ(t.x % (16 * FIXED_ONE), 0) << i;
    EXPECT_EQ(t.z % (16 * FIXED_ONE), 0) << i;
    // b is the column and a the row on a grid of 16 cells; x at 48 cells gives b = 3. Both run
    // from 1 to 14, which makes 14 * 14 = 196 spots.
    const int b = t.x / (16 * FIXED_ONE), a = t.z / (16 * FIXED_ONE);
    EXPECT_TRUE(b >= 1 && b <= 14 && a >= 1 && a <= 14) << i;
    EXPECT_GE(t.heading, 0.0f);
    EXPECT_LT(t.heading, 6.28f);
    EXPECT_EQ(t.elevation, 0);
    spots.insert({a, b});
  }
  // Checked after all are placed: a later pad never spoils an earlier one.
  for (const auto& [a, b] : spots) {
    // The cell in the middle of the pad; row 2 and column 3 of the grid give 32 * 256 + 48 = 8240.
    // The footprint offsets are added to this index.
    const int cell = 16 * a * 256 + 16 * b;
    for (int32_t off : footprint_offsets) {
      EXPECT_EQ(land.height[cell + off], land.height[cell]) << a << "," << b;
      EXPECT_EQ(land.texture[cell + off], TILE_PAD);
    }
  }
  return spots;
}

TEST_F(tank_list_test, placement_puts_tanks_on_separate_spots) {
  for (int n : {1, 10, 127}) {
    // New land for each size, or pads left by the smaller run could pass for pads of this one.
    land.generate_land();
    ASSERT_EQ(tank_list.alloc_tanks(n), 1);
    tank_list.place_tanks();
    // The set drops repeated spots, so a size of n means that no two tanks share one.
    EXPECT_EQ(check_placement().size(), static_cast<size_t>(n)) << n;
  }
}

TEST_F(tank_list_test, placement_shares_a_spot_once_all_are_taken) {
  // More tanks than the 196 spots: the search gives up and shares one.
  ASSERT_EQ(tank_list.alloc_tanks(200), 1);
  tank_list.place_tanks();
  // Exactly 196 of 200: no spot stays empty, and only the surplus tanks share.
  EXPECT_EQ(check_placement().size(), 196u);
}

// A new game takes the generator in a fixed order: the landscape, then the
// shuffle, then per tank its spot (column first) and its heading.
TEST_F(tank_list_test, new_game_draws_land_then_order_then_spots) {
  set_rand_state(4242);
  new_game(3);
  // The generator's state after the whole start, compared at the end with the state after the
  // replay below.
  const uint64_t after = rand_state();

  set_rand_state(4242);
  { land_type scratch; }  // builds a landscape from the same draws
  bool taken[3] = {};
  for (int slot = 0; slot < 3; slot++) {
    int from;
    // A number already taken is drawn again, and these repeats count too: draws 1, 1, 2 fill just
    // two slots. The order itself is not checked here, only how many draws it costs.
    do from = game_rand() % 3;
    while (taken[from]);
    taken[from] = true;
  }
  bool used[16][16] = {};
  for (int i = 0; i < 3; i++) {
    // The column has to be drawn before the row, and a taken spot costs both draws again. Swapping
    // the two would mirror every expected place.
    int b = 1 + game_rand() % 14, a = 1 + game_rand() % 14;
    while (used[a][b]) b = 1 + game_rand() % 14, a = 1 + game_rand() % 14;
    used[a][b] = true;
    const tank_type& t = tank_list.tanks[i];
    EXPECT_EQ(t.x, 16 * b * FIXED_ONE) << i;
    EXPECT_EQ(t.z, 16 * a * FIXED_ONE) << i;
    // The heading's draw happens inside this check and is part of the replay: without it all later
    // draws would be off by one. The range is 0 to 6.279 in steps of a thousandth.
    EXPECT_FLOAT_EQ(t.heading, static_cast<float>(game_rand() % 6280) / 1000.0f) << i;
    EXPECT_EQ(land.texture[16 * a * 256 + 16 * b], TILE_PAD) << "levelled on the new landscape";
  }
  // Equal states mean that the replay made the same draws as new_game, with none missing or left
  // over.
  EXPECT_EQ(rand_state(), after);
  EXPECT_EQ(tank_list.current, 0);
}

TEST_F(tank_list_test, placed_tank_is_tilted_to_the_ground) {
  const int32_t old_scale = yscale;
  yscale = 5;
  // Ground that rises everywhere by one step per row, so the spot's choice cannot put the tank on
  // land that was level to begin with.
  slope_land(1, 0);
  ASSERT_EQ(tank_list.alloc_tanks(1), 1);
  tank_list.place_tanks();
  const tank_type& t = tank_list.tanks[0];
  // A copy is tilted again on the ground as placement left it. The same input gives the same
  // floats, so the comparison can be exact; a tilt worked out before the pad was levelled could
  // differ.
  tank_type again = t;
  tank_tilt(again);
  EXPECT_EQ(t.pitch, again.pitch);
  EXPECT_EQ(t.roll, again.roll);
  yscale = old_scale;
}

}  // namespace
