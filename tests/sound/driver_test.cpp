/*
 * These tests drive the sound driver through its public calls against the card described by the
 * BLASTER variable. Most of them install the driver, load small constant-valued WAV files, pull
 * mixed blocks with snd_interrupt and compare each output byte with a hand-worked level. The
 * driver's state is global, so an install must come before the first block, and the Driver fixture
 * shuts it down after each of its tests. Callbacks take no arguments and therefore report through
 * global counters. The loader, resampler and rate-clamp tests install no driver.
 */
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "sound/driver.h"
#include "support/run_game.h"
#include "wav_fixture.h"

namespace {
using tf_test::chunk;
using tf_test::fmt_body;
using tf_test::riff;
using tf_test::wav_of;

// Samples owned by a test, freed at its end.
struct samples {
  std::vector<sample_type*> all;
  sample_type* make(int length, int8_t value, int left = 32, int right = 32) {
    // WAV bytes are unsigned with silence at 128, so a signed value of -3 is stored as 125 and the
    // loader is expected to turn it back into -3.
    std::vector<uint8_t> bytes(static_cast<size_t>(length), static_cast<uint8_t>(value + 128));
    auto dir = tf_test::make_temp_dir("snd");
    tf_test::write_bytes(dir / "s.wav", wav_of(bytes));
    const char* err = "";
    sample_type* s = snd_load_wav((dir / "s.wav").c_str(), &err);
    // The file goes as soon as it is loaded, so the sample must not depend on it afterwards.
    std::filesystem::remove_all(dir);
    // This has to be EXPECT: the ASSERT macros return without a value and cannot be used in a
    // function that returns a pointer.
    EXPECT_NE(s, nullptr) << err;
    snd_set_volume(s, left, right);
    all.push_back(s);
    return s;
  }
  // A pool local to a test body is destroyed before TearDown runs, so samples may be freed while
  // the driver is still installed. No block is mixed between the two.
  ~samples() {
    for (sample_type* s : all) snd_free(s);
  }
};

// BLASTER has to be set before snd_install, which is checked against the card it describes. A
// failing ASSERT here leaves only this helper; the calling test carries on.
void install(const char* blaster, int port = 0x220, int irq = 5, int dma = 1) {
  setenv("BLASTER", blaster, 1);
  snd_install_result r;
  ASSERT_EQ(snd_install(11000, port, irq, dma, &r), 0) << r.error;
}

// The size is asked for on every call because it depends on the installed card: 24 frames make 24
// bytes in mono and 48 in stereo.
std::vector<uint8_t> block() {
  std::vector<uint8_t> b(static_cast<size_t>(snd_block_bytes()));
  snd_interrupt(b.data());
  return b;
}

class Driver : public ::testing::Test {
 protected:
  // This runs even after a failed ASSERT, so an installed driver cannot leak into the next test.
  // Some tests have already shut down by then, so a second snd_shutdown must be harmless.
  void TearDown() override { snd_shutdown(); }
};

TEST_F(Driver, MixingRuleAndClipping) {
  // Accumulators start at 128; each byte adds (volume * sample) >> 5, an
  // arithmetic shift; the sum is clipped to 0-255. Mono uses (left + right) / 2.
  struct mix_case {
    const char* blaster;
    int8_t value;
    int left, right;
    int want_even, want_odd;  // mono: every byte is want_even
  } cases[] = {
      {"A220 I5 D1 T3", 10, 32, 32, 138, 138},
      {"A220 I5 D1 T3", -3, 16, 16, 126, 126},   // -48 >> 5 = -2
      {"A220 I5 D1 T3", 100, 64, 64, 255, 255},  // 328 clips
      {"A220 I5 D1 T3", -100, 64, 64, 0, 0},     // -72 clips
      {"A220 I5 D1 T3", 40, 64, 0, 168, 168},    // mono: volume 32
      {"A220 I5 D1 T3", 40, 1, 0, 128, 128},     // (1 + 0) / 2 = 0: silent
      {"A220 I5 D1 T6", 40, 32, 0, 168, 128},    // stereo: left in the even bytes
      {"A220 I5 D1 T2", 40, 0, 64, 128, 208},
  };
  // Worked rows: 100 at volume 64 adds 6400 >> 5 = 200, giving 328 and so 255. For -3 at volume 16
  // the shift rounds down to -2, where a division would give -1 and 127 instead of 126.
  for (const mix_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.blaster << " value " << int(c.value) << " volumes " << c.left << "/"
                                    << c.right);
    install(c.blaster);
    samples pool;
    // At 100 frames the sample outlasts the 24-frame block, so no byte of the block is trailing
    // silence.
    snd_start(pool.make(100, c.value, c.left, c.right));
    const auto b = block();
    const bool stereo = b.size() == 48;
    // The first 11 characters, "A220 I5 D1 ", are the same in each row; what follows is the card
    // type, and T3 is the one mono card in the table.
    EXPECT_EQ(stereo, std::strcmp(c.blaster + 11, "T3") != 0);
    for (size_t i = 0; i < b.size(); i++)
      ASSERT_EQ(b[i], (stereo && i % 2) ? c.want_odd : c.want_even) << "byte " << i;
    snd_shutdown();
  }
}

int ended[17];
// A callback gets no argument to tell which sound ended, so each N yields a separate function with
// its own counter.
template <int N>
void on_end() {
  ended[N]++;
}
// Template arguments must be constants, so this table lets a loop choose the callback by a
// run-time index.
void (*const end_of[17])() = {on_end<0>, on_end<1>, on_end<2>, on_end<3>, on_end<4>, on_end<5>,
                              on_end<6>, on_end<7>, on_end<8>, on_end<9>, on_end<10>, on_end<11>,
                              on_end<12>, on_end<13>, on_end<14>, on_end<15>, on_end<16>};

TEST_F(Driver, SeventeenthSoundDropsTheOldestWithoutItsCallback) {
  install("A220 I5 D1 T3");
  samples pool;
  std::memset(ended, 0, sizeof ended);
  for (int i = 0; i < 17; i++) {
    // With 30 frames each, the sounds outlive the first block of 24 and end 6 frames into the
    // second. Value 1 at volume 32 adds exactly 1, which makes the first byte a count of the
    // sounds being mixed.
    sample_type* s = pool.make(30, 1);
    snd_set_callback(s, end_of[i]);
    snd_start(s);
  }
  const auto first = block();
  EXPECT_EQ(first[0], 128 + 16) << "16 sounds mix, not 17";
  block();
  EXPECT_EQ(ended[0], 0) << "the dropped sound never ends";
  for (int i = 1; i < 17; i++) EXPECT_EQ(ended[i], 1) << "sound " << i;
}

TEST_F(Driver, ShortSampleEndsInItsFirstBlock) {
  install("A220 I5 D1 T3");
  samples pool;
  std::memset(ended, 0, sizeof ended);
  sample_type* s = pool.make(10, 7);
  snd_set_callback(s, end_of[0]);
  snd_start(s);
  const auto b = block();
  EXPECT_EQ(ended[0], 1);
  // Ten frames at 128 + 7 = 135, then silence for the other 14. The callback has already run once
  // by now, and the next block must not run it again.
  for (int i = 0; i < 24; i++) EXPECT_EQ(b[i], i < 10 ? 135 : 128) << "frame " << i;
  block();
  EXPECT_EQ(ended[0], 1);
}

sample_type* looping = nullptr;
int loops = 0;
// Runs inside snd_interrupt when the sample ends, so snd_start must work from within a callback
// and the new pass must be mixed into the rest of the same block.
void restart() {
  loops++;
  snd_start(looping);
}

TEST_F(Driver, SelfRestartingSampleLoopsWithoutAGap) {
  install("A220 I5 D1 T6");
  samples pool;
  // 10 and 31 bytes: ends inside a block, and across a block boundary.
  for (int length : {10, 31}) {
    SCOPED_TRACE(length);
    looping = pool.make(length, 5);
    loops = 0;
    snd_set_callback(looping, restart);
    snd_start(looping);
    for (int n = 0; n < 6; n++) {
      const auto b = block();
      for (size_t i = 0; i < b.size(); i++) ASSERT_EQ(b[i], 133) << "block " << n << " byte " << i;
    }
    // Six blocks are 144 frames: 14 full passes of 10, or 4 full passes of 31 with the fifth still
    // under way.
    EXPECT_EQ(loops, 6 * 24 / length);
    // Without the callback the loop stops at the end of the current pass.
    snd_set_callback(looping, nullptr);
    // Three blocks are 72 frames, more than the rest of either pass, so the fourth block must
    // begin with silence.
    for (int n = 0; n < 3; n++) block();
    EXPECT_EQ(block()[0], 128);
  }
}

TEST_F(Driver, QueuedSamplesFollowEachOtherWithinTheBlock) {
  install("A220 I5 D1 T3");
  samples pool;
  sample_type* a = pool.make(30, 1);
  sample_type* b = pool.make(10, 2);
  sample_type* c = pool.make(5, 3);
  EXPECT_EQ(snd_queue(a), 0);
  EXPECT_EQ(snd_queue(b), 0);
  EXPECT_EQ(snd_queue(c), 0);
  std::vector<uint8_t> out;
  for (int n = 0; n < 3; n++) {
    auto blk = block();
    out.insert(out.end(), blk.begin(), blk.end());
  }
  // The first change falls at frame 30, inside the second block, and the next at frame 40 in that
  // same block. Frames 45 to 71 are silent because the queue has run out.
  for (int i = 0; i < 72; i++) EXPECT_EQ(out[i], i < 30 ? 129 : i < 40 ? 130 : i < 45 ? 131 : 128) << i;

  EXPECT_EQ(snd_queue(nullptr), 8);
  // No block is mixed between these calls, so nothing leaves the queue: 16 entries are accepted
  // and the next is refused with 7.
  for (int i = 0; i < 16; i++) EXPECT_EQ(snd_queue(a), 0);
  EXPECT_EQ(snd_queue(a), 7);
}

TEST_F(Driver, StartsFromAnotherThreadWhileTheCardMixes) {
  // The audio thread mixes and restarts a loop from its callback while this
  // thread starts sounds: no deadlock, no torn lists.
  install("A220 I5 D1 T6");
  samples pool;
  looping = pool.make(7, 1);
  snd_set_callback(looping, restart);
  snd_start(looping);
  sample_type* shot = pool.make(40, 1);
  std::atomic<bool> stop{false};
  // The thread checks no levels, since the mix depends on timing; the test passes by running to
  // its end.
  std::thread audio([&] {
    while (!stop) block();
  });
  for (int i = 0; i < 20000; i++) {
    snd_start(shot);
    // The result is ignored because the queue may well be full at this moment.
    if (i % 7 == 0) snd_queue(shot);
  }
  stop = true;
  // The join must come before the pool is destroyed, or the audio thread could still be mixing a
  // sample that has been freed.
  audio.join();
  snd_set_callback(looping, nullptr);
}

TEST(WavLoad, ChunkRules) {
  // The explicit length is needed because the first byte is zero and would otherwise end the
  // string at once.
  const std::string sound("\x00\x80\xff", 3);
  const std::string data = chunk("data", sound);
  const std::string list_body("INFOISFT\x04\0\0\0abc\0", 16);
  const std::string list = chunk("LIST", list_body);
  struct wav_case {
    const char* name;
    std::string bytes;
    const char* error;  // nullptr: loads
    std::string heard;  // the unsigned bytes it loads as
  } cases[] = {
      {"plain", riff({chunk("fmt ", fmt_body()), data}), nullptr, sound},
      {"long fmt chunk", riff({chunk("fmt ", fmt_body() + std::string(300, 'x')), data}), nullptr, sound},
      // The chunk ids are not checked: the chunk after the first is the sound.
      {"LIST before data", riff({chunk("fmt ", fmt_body()), list, data}), nullptr, list_body},
      {"LIST before fmt", riff({list, chunk("fmt ", fmt_body()), data}), nullptr, fmt_body()},
      {"not WAVE", "RIFF\x10\0\0\0AVI " + chunk("fmt ", fmt_body()) + data, "Not a valid .WAV file!", ""},
      {"short header", "RIFF\x10", "Error reading file!", ""},
      {"no data chunk", riff({chunk("fmt ", fmt_body())}), "Error reading file!", ""},
      {"data cut short", riff({chunk("fmt ", fmt_body())}) + "data\x10\0\0\0abc", "Error reading file!", ""},
  };
  auto dir = tf_test::make_temp_dir("wav");
  for (const wav_case& c : cases) {
    SCOPED_TRACE(c.name);
    tf_test::write_bytes(dir / "t.wav", c.bytes);
    const char* err = "";
    sample_type* s = snd_load_wav((dir / "t.wav").c_str(), &err);
    if (!c.error) {
      ASSERT_NE(s, nullptr) << err;
      ASSERT_EQ(s->length, static_cast<int>(c.heard.size()));
      // Loading subtracts 128, so the bytes 0x00, 0x80 and 0xff become -128, 0 and 127, the full
      // signed range.
      for (int i = 0; i < s->length; i++)
        EXPECT_EQ(s->data[i], static_cast<uint8_t>(c.heard[static_cast<size_t>(i)]) - 128) << "byte " << i;
      EXPECT_EQ(s->left, 32);
      EXPECT_EQ(s->right, 32);
      EXPECT_EQ(s->callback, nullptr);
      snd_free(s);
    } else {
      EXPECT_EQ(s, nullptr);
      EXPECT_STREQ(err, c.error);
    }
  }
  const char* err = "";
  EXPECT_EQ(snd_load_wav((dir / "missing.wav").c_str(), &err), nullptr);
  EXPECT_STREQ(err, "File not found!");
  std::filesystem::remove_all(dir);
}

TEST(Resample, PicksTheSourceByteAtEachStep) {
  sample_type src{};
  // Each byte equals its own index, so the wanted values below read directly as source positions.
  int8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  src.data = bytes;
  src.length = 10;
  src.left = 12;
  src.right = 40;
  src.callback = on_end<0>;
  struct rs_case {
    int to;
    std::vector<int> want;
  } cases[] = {
      {22000, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9}},
      {5500, {0, 2, 4, 6, 8}},
      {7333, {0, 1, 3, 4, 6, 7}},
  };
  // The source position advances by 11000 / to and is rounded down. For 7333 the step is about
  // 1.5, giving 0, 1, 3, 4, 6, 7, and the length 10 * 7333 / 11000 is cut to 6.
  for (const rs_case& c : cases) {
    SCOPED_TRACE(c.to);
    const char* err = "";
    sample_type* s = snd_resample(&src, 11000, c.to, &err);
    ASSERT_NE(s, nullptr) << err;
    ASSERT_EQ(s->length, static_cast<int>(c.want.size()));
    for (int i = 0; i < s->length; i++) EXPECT_EQ(s->data[i], c.want[i]) << i;
    EXPECT_EQ(s->left, 12);
    EXPECT_EQ(s->right, 40);
    EXPECT_EQ(s->callback, on_end<0>);
    // The result is a separate sample that the caller frees, while src and its bytes live on the
    // stack and must not go to snd_free.
    snd_free(s);
  }
}

TEST_F(Driver, InstallChecksTheResourcesAndTheCard) {
  setenv("BLASTER", "A220 I5 D1 T6", 1);
  struct install_case {
    int rate, port, irq, dma;
    int status;
    const char* error;
  } cases[] = {
      {11000, 0x2A0, 5, 1, 3, "Incorrect address specified"},
      {11000, 0x240, 5, 1, 3, "Incorrect address specified"},  // a listed port, but no card there
      {11000, 0x220, 4, 1, 4, "Incorrect IRQ specified"},
      {11000, 0x220, 5, 2, 5, "Incorrect DMA channel"},
      {11000, 0x220, 5, 1, 0, ""},
  };
  for (const install_case& c : cases) {
    snd_install_result r;
    EXPECT_EQ(snd_install(c.rate, c.port, c.irq, c.dma, &r), c.status) << std::hex << c.port;
    EXPECT_STREQ(r.error, c.error);
    // A refused install must leave nothing installed. The accepted row stands last, so each
    // refusal is tried with no driver in place.
    EXPECT_EQ(snd_installed(), c.status == 0);
  }
  // The reported rate is the requested one, clamped by the card.
  struct rate_case {
    const char* blaster;
    int requested, used, dsp;
  } rates[] = {
      {"A220 I5 D1 T6", 11000, 11000, 0x405}, {"A220 I5 D1 T6", 3000, 5000, 0x405},
      {"A220 I5 D1 T6", 50000, 45454, 0x405}, {"A220 I5 D1 T1", 30000, 22222, 0x105},
      {"A220 I5 D1 T2", 30000, 22727, 0x300}, {"A240 I7 D3", 11000, 11000, 0x405},
  };
  // No shutdown comes between rounds, so snd_install must also accept a call while installed and
  // take on the new card.
  for (const rate_case& c : rates) {
    SCOPED_TRACE(c.blaster);
    setenv("BLASTER", c.blaster, 1);
    // The install arguments have to match the card's own wiring, so they are picked from the
    // address digits in the string.
    const bool at_240 = c.blaster[1] == '2' && c.blaster[2] == '4';
    snd_install_result r;
    ASSERT_EQ(snd_install(c.requested, at_240 ? 0x240 : 0x220, at_240 ? 7 : 5, at_240 ? 3 : 1, &r), 0);
    EXPECT_EQ(r.rate, c.used);
    EXPECT_EQ(r.dsp_version, c.dsp);
  }
}

// The rows sit on both sides of each version boundary: the top rate is 22222 up to 0x202, 45454
// from 0x203, 22727 for 0x300 to 0x3FF and 45454 again from 0x400. Below, 5000 is the floor.
TEST(OutputRate, ClampedByTheDspVersion) {
  struct rate_case {
    int dsp, requested, used;
  } cases[] = {
      {0x105, 3000, 5000},   {0x105, 30000, 22222}, {0x202, 30000, 22222},
      {0x203, 30000, 30000},  // high-speed mono from 2.03 on
      {0x2FF, 50000, 45454}, {0x300, 30000, 22727}, {0x3FF, 22728, 22727},
      {0x400, 45000, 45000}, {0x405, 50000, 45454}, {0x40D, 11000, 11000},
  };
  for (const rate_case& c : cases)
    EXPECT_EQ(snd_output_rate(c.requested, c.dsp), c.used) << std::hex << c.dsp << std::dec << " " << c.requested;
}

TEST_F(Driver, OnlyTheCardsIrqAndDmaGetInterrupts) {
  // A driver on another IRQ or DMA channel installs, but the card's
  // interrupt never reaches it: nothing plays, no callback runs.
  struct wire_case {
    int irq, dma;
    bool plays;
  } cases[] = {{5, 1, true}, {7, 1, false}, {5, 3, false}};
  for (const wire_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "irq " << c.irq << " dma " << c.dma);
    setenv("BLASTER", "A220 I5 D1 T6", 1);
    snd_install_result r;
    ASSERT_EQ(snd_install(11000, 0x220, c.irq, c.dma, &r), 0);
    samples pool;
    std::memset(ended, 0, sizeof ended);
    sample_type* s = pool.make(100, 1);
    snd_set_callback(s, end_of[0]);
    snd_start(s);
    // The interrupts have to come from the card here, since calling snd_interrupt directly would
    // bypass the wiring under test. The 100 frames need five blocks of 24 to finish.
    for (int i = 0; i < 10; i++) wait_retrace();
    EXPECT_EQ(ended[0], c.plays ? 1 : 0);
    snd_shutdown();
  }
}

}  // namespace
