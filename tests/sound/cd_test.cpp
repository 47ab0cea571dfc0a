// The `cd` command on a drive made of a small folder of generated tracks.
#include <stdlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console_test_util.h"
#include "core/random.h"
#include "platform/cd_drive.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "sound/cd.h"
#include "sound/sound.h"
#include "support/run_game.h"
#include "wav_fixture.h"

namespace {
namespace fs = std::filesystem;

// 16-bit PCM holding `frames` frames of the constant `value` on every channel.
std::string pcm16(int rate, int channels, int frames, int16_t value) {
  // Builds the 16-byte format chunk by hand, low byte first: format 1 for PCM, the channel count,
  // the rate, the bytes per second, the bytes per frame and 16 bits per sample. Stereo at 11000
  // gives 44000 bytes per second and 4 per frame. The strings carry explicit lengths because a
  // zero byte would end them early.
  std::string fmt;
  fmt += std::string("\x01\x00", 2);
  fmt += static_cast<char>(channels);
  fmt += '\0';
  tf_test::put32(fmt, static_cast<uint32_t>(rate));
  tf_test::put32(fmt, static_cast<uint32_t>(rate * channels * 2));
  fmt += static_cast<char>(channels * 2);
  fmt += std::string("\x00\x10\x00", 3);
  std::string data;
  for (int i = 0; i < frames * channels; i++) {
    // The low byte goes first: 8192 is 0x2000 and becomes 00 20, and -8192 becomes 00 E0.
    data += static_cast<char>(value & 0xFF);
    data += static_cast<char>((value >> 8) & 0xFF);
  }
  return tf_test::riff({tf_test::chunk("fmt ", fmt), tf_test::chunk("data", data)});
}

// Track 1 data, track 2 half a second of stereo, track 3 a quarter of a
// second of mono; a hidden file and a folder are no tracks.
void make_disc(const fs::path& dir) {
  fs::create_directories(dir / "sub");
  write_file((dir / "01-data.bin").string(), "a data track, not audio");
  // The length follows from frames over rate: 5500 / 11000 is half a second, and 5512 / 22050
  // below is just under a quarter.
  write_file((dir / "02-long.wav").string(), pcm16(11000, 2, 5500, 8192));
  write_file((dir / "03-short.wav").string(), pcm16(22050, 1, 5512, -8192));
  write_file((dir / ".hidden.wav").string(), pcm16(11000, 2, 100, 0));
}

// Lets `seconds` of virtual time pass.
void pass(double seconds) {
  // Time moves by whole retraces, and adding 0.5 rounds to the nearest one instead of cutting the
  // fraction off.
  for (int i = 0; i < static_cast<int>(seconds * RETRACE_HZ + 0.5); i++) wait_retrace();
}

// Gives each test a fresh console, a small disc in the folder "cd" and the cd command registered.
// The loop mode and the drive service are global, so they are reset before the test and shut down
// after it.
class cd_test : public scratch_dir_test {
 protected:
  console_type con;
  void SetUp() override {
    scratch_dir_test::SetUp();
    // A folder set in the caller's environment would be used in place of the "cd" folder made
    // here.
    unsetenv("TANKFALL_CD_DIR");
    make_disc("cd");
    register_cmd(&con, cd_cmd, "cd");
    cd_loop_mode = 0;
    con.verbose = -1;
  }
  void TearDown() override {
    cd_shutdown();
    unsetenv("TANKFALL_CD_DIR");
    scratch_dir_test::TearDown();
  }
  // The messages a line printed, each joined back from the rows it wrapped onto.
  rows run(const char* line) {
    // The position divided by the row length is the row the console stands on, so new output
    // starts one row below.
    const int first = con.text_len / CONSOLE_COLS + 1;
    exec(&con, line);
    rows out;
    for (int r = first; r <= con.text_len / CONSOLE_COLS; r++) {
      const std::string row = text_row(con, r);
      // A row filled to the last column is taken to continue on the next. A message that is
      // exactly one row long would therefore be joined to the one after it.
      const bool continues = r > first && text_row(con, r - 1).size() == CONSOLE_COLS;
      if (continues)
        out.back() += row;
      else
        out.push_back(row);
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
  }
};

TEST_F(cd_test, every_word_with_its_messages) {
  // The lines run in order on one console and each depends on those before it. "cd play 2" appears
  // four times: it plays at first, then fails because drive E is selected, then because the door
  // is open, and at the end because the service is closed.
  struct word_case {
    const char* line;
    rows out;
    bool highlighted = false;
  } cases[] = {
      {"cd", {"  cd args: open close reset door_open door_close play stop resume drive rand info volume"}, true},
      {"cd open", {"  MSCDEX found, version: 2.23"}},
      {"cd info", {"  Track 1: Data", "  Track 2: Audio", "  Track 3: Audio"}},
      {"cd play", {"  cd::play requires track number"}},
      {"cd play 1", {"  cd::ret = 0", "  BCD error: Not an audio track"}},
      {"cd play 4", {"  cd::ret = 0", "  BCD error: Track out of range"}},
      {"cd play x", {"  cd::ret = 0", "  BCD error: Track out of range"}},
      {"cd play 2", {}},
      {"cd stop", {}},
      {"cd resume", {}},
      {"cd reset", {}},
      {"cd volume", {"  cd::volume requires value"}},
      {"cd volume 256", {"  Volume must be (0-255)"}, true},
      {"cd volume -1", {"  Volume must be (0-255)"}, true},
      {"cd volume 100", {}},
      {"cd loop", {"  cd::volume requires value"}},
      {"cd drive", {"  Need drive letter"}},
      {"cd drive 1x", {"  Need drive letter"}},
      {"cd drive e", {}},
      {"cd play 2", {"  cd::ret = 0", "  Device error: Unknown unit"}},
      {"cd drive D", {}},
      {"cd door_open", {}},
      {"cd play 2", {"  cd::ret = 0", "  Device error: Drive not ready"}},
      {"cd info", {}},
      {"cd door_close", {}},
      {"cd stop", {}},
      {"cd resume", {"  cd::ret = 0", "  BCD error: Audio not playing"}},
      {"cd bogus", {"  arg1 not recognised"}, true},
      {"cd close", {}},
      {"cd play 2", {"  cd::ret = 0", "  BCD error: MSCDEX not found"}},
  };
  for (const word_case& c : cases) {
    SCOPED_TRACE(c.line);
    const int first = con.text_len / CONSOLE_COLS + 1;
    EXPECT_EQ(run(c.line), c.out);
    if (!c.out.empty()) {
      EXPECT_EQ(row_highlighted(con, first), c.highlighted);
    }
  }
  EXPECT_EQ(settings.cd_volume, 100) << "a refused volume changes nothing";
  EXPECT_EQ(cd_selected_drive(), CD_DRIVE_INDEX) << "the refused letter changed nothing";
  EXPECT_EQ(cd_is_playing(), 0) << "a closed service plays nothing";
}

TEST_F(cd_test, loop_values_are_whole_numbers) {
  // Only the word "rand" selects random play; typing its value, -1, gives 0. The mode carries over
  // between cases, so "cd loop -1" after "cd loop 3" shows that a refused value switches looping
  // off and does not leave 3 standing.
  struct loop_case {
    const char* line;
    int mode;
  } cases[] = {{"cd loop rand", -1}, {"cd loop 255", 255}, {"cd loop 200", 200}, {"cd loop 3", 3},
               {"cd loop -1", 0},    {"cd loop 0", 0},     {"cd loop x", 0}};
  for (const loop_case& c : cases) {
    run(c.line);
    EXPECT_EQ(cd_loop_mode, c.mode) << c.line;
  }
}

TEST_F(cd_test, play_stop_and_resume_follow_the_clock) {
  run("cd open");
  run("cd play 2");  // half a second
  EXPECT_EQ(cd_is_playing(), 1);
  pass(0.25);
  run("cd stop");
  EXPECT_EQ(cd_is_playing(), 0);
  // Two seconds pass while stopped and must not use up the quarter second that is left. After the
  // resume the track still plays at 0.2 seconds and is over at 0.3.
  pass(2);
  run("cd resume");  // a quarter of a second left
  EXPECT_EQ(cd_is_playing(), 1);
  pass(0.2);
  EXPECT_EQ(cd_is_playing(), 1);
  pass(0.1);
  EXPECT_EQ(cd_is_playing(), 0);
  // Volume 0 is silent but still plays.
  run("cd volume 0");
  run("cd play 3");
  EXPECT_EQ(cd_is_playing(), 1);
}

TEST_F(cd_test, the_loop_check_restarts_its_track_at_the_end) {
  run("cd open");
  run("cd loop 3");
  // Nothing is playing yet, so the check itself starts track 3.
  cd_loop_check();
  EXPECT_EQ(cd_is_playing(), 1);
  pass(0.3);
  EXPECT_EQ(cd_is_playing(), 0) << "a quarter-second track is over";
  // Once per frame count: a modal screen presenting at the same count does
  // not check again.
  frame_count = 64;
  // The check acts at counts 64 and 128 and does nothing at 65. The second call at 64 must not
  // restart the track that was stopped in between, since that count has already been handled.
  cd_frame_check();
  EXPECT_EQ(cd_is_playing(), 1);
  run("cd stop");
  cd_frame_check();
  EXPECT_EQ(cd_is_playing(), 0);
  frame_count = 65;
  cd_frame_check();
  EXPECT_EQ(cd_is_playing(), 0);
  frame_count = 128;
  cd_frame_check();
  EXPECT_EQ(cd_is_playing(), 1);
  // The counter is global, so it is put back for the tests that follow.
  frame_count = 0;
  // A loop track past the disc's last track switches looping off.
  run("cd stop");
  run("cd loop 9");
  cd_loop_check();
  EXPECT_EQ(cd_loop_mode, 0);
  EXPECT_EQ(cd_is_playing(), 0);
}

TEST_F(cd_test, random_tracks_are_audio_tracks_and_verbose_says_which) {
  run("cd open");
  con.verbose = 1;
  // A fixed seed makes the draws repeatable. Twenty of them give the data track, number 1, ample
  // chance to turn up if it were not excluded.
  set_rand_state(12345);
  for (int i = 0; i < 20; i++) {
    const rows out = run("cd rand");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0] == "  Playing random track: 2" || out[0] == "  Playing random track: 3") << out[0];
  }
  con.verbose = -1;
  EXPECT_EQ(run("cd rand"), rows{});
  // With the loop on "rand", the check runs "cd rand" when nothing plays.
  register_cmd(&console, cd_cmd, "cd");  // the check runs "cd rand" on the game's console
  run("cd stop");
  run("cd loop rand");
  cd_loop_check();
  EXPECT_EQ(cd_is_playing(), 1);
}

TEST_F(cd_test, a_disc_of_data_tracks_tries_the_last_draw_and_fails) {
  fs::remove_all("cd");
  fs::create_directory("cd");
  write_file("cd/1.bin", "data");
  write_file("cd/2.bin", "more data");
  run("cd open");
  EXPECT_EQ(run("cd rand"), rows{}) << "without verbose a failed random play is silent";
  con.verbose = 1;
  const rows out = run("cd rand");
  ASSERT_EQ(out.size(), 3u);
  // The number depends on the draw, so only the text before it is compared.
  EXPECT_EQ(out[0].rfind("  Playing random track: ", 0), 0u);
  EXPECT_EQ(out[1], "  cd::ret = 0");
  EXPECT_EQ(out[2], "  BCD error: Not an audio track");
  // The folder is emptied while the service stays open, so the tracks must be looked up again and
  // not remembered from "cd open".
  fs::remove_all("cd");
  fs::create_directory("cd");
  EXPECT_EQ(run("cd rand"), rows{"  No CD in drive or CD has no tracks"});
}

TEST_F(cd_test, without_a_disc_folder_cd_audio_goes_off) {
  setenv("TANKFALL_CD_DIR", "nowhere", 1);
  const int first = con.text_len / CONSOLE_COLS + 1;
  EXPECT_EQ(run("cd open"), rows{"  MSCDEX not found, no cd audio availible"});
  EXPECT_TRUE(row_highlighted(con, first));
  EXPECT_EQ(settings.no_cd_audio, 1);
  // Every later line and check does nothing at all.
  for (const char* line : {"cd open", "cd info", "cd play 2", "cd bogus", "cd"}) EXPECT_EQ(run(line), rows{}) << line;
  // The mode is set directly because, with CD audio off, a "cd loop rand" line would do nothing.
  cd_loop_mode = -1;
  cd_loop_check();
  EXPECT_EQ(cd_is_playing(), 0);
  // The variable names the folder.
  settings.no_cd_audio = -1;
  // The flag had to be cleared first, or this "cd open" would be ignored like the lines above. The
  // temporary path string may go after the call because setenv keeps its own copy.
  setenv("TANKFALL_CD_DIR", (dir / "cd").c_str(), 1);
  EXPECT_EQ(run("cd open"), rows{"  MSCDEX found, version: 2.23"});
}

TEST(cd_errors, device_texts_by_code) {
  EXPECT_STREQ(cd_device_error_text(0), "Write-protect violation");
  EXPECT_STREQ(cd_device_error_text(9), "Printer out of paper: world coming to an end");
  EXPECT_STREQ(cd_device_error_text(15), "Invalid disk change");
  // Codes 0 to 15 have texts of their own, so 16 and -1 test the first values beyond either end.
  EXPECT_STREQ(cd_device_error_text(16), "Invalid error");
  EXPECT_STREQ(cd_device_error_text(-1), "Invalid error");
}

// The game with a disc: the start-up lines pick the one audio track, and
// --audio-out holds what the speakers played, music over the card or alone.
TEST(cd_game, music_reaches_audio_out) {
  for (const bool with_card : {false, true}) {
    SCOPED_TRACE(with_card ? "with the sound card" : "music alone");
    const fs::path dir = tf_test::make_temp_dir("cd-e2e");
    const fs::path data = dir / "data";
    fs::create_directories(data / "cd");
    tf_test::stock_models(data);
    tf_test::write_bytes(data / "cd" / "1.bin", "data");
    // The frames last 22000 / 11000 = 2 seconds. In 8-bit sound silence is 128 and 8192 / 256 =
    // 32, so the music shows up in the output as 160, the byte 0xA0 searched for below.
    tf_test::write_bytes(data / "cd" / "2.wav", pcm16(11000, 2, 22000, 8192));  // 2 s, +32 in 8 bits
    if (with_card) {
      // The sound effects hold nothing but the silent level 128, so mixing them in cannot change
      // the 0xA0 bytes of the music.
      for (const char* name : sample_files) tf_test::write_bytes(data / name, tf_test::wav_of({128, 128}));
      tf_test::write_file(data / "autoexec.cfg", "sound irq 5\nsound dma 1\nsound addr 220\nsound init\n");
    }
    tf_test::write_file(dir / "s.txt", "wait 140\nquit\n");
    // The output file is given relative to the folder the game starts in, while the log goes to
    // the data folder, so the two are read from different places.
    const auto r = tf_test::run_game(dir, "--headless --script s.txt --audio-out out.wav --data data -log_file",
                                     "BLASTER='A220 I5 D1 T6'");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string log = tf_test::read_file(data / "errors.txt");
    EXPECT_NE(log.find("MSCDEX found, version: 2.23"), std::string::npos) << log;
    EXPECT_NE(log.find("cd loop rand"), std::string::npos);
    EXPECT_NE(log.find("cd close"), std::string::npos);
    const std::string wav = tf_test::read_file(dir / "out.wav");
    ASSERT_GT(wav.size(), 44u);
    // The samples start after the 44 bytes of WAV header.
    const std::string body = wav.substr(44);
    const size_t first = body.find('\xa0');
    ASSERT_NE(first, std::string::npos) << "the music is heard";
    // If the music lasts to the end of the file there is no other byte to find, and the length is
    // then measured to the end of the body.
    const size_t last = body.find_first_not_of('\xa0', first);
    // About 2 s of stereo at 11000 frames a second, minus what the script cut.
    const size_t run = (last == std::string::npos ? body.size() : last) - first;
    // Two channels of one byte at 11000 frames a second make 22000 bytes a second. The unbroken
    // stretch must be longer than 33000 bytes, or 1.5 seconds, and at most 44000, the whole track.
    EXPECT_GT(run, 11000u * 2 * 3 / 2);
    EXPECT_LE(run, 11000u * 2 * 2);
    fs::remove_all(dir);
  }
}

}  // namespace
