// A session played in a window and recorded, then replayed headless: the
// replay logs the same bytes and shows the same last picture.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/run_game.h"
#include "support/start_game.h"

namespace {
namespace fs = std::filesystem;
using tf_test::read_file;
using tf_test::run_game;
using tf_test::write_file;

// SDL's own window-less drivers, asked for by name, so that no display or
// sound system is needed; the software renderer on SDL's own framebuffer
// loads no GL library. -no_cd_audio leaves the one dummy audio device to the
// sound card.
constexpr const char* WINDOW_ENV =
    "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0";
constexpr const char* SWITCHES = " -log_file -verbose -no_cd_audio";

// Gives the windowed run and the replay a directory each, with its own copy of the game data. The
// game writes errors.txt inside its data directory, so separate copies keep the two logs apart and
// start both runs from the same files.
class replay_e2e : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = tf_test::make_temp_dir("replay");
    for (const char* run : {"window", "replay"}) {
      fs::create_directory(dir / run);
      fs::copy(TF_DATA_DIR, dir / run / "data", fs::copy_options::recursive);
      // A log brought along from the source directory would defeat the check that a refused game
      // wrote none; removing a missing file is no error.
      fs::remove(dir / run / "data" / "errors.txt");
    }
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(replay_e2e, a_turn_played_in_a_window_replays_headless_exactly) {
  write_file(dir / "window" / "play.txt",
             tf_test::start_game_keys() +
             "tap Grave\n"
             "type speed 1\n"
             "tap Enter\n"
             "tap Esc\n"
             "wait 30\n"
             "mouse 100 50\n"
             "button 1\n"
             "press A\n"  // forward
             "wait 20\n"
             "release A\n"
             "button 0\n"
             "press Left\n"
             "wait 10\n"
             "release Left\n"
             "press Space\n"  // charge, and fire on release
             "wait 8\n"
             "release Space\n"
             "wait 100\n"
             "snapshot end.png\n"
             "quit\n");
  const auto played = run_game(dir / "window", std::string("--data data --script play.txt --record rec.txt") + SWITCHES,
                               WINDOW_ENV, false);
  ASSERT_EQ(played.status, 0) << played.out;
  const std::string recording = read_file(dir / "window" / "rec.txt");
  // The version line must begin right after the line holding "# on this": the inner finds locate
  // the newline that ends that line, and + 1 steps past it.
  EXPECT_EQ(recording.find("version v1.0 build "), recording.find('\n', recording.find("# on this")) + 1)
      << recording;
  // The recording holds scan codes and raw mouse units instead of the script's names: tap Grave
  // gives press 41, release A gives release 30, and mouse x 100 becomes 200. The newlines at both
  // ends make each a whole-line match.
  for (const char* line : {"\npress 41\n", "\nrelease 30\n", "\nmouse_raw 200 50\n", "\nbutton 1\n", "\nbutton 0\n",
                           "\nsnapshot end.png\nquit\n"})
    EXPECT_NE(recording.find(line), std::string::npos) << line << " in\n" << recording;

  const auto replayed =
      run_game(dir / "replay", std::string("--headless --data data --script ../window/rec.txt") + SWITCHES, "", false);
  ASSERT_EQ(replayed.status, 0) << replayed.out;
  const std::string log = read_file(dir / "window" / "data" / "errors.txt");
  // The search for the turn message starts from here, so a turn that passed before the typed
  // command does not count.
  const size_t typed = log.find("\r\nspeed 1\r\n");
  ASSERT_NE(typed, std::string::npos) << "the console took the typed command";
  EXPECT_NE(log.find("'s turn", typed), std::string::npos) << "the shot landed and the turn passed";
  EXPECT_TRUE(log == read_file(dir / "replay" / "data" / "errors.txt")) << "the logs differ";
  const std::string picture = read_file(dir / "window" / "end.png");
  // Two empty strings would compare equal and prove nothing.
  ASSERT_FALSE(picture.empty());
  EXPECT_TRUE(picture == read_file(dir / "replay" / "end.png")) << "the last pictures differ";
}

TEST_F(replay_e2e, a_recording_from_another_build_is_refused) {
  write_file(dir / "replay" / "old.txt", "# made earlier\nversion v1.0 build 0123456789abcdef\nwait 5\n");
  const auto r = run_game(dir / "replay", "--headless --data data --script old.txt -log_file", "", false);
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("old.txt:2: recorded by tankfall v1.0 build 0123456789abcdef; this is v1.0 build "),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(fs::exists(dir / "replay" / "data" / "errors.txt")) << "the game never started";
}

}  // namespace
