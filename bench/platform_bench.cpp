// What a frame costs at the seam to the machine: the headless frame end and
// the SDL path from palette screen to window.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "render/frame.h"
#include "shell/settings.h"

namespace {

void ensure_buffers() {
  if (!double_buffer) allocate_frame_buffers();
}

// End of a headless frame: water cycle, present (with the retrace wait and its
// stirring), clear.
void BM_HeadlessFrameEnd(benchmark::State& state) {
  std::string err;
  platform_options opts;
  opts.headless = true;
  opts.max_seconds = 1e9;
  platform_init(opts, err);
  set_default_settings();
  ensure_buffers();
  for (auto _ : state) {
    cycle_water();
    present_frame();
    clear_frame();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HeadlessFrameEnd);

// The window refresh: palette lookup of 64000 pixels, texture upload, the two
// scaling copies and the present. Uses SDL's offscreen driver with its
// software renderer, so it measures our side of the path, not a GPU.
void BM_SdlRefresh(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::string err;
  platform_options opts;
  opts.headless = false;
  platform_init(opts, err);
  if (enable_screen_access() != 1) {
    state.SkipWithError("no SDL video driver");
    return;
  }
  set_video_mode(19);
  for (int i = 0; i < SCREEN_BYTES; i++) graphics_screen()[i] = static_cast<uint8_t>(i * 7);
  for (auto _ : state) plat::sdl_refresh();
  platform_shutdown();
  opts.headless = true;
  platform_init(opts, err);
}
BENCHMARK(BM_SdlRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace
