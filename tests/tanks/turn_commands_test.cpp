/*
 * Checks which values the speed command accepts and how a frame count is scaled by the speed. The
 * fixture gives each test a console with the commands registered and sets the global speed back to
 * 1 around it. Command lines go through run_line, and the rows they printed are compared along
 * with the speed they left behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/commands.h"
#include "console/console_test_util.h"
#include "shell/settings.h"
#include "weapons/explosion.h"

namespace {
class turn_commands_test : public ::testing::Test {
 protected:
  console_type con;
  void SetUp() override {
    register_commands(&con);
    speed = 1.0f;
  }
  void TearDown() override { speed = 1.0f; }
};

TEST_F(turn_commands_test, speed_takes_finite_positive_values_only) {
  struct speed_case {
    const char* line;
    const char* said;  // nullptr: accepted quietly
    float after;
  } cases[] = {
      {"speed", "  Usage: Speed [speed value]", 1.0f},
      {"speed 0", "  Speed value must be >0", 1.0f},
      {"speed -2", "  Speed value must be >0", 1.0f},
      {"speed fast", "  Speed value must be >0", 1.0f},
      {"speed nan", "  Speed value must be >0", 1.0f},
      {"speed inf", "  Speed value must be >0", 1.0f},
      {"speed 1e39", "  Speed value must be >0", 1.0f},   // beyond float
      {"speed 1e-39", "  Speed value must be >0", 1.0f},  // its reciprocal is not
      {"speed 3.5", nullptr, 3.5f},
      {"speed 0.25x", nullptr, 0.25f},  // leading number only
      {"speed 2", nullptr, 2.0f},
  };
  // The cases share one console and one speed. The refused lines come first, so each still expects
  // the starting 1.0; a refused line placed after "speed 3.5" would have to expect 3.5.
  for (const speed_case& c : cases) {
    const rows shown = run_line(con, c.line);
    if (c.said) {
      EXPECT_EQ(shown, rows{c.said}) << c.line;
      EXPECT_TRUE(row_highlighted(con, con.text_len / CONSOLE_COLS)) << c.line;
    } else {
      EXPECT_EQ(shown, rows{}) << c.line;
    }
    EXPECT_EQ(speed, c.after) << c.line;
  }
}

TEST_F(turn_commands_test, speed_stays_while_anything_of_a_shot_moves) {
  ASSERT_EQ(spawn_explosion(0, 0, 0, 5, 0), 1);
  EXPECT_EQ(run_line(con, "speed 2"), (rows{"  Can't change speed when there are proj", " active"}));
  EXPECT_TRUE(row_highlighted(con, con.text_len / CONSOLE_COLS));
  EXPECT_EQ(speed, 1.0f);
  object_list.list_clear();
  EXPECT_EQ(run_line(con, "speed 2"), rows{});
  EXPECT_EQ(speed, 2.0f);
}

// 25 frames at 3.5 are 87.5 and give 87, while at 0.01 they are 0.25 and are raised to 1.
// 2147483520 is 2^31 - 128, the largest float that still fits an int32_t.
TEST(speed_frames, truncate_and_stay_between_one_and_int32) {
  struct frames_case {
    float speed, n;
    int32_t frames;
  } cases[] = {
      {1.0f, 25, 25}, {3.5f, 25, 87}, {0.5f, 25, 12}, {0.01f, 25, 1},
      {1e-30f, 200, 1}, {1e30f, 200, 2147483520}, {0.2f, 5, 1},
  };
  for (const frames_case& c : cases) {
    speed = c.speed;
    EXPECT_EQ(speed_frames(c.n), c.frames) << c.speed << " x " << c.n;
  }
  speed = 1.0f;
}
}  // namespace
