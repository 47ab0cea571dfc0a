// The game's switches. Toggles are signed bytes holding +1 or -1, flipped by
// negation; the fields marked 0/1 are plain bytes.
#pragma once
#include <cstdint>

#include "core/fixed.h"

inline constexpr int NUM_KEYS = 19;
enum key_action {
  KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_FORWARD, KEY_BACKWARD, KEY_FIRE,
  KEY_WEAP_SEL, KEY_VIEW, KEY_BOMB_VIEW, KEY_PLANEVIEW, KEY_SLIDE_LEFT,
  KEY_SLIDE_RIGHT, KEY_OUT_INS, KEY_OUT_HOME, KEY_OUT_PGUP, KEY_OUT_DEL,
  KEY_OUT_END, KEY_OUT_PGDN
};

struct settings_type {
  int8_t obj_rot;
  int8_t obj_align;
  int8_t obj_nodraw;
  int8_t retrace;
  int8_t walls_bounce;
  int8_t clouds;
  int8_t quit_request;
  int8_t leave_console;
  uint8_t game_running;  // 0/1
  int8_t slide;
  int8_t alter_view;
  int32_t cd_volume;
  int8_t no_cd_audio;
  int8_t wire_frame;
  uint8_t plane_view;    // 0/1
  int32_t movie_len;
  uint8_t shop_pending;  // 0/1
  int32_t tree_density;
  uint8_t land_gen_style;  // 1 = "Plasma", 2 = "Rnd Average"
  int32_t start_money;
  uint8_t log_file;  // 0/1
  uint8_t shots;     // 0/1
  uint8_t key_bindings[NUM_KEYS];
};

extern settings_type settings;

// Toggles hold +1 or -1 and are switched by negation.
inline void toggle(int8_t& flag) { flag = static_cast<int8_t>(-flag); }

// Every field to its start-up default.
void set_default_settings();

// Other switches that live with their owners but are set by commands.
extern float speed;
extern int32_t bounce_num;

// A duration of n frames at speed 1 in frames at the game's speed: truncated,
// at least 1 and within int32 whatever the speed.
inline int32_t speed_frames(float n) {
  const float f = n * speed;
  if (!(f >= 1.0f)) return 1;
  if (f >= 2147483520.0f) return 2147483520;  // the largest float below 2^31
  return static_cast<int32_t>(f);
}

// A per-frame amount at the game's speed, truncated into a fixed and
// saturated: every motion stored in a fixed goes through here.
inline fixed per_frame(double amount) { return saturate_fixed(amount / speed); }
