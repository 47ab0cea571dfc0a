// The whole start of the game as a player's shell sees it: exec, loading,
// the first frame, the first world, and leaving (a headless run without a
// script quits at once). scripts/startup-time splits the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

extern char** environ;

namespace {
namespace fs = std::filesystem;

void BM_headless_start(benchmark::State& state) {
  // Run from the data folder (make bench) or from the build folder.
  const bool in_data = fs::exists("tree.ply");
  const std::string game = in_data ? "../tankfall" : "./tankfall";
  if (!fs::exists(game) || !fs::exists(in_data ? "tree.ply" : "data/tree.ply")) {
    state.SkipWithError("run in the build's data folder, after building the game");
    return;
  }
  const std::string data = in_data ? "." : "data";
  char* argv[] = {const_cast<char*>(game.c_str()), const_cast<char*>("--headless"), const_cast<char*>("--data"),
                  const_cast<char*>(data.c_str()), nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the game did not run to a normal end");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&quiet);
}
BENCHMARK(BM_headless_start)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
