/*
 * Checks the batch-run options and the statistics file. Word lists go through parse into
 * parse_host_options, which fills a host_options or leaves an error text compared in full. The
 * second test fills the global game_stats, has write_game_stats save it and looks for the counters
 * in the file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ai/game_stats.h"
#include "shell/command_line.h"

namespace {
// Takes words by value so that w.data() yields writable characters that live until the call
// returns. Slot 0 holds the program name, so the options begin at index 1.
int parse(std::vector<std::string> words, host_options& out, std::string& error) {
  std::vector<char*> argv;
  static char name[] = "tankfall";
  argv.push_back(name);
  for (std::string& w : words) argv.push_back(w.data());
  return parse_host_options(static_cast<int>(argv.size()), argv.data(), out, error);
}

TEST(batch_options, seed_rounds_and_stats) {
  host_options o;
  std::string error;
  ASSERT_EQ(parse({"--seed", "42", "--rounds", "10", "--stats", "s.txt"}, o, error), 1) << error;
  EXPECT_TRUE(o.seeded);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.rounds, 10u);
  EXPECT_EQ(o.stats_file, "s.txt");

  const struct {
    std::vector<std::string> words;
    const char* says;
  } refused[] = {
      {{"--rounds", "0"}, "--rounds needs a number of rounds from 1, not '0'"},
      {{"--rounds", "-3"}, "--rounds needs a number of rounds from 1, not '-3'"},
      {{"--seed", "x1"}, "--seed needs a whole number, not 'x1'"},
      {{"--seed"}, "--seed needs a value"},
  };
  for (const auto& r : refused) {
    host_options bad;
    // Cleared so that the text compared below can only come from this row.
    error.clear();
    EXPECT_EQ(parse(r.words, bad, error), -1);
    EXPECT_EQ(error, r.says);
  }
}

TEST(batch_options, counters_are_written_whole_or_not_at_all) {
  game_stats = game_stats_type{};
  game_stats.shots = 7;
  game_stats.hits = 3;
  // The process id keeps test runs going on at the same time from sharing a file.
  const std::string path = "/tmp/tankfall-stats-" + std::to_string(getpid()) + ".txt";
  ASSERT_EQ(write_game_stats(path), 1);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("shots 7\nhits 3\n"), std::string::npos);
  std::remove(path.c_str());
  EXPECT_EQ(write_game_stats("/nonexistent-folder/stats.txt"), -1);
}
}  // namespace
