// The sound driver: mixes up to 16 playing samples into 24-frame blocks for
// the sound card, keeps a play queue, reads WAV files and resamples.
#pragma once
#include <cstdint>

inline constexpr int SND_MAX_ACTIVE = 16;
inline constexpr int SND_MAX_QUEUE = 16;
inline constexpr int SND_BLOCK_FRAMES = 24;

// Signed 8-bit mono data. Volumes are 0-64, 32 = the recorded level.
struct sample_type {
  int8_t* data;
  int32_t length;  // bytes
  int32_t left;
  int32_t right;
  void (*callback)();  // run on the audio thread when the sample has played out
};

struct snd_install_result {
  const char* error = "";  // the error text when the status is not 0
  int dsp_version = 0;
  int rate = 0;  // the output rate used
};

// 0, or a status: 1 memory / no card, 3 address or no card, 4 IRQ, 5 DMA.
int snd_install(int rate, int port, int irq, int dma, snd_install_result* result);
void snd_shutdown();
// The rate a card with this DSP version plays a requested rate at.
int snd_output_rate(int requested, int dsp_version);
bool snd_installed();

// Adds the sample to the playing sounds; with 16 playing, the oldest is dropped.
void snd_start(sample_type* sample);
// 0, 8 for no sample, 7 when 16 are already queued.
int snd_queue(sample_type* sample);

// Takes the sample off the playing sounds and out of the queue.
void snd_stop(sample_type* sample);

// Null with *error set on failure.
sample_type* snd_load_wav(const char* name, const char** error);
sample_type* snd_resample(const sample_type* sample, int from, int to, const char** error);
// Also stops the sample where it plays or waits.
void snd_free(sample_type* sample);

// Volume and callback changes, safe while the card is playing.
void snd_set_volume(sample_type* sample, int left, int right);
void snd_set_callback(sample_type* sample, void (*callback)());

// The card's interrupt: mixes the next block into `block` (24 bytes mono, 48
// stereo, left channel in the even bytes).
void snd_interrupt(uint8_t* block);
int snd_block_bytes();
