// The virtual Sound Blaster. It sits at the resources the BLASTER environment
// variable names (default "A220 I5 D1 T6") and answers a driver the way the
// card does: only its own base port resets, and only a driver listening on
// its IRQ and DMA channel is ever interrupted. Each interrupt asks the driver
// for the next block of 8-bit unsigned output.
#pragma once
#include <cstdint>

struct sound_card_resources {
  int port = 0x220;
  int irq = 5;
  int dma = 1;
  int type = 6;
  int dsp_version = 0x405;  // major * 256 + minor
};

// The resources as BLASTER gives them now; fields it leaves out keep the defaults.
sound_card_resources sound_card_config();

// The DSP reset at `port`. Returns the DSP version when a card answers there
// (0xAA after the reset), or -1: no card at that port, or no audio device at
// all (then `no_device` is set).
int sound_card_reset(int port, bool* no_device);

// Starts output of `channels` channels at `rate` frames a second. Every
// interrupt calls `interrupt` with a block of `block_bytes` bytes to fill; it
// runs on the audio thread (or, headless, at retrace time on the caller's
// thread). A driver on the wrong IRQ or DMA channel is started but never
// interrupted. Returns 1, or -1 when the audio device could not be opened.
int sound_card_start(int rate, int channels, int block_bytes, int irq, int dma,
                     void (*interrupt)(uint8_t* block));
// Frames of one pull of the audio device (its buffer), and the rate it was
// opened at; 0 when no device is open.
int sound_card_device_frames();
int sound_card_device_rate();
// Stops output; when it returns no interrupt is running or will run.
void sound_card_stop();
// The CD drive started a track: headless, --audio-out carries the music
// too, also while the card plays nothing.
void sound_card_music_started();
// Stops output, closes the audio device and finishes the --audio-out file.
// Safe to call more than once.
void sound_card_shutdown();
