// The setup program itself, headless from scripts with text snapshots, and
// once in a real terminal through tmux.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/run_game.h"

namespace {
namespace fs = std::filesystem;

// One snapshot: 25 rows of 80 cells (each cell's UTF-8 text) and attributes.
struct text_shot {
  // Indexed by row, then column, with no bounds check in the readers below, so a shot cut short
  // must not be asked for the lines it lacks.
  std::vector<std::vector<std::string>> cells;
  std::vector<std::string> attrs;  // 160 hex digits a row
  std::string row(int r) const {
    std::string s;
    for (const std::string& c : cells[static_cast<size_t>(r)]) s += c;
    return s;
  }
  // Here n counts cells, not bytes: at(0, 0, 2) on a frame corner gives two box characters, six
  // bytes of UTF-8.
  std::string at(int r, int c, int n) const {
    std::string s;
    for (int i = c; i < c + n; i++) s += cells[static_cast<size_t>(r)][static_cast<size_t>(i)];
    return s;
  }
  // Two digits belong to each cell, so column 3 is read from offsets 6 and 7 of the row's string.
  std::string attr(int r, int c) const { return attrs[static_cast<size_t>(r)].substr(static_cast<size_t>(2 * c), 2); }
};

// The file is read as 25 lines of text, one line between, then 25 lines of attributes. A file with
// fewer lines ends the loops early and gives fewer rows rather than an error.
text_shot read_shot(const fs::path& p) {
  text_shot s;
  std::istringstream in(tf_test::read_file(p));
  std::string line;
  for (int r = 0; r < 25 && std::getline(in, line); r++) {
    std::vector<std::string> row;
    for (size_t i = 0; i < line.size();) {
      size_t n = 1;
      const unsigned char b = static_cast<unsigned char>(line[i]);
      // The lead byte tells the length of the character. A box character such as ╔ starts with
      // 0xE2, so three bytes become one cell and the column numbers stay those of the screen.
      // Plain ASCII keeps n at 1.
      if (b >= 0xF0) n = 4;
      else if (b >= 0xE0) n = 3;
      else if (b >= 0xC0) n = 2;
      row.push_back(line.substr(i, n));
      i += n;
    }
    s.cells.push_back(row);
  }
  // This drops the line between the two blocks; without it the attributes would all sit one row
  // too low.
  std::getline(in, line);
  for (int r = 0; r < 25 && std::getline(in, line); r++) s.attrs.push_back(line);
  return s;
}

// A key held long enough for a loop that looks 18 times a second.
std::string key(const std::string& k) { return "press " + k + "\nwait 6\nrelease " + k + "\nwait 4\n"; }
// Each key is released before the next press, so n counts separate steps of the bar and not one
// long hold. Zero gives an empty script.
std::string keys(const std::string& k, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += key(k);
  return s;
}

// 16-bit stereo PCM of one constant value.
std::string tone_wav(int frames) {
  // The lengths are passed because the bytes include zeros, at which a string built from the bare
  // literal would end.
  std::string fmt = std::string("\x01\x00\x02\x00", 4) + std::string("\xf8\x2a\x00\x00", 4) +
                    std::string("\xe0\xab\x00\x00", 4) + std::string("\x04\x00\x10\x00", 4);  // 11000 Hz
  std::string data;
  // A frame is a left and a right sample of two bytes each, so 11000 frames make 44000 bytes, one
  // second at this rate.
  for (int i = 0; i < frames * 2; i++) data += std::string("\x00\x20", 2);
  // Writes the low byte first, as RIFF wants, whatever the host's own byte order: 44000 is 0xABE0
  // and comes out as E0 AB 00 00.
  auto u32 = [](size_t v) {
    std::string s;
    for (int i = 0; i < 4; i++) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
  };
  // The RIFF size counts what follows it: 4 for "WAVE", 8 for each chunk's header, and both
  // bodies. With 44000 bytes of data that is 4 + 8 + 16 + 8 + 44000 = 44036.
  return "RIFF" + u32(4 + 8 + fmt.size() + 8 + data.size()) + "WAVEfmt " + u32(fmt.size()) + fmt + "data" +
         u32(data.size()) + data;
}

// The folder outlives the run so that its snapshots and saved files can be read; the test removes
// it. A failed ASSERT returns before that and leaves the folder on disk.
struct setup_run {
  fs::path dir;
  int status = -1;
  std::string out;
};

// Runs tankfall-setup headless in a folder holding the test sample, a disc
// (unless `disc` is false) and `autoexec`.
setup_run run_setup(const std::string& script, const std::string& autoexec, const std::string& env = "",
                    bool disc = true) {
  setup_run r;
  r.dir = tf_test::make_temp_dir("setup");
  std::string fire(2000, '\x90');
  // The data size written here has to agree with the length of `fire`: D0 07 is 0x07D0, which is
  // 2000.
  tf_test::write_file(r.dir / "fire1.wav", "RIFF" + std::string("\x00\x00\x00\x00", 4) + "WAVEfmt " +
                                               std::string("\x10\x00\x00\x00\x01\x00\x01\x00\xf8\x2a\x00\x00\xf8\x2a\x00\x00\x01\x00\x08\x00", 20) +
                                               "data" + std::string("\xd0\x07\x00\x00", 4) + fire);
  if (disc) {
    fs::create_directory(r.dir / "cd");
    tf_test::write_file(r.dir / "cd" / "1.bin", "data");
    tf_test::write_file(r.dir / "cd" / "2.wav", tone_wav(11000));
  }
  // An empty `autoexec` means no file at all, not an empty one; the menu test relies on this to
  // see the defaults.
  if (!autoexec.empty()) tf_test::write_file(r.dir / "autoexec.cfg", autoexec);
  tf_test::write_file(r.dir / "s.txt", script);
  // The cd makes the script and its snapshots resolve inside the folder. BLASTER is fixed and
  // TANKFALL_CD_DIR removed so that the caller's environment can't change the result; `env` comes
  // after them, so a test can override either. Error output joins the normal output, and thus
  // shows up in the failure messages that print `out`.
  const std::string cmd = "cd '" + r.dir.string() + "' && env -u TANKFALL_CD_DIR BLASTER='A220 I5 D1 T6' " + env +
                          " '" TF_BINARY_DIR "/tankfall-setup' --headless --script s.txt --max-seconds 60 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  // The pipe is drained to its end before pclose, since a program with more output than the pipe
  // holds would block while pclose waited for it.
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int st = pclose(p);
  // An exit code exists only after a normal exit; otherwise -1 is kept, which fails the tests'
  // check for 0.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// One cell left and one right are checked, so the bar must reach across the row and not just cover
// the item's name.
bool highlighted(const text_shot& s, int row) { return s.attr(row, 3) == "F1" && s.attr(row, 42) == "F1"; }

// The bar starts on row 4 and Up wraps it to row 15. Four Downs then go 4, 5, 6, 8, since row 7
// holds dashes.
TEST(SetupProgram, MenuKeysMoveTheBarAndSkipTheDashRows) {
  const auto r = run_setup("wait 10\nsnapshot a.txt\n" + key("Up") + "snapshot b.txt\n" + keys("Down", 4) +
                               "snapshot c.txt\n",
                           "");
  ASSERT_EQ(r.status, 0) << r.out;
  const text_shot a = read_shot(r.dir / "a.txt"), b = read_shot(r.dir / "b.txt"), c = read_shot(r.dir / "c.txt");
  EXPECT_EQ(a.at(1, 32, 14), "Tankfall Setup");
  EXPECT_EQ(a.at(0, 0, 2), "╔═");
  EXPECT_TRUE(highlighted(a, 4));
  EXPECT_EQ(a.at(5, 61, 8), "No Sound") << "no file: no sound";
  EXPECT_EQ(a.at(13, 60, 4), "2.23");
  EXPECT_EQ(a.at(14, 62, 1), "D") << "the first CD drive";
  EXPECT_TRUE(highlighted(b, 15)) << "Up from the first item goes to the last";
  EXPECT_FALSE(highlighted(b, 4));
  EXPECT_TRUE(highlighted(c, 8)) << "Down from the last item, then past item 3 and the dashes";
  // The dash row keeps its ordinary colours, while the bar has F1.
  EXPECT_EQ(c.attr(7, 10), "1F");
  fs::remove_all(r.dir);
}

// Goes through the whole path in one run: choose the card, test the sound, save. The bar stands on
// row 5 after the installation, so two Downs reach the sound test on row 8. From there five Ups
// pass 6, 5, 4 and the last item, and end on the one above it, which saves.
TEST(SetupProgram, ManualSelectionInstallsTheChosenCardAndTheSaveWritesIt) {
  // Address: Right from 220 to 230, Left to 220 and 210, Left again wraps to
  // 280, then Right twice back to 220. IRQ: 7 first, Left is 5. DMA: 1.
  const std::string script = "wait 10\n" + key("Down") + key("Enter") + "snapshot a.txt\n" + key("Right") +
                             keys("Left", 3) + "snapshot b.txt\n" + keys("Right", 2) + key("Enter") +
                             keys("Left", 1) + key("Enter") + key("Enter") + "snapshot c.txt\n" + key("Enter") +
                             "wait 10\nsnapshot d.txt\n" + keys("Down", 2) + key("Enter") + "wait 200\n" +
                             "snapshot e.txt\n" + keys("Up", 5) + key("Enter") + "wait 10\n";
  // The file's IRQ differs from the one chosen later and its drive from the default D, so the
  // checks can tell values read from the file from those picked in the menu.
  const auto r = run_setup(script, "rem mine\r\nsound irq 9\r\ncd drive  E\r\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const text_shot a = read_shot(r.dir / "a.txt"), b = read_shot(r.dir / "b.txt");
  EXPECT_EQ(a.at(19, 5, 39), "Select the address of your SoundBlaster");
  EXPECT_EQ(a.attr(20, 10), "E1") << "220 is highlighted first";
  EXPECT_FALSE(highlighted(a, 5)) << "the menu bar is off during the selection";
  EXPECT_EQ(b.attr(20, 35), "E1") << "Left from 210 wraps to 280";
  const text_shot c = read_shot(r.dir / "c.txt");
  EXPECT_EQ(c.at(19, 5, 25), "Attempt to install SB at:");
  EXPECT_EQ(c.at(20, 5, 31), "Address: 220,  IRQ: 5,  DMA: 1?");
  EXPECT_EQ(c.attr(21, 5), "E1") << "Yes first";
  // Taken after the card is installed but before the sound test is started, so the menu already
  // shows the new values.
  const text_shot d = read_shot(r.dir / "d.txt");
  EXPECT_EQ(d.at(19, 5, 33), "Soundblaster base address correct");
  EXPECT_EQ(d.at(20, 5, 28), "Now test sound to verify IRQ");
  EXPECT_EQ(d.at(5, 61, 5), "SB 16");
  EXPECT_EQ(d.at(6, 61, 3), "220");
  EXPECT_EQ(d.at(7, 57, 1), "5");
  EXPECT_EQ(d.at(14, 62, 1), "E") << "the file's drive";
  EXPECT_TRUE(highlighted(d, 5));
  const text_shot e = read_shot(r.dir / "e.txt");
  EXPECT_EQ(e.at(23, 5, 25), "Sound played successfully");
  EXPECT_EQ(e.at(19, 33, 6), "Center");
  // The whole file is compared: the user's own line survives, IRQ 9 is replaced where it stood,
  // the other sound lines follow it, the drive's two spaces become one, and the line ends stay CR
  // LF.
  EXPECT_EQ(tf_test::read_file(r.dir / "autoexec.cfg"),
            "rem mine\r\nsound irq 5\r\nsound dma 1\r\nsound addr 220\r\nsound type \"SB 16\"\r\nsound init\r\n"
            "cd drive E\r\n");
  fs::remove_all(r.dir);
}

// The file says IRQ 7 while run_setup's BLASTER says 5. The test therefore never gets past "Left",
// and Esc is the way out that is checked.
TEST(SetupProgram, AWrongIrqWaitsForEscAndSaysWhy) {
  const std::string script =
      "wait 10\n" + keys("Down", 3) + key("Enter") + "wait 100\nsnapshot a.txt\n" + key("Esc") + "wait 10\nsnapshot b.txt\n";
  const auto r = run_setup(script, "sound irq 7\nsound dma 1\nsound addr 220\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const text_shot a = read_shot(r.dir / "a.txt"), b = read_shot(r.dir / "b.txt");
  EXPECT_EQ(a.at(19, 5, 4), "Left") << "still waiting for the first pass";
  EXPECT_EQ(a.at(23, 5, 20), "Press <esc> to abort");
  EXPECT_EQ(b.at(21, 5, 17), "ERROR: User Abort");
  EXPECT_EQ(b.at(22, 5, 47), "If your compter froze, it was probably due to a");
  EXPECT_EQ(b.at(23, 5, 15), "bad IRQ setting");
  fs::remove_all(r.dir);
}

// The drives stand five columns apart from A at column 5, so D is at 5 + 3 * 5 = 20 and N at 5 +
// 13 * 5 = 70. Four Lefts from D go C, B, A and round to N.
TEST(SetupProgram, CdDriveListWrapsAndTheCdTestPlaysTheFirstAudioTrack) {
  const std::string script = "wait 10\n" + keys("Down", 5) + key("Enter") + "snapshot a.txt\n" + keys("Left", 4) +
                             "snapshot b.txt\n" + key("Esc") + "snapshot c.txt\n" + key("Down") + key("Enter") +
                             "wait 5\nsnapshot d.txt\n";
  const auto r = run_setup(script, "");
  ASSERT_EQ(r.status, 0) << r.out;
  const text_shot a = read_shot(r.dir / "a.txt"), b = read_shot(r.dir / "b.txt"), c = read_shot(r.dir / "c.txt");
  EXPECT_EQ(a.at(19, 5, 21), "Select your CD drive:");
  EXPECT_EQ(a.attr(20, 20), "E1") << "D, the current drive";
  EXPECT_EQ(b.attr(20, 70), "E1") << "Left from A wraps to N";
  EXPECT_EQ(c.at(14, 62, 1), "N") << "Esc keeps the highlighted drive";
  const text_shot d = read_shot(r.dir / "d.txt");
  EXPECT_EQ(d.at(19, 5, 62), "No CD in drive, no audio tracks on CD, or drive is not a CDROM")
      << "drive N is no CD drive";

  // A fresh run starts on drive D again. The same script serves with and without a disc, so the
  // folder's contents alone make the difference.
  const std::string cd_test = "wait 10\n" + keys("Down", 6) + key("Enter") + "wait 5\nsnapshot a.txt\n" +
                              key("Enter") + "snapshot b.txt\n";
  const auto with_disc = run_setup(cd_test, "");
  ASSERT_EQ(with_disc.status, 0) << with_disc.out;
  EXPECT_EQ(read_shot(with_disc.dir / "a.txt").at(19, 5, 28), "Press <enter> to continue...");
  // Enter must also wipe the prompt, so the same 28 cells are expected to be blank.
  EXPECT_EQ(read_shot(with_disc.dir / "b.txt").at(19, 5, 28), std::string(28, ' '));
  const auto no_disc = run_setup(cd_test, "", "", false);
  EXPECT_EQ(read_shot(no_disc.dir / "a.txt").at(19, 5, 20), "MSCDEX not installed");
  EXPECT_EQ(read_shot(no_disc.dir / "a.txt").at(13, 60, 12), "Not Detected");
  for (const fs::path& p : {r.dir, with_disc.dir, no_disc.dir}) fs::remove_all(p);
}

// The real terminal front end, driven through tmux.
TEST(SetupProgram, RunsInARealTerminal) {
  if (std::system("command -v tmux > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  const fs::path dir = tf_test::make_temp_dir("setup-tmux");
  // The process id names a tmux server of its own, so parallel runs don't meet and kill-server at
  // the end can't close the user's sessions.
  const std::string session = "tfsetup" + std::to_string(::getpid());
  const std::string tmux = "tmux -L " + session + " ";
  // The pane has the program's 80 by 25 cells. The backslash keeps the outer shell from expanding
  // $?, leaving it to the pane's shell, which knows the program's exit code. The sleep holds the
  // pane open long enough for that line to be captured.
  const std::string start = tmux + "new-session -d -s s -x 80 -y 25 \"cd '" + dir.string() + "' && '" TF_BINARY_DIR
                            "/tankfall-setup'; echo EXIT=\\$?; sleep 20\"";
  ASSERT_EQ(std::system(start.c_str()), 0);
  auto capture = [&]() {
    std::string out;
    FILE* p = popen((tmux + "capture-pane -p -t s").c_str(), "r");
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
  };
  // Polls up to 50 times with 100 ms between, so about five seconds pass before it gives up; a
  // quick machine goes on at once.
  auto wait_for = [&](const std::string& text) {
    for (int i = 0; i < 50; i++) {
      if (capture().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  };
  // From here on the checks are EXPECTs, so a failure still reaches kill-server and the folder's
  // removal.
  EXPECT_TRUE(wait_for("Tankfall Setup")) << capture();
  EXPECT_TRUE(wait_for("║   z. Exit Without Saving")) << capture();
  // Up goes to the last item; Enter there leaves, and the terminal is back.
  std::system((tmux + "send-keys -t s Up").c_str());
  // Nothing on the screen is polled for the bar's move, so this pause gives Up time to act; an
  // Enter handled before it would pick the first item.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  std::system((tmux + "send-keys -t s Enter").c_str());
  EXPECT_TRUE(wait_for("EXIT=0")) << capture();
  // Looked at only after EXIT=0 has appeared, when the program has ended and can no longer be
  // drawing its title.
  EXPECT_EQ(capture().find("Tankfall Setup"), std::string::npos) << "the screen is given back";
  std::system((tmux + "kill-server").c_str());
  fs::remove_all(dir);
}

}  // namespace
