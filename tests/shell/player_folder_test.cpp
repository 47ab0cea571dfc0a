// scripts/player-folder: the folder `make run` starts the game in.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/run_game.h"

namespace {
namespace fs = std::filesystem;
using tf_test::make_temp_dir;
using tf_test::read_file;
using tf_test::write_file;

struct script_result {
  int status = -1;
  std::string out;  // the folder's path, a line feed
  std::string err;
};

// Runs the script with nothing of the caller's environment but PATH and `env`.
script_result player_folder(const fs::path& data, const std::string& env) {
  const fs::path err_file = make_temp_dir("pf-err") / "err.txt";
  const std::string cmd = "env -i PATH=\"$PATH\" " + env + " '" TF_SOURCE_DIR "/scripts/player-folder' '" +
                          data.string() + "' 2>'" + err_file.string() + "'";
  script_result r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.err = read_file(err_file);
  fs::remove_all(err_file.parent_path());
  return r;
}

class PlayerFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root = make_temp_dir("player");
    data = root / "build" / "data";
    fs::create_directories(data);
    // A small stand-in for the built data, with what a game run in the
    // build folder the old way left behind.
    write_file(data / "tree.ply", "tree v1");
    write_file(data / "texture2.pcx", "picture v1");
    write_file(data / "old.wav", "dropped by the next build");
    write_file(data / "autoexec.cfg", "key KEY_FIRE 57\n");
    write_file(data / "errors.txt", "the build's own log");
    write_file(data / "tfall_00.raw", "an old screenshot");
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root, data;
};

TEST_F(PlayerFolder, TheXdgConventionPicksTheFolder) {
  struct where_case {
    const char* what;
    std::string env;
    fs::path folder;
  } cases[] = {
      {"XDG_DATA_HOME", "HOME=" + (root / "home").string() + " XDG_DATA_HOME=" + (root / "xdg").string(),
       root / "xdg" / "tankfall"},
      {"no XDG_DATA_HOME: ~/.local/share", "HOME=" + (root / "home").string(),
       root / "home" / ".local" / "share" / "tankfall"},
      {"a relative XDG_DATA_HOME is ignored", "HOME=" + (root / "home").string() + " XDG_DATA_HOME=rel",
       root / "home" / ".local" / "share" / "tankfall"},
  };
  for (const where_case& c : cases) {
    const script_result r = player_folder(data, c.env);
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
    EXPECT_EQ(r.out, c.folder.string() + "\n") << c.what;
    EXPECT_EQ(read_file(c.folder / "tree.ply"), "tree v1") << c.what;
  }
}

TEST_F(PlayerFolder, RefusesWithAReason) {
  struct refuse_case {
    const char* what;
    fs::path data;
    std::string env;
    const char* says;
  } cases[] = {
      {"no build yet", root / "nothing", "HOME=" + root.string(), "build the game first"},
      {"a folder without game data", root, "HOME=" + root.string(), "holds no game data"},
      {"nowhere to put it", data, "", "neither XDG_DATA_HOME nor HOME is set"},
  };
  for (const refuse_case& c : cases) {
    const script_result r = player_folder(c.data, c.env);
    EXPECT_NE(r.status, 0) << c.what;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << "\n" << r.err;
    EXPECT_EQ(r.out, "") << c.what;
  }
}

// Two runs with a rebuild between them: the build's files follow the build,
// the player's stay as the player left them.
TEST_F(PlayerFolder, RebuildsUpdateTheDataAndKeepThePlayersFiles) {
  const std::string env = "XDG_DATA_HOME=" + (root / "xdg").string();
  const fs::path dir = root / "xdg" / "tankfall";
  script_result r = player_folder(data, env);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir / "autoexec.cfg"), "key KEY_FIRE 57\n");
  EXPECT_FALSE(fs::is_symlink(dir / "autoexec.cfg")) << "the player's own copy";
  EXPECT_TRUE(fs::is_directory(dir / "movies")) << "movie frames have their folder";
  for (const char* build_only : {"errors.txt", "tfall_00.raw"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / build_only))) << build_only;

  // The player plays: edits his settings, takes a screenshot, the game logs.
  write_file(dir / "autoexec.cfg", "key KEY_FIRE 30\n");
  write_file(dir / "errors.txt", "my log");
  write_file(dir / "tfall_00.raw", "my screenshot");
  write_file(dir / "movies" / "movie000.raw", "my movie frame");
  // He swaps in a picture of his own.
  fs::remove(dir / "texture2.pcx");
  write_file(dir / "texture2.pcx", "my picture");

  // The rebuild: new contents, a new file, a dropped one, a new default.
  write_file(data / "tree.ply", "tree v2");
  write_file(data / "water2.pcx", "water v2");
  fs::remove(data / "old.wav");
  write_file(data / "autoexec.cfg", "key KEY_FIRE 57\nkey KEY_VIEW 47\n");

  r = player_folder(data, env);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir / "tree.ply"), "tree v2");
  EXPECT_EQ(read_file(dir / "water2.pcx"), "water v2");
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "old.wav"))) << "no link to what the build dropped";
  EXPECT_EQ(read_file(dir / "autoexec.cfg"), "key KEY_FIRE 30\n");
  EXPECT_EQ(read_file(dir / "errors.txt"), "my log");
  EXPECT_EQ(read_file(dir / "tfall_00.raw"), "my screenshot");
  EXPECT_EQ(read_file(dir / "movies" / "movie000.raw"), "my movie frame");
  EXPECT_EQ(read_file(dir / "texture2.pcx"), "my picture");
  EXPECT_NE(r.err.find("keeping your own texture2.pcx"), std::string::npos) << r.err;

  // A deleted autoexec.cfg comes back as the new default.
  fs::remove(dir / "autoexec.cfg");
  r = player_folder(data, env);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir / "autoexec.cfg"), "key KEY_FIRE 57\nkey KEY_VIEW 47\n");
}

// The README's example: the game runs the demo from a player folder of links
// to the real data, and every picture it takes differs from the one before.
TEST(Demo, RunsFromAPlayerFolderAndShowsFourPictures) {
  const fs::path root = make_temp_dir("demo");
  const script_result folder = player_folder(TF_DATA_DIR, "XDG_DATA_HOME=" + (root / "xdg").string());
  ASSERT_EQ(folder.status, 0) << folder.err;
  const std::string dir = folder.out.substr(0, folder.out.size() - 1);
  const fs::path start = root / "start";
  fs::create_directory(start);
  auto r = tf_test::run_game(start, "--headless --data '" + dir + "' --script '" TF_SOURCE_DIR "/scripts/demo.txt'",
                             "", false);
  ASSERT_EQ(r.status, 0) << r.out;
  std::string before;
  for (const char* name : {"demo-1.png", "demo-2.png", "demo-3.png", "demo-4.png"}) {
    const std::string png = read_file(start / name);
    EXPECT_EQ(png.substr(1, 3), "PNG") << name;
    EXPECT_NE(png, before) << name;
    before = png;
  }
  EXPECT_TRUE(fs::exists(fs::path(dir) / "errors.txt")) << "the log is written in the player's folder";
  EXPECT_FALSE(fs::exists(start / "errors.txt"));
  fs::remove_all(root);
}

}  // namespace
