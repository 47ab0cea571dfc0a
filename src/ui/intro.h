// The opening sequence: a picture intro under a wandering lens, the 3D film,
// the burning title and the title bursting into particles.
#pragma once
#include <cstdint>

#include "console/console.h"
#include "core/fixed.h"

// The "intro" command.
int intro_cmd(console_type* con, const char* line);
void intro_sequence();

// Effects on double_buffer and the palette.
void fire_palette();
void green_palette();
void blur_fade();
void fire_rise();
// Fire (two rows lower) plus the faded-in title, word by word, to the screen.
void compose_title(const uint8_t* title_fade);
// 1, or -1 when ended early (or out of memory).
int do_screen_to_particle_part();

// Esc, or the window closed / the script ended: every intro loop stops.
bool intro_abort();

// The film between the picture intro and the title: 1, or -1 when the
// intro is to end at once (Esc in the montage or the final blast). Each
// scene returns 1 when it ran to its end, -1 (Esc cleared) when Esc ended it.
int intro_scenes();
// Frames the film has shown since the start of the run.
extern int32_t scene_frames;
int scene_convoy();
int scene_flyby();
int scene_forest_drive();
int scene_planes_over();
int scene_barrels_up();
int scene_planes_back();
int scene_tank_turn(int frames, bool restore_music);
int scene_bombers();
int scene_tanks_fire();
int scene_bomb_drop();
int scene_missile_salvo();
int scene_formation(int model, bool look_up, int frames);
int scene_blast();
// The picture intro's step after s: one at a time, three at a time from
// -500 until the fusion, which is never stepped over.
int picture_intro_next_step(int s);
void draw_intro_tank(fixed x, fixed y, fixed z, float pitch, float yaw, float roll, int32_t flags,
                     float barrel_angle, fixed barrel_shift);
