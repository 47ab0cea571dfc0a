// Tankfall Setup: chooses and tests the sound card and the CD drive in the
// terminal (or headless, from a script) and writes their lines into
// "autoexec.cfg".
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "setup/setup.h"
#include "shell/command_line.h"

int main(int argc, char** argv) {
  host_options host;
  std::string error;
  if (parse_host_options(argc, argv, host, error) != 1 || platform_init(host.platform, error) != 1) {
    std::fprintf(stderr, "tankfall-setup: %s\n", error.c_str());
    return 2;
  }
  if (!host.data_dir.empty() && chdir(host.data_dir.c_str()) != 0) {
    std::fprintf(stderr, "tankfall-setup: cannot enter the data folder %s: %s\n", host.data_dir.c_str(),
                 std::strerror(errno));
    return 2;
  }
  return platform_exit_status(run_setup());
}
