#include "sound/driver.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/sound_card.h"

namespace {
struct voice {
  sample_type* sample;
  int32_t pos;
  int32_t left;   // bytes still to play
  int32_t start;  // first frame of the current block it plays in
  bool queued;    // the head of the play queue
  bool fresh;     // started during the block being mixed
};

// The card's interrupt runs on the audio thread, and the end callbacks it
// runs may start or queue samples: hence a recursive lock.
std::recursive_mutex lock;

bool installed = false;
bool stereo = false;
int block_bytes = SND_BLOCK_FRAMES;

voice active[SND_MAX_ACTIVE];
int active_count = 0;
sample_type* queue[SND_MAX_QUEUE];
int queue_count = 0;

int acc_mono[SND_BLOCK_FRAMES];
int acc_left[SND_BLOCK_FRAMES];
int acc_right[SND_BLOCK_FRAMES];

// Mixing state, valid while a block is being mixed.
bool mixing = false;
int cursor = 0;    // next voice to mix
int end_frame = 0;  // where the sound that just ended stopped

const int PORTS[] = {0x210, 0x220, 0x230, 0x240, 0x250, 0x260, 0x280};
const int IRQS[] = {2, 3, 5, 7, 9, 10};
const int DMAS[] = {0, 1, 3};

template <size_t N>
bool one_of(const int (&list)[N], int v) {
  for (int x : list)
    if (x == v) return true;
  return false;
}

void remove_voice(int i) {
  for (int j = i; j < active_count - 1; j++) active[j] = active[j + 1];
  active_count--;
  if (mixing && i < cursor) cursor--;
}

void remove_queued(int i) {
  for (int j = i; j < queue_count - 1; j++) queue[j] = queue[j + 1];
  queue_count--;
}

void add_voice(sample_type* s, bool queued) {
  if (active_count == SND_MAX_ACTIVE) remove_voice(0);
  voice& v = active[active_count++];
  v.sample = s;
  v.pos = 0;
  v.left = s->length;
  v.queued = queued;
  // A sound started by an ending one carries on where that one stopped.
  v.fresh = mixing;
  v.start = mixing ? end_frame : 0;
}

void mix(const int8_t* src, int frame, int n, int vl, int vr) {
  if (stereo) {
    if (vl)
      for (int i = 0; i < n; i++) acc_left[frame + i] += (vl * src[i]) >> 5;
    if (vr)
      for (int i = 0; i < n; i++) acc_right[frame + i] += (vr * src[i]) >> 5;
  } else {
    const int v = (vl + vr) / 2;
    if (v)
      for (int i = 0; i < n; i++) acc_mono[frame + i] += (v * src[i]) >> 5;
  }
}

uint8_t clip(int a) { return static_cast<uint8_t>(a < 0 ? 0 : a > 255 ? 255 : a); }

const char* TEXT_NO_CARD = "General failure/No sound card detected.";
const char* TEXT_ADDRESS = "Incorrect address specified";
const char* TEXT_IRQ = "Incorrect IRQ specified";
const char* TEXT_DMA = "Incorrect DMA channel";
const char* TEXT_NOT_FOUND = "File not found!";
const char* TEXT_NOT_WAV = "Not a valid .WAV file!";
const char* TEXT_MEMORY = "Out of memory!";
const char* TEXT_READ = "Error reading file!";
const char* TEXT_SEEK = "Seek error!";

sample_type* new_sample(int32_t length) {
  sample_type* s = new (std::nothrow) sample_type{};
  if (!s) return nullptr;
  s->data = new (std::nothrow) int8_t[length > 0 ? length : 1];
  if (!s->data) {
    delete s;
    return nullptr;
  }
  s->length = length;
  s->left = s->right = 32;
  s->callback = nullptr;
  return s;
}

uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace

int snd_output_rate(int requested, int dsp_version) {
  // Stereo halves the Pro's top rate; DSP 2.03 and later run high-speed mono.
  const int top = dsp_version <= 0x202 ? 22222 : (dsp_version >= 0x300 && dsp_version < 0x400) ? 22727 : 45454;
  return requested < 5000 ? 5000 : requested > top ? top : requested;
}

int snd_install(int rate, int port, int irq, int dma, snd_install_result* result) {
  snd_install_result dummy;
  snd_install_result& r = result ? *result : dummy;
  r = snd_install_result{};
  snd_shutdown();
  if (!one_of(PORTS, port)) {
    r.error = TEXT_ADDRESS;
    return 3;
  }
  if (!one_of(IRQS, irq)) {
    r.error = TEXT_IRQ;
    return 4;
  }
  if (!one_of(DMAS, dma)) {
    r.error = TEXT_DMA;
    return 5;
  }
  bool no_device = false;
  const int dsp = sound_card_reset(port, &no_device);
  if (no_device) {
    r.error = TEXT_NO_CARD;
    return 1;
  }
  if (dsp < 0) {
    r.error = TEXT_ADDRESS;
    return 3;
  }
  rate = snd_output_rate(rate, dsp);

  {
    std::lock_guard<std::recursive_mutex> g(lock);
    stereo = dsp >= 0x300;
    block_bytes = stereo ? 2 * SND_BLOCK_FRAMES : SND_BLOCK_FRAMES;
    active_count = 0;
    queue_count = 0;
  }
  if (sound_card_start(rate, stereo ? 2 : 1, block_bytes, irq, dma, snd_interrupt) != 1) {
    r.error = TEXT_NO_CARD;
    return 1;
  }
  installed = true;
  r.dsp_version = dsp;
  r.rate = rate;
  return 0;
}

void snd_shutdown() {
  // Not under the lock: stopping waits for an interrupt in progress.
  sound_card_stop();
  std::lock_guard<std::recursive_mutex> g(lock);
  installed = false;
  active_count = 0;
  queue_count = 0;
}

bool snd_installed() { return installed; }
int snd_block_bytes() { return block_bytes; }

void snd_start(sample_type* sample) {
  if (!sample) return;
  std::lock_guard<std::recursive_mutex> g(lock);
  add_voice(sample, false);
}

int snd_queue(sample_type* sample) {
  if (!sample) return 8;
  std::lock_guard<std::recursive_mutex> g(lock);
  if (queue_count == SND_MAX_QUEUE) return 7;
  if (queue_count == 0) add_voice(sample, true);
  queue[queue_count++] = sample;
  return 0;
}

void snd_set_volume(sample_type* sample, int left, int right) {
  std::lock_guard<std::recursive_mutex> g(lock);
  sample->left = left;
  sample->right = right;
}

void snd_set_callback(sample_type* sample, void (*callback)()) {
  std::lock_guard<std::recursive_mutex> g(lock);
  sample->callback = callback;
}

void snd_interrupt(uint8_t* block) {
  std::lock_guard<std::recursive_mutex> g(lock);
  for (int i = 0; i < SND_BLOCK_FRAMES; i++) acc_mono[i] = acc_left[i] = acc_right[i] = 128;
  mixing = true;
  cursor = 0;
  while (cursor < active_count) {
    voice& v = active[cursor];
    const int room = SND_BLOCK_FRAMES - v.start;
    // A sound started in this block with nothing to play in it waits for the
    // next one, so a sample that restarts itself cannot loop here for ever.
    if (v.fresh && (room == 0 || v.left == 0)) {
      v.fresh = false;
      v.start = 0;
      cursor++;
      continue;
    }
    sample_type* s = v.sample;
    if (v.left > room) {
      mix(s->data + v.pos, v.start, room, s->left, s->right);
      v.pos += room;
      v.left -= room;
      v.start = 0;
      v.fresh = false;
      cursor++;
      continue;
    }
    mix(s->data + v.pos, v.start, v.left, s->left, s->right);
    end_frame = v.start + v.left;
    const bool was_head = v.queued;
    remove_voice(cursor);
    if (s->callback) s->callback();
    if (was_head && queue_count > 0) {
      remove_queued(0);
      if (queue_count > 0) add_voice(queue[0], true);
    }
  }
  mixing = false;
  for (int i = 0; i < SND_BLOCK_FRAMES; i++) {
    if (stereo) {
      block[2 * i] = clip(acc_left[i]);
      block[2 * i + 1] = clip(acc_right[i]);
    } else {
      block[i] = clip(acc_mono[i]);
    }
  }
}

sample_type* snd_load_wav(const char* name, const char** error) {
  const char* dummy;
  const char*& err = error ? *error : dummy;
  std::FILE* f = std::fopen(name, "rb");
  if (!f) {
    err = TEXT_NOT_FOUND;
    return nullptr;
  }
  auto fail = [&](const char* text) -> sample_type* {
    std::fclose(f);
    err = text;
    return nullptr;
  };
  uint8_t riff[12];
  if (std::fread(riff, 1, 12, f) != 12) return fail(TEXT_READ);
  if (std::memcmp(riff + 8, "WAVE", 4) != 0) return fail(TEXT_NOT_WAV);
  // Chunk ids after "WAVE" are not checked: the file must hold "fmt " and
  // then "data", and any other layout is read as if it did (a "LIST" chunk
  // before "data" becomes the sound). The format is not read either: 8-bit
  // unsigned mono is assumed.
  uint8_t chunk[8];
  if (std::fread(chunk, 1, 8, f) != 8) return fail(TEXT_READ);
  const uint32_t fmt_len = le32(chunk + 4);
  uint8_t fmt[240];
  const uint32_t take = fmt_len < sizeof fmt ? fmt_len : static_cast<uint32_t>(sizeof fmt);
  if (std::fread(fmt, 1, take, f) != take) return fail(TEXT_READ);
  if (fmt_len > take && std::fseek(f, static_cast<long>(fmt_len - take), SEEK_CUR) != 0) return fail(TEXT_SEEK);
  if (std::fread(chunk, 1, 8, f) != 8) return fail(TEXT_READ);
  const uint32_t len = le32(chunk + 4);
  if (len > 0x7FFFFFFFu) return fail(TEXT_MEMORY);
  sample_type* s = new_sample(static_cast<int32_t>(len));
  if (!s) return fail(TEXT_MEMORY);
  if (std::fread(s->data, 1, len, f) != len) {
    snd_free(s);
    return fail(TEXT_READ);
  }
  std::fclose(f);
  for (uint32_t i = 0; i < len; i++) s->data[i] = static_cast<int8_t>(static_cast<uint8_t>(s->data[i]) - 128);
  return s;
}

sample_type* snd_resample(const sample_type* sample, int from, int to, const char** error) {
  const char* dummy;
  const char*& err = error ? *error : dummy;
  const int64_t length = static_cast<int64_t>(sample->length) * to / from;
  if (length < 0 || length > 0x7FFFFFFF) {
    err = TEXT_MEMORY;
    return nullptr;
  }
  sample_type* s = new_sample(static_cast<int32_t>(length));
  if (!s) {
    err = TEXT_MEMORY;
    return nullptr;
  }
  // Source position in 32.32 fixed point.
  const uint64_t step = (static_cast<uint64_t>(from) << 32) / static_cast<uint64_t>(to);
  uint64_t pos = 0;
  for (int64_t i = 0; i < length; i++, pos += step) s->data[i] = sample->data[pos >> 32];
  s->left = sample->left;
  s->right = sample->right;
  s->callback = sample->callback;
  return s;
}

void snd_stop(sample_type* sample) {
  if (!sample) return;
  std::lock_guard<std::recursive_mutex> g(lock);
  for (int i = active_count - 1; i >= 0; i--)
    if (active[i].sample == sample) remove_voice(i);
  for (int i = queue_count - 1; i >= 0; i--)
    if (queue[i] == sample) remove_queued(i);
}

void snd_free(sample_type* sample) {
  if (!sample) return;
  snd_stop(sample);
  delete[] sample->data;
  delete sample;
}
