// The game's sound object: the card settings, the master volume and the 29
// samples, played by their numbers.
#pragma once
#include <cstdint>

#include "sound/driver.h"

inline constexpr int NUM_SAMPLES = 29;
inline constexpr int SAMPLE_RATE = 11000;  // the rate the sample files are recorded at

extern const char* const sample_files[NUM_SAMPLES];

struct sound_type {
  int8_t installed;
  int8_t stereo_reverse;  // 1 = left and right are swapped when set
  int32_t port;
  int32_t irq;
  int32_t dma;
  int32_t master_volume;  // 1-30
  sample_type* loaded[NUM_SAMPLES];
  sample_type* played[NUM_SAMPLES];

  sound_type();
  ~sound_type();
  sound_type(const sound_type&) = delete;
  sound_type& operator=(const sound_type&) = delete;

  // Installs the driver and loads the samples; a sample that does not load
  // ends the program.
  int install_sound(int port, int irq, int dma);
  int play_sample(int id);
  int queue_sample(int id);
  int set_sample_volume(int id, int left, int right);
  int set_sample_callback(int id, void (*callback)());
  int set_master_volume(int level);
};

extern sound_type sound;

struct console_type;
// The console's `sound` command.
int sound_cmd(console_type* con, const char* line);
