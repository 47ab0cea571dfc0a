// What the HUD costs a frame at full load: ten 39-character messages, the
// status block, the weapon line, both clocks, the gauge and ten tank labels.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "render/frame.h"
#include "render/hud.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "tanks/tank.h"
#include "weapons/weapons.h"

namespace {

void BM_DrawHudFull(benchmark::State& state) {
  if (!double_buffer) allocate_frame_buffers();
  speed = 1.0f;
  hud = hud_type();
  for (int i = 0; i < HUD_LINES; i++) hud_message(std::string(39, static_cast<char>('A' + i)).c_str(), i & 1);
  tank_list.alloc_tanks(10);
  for (int i = 0; i < 10; i++) {
    tank_type& t = tank_list.tanks[i];
    tank_set_name(t, "Twenty character nam");
    t.screen_x = 20 + 30 * i;
    t.screen_y = 40 + 12 * i;
    t.on_screen = 1;
    t.ammo[WEAPON_JAFFA] = 123;
  }
  hud.hud_weapon = WEAPON_JAFFA;
  hud.turn_seconds = 25;
  hud.countdown = 3;
  hud.power_gauge = 0.6f;
  frame_count = 8;  // "enabled" shows
  for (auto _ : state) {
    for (int i = 0; i < HUD_LINES; i++) hud.msg_timer[i] = 1000000;
    draw_hud();
    benchmark::DoNotOptimize(double_buffer[0]);
  }
  tank_list.alloc_tanks(0);
  hud = hud_type();
}
BENCHMARK(BM_DrawHudFull);

}  // namespace
