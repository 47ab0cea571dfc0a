/*
 * Plays a driver's 8-bit blocks on an emulated sound card by calling its interrupt handler
 * whenever a block is due. Headless, on_retrace() works out from virtual time how many blocks are
 * due, mixes the CD's music over them and writes them to the WAV file. Otherwise SDL's audio
 * thread calls pull(), which cuts blocks to the length the device asks for. Both paths share the
 * handler and the output format, which sound_card_start() sets only after stopping the previous
 * output. The WAV file outlives single starts and stops; finish_wav() completes it at shutdown or
 * exit.
 */
#include "platform/sound_card.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/cd_drive.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/sdl_library.h"

using plat::sdl;

namespace {
// Largest block in bytes. It sizes the buffers handed to the handler, and sound_card_start()
// refuses anything larger, so the handler cannot be asked to fill more than they hold.
constexpr int MAX_BLOCK = 96;
constexpr int DEVICE_FRAMES = 128;  // one pull of the SDL device: about 12 ms at 11000 Hz

// Output in progress.
bool running = false;
bool wired = false;  // the driver listens on the card's IRQ and DMA channel
void (*isr)(uint8_t*) = nullptr;
int out_rate = 11000;
int out_channels = 1;
int out_block = 24;

// Headless: blocks are due by virtual time, counted from the first retrace
// after the start.
bool have_base = false;
// In PIT ticks, like the time handed to the retrace hook.
uint64_t base_ticks = 0;
uint64_t blocks_done = 0;

// SDL: the device and the part of a block it has not taken yet.
bool sdl_audio_up = false;
SDL_AudioDeviceID device = 0;
int device_frames = 0;
int device_rate = 0;
uint8_t pending[MAX_BLOCK];
int pending_pos = 0;
int pending_len = 0;

// --audio-out: what the card played, as a WAV file.
std::FILE* wav = nullptr;
// Sample bytes written so far, without the header; finish_wav() puts the count into the header.
uint32_t wav_bytes = 0;
int wav_rate = 11000;
int wav_channels = 1;
// Together with wav_path this keeps a finished or failed file from being opened again, which would
// truncate it.
bool wav_done = false;
std::string wav_path;  // the file finished last
bool atexit_set = false;

// Little-endian byte by byte, as WAV wants it, whatever the host's own order.
void put_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Fills 44 bytes from wav_rate and wav_channels, so both must be set first. The RIFF size leaves
// out its own first 8 bytes, hence 36 plus the data. With one byte a sample, 11000 Hz stereo gives
// 22000 bytes a second and 2 bytes a frame.
void wav_header(uint8_t* h, uint32_t data_bytes) {
  std::memcpy(h, "RIFF", 4);
  put_u32(h + 4, 36 + data_bytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put_u32(h + 16, 16);
  h[20] = 1;  // PCM
  h[21] = 0;
  h[22] = static_cast<uint8_t>(wav_channels);
  h[23] = 0;
  put_u32(h + 24, static_cast<uint32_t>(wav_rate));
  put_u32(h + 28, static_cast<uint32_t>(wav_rate * wav_channels));
  h[32] = static_cast<uint8_t>(wav_channels);
  h[33] = 0;
  h[34] = 8;
  h[35] = 0;
  std::memcpy(h + 36, "data", 4);
  put_u32(h + 40, data_bytes);
}

void finish_wav();

// The file is opened at the first start of output, in that output's format.
void open_wav(int rate, int channels) {
  // A file already open keeps the format it was opened with, whatever a later start asks for.
  if (wav || !platform_headless() || platform_opts().audio_out.empty()) return;
  if (wav_done && wav_path == platform_opts().audio_out) return;
  wav_done = false;
  wav_path = platform_opts().audio_out;
  wav_bytes = 0;
  wav_rate = rate;
  wav_channels = channels;
  wav = std::fopen(platform_opts().audio_out.c_str(), "wb");
  if (!wav) {
    std::fprintf(stderr, "tankfall: cannot write the audio file %s: %s\n", platform_opts().audio_out.c_str(),
                 std::strerror(errno));
    plat::output_failed();
    wav_done = true;
    return;
  }
  uint8_t h[44];
  // The lengths are not known yet: this header holds the place, and finish_wav() writes over it.
  wav_header(h, 0);
  std::fwrite(h, 1, sizeof h, wav);
  if (!atexit_set) {
    atexit_set = true;
    std::atexit(finish_wav);
  }
}

void finish_wav() {
  if (!wav) {
    // Nothing ever played: the file still says so.
    if (!platform_headless() || platform_opts().audio_out.empty()) return;
    if (wav_done && wav_path == platform_opts().audio_out) return;
    const sound_card_resources r = sound_card_config();
    open_wav(11000, r.dsp_version >= 0x300 ? 2 : 1);
    if (!wav) return;
  }
  uint8_t h[44];
  wav_header(h, wav_bytes);
  // The writes during play are not checked one by one; the stream's error flag remembers a failure
  // until here. The close stands first in the next condition so that it happens even when this
  // failed.
  const bool ok = !std::ferror(wav) && std::fseek(wav, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, wav) == sizeof h;
  if (std::fclose(wav) != 0 || !ok) {
    std::fprintf(stderr, "tankfall: could not finish the audio file %s\n", wav_path.c_str());
    plat::output_failed();
  }
  wav = nullptr;
  wav_done = true;
}

// A block with another channel count than the file's is left out, since its samples would be read
// as the wrong frames.
void played(const uint8_t* block, int bytes) {
  if (!wav || out_channels != wav_channels) return;
  std::fwrite(block, 1, static_cast<size_t>(bytes), wav);
  wav_bytes += static_cast<uint32_t>(bytes);
}

// While the card plays nothing, --audio-out still takes the CD's music,
// written by time from the retrace where it became audible.
bool music_alone = false;
uint64_t alone_base = 0;
uint64_t alone_frames = 0;
uint64_t last_retrace = 0;

// Counts the frames due from the start of the music, not from the last retrace, so rounding does
// not add up. One second after alone_base at 11000 Hz, 11000 frames are due: in mono 114 blocks of
// 96 and a last one of 56.
void write_music_alone(uint64_t ticks) {
  const uint64_t from = last_retrace;
  last_retrace = ticks;
  if (!wav) return;
  if (!music_alone) {
    if (!cd_audible(from, ticks)) return;
    music_alone = true;
    alone_base = from;
    alone_frames = 0;
  }
  const uint64_t due = (ticks - alone_base) * static_cast<uint64_t>(wav_rate) / PIT_HZ;
  uint8_t block[MAX_BLOCK];
  const uint64_t per_block = static_cast<uint64_t>(MAX_BLOCK / wav_channels);
  while (alone_frames < due) {
    const int n = static_cast<int>(std::min<uint64_t>(per_block, due - alone_frames));
    // 128 is the zero level of unsigned 8-bit sound, so the music is mixed over silence.
    std::memset(block, 128, sizeof block);
    cd_mix_block(block, n, wav_channels, wav_rate,
                 alone_base + alone_frames * PIT_HZ / static_cast<uint64_t>(wav_rate));
    std::fwrite(block, 1, static_cast<size_t>(n * wav_channels), wav);
    wav_bytes += static_cast<uint32_t>(n * wav_channels);
    alone_frames += static_cast<uint64_t>(n);
  }
  // Cleared only after writing, so the stretch in which the music ended is still in the file. The
  // next audible stretch takes a new base.
  if (!cd_audible(from, ticks)) music_alone = false;
}

// The first retrace after a start only sets the base; later ones deliver the blocks that have come
// due since. At 11000 Hz a 24-byte mono block is 24 frames, so 458 blocks are due after one
// second; in stereo it is 12 frames, and 916 are due.
void on_retrace(uint64_t ticks) {
  if (!running || !wired) {
    write_music_alone(ticks);
    return;
  }
  // Keeps the music-only writer up to date, so that it takes over from the last retrace the card
  // covered and writes no stretch twice.
  music_alone = false;
  last_retrace = ticks;
  if (!have_base) {
    have_base = true;
    base_ticks = ticks;
    blocks_done = 0;
    return;
  }
  const uint64_t frames_per_block = static_cast<uint64_t>(out_block / out_channels);
  const uint64_t due = (ticks - base_ticks) * static_cast<uint64_t>(out_rate) / (PIT_HZ * frames_per_block);
  uint8_t block[MAX_BLOCK];
  // `running` is tested before each block because the handler may stop the output.
  while (running && blocks_done < due) {
    // The speakers play the CD's music over the card's block.
    const uint64_t at = base_ticks + blocks_done * frames_per_block * PIT_HZ / static_cast<uint64_t>(out_rate);
    blocks_done++;
    isr(block);
    cd_mix_block(block, static_cast<int>(frames_per_block), out_channels, out_rate, at);
    played(block, out_block);
  }
}

// Runs on SDL's audio thread. The length asked for need not be a multiple of the block: 128 bytes
// from 24-byte blocks take five whole ones and 8 bytes of a sixth, and the other 16 wait in
// `pending` for the next pull. The loop ends only because out_block is above zero, which
// sound_card_start() checks.
void SDLCALL pull(void*, Uint8* out, int len) {
  while (len > 0) {
    if (pending_pos == pending_len) {
      isr(pending);
      pending_pos = 0;
      pending_len = out_block;
    }
    int n = pending_len - pending_pos;
    if (n > len) n = len;
    std::memcpy(out, pending + pending_pos, static_cast<size_t>(n));
    pending_pos += n;
    out += n;
    len -= n;
  }
}

void SDLCALL silence(void*, Uint8* out, int len) { std::memset(out, 128, static_cast<size_t>(len)); }

bool asked_for(const char* driver) {
  const char* wanted = sdl.getenv("SDL_AUDIODRIVER");
  return wanted && std::strcmp(wanted, driver) == 0;
}

SDL_AudioDeviceID open_device(int rate, int channels, SDL_AudioCallback fill) {
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = rate;
  want.format = AUDIO_U8;
  want.channels = static_cast<Uint8>(channels);
  want.samples = DEVICE_FRAMES;
  want.callback = fill;
  // SDL converts to whatever the desktop's sound system takes.
  SDL_AudioDeviceID id = sdl.OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id) {
    device_frames = have.samples;
    device_rate = have.freq;
  }
  return id;
}

// A card exists on the SDL backend only where SDL reaches a real sound system.
bool sdl_card_present() {
  if (!plat::sdl_load()) return false;
  if (!sdl_audio_up) {
    if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    sdl_audio_up = true;
  }
  const char* driver = sdl.GetCurrentAudioDriver();
  if (!driver) return false;
  // These two drivers reach no loudspeaker, so they count as a card only when SDL_AUDIODRIVER
  // names them.
  if ((std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0) && !asked_for(driver)) return false;
  if (device) return true;
  // A driver may load with no usable device behind it, so one is opened as a trial and closed
  // again. The figures it left are cleared, as no device is open afterwards.
  SDL_AudioDeviceID id = open_device(11000, 1, silence);
  if (!id) return false;
  sdl.CloseAudioDevice(id);
  device_frames = device_rate = 0;
  return true;
}

// Reading stops at the first character that is no digit in the base, so the rest of the BLASTER
// string may follow. No digits give 0.
int field(const char* p, int base) { return static_cast<int>(std::strtol(p, nullptr, base)); }

int dsp_of_type(int type) {
  switch (type) {
    case 1: return 0x105;  // SB 1.x
    case 3: return 0x201;  // SB 2.0
    case 2:
    case 5: return 0x300;  // SB Pro
    case 4: return 0x302;  // SB Pro 2
    default: return 0x405;  // SB16
  }
}
}  // namespace

// The first letter of each word is the key, in either case, and other letters are skipped. "a240
// i7" gives port 0x240 and IRQ 7 and leaves DMA 1 and type 6. The DSP version always follows from
// the type.
sound_card_resources sound_card_config() {
  sound_card_resources r;
  const char* env = std::getenv("BLASTER");
  if (env) {
    for (const char* p = env; *p;) {
      while (*p == ' ' || *p == '\t') p++;
      if (!*p) break;
      const char key = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
      const char* value = p + 1;
      if (key == 'A') r.port = field(value, 16);
      if (key == 'I') r.irq = field(value, 10);
      if (key == 'D') r.dma = field(value, 10);
      if (key == 'T') r.type = field(value, 10);
      while (*p && *p != ' ' && *p != '\t') p++;
    }
  }
  r.dsp_version = dsp_of_type(r.type);
  return r;
}

int sound_card_reset(int port, bool* no_device) {
  if (no_device) *no_device = false;
  // Headless needs no audio device: there the port alone decides.
  if (!platform_headless() && !sdl_card_present()) {
    if (no_device) *no_device = true;
    return -1;
  }
  const sound_card_resources r = sound_card_config();
  return port == r.port ? r.dsp_version : -1;
}

int sound_card_start(int rate, int channels, int block_bytes, int irq, int dma,
                     void (*interrupt)(uint8_t* block)) {
  // Must come first: it closes the device, so no pull can run while the handler and the format
  // change below.
  sound_card_stop();
  if (block_bytes <= 0 || block_bytes > MAX_BLOCK || channels < 1 || channels > 2 || !interrupt) return -1;
  const sound_card_resources r = sound_card_config();
  isr = interrupt;
  out_rate = rate;
  out_channels = channels;
  out_block = block_bytes;
  wired = irq == r.irq && dma == r.dma;
  if (platform_headless()) {
    open_wav(rate, channels);
    have_base = false;
    running = true;
    // The hook is also needed for an unwired driver when a file is open, since on_retrace() then
    // writes the CD's music alone.
    if (wired || wav) set_retrace_hook(on_retrace);
    return 1;
  }
  running = true;
  if (!wired) return 1;  // the card plays, but its interrupt reaches nobody
  // Drops what the previous output left over, so the first pull asks the new handler for a block.
  pending_pos = pending_len = 0;
  device = open_device(rate, channels, pull);
  if (!device) {
    running = false;
    return -1;
  }
  // SDL opens a device paused; pulls begin here.
  sdl.PauseAudioDevice(device, 0);
  return 1;
}

int sound_card_device_frames() { return device ? device_frames : 0; }
int sound_card_device_rate() { return device ? device_rate : 0; }

void sound_card_stop() {
  if (device) {
    sdl.CloseAudioDevice(device);  // waits for a pull in progress
    device = 0;
    device_frames = device_rate = 0;
  }
  // With a file open the hook stays, so that the CD's music still reaches it after the card stops.
  if (running && platform_headless() && !wav) set_retrace_hook(nullptr);
  running = false;
  wired = false;
}

void sound_card_music_started() {
  if (!platform_headless() || platform_opts().audio_out.empty()) return;
  if (!wav) {
    const sound_card_resources r = sound_card_config();
    // With no output to take the format from, the card's type decides: stereo from DSP 3.00 up,
    // mono below, so type 3 (0x201) gives mono.
    open_wav(11000, r.dsp_version >= 0x300 ? 2 : 1);
  }
  if (wav) set_retrace_hook(on_retrace);
}

void sound_card_shutdown() {
  sound_card_stop();
  if (sdl_audio_up) {
    sdl.QuitSubSystem(SDL_INIT_AUDIO);
    sdl_audio_up = false;
  }
  // Comes after the stop, so no block arrives while the file is closed. A second call finds
  // wav_done set and leaves the file alone.
  finish_wav();
}
