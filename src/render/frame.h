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

// Tile t starts at byte t * TILE_SIZE of texture_buffer; texel (u, v) of a
// tile at v * 128 + u.
inline constexpr int TILE_COUNT = 15;
inline constexpr int TILE_EDGE = 128;
inline constexpr int TEXTURE_H = TILE_COUNT * TILE_EDGE;  // 1920 rows of 128
inline constexpr int WATER_TILE_OFFSET = TILE_WATER * TILE_SIZE;   // 163840
inline constexpr int CLEAR_COLOUR_OFFSET = TILE_SCORCHED * TILE_SIZE;  // 0x1C000

// Palette layout (VGA DAC entries).
inline constexpr int TEXTURE_FIRST = 1;       // 1..192: texture2.pcx colours 0..191
inline constexpr int TEXTURE_COLOURS = 192;
inline constexpr int HUD_TEXT_FIRST = 193;    // 193..200: grey ramp
inline constexpr int HUD_HIGHLIGHT_FIRST = 201;  // 201..208: red ramp
inline constexpr int OVERLAY_FIRST = 225;     // 225..240: barrel2.pcx / podsight.pcx
inline constexpr int OVERLAY_COLOURS = 16;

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
// Rotates the water table by one (entry 0 to the end) and writes it to
// palette entries 209..224.
void cycle_water();
// Reads palette entries 209..224 into the water table.
void save_water_colours();

// The start-up pictures: texture2.pcx over the texture buffer,
// water2.pcx into tile 10, the water colours saved, then barrel2.pcx into
// pre_hud and podsight.pcx into pod_sight. A missing picture prints the
// reader's message and leaves its buffer as it was.
void load_frame_pictures();
