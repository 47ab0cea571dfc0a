/*
 * Emulates a CD audio drive on top of a folder of sound files: sorted by name, each regular file
 * is a track. Requests pass ready(), which resets the last failure, and those that need tracks
 * rebuild the table of contents before start() opens the reader and notes the start tick. The play
 * position is not counted but derived from elapsed ticks, so fill_stream (the SDL callback) and
 * cd_mix_block (mixing into a caller's block) can each work out where the music is. Nothing plays
 * until cd_open_service has succeeded, and cd_shutdown gives the stream back.
 */
#include "platform/cd_drive.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "platform/platform_internal.h"
#include "platform/sdl_library.h"
#include "platform/sound_card.h"

using plat::sdl;

namespace {
namespace fs = std::filesystem;

// Indexed directly by device error code, so the order matters: ERR_READ_FAULT is 11 and picks
// "Read fault".
const char* const DEVICE_TEXTS[16] = {"Write-protect violation",
                                      "Unknown unit",
                                      "Drive not ready",
                                      "Unknown command",
                                      "CRC error",
                                      "Bad drive request structure length",
                                      "Seek error",
                                      "Unknown media",
                                      "Sector not found",
                                      "Printer out of paper: world coming to an end",
                                      "Write fault",
                                      "Read fault",
                                      "General failure",
                                      "Reserved",
                                      "Reserved",
                                      "Invalid disk change"};
constexpr int ERR_UNKNOWN_UNIT = 1;
constexpr int ERR_NOT_READY = 2;
constexpr int ERR_READ_FAULT = 11;

const char* const KIT_NOT_FOUND = "MSCDEX not found";
const char* const KIT_RANGE = "Track out of range";
const char* const KIT_NOT_AUDIO = "Not an audio track";
const char* const KIT_NOT_PLAYING = "Audio not playing";

constexpr int STREAM_RATE = 44100;
constexpr int READ_FRAMES = 4096;

struct track_info {
  std::string path;
  bool audio = false;
  int64_t frames = 0;
  int rate = 0;
};

// What a file turned out to be, kept while its size and time stay the same.
struct probe {
  // Size and time together are the cache key; read_toc probes the file again when either differs.
  uintmax_t size;
  int64_t mtime;
  track_info info;
};

// Reads a track's frames as 16-bit stereo, from anywhere.
struct track_reader {
  SNDFILE* file = nullptr;
  int channels = 0;
  int64_t frames = 0;
  int64_t buf_start = 0;
  int64_t buf_len = 0;
  std::vector<short> raw;
  std::vector<short> buf;  // stereo frames from buf_start

  bool open(const std::string& path) {
    close();
    SF_INFO info{};
    file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return false;
    channels = info.channels;
    frames = info.frames;
    buf_start = buf_len = 0;
    return true;
  }
  void close() {
    if (file) sf_close(file);
    file = nullptr;
    buf_len = 0;
  }
  // Frame `pos` (0 <= pos < frames) into l and r; silence when it will not read.
  void frame(int64_t pos, int& l, int& r) {
    // A miss refills the buffer starting at pos, which suits forward reading: a miss at 5000 loads
    // 5000 to 9095, and the next refill comes at 9096. Stepping back before 5000 would seek again.
    if (pos < buf_start || pos >= buf_start + buf_len) {
      buf_len = 0;
      buf_start = pos;
      if (sf_seek(file, pos, SEEK_SET) == pos) {
        raw.resize(static_cast<size_t>(READ_FRAMES * channels));
        buf_len = sf_readf_short(file, raw.data(), READ_FRAMES);
        if (buf_len < 0) buf_len = 0;
        buf.resize(static_cast<size_t>(buf_len * 2));
        for (int64_t i = 0; i < buf_len; i++) {
          const short* in = &raw[static_cast<size_t>(i * channels)];
          buf[static_cast<size_t>(2 * i)] = in[0];
          // A mono file feeds both sides, so callers can count on stereo.
          buf[static_cast<size_t>(2 * i + 1)] = channels > 1 ? in[1] : in[0];
        }
      }
      // With buf_len left at 0, the next call misses again and retries the read.
      if (buf_len == 0) {
        l = r = 0;
        return;
      }
    }
    const size_t at = static_cast<size_t>(2 * (pos - buf_start));
    l = buf[at];
    r = buf[at + 1];
  }
};

// The drive. The audio thread reads the playing part under `lock`.
std::mutex lock;
bool service_open = false;
std::string folder;
int selected = CD_DRIVE_INDEX;
bool door_open = false;
int volume = 255;
// Spares opening every sound file on each request, since read_toc runs even for a plain track
// count.
std::map<std::string, probe> probes;
std::vector<track_info> toc;

bool playing = false;
int play_track = 0;
uint64_t start_ticks = 0;  // when frame start_frame was due
int64_t start_frame = 0;
int64_t track_frames = 0;
int track_rate = 0;
track_reader reader;

bool paused = false;
int paused_track = 0;
int64_t paused_frame = 0;

// The last failure.
int device_error = -1;
const char* kit_error = nullptr;

// The window's stream.
bool sdl_audio_up = false;
SDL_AudioDeviceID stream = 0;
int stream_rate = 0;
bool cursor_set = false;
uint64_t cursor = 0;  // source position in 32.32 fixed point

void clear_error() {
  device_error = -1;
  kit_error = nullptr;
}

// Both fail helpers return 0, so a request can record its error and return failure in one
// statement; in ready() that 0 becomes false.
int fail_device(int code) {
  device_error = code;
  return 0;
}

int fail_kit(const char* text) {
  kit_error = text;
  return 0;
}

// The drive can take a request; with `disc`, the disc must be readable too.
bool ready(bool disc) {
  clear_error();
  if (!service_open) return fail_kit(KIT_NOT_FOUND);
  if (selected != CD_DRIVE_INDEX) return fail_device(ERR_UNKNOWN_UNIT);
  if (disc && door_open) return fail_device(ERR_NOT_READY);
  return true;
}

// Frame due at a given tick: PIT_HZ ticks are one second, so at 44100 Hz that many ticks past
// start_ticks gives start_frame + 44100. The early return keeps the unsigned subtraction from
// wrapping, and the 128-bit product cannot overflow however long the track has run.
int64_t position_at(uint64_t ticks) {
  if (ticks < start_ticks) return start_frame;
  return start_frame + static_cast<int64_t>(static_cast<unsigned __int128>(ticks - start_ticks) *
                                            static_cast<unsigned>(track_rate) / PIT_HZ);
}

// Inverse of position_at for the track's end. It relies on start() clamping start_frame to
// track_frames, as a negative difference would turn into a huge unsigned number.
uint64_t end_ticks() {
  return start_ticks + static_cast<uint64_t>(static_cast<unsigned __int128>(track_frames - start_frame) * PIT_HZ /
                                             static_cast<unsigned>(track_rate));
}

// Ends a track whose last frame is past.
void settle(uint64_t now) {
  if (playing && now >= end_ticks()) {
    playing = false;
    reader.close();
  }
}

// A file that will not open, or has more than two channels, still gives an entry, only with audio
// false. It keeps its track number but cannot be played.
track_info probe_file(const std::string& path) {
  track_info t;
  t.path = path;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return t;
  sf_close(f);
  t.audio = info.frames > 0 && info.samplerate > 0 && (info.channels == 1 || info.channels == 2);
  t.frames = info.frames;
  t.rate = info.samplerate;
  return t;
}

// The disc's table of contents, read afresh.
void read_toc() {
  toc.clear();
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.' || !it->is_regular_file(ec)) continue;
    names.push_back(name);
  }
  // Directory order is arbitrary, so sorting is what makes track numbers stable. The comparison is
  // by character: "10.ogg" comes before "2.ogg". Sorting before the cut also means the last names
  // are the ones dropped.
  std::sort(names.begin(), names.end());
  if (names.size() > CD_MAX_TRACKS) names.resize(CD_MAX_TRACKS);
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) {
      // A file that cannot be examined still takes its place, so later tracks keep their numbers.
      toc.push_back(track_info{path});
      continue;
    }
    auto found = probes.find(path);
    if (found == probes.end() || found->second.size != static_cast<uintmax_t>(st.st_size) ||
        found->second.mtime != static_cast<int64_t>(st.st_mtime)) {
      probes[path] = probe{static_cast<uintmax_t>(st.st_size), static_cast<int64_t>(st.st_mtime), probe_file(path)};
      found = probes.find(path);
    }
    toc.push_back(found->second.info);
  }
}

void stop_playing() {
  playing = false;
  reader.close();
  cursor_set = false;
}

void SDLCALL fill_stream(void*, Uint8* out, int len) {
  std::lock_guard<std::mutex> g(lock);
  int16_t* dst = reinterpret_cast<int16_t*>(out);
  // Four bytes per frame: two channels of 16 bits, so 8192 bytes are 2048 frames.
  const int frames = len / 4;
  // Silence goes in first, so every early return or break below leaves a valid buffer.
  std::memset(out, 0, static_cast<size_t>(len));
  if (!playing || !reader.file || door_open) return;
  // The drive's clock says where the track is; the stream follows it and
  // only jumps when it has drifted by more than a fifth of a second.
  const int64_t due = position_at(plat::audio_ticks());
  const int64_t here = static_cast<int64_t>(cursor >> 32);
  // At 44100 Hz the tolerance is 8820 frames either way. Within it the cursor runs on smoothly
  // from the last callback, as snapping to the clock each time would be heard as clicks.
  if (!cursor_set || here > due + track_rate / 5 || here + track_rate / 5 < due) {
    cursor = static_cast<uint64_t>(due) << 32;
    cursor_set = true;
  }
  // Source frames per output frame in 32.32. A 22050 Hz track on a 44100 Hz stream steps by half a
  // frame, so every second output is the midpoint of two source frames.
  const uint64_t step = (static_cast<uint64_t>(track_rate) << 32) / static_cast<uint64_t>(stream_rate);
  for (int i = 0; i < frames; i++, cursor += step) {
    const int64_t pos = static_cast<int64_t>(cursor >> 32);
    // Interpolation needs the following frame too, and reader.frame() must not be asked for one
    // past the end.
    if (pos + 1 >= track_frames) break;
    int l0, r0, l1, r1;
    reader.frame(pos, l0, r0);
    reader.frame(pos + 1, l1, r1);
    // The top 16 bits of the fraction weight the two frames: between 100 and 200 with frac 32768,
    // the result is 150.
    const int frac = static_cast<int>((cursor >> 16) & 0xFFFF);
    const int l = l0 + (((l1 - l0) * frac) >> 16);
    const int r = r0 + (((r1 - r0) * frac) >> 16);
    dst[2 * i] = static_cast<int16_t>(l * volume / 255);
    dst[2 * i + 1] = static_cast<int16_t>(r * volume / 255);
  }
}

// In a window the music has its own stream beside the sound card's. No
// sound system leaves the drive playing silently.
void open_stream() {
  // An existing stream is kept, so opening the service again does not open a second device.
  if (platform_headless() || stream || !plat::sdl_load()) return;
  if (!sdl_audio_up) {
    if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    // Remembered apart from `stream`, so that a device that fails to open can be tried again
    // without a second InitSubSystem, and close_stream quits the subsystem just once.
    sdl_audio_up = true;
  }
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = STREAM_RATE;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 2048;
  want.callback = fill_stream;
  stream = sdl.OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!stream) return;
  stream_rate = have.freq;
  // SDL opens devices paused. The callback divides by stream_rate, so that must be set before this
  // call lets it run.
  sdl.PauseAudioDevice(stream, 0);
}

void close_stream() {
  if (stream) sdl.CloseAudioDevice(stream);
  stream = 0;
  if (sdl_audio_up) sdl.QuitSubSystem(SDL_INIT_AUDIO);
  sdl_audio_up = false;
}

// Starts `track` (1-based, known to be audio) at frame `from`.
int start(int track, int64_t from) {
  const track_info& t = toc[static_cast<size_t>(track - 1)];
  const uint64_t now = plat::machine_ticks();
  std::lock_guard<std::mutex> g(lock);
  stop_playing();
  paused = false;
  if (!reader.open(t.path)) return fail_device(ERR_READ_FAULT);
  playing = true;
  play_track = track;
  track_frames = reader.frames;
  track_rate = t.rate;
  // A start at or past the end is pulled back to track_frames, which makes end_ticks() equal
  // start_ticks, and the next settle() ends the track.
  start_frame = std::min<int64_t>(from, track_frames);
  start_ticks = now;
  cursor_set = false;
  sound_card_music_started();
  return 1;
}
}  // namespace

std::string cd_folder() {
  const char* env = std::getenv("TANKFALL_CD_DIR");
  return env && *env ? env : "cd";
}

const char* cd_device_error_text(int code) {
  return code >= 0 && code < 16 ? DEVICE_TEXTS[code] : "Invalid error";
}

int cd_open_service() {
  clear_error();
  std::error_code ec;
  // Made absolute once here, so a later change of working directory does not move the disc.
  const fs::path where = fs::absolute(cd_folder(), ec);
  if (ec || !fs::is_directory(where, ec)) {
    kit_error = KIT_NOT_FOUND;
    return 0;
  }
  {
    std::lock_guard<std::mutex> g(lock);
    stop_playing();
    folder = where.string();
    service_open = true;
    selected = CD_DRIVE_INDEX;
    door_open = false;
    paused = false;
  }
  open_stream();
  return CD_SERVICE_VERSION;
}

// The SDL stream stays open and plays silence; only cd_shutdown closes it.
int cd_close_service() {
  clear_error();
  std::lock_guard<std::mutex> g(lock);
  stop_playing();
  paused = false;
  service_open = false;
  return 1;
}

// The index is not checked here; a wrong one shows up as "Unknown unit" on the next request that
// needs the drive.
void cd_select_drive(int index) { selected = index; }
int cd_selected_drive() { return selected; }

int cd_reset_drive() { return ready(false) ? 1 : 0; }

int cd_open_door() {
  if (!ready(false)) return 0;
  std::lock_guard<std::mutex> g(lock);
  stop_playing();
  paused = false;
  door_open = true;
  return 1;
}

int cd_close_door() {
  if (!ready(false)) return 0;
  door_open = false;
  return 1;
}

int cd_is_playing() {
  clear_error();
  // Unlike ready(), a closed service counts as not playing and records no error. A wrong drive
  // gives -1, so callers must not treat the result as a plain boolean.
  if (!service_open) return 0;
  if (selected != CD_DRIVE_INDEX) {
    device_error = ERR_UNKNOWN_UNIT;
    return -1;
  }
  if (door_open) return 0;
  const uint64_t now = plat::machine_ticks();
  std::lock_guard<std::mutex> g(lock);
  settle(now);
  return playing ? 1 : 0;
}

int cd_track_count() {
  if (!ready(true)) return 0;
  read_toc();
  return static_cast<int>(toc.size());
}

int cd_is_audio_track(int track) {
  if (!ready(true)) return 0;
  read_toc();
  return track >= 1 && track <= static_cast<int>(toc.size()) && toc[static_cast<size_t>(track - 1)].audio ? 1 : 0;
}

int cd_play_track(int track) {
  if (!ready(true)) return 0;
  read_toc();
  if (track < 1 || track > static_cast<int>(toc.size())) return fail_kit(KIT_RANGE);
  if (!toc[static_cast<size_t>(track - 1)].audio) return fail_kit(KIT_NOT_AUDIO);
  return start(track, 0);
}

int cd_stop_audio() {
  if (!ready(false)) return 0;
  const uint64_t now = plat::machine_ticks();
  std::lock_guard<std::mutex> g(lock);
  // Settling first keeps a track that has already run out from being remembered as paused.
  settle(now);
  if (playing) {
    paused = true;
    paused_track = play_track;
    // Ten seconds into a 44100 Hz track started from the top this is 441000, and cd_resume_audio
    // passes it to start() as the new start_frame.
    paused_frame = position_at(now);
  } else {
    paused = false;  // a second stop forgets the place
  }
  stop_playing();
  return 1;
}

int cd_resume_audio() {
  if (!ready(true)) return 0;
  if (!paused) return fail_kit(KIT_NOT_PLAYING);
  read_toc();
  const int track = paused_track;
  const int64_t from = paused_frame;
  // The folder may have changed since the stop, so the track is checked again. No lower bound is
  // needed: paused_track was copied from a track that had passed the range check.
  if (track > static_cast<int>(toc.size()) || !toc[static_cast<size_t>(track - 1)].audio)
    return fail_kit(KIT_NOT_AUDIO);
  return start(track, from);
}

int cd_set_volume(int v) {
  if (!ready(false)) return 0;
  std::lock_guard<std::mutex> g(lock);
  volume = std::clamp(v, 0, 255);
  return 1;
}

// Gives an empty string when the last request succeeded. Queries such as cd_track_count reset the
// error as well, so the text must be fetched before the next request.
std::string cd_error_text() {
  std::string text;
  if (device_error >= 0) text = std::string("Device error: ") + cd_device_error_text(device_error) + "  ";
  if (device_error >= 0 && kit_error) text += ", ";
  if (kit_error) text += std::string("BCD error: ") + kit_error;
  return text;
}

void cd_shutdown() {
  {
    std::lock_guard<std::mutex> g(lock);
    stop_playing();
    paused = false;
    service_open = false;
  }
  // Called after `lock` is released: closing the device waits for a running callback, and
  // fill_stream takes the same lock, so holding it here could deadlock.
  close_stream();
}

bool cd_audible(uint64_t from, uint64_t to) {
  std::lock_guard<std::mutex> g(lock);
  // Overlap test on half-open spans: a block that ends exactly at start_ticks, or begins exactly
  // at end_ticks(), does not count.
  return playing && !door_open && to > start_ticks && from < end_ticks();
}

// Adds the music to unsigned 8-bit samples already in `block`, where `first` is the tick of its
// first frame.
void cd_mix_block(uint8_t* block, int frames, int channels, int rate, uint64_t first) {
  std::lock_guard<std::mutex> g(lock);
  if (!playing || door_open || !reader.file) return;
  int64_t pos = position_at(first);
  for (int i = 0; i < frames; i++) {
    // Worked out from `first` each time instead of being summed up, so rounding does not build up
    // over the block.
    const uint64_t next_tick = first + static_cast<uint64_t>(i + 1) * PIT_HZ / static_cast<uint64_t>(rate);
    const int64_t next = position_at(next_tick);
    // Output frames due before the track began are left untouched, so music can start partway
    // through a block.
    const bool started = first + static_cast<uint64_t>(i) * PIT_HZ / static_cast<uint64_t>(rate) >= start_ticks;
    if (pos >= track_frames) break;
    if (started) {
      // The frames this output frame covers, averaged: a plain low pass.
      int64_t sum_l = 0, sum_r = 0, n = 0;
      // A 44100 Hz track into 22050 Hz output averages about two source frames each time. When the
      // output is faster than the track, next can equal pos; the max still takes one frame, so n
      // is never 0 in the division below.
      for (int64_t p = pos; p < std::max(next, pos + 1) && p < track_frames; p++, n++) {
        int l, r;
        reader.frame(p, l, r);
        sum_l += l;
        sum_r += r;
      }
      // The shift brings 16-bit samples to 8-bit size: 12800 at full volume becomes 50.
      const int l = static_cast<int>(sum_l / n * volume / 255) >> 8;
      const int r = static_cast<int>(sum_r / n * volume / 255) >> 8;
      // Saturates instead of wrapping: 128 + 50 gives 178, while 250 + 50 stops at 255.
      auto add = [](uint8_t& b, int v) { b = static_cast<uint8_t>(std::clamp(b + v, 0, 255)); };
      if (channels == 2) {
        add(block[2 * i], l);
        add(block[2 * i + 1], r);
      } else {
        add(block[i], (l + r) / 2);
      }
    }
    pos = next;
  }
}
