// Every weapon fired again and again over a generated landscape, at the
// game's two usual speeds: each shot, and the deaths it causes, settles.
#include <gtest/gtest.h>

#include "render/hud.h"
#include "tanks/turn_state.h"
#include "weapons/ground.h"
#include "weapons/launch.h"
#include "world_fixture.h"

namespace {

// Gives each weapon its own seeded landscape, then fires a run of shots without regenerating the
// land, restoring the tanks before each one. Aim and power are drawn afresh for a shot, then the
// object list is stepped and damage settled in alternation until neither has work left.
class soak_test : public tf_test::world_test {};

TEST_F(soak_test, every_weapon_fired_many_times_at_speed_1_and_3_5_lets_the_turn_end) {
  constexpr int SHOTS = 6;
  for (float s : {1.0f, 3.5f}) {
    for (int id = 0; id < NUM_WEAPONS; id++) {
      SCOPED_TRACE(::testing::Message() << "speed " << s << " weapon " << id);
      speed = 1.0f;
      // The seed depends on the weapon alone, so both speeds begin from the same random state.
      set_rand_state(1000 + id);
      land.generate_land();
      tank_list.place_tanks();
      speed = s;
      for (int shot = 0; shot < SHOTS; shot++) {
        for (int i = 0; i < tank_list.count; i++) {
          tank(i).health = 100;
          tank(i).pending_damage = 0;
          tank(i).shield = i == 1 ? SHIELD_ACTIVE : SHIELD_NORMAL;
        }
        tank_type& t = tank(0);
        t.pods = POD_MISSLE | POD_LASER;
        t.heading = static_cast<float>(game_rand() % 6283) / 1000;
        // Ranges from -0.78 to 0.389.
        t.elevation = -0.78f + static_cast<float>(game_rand() % 1170) / 1000;
        const float power = static_cast<float>(game_rand() % 1000) / 1000;
        settings.walls_bounce = shot % 2 == 0 ? 1 : -1;
        int frames = 0;
        if (weapon_fire_mode(id) == FIRE_HELD) {
          launch_weapon(t, id, 0);
          // The step shrinks as speed grows: reaching power 0.5 takes 32 frames at speed 1 and
          // about 112 at 3.5. A drawn power of 0 emits nothing.
          for (t.power = 0; t.power < power; t.power += 1.0f / 64 / speed, frames++) {
            if (id == WEAPON_FLAME)
              emit_flames(t);
            else
              emit_lasers(t);
            object_list.update_all();
          }
        } else {
          launch_weapon(t, id, power);
        }
        // The shot, then each death's explosion, as the turn settles them.
        do {
          // The 5000 frames cover the whole shot, held frames and later explosions included, so an
          // endless chain fails instead of hanging.
          while (!object_list.empty() && frames < 5000) {
            object_list.update_all();
            frames++;
          }
          ASSERT_TRUE(object_list.empty()) << "shot " << shot << " still moving";
        } while (settle_damage() == 1);
        EXPECT_EQ(hud.countdown, 0) << "no fuse left on the HUD";
      }
    }
  }
}
}  // namespace
