// The computer-versus-computer batch, at its short setting: two games of one
// round each play to their end with shots fired and the table printed.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {
TEST(ai_batch, two_short_games_play_to_their_end) {
  const std::string cmd = "BUILD='" TF_BINARY_DIR "' '" TF_SOURCE_DIR "/scripts/ai-batch' 2 1 2 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  const int status = pclose(p);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_NE(out.find("    1 ok             1"), std::string::npos) << out;
  EXPECT_NE(out.find("    2 ok             1"), std::string::npos) << out;
  // The totals row: some shots were fired.
  const size_t all = out.find("  all 2 games");
  ASSERT_NE(all, std::string::npos) << out;
  int rounds = 0, shots = 0;
  ASSERT_EQ(std::sscanf(out.c_str() + all, "  all 2 games %d %d", &rounds, &shots), 2) << out;
  EXPECT_EQ(rounds, 2);
  EXPECT_GT(shots, 2);
}
}  // namespace
