// The loudest moments of play, mixed by the game's own driver from the
// generated sample files: none of them may reach the mixer's hard clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "sound/driver.h"
#include "sound/sound.h"

namespace {

constexpr int FRAME_HZ = 70;  // the display's frame rate

// What the game's end callbacks do: nothing, replay the sample (a loop), or
// start another one (the turret chain).
std::array<sample_type*, NUM_SAMPLES> loaded{};
std::array<int, NUM_SAMPLES> then_play{};

template <int N>
void on_end() {
  if (then_play[N] >= 0) snd_start(loaded[static_cast<size_t>(then_play[N])]);
}
template <size_t... N>
constexpr std::array<void (*)(), NUM_SAMPLES> make_callbacks(std::index_sequence<N...>) {
  return {&on_end<static_cast<int>(N)>...};
}
constexpr auto callbacks = make_callbacks(std::make_index_sequence<NUM_SAMPLES>{});

struct Start {
  int frame;
  int sample;
  int volume = 32;  // both sides; the sample's volume from then on
  int then = -1;    // the sample its end starts
  bool play = true;  // false: only the volume and the end change
};

// A change of volume and end callback that starts nothing.
Start set(int frame, int sample, int volume, int then = -1) { return {frame, sample, volume, then, false}; }

struct Mix {
  const char* what;
  std::vector<Start> starts;
  int frames;  // how long to listen
};

std::vector<Start> every(int first, int step, int count, int sample, int volume = 32) {
  std::vector<Start> s;
  for (int i = 0; i < count; ++i) s.push_back({first + i * step, sample, volume});
  return s;
}

std::vector<Start> operator+(std::vector<Start> a, const std::vector<Start>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Result {
  int clipped = 0;  // output bytes at either end of the range
  int peak = 0;     // largest distance from silence (128)
  long bytes = 0;
};

Result mix(const Mix& m) {
  for (int i = 0; i < NUM_SAMPLES; ++i) {
    const char* err = "";
    loaded[static_cast<size_t>(i)] =
        snd_load_wav((std::filesystem::path(TF_DATA_DIR) / sample_files[i]).c_str(), &err);
    EXPECT_NE(loaded[static_cast<size_t>(i)], nullptr) << sample_files[i] << ": " << err;
    if (!loaded[static_cast<size_t>(i)]) return {};
    then_play[static_cast<size_t>(i)] = -1;
    snd_set_callback(loaded[static_cast<size_t>(i)], callbacks[static_cast<size_t>(i)]);
  }
  std::vector<Start> starts = m.starts;
  std::stable_sort(starts.begin(), starts.end(), [](const Start& a, const Start& b) { return a.frame < b.frame; });
  Result r;
  size_t next = 0;
  const long blocks = static_cast<long>(m.frames) * SAMPLE_RATE / FRAME_HZ / SND_BLOCK_FRAMES;
  uint8_t block[2 * SND_BLOCK_FRAMES];
  for (long b = 0; b < blocks; ++b) {
    // Starts land on the block in which their frame begins.
    const long now = b * SND_BLOCK_FRAMES;
    while (next < starts.size() && static_cast<long>(starts[next].frame) * SAMPLE_RATE / FRAME_HZ <= now) {
      const Start& s = starts[next++];
      sample_type* smp = loaded[static_cast<size_t>(s.sample)];
      snd_set_volume(smp, s.volume, s.volume);
      then_play[static_cast<size_t>(s.sample)] = s.then;
      if (s.play) snd_start(smp);
    }
    snd_interrupt(block);
    r.bytes += snd_block_bytes();
    for (int i = 0; i < snd_block_bytes(); ++i) {
      r.clipped += block[i] == 0 || block[i] == 255;
      r.peak = std::max(r.peak, std::abs(block[i] - 128));
    }
  }
  snd_shutdown();  // empties the playing list
  for (sample_type*& s : loaded) {
    snd_free(s);
    s = nullptr;
  }
  return r;
}

TEST(Mix, TheLoudestMomentsOfPlayNeverClip) {
  const Mix cases[] = {
      // A held flame thrower or laser: one sample every second frame.
      {"flame thrower", every(0, 2, 35, SAMPLE_FLAME1), 90},
      {"laser pods", every(0, 2, 35, SAMPLE_LASER), 90},
      // Twelve pod missiles leave two frames apart and land close together.
      {"missile salvo", every(0, 2, 12, SAMPLE_MISSLE) + every(40, 2, 12, SAMPLE_BOOM1), 160},
      // A MIRV's ten shells land within ten frames, after the split's own blast.
      {"MIRV", every(0, 1, 1, SAMPLE_BOOM1) + every(30, 1, 10, SAMPLE_BOOM1), 200},
      {"big blasts", every(0, 1, 1, SAMPLE_BOOM3) + every(3, 1, 1, SAMPLE_BOOM2) + every(5, 1, 3, SAMPLE_BOOM1),
       250},
      // The opening: the alarm under three tank engines, each looping.
      {"convoy", {{0, SAMPLE_ALARM, 32, SAMPLE_ALARM}, {15, SAMPLE_ENGINE, 32, SAMPLE_ENGINE},
                  {65, SAMPLE_ENGINE, 32, SAMPLE_ENGINE}, {115, SAMPLE_ENGINE, 32, SAMPLE_ENGINE}}, 190},
      // The alarm while the planes come closer, then the music as they fade.
      {"fly-by", {{0, SAMPLE_ALARM, 32, SAMPLE_ALARM}, {0, SAMPLE_AIRPLANE, 0, SAMPLE_AIRPLANE},
                  set(25, SAMPLE_AIRPLANE, 12, SAMPLE_AIRPLANE), set(50, SAMPLE_AIRPLANE, 25, SAMPLE_AIRPLANE),
                  set(75, SAMPLE_AIRPLANE, 37, SAMPLE_AIRPLANE), set(100, SAMPLE_AIRPLANE, 50, SAMPLE_AIRPLANE),
                  set(201, SAMPLE_ALARM, 32), set(201, SAMPLE_AIRPLANE, 24), {201, SAMPLE_BEAT2, 32, SAMPLE_BEAT2}},
       400},
      // Under the music three tanks arrive, each winding its turret up into
      // the loop, while the engine quietens by a third for each.
      {"barrels up", {{0, SAMPLE_BEAT2, 32, SAMPLE_BEAT2}, {0, SAMPLE_ENGINE, 33, SAMPLE_ENGINE},
                      set(0, SAMPLE_TURRET22, 32, SAMPLE_TURRET22), {30, SAMPLE_TURRET21, 32, SAMPLE_TURRET22},
                      set(30, SAMPLE_ENGINE, 22, SAMPLE_ENGINE), {75, SAMPLE_TURRET21, 32, SAMPLE_TURRET22},
                      set(75, SAMPLE_ENGINE, 11, SAMPLE_ENGINE), {120, SAMPLE_TURRET21, 32, SAMPLE_TURRET22},
                      set(120, SAMPLE_ENGINE, 0, SAMPLE_ENGINE)},
       180},
      // A tank drives, turns its hull and raises its barrel at once, each
      // motor's start running into its loop.
      {"tank controls", {{0, SAMPLE_ENGINE, 32, SAMPLE_ENGINE}, set(0, SAMPLE_TURRET22, 32, SAMPLE_TURRET22),
                         set(0, SAMPLE_TURRET2, 32, SAMPLE_TURRET2), {5, SAMPLE_TURRET21, 32, SAMPLE_TURRET22},
                         {8, SAMPLE_TURRET1, 32, SAMPLE_TURRET2}},
       120},
  };
  for (const Mix& m : cases) {
    const Result r = mix(m);
    EXPECT_LT(r.peak, 127) << m.what << ": peak " << r.peak << ", " << 100.0 * r.clipped / std::max(1L, r.bytes)
                           << " % clipped";
  }
}

}  // namespace
