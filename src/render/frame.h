// The buffers every drawing shares, and the per-frame clear, present and
// water-colour cycle.
#pragma once
#include <cstdint>

inline constexpr int TILE_SIZE = 16384;
inline constexpr int TILE_GROUND = 4;
inline constexpr int TILE_SCORCHED = 7;
inline constexpr int TILE_WATER = 10;
inline constexpr int TILE_BANK = 14;
inline constexpr int TEXTURE_BYTES = 245760;
inline constexpr int PRE_HUD_W = 50, PRE_HUD_H = 52;
inline constexpr int POD_SIGHT_W = 100, POD_SIGHT_H = 60;
inline constexpr uint8_t OVERLAY_TRANSPARENT = 225;
inline constexpr int WATER_FIRST = 209;
inline constexpr int WATER_COLOURS = 16;

extern uint8_t* double_buffer;
extern uint32_t* z_buffer;
extern uint8_t* texture_buffer;
extern uint8_t* pre_hud;
extern uint8_t* pod_sight;

// Allocates the five buffers in order; the first failure is fatal.
void allocate_frame_buffers();
void free_frame_buffers();

void clear_frame();
void clear_z_buffer();
// Waits for the retrace when `retrace` is on (stirring the random generator),
// then copies double_buffer to the screen.
void present_frame();
void cycle_water();
void save_water_colours();
