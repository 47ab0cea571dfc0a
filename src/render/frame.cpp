/*
 * Owns the buffers a frame is drawn in, fills them with pictures and copies the finished frame to
 * the screen. allocate_frame_buffers() must run before the rest, and load_frame_pictures() before
 * cycle_water(), which turns the colours saved there.
 */
#include "render/frame.h"

#include <cstdlib>
#include <cstring>

#include "assets/pcx.h"
#include "core/random.h"
#include "platform/platform.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "sound/cd.h"

uint8_t* double_buffer = nullptr;
uint32_t* z_buffer = nullptr;
uint8_t* texture_buffer = nullptr;
uint8_t* pre_hud = nullptr;
uint8_t* pod_sight = nullptr;

namespace {
uint8_t water_table[WATER_COLOURS][3];

template <typename T>
T* alloc_or_die(std::size_t bytes, const char* message) {
  void* p = std::malloc(bytes);
  if (!p) fatal_exit(message, -1);
  std::memset(p, 0, bytes);
  return static_cast<T*>(p);
}
}  // namespace

void allocate_frame_buffers() {
  // Set before the first allocation, so it is in place if a later one fails; free() accepts the
  // pointers that are still null.
  free_frame_buffers_hook = free_frame_buffers;
  double_buffer = alloc_or_die<uint8_t>(SCREEN_BYTES, "Failed allocating memory for double buffer");
  pre_hud = alloc_or_die<uint8_t>(PRE_HUD_W * PRE_HUD_H, "Failed allocating memory for pre_hud");
  pod_sight = alloc_or_die<uint8_t>(POD_SIGHT_W * POD_SIGHT_H, "failed allocating memory for pod_sight");
  texture_buffer = alloc_or_die<uint8_t>(TEXTURE_BYTES, "Failed allocating memory for texture buffer");
  z_buffer = alloc_or_die<uint32_t>(SCREEN_BYTES * 4, "Failed allocating memory for z-buffer");
}

void free_frame_buffers() {
  std::free(double_buffer);
  std::free(pre_hud);
  std::free(pod_sight);
  std::free(texture_buffer);
  std::free(z_buffer);
  // Nulled so that a second call frees nothing twice.
  double_buffer = pre_hud = pod_sight = texture_buffer = nullptr;
  z_buffer = nullptr;
}

// Each entry becomes 0xFFFFFFFF, the largest 32-bit value.
void clear_z_buffer() { std::memset(z_buffer, 0xFF, SCREEN_BYTES * 4); }

void clear_frame() {
  // The colour is a byte of the texture buffer, which is zero from allocation until something is
  // loaded there.
  std::memset(double_buffer, texture_buffer[CLEAR_COLOUR_OFFSET], SCREEN_BYTES);
  clear_z_buffer();
}

// Draws a number and drops it, so each call from the retrace wait moves the game's random sequence
// on.
static void stir() { game_rand(); }

void present_frame() {
  if (settings.retrace == -1)
    wait_retrace(stir);
  else
    pump_events();  // without the wait, input and time must still move
  std::memcpy(graphics_screen(), double_buffer, SCREEN_BYTES);
  cd_frame_check();
}

// Moves each colour down one place and the first to the end, then writes them all to the palette.
// The table keeps the turned order, so WATER_COLOURS calls bring the first order back. The ranges
// overlap, hence memmove.
void cycle_water() {
  uint8_t first[3];
  std::memcpy(first, water_table[0], 3);
  std::memmove(water_table[0], water_table[1], 3 * (WATER_COLOURS - 1));
  std::memcpy(water_table[WATER_COLOURS - 1], first, 3);
  for (int i = 0; i < WATER_COLOURS; i++)
    write_palette_entry(WATER_FIRST + i, water_table[i][0], water_table[i][1], water_table[i][2]);
}

void save_water_colours() {
  for (int i = 0; i < WATER_COLOURS; i++)
    read_palette_entry(WATER_FIRST + i, water_table[i][0], water_table[i][1], water_table[i][2]);
}

void load_frame_pictures() {
  read_pcx(texture_buffer, TILE_EDGE, TEXTURE_H, "texture2.pcx", 0, TEXTURE_COLOURS - 1, TEXTURE_FIRST);
  read_pcx(texture_buffer + WATER_TILE_OFFSET, TILE_EDGE, TILE_EDGE, "water2.pcx", 0, WATER_COLOURS - 1,
           WATER_FIRST);
  // Taken right after the water picture is read, before any cycling.
  save_water_colours();
  read_pcx(pre_hud, PRE_HUD_W, PRE_HUD_H, "barrel2.pcx", 0, OVERLAY_COLOURS - 1, OVERLAY_FIRST);
  read_pcx(pod_sight, POD_SIGHT_W, POD_SIGHT_H, "podsight.pcx", 0, OVERLAY_COLOURS - 1, OVERLAY_FIRST);
}
