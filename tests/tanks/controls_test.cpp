/*
 * Drives a tank by setting entries of key_down and calling tank_controls once per game frame, then
 * checks its motion, aim, camera, shots and sounds. The fixture puts one tank in a small world
 * with known key bindings, and hold and idle step the frames, so expected values are per-frame
 * rates times a frame count. Keys bound to console commands act through the global console, which
 * the tests share. The sound tests add a virtual card and read back the mix it would play.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "console/commands.h"
#include "platform/platform.h"
#include "render/hud.h"
#include "sound/driver.h"
#include "sound/sound.h"
#include "support/run_game.h"
#include "support/sound_ear.h"
#include "tanks/controls.h"
#include "tanks/turn_state.h"
#include "weapons/explosion.h"
#include "weapons/shell.h"
#include "weapons/world_fixture.h"

namespace {
using tf_test::cells;

// These codes index key_down directly. SetUp binds them to actions, except K_HOME and K_PGUP,
// which the camera test presses without a binding made here.
constexpr uint8_t K_UP = 72, K_DOWN = 80, K_LEFT = 75, K_RIGHT = 77, K_FORWARD = 30, K_BACKWARD = 44, K_FIRE = 57,
                  K_WEAP = 15, K_VIEW = 47, K_HOME = 71, K_PGUP = 73;
constexpr int RIGHT_SHIFT = 0x36;

// The shooter of the small world, bound keys, controls on, the global
// console running the commands the keys send.
class controls_test : public tf_test::world_test {
 protected:
  void SetUp() override {
    world_test::SetUp();
    static bool registered = false;
    // The console is global and outlives each test, so the commands are registered just once per
    // process.
    if (!registered) register_commands(&console);
    registered = true;
    std::fill(std::begin(key_down), std::end(key_down), 0);
    const std::pair<int, uint8_t> binds[] = {{KEY_UP, K_UP},           {KEY_DOWN, K_DOWN}, {KEY_LEFT, K_LEFT},
                                             {KEY_RIGHT, K_RIGHT},     {KEY_FORWARD, K_FORWARD},
                                             {KEY_BACKWARD, K_BACKWARD}, {KEY_FIRE, K_FIRE}, {KEY_WEAP_SEL, K_WEAP},
                                             {KEY_VIEW, K_VIEW}};
    for (auto [action, code] : binds) settings.key_bindings[action] = code;
    // A shot switches controls_on off and changes the timer, so the whole turn state is reset
    // before the controls are enabled.
    turn_state = turn_state_type{};
    turn_state.controls_on = 1;
    hud.msg_count = 0;
    t().heading = 0;  // facing +z, open ground ahead
  }
  void TearDown() override {
    std::fill(std::begin(key_down), std::end(key_down), 0);
    stop_tank_sounds();
    world_test::TearDown();
  }
  tank_type& t() { return tank(0); }
  // `frames` frames of the controls with `keys` held.
  void hold(std::initializer_list<uint8_t> keys, int frames) {
    // Keys are released after the last frame, so the controls see the release only on the next
    // call. A test that wants a shot from a short press therefore needs an idle frame after hold.
    for (uint8_t k : keys) key_down[k] = 1;
    for (int n = 0; n < frames; n++) tank_controls(t());
    for (uint8_t k : keys) key_down[k] = 0;
  }
  void idle(int frames) { hold({}, frames); }
  static std::string hud_line(int i) {
    std::string s;
    for (uint8_t c : hud.msg_text[i]) s += static_cast<char>(c & 0x7F);
    // With nothing but blanks, find_last_not_of gives npos, and adding 1 wraps to 0, so the whole
    // string is erased.
    return s.erase(s.find_last_not_of(' ') + 1);
  }
};

TEST_F(controls_test, engines_accelerate_to_their_top_speed_and_burn_fuel) {
  // frames is how long each engine takes to reach its top speed. Engine 255 has all the low bits
  // set and performs like the turbo.
  struct engine_case {
    int32_t engine;
    int frames;
    float top;
  } cases[] = {{ENGINE_STANDARD, 20, 0.5f}, {ENGINE_MULE, 10, 0.75f}, {ENGINE_TURBO, 10, 1.5f}, {255, 10, 1.5f}};
  for (const engine_case& c : cases) {
    SCOPED_TRACE(c.engine);
    place(0, 60, 20);
    t().engine = c.engine;
    t().drive_speed = 0;
    t().fuel = 50;
    for (int n = 0; n < c.frames + 5; n++) {
      hold({K_FORWARD}, 1);
      ASSERT_LE(t().drive_speed, c.top) << "never above the top speed";
    }
    EXPECT_EQ(t().drive_speed, c.top);
    EXPECT_NEAR(t().fuel, 50 - 0.1 * (c.frames + 5), 1e-3);
    // The five extra frames at top speed alone cover top * 5 cells, so the distance gained while
    // accelerating makes this strictly greater.
    EXPECT_GT(t().z, cells(20 + c.top * 5));
    hold({K_BACKWARD}, 200);
    // Reverse has the same top speed as forward.
    EXPECT_EQ(t().drive_speed, -c.top);
  }
  // Standard: 20 frames to 0.5, 2.0 fuel.
  place(0, 60, 20);
  t().engine = ENGINE_STANDARD;
  t().drive_speed = 0;
  t().fuel = 50;
  hold({K_FORWARD}, 19);
  EXPECT_LT(t().drive_speed, 0.5f);
  hold({K_FORWARD}, 1);
  EXPECT_EQ(t().drive_speed, 0.5f);
  EXPECT_NEAR(t().fuel, 48.0f, 1e-4);
}

TEST_F(controls_test, friction_stops_a_coasting_tank_and_an_empty_tank_can_still_aim) {
  place(0, 60, 20);
  t().drive_speed = 0.5f;
  idle(8);
  EXPECT_GT(t().drive_speed, 0);
  idle(2);
  EXPECT_EQ(t().drive_speed, 0);

  t().fuel = 0.25f;
  t().drive_speed = 0.3f;
  // At 0.1 a frame, three frames take 0.25 to about -0.05: the fuel may end slightly below zero,
  // so tests for an empty tank must not compare with exactly 0.
  hold({K_FORWARD}, 3);
  EXPECT_LE(t().fuel, 0);
  const float reached = t().drive_speed;
  hold({K_FORWARD}, 1);
  EXPECT_LT(t().drive_speed, reached) << "dry: it coasts down";
  hold({K_FORWARD}, 20);
  EXPECT_EQ(t().drive_speed, 0);
  // Turning and aiming use no fuel. A positive heading change is to the left, and a negative
  // elevation is up.
  hold({K_LEFT, K_UP}, 3);
  EXPECT_GT(t().heading, 0);
  EXPECT_LT(t().elevation, 0);
}

// Speed decides the outcome: the standard engine tops out at 0.5, the turbo at 1.5. Sixty frames
// are enough to pass the tree at either speed, since the standard engine's 40 frames at full speed
// alone cover 20 cells from 20.5, so stopping short is the tree's doing.
TEST_F(controls_test, trees_stop_a_slow_tank_and_fall_before_a_fast_one) {
  struct tree_case {
    int32_t engine;
    bool knocked;
  } cases[] = {{ENGINE_STANDARD, false}, {ENGINE_TURBO, true}};
  for (const tree_case& c : cases) {
    SCOPED_TRACE(c.engine);
    object_list.list_clear();
    place(0, 60.5, 20.5);
    object_at(61, 40) = OBJ_TREE | OBJECT_STANDING;
    t().engine = c.engine;
    t().drive_speed = 0;
    hold({K_FORWARD}, 60);
    if (c.knocked) {
      EXPECT_EQ(object_at(61, 40), NO_OBJECT);
      ASSERT_FALSE(object_list.empty());
      // The debris carries the bare object id, without the OBJECT_STANDING flag the map cell had.
      EXPECT_EQ(static_cast<debris*>(object_list.objects[0])->model, OBJ_TREE);
      EXPECT_GT(t().z, cells(40));
    } else {
      EXPECT_EQ(object_at(61, 40), OBJ_TREE | OBJECT_STANDING);
      EXPECT_TRUE(object_list.empty());
      EXPECT_LT(t().z, cells(40 - 2));
      EXPECT_GT(t().z, cells(40 - 7)) << "stopped just before it";
    }
  }
  // Another tank stops it whatever its speed.
  place(0, 100.5, 20.5);
  place(1, 100.5, 35.5);
  t().engine = ENGINE_TURBO;
  hold({K_FORWARD}, 60);
  EXPECT_LT(t().z, cells(35 - 2));
  // A probe cell off the map does not wrap into the next row.
  place(0, 250, 30.5);
  place(1, 0.5, 37.5);  // column 0 of a row the wrap would reach
  t().heading = 0;
  t().drive_speed = 0.3f;
  const fixed z0 = t().z;
  idle(1);
  EXPECT_GT(t().z, z0);
}

TEST_F(controls_test, the_tank_stays_on_the_field) {
  // z starts outside the field although the tank drives along x, so both axes must be clamped, not
  // just the one being driven. The field runs from 8 to 248 cells.
  place(0, 247.9, 248.5);
  t().heading = 4.712389f;  // facing +x
  t().drive_speed = 1.0f;
  t().engine = ENGINE_TURBO;
  hold({K_FORWARD}, 3);
  EXPECT_EQ(t().x, cells(248));
  EXPECT_EQ(t().z, cells(248));
  settings.slide = 1;
  settings.key_bindings[KEY_SLIDE_LEFT] = 17;
  place(0, 8.5, 100);
  t().heading = 0;
  t().drive_speed = 0;
  hold({17}, 1);
  EXPECT_EQ(t().x, cells(8)) << "a slide is clamped in the same frame";
}

TEST_F(controls_test, turning_and_aiming_ramp_up_brake_and_stop_at_their_limits) {
  // The rate grows by 0.2 a frame, so three frames give 0.6, and it is capped at 1.
  hold({K_LEFT}, 3);
  EXPECT_NEAR(t().turn_rate, 0.6f, 1e-5);
  hold({K_LEFT}, 10);
  EXPECT_EQ(t().turn_rate, 1.0f);
  const float h = t().heading;
  idle(1);
  EXPECT_NEAR(t().turn_rate, 0.95f, 1e-5);
  // The brake of 0.05 comes before the move, so the heading advances by the new rate of 0.95 times
  // 2 degrees (0.034906585 radians).
  EXPECT_NEAR(t().heading, h + 0.95f * 0.034906585f, 1e-5);
  idle(16);
  EXPECT_NEAR(t().turn_rate, 0.15f, 1e-4);
  idle(2);
  EXPECT_EQ(t().turn_rate, 0) << "0 once within 0.1";
  // Five frames at rates 0.2 to 1.0 add up to 3.0, or about 0.105 radians, so 0.01 falls to about
  // -0.095 and wraps to about 6.19.
  t().heading = 0.01f;
  hold({K_RIGHT}, 5);
  EXPECT_GE(t().heading, 0);
  EXPECT_LT(t().heading, 6.2831853f) << "the heading wraps";
  EXPECT_GT(t().heading, 6.0f);

  hold({K_UP}, 200);
  EXPECT_GE(t().elevation, -0.7853982f);
  // The barrel brakes before the hard limit of 45 degrees, so it may come to rest anywhere in the
  // last quarter of the range. Downwards the limit is 22.5 degrees and the last half is accepted.
  EXPECT_LE(t().elevation, -0.58904862f) << "raised to its limit";
  EXPECT_EQ(t().elevation_rate, 0) << "braked at the limit";
  hold({K_DOWN}, 200);
  EXPECT_LE(t().elevation, 0.3926991f);
  EXPECT_GE(t().elevation, 0.19634954f);
}

TEST_F(controls_test, right_shift_turns_the_outside_camera_instead) {
  const float heading = t().heading, elevation = t().elevation;
  hold({RIGHT_SHIFT, K_UP, K_LEFT}, 10);
  // The camera turns a full 2 degrees from the first frame, with no ramp: ten frames add 20
  // degrees to the starting pitch of 22.5.
  EXPECT_NEAR(t().view_pitch, 0.3926991f + 10 * 0.034906585f, 1e-4);
  EXPECT_NEAR(t().view_yaw, 10 * 0.034906585f, 1e-4);
  EXPECT_EQ(t().heading, heading);
  EXPECT_EQ(t().elevation, elevation);
  hold({RIGHT_SHIFT, K_UP}, 200);
  EXPECT_LE(t().view_pitch, 1.570796325f);
  hold({RIGHT_SHIFT, K_DOWN}, 200);
  EXPECT_GE(t().view_pitch, -0.7853981625f);

  // With the outside view and alter_view the offset keys move the camera.
  set_view(t(), 1);
  settings.alter_view = 1;
  hold({K_HOME, K_PGUP}, 4);
  // Four frames move the offset by one cell, from -20 to -19, so a frame is a quarter cell.
  EXPECT_EQ(t().cam_z, cells(-20 + 1));
  EXPECT_EQ(t().cam_y, cells(5 + 1));
  // From -19 it takes 588 quarter-cell frames to reach 128; the rest push against the limit.
  hold({K_HOME}, 100000);
  EXPECT_EQ(t().cam_z, cells(128)) << "kept within reach";
}

TEST_F(controls_test, fire_charges_to_full_power_and_launches_with_recoil) {
  hold({K_FIRE}, 21);
  EXPECT_EQ(t().firing, 1);
  EXPECT_TRUE(object_list.empty());
  // Each frame adds 0.046875, so 21 frames give 0.984375, just short of full power.
  EXPECT_FLOAT_EQ(hud.power_gauge, 21 * 0.046875f);
  EXPECT_EQ(hud.hud_weapon, -1);
  EXPECT_EQ(turn_state.timer_running, 0);
  EXPECT_EQ(t().tick_index, 8) << "one tick per entry passed: 315/320 is not passed yet";
  // Set by hand rather than through hold, because the key has to stay down across the launch and
  // the frame after it.
  key_down[K_FIRE] = 1;
  tank_controls(t());
  ASSERT_EQ(object_list.count, 1) << "the 22nd frame passes full power";
  const auto* s = dynamic_cast<const shell*>(object_list.objects[0]);
  ASSERT_NE(s, nullptr);
  // The power is not cut back to 1 at the launch: 22 * 0.046875 = 1.03125 scales the muzzle speed
  // of 5 cells. The cosine accounts for the barrel's starting elevation of 2 degrees.
  EXPECT_NEAR(s->vz, std::round(std::cos(-0.0349066f) * 65536.0) * 5 * 1.03125, 2);
  // 1.03125 * 61440 = 63360, less the 4096 returned in the same frame, leaves 59264.
  EXPECT_EQ(t().recoil, static_cast<fixed>(std::round(1.03125 * 61440)) - 4096) << "pushed back, and one frame of return";
  EXPECT_EQ(t().power, 0);
  EXPECT_EQ(hud.power_gauge, 0);
  EXPECT_EQ(hud.show_status, HUD_STATUS_HIDDEN);
  EXPECT_EQ(t().shot_state, 1);
  EXPECT_EQ(turn_state.controls_on, 0);
  EXPECT_EQ(t().ammo[WEAPON_CANNON], -1);

  tank_controls(t());
  EXPECT_EQ(turn_state.turn_over, 0) << "waits for the key to go";
  key_down[K_FIRE] = 0;
  tank_controls(t());
  EXPECT_EQ(turn_state.turn_over, 1);
  EXPECT_EQ(t().firing, 0);
  EXPECT_EQ(t().shot_state, -1);
  // The recoil goes back 1/16 cell a frame.
  const fixed r = t().recoil;
  idle(1);
  EXPECT_EQ(t().recoil, r - 4096);
  // Twenty frames are more than the remaining recoil needs, so this also shows that it stops at 0
  // instead of running past.
  idle(20);
  EXPECT_EQ(t().recoil, 0);
}

TEST_F(controls_test, a_tap_fires_weakly_and_recoil_or_no_ammo_block_the_press) {
  hold({K_FIRE}, 3);
  // The release is noticed here, and the shell leaves with the power of three frames, 0.140625.
  idle(1);
  ASSERT_EQ(object_list.count, 1);
  EXPECT_NEAR(static_cast<const shell*>(object_list.objects[0])->vz / 65536.0, 5 * 3 * 0.046875, 0.01);
  object_list.list_clear();
  idle(1);  // the shot is over

  turn_state.controls_on = 1;
  // The weak shot pushes back 0.140625 * 61440 = 8640; two frames of return leave 448, enough to
  // block the press.
  ASSERT_GT(t().recoil, 0);
  hold({K_FIRE}, 1);
  EXPECT_EQ(t().firing, 0) << "still recoiling";

  struct ammo_case {
    int weapon;
    int32_t ammo;
    bool fires;
    // Ammunition of -1 is unlimited and stays -1; a counted stock drops by one per shot.
    int32_t after;
  } cases[] = {{WEAPON_JAFFA, 0, false, 0}, {WEAPON_JAFFA, 2, true, 1}, {WEAPON_MOLES, -1, true, -1}};
  for (const ammo_case& c : cases) {
    SCOPED_TRACE(c.weapon);
    // The previous case may have ended the turn and left a shell and recoil behind, and each of
    // those would affect this press.
    object_list.list_clear();
    turn_state.controls_on = 1;
    t().recoil = 0;
    t().shot_state = -1;
    t().firing = 0;
    t().weapon = static_cast<int8_t>(c.weapon);
    t().ammo[c.weapon] = c.ammo;
    hold({K_FIRE}, 1);
    // The first idle frame launches the shell, the second ends the shot.
    idle(2);
    EXPECT_EQ(object_list.count, c.fires ? 1 : 0);
    EXPECT_EQ(t().ammo[c.weapon], c.after);
  }

  // An id outside the table fires nothing and says so.
  object_list.list_clear();
  turn_state.controls_on = 1;
  t().recoil = 0;
  t().shot_state = -1;
  t().firing = 0;
  t().weapon = 14;
  hold({K_FIRE}, 1);
  idle(1);
  EXPECT_TRUE(object_list.empty());
  ASSERT_EQ(hud.msg_count, 1);
  EXPECT_EQ(hud_line(0), "MAD BAD ERROR:: WEAPON NOT DEFINED");
  // The high bit marks the text as highlighted; hud_line strips it before comparing.
  EXPECT_GE(hud.msg_text[0][0], 128);
  EXPECT_EQ(turn_state.controls_on, 0) << "the turn still ends";
}

TEST_F(controls_test, an_unbound_action_is_never_held) {
  settings.key_bindings[KEY_FIRE] = 0;
  settings.key_bindings[KEY_FORWARD] = 200;
  // A binding of 0 means no key, so a set key_down[0] must not count as fire held. Thirty frames
  // exceed the 22 that a full charge takes, so a mistaken press would have fired.
  key_down[0] = 1;
  idle(30);
  EXPECT_EQ(t().firing, 0);
  EXPECT_EQ(t().drive_speed, 0);
}

TEST_F(controls_test, next_weap_skips_empty_weapons_and_pods_not_fitted) {
  struct weapon_case {
    const char* what;
    int8_t from;
    std::vector<int> stocked;
    int32_t pods;
    int8_t next;
  } cases[] = {
      {"the next one in stock", WEAPON_CANNON, {WEAPON_MIRVS}, 0, WEAPON_MIRVS},
      {"empty ones skipped", WEAPON_MIRVS, {WEAPON_MIRVS, WEAPON_AIR}, 0, WEAPON_AIR},
      {"round to the Cannon", WEAPON_AIR, {WEAPON_MIRVS, WEAPON_AIR}, 0, WEAPON_CANNON},
      {"missiles without pods", WEAPON_SUPER_AIR, {WEAPON_MISSLES, WEAPON_LASERS}, 0, WEAPON_CANNON},
      {"missile pods only", WEAPON_SUPER_AIR, {WEAPON_MISSLES, WEAPON_LASERS}, POD_MISSLE, WEAPON_MISSLES},
      {"laser pods only", WEAPON_SUPER_AIR, {WEAPON_MISSLES, WEAPON_LASERS}, POD_LASER, WEAPON_LASERS},
      {"every pod", WEAPON_MISSLES, {WEAPON_MISSLES, WEAPON_LASERS}, 255, WEAPON_LASERS},
      {"from an id outside the table", 100, {WEAPON_BOVINE}, 0, WEAPON_BOVINE},
  };
  for (const weapon_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts at 1 to leave the Cannon's unlimited stock alone, which is what the search falls back
    // on when it comes round.
    for (int w = 1; w < NUM_WEAPONS; w++) t().ammo[w] = 0;
    for (int w : c.stocked) t().ammo[w] = 3;
    // pods is a set of bits, one per kind of pod, so 255 fits them all. Missiles and lasers need
    // both stock and their pod to be chosen.
    t().pods = c.pods;
    t().weapon = c.from;
    exec(&console, "next_weap");
    EXPECT_EQ(t().weapon, c.next);
    EXPECT_EQ(hud.hud_weapon, c.next);
  }
  // Nothing at all, not even the Cannon: the Cannon after fourteen tries.
  for (int32_t& a : t().ammo) a = 0;
  t().weapon = WEAPON_JAFFA;
  next_weapon(t());
  EXPECT_EQ(t().weapon, WEAPON_CANNON);

  // The bound key runs the command; verbose names the weapon.
  t().ammo[WEAPON_DABOMBS] = 1;
  console.verbose = 1;
  // Starts below the row being written now, so earlier console output cannot satisfy the search.
  const int first = console.text_len / CONSOLE_COLS + 1;
  hold({K_WEAP}, 1);
  EXPECT_EQ(t().weapon, WEAPON_DABOMBS);
  EXPECT_EQ(key_down[K_WEAP], 0) << "the key is taken";
  std::string said;
  for (int r = first; r <= console.text_len / CONSOLE_COLS; r++)
    for (int k = 0; k < CONSOLE_COLS; k++) said += static_cast<char>(console.text[r * CONSOLE_COLS + k] & 0x7F);
  EXPECT_NE(said.find("Current weapon is Da Bombs"), std::string::npos);
}

// The turret sounds, heard through the virtual card: sample i is i + 1
// bytes at level i + 1, so each one is known by its level in the mix.
class controls_sound_test : public controls_test {
 protected:
  tf_test::sound_ear ear;
  // The card goes in after the world is ready; install also rebuilds the global sound object, so
  // no sound from an earlier test carries over.
  void SetUp() override {
    controls_test::SetUp();
    ear.install(true);
  }
  void TearDown() override {
    // The tank's loops have to stop while the sound object they play on still exists, since
    // ear.remove destroys and rebuilds it.
    stop_tank_sounds();
    ear.remove();
    controls_test::TearDown();
  }
  // The levels the card plays over the next `blocks` blocks, one per frame
  // of output, runs of equal levels merged: {level, length}.
  static std::vector<std::pair<int, int>> heard(int blocks) {
    std::vector<std::pair<int, int>> runs;
    const int bytes = snd_block_bytes(), step = bytes / SND_BLOCK_FRAMES;
    std::vector<uint8_t> b(static_cast<size_t>(bytes));
    for (int n = 0; n < blocks; n++) {
      snd_interrupt(b.data());
      for (int i = 0; i < bytes; i += step) {
        const int level = b[static_cast<size_t>(i)] - 128;
        if (!runs.empty() && runs.back().first == level)
          runs.back().second++;
        else
          runs.push_back({level, 1});
      }
    }
    return runs;
  }
};

TEST_F(controls_sound_test, the_turret_sounds_chain_start_loop_and_end) {
  // Level and length of sample i are both i + 1, so a sample played whole and alone is a run of
  // two equal numbers.
  const int start = SAMPLE_TURRET21 + 1, loop = SAMPLE_TURRET22 + 1, end = SAMPLE_TURRET23 + 1;
  hold({K_LEFT}, 1);
  // The start sample, then its loop straight after it, again and again.
  auto runs = heard(4);
  ASSERT_GE(runs.size(), 2u);
  EXPECT_EQ(runs[0], std::make_pair(start, start));
  EXPECT_EQ(runs[1].first, loop);
  EXPECT_EQ(runs.size(), 2u) << "nothing but the loop after the start";
  hold({K_LEFT}, 10);
  // Braking from a rate of 1 at 0.05 a frame takes about 20 frames, so 40 leave the turn finished.
  // No block is drawn meanwhile, so the end sample is still unplayed when heard is next called.
  idle(40);  // the hull brakes to a stop
  ASSERT_EQ(t().turn_rate, 0);
  runs = heard(3);
  ASSERT_GE(runs.size(), 2u);
  EXPECT_EQ(runs[0], std::make_pair(end, end)) << "the end sample alone";
  EXPECT_EQ(runs[1].first, 0);
  EXPECT_EQ(runs.size(), 2u);

  // At a launch the loops stop for good.
  hold({K_UP, K_FORWARD}, 3);
  heard(2);
  // Thirty frames pass the 22nd, where the shot goes off, with the aim and drive keys still held,
  // so the loops would have a chance to restart.
  hold({K_FIRE, K_UP, K_FORWARD}, 30);
  // This block is thrown away because it may still hold the tail of the loops; from then on only
  // the firing sample or silence may be heard.
  heard(1);
  runs = heard(3);
  for (const auto& r : runs) EXPECT_TRUE(r.first == 0 || r.first == SAMPLE_FIRE1 + 1) << r.first;
}
}  // namespace
