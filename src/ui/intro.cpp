/*
 * Plays the opening from start to end: a picture intro, the film from intro_scenes, a title in
 * flames and the title's burst into particles. intro_sequence runs these in turn and goes on only
 * while the last one returned 1 and no quit was asked for. They share double_buffer, which the
 * effects change in place, so what one step leaves there feeds the next: title_screen ends by
 * putting the plain title there for the particles. The loops poll intro_abort, which leaves Esc
 * set.
 */
#include "ui/intro.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "assets/pcx.h"
#include "core/random.h"
#include "platform/platform.h"
#include "render/frame.h"
#include "shell/capture.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "sound/sound.h"
#include "ui/pace_frame.h"

namespace {
constexpr int ESC = 1;
constexpr int SCREENSHOT_KEY = 2;
constexpr float PI_F = 3.14159265f;

// A buffer the sequence owns, cleared so a missing picture shows black.
struct work_buffer {
  uint8_t* data = nullptr;
  explicit work_buffer(size_t bytes) {
    data = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (!data) fatal_exit("Failed allocating memory for the intro", -1);
  }
  ~work_buffer() { std::free(data); }
  work_buffer(const work_buffer&) = delete;
  work_buffer& operator=(const work_buffer&) = delete;
};

uint8_t* db() { return double_buffer; }

void clear_screen() { std::memset(graphics_screen(), 0, SCREEN_BYTES); }

void clear_rows(int first, int last) {
  std::memset(db() + first * SCREEN_W, 0, static_cast<size_t>(last - first + 1) * SCREEN_W);
}

// A random value in -k .. +k.
int jitter(int k) { return game_rand() % (2 * k + 1) - k; }

// Looping samples: each end callback replays its sample.
void loop_cricket() { sound.play_sample(SAMPLE_CRICKET); }
void loop_alarm() { sound.play_sample(SAMPLE_ALARM); }
void loop_flames() { sound.play_sample(SAMPLE_FLAMES); }
// One last pass at the normal level, then the loop is over.
void end_cricket() {
  sound.set_sample_volume(SAMPLE_CRICKET, 32, 32);
  sound.set_sample_callback(SAMPLE_CRICKET, nullptr);
}
void end_alarm() {
  sound.set_sample_volume(SAMPLE_ALARM, 32, 32);
  sound.set_sample_callback(SAMPLE_ALARM, nullptr);
}
void end_flames() {
  sound.set_sample_volume(SAMPLE_FLAMES, 32, 32);
  sound.set_sample_callback(SAMPLE_FLAMES, nullptr);
}

// ---- The picture intro ----------------------------------------------------

constexpr int ZOUT_W = 320, ZOUT_H = 64;
constexpr int ZIN_W = 320, ZIN_H = 200;
constexpr int TEXT_W = 163, TEXT_STRIDE = 164, TEXT_ROWS = 42;
constexpr int LENS = 64, LENS_X = 128, LENS_Y = 68;

struct picture_set {
  work_buffer zout{ZOUT_W * ZOUT_H};
  work_buffer zin{ZIN_W * ZIN_H};
  work_buffer letters{16 * 20};
  work_buffer text{TEXT_W * 43 + TEXT_STRIDE};
  work_buffer digits{100 * 8};
};

// The radius is just under 32 around (32, 32): column 0 of the middle row gives 1024 and is out,
// column 1 gives 961 and is in.
bool in_disc(int c, int r) { return (c - 32) * (c - 32) + (r - 32) * (r - 32) <= 1023; }

// The lens disc of a picture with its top-left corner at (sx, sy), drawn at
// screen (dx, dy); held to the picture and the screen.
enum class disc_mode { copy, half, add_half };
void draw_disc(const uint8_t* pic, int pic_w, int pic_h, int sx, int sy, int dx, int dy, disc_mode mode) {
  for (int r = 0; r < LENS; r++) {
    const int py = sy + r, y = dy + r;
    if (py < 0 || py >= pic_h || y < 0 || y >= SCREEN_H) continue;
    for (int c = 0; c < LENS; c++) {
      const int px = sx + c, x = dx + c;
      if (!in_disc(c, r) || px < 0 || px >= pic_w || x < 0 || x >= SCREEN_W) continue;
      const uint8_t v = pic[py * pic_w + px];
      uint8_t& out = db()[y * SCREEN_W + x];
      // Halving keeps the sum of two discs in a byte: half followed by add_half gives at most 127
      // + 127 = 254.
      if (mode == disc_mode::copy)
        out = v;
      else if (mode == disc_mode::half)
        out = static_cast<uint8_t>(v >> 1);
      else
        out = static_cast<uint8_t>(out + (v >> 1));
    }
  }
}

void fill_disc(uint8_t value) {
  for (int r = 0; r < LENS; r++)
    for (int c = 0; c < LENS; c++)
      if (in_disc(c, r)) db()[(LENS_Y + r) * SCREEN_W + LENS_X + c] = value;
}

void draw_text_picture(const picture_set& p) {
  for (int r = 0; r < TEXT_ROWS; r++)
    std::memcpy(db() + (150 + r) * SCREEN_W + 92, p.text.data + r * TEXT_STRIDE, TEXT_W);
}

void draw_letter(const picture_set& p, int which) {
  for (int r = 0; r < 10; r++)
    std::memcpy(db() + (150 + r) * SCREEN_W + 239, p.letters.data + (which * 10 + r) * 16, 16);
}

// Four digits are drawn, so the value is held to 0 .. 9999; 1079 comes out as 1, 0, 7, 9. The
// digit picture is read as glyphs of 80 bytes, 8 to a row, so row 2 of the 7 starts at 560 + 16 =
// 576.
void draw_counter(const picture_set& p, int value) {
  value = std::clamp(value, 0, 9999);
  const int columns[4] = {223, 231, 239, 247};
  int divisor = 1000;
  for (int k = 0; k < 4; k++, divisor /= 10) {
    const int d = value / divisor % 10;
    for (int r = 0; r < 10; r++)
      for (int c = 0; c < 7; c++) db()[(180 + r) * SCREEN_W + columns[k] + c] = p.digits.data[80 * d + 8 * r + c];
  }
}

struct waypoint {
  float x, y;
  int time;
};
// Lens corners in the 320 by 200 picture, with the time of arrival counted from step 1088. The
// largest, x = 255 and y = 135, still leave room for the 64-pixel lens. Two entries in a row with
// the same place hold the lens still.
constexpr waypoint LENS_PATH[12] = {{0, 130, 100},   {50, 70, 225},    {0, 0, 350},      {255, 50, 550},
                                    {200, 130, 700}, {130, 135, 800},  {130, 135, 815},  {120, 100, 850},
                                    {120, 100, 875}, {140, 120, 900},  {140, 120, 925},  {135, 110, 935}};

// Silences the cricket and the alarm: each plays out once at its normal
// level, and its loop ends.
void picture_intro_cleanup() {
  sound.set_sample_volume(SAMPLE_CRICKET, 0, 0);
  sound.set_sample_callback(SAMPLE_CRICKET, end_cricket);
  sound.set_sample_volume(SAMPLE_ALARM, 0, 0);
  sound.set_sample_callback(SAMPLE_ALARM, end_alarm);
}

// 1, or -1 when ended early.
int picture_intro() {
  picture_set p;
  read_pcx(p.zout.data, ZOUT_W, ZOUT_H, "int-zout.pcx", 0, 0, 0);
  read_pcx(p.zin.data, ZIN_W, ZIN_H, "intr-zin.pcx", 0, 0, 0);
  read_pcx(p.letters.data, 16, 20, "intr-let.pcx", 0, 0, 0);
  read_pcx(p.text.data, TEXT_W, 43, "int-txt1.pcx", 0, 0, 0);
  read_pcx(p.digits.data, 100, 8, "int-num1.pcx", 0, 0, 0);
  green_palette();
  std::memset(db(), 0, SCREEN_BYTES);
  sound.set_sample_volume(SAMPLE_CRICKET, 0, 0);
  sound.set_sample_callback(SAMPLE_CRICKET, loop_cricket);
  sound.play_sample(SAMPLE_CRICKET);

  int result = 1;
  for (int m = 0; m < 16 && result == 1; m++) {
    sound.set_sample_volume(SAMPLE_CRICKET, m, m);
    draw_text_picture(p);
    draw_letter(p, 0);
    // Fewer blurs on each round, from 16 down to 1, bring the text from a smear into focus while
    // the cricket sample grows louder.
    for (int k = 0; k < 16 - m; k++) blur_fade();
    present_frame();
    pace_frame(20, intro_abort);
    if (intro_abort()) result = -1;
  }

  std::memset(db(), 0, SCREEN_BYTES);
  int left = 160, right = 160;
  int source_column = 0;
  float lens_x = LENS_X, lens_y = LENS_Y;
  int next_waypoint = 0, segment_time = 0, segment_step = 0;
  float from_x = lens_x, from_y = lens_y, to_x = lens_x, to_y = lens_y, k = 0;
  int counter = 1079;
  // The script runs on s: two half-bright discs swing from -550 to -1 and fuse in a flash at 0,
  // the first picture is scanned until 1087, and the second is followed along LENS_PATH from 1109.
  // Events tested with == rely on picture_intro_next_step not jumping over them.
  for (int s = -750; s <= 2099 && result == 1;) {
    // The two volumes wander separately by up to 3 a step; from 1801 the extra -1 pulls both
    // towards silence. The clamp keeps the volume, a tenth of this, within 0 .. 32.
    left = std::clamp(left + jitter(3) - (s >= 1801 ? 1 : 0), 0, 320);
    right = std::clamp(right + jitter(3) - (s >= 1801 ? 1 : 0), 0, 320);
    sound.set_sample_volume(SAMPLE_CRICKET, left / 10, right / 10);
    if (s == 2000) sound.set_sample_callback(SAMPLE_CRICKET, nullptr);
    if (s == 1888) {
      sound.set_sample_callback(SAMPLE_ALARM, loop_alarm);
      sound.play_sample(SAMPLE_ALARM);
    }

    bool moved = false;
    if (s >= -550 && s <= -1) {
      std::memset(db(), 0, SCREEN_BYTES);
      // The constant is the formula's value at s = -500, so the discs wait there and start without
      // a jump. They cross near s = -333, where the sine is 0, and meet again at 0.
      const float a = s < -500 ? -4.71710608647116f : static_cast<float>(s) * PI_F / 333.0f;
      const int shift = static_cast<int>(15.0f * std::sin(a));
      draw_disc(p.zout.data, ZOUT_W, ZOUT_H, 0, 0, LENS_X + shift, LENS_Y, disc_mode::half);
      draw_disc(p.zout.data, ZOUT_W, ZOUT_H, 0, 0, LENS_X - shift, LENS_Y, disc_mode::add_half);
      if (std::fabs(15.0f * std::sin(a)) > 5) blur_fade();
    }
    if (s >= 61 && s <= 1023) {
      // The column swings with a cosine: 0 at s = 60, 128 at 240, 256 at 420 and back. 256 is the
      // last column at which a 64-pixel lens fits the 320-pixel picture.
      source_column = std::clamp(
          128 - static_cast<int>(128.0f * std::cos(static_cast<float>(s - 60) * PI_F / 360.0f)), 0, ZOUT_W - LENS);
      moved = true;
    }
    if (s >= 1 && s <= 1087)
      draw_disc(p.zout.data, ZOUT_W, ZOUT_H, source_column, 0, LENS_X, LENS_Y, disc_mode::copy);
    if (s == 1088) std::memset(db(), 0, SCREEN_BYTES);
    if (s == 0 || s == -550) sound.play_sample(SAMPLE_TICK2);
    if (s == 1024) sound.play_sample(SAMPLE_TICK1);

    if (s >= 1109) {
      const int t = s - 1088;
      // A new segment starts once t passes the previous waypoint's time. At s = 1109, t is 21, so
      // the first one gets 100 - 21 = 79 steps; the next is taken at t = 101.
      const int current_time = next_waypoint == 0 ? 0 : LENS_PATH[next_waypoint - 1].time;
      if (current_time < t && next_waypoint < 12) {
        const waypoint& w = LENS_PATH[next_waypoint++];
        from_x = lens_x;
        from_y = lens_y;
        to_x = w.x;
        to_y = w.y;
        segment_time = std::max(1, w.time - t);
        k = PI_F / static_cast<float>(segment_time);
        segment_step = 0;
      }
      if (s < 935 + 1088) {
        segment_step++;
        // Half a cosine eases the lens between waypoints: c is near 1 at the start, 0 halfway and
        // -1 at the end, which gives the target. The min holds it there if the step count runs
        // over.
        const float c = std::cos(static_cast<float>(std::min(segment_step, segment_time)) * k);
        lens_x = (from_x + to_x) / 2 + (from_x - to_x) / 2 * c;
        lens_y = (from_y + to_y) / 2 + (from_y - to_y) / 2 * c;
        moved = true;
      }
      draw_disc(p.zin.data, ZIN_W, ZIN_H, static_cast<int>(lens_x), static_cast<int>(lens_y), LENS_X, LENS_Y,
                disc_mode::copy);
      for (int y = 87; y <= 112; y++) db()[y * SCREEN_W + 160] = 0;
      for (int x = 144; x <= 175; x++) db()[100 * SCREEN_W + x] = 0;
    }
    // Each pass fills the disc at full brightness and then blurs, so ten passes build a glow that
    // spreads beyond its edge.
    if (s == 1115 || s == 0) {
      for (int n = 0; n < 10; n++) {
        fill_disc(255);
        blur_fade();
      }
    }
    if ((s >= 1109 && s <= 1114) || s == 0) {
      blur_fade();
      clear_rows(140, 194);
    }
    draw_text_picture(p);
    if (s < 1088) draw_letter(p, 0);
    if (s >= 1109) draw_letter(p, 1);
    if (moved) counter += jitter(s >= 1088 ? 1 : 2);
    if (s >= 1) draw_counter(p, counter);
    present_frame();
    if (intro_abort()) result = -1;

    s = picture_intro_next_step(s);
  }
  picture_intro_cleanup();
  return result;
}

// ---- The title ------------------------------------------------------------

constexpr int EMBERS = 50;

void title_step(uint8_t* fade, const uint8_t* picture, int first_row, int last_row) {
  for (int i = first_row * SCREEN_W; i < (last_row + 1) * SCREEN_W; i++)
    if (fade[i] < picture[i]) fade[i]++;
}

void ember_pixels(int x, int value_limit, bool any_byte) {
  for (int row = 197; row <= 199; row++)
    for (int c = x - 5; c <= x + 4; c++) {
      if (c < 0 || c >= SCREEN_W) continue;
      db()[row * SCREEN_W + c] =
          static_cast<uint8_t>(any_byte ? (game_rand() & 255) : game_rand() % std::max(1, value_limit));
    }
}

void move_ember(int& x) {
  if (game_rand() & 1)
    x -= game_rand() & 7;
  else
    x += game_rand() & 7;
  if (x < 10 || x > 310) x = 110 + game_rand() % 100;
}

// 1, or -1 when ended early.
int title_screen(uint8_t* title_picture, uint8_t* title_fade) {
  int embers[EMBERS];
  for (int& e : embers) e = 10 + game_rand() % 300;
  std::memset(title_fade, 0, SCREEN_BYTES);
  std::memset(title_picture, 0, SCREEN_BYTES);
  read_pcx(title_picture, SCREEN_W, SCREEN_H, "titlepic.pcx", 0, 0, 0);
  clear_rows(194, 199);
  sound.set_sample_callback(SAMPLE_FLAMES, loop_flames);
  sound.play_sample(SAMPLE_FLAMES);
  sound.set_sample_volume(SAMPLE_FLAMES, 0, 0);

  int result = 1;
  int v = 0;  // ember brightness limit, 4 .. 256
  int c = 0;
  for (int f = 0; f <= 644 && result == 1; f++) {
    if (v <= 254) v += 4;
    sound.set_sample_volume(SAMPLE_FLAMES, v / 8, v / 8);
    if (key_down[SCREENSHOT_KEY] && settings.shots == 1) save_screenshot("intro_");
    for (int& e : embers) {
      move_ember(e);
      ember_pixels(e, v, false);
    }
    if (f == 0)
      for (int n = 0; n < 5; n++) fire_rise();
    fire_rise();
    // The embers are fuel for one pass: fire_rise has drawn them upward, so they are wiped before
    // the next frame's set. compose_title shows buffer rows 2 .. 193, so these rows are not seen.
    clear_rows(197, 199);
    if (c < 128 && f >= 129 && (f - 129) % 4 == 0) {
      title_step(title_fade, title_picture, 27, 149);
      if (++c >= 128) c = 0;
    }
    if (c < 128 && f >= 513 && (f - 513) % 4 == 0) {
      title_step(title_fade, title_picture, 150, 199);
      c++;
    }
    compose_title(title_fade);
    if (intro_abort()) result = -1;
  }
  for (int f = 0, u = 200; f < 300 && result == 1; f++, u--) {
    sound.set_sample_volume(SAMPLE_FLAMES, 32 - f / 10, 32 - f / 10);
    // About one ember goes out every four frames, and none is left from f = 197; the remaining
    // frames let the flames die down.
    const int used = std::clamp(u / 4, 0, EMBERS);
    for (int e = 0; e < used; e++) {
      move_ember(embers[e]);
      ember_pixels(embers[e], 256, true);
    }
    fire_rise();
    clear_rows(197, 199);
    compose_title(title_fade);
    if (intro_abort()) result = -1;
  }
  sound.set_sample_volume(SAMPLE_BOOM2, 32, 32);
  sound.set_sample_volume(SAMPLE_FLAMES, 0, 0);
  sound.set_sample_callback(SAMPLE_FLAMES, end_flames);
  std::memcpy(db(), title_fade, SCREEN_BYTES);
  return result;
}

struct particle {
  float x, y, vx, vy, gravity;
  uint8_t colour;
};
}  // namespace

int picture_intro_next_step(int s) {
  // The fusion at 0 holds the flash and its sound: the three-step run lands on it.
  if (s >= -500 && s < 0) return std::min(s + 3, 0);
  return s + 1;
}

bool intro_abort() { return key_down[ESC] != 0 || settings.quit_request == 1; }

// Four ramps of 64 run from black through red and yellow to white, the last all white, so a
// pixel's value acts as its heat: 100 gives (63, 36, 0).
void fire_palette() {
  for (int i = 0; i < 64; i++) {
    const uint8_t c = static_cast<uint8_t>(i);
    write_palette_entry(i, c, 0, 0);
    write_palette_entry(64 + i, 63, c, 0);
    write_palette_entry(128 + i, 63, 63, c);
    write_palette_entry(192 + i, 63, 63, 63);
  }
}

void green_palette() {
  for (int i = 0; i < 256; i++) write_palette_entry(i, 0, static_cast<uint8_t>(i >> 2), 0);
}

// Gives an inner pixel the mean of its eight neighbours less 1, so repeated calls spread and
// darken the picture. It works in place, so the neighbours above and to the left are already new.
// The last p, 63357, reads up to p + 642 = 63999, the last byte of a 320 by 200 buffer.
void blur_fade() {
  uint8_t* b = db();
  for (int p = 0; p <= 63357; p++) {
    const int sum = b[p] + b[p + 1] + b[p + 2] + b[p + 320] + b[p + 322] + b[p + 640] + b[p + 641] + b[p + 642];
    const int v = sum >> 3;
    b[p + 321] = static_cast<uint8_t>(v != 0 ? v - 1 : 0);
  }
}

// A pixel becomes the weighted mean of itself and the three rows below it, less 1; the weights add
// up to 8, so an even area of 100 turns to 99. Working from the top down, it reads lower rows that
// this pass has not changed yet, which carries the flames upward. Reads end at 63037 + 962 =
// 63999.
void fire_rise() {
  uint8_t* b = db();
  for (int p = 0; p <= 63037; p++) {
    const int sum = b[p + 1] + b[p + 321] + 2 * b[p + 641] + 2 * b[p + 961] + b[p + 960] + b[p + 962];
    const int v = sum >> 3;
    b[p + 1] = static_cast<uint8_t>(v != 0 ? v - 1 : 0);
  }
}

// The sum goes straight to the screen and not into double_buffer, so the title never becomes fuel
// for the next fire_rise. It adds four pixels at a time over 15360 words, which is 192 rows.
void compose_title(const uint8_t* title_fade) {
  wait_retrace();
  uint8_t* screen = graphics_screen();
  for (int w = 0; w < 15360; w++) {
    uint32_t fire, fade;
    std::memcpy(&fire, db() + (w + 160) * 4, 4);
    std::memcpy(&fade, title_fade + w * 4, 4);
    const uint32_t sum = fire + fade;
    std::memcpy(screen + w * 4, &sum, 4);
  }
}

int do_screen_to_particle_part() {
  int count = 0;
  for (int i = 0; i < SCREEN_BYTES; i++) count += db()[i] != 0;
  // Room for at least one particle is asked for, since malloc of 0 bytes may return null and would
  // be taken for lack of memory.
  particle* parts = static_cast<particle*>(std::malloc(sizeof(particle) * static_cast<size_t>(std::max(count, 1))));
  if (!parts) {
    console.print("\tNo memory in do_screen_to_particle_part()", 1);
    return -1;
  }
  int n = 0;
  for (int i = 0; i < SCREEN_BYTES; i++) {
    if (db()[i] == 0) continue;
    const float x = static_cast<float>(i % SCREEN_W), y = static_cast<float>(i / SCREEN_W);
    particle& q = parts[n++];
    q.x = x;
    q.y = y;
    // Speed grows with the distance from the centre: x = 310 gives 5 pixels a frame, plus a random
    // part below 0.25.
    q.vx = (x - 160) / 30 + static_cast<float>(game_rand() & 0xFF) / 1024;
    q.vy = (y - 100) / 30 + static_cast<float>(game_rand() & 0xFF) / 1024;
    q.gravity = 0.1f;
    q.colour = db()[i];
  }
  sound.play_sample(SAMPLE_BOOM2);
  int result = 1;
  for (int frame = 0; frame < 120 && result == 1; frame++) {
    for (int i = 0; i < n; i++) {
      particle& q = parts[i];
      q.x += q.vx;
      q.y += q.vy;
      q.vy += q.gravity;
      // A particle outside these limits is not drawn but keeps moving, and may come back in. The
      // limits keep the index inside the buffer.
      if (q.y > 5 && q.y < 195 && q.x > 0 && q.x < 319)
        db()[static_cast<int>(q.y) * SCREEN_W + static_cast<int>(q.x)] = q.colour;
    }
    blur_fade();
    present_frame();
    if (intro_abort()) result = -1;
  }
  std::free(parts);
  return result;
}

void intro_sequence() {
  work_buffer title_picture(SCREEN_BYTES), title_fade(SCREEN_BYTES);
  uint8_t saved[768];
  read_palette(saved);
  pace_frame_reset();

  if (picture_intro() == 1 && settings.quit_request != 1) {
    // Black goes up before the palette changes, or the old pixels would flash in the new colours.
    clear_screen();
    write_palette(saved);
    std::memset(db(), 0, SCREEN_BYTES);
    clear_z_buffer();
    if (intro_scenes() == 1 && settings.quit_request != 1) {
      clear_screen();
      fire_palette();
      if (title_screen(title_picture.data, title_fade.data) == 1 && settings.quit_request != 1)
        do_screen_to_particle_part();
    }
  }
  // Also after the film ended early: it left the game's palette, and writing
  // it again is what makes that certain.
  write_palette(saved);
  // The film's music loops on through its callback when the film ends before the blast, so it is
  // stopped here.
  sound.set_sample_volume(SAMPLE_BEAT2, 0, 0);
  sound.set_sample_callback(SAMPLE_BEAT2, nullptr);
  clear_screen();
}

int intro_cmd(console_type*, const char*) {
  intro_sequence();
  return 1;
}
