// SDL is opened only for a window: a headless run (tests, benchmarks, replays)
// loads none of it. The dynamic linker's own log tells what was loaded.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/run_game.h"

namespace {
namespace fs = std::filesystem;

TEST(sdl_loading_e2e, a_headless_run_loads_no_sdl_and_a_window_does) {
  const fs::path dir = tf_test::make_temp_dir("sdl-loading");
  fs::copy(TF_DATA_DIR, dir / "data", fs::copy_options::recursive);
  tf_test::write_file(dir / "quit.txt", "wait 1\nquit\n");

  const tf_test::run_result headless = tf_test::run_game(dir, "--headless --data data", "LD_DEBUG=libs", false);
  EXPECT_EQ(headless.status, 0) << headless.out;
  EXPECT_NE(headless.out.find("Normal Termination"), std::string::npos) << headless.out;
  EXPECT_EQ(headless.out.find("libSDL2"), std::string::npos) << headless.out;

  // The same log from a window shows the library coming in, so the check
  // above can see a load when there is one. SDL's own framebuffer, as in the
  // replay test: the GL path leaks in the sanitizer build.
  const tf_test::run_result window = tf_test::run_game(
      dir, "--data data -no_cd_audio --script quit.txt",
      "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 "
      "LD_DEBUG=libs",
      false);
  EXPECT_EQ(window.status, 0) << window.out;
  EXPECT_NE(window.out.find("libSDL2-2.0.so.0"), std::string::npos) << window.out;
  fs::remove_all(dir);
}

}  // namespace
