// Tankfall: a turn-based 3D artillery game.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "ai/game_stats.h"
#include "core/random.h"
#include "shell/command_line.h"
#include "shell/game.h"

namespace {
std::string stats_path;

// Runs from std::atexit, which passes no arguments, hence the global path. stats_path is built
// before main registers this, so it is destroyed only after this has run.
void write_stats_at_exit() {
  if (write_game_stats(stats_path) != 1) std::fprintf(stderr, "tankfall: cannot write %s\n", stats_path.c_str());
}
}  // namespace

int main(int argc, char** argv) {
  host_options host;
  std::string error;
  if (parse_host_options(argc, argv, host, error) != 1 || platform_init(host.platform, error) != 1) {
    std::fprintf(stderr, "tankfall: %s\n", error.c_str());
    return 2;
  }
  if (!host.stats_file.empty()) {
    // Relative to where the game was started, like snapshots.
    stats_path = host.stats_file;
    char here[4096];
    // Made absolute before the chdir below: started in /games with "--stats out.txt", it becomes
    // "/games/out.txt". If getcwd fails, the path stays relative.
    if (stats_path[0] != '/' && getcwd(here, sizeof here)) stats_path = std::string(here) + "/" + stats_path;
    std::atexit(write_stats_at_exit);
  }
  if (!host.data_dir.empty() && chdir(host.data_dir.c_str()) != 0) {
    std::fprintf(stderr, "tankfall: cannot enter the data folder %s: %s\n", host.data_dir.c_str(),
                 std::strerror(errno));
    return 2;
  }
  // Set before start_up, whose first random draws then continue from this seed.
  if (host.seeded) set_rand_state(host.seed);
  stats_round_limit = static_cast<int32_t>(host.rounds);
  start_up(argc, argv);
  run_game();
}
