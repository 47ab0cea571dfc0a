/*
 * Sets up the sound card, loads the game's samples and gives access to them by id. `sound addr`,
 * `irq` and `dma` only store settings; `sound init` passes them to install_sound, which starts the
 * driver, loads each WAV and converts it if the card runs at another rate. After that the sample
 * methods check the id and hand played[id] to the driver, returning -1 when nothing is installed.
 * loaded and played may hold the same pointer, which matters when freeing.
 */
#include "sound/sound.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "shell/shell.h"

// The position is the sample id, so a new name must go in at the place of its id. A name too few
// still compiles and leaves a null pointer at the end.
const char* const sample_files[NUM_SAMPLES] = {
    "boom1.wav",   "moo1.wav",     "boom2.wav",    "fire1.wav",    "tick1.wav",    "tick2.wav",
    "fire2.wav",   "flame1.wav",   "ring.wav",     "letters1.wav", "change1.wav",  "cricket.wav",
    "alarm.wav",   "thud.wav",     "change2.wav",  "flames.wav",   "engine.wav",   "turret21.wav",
    "turret22.wav", "turret23.wav", "turret1.wav", "turret2.wav",  "turret3.wav",  "boom3.wav",
    "missle.wav",  "shield1.wav",  "laser.wav",    "airplane.wav", "beat2.wav"};

static_assert(SAMPLE_BEAT2 + 1 == NUM_SAMPLES);

namespace {
// The major version is in the high byte and the tests run from the newest down: 0x302 is above
// 0x2FF and gives "Pro", while 0x200 itself falls through to "1.0/1.5".
const char* dsp_model(int version) {
  if (version > 0x40B) return "AWE32";
  if (version > 0x3FF) return "16";
  if (version > 0x2FF) return "Pro";
  if (version > 0x200) return "2.0";
  return "1.0/1.5";
}

bool valid_id(int id) { return id >= 0 && id < NUM_SAMPLES; }

// A played sample is the loaded one unless it was resampled.
void free_samples(sample_type** loaded, sample_type** played) {
  for (int i = 0; i < NUM_SAMPLES; i++) {
    // A shared pointer is freed once, through played. Null entries are fine, as snd_free ignores
    // them.
    if (loaded[i] != played[i]) snd_free(loaded[i]);
    snd_free(played[i]);
    loaded[i] = played[i] = nullptr;
  }
}
}  // namespace

const char* sound_model_name(int dsp_version) { return dsp_model(dsp_version); }

// -1 in port, irq or dma means not set yet, which `sound init` tests for. A master volume of 20
// leaves sample volumes unscaled.
sound_type::sound_type()
    : installed(-1), stereo_reverse(-1), port(-1), irq(-1), dma(-1), master_volume(20), loaded{}, played{} {}

sound_type::~sound_type() {
  if (installed != 1) return;
  // The card must stop first, because the mixer reads the sample data on the audio thread.
  snd_shutdown();
  free_samples(loaded, played);
  installed = -1;
}

int sound_type::install_sound(int port_, int irq_, int dma_) {
  console.print("\tAttempting to install SB driver...", 0);
  snd_install_result r;
  // snd_install shuts down any earlier installation first, which empties the playing sounds and
  // the queue. That is why the old samples can be freed further down.
  const int status = snd_install(SAMPLE_RATE, port_, irq_, dma_, &r);
  if (status != 0) {
    console.print("\tERROR: Sound Blaster init failed", 1);
    console.print("\tsb_status error code = ", 1);
    console.print_int(status, 1);
    console.print("\t", 1);
    console.print(r.error, 1);
    installed = -1;
    return -1;
  }
  console.print("\t  Succesful", 0);
  console.print("\tSound Blaster ", 0);
  console.print(dsp_model(r.dsp_version), 0);
  console.print(" found at:\t  Address ", 0);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(port_));
  console.print(hex, 0);
  console.print("\t  IRQ ", 0);
  console.print_int(irq_, 0);
  console.print("\t  DMA ", 0);
  console.print_int(dma_, 0);
  installed = 1;

  // A repeated installation replaces the samples of the last one.
  free_samples(loaded, played);

  console.print("\tLoading sounds:", 0);
  // A failed load leaves a null sample and its reason here; the conversion loop below reports it
  // and ends the program.
  const char* errors[NUM_SAMPLES] = {};
  for (int i = 0; i < NUM_SAMPLES; i++) {
    loaded[i] = snd_load_wav(sample_files[i], &errors[i]);
    if (console.verbose == 1) {
      console.print("\t  ", 0);
      console.print(sample_files[i], 0);
    } else {
      console.print(".", 0);
    }
  }

  console.print("\tConverting sample frequencies:", 0);
  for (int i = 0; i < NUM_SAMPLES; i++) {
    if (!loaded[i]) {
      std::fprintf(stderr, "Error on sample %d: %s\n\n", i, errors[i]);
      snd_shutdown();
      fatal_exit("Failed in loading sound sample", -1);
    }
    if (r.rate == SAMPLE_RATE) {
      played[i] = loaded[i];
      continue;
    }
    console.print(".", 0);
    const char* error = "";
    played[i] = snd_resample(loaded[i], SAMPLE_RATE, r.rate, &error);
    if (!played[i]) {
      std::fprintf(stderr, "Error converting sample %d : %s", i, error);
      snd_shutdown();
      fatal_exit("Failed in converting sound sample", -1);
    }
    // The resampled copy has its own data, so the original can go. Clearing the entry keeps
    // free_samples from freeing it again.
    snd_free(loaded[i]);
    loaded[i] = nullptr;
  }
  return 1;
}

int sound_type::play_sample(int id) {
  if (installed != 1 || !valid_id(id)) return -1;
  snd_start(played[id]);
  return 1;
}

int sound_type::queue_sample(int id) {
  if (installed != 1 || !valid_id(id)) return -1;
  snd_queue(played[id]);
  return 1;
}

int sound_type::set_sample_volume(int id, int left, int right) {
  if (installed != 1 || !valid_id(id)) return -1;
  if (stereo_reverse == 1) {
    const int t = left;
    left = right;
    right = t;
  }
  sample_type* s = played[id];
  // At master volume 30 a request of 32 becomes 32 * 30 / 20 = 48. A request of 50 becomes 75,
  // above the limit of 64, so that side keeps its present volume; the two sides are judged
  // separately.
  const int l = left * master_volume / 20;
  const int r = right * master_volume / 20;
  snd_set_volume(s, l <= 64 ? l : s->left, r <= 64 ? r : s->right);
  return 1;
}

int sound_type::set_sample_callback(int id, void (*callback)()) {
  if (installed != 1 || !valid_id(id)) return -1;
  // The callback runs only when the sample plays to its end, not when stop_sample removes it.
  snd_set_callback(played[id], callback);
  return 1;
}

int sound_type::stop_sample(int id) {
  if (installed != 1 || !valid_id(id)) return -1;
  snd_stop(played[id]);
  return 1;
}

int sound_type::set_master_volume(int level) {
  // The lower limit also keeps master_volume from becoming 0, which the next change would divide
  // by.
  if (level < 1) level = 1;
  if (level > 30) level = 30;
  // Volumes already include the old level, so they are scaled by new over old: 32 at level 20
  // becomes 16 at level 10. master_volume must therefore change only after this loop.
  for (sample_type* s : played)
    if (s) snd_set_volume(s, s->left * level / master_volume, s->right * level / master_volume);
  master_volume = level;
  return 1;
}

namespace {
// The C library's conversion: leading digits, none gives 0.
int number(const char* word, int base) {
  errno = 0;
  long v = std::strtol(word, nullptr, base);
  // Where long is wider than int, 3000000000 is cut to INT_MAX instead of wrapping.
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return static_cast<int>(v);
}

// addr, irq and dma need their value; without one they change nothing.
bool value_word(console_type* con, const char* line, char* word, const char* usage) {
  if (get_arg(line, word, 2) == 1) return true;
  con->print(usage, 1);
  return false;
}
}  // namespace

int sound_cmd(console_type* con, const char* line) {
  char word[256] = "";
  char value[256] = "";
  if (get_arg(line, word, 1) == -1) {
    con->print("\tPossible arg1: addr, irq, dma, init, stereo_reverse, set_master_volume", 0);
    return 1;
  }
  if (std::strcmp(word, "addr") == 0) {
    if (!value_word(con, line, value, "\tUsage: sound addr [port in hex]")) return 1;
    // Read as hex, so 220 means 0x220. Port, IRQ and DMA values are not checked until snd_install
    // compares them with its lists.
    sound.port = number(value, 16);
    con->print("\tSOUND:: Base address set", 0);
  } else if (std::strcmp(word, "irq") == 0) {
    if (!value_word(con, line, value, "\tUsage: sound irq [irq]")) return 1;
    sound.irq = number(value, 10);
    con->print("\tSOUND:: IRQ set", 0);
  } else if (std::strcmp(word, "dma") == 0) {
    if (!value_word(con, line, value, "\tUsage: sound dma [dma channel]")) return 1;
    sound.dma = number(value, 10);
    con->print("\tSOUND:: DMA channel set", 0);
  } else if (std::strcmp(word, "init") == 0) {
    if (sound.installed == 1) return 1;
    if (sound.port != -1 && sound.irq != -1 && sound.dma != -1)
      sound.install_sound(sound.port, sound.irq, sound.dma);
    else
      con->print("\tIncomplete SB settings, run SETUP.EXE", 1);
  } else if (std::strcmp(word, "stereo_reverse") == 0) {
    // Takes effect at later set_sample_volume calls; volumes already set are not swapped.
    if (sound.stereo_reverse == 1) {
      sound.stereo_reverse = -1;
      con->print("\tStereo channels NORMAL", 0);
    } else {
      sound.stereo_reverse = 1;
      con->print("\tStereo channels REVERSED", 0);
    }
  } else if (std::strcmp(word, "set_master_volume") == 0) {
    get_arg(line, value, 2);
    // A word without leading digits gives 0, which the range test below rejects.
    const int level = number(value, 10);
    if (level >= 1 && level <= 30) {
      sound.set_master_volume(level);
      con->print("\tSound:: Master Volume set", 0);
    } else {
      con->print("/tERROR: Bad master volume level", 1);
    }
  }
  return 1;
}
