/*
 * Checks the weapons that run along the ground or burn from the barrel, together with the
 * countdown they show. A test launches a weapon from tank 0, steps the global object list until
 * the weapon has gone, and then reads what it left behind: damage pending on tanks, changed
 * heights and textures, messages, and objects still listed. Damage is only collected while the
 * list runs and is applied by settle_damage afterwards. Fuses grow with the global speed, so
 * several tests run at 1 and at 3.5, or at a tiny value where a fuse shrinks below one frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "render/hud.h"
#include "support/sound_ear.h"
#include "tanks/turn_state.h"
#include "weapons/airborne.h"
#include "weapons/behaviour.h"
#include "weapons/explosion.h"
#include "weapons/ground.h"
#include "weapons/launch.h"
#include "weapons/shell.h"
#include "world_fixture.h"

namespace {
using tf_test::cells;

class ground_test : public tf_test::world_test {
 protected:
  // The base set-up has to run first, as the tanks changed here belong to its world. The global
  // hud is emptied so that messages from an earlier test are not counted.
  void SetUp() override {
    world_test::SetUp();
    hud = hud_type();
    hud.msg_count = 0;
    tank(0).heading = 0;  // facing +z
    for (int i = 0; i < 3; i++) tank(i).health = 100;
  }
  std::string hud_line(int i) const {
    std::string s;
    // The top bit of a stored character is not part of its code, so it is masked off before
    // comparing.
    for (uint8_t c : hud.msg_text[i]) s += static_cast<char>(c & 0x7F);
    // On a line of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, which gives an
    // empty string.
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
};

TEST_F(ground_test, the_countdown_shows_whole_seconds_and_never_less_than_one) {
  struct countdown_case {
    int32_t timer;
    float speed;
    int32_t shown;
  } cases[] = {{100, 1, 6}, {99, 1, 5}, {20, 1, 2}, {19, 1, 1}, {0, 1, 1},
               {-45, 1, 1}, {350, 3.5f, 5}, {39, 3.5f, 1}, {INT32_MAX, 0.0001f, INT32_MAX}};
  // The number shown is timer / 20 in whole numbers, divided by speed, cut off, plus 1. For 350 at
  // speed 3.5 that is 17 / 3.5 = 4.86, so 5, where a floating division throughout would give 6. A
  // timer of -45 is held at 1, and the huge quotient of the last row stops at INT32_MAX.
  for (const countdown_case& c : cases) {
    SCOPED_TRACE(c.timer);
    speed = c.speed;
    show_countdown(c.timer);
    EXPECT_EQ(hud.countdown, c.shown);
    EXPECT_EQ(hud.countdown_highlight, 1);
  }
  hide_countdown();
  EXPECT_EQ(hud.countdown, 0);
  EXPECT_EQ(hud.countdown_highlight, 0);
}

TEST_F(ground_test, a_bovine_goes_off_after_its_fuse_wherever_it_walked_mooing_once_near_the_end) {
  tf_test::sound_ear ear;
  ear.install();
  for (float s : {1.0f, 3.5f}) {
    SCOPED_TRACE(s);
    speed = s;
    object_list.list_clear();
    // heard() hands over the sounds since its previous call, so this throws away what the last
    // round left.
    ear.heard();
    launch_weapon(tank(0), WEAPON_BOVINE, 0.5f);
    bovine* cow = all_of<bovine>()[0];
    EXPECT_FLOAT_EQ(cow->walk, 1.5f);
    // Each sound by the fuse left when it was heard.
    std::vector<int> moos, tick1, tick2;
    auto listen = [&](int32_t timer) {
      for (int id : ear.heard()) {
        if (id == SAMPLE_MOO1) moos.push_back(timer);
        if (id == SAMPLE_TICK1) tick1.push_back(timer);
        if (id == SAMPLE_TICK2) tick2.push_back(timer);
      }
    };
    listen(-1);
    ASSERT_EQ(moos, std::vector<int>{-1}) << "a moo as it is made";
    moos.clear();
    const int fuse = speed_frames(100);
    int frame = 0;
    while (!all_of<bovine>().empty() && frame < 1000) {
      // Read before the step, because the update that ends the fuse deletes the cow. The display
      // is compared with timer - 1, since the step counts down before it shows the time.
      const int32_t timer = cow->timer;
      object_list.update_all();
      listen(timer);
      frame++;
      if (!all_of<bovine>().empty()) {
        EXPECT_EQ(hud.countdown, static_cast<int32_t>((timer - 1) / 20 / s) + 1);
      }
    }
    // The timer takes the values from the full fuse down to 1, one per update: 100 frames at speed
    // 1 and 350 at 3.5.
    EXPECT_EQ(frame, fuse);
    EXPECT_EQ(hud.countdown, 0);
    ASSERT_EQ(moos.size(), 1u);
    EXPECT_EQ(moos[0], static_cast<int>(10 * s)) << "once, as its last ten frames begin";
    if (s == 1.0f) {
      // The two ticks take turns every five frames, and at 10 the moo sounds in place of a tick.
      // Below 20 only the second tick is left.
      EXPECT_EQ(tick1, (std::vector<int>{100, 90, 80, 70, 60, 50, 40, 30, 20}));
      EXPECT_EQ(tick2, (std::vector<int>{95, 85, 75, 65, 55, 45, 35, 25, 15, 5}));
    } else {
      // At 3.5 the periods are trunc(35) = 35 and trunc(17.5) = 17. 350 is a multiple of 35, and
      // the first multiple of 17 below it is 340.
      EXPECT_EQ(tick1.front(), 350);
      EXPECT_EQ(tick2.front(), 340) << "every trunc(5 speed) frames";
    }
    const auto booms = all_of<explosion>();
    ASSERT_FALSE(booms.empty());
    EXPECT_EQ(booms[0]->size, 15);
    EXPECT_GT(booms[0]->z, tank(0).z + cells(40)) << "it walked on before it blew";
  }
  ear.remove();
}

TEST_F(ground_test, a_bovine_speeds_up_downhill_and_is_slowed_by_what_it_runs_into) {
  // The land drops one height step per row towards +z, the way tank 0 faces.
  for (int row = 0; row < LAND_SIZE; row++)
    for (int col = 0; col < LAND_SIZE; col++) height_at(col, row) = static_cast<uint8_t>(std::max(0, 250 - row));
  // Power 0.5 gave a walk of 1.5 above, so 0.1 starts at about 0.3, the value it has to exceed
  // after five frames.
  auto* cow = new bovine(tank(0), 0.1f);
  object_list.list_add(cow);
  for (int f = 0; f < 5; f++) object_list.update_all();
  EXPECT_GT(cow->walk, 0.3f) << "downhill it walks faster";
  EXPECT_LT(cow->pitch, 0) << "nose down";

  std::memset(land.height, tf_test::GROUND, LAND_CELLS);
  object_list.list_clear();
  cow = new bovine(tank(0), 1.0f);
  // Six cells ahead of the tank at row 128, within reach of a cow that starts at about 3 cells per
  // frame.
  object_at(60, 134) = OBJ_TREE;
  object_list.list_add(cow);
  float before = cow->walk;
  int halvings = 0;
  for (int f = 0; f < 5; f++) {
    object_list.update_all();
    // A fall of more than 0.1 in one frame is taken as a collision, so that small changes of speed
    // are not counted. One halving of 3.0 leaves 1.5, under the 1.6 checked below.
    halvings += cow->walk < before - 0.1f;
    before = cow->walk;
  }
  EXPECT_GE(halvings, 1);
  EXPECT_LT(cow->walk, 1.6f);
}

TEST_F(ground_test, a_mole_digs_a_trail_of_pits_and_goes_off_at_the_field_limit) {
  launch_weapon(tank(0), WEAPON_MOLES, 1.0f);
  const mole* m = all_of<mole>()[0];
  EXPECT_FLOAT_EQ(m->dig_speed, 3.0f);
  int frames = 0;
  while (!all_of<mole>().empty() && frames < 200) {
    // Kept from before the step, since on the last frame the mole is deleted and m can no longer
    // be read.
    const fixed z = m->z;
    object_list.update_all();
    frames++;
    if (all_of<mole>().empty()) {
      EXPECT_EQ(z, cells(253)) << "it went off at the limit";
    } else {
      EXPECT_LE(m->z, cells(253));
    }
  }
  // 125 cells to the limit at 3 a frame, then one more frame.
  EXPECT_EQ(frames, 43);
  // A pit every two frames (six cells) behind it, each 7 height steps deep.
  int pits = 0;
  // The 110 rows counted hold about 18 pits at one per six cells; the range of 17 to 19 allows for
  // where the first one falls.
  for (int row = 130; row < 240; row++) pits += height_at(60, row) == tf_test::GROUND - 7;
  EXPECT_GE(pits, 17);
  EXPECT_LE(pits, 19);
  EXPECT_EQ(texture_at(60, 200), TILE_SCORCHED);
  EXPECT_EQ(texture_at(70, 200), TILE_GROUND) << "only along its way";
}

TEST_F(ground_test, a_mole_that_meets_a_tank_goes_off_next_frame) {
  // The tank stands 12 cells straight ahead, well short of the field limit, so only the meeting
  // can end the mole this early.
  place(1, 60, 140);
  launch_weapon(tank(0), WEAPON_MOLES, 0.5f);
  EXPECT_LT(run_while<mole>(), 10);
  EXPECT_GT(tank(1).pending_damage, 20);
}

TEST_F(ground_test, a_fiesta_drives_fast_turns_at_the_limit_fires_and_jumps_before_it_blows) {
  tank(0).mexican = 1;
  // Starting 13 cells short of the limit makes the car reach it early in its fuse. Power 0 shows
  // that the lowest drive still applies.
  place(0, 60, 240);
  launch_weapon(tank(0), WEAPON_FIESTAS, 0.0f);
  fiesta* car = all_of<fiesta>()[0];
  std::set<std::string> said;
  bool turned = false;
  int frames = 0, jumped_at = -1;
  fixed top = 0;
  while (!all_of<fiesta>().empty() && frames < 400) {
    object_list.update_all();
    frames++;
    // The car is deleted in the update that blows it up, so its fields must not be read after
    // that.
    if (all_of<fiesta>().empty()) break;
    EXPECT_GE(car->drive, FIESTA_MIN_DRIVE);
    EXPECT_LE(car->z, cells(253));
    // A cosine below -0.9 means it now faces almost straight to -z, having started towards +z.
    turned = turned || std::cos(car->heading) < -0.9;
    if (car->jump != 0 && jumped_at < 0) jumped_at = frames;
    top = std::max(top, car->jump);
    EXPECT_GE(hud.countdown, 1);
  }
  for (int i = 0; i < hud.msg_count; i++) said.insert(hud_line(i));
  EXPECT_TRUE(turned) << "turned round at the field's limit";
  EXPECT_EQ(jumped_at, 100) << "the jump at the end of the fuse";
  EXPECT_GT(top, cells(10)) << "a jump of some cells";
  EXPECT_EQ(frames, 100 + 51) << "it blows where it lands";
  for (const std::string& s : said)
    EXPECT_TRUE(s == "Cannon" || s == "Cluster Bomb" || s == "Mirv Cluster" || s == "JAFFA!!!") << s;
  EXPECT_GE(said.size(), 2u);
  EXPECT_EQ(hud.countdown, 0);
  // What is left: the fireball (not followed), the hat and ten puffs.
  int hats = 0;
  // The hat takes over the camera and the fireball does not, so the two follow flags have to
  // differ.
  for (const debris* d : all_of<debris>()) hats += d->model == OBJ_SOMBRER2 && d->follow == 1;
  EXPECT_EQ(hats, 1);
  EXPECT_GE(all_of<smoke_puff>().size(), 10u);
  int blows = 0;
  for (const explosion* e : all_of<explosion>()) blows += e->size == 20 && e->follow == 0;
  EXPECT_EQ(blows, 1);
}

TEST_F(ground_test, a_fiesta_shoots_every_five_frames_and_waits_for_room_in_a_full_list) {
  struct stub : weapon_type {
    void aim_camera() override {}
    int update() override { return 1; }
  };
  auto* car = new fiesta(tank(0), 0.5f);
  car->follow = 0;
  object_list.list_add(car);
  int shots = 0;
  for (int f = 0; f < 20; f++) {
    const int32_t before = hud.msg_count;
    object_list.update_all();
    // A shot announces itself with a message, so a rise of the count in a frame marks a shot.
    // Twenty frames at one per five make 4.
    shots += hud.msg_count > before;
  }
  EXPECT_EQ(shots, 4);
  // Fill the list with objects that carry damage: no shot leaves, and none
  // is lost, until there is room again.
  object_list.list_clear();
  car = new fiesta(tank(0), 0.5f);
  // One frame short of the five, so the shot falls due on the first update with the list already
  // full.
  car->fire_timer = 4.0f;
  object_list.list_add(car);
  while (object_list.count < MAX_OBJECTS) object_list.list_add(new stub);
  hud.msg_count = 0;
  for (int f = 0; f < 10; f++) object_list.update_all();
  EXPECT_EQ(hud.msg_count, 0);
  // The timer keeps its value while it waits. Had it been reset at the failed attempt, freeing a
  // slot would not bring a shot on the next update.
  EXPECT_GT(car->fire_timer, 4.0f);
  object_list.list_remove(object_list.count - 1);
  object_list.update_all();
  EXPECT_EQ(hud.msg_count, 1) << "the held-back shot leaves at once";
  // The shot took the one slot that was freed.
  EXPECT_EQ(object_list.count, MAX_OBJECTS);
}

TEST_F(ground_test, the_gas_tank_goes_off_in_the_shooter_after_its_fuse_and_he_dies_for_the_cause) {
  for (float s : {1.0f, 3.5f}) {
    SCOPED_TRACE(s);
    speed = s;
    object_list.list_clear();
    tank(0).health = 100;
    tank(0).pending_damage = 0;
    tank(1).pending_damage = 0;
    place(1, 80, 128);
    hud.msg_count = 0;
    launch_weapon(tank(0), WEAPON_RAG, 1.0f);
    ASSERT_EQ(all_of<rag>().size(), 1u);
    EXPECT_EQ(all_of<rag>()[0]->follow, 1);
    // The fuse of 40 frames stretches with speed, to 140 at 3.5.
    EXPECT_EQ(run_while<rag>(), speed_frames(40));
    EXPECT_GE(tank(0).pending_damage, 450) << "centred on the shooter";
    EXPECT_GT(tank(1).pending_damage, 100) << "20 cells away";
    EXPECT_EQ(all_of<smoke_puff>().size(), 10u);
    for (const smoke_puff* p : all_of<smoke_puff>()) EXPECT_EQ(p->follow, 1);
    EXPECT_EQ(hud.countdown, 0);
  }
  // The turn's settlement reports it.
  hud.msg_count = 0;
  object_list.list_clear();
  while (settle_damage() == 1) object_list.list_clear();
  bool cause = false;
  for (int i = 0; i < hud.msg_count; i++) cause = cause || hud_line(i) == std::string(tank(0).name) + " died for the cause";
  EXPECT_TRUE(cause);
}

// Emits as the firing sequence does: every frame the key is held, then the
// power grows by a 64th.
template <typename Emit>
void hold_fire(tank_type& t, int frames, Emit emit) {
  t.power = 0;
  // The emitters compare the power with these counts to see what is still owed, so both go back to
  // 0 with the power.
  t.flame_emitted = t.laser_emitted = 0;
  for (int f = 0; f < frames && t.power < 1; f++) {
    emit(t);
    t.power += 1.0f / 64 / speed;
  }
}

TEST_F(ground_test, the_held_weapons_emit_one_puff_or_pair_per_ten_of_power) {
  struct emit_case {
    bool lasers;
    int frames;
    // At speed 1 a puff, or a pair of segments, leaves every second frame. Ten frames make 5 puffs
    // or 10 segments; the 64 frames of full power make 32 puffs, but just 31 pairs fit.
    size_t made;
  } cases[] = {{false, 10, 5}, {false, 200, 32}, {true, 10, 10}, {true, 200, 62}};
  for (const emit_case& c : cases) {
    SCOPED_TRACE(c.frames);
    object_list.list_clear();
    if (c.lasers)
      hold_fire(tank(0), c.frames, emit_lasers);
    else
      hold_fire(tank(0), c.frames, emit_flames);
    const size_t made = c.lasers ? all_of<laser_beam>().size() : all_of<flame_puff>().size();
    // A full-power beam wants 64 segments; the list holds 63, and a pair
    // leaves whole or waits.
    EXPECT_EQ(made, c.made);
  }
}

TEST_F(ground_test, flames_and_lasers_burn_through_an_active_shield_without_digging) {
  struct burn_case {
    bool lasers;
  } cases[] = {{false}, {true}};
  for (const burn_case& c : cases) {
    SCOPED_TRACE(c.lasers);
    object_list.list_clear();
    // The scorch marks of the first round are wiped, or they would satisfy the check of the
    // second.
    std::memset(land.texture, TILE_GROUND, LAND_CELLS);
    place(1, 60, 140);
    tank(1).shield = SHIELD_ACTIVE;
    tank(1).pending_damage = 0;
    tank(0).elevation = 0.12f;  // a little down, at the tank's height
    if (c.lasers)
      hold_fire(tank(0), 20, emit_lasers);
    else
      hold_fire(tank(0), 20, emit_flames);
    run_list();
    EXPECT_GT(tank(1).pending_damage, 10) << "the shield does not stop them";
    EXPECT_EQ(tank(1).guard_hit_count, 0);
    int dug = 0, scorched = 0;
    for (int i = 0; i < LAND_CELLS; i++) {
      // The heights are compared over the whole field, so a single lowered cell anywhere fails the
      // test.
      dug += land.height[i] != tf_test::GROUND;
      scorched += land.texture[i] == TILE_SCORCHED;
    }
    EXPECT_EQ(dug, 0);
    EXPECT_GT(scorched, 0);
  }
}

TEST_F(ground_test, flames_stop_at_a_hill_and_never_burn_the_tank_behind_it) {
  struct hill_case {
    bool hill;
    bool burnt;
  } cases[] = {{false, true}, {true, false}};
  // The round without the hill shows that the flames do reach a tank 14 cells away, so no damage
  // in the other round has to come from the hill.
  for (const hill_case& c : cases) {
    SCOPED_TRACE(c.hill);
    object_list.list_clear();
    std::memset(land.height, tf_test::GROUND, LAND_CELLS);
    if (c.hill)
      for (int row = 133; row <= 135; row++)
        for (int col = 50; col <= 70; col++) height_at(col, row) = 70;
    place(1, 60, 142);
    tank(1).pending_damage = 0;
    tank(0).elevation = 0.12f;
    hold_fire(tank(0), 64, emit_flames);
    for (int f = 0; f < 100 && !object_list.empty(); f++) {
      object_list.update_all();
      // Looked at after each frame, because a puff that slipped into the slope for one step would
      // leave no trace at the end.
      for (const flame_puff* p : all_of<flame_puff>())
        EXPECT_GE(p->y, land.ground_height(p->x, p->z)) << "never inside the ground";
    }
    EXPECT_EQ(tank(1).pending_damage > 0, c.burnt);
  }
}

TEST_F(ground_test, a_laser_segment_ends_at_the_ground_and_bounces_off_walls_when_they_bounce) {
  tank(0).elevation = 0.2f;  // down at the ground ahead
  // Two frames at speed 1 emit one pair.
  hold_fire(tank(0), 2, emit_lasers);
  ASSERT_EQ(all_of<laser_beam>().size(), 2u);
  EXPECT_LT(run_list(), 30) << "they stop where they meet the ground";

  settings.walls_bounce = 1;
  auto* b = new laser_beam;
  b->x = cells(255);
  b->z = cells(20);
  b->y = ground() + cells(10);
  b->vx = cells(2);
  // Given to match the speed along +x, so the sign change after the turn can be compared exactly.
  b->heading = std::atan2(-2.0f, 0.0f);
  object_list.list_add(b);
  for (int f = 0; f < 3; f++) object_list.update_all();
  ASSERT_EQ(all_of<laser_beam>().size(), 1u);
  EXPECT_LT(b->vx, 0) << "turned back at the edge";
  EXPECT_FLOAT_EQ(b->heading, std::atan2(2.0f, 0.0f));
  // With the three frames above that is a life of 200 frames. At 2 cells per frame it covers 400
  // cells, more than the field is wide, so it has to turn at the far side as well.
  EXPECT_EQ(run_list(), 197) << "and ends with its life";
}

TEST_F(ground_test, every_timed_weapon_still_ends_at_a_tiny_speed) {
  // A fuse of 100 frames scales to 0.1 here, so a weapon that waits for a frame count must cope
  // with one that starts at or below zero.
  speed = 0.001f;
  tank(0).pods = POD_MISSLE | POD_LASER;
  for (int id : {WEAPON_BOVINE, WEAPON_MOLES, WEAPON_DABOMBS, WEAPON_FIESTAS, WEAPON_RAG, WEAPON_JAFFA,
                 WEAPON_CLUSTERS, WEAPON_SUPER_AIR, WEAPON_MISSLES}) {
    SCOPED_TRACE(id);
    object_list.list_clear();
    launch_weapon(tank(0), id, 0.5f);
    // run_list gives up after 3000 frames, so reaching that number means something never ended.
    EXPECT_LT(run_list(3000), 3000);
    EXPECT_GE(hud.countdown, 0);
  }
}
}  // namespace

namespace {
// Fills a slot and stays there, since its update never reports an end.
struct stub : weapon_type {
  void aim_camera() override {}
  int update() override { return 1; }
};

TEST_F(ground_test, a_bomb_that_finds_no_room_goes_off_on_the_ground_below_where_it_was_made) {
  while (object_list.count < MAX_OBJECTS) object_list.list_add(new stub);
  place(1, 100, 100);
  auto* s = new shell;
  s->x = cells(100);
  s->z = cells(101);
  s->y = ground() + cells(30);
  // spawn_bomb takes the shell over. With the list full it does not survive the call, so s must
  // not be used afterwards.
  spawn_bomb(s);
  EXPECT_EQ(object_list.count, MAX_OBJECTS);
  // The tank is one cell from the point below the shell, so the damage shows that the blast was
  // brought down from 30 height steps up.
  EXPECT_GT(tank(1).pending_damage, 30) << "its blast and damage are not lost";
  EXPECT_EQ(height_at(100, 101), tf_test::GROUND - 12);
}
}  // namespace
