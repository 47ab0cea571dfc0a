// The mixer's cost per block, and how long a sound takes from play_sample to
// the audio device.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/sound_card.h"
#include "sound/driver.h"

namespace {

// Fills the data with a ramp that wraps at 256: seed 1 starts at 17 and climbs by 4. left and
// right shift against each other with the seed but always add up to 60. The caller releases the
// result with free_sample.
sample_type* make_sample(int length, int seed) {
  sample_type* s = new sample_type{};
  s->data = new int8_t[static_cast<size_t>(length)];
  for (int i = 0; i < length; i++) s->data[i] = static_cast<int8_t>((i * (seed + 3) + seed * 17) & 0xFF);
  s->length = length;
  s->left = 20 + seed;
  s->right = 40 - seed;
  return s;
}

void free_sample(sample_type* s) {
  delete[] s->data;
  delete s;
}

// 16 voices into stereo blocks, each voice ending and restarting now and then.
void BM_Mixer16VoicesStereo(benchmark::State& state) {
  setenv("BLASTER", "A220 I5 D1 T6", 1);
  snd_install_result r;
  if (snd_install(11000, 0x220, 5, 1, &r) != 0) {
    state.SkipWithError(r.error);
    return;
  }
  constexpr int LENGTH = 24 * 200;
  std::vector<sample_type*> voices;
  // Each voice is 7 samples longer than the one before, so they run out at different times instead
  // of all in one block.
  for (int i = 0; i < SND_MAX_ACTIVE; i++) voices.push_back(make_sample(LENGTH + 7 * i, i));
  for (sample_type* s : voices) snd_start(s);
  uint8_t block[48];
  int64_t n = 0;
  for (auto _ : state) {
    snd_interrupt(block);
    benchmark::DoNotOptimize(block);
    // Without this restart the voices would run out and the loop would go on to time an idle
    // mixer.
    if (++n % 200 == 0)
      for (sample_type* s : voices) snd_start(s);
  }
  state.counters["blocks/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Shut down before freeing, since the driver was handed pointers to these samples.
  snd_shutdown();
  for (sample_type* s : voices) free_sample(s);
}
BENCHMARK(BM_Mixer16VoicesStereo);

// play_sample to the device: the wait until the audio thread mixes the sound
// (measured) plus the device buffer it then sits in (one SDL pull).
std::atomic<int64_t> mixed_at{0};
// Runs as the sample's callback; the nonzero time it stores is what ends the polling loop in
// BM_PlayToDeviceLatency.
void note_mixed() {
  mixed_at = std::chrono::duration_cast<std::chrono::nanoseconds>(
                 std::chrono::steady_clock::now().time_since_epoch())
                 .count();
}

void BM_PlayToDeviceLatency(benchmark::State& state) {
  platform_options opts;
  opts.headless = false;
  std::string err;
  platform_init(opts, err);
  setenv("BLASTER", "A220 I5 D1 T6", 1);
  snd_install_result r;
  if (snd_install(11000, 0x220, 5, 1, &r) != 0) {
    state.SkipWithError((std::string("no audio device: ") + r.error).c_str());
    opts.headless = true;
    platform_init(opts, err);
    return;
  }
  const double buffer_ms = 1000.0 * sound_card_device_frames() / sound_card_device_rate();
  sample_type* blip = make_sample(1, 0);
  blip->callback = note_mixed;
  double total_ms = 0;
  for (auto _ : state) {
    // Cleared before snd_start: clearing afterwards could wipe out a callback that had already
    // come, and the loop below would wait forever.
    mixed_at = 0;
    const auto start = std::chrono::steady_clock::now();
    snd_start(blip);
    while (mixed_at == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
    // The end time comes from the callback, not from when this thread wakes, so the 50 microsecond
    // polling step adds nothing to the result.
    const double ms = (mixed_at - std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count()) / 1e6;
    total_ms += ms;
    state.SetIterationTime(ms / 1000.0);
  }
  state.counters["mix_wait_ms"] = total_ms / static_cast<double>(state.iterations());
  state.counters["device_buffer_ms"] = buffer_ms;
  state.counters["total_ms"] = total_ms / static_cast<double>(state.iterations()) + buffer_ms;
  snd_shutdown();
  sound_card_shutdown();
  free_sample(blip);
  // Puts the platform back to headless for whatever benchmark runs next.
  opts.headless = true;
  platform_init(opts, err);
}
BENCHMARK(BM_PlayToDeviceLatency)->UseManualTime()->Iterations(50);

}  // namespace
