// The game's sound object: the card settings, the master volume and the 29
// samples, played by their numbers.
#pragma once
#include <cstdint>

#include "sound/driver.h"

inline constexpr int NUM_SAMPLES = 29;
inline constexpr int SAMPLE_RATE = 11000;  // the rate the sample files are recorded at

// Sample ids: the index into sample_files, named after the file.
enum sample_id {
  SAMPLE_BOOM1,
  SAMPLE_MOO1,
  SAMPLE_BOOM2,
  SAMPLE_FIRE1,
  SAMPLE_TICK1,
  SAMPLE_TICK2,
  SAMPLE_FIRE2,
  SAMPLE_FLAME1,
  SAMPLE_RING,
  SAMPLE_LETTERS1,
  SAMPLE_CHANGE1,
  SAMPLE_CRICKET,
  SAMPLE_ALARM,
  SAMPLE_THUD,
  SAMPLE_CHANGE2,
  SAMPLE_FLAMES,
  SAMPLE_ENGINE,
  SAMPLE_TURRET21,
  SAMPLE_TURRET22,
  SAMPLE_TURRET23,
  SAMPLE_TURRET1,
  SAMPLE_TURRET2,
  SAMPLE_TURRET3,
  SAMPLE_BOOM3,
  SAMPLE_MISSLE,
  SAMPLE_SHIELD1,
  SAMPLE_LASER,
  SAMPLE_AIRPLANE,
  SAMPLE_BEAT2
};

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
  // Ends the sample wherever it plays or waits; its end callback does not run.
  int stop_sample(int id);
  int set_master_volume(int level);
};

extern sound_type sound;

// The card's model as the game names it from its DSP version ("16", "Pro", ...).
const char* sound_model_name(int dsp_version);

struct console_type;
// The console's `sound` command.
int sound_cmd(console_type* con, const char* line);
