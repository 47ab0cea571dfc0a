/*
 * Tests how a tank places the camera, where it appears on the screen, and how its body and shields
 * are drawn and timed. tank_view sets the active camera from the tank's position, angles and view,
 * and raises the request flags for the overlays; update_tanks marks and draws the tanks inside the
 * land window and runs wreck timers down. The land, yscale, camera and frame buffers are globals,
 * so the fixture builds a known flat world and puts the land and scale back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "assets/models.h"
#include "land/land.h"
#include "platform/platform.h"
#include "render/camera.h"
#include "render/frame.h"
#include "render/view.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "tanks/tank.h"
#include "tanks/tank_view.h"
#include "weapons/weapons.h"

namespace {
// A flat landscape at height 40, yscale 5, frame buffers to draw into and
// one tank in the middle.
class tank_view_test : public ::testing::Test {
 protected:
  int32_t old_scale = 0;
  void SetUp() override {
    old_scale = yscale;
    yscale = 5;
    std::memset(land.height, 40, LAND_CELLS);
    allocate_frame_buffers();
    hud_barrel_request = pod_sight_request = 0;
    ASSERT_EQ(tank_list.alloc_tanks(2), 1);
    t().x = 100 * FIXED_ONE;
    t().z = 120 * FIXED_ONE;
    t().heading = 0.5f;
  }
  void TearDown() override {
    tank_list.alloc_tanks(0);
    free_frame_buffers();
    hud_barrel_request = pod_sight_request = 0;
    // The scale is restored before the land is generated again, so the new landscape is not made
    // with the test's own value.
    yscale = old_scale;
    land.generate_land();
  }
  tank_type& t() { return tank_list.tanks[0]; }
  camera_type& cam() { return *active_camera; }
};

TEST_F(tank_view_test, inside_view_looks_along_the_barrel_and_asks_for_the_overlays) {
  t().elevation = -0.3f;
  t().weapon = 3;
  tank_view(t());
  EXPECT_EQ(cam().eye_x, t().x);
  EXPECT_EQ(cam().eye_z, t().z);
  // The land's height 40 is taken as 16.16 fixed point. The pivot's 166024, about 2.53 in the same
  // format, is multiplied by the yscale of 5.
  EXPECT_EQ(cam().eye_y, (40 << 16) + 166024 * 5) << "the turret's pivot, in height steps";
  EXPECT_EQ(cam().m[9], 0);
  EXPECT_EQ(cam().m[11], 0);
  EXPECT_FLOAT_EQ(cam().yaw, 0.5f);
  EXPECT_FLOAT_EQ(cam().pitch, -0.3f);
  EXPECT_EQ(hud_barrel_request, 1);
  EXPECT_EQ(pod_sight_request, 0);

  struct request_case {
    int8_t cow;
    int8_t weapon;
    uint8_t barrel, sight;
  } cases[] = {{-1, 12, 1, 1}, {-1, 13, 1, 1}, {-1, 11, 1, 0}, {1, 12, 0, 0}, {1, 0, 0, 0}};
  for (const request_case& c : cases) {
    hud_barrel_request = pod_sight_request = 0;
    t().cow_mode = c.cow;
    t().weapon = c.weapon;
    tank_view(t());
    EXPECT_EQ(hud_barrel_request, c.barrel) << int{c.cow} << " " << int{c.weapon};
    EXPECT_EQ(pod_sight_request, c.sight) << int{c.cow} << " " << int{c.weapon};
  }
}

TEST_F(tank_view_test, outside_view_sits_behind_and_holds_the_pitch) {
  set_view(t(), 1);
  t().view_yaw = 0.25f;
  t().view_pitch = 0.1f;
  tank_view(t());
  EXPECT_EQ(cam().eye_x, t().x);
  EXPECT_EQ(cam().eye_y, 40 << 16) << "on the ground under the tank";
  EXPECT_EQ(cam().m[9], 0);
  EXPECT_EQ(cam().m[10], 5 * FIXED_ONE);
  EXPECT_EQ(cam().m[11], -20 * FIXED_ONE);
  EXPECT_FLOAT_EQ(cam().yaw, 0.75f);
  EXPECT_FLOAT_EQ(cam().pitch, 0.1f);
  EXPECT_FLOAT_EQ(cam().roll, 0);
  EXPECT_EQ(hud_barrel_request, 0);

  // Nose up on a slope: the camera may not look further down than the hull.
  for (int r = 0; r < LAND_SIZE; r++) std::memset(land.height + r * 256, r, 256);
  t().heading = 0;
  t().view_pitch = -0.7f;
  // Several frames give the hull time to tilt. The check on its pitch matters: on level ground the
  // limit would be 0 and the slope would have no part in the result.
  for (int frame = 0; frame < 30; frame++) tank_view(t());
  ASSERT_GT(t().pitch, 0.1f);
  EXPECT_FLOAT_EQ(cam().pitch, -t().pitch);
}

TEST_F(tank_view_test, screen_position_of_a_tank_ahead_and_behind) {
  // Starts from a blank camera, so no angle or offset of an earlier view shifts the expected
  // pixels.
  cam() = camera_type{};
  cam().eye_x = t().x;
  cam().eye_z = t().z - 10 * FIXED_ONE;
  cam().eye_y = 40 << 16;
  cam().update_camera_matrix();  // looking along +z
  tank_screen_pos(t());
  EXPECT_EQ(t().screen_x, 160);
  EXPECT_EQ(t().screen_y, 100) << "no models loaded here: the hull's height is 0";
  // The tank is now 5 cells aside at a distance of 10, which moves it 160 pixels from the centre
  // at 160.
  t().x += 5 * FIXED_ONE;
  tank_screen_pos(t());
  EXPECT_EQ(t().screen_x, 160 + 160);
  t().z -= 9 * FIXED_ONE;  // one cell ahead of the eye: too near
  tank_screen_pos(t());
  EXPECT_EQ(t().screen_x, -1);
  EXPECT_EQ(t().screen_y, -1);
}

TEST_F(tank_view_test, update_marks_tanks_in_the_window_and_runs_out_wrecks) {
  tank_type& other = tank_list.tanks[1];
  other.x = 110 * FIXED_ONE;
  other.z = 125 * FIXED_ONE;
  land.window[0] = 50;
  land.window[1] = 110;  // column 110 is the window's edge: not inside
  land.window[2] = 60;
  land.window[3] = 188;
  tank_list.update_tanks();
  EXPECT_EQ(other.on_screen, 0);
  land.window[1] = 111;
  tank_list.update_tanks();
  EXPECT_EQ(other.on_screen, 1);
  EXPECT_EQ(t().on_screen, 0) << "the current tank is the tank camera's to draw";
  // The argument tells update_tanks that the camera is not with the current tank, which then has
  // to be drawn like the others.
  tank_list.update_tanks(true);
  EXPECT_EQ(t().on_screen, 1) << "unless a projectile has the camera";

  other.health = 0;
  other.wreck_timer = 2;
  tank_list.update_tanks();
  EXPECT_EQ(other.wreck_timer, 1);
  tank_list.update_tanks();
  EXPECT_EQ(other.wreck_timer, 0);
  // 777 is a marker: a tank that is still processed would have its screen position written again.
  other.screen_x = 777;
  other.on_screen = 1;
  tank_list.update_tanks();
  EXPECT_EQ(other.screen_x, 777) << "a wreck whose time ran out is left alone";
}

// update_tanks finds each model's reach once for all its tanks; the tanks
// drawn one by one, each part finding its own, give the same pixels and
// depths. The second tank stands all around the screen's edges, seen from
// behind the first; the game's models from the data folder.
TEST_F(tank_view_test, tanks_drawn_together_match_tanks_drawn_alone) {
  const auto here = std::filesystem::current_path();
  // The models are loaded by paths relative to the working directory, so it is changed for the
  // load and put back at once.
  std::filesystem::current_path(TF_DATA_DIR);
  load_models();
  std::filesystem::current_path(here);
  // The loaded models are made for INITIAL_YSCALE and have to match the 5 that the fixture sets.
  rescale_all_models(INITIAL_YSCALE, 5);
  tank_type& other = tank_list.tanks[1];
  for (tank_type* k : {&t(), &other}) {
    k->pods = POD_MISSLE | POD_LASER;
    k->ammo[WEAPON_MISSLES] = 3;
  }
  // The window covers the whole map, so a tank is left out for its place on the screen and not for
  // its map cell.
  land.window[0] = land.window[2] = 0;
  land.window[1] = land.window[3] = 255;
  set_view(t(), 1);
  std::mt19937 rng(3);
  const auto r = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  int differ = 0, shown = 0;
  for (int i = 0; i < 300; ++i) {
    // The sideways range grows with the distance, from 13.2 cells beside the first tank to 57.2 at
    // 40 ahead, so positions fall on both sides of the screen's edges. The next lines turn this by
    // the first tank's heading of 0.5 into map coordinates.
    const double ahead = r(-2, 40), aside = r(-1.1, 1.1) * (ahead + 12);
    other.x = t().x + static_cast<fixed>((std::cos(0.5) * aside - std::sin(0.5) * ahead) * FIXED_ONE);
    other.z = t().z + static_cast<fixed>((std::sin(0.5) * aside + std::cos(0.5) * ahead) * FIXED_ONE);
    other.heading = static_cast<float>(r(-3, 3));
    other.elevation = static_cast<float>(r(0, 1));
    tank_view(t());
    land.update_camera_matrix();
    clear_frame();
    tank_list.update_tanks(true);
    // The second drawing uses the same buffers, so the first result is copied out before they are
    // cleared.
    const std::vector<uint8_t> pixels(double_buffer, double_buffer + SCREEN_BYTES);
    const std::vector<uint32_t> depths(z_buffer, z_buffer + SCREEN_BYTES);
    clear_frame();
    draw_tank_body(t(), false);
    const std::vector<uint32_t> first(z_buffer, z_buffer + SCREEN_BYTES);
    draw_tank_body(other, false);
    // Compared with the depths after the first tank alone, a change means that at least some of
    // the second tank was visible.
    shown += std::memcmp(first.data(), z_buffer, SCREEN_BYTES * 4) != 0;
    differ += std::memcmp(pixels.data(), double_buffer, SCREEN_BYTES) != 0 ||
              std::memcmp(depths.data(), z_buffer, SCREEN_BYTES * 4) != 0;
  }
  // Other tests in this fixture expect no models loaded, such as the one that takes the hull's
  // height as 0.
  for (object_type& o : object_table) o.release();
  for (wire_object_type& w : wire_object_table) w.release();
  EXPECT_EQ(differ, 0);
  // These bounds keep the comparison meaningful: the second tank must be seen in over 100 of the
  // 300 positions and missing in over 50.
  EXPECT_GT(shown, 100);
  EXPECT_LT(shown, 250);  // often only partly on screen, or not at all
}

TEST_F(tank_view_test, update_without_tanks_says_so) {
  tank_list.alloc_tanks(0);
  const int before = console.text_len;
  tank_list.update_tanks();
  std::string said;
  // Reads from the start of the row the console stood in to one row past its new position, and
  // drops the highlight bit so that the text can be searched.
  for (int i = before / CONSOLE_COLS * CONSOLE_COLS; i < console.text_len + CONSOLE_COLS; i++)
    said += static_cast<char>(console.text[i] & 0x7f);
  EXPECT_NE(said.find("No tanks created"), std::string::npos) << said;
}

TEST_F(tank_view_test, shields_flash_and_the_guard_shows_its_hits) {
  t().shield = SHIELD_STRONG;
  t().shield_flash = 6;
  draw_tank_shields(t());
  EXPECT_EQ(t().shield_flash, 5);
  // 99.5 of 100 health leaves 0.5, which settling counts as dead, so the flash neither shows nor
  // counts down.
  t().pending_damage = 99.5f;  // as good as dead: no flash
  draw_tank_shields(t());
  EXPECT_EQ(t().shield_flash, 5);
  t().pending_damage = 0;

  t().shield = SHIELD_ACTIVE;
  speed = 2;
  draw_tank_shields(t());
  // The balls' turn per frame is divided by the speed: at 2 they move half of 0.0698132, or 2
  // degrees instead of 4.
  EXPECT_FLOAT_EQ(t().guard_spin[0], 0.0698132f / 2);
  EXPECT_FLOAT_EQ(t().guard_spin[2], 0.0349066f / 2);
  speed = 1;

  guard_add(t(), 1, 2, 3);
  // A hit lasts ten draws. Nine leave it with 1, and the tenth below removes it.
  for (int frame = 1; frame < 10; frame++) draw_tank_shields(t());
  EXPECT_EQ(t().guard_hit_count, 1);
  EXPECT_EQ(t().guard_hit_ttl[0], 1);
  const float spin = t().guard_spin[0];
  draw_tank_shields(t());
  EXPECT_EQ(t().guard_hit_count, 0) << "shown for its ten frames";
  EXPECT_EQ(t().guard_spin[0], spin) << "the balls rest while a hit shows";

  for (int i = 0; i < 4; i++) guard_add(t(), 10 * i, 0, 0);
  draw_tank_shields(t());
  EXPECT_EQ(t().guard_hit_count, 3) << "more than two waiting: one goes each frame";
  // The oldest hit goes first: the one at x 0 is dropped and the one at x 10 moves to the front.
  EXPECT_EQ(t().guard_hit_x[0], 10);
}
}  // namespace
