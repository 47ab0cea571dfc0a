// Tankfall: a turn-based 3D artillery game.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "shell/command_line.h"
#include "shell/game.h"

int main(int argc, char** argv) {
  host_options host;
  std::string error;
  if (parse_host_options(argc, argv, host, error) != 1 || platform_init(host.platform, error) != 1) {
    std::fprintf(stderr, "tankfall: %s\n", error.c_str());
    return 2;
  }
  if (!host.data_dir.empty() && chdir(host.data_dir.c_str()) != 0) {
    std::fprintf(stderr, "tankfall: cannot enter the data folder %s: %s\n", host.data_dir.c_str(),
                 std::strerror(errno));
    return 2;
  }
  start_up(argc, argv);
  run_game();
}
