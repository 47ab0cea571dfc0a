/*
 * Runs the game as a separate process and judges it from outside, by its exit status, its output,
 * its log and the files it leaves. Each test gets a fresh folder, usually writes a key script
 * s.txt there, starts the game with --headless so that no display is needed, and then searches the
 * captured text. Where it matters which stream a message went to, the run keeps standard output
 * and standard error apart. Together the tests pin down the switches, the log, the exit statuses
 * and the wording of fatal errors.
 */
#include <string>

#include <gtest/gtest.h>

#include "support/run_game.h"

namespace {
using tf_test::make_temp_dir;
using tf_test::read_file;
using tf_test::run_game;
using tf_test::write_file;

size_t count(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  // The search resumes one character after the last hit, so overlapping matches count separately.
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) n++;
  return n;
}

class Shell : public ::testing::Test {
 protected:
  void SetUp() override { dir = make_temp_dir("shell"); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(Shell, HelpPrintsAndEndsWithoutAWindow) {
  // No display is needed: the help ends the run before the screen is touched.
  auto r = run_game(dir, "-help", "DISPLAY= WAYLAND_DISPLAY=");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Tankfall v1.0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\t-log_file\tLog console output to errors.txt\n"), std::string::npos);
  EXPECT_NE(r.out.find("--headless"), std::string::npos);
  EXPECT_NE(r.out.find("\nTermination by help"), std::string::npos);
  EXPECT_EQ(r.out.find("strerror"), std::string::npos) << "status 0 prints no system error";
}

TEST_F(Shell, SwitchesAreComparedExactly) {
  // "-HELP" is not "-help": it is ignored and the game runs its script to the end.
  write_file(dir / "s.txt", "wait 3\n");
  // The ending tells the two apart: the help ends with "Termination by help", a script that ran
  // out with "Normal Termination".
  auto r = run_game(dir, "--headless --script s.txt -HELP");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Normal Termination"), std::string::npos) << r.out;
}

TEST_F(Shell, VerboseTwiceTurnsItOnOnce) {
  write_file(dir / "s.txt", "wait 3\n");
  // A switch that merely toggled would log ON and then OFF here. One ON and no OFF show that the
  // second -verbose has no effect.
  auto r = run_game(dir, "--headless --script s.txt -log_file -verbose -verbose");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string log = read_file(dir / "errors.txt");
  EXPECT_EQ(count(log, "Verbose mode is now ON"), 1u) << log;
  EXPECT_EQ(count(log, "Verbose mode is now OFF"), 0u);
}

TEST_F(Shell, LogBannerAndStartUpLines) {
  write_file(dir / "s.txt", "wait 3\n");
  auto r = run_game(dir, "--headless --script s.txt -log_file");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string log = read_file(dir / "errors.txt");
  // Searching backwards from position 0 can match only at position 0, so the banner must open the
  // file. The text after "Executed: " changes from run to run and is not compared.
  EXPECT_EQ(log.rfind("***************************\r\nTankfall\r\nExecuted: ", 0), 0u) << log;
  EXPECT_NE(log.find("Version: v1.0\r\n\r\n"), std::string::npos);
  for (const char* line : {"\tInitializing near pointers...\r\n", "\tInit keyboard...\r\n",
                           "\tSetting mode 0x13...\r\n", "\t\tType 'exit' to quit\t\r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(Shell, BannerIsLoggedEvenWithLoggingOff) {
  write_file(dir / "s.txt", "wait 3\n");
  auto r = run_game(dir, "--headless --script s.txt");
  ASSERT_EQ(r.status, 0);
  const std::string log = read_file(dir / "errors.txt");
  EXPECT_NE(log.find("Tankfall"), std::string::npos);
  // Console lines need -log_file, but the banner does not.
  EXPECT_EQ(log.find("Init keyboard"), std::string::npos);
}

TEST_F(Shell, SnapshotWritesThePicture) {
  write_file(dir / "s.txt", "wait 5\nsnapshot shot.png\nwait 1\n");
  auto r = run_game(dir, "--headless --script s.txt");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string png = read_file(dir / "shot.png");
  // A PNG begins with an 8-byte signature, then the first chunk's length and type at 4 bytes each,
  // then width and height at 4 bytes each. The height therefore ends at byte 24, and the two
  // numbers start at 16 and 20.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Width and height from the header chunk.
  auto be32 = [&](size_t at) {
    // PNG numbers have the high byte first. The casts stop a byte of 128 or more from being
    // extended as a negative number and spoiling the bytes above it.
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 320u);
  EXPECT_EQ(be32(20), 200u);
}

TEST_F(Shell, ExitStatuses) {
  // The statuses tell the endings apart: 0 for a normal end, 2 for a bad command line, 3 for the
  // time limit, 4 for output that could not be written. A fatal exit with -1 arrives as 255,
  // because only the low 8 bits reach the parent process.
  struct exit_case {
    const char* what;
    const char* script;
    const char* args;
    const char* env;
    int status;
    const char* output;
    const char* absent = nullptr;
  } cases[] = {
      {"normal end", "wait 2\nquit\n", "--headless --script s.txt", "", 0, "Normal Termination\n"},
      {"never ends", "wait 100000000\n", "--headless --script s.txt --max-seconds 2", "", 3,
       "--max-seconds"},
      {"no display: fatal, -1 gives 255; the reason is the display, not a system error", "", "",
       "DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=", 255, "Failed in nearpointer_enable()\n", "strerror()"},
      {"bad option", "", "--frobnicate", "", 2, "unknown option --frobnicate"},
      {"missing script", "", "--headless --script none.txt", "", 2, "none.txt: cannot open the script"},
      // A picture or recording that was never written must not pass as a good run.
      {"snapshot that cannot be written", "wait 2\nsnapshot no/such/folder/x.png\nwait 2\n",
       "--headless --script s.txt", "", 4, "could not write snapshot"},
      {"audio file that cannot be written", "wait 2\n", "--headless --script s.txt --audio-out no/such/folder/a.wav",
       "", 4, "cannot write the audio file"},
  };
  for (const exit_case& c : cases) {
    // The cases share one folder, so a case without a script leaves the previous s.txt in place.
    // That does no harm, as those cases do not name s.txt.
    if (*c.script) write_file(dir / "s.txt", c.script);
    auto r = run_game(dir, c.args, c.env);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find(c.output), std::string::npos) << c.what << "\n" << r.out;
    if (c.absent) {
      EXPECT_EQ(r.out.find(c.absent), std::string::npos) << c.what << "\n" << r.out;
    }
  }
}

// The console that explained a fatal error is gone with the window, so its
// error lines go to standard error; the message on standard output is as before.
TEST_F(Shell, FatalErrorsSayWhyOnStandardError) {
  // Three points are declared, so valid indexes are 0 to 2, and the one triangle starts with index
  // 9. The string has to outlive the table below, which keeps a pointer into it.
  const std::string bad_index =
      "Poly \"t\" 0,0, 1,\n3, 0,0,0, 1,0,0, 0,1.5,0,\n1, 9,1,1, 1,126,1, 2,1,126, 4,\n";
  struct fatal_case {
    const char* what;
    const char* file;      // written into the folder
    const char* contents;  // nullptr: the file is missing from a stocked folder
    bool stocked;          // the folder has the other models
    const char* out;
    std::string err;
    const char* absent_from_out;
  } cases[] = {
      {"started outside its data, even for -help", nullptr, nullptr, false, "Failed loading object: tree.ply\nstrerror() =  ",
       "tankfall: No game data in " + dir.string() + ": start the game with --data DIR", nullptr},
      {"not a model at all", "tree.ply", "Pony", true, "Failed loading object: tree.ply\n",
       "tankfall: 'tree.ply' is not a valid ply file\n", "strerror()"},
      {"a point index out of range", "tree.ply", bad_index.c_str(), true, "Failed loading object: tree.ply\n",
       "tankfall: 'tree.ply' triangle 0: point index 9 not in 0..2\n", "strerror()"},
      {"a later model missing: no word about the data folder", "rock1.ply", nullptr, true,
       "Failed loading object: rock1.ply\nstrerror() =  No such file or directory",
       "tankfall: Error opening file:\n", nullptr},
  };
  for (const fatal_case& c : cases) {
    // The folder is emptied and made again under the same path, because the first case's expected
    // message already contains that path.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    if (c.stocked) tf_test::stock_models(dir);
    if (c.file && c.contents) write_file(dir / c.file, c.contents);
    if (c.file && !c.contents) std::filesystem::remove(dir / c.file);
    // The models load before the help is printed, so -help is enough to reach these errors and no
    // script or display is needed.
    auto r = tf_test::run_game_split(dir, "-help", "", false);
    EXPECT_EQ(r.status, 255) << c.what;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << "\n" << r.err;
    if (c.absent_from_out) {
      EXPECT_EQ(r.out.find(c.absent_from_out), std::string::npos) << c.what << "\n" << r.out;
    }
    // The hint about the data folder belongs to a folder without any models. When the others are
    // there, a single bad or absent file must not be blamed on the folder.
    if (c.stocked) {
      EXPECT_EQ(r.err.find("No game data"), std::string::npos) << c.what << "\n" << r.err;
    }
  }
}

TEST_F(Shell, ALogThatCannotBeOpenedIsReportedOnce) {
  std::filesystem::create_directory(dir / "errors.txt");  // a folder where the log should be
  write_file(dir / "s.txt", "wait 3\n");
  auto r = tf_test::run_game_split(dir, "--headless --script s.txt -log_file");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // The run logs many lines, and each could fail in the same way. The complaint still comes once,
  // names the folder, and leaves the exit status at 0.
  EXPECT_EQ(count(r.err, "cannot write the log errors.txt in " + dir.string()), 1u) << r.err;
}

}  // namespace
