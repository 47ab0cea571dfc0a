// The game played with every hot loop held to its plain build, as on a CPU
// without AVX2, shows the same pictures as with the vector builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_game.h"
#include "support/start_game.h"

namespace {
namespace fs = std::filesystem;

TEST(plain_cpu_e2e, plain_builds_draw_the_same_frames_as_the_vector_builds) {
  const fs::path dir = tf_test::make_temp_dir("plaincpu");
  // Near and far views from inside and outside the tank, driven and
  // turned, a shell in flight and its blast.
  const std::string script = tf_test::start_game_keys() +
                             "wait 20\n"
                             "snapshot a.png\n"
                             "press A\n"
                             "wait 20\n"
                             "release A\n"
                             "press Left\n"
                             "wait 10\n"
                             "release Left\n"
                             "tap V\n"  // the view from outside the tank
                             "wait 10\n"
                             "snapshot b.png\n"
                             "tap Grave\n"
                             "type set_view_size 256\n"
                             "tap Enter\n"
                             "tap Esc\n"
                             "wait 30\n"
                             "snapshot c.png\n"
                             "press Space\n"
                             "wait 8\n"
                             "release Space\n"
                             "wait 12\n"
                             "snapshot d.png\n"
                             "wait 80\n"
                             "snapshot e.png\n"
                             "quit\n";
  for (const char* run : {"vector", "plain"}) {
    fs::create_directory(dir / run);
    fs::copy(TF_DATA_DIR, dir / run / "data", fs::copy_options::recursive);
    tf_test::write_file(dir / run / "s.txt", script);
  }
  const auto vector = tf_test::run_game(dir / "vector", "--headless --data data --script s.txt");
  const auto plain = tf_test::run_game(dir / "plain", "--headless --data data --script s.txt", "TANKFALL_PLAIN_CPU=1");
  ASSERT_EQ(vector.status, 0) << vector.out;
  ASSERT_EQ(plain.status, 0) << plain.out;
  for (const char* shot : {"a.png", "b.png", "c.png", "d.png", "e.png"}) {
    const std::string picture = tf_test::read_file(dir / "vector" / shot);
    ASSERT_FALSE(picture.empty()) << shot;
    EXPECT_TRUE(picture == tf_test::read_file(dir / "plain" / shot)) << shot << " differs";
  }
  fs::remove_all(dir);
}
}  // namespace
