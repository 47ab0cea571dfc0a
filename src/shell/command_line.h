#pragma once
#include <string>

#include "platform/platform.h"

// Our own options (two dashes), read before anything else.
struct host_options {
  platform_options platform;
  std::string data_dir;
  // For headless batches of computer games.
  bool seeded = false;
  unsigned long long seed = 0;
  unsigned long long rounds = 0;  // 0 = no limit
  std::string stats_file;
};

// 1 on success, -1 with a message for a bad option.
int parse_host_options(int argc, char** argv, host_options& out, std::string& error);
// The game's own switches (-?, -h, -help, -no_cd_audio, -log_file, -verbose).
void parse_command_line(int argc, char** argv);
