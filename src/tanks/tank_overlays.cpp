/*
 * Lays masked pictures straight into double_buffer, without clipping, so their positions must keep
 * them on the screen. The request flags say what should show, while pod_sight_y carries the
 * sliding sight's place from one frame to the next.
 */
#include "tanks/tank_overlays.h"

#include <cstring>

#include "platform/platform.h"
#include "render/frame.h"
#include "shell/shell.h"

namespace {
// Sixteen pixels at a time through a mask: holes and paint alternate
// too often for a branch per pixel.
void blit(const uint8_t* picture, int w, int h, int row, int column) {
  using bytes = uint8_t __attribute__((vector_size(16)));
  const bytes hole = bytes{} + OVERLAY_TRANSPARENT;
  for (int r = 0; r < h; r++) {
    uint8_t* dest = double_buffer + (row + r) * SCREEN_W + column;
    const uint8_t* src = picture + r * w;
    int c = 0;
    // Whole blocks first, then single pixels: a width of 50 takes three blocks and two pixels.
    // Nothing past the row's end is touched.
    for (; c + 16 <= w; c += 16) {
      bytes s, d;
      std::memcpy(&s, src + c, 16);
      std::memcpy(&d, dest + c, 16);
      const bytes keep = s == hole;  // all ones where the picture has a hole
      d = (d & keep) | (s & ~keep);
      std::memcpy(dest + c, &d, 16);
    }
    for (; c < w; c++)
      if (src[c] != OVERLAY_TRANSPARENT) dest[c] = src[c];
  }
}
}  // namespace

void draw_barrel_overlay() {
  if (hud_barrel_request == 1) blit(pre_hud, PRE_HUD_W, PRE_HUD_H, BARREL_ROW, BARREL_COLUMN);
}

void step_pod_sight() {
  if (pod_sight_request == 1) {
    // The test comes before the step, so a sight starting from 0 comes to rest at 55.
    if (pod_sight_y <= POD_SIGHT_LOWEST) pod_sight_y += POD_SIGHT_STEP;
  } else if (pod_sight_y > 0 && hud_barrel_request == 1) {
    // Without the barrel picture the sight neither retreats nor is drawn; it keeps its row.
    pod_sight_y -= POD_SIGHT_STEP;
  }
  if (pod_sight_y <= 0 || hud_barrel_request != 1) return;
  blit(pod_sight, POD_SIGHT_W, POD_SIGHT_H, pod_sight_y, POD_SIGHT_COLUMN);
  constexpr int right_from = POD_SIGHT_COLUMN + POD_SIGHT_W;
  for (int r = 0; r < POD_SIGHT_H; r++) {
    const uint8_t edge = pod_sight[r * POD_SIGHT_W + POD_SIGHT_W - 1];
    if (edge != OVERLAY_TRANSPARENT)
      std::memset(double_buffer + (pod_sight_y + r) * SCREEN_W + right_from, edge, SCREEN_W - right_from);
  }
}
