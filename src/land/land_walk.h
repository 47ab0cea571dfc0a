// The landscape drawing's walk over the window of grid vertices around the
// eye, separated from the primitives it ends in so that the decisions can be
// watched: draw_land runs it with the rasteriser and the model drawing.
#pragma once
#include <algorithm>
#include <cmath>
#include <concepts>
#include <iterator>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "core/fixed.h"
#include "land/land.h"
#include "render/camera.h"
#include "render/frame.h"
#include "render/raster.h"
#include "render/view.h"
#include "shell/settings.h"
#include "shell/shell.h"

// A sink that sets `skips_empty` to true is not handed the triangles the
// rasteriser rejects before drawing anything: all corners beyond one screen
// edge, or all on one row or one column. Most of the window is off screen,
// so this spares the bulk of the triangle calls.
template <class Sink>
concept skips_empty_triangles = requires {
  requires Sink::skips_empty;
};

// A triangle one row tall draws only its top row, and that only from two
// corners on it in different columns, on screen: otherwise nothing (the
// rasteriser's rows and spans). Unsigned: left-over corners may be far off.
inline bool one_row_draws_nothing(int32_t xa, int32_t ya, int32_t xb, int32_t yb, int32_t xc, int32_t yc) {
  const int32_t top = std::min({ya, yb, yc}), bottom = std::max({ya, yb, yc});
  const bool ta = ya == top, tb = yb == top, tc = yc == top;
  const bool same_column = (ta & tb & (xa == xb)) | (ta & tc & (xa == xc)) | (tb & tc & (xb == xc));
  return (static_cast<uint32_t>(bottom) - static_cast<uint32_t>(top) == 1) & ((top < 0) | (ta ^ tb ^ tc) | same_column);
}

// Which columns of a window row can reach the screen. Each screen edge is a
// form f = kr right + ku up + kd depth of a vertex's camera coordinates;
// f <= 0 for a vertex in front of the eye puts it more than a pixel beyond
// that edge, so the rounding of the projection cannot bring it back. Along
// a row f is linear in the column and in the height, so the columns surely
// beyond one edge for every height 0..255 are a run at one end of the row:
// a prefix when f grows along the row, else a suffix. The clipping
// distance is a fifth such limit, f = clip + 1 - depth: a quad whose corners
// are all beyond it has its own vertex beyond it, and is not drawn.
namespace land_zones {
inline constexpr int EDGES = 5;
struct edge_form {
  int64_t kr, ku, kd, k0;
};
// Left: 320 cx / cz <= -162; right: >= 162; top: 320 cy / cz >= 102; bottom: <= -102.
inline constexpr edge_form SCREEN_FORMS[4] = {{320, 0, 162, 0}, {-320, 0, 162, 0}, {0, -320, 102, 0}, {0, 320, 102, 0}};
inline constexpr edge_form NO_LIMIT = {0, 0, 0, 1};  // f > 0 everywhere

inline int64_t floor_div(int64_t a, int64_t b) {  // b > 0
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The same for |a| < 2^52 without a division: a times 1 / b is within one
// of the quotient, and the products below are exact.
inline int64_t floor_div(int64_t a, int64_t b, double inverse_b) {
  int64_t q = static_cast<int64_t>(static_cast<double>(a) * inverse_b);
  while (q * b > a) --q;
  while ((q + 1) * b <= a) ++q;
  return q;
}

// For each edge, the end of its prefix (columns below it are beyond the
// edge) or the start of its suffix (columns from it on are), within
// first .. end.
struct row_limits {
  int32_t lim[EDGES];
};

struct row_geometry {
  int32_t first, end;   // walked window columns
  int64_t m3, m4, m5;   // steps along the row
  int64_t m6, m7, m8;   // per height step
  edge_form forms[EDGES];
  int64_t s[EDGES];     // each form's step along the row
  int64_t t[EDGES];     // and per height step
  double inverse_s[EDGES];  // 1 / |s|
  bool all_fit = false;     // every row's sums fit (see rows_fit)

  // clip_depth < 0: no clipping distance.
  row_geometry(int32_t first_, int32_t end_, const fixed* m, int64_t clip_depth)
      : first(first_), end(end_), m3(m[3]), m4(m[4]), m5(m[5]), m6(m[6]), m7(m[7]), m8(m[8]) {
    std::copy(std::begin(SCREEN_FORMS), std::end(SCREEN_FORMS), forms);
    forms[4] = clip_depth < 0 ? NO_LIMIT : edge_form{0, 0, -1, clip_depth + 1};
    for (int e = 0; e < EDGES; ++e) {
      const edge_form& f = forms[e];
      s[e] = f.kr * m3 + f.ku * m4 + f.kd * m5;
      t[e] = f.kr * m6 + f.ku * m7 + f.kd * m8;
      inverse_s[e] = s[e] ? 1.0 / static_cast<double>(s[e] < 0 ? -s[e] : s[e]) : 0.0;
    }
  }
  bool prefix(int e) const { return s[e] >= 0; }

  // A row whose values could wrap in 32 bits anywhere gets no runs.
  bool fits(int64_t v0, int64_t step, int64_t per_h) const {
    for (int64_t c : {int64_t{first}, int64_t{end} - 1})
      for (int64_t h : {0, 255}) {
        const int64_t v = v0 + c * step + h * per_h;
        if (v != static_cast<int32_t>(v)) return false;
      }
    return true;
  }

  // Whether `rows` rows from these column-0 values, stepped by per_row
  // each, all pass the test in limits(): the sums are linear in row,
  // column and height, so the first and last rows' corners decide, once
  // the rows' values at column 0 do not wrap.
  bool rows_fit(const int64_t (&v0)[3], const int64_t (&per_row)[3], int64_t rows) const {
    const int64_t step[3] = {m3, m4, m5}, per_h[3] = {m6, m7, m8};
    for (int a = 0; a < 3; ++a)
      for (int64_t r : {int64_t{0}, rows - 1}) {
        const int64_t v = v0[a] + r * per_row[a];
        if (v != static_cast<int32_t>(v) || !fits(v, step[a], per_h[a])) return false;
      }
    return true;
  }

  row_limits limits(int32_t right0, int32_t up0, int32_t depth0) const {
    row_limits r;
    const bool ok = all_fit || (fits(right0, m3, m6) && fits(up0, m4, m7) && fits(depth0, m5, m8));
    for (int e = 0; e < EDGES; ++e) {
      int64_t lim = prefix(e) ? first : end;  // no run
      if (ok) {
        const edge_form& f = forms[e];
        // The largest f over the heights at column 0.
        const int64_t top = f.kr * right0 + f.ku * up0 + f.kd * depth0 + f.k0 + (t[e] > 0 ? 255 * t[e] : 0);
        if (s[e] > 0) {
          lim = floor_div(-top, s[e], inverse_s[e]) + 1;  // columns c with top + c s <= 0
        } else if (s[e] < 0) {
          lim = -floor_div(-top, -s[e], inverse_s[e]);  // ceil(top / -s)
        } else {
          lim = top <= 0 ? end : first;
        }
      }
      r.lim[e] = static_cast<int32_t>(lim < first ? first : lim > end ? end : lim);
    }
    return r;
  }

  // The rows one after another once all_fit holds: each form's largest
  // value at column 0 changes by the same amount a row, and so does its
  // quotient by |s| with the remainder carried, so a row's limits need no
  // product and no division. Gives limits() of the rows in turn.
  struct row_steps {
    int64_t top[EDGES], q[EDGES], r[EDGES];     // this row: -top = q |s| + r, 0 <= r < |s|
    int64_t dtop[EDGES], dq[EDGES], dr[EDGES];  // a row's change
  };
  row_steps first_row(int32_t right0, int32_t up0, int32_t depth0, const fixed* m) const {
    row_steps st;
    for (int e = 0; e < EDGES; ++e) {
      const edge_form& f = forms[e];
      const int64_t a = s[e] < 0 ? -s[e] : s[e];
      st.top[e] = f.kr * right0 + f.ku * up0 + f.kd * depth0 + f.k0 + (t[e] > 0 ? 255 * t[e] : 0);
      st.dtop[e] = f.kr * m[0] + f.ku * m[1] + f.kd * m[2];
      st.q[e] = st.r[e] = st.dq[e] = st.dr[e] = 0;
      if (a == 0) continue;
      st.q[e] = floor_div(-st.top[e], a);
      st.r[e] = -st.top[e] - st.q[e] * a;
      st.dq[e] = floor_div(-st.dtop[e], a);
      st.dr[e] = -st.dtop[e] - st.dq[e] * a;
    }
    return st;
  }
  row_limits next_row(row_steps& st) const {
    row_limits r;
    for (int e = 0; e < EDGES; ++e) {
      const int64_t lim = s[e] > 0 ? st.q[e] + 1 : s[e] < 0 ? -st.q[e] : st.top[e] <= 0 ? end : first;
      r.lim[e] = static_cast<int32_t>(lim < first ? first : lim > end ? end : lim);
      const int64_t a = s[e] < 0 ? -s[e] : s[e];
      st.top[e] += st.dtop[e];
      st.q[e] += st.dq[e];
      st.r[e] += st.dr[e];
      // Branch-free: the carry comes as good as at random.
      const int64_t carry = (st.r[e] >= a) & (a != 0);
      st.r[e] -= a & -carry;
      st.q[e] += carry;
    }
    return r;
  }

  // Columns of one row not beyond any edge: lo .. hi - 1.
  std::pair<int32_t, int32_t> columns(const row_limits& r) const {
    int32_t lo = first, hi = end;
    for (int e = 0; e < EDGES; ++e) {
      if (prefix(e))
        lo = std::max(lo, r.lim[e]);
      else
        hi = std::min(hi, r.lim[e]);
    }
    return {lo, hi};
  }

  // Columns whose quad, between rows `above` and `below`, is not wholly
  // beyond one edge: lo .. hi (empty when lo > hi).
  std::pair<int32_t, int32_t> quads(const row_limits& above, const row_limits& below) const {
    int32_t lo = first, hi = end - 1;
    for (int e = 0; e < EDGES; ++e) {
      if (prefix(e)) {
        lo = std::max(lo, std::min(above.lim[e], below.lim[e]));
      } else {
        hi = std::min(hi, std::max(above.lim[e], below.lim[e]));
      }
    }
    return {lo, hi};
  }
};

// The objects standing on cells whose corner is surely past one screen
// edge are culled whole by the model drawing: it culls a turned model
// when one edge's function at the model's origin, moved by what its
// points can add on each camera axis (at most `reach`), stays past the
// edge (more than a pixel, as the forms here). An object stands half a cell along the row and down the rows
// from its corner at the corner's height, so the screen forms moved out
// by the reach on every axis, that half cell and a cell's slack for the
// roundings find the columns whose objects the model drawing culls.
// `reach`: a bound in cells on every axis's move, for every model.
inline int64_t object_margin(const row_geometry& g, const fixed* m, int e, double reach) {
  const edge_form& f = g.forms[e];
  const int64_t down_rows = f.kr * m[0] + f.ku * m[1] + f.kd * m[2];
  const double weight = static_cast<double>((f.kr < 0 ? -f.kr : f.kr) + (f.ku < 0 ? -f.ku : f.ku) + f.kd);
  return static_cast<int64_t>(std::ceil(65536.0 * (weight * reach + 1.0))) +
         ((g.s[e] < 0 ? -g.s[e] : g.s[e]) + (down_rows < 0 ? -down_rows : down_rows)) / 2 + 1;
}
inline void move_out_for_objects(row_geometry& g, const fixed* m, double reach) {
  for (int e = 0; e < 4; ++e) g.forms[e].k0 += object_margin(g, m, e, reach);
}

// The model drawing's bound on each camera axis for models reaching at
// most `radius` cells from their origin (a sphere's radius, or a
// cylinder's width plus its height), at yscale k: the radius times the
// longest camera row, 1 % more and a quarter cell. Negative when some
// object in the window could be far enough out for the model drawing not
// to cull it at all: then no object is left out.
inline double object_axis_reach(const camera_type& cam, int32_t vs, int32_t k, double radius) {
  if (k < 1 || radius < 0) return -1;
  const fixed* m = cam.m;
  const double ground = vs / 2 + 2.0;  // cells from the eye along x and z
  const double eye = std::abs(static_cast<double>(cam.eye_y)) / 65536.0;
  const double up = std::max(eye, std::abs(255.0 - static_cast<double>(cam.eye_y) / 65536.0)) + 1.0;  // height steps
  if ((std::max(ground, up / k) + radius) * k > 4000.0) return -1;
  double longest = 0, farthest = 0;
  for (int a = 0; a < 3; ++a) {
    const double mz = m[a] / 65536.0, mx = m[a + 3] / 65536.0, my = m[a + 6] / 65536.0 * k;
    // Rows whose sums could wrap within 4096 / k cells: the model drawing
    // culls nothing.
    if ((std::abs(mz) + std::abs(mx) + std::abs(my)) * (4096.0 / k) + std::abs(m[a + 9] / 65536.0) >= 29000.0)
      return -1;
    longest = std::max(longest, std::sqrt(mz * mz + mx * mx + my * my));
    farthest = std::max(farthest, ground * (std::abs(mz) + std::abs(mx)) + up * std::abs(m[a + 6] / 65536.0) +
                                      std::abs(m[a + 9] / 65536.0));
  }
  const double reach = (radius * longest * 1.01 + 0.25) * 1.001 + 0.01;
  return farthest + reach > 60000.0 ? -1 : reach;
}
}  // namespace land_zones

// Depths of a row's vertices, 32-bit sums that wrap. Apart from the loop
// of projections so that it can run several vertices at once.
inline void row_depths(int32_t* __restrict out, const uint8_t* __restrict heights, int32_t first, int32_t end,
                       int32_t depth0, int32_t step, int32_t per_height) {
  const uint32_t d0 = static_cast<uint32_t>(depth0), s = static_cast<uint32_t>(step);
  const uint32_t k = static_cast<uint32_t>(per_height);
  for (int32_t c = first; c < end; ++c)
    out[c] = static_cast<int32_t>(d0 + static_cast<uint32_t>(c) * s + heights[c] * k);
}

// The same rows eight vertices or quads at a time, on CPUs with AVX2
// (land_walk.cpp). Loads stay within the window columns lo .. hi - 1 on the
// map, which must hold at least eight; a vertex or quad outside first .. end
// is left as it was.
namespace land_rows {
// A vertex as each of a quad's corners hands it to the rasteriser: the
// quad's own corner, the first and second triangle's third corner, the far
// corner (texels 1,1 / 126,1 / 1,126 / 126,126).
inline constexpr int CORNER_ROLES = 4;

struct row_projection {
  const uint8_t* heights;            // by window column
  int32_t *depth, *sx, *sy;          // the row's vertices
  raster_vertex* corners;            // CORNER_ROLES per column; only those in front are set
  int32_t first, end, lo, hi;
  uint32_t depth0, right0, up0;      // at column 0
  uint32_t m3, m4, m5, m6, m7, m8;
};
// Depths of first .. end - 1, and the screen positions of those in front.
void project_row_avx2(const row_projection& r);

struct quad_row {
  const int32_t *sx, *sy, *depth;                    // this row
  const int32_t *sx_above, *sy_above, *depth_above;  // the row before
  const uint8_t* objects;  // by window column; null: no objects drawn
  int32_t first, end, lo, hi;  // lo >= 1
  int32_t far_limit;
  // For sorted lists: the tile of the quad closed by column c is
  // tiles[c - 1], readable for c >= tiles_from; the row's and the row
  // before's corners start at these byte offsets (sorted_triangles).
  const uint8_t* tiles = nullptr;
  int32_t tiles_from = 0, corners_here = 0, corners_above = 0;
};
// An object comes after the first `pos` triangles of its row.
struct object_at {
  int32_t pos, column;
};
struct quad_lists {
  int32_t* triangles;  // 2 column + 1 for a quad's second triangle; room for 2 vs + 16
  object_at* objects;  // room for vs + 8
  int32_t ntriangles, nobjects;
  // Null, or sorted_triangles' lists (room for 2 stride entries each):
  // then `triangles` holds entries, column + stride for a quad's second
  // triangle.
  int32_t *first = nullptr, *second = nullptr, *third = nullptr, *tile_at = nullptr;
  int32_t stride = 0;
};
// The triangles and objects of the quads first .. end - 1 that the walk's
// scalar loop hands on, in its order; with `first` set, as entries of
// their lists with the corners in the rasteriser's order.
void list_quads_avx2(const quad_row& q, quad_lists& out);

// A row's cells whose quads are not drawn, for their objects only.
struct object_row {
  const uint8_t* cells;          // by window column
  const uint8_t* heights;        // this row's corners, by window column
  const uint8_t* heights_above;  // the row before's
  uint32_t depth0, depth0_above, m5, m8;  // depths at column 0, steps
  int32_t first, end, lo, hi;    // hi - lo >= 32; lo >= 1 in the window and on the map
  int32_t far_limit;
  int32_t skip_from = 0, skip_to = 0;  // columns left out (the drawn quads')
};
// The columns of first .. end - 1 whose object the scalar loop draws (the
// cell holds one, its corner and the far one pass the depth tests), in
// order, to out (room for end - first).
int32_t list_objects_avx2(const object_row& r, int32_t* out);

// Chosen once for the CPU; tests may force the scalar loops.
bool vector_rows();
void use_scalar_rows(bool scalar);
}  // namespace land_rows

// A row's triangles from their slots (land_rows::quad_lists), corners as
// the projection left them (land_rows::row_projection).
struct listed_triangles {
  const raster_vertex *here, *above;  // this row's corners and the row before's
  const uint8_t* tiles;               // the tile of the quad closed by column c is tiles[c]

  template <class Sink>
  __attribute__((always_inline)) void draw(Sink& sink, const int32_t* slots, int32_t from, int32_t to) const {
    for (int32_t t = from; t < to; ++t) {
      const int64_t c = slots[t] >> 1;
      // Branch-free: a quad's first and second triangle alternate at random.
      const raster_vertex* b = slots[t] & 1 ? above + land_rows::CORNER_ROLES * c + 2 : here + land_rows::CORNER_ROLES * (c - 1) + 1;
      sink.triangle(here[land_rows::CORNER_ROLES * c], *b, above[land_rows::CORNER_ROLES * (c - 1) + 3], tiles[c]);
    }
  }
};

// draw_land hands the rasteriser one triangle at a time, as on a CPU
// without AVX2 (for tests and benchmarks).
void use_single_land_triangles(bool single);
// draw_land hands on every object of the skipped cells, even those the
// model drawing surely culls (for tests and benchmarks).
void use_every_land_object(bool every);

// A sink whose object_reach() bounds how far its models reach from their
// origins (cells; negative: no bound) is not handed the objects of
// skipped cells that the model drawing would cull whole (see
// land_zones::move_out_for_objects): those models' flags are left as
// they were. With object_reach(model), the bound of one model, each
// object of a skipped cell is tested alike on its own.
template <class Sink>
concept bounds_object_reach = requires(Sink& s) {
  { s.object_reach() } -> std::convertible_to<double>;
};
template <class Sink>
concept bounds_each_object_reach = requires(Sink& s) {
  { s.object_reach(0) } -> std::convertible_to<double>;
};

// A sink that takes whole runs of the triangles it would be handed one by
// one, with their corners sorted for the rasteriser (sorted_triangles).
template <class Sink>
concept takes_sorted_triangles = requires(Sink& s, const sorted_triangles& t, const int32_t* e) {
  s.triangles(t, e, 0, 0);
};

// Sink: triangle(const raster_vertex&, const raster_vertex&, const raster_vertex&,
// int tile), line(x0, y0, x1, y1), object(int model, int32_t x, int32_t y,
// int32_t z, float yaw); optionally triangles(sorted_triangles, entries, from, to)
// for the rows worked eight at a time. Uses the camera matrix as it stands.
template <class Sink>
void walk_land(land_type& l, Sink& sink) {
  constexpr bool skip_empty = skips_empty_triangles<Sink>;
  constexpr int32_t ONE = 65536, TWO = 2 * 65536;
  const int32_t vs = view_size;
  const camera_type& cam = l.camera;
  const fixed* m = cam.m;
  const int32_t A = (cam.eye_x >> 16) - vs / 2;
  const int32_t B = (cam.eye_z >> 16) - vs / 2;
  l.window[0] = A;
  l.window[1] = A + vs;
  l.window[2] = B;
  l.window[3] = B + vs;

  const int32_t dx = -(cam.eye_x & 0xFFFF), dz = -(cam.eye_z & 0xFFFF), dy = -cam.eye_y;
  const int64_t s = -int64_t{vs};
  int32_t right0 = static_cast<int32_t>(fixmul(dx, m[3]) + fixmul(dz, m[0]) + fixmul(dy, m[6]) +
                                        s * (int64_t{m[0]} + m[3]) / 2 - m[9]);
  int32_t up0 = static_cast<int32_t>(fixmul(dz, m[1]) + fixmul(dx, m[4]) + fixmul(dy, m[7]) +
                                     s * (int64_t{m[1]} + m[4]) / 2 - m[10]);
  int32_t depth0 = static_cast<int32_t>(fixmul(dy, m[8]) + fixmul(dz, m[2]) + fixmul(dx, m[5]) +
                                        s * (int64_t{m[2]} + m[5]) / 2 - m[11]);

  const bool clip = l.clip_dist == 1;
  const int64_t clip_depth = int64_t{vs >> 1} << 16;
  // The largest depth a drawn quad's own vertex may have.
  const int64_t far_limit = clip ? clip_depth : INT64_MAX;
  const bool wire = settings.wire_frame == 1;
  const bool objects = settings.obj_nodraw != 1;
  const bool align = settings.obj_align == 1;
  const bool rot = settings.obj_rot == 1;
  int32_t* const sx = l.screen_x;
  int32_t* const sy = l.screen_y;
  int32_t* const depth = l.depth;
  // The maps in locals: the sink's calls could otherwise change them.
  const uint8_t* const object_map = l.object;
  const uint8_t* const texture_map = l.texture;
  const uint8_t* const height_map = l.height;

  // Rows and columns off the map are skipped whole.
  const int32_t j_first = B < 0 ? -B : 0;
  const int32_t l_first = A < 0 ? -A : 0;
  const int32_t j_end = vs < 256 - B ? vs : 256 - B;
  const int32_t l_end = vs < 256 - A ? vs : 256 - A;
  right0 += j_first * m[0];
  up0 += j_first * m[1];
  depth0 += j_first * m[2];

  // Edge bits of this row's and the previous row's vertices. The first row
  // walked never closes a quad, so stale bits are never read.
  static std::vector<uint8_t> edge_rows;
  if (skip_empty && edge_rows.size() < 2 * static_cast<size_t>(vs)) edge_rows.resize(2 * static_cast<size_t>(vs));
  uint8_t* edges = edge_rows.data();
  uint8_t* edges_above = edges + (skip_empty ? vs : 0);

  // The matrix in locals: the stores below could otherwise alias it.
  const int32_t m3 = m[3], m4 = m[4], m5 = m[5], m6 = m[6], m7 = m[7], m8 = m[8];

  // With the empty triangles left out, a quad whose four corners are all
  // beyond one screen edge draws nothing, so only the corners of the other
  // quads are projected and only those quads are handed on. The skipped
  // quads' objects are still drawn: a model can reach into view.
  const bool runs = skip_empty && !wire;
  land_zones::row_geometry geometry(l_first, l_end, m, clip ? clip_depth : -1);
  geometry.all_fit = geometry.rows_fit({right0, up0, depth0}, {m[0], m[1], m[2]}, j_end - j_first);
  land_zones::row_geometry::row_steps steps{};
  if (geometry.all_fit) steps = geometry.first_row(right0, up0, depth0, m);
  const auto limits_of = [&](int32_t row_step) {
    if (geometry.all_fit) return geometry.next_row(steps);
    return geometry.limits(static_cast<int32_t>(static_cast<uint32_t>(right0) + static_cast<uint32_t>(row_step) * m[0]),
                           static_cast<int32_t>(static_cast<uint32_t>(up0) + static_cast<uint32_t>(row_step) * m[1]),
                           static_cast<int32_t>(static_cast<uint32_t>(depth0) + static_cast<uint32_t>(row_step) * m[2]));
  };
  // Rows eight at a time: loads stay on the map and past window column 0.
  const bool vector = runs && l_end - std::max(l_first, 1) >= 8 && land_rows::vector_rows();
  static std::vector<int32_t> triangle_rows;
  static std::vector<land_rows::object_at> object_rows;
  static std::vector<raster_vertex> corner_rows;
  constexpr bool sorted_lists = takes_sorted_triangles<Sink>;
  static std::vector<int32_t> sorted_rows;  // first, second, third, tile_at
  if (vector && triangle_rows.size() < 2 * static_cast<size_t>(vs) + 16) {
    triangle_rows.resize(2 * static_cast<size_t>(vs) + 16);
    if (sorted_lists) sorted_rows.resize(8 * static_cast<size_t>(vs));
    object_rows.resize(static_cast<size_t>(vs) + 8);
    corner_rows.resize(2 * land_rows::CORNER_ROLES * static_cast<size_t>(vs));
  }
  raster_vertex* corners = corner_rows.data();
  raster_vertex* corners_above = corners + (vector ? land_rows::CORNER_ROLES * vs : 0);
  // The columns of a row whose objects can show, when the sink bounds its
  // models: the row's own corners decide.
  land_zones::row_geometry object_geometry = geometry;
  land_zones::row_geometry::row_steps object_steps{};
  bool object_zones = false;
  if constexpr (bounds_object_reach<Sink>) {
    if (runs && objects) {
      const double reach = land_zones::object_axis_reach(cam, vs, yscale, sink.object_reach());
      if (reach >= 0) {
        object_zones = true;
        land_zones::move_out_for_objects(object_geometry, m, reach);
        if (object_geometry.all_fit) object_steps = object_geometry.first_row(right0, up0, depth0, m);
      }
    }
  }
  std::pair<int32_t, int32_t> object_columns{l_first, l_end};
  land_zones::row_limits limits_here{}, limits_next{};
  if (runs) limits_next = limits_of(0);
  std::pair<int32_t, int32_t> quads_here{l_first, l_end - 1}, quads_next{l_first, l_end - 1};

  // The object of the quad closed by vertex i, when the quad passes the
  // depth tests (the caller has tested the vertex's own depth).
  const auto object_of = [&](int32_t k, int32_t V, const uint8_t* hrow) {
    const uint8_t o = object_map[V * 256 + k];
    if ((o & 0x7F) == NO_OBJECT) return;
    double yaw = 0.0;
    if (!align) {
      const double turn = rot ? 64.0 * (k + V) + frame_count : 64.0 * (k + V);
      yaw = turn * 3.14159256 / 90.0;
      if (rot) yaw /= speed;
    }
    sink.object(o & 0x7F, (k << 16) + 0x8000, int32_t{hrow[k]} << 16, (V << 16) + 0x8000, static_cast<float>(yaw));
  };
  // A vertex's depth as row_depths finds it, from its row's depth at
  // column 0.
  const auto vertex_depth = [&](uint32_t d0, const uint8_t* hrow, int32_t c) {
    return static_cast<int32_t>(d0 + static_cast<uint32_t>(c) * static_cast<uint32_t>(m5) +
                                hrow[A + c] * static_cast<uint32_t>(m8));
  };
  uint32_t row_d0 = 0, above_d0 = 0, row_r0 = 0, row_u0 = 0;
  // Each model's margins on the four screen forms, for one object at a
  // time (sums exact once every row fits): found at its first object.
  constexpr bool each_object = bounds_each_object_reach<Sink>;
  const bool test_each = each_object && runs && objects && geometry.all_fit;
  int64_t model_margins[128][4];
  bool margins_known[128] = {};
  // True: the object of column c stands where the model drawing culls
  // the model whole.
  const auto culled_whole = [&](int32_t c, const uint8_t* hrow, int model) {
    if constexpr (each_object) {
      if (!margins_known[model]) {
        margins_known[model] = true;
        const double reach = land_zones::object_axis_reach(cam, vs, yscale, sink.object_reach(model));
        for (int e = 0; e < 4; ++e)
          model_margins[model][e] = reach < 0 ? INT64_MAX / 4 : land_zones::object_margin(geometry, m, e, reach);
      }
      const uint32_t uc = static_cast<uint32_t>(c), h = hrow[A + c];
      const int64_t vr = static_cast<int32_t>(row_r0 + uc * static_cast<uint32_t>(m3) + h * static_cast<uint32_t>(m6));
      const int64_t vu = static_cast<int32_t>(row_u0 + uc * static_cast<uint32_t>(m4) + h * static_cast<uint32_t>(m7));
      const int64_t vd = static_cast<int32_t>(row_d0 + uc * static_cast<uint32_t>(m5) + h * static_cast<uint32_t>(m8));
      bool beyond = false;
      for (int e = 0; e < 4; ++e) {
        const land_zones::edge_form& f = land_zones::SCREEN_FORMS[e];
        beyond |= f.kr * vr + f.ku * vu + f.kd * vd + model_margins[model][e] <= 0;
      }
      return beyond;
    } else {
      (void)c, (void)hrow, (void)model;
      return false;
    }
  };
  // The object of column c of a skipped cell.
  const auto skipped_object = [&](int32_t c, int32_t V, const uint8_t* hrow) {
    if (test_each && culled_whole(c, hrow, object_map[V * 256 + A + c] & 0x7F)) return;
    object_of(A + c, V, hrow);
  };
  // A skipped quad's object under the same tests as a drawn quad's.
  // Objects' cells from column 1 of the window and of the map.
  const int32_t o_first = std::max({l_first, 1, 1 - A});
  const bool vector_objects = vector && l_end - o_first >= 32;
  static std::vector<int32_t> object_cells;
  if (vector_objects && object_cells.size() < static_cast<size_t>(vs)) object_cells.resize(static_cast<size_t>(vs));
  const auto objects_only = [&](int32_t from, int32_t to, int32_t V, const uint8_t* hrow) {
    if (!objects) return;
    from = std::max(from, object_columns.first);
    to = std::min(to, object_columns.second);
    if (from >= to) return;
    const uint8_t* const orow = object_map + V * 256 + A;
    // Column c's cell holds an object.
    const auto cell = [&](int32_t c) {
      const int32_t k = A + c;
      if (c == 0 || k == 0) return;
      const int32_t d = vertex_depth(row_d0, hrow, c);
      if (d <= TWO || (clip && d > clip_depth) || vertex_depth(above_d0, hrow - 256, c - 1) <= TWO) return;
      skipped_object(c, V, hrow);
    };
    if (vector_objects) {
      const int32_t n = land_rows::list_objects_avx2(
          {orow, hrow + A, hrow - 256 + A, row_d0, above_d0, static_cast<uint32_t>(m5), static_cast<uint32_t>(m8),
           std::max(from, o_first), to, o_first, l_end, clip ? static_cast<int32_t>(clip_depth) : INT32_MAX},
          object_cells.data());
      for (int32_t i = 0; i < n; ++i) skipped_object(object_cells[i], V, hrow);
      return;
    }
    for (int32_t c = from; c < to; ++c) {
      // Most cells are empty: eight at a time while they are.
      if (c + 8 <= to) {
        uint64_t eight;
        std::memcpy(&eight, orow + c, 8);
        if ((eight | 0x8080808080808080ULL) == ~0ULL) {
          c += 7;
          continue;
        }
      }
      if ((orow[c] & 0x7F) != NO_OBJECT) cell(c);
    }
  };

  for (int32_t j = j_first; j < j_end; ++j) {
    if constexpr (skip_empty) std::swap(edges, edges_above);
    const int32_t V = B + j;
    const int64_t row = int64_t{j} * vs;
    const uint8_t* const hrow = height_map + V * 256;
    // This row's quads and the next row's: a vertex is projected when one
    // of the quads it is a corner of is drawn.
    int32_t p_first = l_first, p_end = l_end;
    if (object_zones)
      object_columns = object_geometry.columns(
          object_geometry.all_fit ? object_geometry.next_row(object_steps)
                                  : object_geometry.limits(right0, up0, depth0));
    if (runs) {
      const land_zones::row_limits limits_above = limits_here;
      limits_here = limits_next;
      quads_here = j == j_first ? std::pair<int32_t, int32_t>{l_end, l_first - 1}
                                : geometry.quads(limits_above, limits_here);
      if (j + 1 < j_end) {
        limits_next = limits_of(1);
        quads_next = geometry.quads(limits_here, limits_next);
      } else {
        quads_next = {l_end, l_first - 1};
      }
      p_first = l_end;
      p_end = l_first;
      for (const auto& q : {quads_here, quads_next})
        if (q.first <= q.second) {
          p_first = std::min(p_first, q.first - 1);
          p_end = std::max(p_end, q.second + 1);
        }
      p_first = std::max(p_first, l_first);
      p_end = std::min(p_end, l_end);
    }
    // The row's vertices first, in a loop without calls, so that the
    // divisions of neighbouring vertices overlap; then its quads. Depths
    // are kept only for the projected vertices: the drawn quads read no
    // others, and the skipped quads' objects work theirs out.
    above_d0 = row_d0;
    row_d0 = static_cast<uint32_t>(depth0);
    row_r0 = static_cast<uint32_t>(right0);
    row_u0 = static_cast<uint32_t>(up0);
    if (vector) {
      std::swap(corners, corners_above);
      const auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
      land_rows::project_row_avx2({hrow + A, depth + row, sx + row, sy + row, corners, p_first, p_end, l_first, l_end,
                                   u(depth0), u(right0), u(up0), u(m3), u(m4), u(m5), u(m6), u(m7), u(m8)});
    } else {
      row_depths(depth + row, hrow + A, p_first, p_end, depth0, m5, m8);
      int32_t right = right0 + p_first * m3;
      int32_t up = up0 + p_first * m4;
      for (int32_t c = p_first; c < p_end; ++c, right += m3, up += m4) {
        const int64_t i = row + c;
        const int32_t h = hrow[A + c];
        const int32_t d = depth[i];
        if (d <= ONE) continue;
        screen_xy_of(right + h * m6, up + h * m7, d, sx[i], sy[i]);
        if constexpr (skip_empty) edges[c] = outside_edges(sx[i], sy[i]);
      }
    }
    right0 += m[0];
    up0 += m[1];
    depth0 += m[2];
    if (j == 0 || V == 0) continue;
    // Column 0 of the window and of the map close no quad.
    const int32_t q_first = std::max({quads_here.first, l_first, 1, 1 - A});
    const int32_t q_end = std::max(q_first, std::min(quads_here.second + 1, l_end));
    // With the rows eight at a time, both sides' objects in one scan, split
    // at the drawn quads.
    const bool one_scan = vector_objects && objects;
    int32_t found = 0, found_left = 0;
    if (one_scan) {
      const int32_t from = std::max({l_first, object_columns.first, o_first});
      const int32_t to = std::min(l_end, object_columns.second);
      if (from < to) {
        land_rows::object_row r{object_map + V * 256 + A, hrow + A, hrow - 256 + A, row_d0, above_d0,
                                static_cast<uint32_t>(m5), static_cast<uint32_t>(m8), from, to, o_first, l_end,
                                clip ? static_cast<int32_t>(clip_depth) : INT32_MAX};
        r.skip_from = q_first;
        r.skip_to = q_end;
        found = land_rows::list_objects_avx2(r, object_cells.data());
      }
      for (; found_left < found && object_cells[found_left] < q_first; ++found_left)
        skipped_object(object_cells[found_left], V, hrow);
    } else {
      objects_only(l_first, q_first, V, hrow);
    }
    if (vector) {
      if (q_first < q_end) {
        land_rows::quad_lists lists{triangle_rows.data(), object_rows.data(), 0, 0};
        land_rows::quad_row quads{sx + row, sy + row, depth + row, sx + row - vs, sy + row - vs, depth + row - vs,
                                  objects ? object_map + V * 256 + A : nullptr, q_first, q_end,
                                  std::max(l_first, 1), l_end,
                                  clip ? static_cast<int32_t>(clip_depth) : INT32_MAX};
        if constexpr (sorted_lists) {
          quads.tiles = texture_map + (V - 1) * 256 + A;
          quads.tiles_from = 1 - A - (V - 1) * 256;
          quads.corners_here = static_cast<int32_t>(sizeof(raster_vertex) * (corners - corner_rows.data()));
          quads.corners_above = static_cast<int32_t>(sizeof(raster_vertex) * (corners_above - corner_rows.data()));
          lists.stride = vs;
          lists.first = sorted_rows.data();
          lists.second = lists.first + 2 * vs;
          lists.third = lists.second + 2 * vs;
          lists.tile_at = lists.third + 2 * vs;
        }
        land_rows::list_quads_avx2(quads, lists);
        const listed_triangles here{corners, corners_above, texture_map + (V - 1) * 256 + A - 1};
        const sorted_triangles sorted{corner_rows.data(), lists.first, lists.second, lists.third, texture_buffer,
                                      lists.tile_at};
        const auto draw = [&](int32_t from, int32_t to) {
          if constexpr (sorted_lists)
            sink.triangles(sorted, lists.triangles, from, to);
          else
            here.draw(sink, lists.triangles, from, to);
        };
        int32_t t = 0;
        for (int32_t k = 0; k < lists.nobjects; ++k) {
          const land_rows::object_at o = lists.objects[k];
          draw(t, o.pos);
          t = o.pos;
          object_of(A + o.column, V, hrow);
        }
        draw(t, lists.ntriangles);
      }
      if (one_scan) {
        for (int32_t i = found_left; i < found; ++i) skipped_object(object_cells[i], V, hrow);
      } else {
        objects_only(q_end, l_end, V, hrow);
      }
      continue;
    }
    for (int32_t c = q_first; c < q_end; ++c) {
      const int32_t k = A + c;
      const int64_t i = row + c;
      const int32_t d = depth[i];
      // Signed: a vertex behind the eye has no screen position this frame.
      const int64_t i1 = i - 1, i2 = i - vs, i3 = i - vs - 1;
      if (d <= TWO || d > far_limit || depth[i3] <= TWO) continue;
      if (wire) {
        if (depth[i1] > ONE) sink.line(sx[i], sy[i], sx[i1], sy[i1]);
        if (depth[i2] > ONE) sink.line(sx[i], sy[i], sx[i2], sy[i2]);
      } else {
        const int tile = texture_map[(V - 1) * 256 + k - 1];
        const raster_vertex a{sx[i], sy[i], d, 1, 1};
        const raster_vertex far{sx[i3], sy[i3], depth[i3], 126, 126};
        bool draw1 = depth[i1] > ONE, draw2 = depth[i2] > ONE;
        if constexpr (skip_empty) {
          const uint8_t shared = edges[c] & edges_above[c - 1];
          // Branch-free: on and off screen alternate along a row's edge.
          // All three corners on one row or one column: the diagonal's
          // tests serve both triangles.
          const bool row_d = sy[i] == sy[i3], column_d = sx[i] == sx[i3];
          const bool line1 = (row_d & (sy[i1] == sy[i])) | (column_d & (sx[i1] == sx[i])) |
                             one_row_draws_nothing(sx[i], sy[i], sx[i1], sy[i1], sx[i3], sy[i3]);
          const bool line2 = (row_d & (sy[i2] == sy[i])) | (column_d & (sx[i2] == sx[i])) |
                             one_row_draws_nothing(sx[i], sy[i], sx[i2], sy[i2], sx[i3], sy[i3]);
          draw1 = draw1 & ((shared & edges[c - 1]) == 0) & !line1;
          draw2 = draw2 & ((shared & edges_above[c]) == 0) & !line2;
        }
        if (draw1) sink.triangle(a, raster_vertex{sx[i1], sy[i1], depth[i1], 126, 1}, far, tile);
        if (draw2) sink.triangle(a, raster_vertex{sx[i2], sy[i2], depth[i2], 1, 126}, far, tile);
      }
      if (objects) object_of(k, V, hrow);
    }
    objects_only(q_end, l_end, V, hrow);
  }
}
