#include <algorithm>

#include "assets/models.h"
#include "land/land.h"
#include "land/land_walk.h"
#include "render/frame.h"
#include "render/model_draw.h"
#include "render/raster.h"

namespace {
bool single_triangles = false;
bool every_object = false;

// The walk's output straight into the rasteriser and the model drawing. The
// walk has already left out the triangles the rasteriser would reject.
struct render_sink {
  static constexpr bool skips_empty = true;
  void triangle(const raster_vertex& a, const raster_vertex& b, const raster_vertex& c, int tile) {
    draw_unrejected_triangle(a, b, c, texture_buffer + tile * TILE_SIZE);
  }
  void line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { draw_line(x0, y0, x1, y1, WIRE_FRAME_COLOUR); }
  // The models do not change during one walk: each one's reach is found
  // once.
  void object(int model, fixed x, fixed y, fixed z, float yaw) {
    object_type* const o = &object_table[model];
    if (model >= NUM_OBJECTS) {
      draw_object(o, x, y, z, 0.0f, yaw, 0.0f, 1.0f, 1.0f, 1.0f, 0, 0, 0);
      return;
    }
    draw_object_turned(o, x, y, z, yaw, reach_of(model));
  }
  // The longest reach of any model, with every model's reach found: the
  // land's objects are all drawn turned. That pass over every model's
  // points costs about what the culls it spares do at view size 128, so
  // only wider windows leave objects out.
  double object_reach() {
    if (every_object || active_camera != camera || view_size <= 128) return -1;
    int64_t longest = 0;
    for (int k = 0; k < NUM_OBJECTS; ++k) {
      const turned_reach& r = reach_of(k);
      longest = std::max(longest, r.across + r.height);
    }
    return static_cast<double>(longest) / 65536.0;
  }
  // One model's: the walk tests each object of a skipped cell.
  double object_reach(int model) {
    if (every_object || active_camera != camera || model >= NUM_OBJECTS) return -1;
    const turned_reach& r = reach_of(model);
    return static_cast<double>(r.across + r.height) / 65536.0;
  }
  const turned_reach& reach_of(int model) {
    turned_reach& r = reach[model];
    if (r.across < 0) r = model_turned_reach(&object_table[model]);
    return r;
  }
  turned_reach reach[NUM_OBJECTS];
  const camera_type* camera = nullptr;
};
// With the rows worked eight at a time, the triangles in runs.
struct run_sink : render_sink {
  void triangles(const sorted_triangles& t, const int32_t* entries, int32_t from, int32_t to) {
    draw_sorted_triangles(t, entries, from, to);
  }
};
}  // namespace

void use_single_land_triangles(bool single) { single_triangles = single; }
void use_every_land_object(bool every) { every_object = every; }

void land_type::draw_land() {
  update_camera_matrix();
  if (single_triangles) {
    render_sink sink;
    sink.camera = &camera;
    walk_land(*this, sink);
  } else {
    run_sink sink;
    sink.camera = &camera;
    walk_land(*this, sink);
  }
}
