// The opening film: thirteen scripted scenes drawn with the game's own
// renderer on black, each counting its frames until its length or Esc.
#include <cmath>
#include <cstring>

#include "assets/models.h"
#include "core/random.h"
#include "land/land.h"
#include "platform/platform.h"
#include "render/frame.h"
#include "render/model_draw.h"
#include "shell/settings.h"
#include "sound/sound.h"
#include "tanks/tank.h"
#include "ui/intro.h"

int32_t scene_frames = 0;

namespace {
constexpr float PI_F = 3.14159265f;
constexpr int ESC = 1;

// Converts cells to 16.16 fixed point: cells(0.5) is 32768.
constexpr fixed cells(double v) { return static_cast<fixed>(v * 65536.0); }

constexpr int FOREST_ENTRIES = 7;
// Entry e of this table and entry e of a FOREST_X table make one tree. The depths stay below 50,
// the distance at which forest_rows repeats the block.
constexpr int FOREST_Z[FOREST_ENTRIES] = {10, 20, 23, 28, 35, 37, 42};
constexpr int FOREST_X_A[FOREST_ENTRIES] = {-5, 6, 5, -8, 10, -6, 5};
constexpr int FOREST_X_B[FOREST_ENTRIES] = {-3, 5, 4, -7, 10, -3, 5};
constexpr int FOREST_X_C[FOREST_ENTRIES] = {-3, 5, -1, -7, 10, -3, 1};

// The six missiles of a pod, around its axis.
constexpr int MISSLE_Y[6] = {5, 8, 5, -5, -8, -5};
constexpr float MISSLE_Z[6] = {-0.5f, 0, 0.5f, 0.5f, 0, -0.5f};
constexpr fixed POD_UP = cells(3.0);
constexpr fixed MISSLE_POD_SIDE = 127795;
// Missile 0 sits 5 * 65536 / 15 = 21845 above the pod's axis, a third of a cell.
fixed missile_up(int i) { return POD_UP + (MISSLE_Y[i] * 65536) / 15; }
fixed missile_side(int i) { return MISSLE_POD_SIDE + cells(MISSLE_Z[i]); }

void model(int index, fixed x, fixed y, fixed z, float pitch, float yaw, float roll) {
  draw_object(&object_table[index], x, y, z, pitch, yaw, roll, 1, 1, 1, 0, 0, 0);
}

void model_ex(int index, fixed x, fixed y, fixed z, float pitch, float yaw, float roll, fixed ox, fixed oy, fixed oz,
              float first_roll = 0) {
  draw_object_ex(&object_table[index], x, y, z, pitch, yaw, roll, 1, 1, 1, ox, oy, oz, 0, 0, first_roll, 0, 0, 0);
}

// The position goes in as x, z, y, while model takes x, y, z; all are the same type, so a swap
// compiles. The matrix is updated last, once offsets and angles are set.
void camera(fixed x, fixed z, fixed y, fixed right, fixed up, fixed forward, float yaw, float pitch, float roll) {
  land.set_camera(x, z, y);
  camera_type& c = land.camera;
  c.m[9] = right;
  c.m[10] = up;
  c.m[11] = forward;
  c.yaw = yaw;
  c.pitch = pitch;
  c.roll = roll;
  land.update_camera_matrix();
}

// Ends a frame: shows it and clears for the next. True when the scene goes
// on after frame i of last.
bool frame_end(int i, int last) {
  present_frame();
  scene_frames++;
  std::memset(double_buffer, 0, SCREEN_BYTES);
  clear_z_buffer();
  if (intro_abort()) return false;
  // Counting from 0, a scene that passes last shows last + 1 frames: the convoy's 186 makes 187.
  // The buffers are cleared above even on an abort, so the next scene starts on black.
  return i < last;
}

// What a scene returns: -1 (Esc cleared) when Esc stopped it.
int scene_result() {
  // Esc is cleared so that it ends this scene alone and the next part does not stop on its first
  // frame. A quit request stays set, and so makes later scenes return -1 as well.
  if (key_down[ESC]) {
    key_down[ESC] = 0;
    return -1;
  }
  return intro_abort() ? -1 : 1;
}

void loop_alarm() { sound.play_sample(SAMPLE_ALARM); }
void loop_engine() { sound.play_sample(SAMPLE_ENGINE); }
void loop_airplane() { sound.play_sample(SAMPLE_AIRPLANE); }
void loop_music() { sound.play_sample(SAMPLE_BEAT2); }
// Set as the end callback of both turret samples: SAMPLE_TURRET21 leads into SAMPLE_TURRET22,
// which then repeats itself.
void turret_chain() { sound.play_sample(SAMPLE_TURRET22); }
void plane_fade() {
  // Runs when the current pass ends: one more follows at volume 8, and with the callback gone the
  // sound stops after it.
  sound.set_sample_volume(SAMPLE_AIRPLANE, 8, 8);
  sound.play_sample(SAMPLE_AIRPLANE);
  sound.set_sample_callback(SAMPLE_AIRPLANE, nullptr);
}

void start_loop(int sample, void (*callback)(), int volume) {
  sound.set_sample_callback(sample, callback);
  sound.set_sample_volume(sample, volume, volume);
  sound.play_sample(sample);
}

void formation(int index, fixed height, fixed lead, float pitch, float yaw, float roll, bool montage = false) {
  // The three fly staggered, 10 cells apart in depth, with the first at lead. scene_bomb_drop
  // repeats the wider x values for its bombs, so the two must change together.
  const fixed xs[3] = {montage ? cells(-2.0) : cells(-3.0), montage ? cells(2.0) : cells(3.0),
                       montage ? cells(-4.0) : cells(-6.0)};
  for (int k = 0; k < 3; k++) model(index, xs[k], height, lead + k * cells(10.0), pitch, yaw, roll);
}

void forest_rows(const int* xs, const int* offsets, int n_offsets, fixed scroll) {
  // Five blocks of seven trees lie 50 cells apart in depth, and each offset adds a copy to the
  // side; five offsets make 175 trees.
  for (int j = 0; j < 5; j++)
    for (int e = 0; e < FOREST_ENTRIES; e++)
      for (int o = 0; o < n_offsets; o++)
        model(OBJ_TREE, cells(xs[e] + offsets[o]), 0, cells(FOREST_Z[e]) + scroll + cells(50.0 * j), 0, 0, 0);
}

void clearing() {
  model(OBJ_TREE, cells(5.0), 0, cells(18.0), 0, 0, 0);
  model(OBJ_TREE2, cells(3.0), 0, cells(-5.0), 0, 0, 0);
  model(OBJ_TREE2, cells(-5.0), 0, cells(15.0), 0, 0, 0);
  model(OBJ_TREE, cells(-7.0), 0, cells(-5.0), 0, 0, 0);
}

void open_field() {
  model(OBJ_TREE, 0, 0, cells(20.0), 0, 0, 0);
  model(OBJ_TREE2, cells(5.0), 0, cells(15.0), 0, 0, 0);
  model(OBJ_TREE, cells(-11.0), 0, cells(7.0), 0, 0, 0);
  model(OBJ_TREE2, cells(11.0), 0, cells(-3.0), 0, 0, 0);
  model(OBJ_TREE, cells(-8.0), 0, cells(-13.0), 0, 0, 0);
}

void tank_turn_trees() {
  for (int e = 0; e < FOREST_ENTRIES; e++)
    for (int dx : {0, -20, 20}) model(OBJ_TREE, cells(FOREST_X_B[e] + dx), 0, cells(FOREST_Z[e]), 0, 0, 0);
}

// The palette at half brightness, with the full one kept to come back to.
void halve_palette(uint8_t* saved) {
  read_palette(saved);
  uint8_t half[768];
  for (int i = 0; i < 768; i++) half[i] = static_cast<uint8_t>(saved[i] >> 1);
  write_palette(half);
}

}  // namespace

int scene_convoy() {
  start_loop(SAMPLE_ALARM, loop_alarm, 32);
  fixed x[5];
  const fixed z[5] = {0, cells(6.0), cells(12.0), cells(18.0), cells(24.0)};
  const int32_t flags[5] = {1, 0, 2, 1, 0};
  // 1 << 30 lies beyond the last frame, so the last two tanks never move.
  const int start[5] = {15, 65, 115, 1 << 30, 1 << 30};
  for (fixed& v : x) v = cells(-3.0);
  for (int i = 0;; i++) {
    camera(0, 0, 0, cells(1.0), cells(2.0), cells(-16.0), 0, PI_F / 8, 0);
    for (int k = 0; k < 5; k++) {
      if (i == start[k]) start_loop(SAMPLE_ENGINE, loop_engine, 32);
      if (i > start[k]) {
        const int d = i - start[k];
        // Eases a tank up to 4369 a frame, a fifteenth of a cell: 4369 / 14 = 312 on its first
        // frame, full speed from the 14th on. The test for d > 14 also keeps 15 - d from reaching
        // 0 in the division.
        x[k] += d > 14 ? 4369 : 4369 / (15 - d);
      }
      draw_intro_tank(x[k], 0, z[k], 0, 0, 0, flags[k], 0, 0);
    }
    if (!frame_end(i, 186)) break;
  }
  sound.set_sample_callback(SAMPLE_ALARM, nullptr);
  sound.set_sample_callback(SAMPLE_ENGINE, nullptr);
  return scene_result();
}

int scene_flyby() {
  start_loop(SAMPLE_ALARM, loop_alarm, 32);
  start_loop(SAMPLE_AIRPLANE, loop_airplane, 0);
  fixed s = cells(50.0);
  for (int i = 0;; i++) {
    camera(0, 0, 0, 0, cells(2.0), cells(-16.0), 0, PI_F / 8, 0);
    s -= cells(0.5);
    // The volume climbs as the leader nears: 1 at 49.5 cells, 50 just before it passes. After that
    // it is left alone until the loop ends.
    if (s > 0) sound.set_sample_volume(SAMPLE_AIRPLANE, 50 - (s >> 16), 50 - (s >> 16));
    formation(OBJ_PLANE, 0, s, PI_F, 0, PI_F);
    if (!frame_end(i, 201)) break;
  }
  sound.set_sample_callback(SAMPLE_ALARM, nullptr);
  sound.set_sample_callback(SAMPLE_AIRPLANE, plane_fade);
  sound.set_sample_volume(SAMPLE_AIRPLANE, 24, 24);
  // The music loops from here through the later scenes until scene_blast or intro_sequence stops
  // it; it is not started when Esc was pressed.
  if (!key_down[ESC]) start_loop(SAMPLE_BEAT2, loop_music, 32);
  return scene_result();
}

// Up to one degree either way, new on each call, so the tanks rattle as they drive.
static float jitter_pitch() { return (static_cast<float>(game_rand() & 127) / 128.0f - 0.5f) * PI_F / 90; }

int scene_forest_drive() {
  start_loop(SAMPLE_ENGINE, loop_engine, 32);
  fixed scroll = cells(-10.0);
  float yaw = 0, spin = 0, pitch = PI_F / 8;
  const int offsets[5] = {0, -20, 20, -50, -100};
  for (int i = 0;; i++) {
    if (i <= 24) {
      camera(0, 0, 0, 0, cells(4.0), cells(-16.0), 0, PI_F / 8, 0);
    } else {
      yaw += spin;
      spin += 0.00017453292519943294f;
      pitch -= 0.0018265073567382518f;
      camera(0, 0, 0, 0, cells(4.0), cells(-16.0), yaw, pitch, 0);
    }
    draw_intro_tank(0, 0, 0, jitter_pitch(), -PI_F / 2, 0, 1, 0, 0);
    draw_intro_tank(cells(-2.0), 0, cells(-15.0), jitter_pitch(), -PI_F / 2, 0, 0, 0, 0);
    draw_intro_tank(cells(3.0), 0, cells(-25.0), jitter_pitch(), -PI_F / 2, 0, 2, 0, 0);
    // The tanks stand still and the forest moves past them. Five blocks reach z = 242, and 242
    // frames at one cell each, starting from -10, bring the farthest tree to z = -10 at the end,
    // so a longer scene needs more blocks.
    scroll -= cells(1.0);
    forest_rows(FOREST_X_A, offsets, 5, scroll);
    if (!frame_end(i, 241)) break;
  }
  sound.set_sample_callback(SAMPLE_ENGINE, nullptr);
  return scene_result();
}

// The planes pass over the open field; the camera stands to one side and
// turns after the leader. Ends after the frame where the leader passes -end.
static int planes_pass(fixed start, fixed eye_x, float side, fixed end) {
  start_loop(SAMPLE_AIRPLANE, loop_airplane, 0);
  fixed s = start;
  for (int i = 0;; i++) {
    s -= cells(0.5);
    const int v = 50 - std::abs(s >> 16);
    sound.set_sample_volume(SAMPLE_AIRPLANE, v, v);
    // side is eye_x in cells with its sign turned, the way from the camera to x = 0, so atan2
    // gives the direction to the leader's depth on that line.
    const float yaw = std::atan2(static_cast<float>(s) / 65536.0f, side) - PI_F / 2;
    camera(eye_x, cells(4.0), 0, 0, 0, 0, yaw, -PI_F / 8, 0);
    formation(OBJ_PLANE, cells(60.0), s, PI_F, 0, PI_F);
    open_field();
    // i is below i + 1 on every frame, so frame_end returns false only on an abort. The length is
    // set by s instead: starting at 50 cells, it passes -50 on the 201st frame.
    const bool go_on = frame_end(i, i + 1);
    if (!go_on || s < -end) break;
  }
  sound.set_sample_callback(SAMPLE_ALARM, nullptr);
  return scene_result();
}

int scene_planes_over() {
  const int r = planes_pass(cells(50.0), cells(10.0), -10.0f, cells(50.0));
  sound.set_sample_callback(SAMPLE_AIRPLANE, nullptr);
  return r;
}

int scene_planes_back() {
  const int r = planes_pass(cells(40.0), cells(-10.0), 10.0f, cells(40.0));
  sound.set_sample_callback(SAMPLE_AIRPLANE, nullptr);
  sound.set_sample_volume(SAMPLE_AIRPLANE, 0, 0);
  return r;
}

int scene_barrels_up() {
  sound.play_sample(SAMPLE_ENGINE);
  sound.set_sample_callback(SAMPLE_ENGINE, loop_engine);
  for (int s : {SAMPLE_TURRET21, SAMPLE_TURRET22}) {
    sound.set_sample_volume(s, 32, 32);
    sound.set_sample_callback(s, turret_chain);
  }
  fixed x[3] = {0, cells(-3.0), cells(-6.0)};
  const fixed z[3] = {0, cells(6.0), cells(12.0)};
  const int32_t flags[3] = {1, 0, 2};
  float barrel[3] = {0, 0, 0};
  bool arrived[3] = {false, false, false};
  float yaw = 0;
  int engine_volume = -1;
  for (int i = 0;; i++) {
    yaw -= 0.004363323129985824f;
    camera(0, 0, 0, 0, cells(2.0), cells(-16.0), yaw, PI_F / 8, 0);
    // The engine volume falls by 11 for each tank that has stopped: 33, 22, 11, 0. It is sent only
    // when it changes.
    int v = 33;
    for (int k = 0; k < 3; k++) {
      if (x[k] >= cells(2.0)) {
        if (!arrived[k]) sound.play_sample(SAMPLE_TURRET21);
        arrived[k] = true;
        v -= 11;
        // Raises the barrel by pi/1024 a frame up to pi/8, which takes about 128 frames. The first
        // tank stops at i = 31 and gets there; the other two stop later and are still rising when
        // the scene ends.
        if (barrel[k] < 0.39269908169872414f) barrel[k] += 0.0030679615757712823f;
      } else {
        x[k] += 4369;
      }
      draw_intro_tank(x[k], 0, z[k], 0, 0.01f, 0, flags[k] | 4, barrel[k], 0);
    }
    if (v != engine_volume) {
      sound.set_sample_volume(SAMPLE_ENGINE, v, v);
      engine_volume = v;
    }
    clearing();
    if (!frame_end(i, 176)) break;
  }
  for (int s : {SAMPLE_ENGINE, SAMPLE_TURRET21, SAMPLE_TURRET22}) sound.set_sample_callback(s, nullptr);
  sound.set_sample_volume(SAMPLE_TURRET22, 0, 0);
  return scene_result();
}

int scene_tank_turn(int frames, bool restore_music) {
  if (restore_music) sound.set_sample_volume(SAMPLE_BEAT2, 0, 0);
  sound.set_sample_volume(SAMPLE_ENGINE, 0, 0);
  sound.set_sample_volume(SAMPLE_AIRPLANE, 0, 0);
  uint8_t saved[768];
  halve_palette(saved);
  float yaw = 0;
  for (int i = 0;; i++) {
    yaw += 0.002181661564992912f;
    camera(0, cells(15.0), 0, 0, cells(2.0), cells(-16.0), yaw, PI_F / 16, 0);
    draw_intro_tank(0, cells(-1.0), cells(15.0), 0, PI_F / 4, 0, 0, 0, 0);
    tank_turn_trees();
    if (!frame_end(i, frames)) break;
  }
  // Written back before returning, also after Esc; otherwise the next halve_palette would save the
  // dimmed palette as the full one.
  write_palette(saved);
  if (restore_music) sound.set_sample_volume(SAMPLE_BEAT2, 32, 32);
  return scene_result();
}

// The bombers' view: three planes over a forest that scrolls without end.
static void bomber_frame(fixed& scroll) {
  camera(0, 0, 0, 0, cells(12.0), cells(-16.0), 0, -PI_F / 16, 0);
  formation(OBJ_PLANE, cells(80.0), 0, 0, 0, 0);
  scroll -= cells(2.0);
  // The forest repeats every 50 cells, so the jump from -62 to -12 puts trees where trees just
  // were.
  if (scroll < cells(-60.0)) scroll += cells(50.0);
  const int offsets[3] = {0, -20, 20};
  forest_rows(FOREST_X_C, offsets, 3, scroll);
}

int scene_bombers() {
  start_loop(SAMPLE_AIRPLANE, loop_airplane, 32);
  fixed scroll = cells(-10.0);
  for (int i = 0;; i++) {
    bomber_frame(scroll);
    if (!frame_end(i, 151)) break;
  }
  sound.set_sample_callback(SAMPLE_AIRPLANE, nullptr);
  return scene_result();
}

int scene_tanks_fire() {
  const fixed z[3] = {0, cells(6.0), cells(12.0)};
  const int32_t flags[3] = {1, 0, 2};
  const int fire_frame[3] = {30, 50, 70};
  fixed shift[3] = {0, 0, 0}, shell_x[3] = {0, 0, 0}, shell_y[3] = {0, 0, 0};
  float yaw = 1.0471976f;
  for (int i = 0;; i++) {
    yaw -= 0.002181661564992912f;
    camera(cells(10.0), 0, 0, 0, cells(2.0), cells(-16.0), yaw, PI_F / 8, 0);
    for (int j = 0; j < 3; j++) {
      if (i == fire_frame[j]) {
        sound.play_sample(SAMPLE_FIRE1);
        // The barrel kicks back half a cell and returns by 3276 a frame: ten steps leave it at -8
        // and the eleventh takes it past 0, where the return stops.
        shift[j] = -32768;
        shell_x[j] = cells(5.0);
        shell_y[j] = cells(16.0);
      }
      if (i > fire_frame[j]) {
        shell_x[j] += cells(1.5);
        shell_y[j] += cells(1.5);
        model(OBJ_BOMB1, shell_x[j], shell_y[j], z[j], -PI_F / 16, PI_F / 2, 0);
      }
      draw_intro_tank(cells(2.0), 0, z[j], 0, 0.01f, 0, flags[j] | 4, PI_F / 16, shift[j]);
      if (shift[j] < 0) shift[j] += 3276;
    }
    clearing();
    if (!frame_end(i, 101)) break;
  }
  return scene_result();
}

int scene_bomb_drop() {
  start_loop(SAMPLE_AIRPLANE, loop_airplane, 32);
  fixed scroll = cells(-10.0);
  const fixed bx[3] = {cells(-3.0), cells(3.0), cells(-6.0)};
  const fixed bz[3] = {0, cells(10.0), cells(20.0)};
  const int release[3] = {80, 60, 40};
  fixed height[3] = {cells(80.0), cells(80.0), cells(80.0)};
  fixed fall[3] = {0, 0, 0};
  for (int i = 0;; i++) {
    bomber_frame(scroll);
    for (int k = 0; k < 3; k++) {
      if (i < release[k]) continue;
      if (i == release[k]) sound.play_sample(SAMPLE_FIRE1);
      // The height moves before the speed grows, so a bomb shows at its plane's height on the
      // release frame, then falls by 655, 1310 and so on. The first one out drops about 33 cells
      // in its 81 frames and is still in the air at the end.
      height[k] += fall[k];
      fall[k] -= 655;
      model(OBJ_BOMB1, bx[k], height[k], bz[k], 0, 0, 0);
    }
    if (!frame_end(i, 121)) break;
  }
  sound.set_sample_callback(SAMPLE_AIRPLANE, nullptr);
  return scene_result();
}

int scene_missile_salvo() {
  fixed forward[6];
  // The missiles are drawn from origin 0, so their offset begins at 2, the tank's x.
  for (fixed& p : forward) p = cells(2.0);
  float yaw = -2.3561945f;
  for (int i = 0;; i++) {
    yaw += 0.001090830782496456f;
    camera(cells(4.0), 0, 0, 0, 0, cells(-20.0), yaw, PI_F / 8, 0);
    draw_intro_tank(cells(2.0), 0, cells(12.0), 0, 0.01f, 0, 6, PI_F / 16, 0);
    draw_intro_tank(cells(2.0), 0, cells(6.0), 0, 0.01f, 0, 4, PI_F / 16, 0);
    // This tank is drawn without flag 1, because draw_intro_tank would fix the missiles in their
    // pods. Pods and missiles are drawn apart below, so that the missiles can leave.
    draw_intro_tank(cells(2.0), 0, 0, 0, 0.01f, 0, 4, PI_F / 16, 0);
    model_ex(OBJ_T_MSLPOD, cells(2.0), 0, 0, 0, 0.01f, 0, 0, POD_UP, MISSLE_POD_SIDE);
    model_ex(OBJ_T_MSLPOD, cells(2.0), 0, 0, 0, 0.01f, 0, 0, POD_UP, -MISSLE_POD_SIDE);
    for (int m = 0; m < 6; m++) {
      model_ex(OBJ_MISSLE, 0, 0, 0, 0, 0, 0, forward[m], missile_up(m), missile_side(m));
      model_ex(OBJ_MISSLE, 0, 0, 0, 0, 0, 0, forward[m], missile_up(m), -missile_side(m));
      // A pair, one from each pod, goes every 6 frames from 20 to 50; the sound comes on the
      // launch frame and the movement on the next.
      const int launch = 20 + 6 * m;
      if (i == launch) sound.play_sample(SAMPLE_MISSLE);
      if (i > launch) forward[m] += cells(2.0);
    }
    clearing();
    if (!frame_end(i, 121)) break;
  }
  return scene_result();
}

int scene_formation(int index, bool look_up, int frames) {
  float pitch = 0;
  fixed scroll = cells(-10.0);
  const int offsets[3] = {0, -20, 20};
  for (int i = 0;; i++) {
    // The step is scaled to the length: a count of frames steps adds up to pi/32, whether the
    // scene is long or short.
    pitch += (PI_F / 8) / (4.0f * static_cast<float>(frames));
    if (look_up)
      camera(0, 0, 0, 0, cells(6.0), cells(-16.0), PI_F / 2, pitch, 0);
    else
      camera(0, 0, 0, 0, cells(10.0), cells(-16.0), 0, pitch - PI_F / 16, 0);
    formation(index, cells(50.0), 0, 0, 0, 0, true);
    scroll -= look_up ? cells(2.0) : cells(4.0);
    if (scroll < cells(-60.0)) scroll += cells(50.0);
    forest_rows(FOREST_X_C, offsets, 3, scroll);
    if (!frame_end(i, frames + 1)) break;
  }
  return scene_result();
}

namespace {
struct debris_piece {
  int model;
  fixed x, y, z, vx, vy, vz;
  float spin, spin_rate;
};
}  // namespace

int scene_blast() {
  sound.set_sample_volume(SAMPLE_BEAT2, 0, 0);
  sound.set_sample_callback(SAMPLE_BEAT2, nullptr);
  const int models[7] = {OBJ_T_TREAD, OBJ_T_TREAD, OBJ_T_TGUARD, OBJ_T_TGUARD, OBJ_T_BASE, OBJ_T_TURRET, OBJ_T_BARREL};
  debris_piece pieces[7];
  for (int q = 0; q < 7; q++) {
    debris_piece& p = pieces[q];
    p.model = models[q];
    p.x = 0;
    p.y = 0;
    p.z = cells(15.0);
    // Speeds are fixed point per frame: sideways up to a quarter cell either way, upwards from 0
    // to just under 4 cells.
    p.vx = (game_rand() & 1023) * 32 - 16384;
    p.vy = (game_rand() & 1023) * 256;
    p.vz = (game_rand() & 1023) * 32 - 16384;
    p.spin = 0;
    p.spin_rate = (static_cast<float>(game_rand() & 1023) / 512.0f - 1.0f) * PI_F / 15;
  }
  uint8_t saved[768];
  halve_palette(saved);
  fixed group_x[3] = {cells(-1.0), 0, cells(1.0)};
  fixed group_z[3] = {0, cells(2.0), cells(4.0)};
  float yaw = 0;
  for (int i = 0;; i++) {
    yaw += 0.002181661564992912f;
    camera(0, cells(15.0), 0, 0, cells(2.0), cells(-16.0), yaw, PI_F / 16, 0);
    // The parts of the blast overlap: tank and missiles are gone after frame 14, the bursts run
    // from 13 to 24 and cover the change, and the pieces fly from 21.
    if (i <= 14) draw_intro_tank(0, cells(-1.0), cells(15.0), 0, PI_F / 4, 0, 0, 0, 0);
    tank_turn_trees();
    if (i <= 14) {
      for (int k = 0; k < 3; k++) {
        group_z[k] += cells(1.0);
        // The equality works because the groups start on whole cells and move by whole cells; the
        // last group, from 4, reaches 12 at i = 7.
        if (group_z[k] == cells(12.0) || group_z[k] == cells(15.0)) sound.play_sample(SAMPLE_BOOM1);
        model(OBJ_BOMB1, group_x[k] - cells(2.0), cells(2.0), group_z[k] + cells(3.0), 0, 0, 0);
        model(OBJ_MISSLE2, group_x[k], cells(2.0), group_z[k], 0, 0, 0);
        model(OBJ_MISSLE2, group_x[k] + cells(1.0), cells(2.0), group_z[k], 0, 0, 0);
      }
    }
    if (i == 15) sound.play_sample(SAMPLE_BOOM2);
    if (i >= 13 && i <= 24) {
      // The bursts are spread over at most 4 cells on each axis, around the tank's place at (0,
      // -1, 15).
      const fixed bx = game_rand() % 262144 - cells(2.0);
      const fixed by = game_rand() % 262144 - cells(3.0);
      const fixed bz = game_rand() % 262144 + cells(13.0);
      draw_object(&object_table[OBJ_BOOM1SPH], bx, by, bz, 0, 0, 0, 2, 2, 2, 0, 0, 0);
      if (i % 16 == 0) sound.play_sample(SAMPLE_BOOM1);
    }
    if (i > 20) {
      for (debris_piece& p : pieces) {
        p.x += p.vx;
        p.z += p.vz;
        p.y += p.vy;
        p.vy -= 8192;
        p.spin += p.spin_rate;
        if (p.y > 0) model(p.model, p.x, p.y, p.z, p.spin, -p.spin / 3, p.spin / 2);
      }
    }
    if (!frame_end(i, 100)) break;
  }
  write_palette(saved);
  return scene_result();
}

// flags is a set of bits: 1 adds a pod with six missiles on each side, 2 adds the OBJ_T_LSRPOD
// pods with their wire models, and 4 lets barrel_angle count, which is otherwise taken as 0.
// barrel_shift applies whatever the flags are.
void draw_intro_tank(fixed x, fixed y, fixed z, float pitch, float yaw, float roll, int32_t flags, float barrel_angle,
                     fixed barrel_shift) {
  auto part = [&](int index, fixed ox, fixed oy, fixed oz) {
    draw_object(&object_table[index], x, y, z, pitch, yaw, roll, 1, 1, 1, ox, oy, oz);
  };
  part(OBJ_T_TREAD, 0, 0, cells(2.0));
  part(OBJ_T_TREAD, 0, 0, cells(-2.0));
  part(OBJ_T_TGUARD, 0, 78643, 121241);
  part(OBJ_T_TGUARD, 0, 78643, -121241);
  part(OBJ_T_BASE, 0, 78643, 0);
  part(OBJ_T_TURRET, 0, cells(2.8), 0);
  model_ex(OBJ_T_BARREL, x, y, z, pitch, yaw, roll, barrel_shift, BARREL_PIVOT_UP, 0, (flags & 4) ? barrel_angle : 0);
  if (flags & 1) {
    for (fixed side : {MISSLE_POD_SIDE, -MISSLE_POD_SIDE}) model_ex(OBJ_T_MSLPOD, x, y, z, pitch, yaw, roll, 0, POD_UP, side);
    for (int i = 0; i < 6; i++)
      for (int sign : {1, -1})
        model_ex(OBJ_MISSLE, x, y, z, pitch, yaw, roll, 0, missile_up(i), sign * missile_side(i));
  }
  if (flags & 2) {
    for (fixed side : {cells(1.5), cells(-1.5)}) {
      model_ex(OBJ_T_LSRPOD, x, y, z, pitch, yaw, roll, 0, POD_UP, side);
      draw_wire_object(&wire_object_table[WIRE_T_LSRPOD], x, y, z, pitch, yaw, roll, 1, 1, 1, 0, POD_UP, side);
    }
  }
}

// Esc in a scene before the montage skips the rest up to the blast, which still plays; in the
// montage it ends the film at once with -1, and so does a quit request.
int intro_scenes() {
  int (*const opening[])() = {scene_convoy, scene_flyby, scene_forest_drive, scene_planes_over,
                              scene_barrels_up, scene_planes_back};
  bool skipped = false;
  for (auto scene : opening)
    if (!skipped && scene() == -1) skipped = true;
  if (!skipped) skipped = scene_tank_turn(100, true) == -1;
  int (*const more[])() = {scene_bombers, scene_tanks_fire, scene_bomb_drop, scene_missile_salvo};
  for (auto scene : more)
    if (!skipped && scene() == -1) skipped = true;
  if (!skipped) skipped = scene_tank_turn(50, true) == -1;
  if (settings.quit_request == 1) return -1;
  if (!skipped) {
    // Nine rounds of three scenes, asked for at 45 frames and then 5 fewer each time, so the cuts
    // come faster and faster.
    for (int n = 45; n >= 5; n -= 5) {
      if (scene_formation(OBJ_BOMB1, false, n) == -1) return -1;
      if (scene_formation(OBJ_MISSLE2, true, n) == -1) return -1;
      if (scene_tank_turn(n, false) == -1) return -1;
    }
  }
  return scene_blast();
}
