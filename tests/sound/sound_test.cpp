/*
 * These tests exercise the global sound object the way the console does: they send it "sound ..."
 * command lines, then check its fields, the lines printed to errors.txt and the bytes that
 * snd_interrupt mixes. The fixture gives each test its own working folder with a full set of
 * samples and a freshly constructed sound object. Address, IRQ and DMA must be set before "sound
 * init", which installs the driver and loads the samples; playing, queueing and setting sample
 * volumes or callbacks are refused until then.
 */
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "shell/settings.h"
#include "sound/sound.h"
#include "support/run_game.h"
#include "wav_fixture.h"

namespace {
namespace fs = std::filesystem;

// Every print of the console, one entry each, read back from the log.
std::vector<std::string> log_lines(const fs::path& dir) {
  std::vector<std::string> lines;
  const std::string text = tf_test::read_file(dir / "errors.txt");
  // Splits at each CR LF; text after the last one is not returned.
  size_t at = 0;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

// Tells whether run occurs in lines as one unbroken sequence. Writing the bound as i + run.size()
// keeps the unsigned arithmetic from wrapping when run is longer than lines.
bool has_run(const std::vector<std::string>& lines, const std::vector<std::string>& run) {
  for (size_t i = 0; i + run.size() <= lines.size(); i++) {
    size_t k = 0;
    while (k < run.size() && lines[i + k] == run[k]) k++;
    if (k == run.size()) return true;
  }
  return false;
}

// Runs in a folder of its own holding the 29 samples (sample i: i + 1 bytes of value i + 1).
class Sound : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = tf_test::make_temp_dir("sound");
    for (int i = 0; i < NUM_SAMPLES; i++)
      tf_test::write_bytes(dir / sample_files[i],
                           tf_test::wav_of(std::vector<uint8_t>(static_cast<size_t>(i + 1), uint8_t(129 + i))));
    old_cwd = fs::current_path();
    // The samples and the log are looked up by relative name, so the test folder has to be the
    // current one before any command runs.
    fs::current_path(dir);
    setenv("BLASTER", "A220 I5 D1 T6", 1);
    reset_sound();
    settings.log_file = 1;
    // With -1 loading prints a dot per sample; with 1 it prints the file names.
    console.verbose = -1;
  }
  void TearDown() override {
    settings.log_file = 0;
    reset_sound();
    // The folder must stop being the current one before it is deleted, or the next test's
    // current_path call would fail.
    fs::current_path(old_cwd);
    fs::remove_all(dir);
  }
  // Rebuilds the object in place, so code that refers to the global keeps working while all its
  // fields return to their initial values.
  static void reset_sound() {
    sound.~sound_type();
    new (&sound) sound_type();
  }
  void run(const char* line) { sound_cmd(&console, line); }
  std::vector<std::string> log() { return log_lines(dir); }
  // The ASSERT returns from this helper only, so a test goes on after a failed install.
  void init() {
    run("sound addr 220");
    run("sound irq 5");
    run("sound dma 1");
    run("sound init");
    ASSERT_EQ(sound.installed, 1);
  }
  fs::path dir, old_cwd;
};

TEST_F(Sound, CommandSettingsAndMessages) {
  run("sound");
  run("sound addr 2a0");
  run("sound irq 7");
  run("sound dma 3");
  EXPECT_EQ(sound.port, 0x2A0);
  EXPECT_EQ(sound.irq, 7);
  EXPECT_EQ(sound.dma, 3);
  // Without a value nothing changes.
  run("sound addr");
  run("sound irq");
  run("sound dma  ");
  EXPECT_EQ(sound.port, 0x2A0);
  EXPECT_EQ(sound.irq, 7);
  EXPECT_EQ(sound.dma, 3);
  run("sound stereo_reverse");
  EXPECT_EQ(sound.stereo_reverse, 1);
  run("sound stereo_reverse");
  // Only "not 1" is required of the normal state; the exact value is left open.
  EXPECT_NE(sound.stereo_reverse, 1);
  // The command refuses 31 and a missing value alike, and the master volume stays at its initial
  // 20.
  run("sound set_master_volume 31");
  run("sound set_master_volume");
  EXPECT_EQ(sound.master_volume, 20);
  run("sound set_master_volume 7");
  EXPECT_EQ(sound.master_volume, 7);
  run("sound type \"SB 16\"");
  // Keywords are case-sensitive: "Init" installs nothing and, like the type command above, prints
  // nothing. The comparison of the whole log below proves both.
  run("sound Init");
  EXPECT_EQ(sound.installed, -1);
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "\tPossible arg1: addr, irq, dma, init, stereo_reverse, set_master_volume",
                       "\tSOUND:: Base address set", "\tSOUND:: IRQ set", "\tSOUND:: DMA channel set",
                       "\tUsage: sound addr [port in hex]", "\tUsage: sound irq [irq]",
                       "\tUsage: sound dma [dma channel]", "\tStereo channels REVERSED", "\tStereo channels NORMAL",
                       "/tERROR: Bad master volume level", "/tERROR: Bad master volume level",
                       "\tSound:: Master Volume set"}));
}

TEST_F(Sound, InitWithoutAnIrqInstallsNothing) {
  run("sound addr 220");
  run("sound dma 1");
  run("sound init");
  EXPECT_EQ(sound.installed, -1);
  EXPECT_EQ(log().back(), "\tIncomplete SB settings, run SETUP.EXE");
  EXPECT_EQ(sound.play_sample(0), -1);
  EXPECT_EQ(sound.queue_sample(0), -1);
  EXPECT_EQ(sound.set_sample_volume(0, 1, 1), -1);
  EXPECT_EQ(sound.set_sample_callback(0, nullptr), -1);
  // The master volume can be set without a driver. Unlike the command, which rejects values above
  // 30, this method clamps them.
  EXPECT_EQ(sound.set_master_volume(40), 1);
  EXPECT_EQ(sound.master_volume, 30);
}

TEST_F(Sound, InitInstallsLoadsOnceAndReportsTheModel) {
  struct model_case {
    const char* blaster;
    const char* model;
  } cases[] = {{"A220 I5 D1 T6", "16"}, {"A220 I5 D1 T2", "Pro"}, {"A220 I5 D1 T3", "2.0"},
               {"A220 I5 D1 T1", "1.0/1.5"}};
  for (const model_case& c : cases) {
    SCOPED_TRACE(c.blaster);
    reset_sound();
    // The old log is removed so that the lines checked below come from this card alone.
    fs::remove(dir / "errors.txt");
    setenv("BLASTER", c.blaster, 1);
    init();
    run("sound init");  // a second one does nothing
    std::vector<std::string> want = {"\tAttempting to install SB driver...",
                                     "\t  Succesful",
                                     "\tSound Blaster ",
                                     c.model,
                                     " found at:\t  Address ",
                                     "220",
                                     "\t  IRQ ",
                                     "5",
                                     "\t  DMA ",
                                     "1",
                                     "\tLoading sounds:"};
    want.insert(want.end(), NUM_SAMPLES, ".");
    want.push_back("\tConverting sample frequencies:");
    const auto lines = log();
    EXPECT_TRUE(has_run(lines, want));
    EXPECT_EQ(lines.back(), "\tConverting sample frequencies:");
    for (int i = 0; i < NUM_SAMPLES; i++) {
      ASSERT_NE(sound.played[i], nullptr);
      // Lengths match the files byte for byte, so the conversion step must leave samples alone
      // when their rate already fits the card.
      EXPECT_EQ(sound.played[i]->length, i + 1);
      EXPECT_EQ(sound.played[i]->data[0], i + 1);
    }
  }
}

TEST_F(Sound, VerboseLoadingNamesTheFiles) {
  console.verbose = 1;
  init();
  console.verbose = -1;
  EXPECT_TRUE(has_run(log(), {"\tLoading sounds:", "\t  ", "boom1.wav", "\t  ", "moo1.wav"}));
}

// The card sits at 240 while the command says 220, which gives status 3. The settings survive the
// failure, so once the card moves a bare "sound init" is enough.
TEST_F(Sound, FailedInstallPrintsTheStatusAndMayBeRetried) {
  setenv("BLASTER", "A240 I5 D1 T6", 1);
  run("sound addr 220");
  run("sound irq 5");
  run("sound dma 1");
  run("sound init");
  EXPECT_EQ(sound.installed, -1);
  EXPECT_TRUE(has_run(log(), {"\tAttempting to install SB driver...", "\tERROR: Sound Blaster init failed",
                              "\tsb_status error code = ", "3", "\t", "Incorrect address specified"}));
  EXPECT_EQ(sound.play_sample(0), -1);
  setenv("BLASTER", "A220 I5 D1 T6", 1);
  run("sound init");
  EXPECT_EQ(sound.installed, 1);
}

TEST_F(Sound, VolumeTableAndMasterVolume) {
  init();
  sample_type* s = sound.played[3];
  run("sound set_master_volume 30");
  // A volume is scaled by master / 20, so 32 becomes 32 * 30 / 20 = 48. The limit is 64 a side,
  // and each side is judged on its own.
  EXPECT_EQ(sound.set_sample_volume(3, 32, 32), 1);
  EXPECT_EQ(s->left, 48);
  EXPECT_EQ(s->right, 48);
  sound.set_master_volume(40);  // clamps to 30: nothing changes
  EXPECT_EQ(sound.master_volume, 30);
  EXPECT_EQ(s->left, 48);
  sound.set_sample_volume(3, 43, 10);  // 64 and 15
  EXPECT_EQ(s->left, 64);
  EXPECT_EQ(s->right, 15);
  sound.set_sample_volume(3, 44, 20);  // 66 is too loud: that side keeps its value
  EXPECT_EQ(s->left, 64);
  EXPECT_EQ(s->right, 30);
  // A new master volume rescales the stored values by new / old, rounding down: 30 * 10 / 30 = 10
  // on the right.
  sound.set_master_volume(10);
  EXPECT_EQ(s->left, 21);  // 64 * 10 / 30
  EXPECT_EQ(s->right, 10);
  // Samples never set by hand are rescaled too: 32 goes to 48 at master 30 and to 16 at master 10.
  EXPECT_EQ(sound.played[0]->left, 32 * 30 / 20 * 10 / 30);
  sound.set_master_volume(0);
  EXPECT_EQ(sound.master_volume, 1);
  EXPECT_EQ(sound.set_sample_volume(29, 1, 1), -1);
}

TEST_F(Sound, StereoReverseSwapsTheSides) {
  init();
  for (int reverse : {-1, 1}) {
    SCOPED_TRACE(reverse);
    sound.stereo_reverse = static_cast<int8_t>(reverse);
    // Sample 23 holds 24 frames of value 24. At the initial master volume 32 stays 32, so the loud
    // side reads 128 + 24 = 152 and the other stays at 128. The sample ends with the block, so the
    // second round starts from silence.
    sound.set_sample_volume(23, 32, 0);  // a full block of 24
    EXPECT_EQ(sound.play_sample(23), 1);
    uint8_t b[48];
    snd_interrupt(b);
    const int loud = 128 + 24;
    EXPECT_EQ(b[0], reverse == 1 ? 128 : loud);
    EXPECT_EQ(b[1], reverse == 1 ? loud : 128);
    EXPECT_EQ(b[46], b[0]);
    EXPECT_EQ(b[47], b[1]);
  }
}

int engine_passes = 0;
// Restarts the sample by number from inside its own callback, so play_sample must be callable
// while a block is being mixed.
void engine_loop() {
  engine_passes++;
  sound.play_sample(16);
}

TEST_F(Sound, PlayQueueAndCallbacksByNumber) {
  init();
  EXPECT_EQ(sound.play_sample(29), -1);
  EXPECT_EQ(sound.queue_sample(29), -1);
  EXPECT_EQ(sound.set_sample_callback(29, nullptr), -1);
  // Sample 16 is 17 bytes of 17: looped through its callback.
  engine_passes = 0;
  EXPECT_EQ(sound.set_sample_callback(16, engine_loop), 1);
  sound.play_sample(16);
  uint8_t b[48];
  for (int n = 0; n < 17; n++) {
    snd_interrupt(b);
    for (int i = 0; i < 48; i++) ASSERT_EQ(b[i], 128 + 17);
  }
  // 17 blocks of 24 frames are 408 frames, exactly 24 passes of 17.
  EXPECT_EQ(engine_passes, 24);
  sound.set_sample_callback(16, nullptr);
  // The last callback has already started one more pass; 48 frames are enough to play out its 17
  // before the queue is checked.
  for (int n = 0; n < 2; n++) snd_interrupt(b);
  // Queued: 2 bytes of 2, then 3 bytes of 3.
  EXPECT_EQ(sound.queue_sample(1), 1);
  EXPECT_EQ(sound.queue_sample(2), 1);
  snd_interrupt(b);
  // Stereo output has two bytes a frame: two frames of 128 + 2, three of 128 + 3, then one of
  // silence.
  const uint8_t want[] = {130, 130, 130, 130, 131, 131, 131, 131, 131, 131, 128, 128};
  for (int i = 0; i < 12; i++) EXPECT_EQ(b[i], want[i]) << i;
}

TEST_F(Sound, MissingSampleIsFatal) {
  // The threadsafe style runs the test again in a child process, so the exit happens there and the
  // parent's sound object stays uninstalled for the second check.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  fs::remove(dir / "tick2.wav");
  EXPECT_EXIT(init(), ::testing::ExitedWithCode(255), "Error on sample 5: File not found!\n\n");
  tf_test::write_bytes(dir / "tick2.wav", "RIFF\4\0\0\0WAVE");
  EXPECT_EXIT(init(), ::testing::ExitedWithCode(255), "Error on sample 5: Error reading file!");
}

}  // namespace
