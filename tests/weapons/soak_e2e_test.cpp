// The running game, headless: a tank given every weapon fires each of them
// in turn with the bound keys, three times over, at speed 1 and at 3.5. Every shot settles and
// hands the turn on before the turn clock could run out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/console_text.h"
#include "support/run_game.h"
#include "support/start_game.h"
#include "weapons/weapons.h"

namespace {
using tf_test::occurrences;

class soak_e2e : public ::testing::TestWithParam<float> {};

TEST_P(soak_e2e, every_weapon_fired_from_the_keys_ends_its_turn) {
  const float speed = GetParam();
  const std::filesystem::path dir = tf_test::make_temp_dir("weapons-soak");
  std::filesystem::copy(TF_DATA_DIR, dir / "data");
  // A small view keeps the frames cheap; the shots do not depend on it.
  std::string s = tf_test::start_game_keys() + "wait 20\ntap Grave\nwait 60\n";
  for (const std::string& line : {std::string("speed ") + std::to_string(speed), std::string("give all hoot"),
                                  std::string("set_view_size 16")})
    s += "type " + line + "\ntap Enter\n";
  s += "tap Esc\nwait 60\n";
  // The longest shot, a Fiesta Mobile's drive, jump and blast with a death
  // after it, settles well within this; a turn's clock runs 600 frames at
  // speed 1, so the wait after a short shot never reaches it.
  const int settle = static_cast<int>(400 * speed);
  // With one tank a team a death ends the round: its summary shows, held
  // by one key once the countdown's step has run out and left by the next,
  // then both teams' shops open: a click on Done and Y leave each. In play
  // these keys and clicks do nothing.
  std::string leave_shops = "tap K\nwait 65\ntap K\nwait 2\nmouse 140 190\n";
  for (int k = 0; k < 3; k++) leave_shops += "button 1\nwait 1\nbutton 0\nwait 1\ntap Y\nwait 1\n";
  constexpr int PASSES = 3;
  for (int pass = 0; pass < PASSES; pass++)
    for (int id = 0; id < NUM_WEAPONS; id++) {
      for (int k = 0; k < id; k++) s += "tap Enter\nwait 2\n";
      const bool held = weapon_fire_mode(id) == FIRE_HELD;
      s += "press Space\nwait " + std::to_string(held ? 30 : 8 + 3 * pass) + "\nrelease Space\nwait " +
           std::to_string(settle) + "\n" + leave_shops;
    }
  tf_test::write_file(dir / "s.txt", s);
  const auto r = tf_test::run_game(dir, "--headless --max-seconds 3600 --data data --script s.txt -log_file -verbose");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string log = tf_test::read_file(dir / "data" / "errors.txt");
  for (int id = 1; id < NUM_WEAPONS; id++)
    EXPECT_NE(log.find(std::string("Current weapon is ") + weapon_long_name(id)), std::string::npos) << id;
  EXPECT_EQ(occurrences(log, "'s turn"), PASSES * NUM_WEAPONS) << "one change of turn a shot";
  EXPECT_EQ(occurrences(log, "ran out of time"), 0);
  EXPECT_NE(log.find(" died for the cause"), std::string::npos) << "the gas tank took its owner";
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(speeds, soak_e2e, ::testing::Values(1.0f, 3.5f));
}  // namespace
