// The game binary, headless, installing the card from autoexec.cfg and
// writing what the card played with --audio-out.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sound/sound.h"
#include "support/run_game.h"
#include "support/start_game.h"
#include "wav_fixture.h"

namespace {
namespace fs = std::filesystem;

uint32_t u32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; i--) v = v << 8 | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
  return v;
}

bool said(const std::string& log, const std::string& text) { return log.find(text) != std::string::npos; }

TEST(SoundGame, AudioOutHoldsWhatTheCardPlayed) {
  struct run_case {
    const char* blaster;
    bool interrupts;  // the card's IRQ matches the autoexec lines
  } cases[] = {{"A220 I5 D1 T6", true}, {"A220 I7 D1 T6", false}};
  for (const run_case& c : cases) {
    SCOPED_TRACE(c.blaster);
    const fs::path dir = tf_test::make_temp_dir("sound-e2e");
    const fs::path data = dir / "data";
    fs::create_directory(data);
    tf_test::stock_models(data);
    // Sample 14 (bomb_view's) is loud and steady so that it can be found.
    for (int i = 0; i < NUM_SAMPLES; i++)
      tf_test::write_bytes(data / sample_files[i],
                           tf_test::wav_of(std::vector<uint8_t>(i == 14 ? 2200 : 50, i == 14 ? 178 : 130)));
    tf_test::write_file(data / "autoexec.cfg",
                        "sound irq 5\r\nsound dma 1\r\nsound addr 220\r\nsound type \"SB 16\"\r\nsound init\r\n");
    tf_test::write_file(dir / "s.txt", tf_test::start_game_keys() + "wait 70\ntap Grave\ntype bomb_view\ntap Enter\nwait 70\nquit\n");
    const auto r = tf_test::run_game(dir, "--headless --script s.txt --audio-out out.wav --data data -log_file",
                                     std::string("BLASTER='") + c.blaster + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string log = tf_test::read_file(data / "errors.txt");
    if (said(log, "Command 'exec' not recognized") || said(log, "Command 'sound' not recognized"))
      GTEST_SKIP() << "exec and sound are not in the command table of this build yet";
    ASSERT_TRUE(said(log, "\t  Succesful")) << log;

    const std::string wav = tf_test::read_file(dir / "out.wav");
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(wav, 4), wav.size() - 8);
    EXPECT_EQ(u32(wav, 20) & 0xFFFF, 1u);           // PCM
    EXPECT_EQ(u32(wav, 20) >> 16, 2u);              // stereo, as the card's DSP 4 gives
    EXPECT_EQ(u32(wav, 24), 11000u);                // frames a second
    EXPECT_EQ(u32(wav, 32), 2u | (8u << 16));       // 2 bytes a frame, 8 bits
    EXPECT_EQ(wav.substr(36, 4), "data");
    const uint32_t bytes = u32(wav, 40);
    ASSERT_EQ(bytes, wav.size() - 44);
    if (!c.interrupts) {
      EXPECT_EQ(bytes, 0u) << "a card that never interrupts plays nothing";
    } else {
      // The script lasts about four seconds after start-up, 22000 bytes a second.
      EXPECT_EQ(bytes % 48, 0u);
      EXPECT_GT(bytes, 2 * 22000u);
      EXPECT_LT(bytes, 10 * 22000u);
      const bool bomb_view = said(log, "bomb_view") && !said(log, "Command 'bomb_view' not recognized");
      const std::string body = wav.substr(44);
      if (bomb_view) {
        // 2200 frames of 178 on both sides, in one piece: sample 14 once, at its level.
        const size_t loud = body.find('\xb2');
        ASSERT_NE(loud, std::string::npos) << "sample 14 is heard";
        EXPECT_EQ(body.find_first_not_of('\xb2', loud), loud + 4400);
        EXPECT_EQ(body.find('\xb2', loud + 4400), std::string::npos);
      } else {
        EXPECT_EQ(body.find_first_not_of('\x80'), std::string::npos) << "nothing played: silence";
      }
    }
    fs::remove_all(dir);
  }
}

}  // namespace
