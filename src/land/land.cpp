/*
 * Builds and owns the height, object and texture maps, and answers height queries on them.
 * Generation scatters objects, sets the fence, shapes the heights and then runs the rivers, which
 * need final heights to follow and clear objects from their path. All of it draws from the one
 * shared random generator, so the number of draws matters to whatever is generated next. The
 * drawing arrays are sized by view_size and must be replaced together with it.
 */
#include "land/land.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "assets/models.h"
#include "core/random.h"
#include "render/frame.h"
#include "render/model_draw.h"
#include "shell/settings.h"
#include "shell/shell.h"

int32_t view_size = INITIAL_VIEW_SIZE;
void* (*land_alloc)(size_t bytes) = std::malloc;

namespace {
constexpr int32_t off(int row, int col) { return row * 256 + col; }
}  // namespace

// The first 21 entries must remain the footprint, because footprint_offsets is a view of them.
// off(1, -2) is 254: one row on, two cells back.
const int32_t pad_offsets[PAD_CELLS] = {
    // footprint
    off(2, -1), off(2, 0), off(2, 1),
    off(1, -2), off(1, -1), off(1, 0), off(1, 1), off(1, 2),
    off(0, -2), off(0, -1), off(0, 0), off(0, 1), off(0, 2),
    off(-1, -2), off(-1, -1), off(-1, 0), off(-1, 1), off(-1, 2),
    off(-2, -1), off(-2, 0), off(-2, 1),
    // ring
    off(4, -1), off(4, 0), off(4, 1), off(-4, -1), off(-4, 0), off(-4, 1),
    off(3, -3), off(3, -2), off(3, -1), off(3, 0), off(3, 1), off(3, 2), off(3, 3),
    off(-3, -3), off(-3, -2), off(-3, -1), off(-3, 0), off(-3, 1), off(-3, 2), off(-3, 3),
    off(2, -3), off(2, -2), off(2, 2), off(2, 3), off(-2, -3), off(-2, -2), off(-2, 2), off(-2, 3),
    off(1, -4), off(1, -3), off(1, 3), off(1, 4),
    off(0, -4), off(0, -3), off(0, 3), off(0, 4),
    off(-1, -4), off(-1, -3), off(-1, 3), off(-1, 4),
};
// Set up at compile time, so constructors of globals elsewhere can already use it.
constinit const std::span<const int32_t, FOOTPRINT_CELLS> footprint_offsets(pad_offsets, FOOTPRINT_CELLS);

namespace {
// Widened before multiplying: a size of 65536 needs 2^34 bytes, far beyond an int32_t.
size_t vertex_bytes(int32_t size) {
  return static_cast<size_t>(size) * static_cast<size_t>(size) * sizeof(int32_t);
}

// Largest x or z the height lookups take: the corner (c + 1, r + 1) of the
// last cell read must still be on the map.
constexpr int32_t MAX_QUERY_POS = (255 << 16) - 1;

int32_t clamp_pos(int32_t v) { return std::clamp(v, 0, MAX_QUERY_POS); }
}  // namespace

land_type::land_type() {
  height = static_cast<uint8_t*>(std::malloc(LAND_CELLS));
  object = static_cast<uint8_t*>(std::malloc(LAND_CELLS));
  texture = static_cast<uint8_t*>(std::malloc(LAND_CELLS));
  screen_x = static_cast<int32_t*>(land_alloc(vertex_bytes(view_size)));
  screen_y = static_cast<int32_t*>(land_alloc(vertex_bytes(view_size)));
  depth = static_cast<int32_t*>(land_alloc(vertex_bytes(view_size)));
  if (!height || !object || !texture || !screen_x || !screen_y || !depth)
    fatal_exit("Failed in land_type constructor, not enough memory availible", -1);
  std::fill(std::begin(window), std::end(window), 0);
  clip_dist = 1;
  no_crater = 0xFF;
  scorch = 0xFF;
  // Only the global landscape connects itself to the model drawing; any other one goes on to
  // generate a world at once.
  if (this == &land) {
    active_camera = &camera;
    corner_height_byte = land_corner_height;
    // The first game makes its own world before anything looks at this one:
    // only its draws are taken, so that every later world comes out the same.
    std::memset(height, 0, LAND_CELLS);
    std::memset(object, NO_OBJECT, LAND_CELLS);
    std::memset(texture, TILE_GROUND, LAND_CELLS);
    take_land_draws();
    return;
  }
  generate_land();
}

// Must change along with generate_land: one draw more or less here shifts every later random
// number.
void land_type::take_land_draws() {
  // The same divisor as in generate_land; at a density of 25 one cell in 200 gets an object.
  const int32_t objects = 375 - 7 * settings.tree_density;
  for (int i = 0; i < LAND_CELLS; ++i)
    if (game_rand() % objects == 0 && (game_rand() & 31) != 0) {
      game_rand();  // which tree
      game_rand();  // or a cow
    }
  // The four corners, then one draw per square of depths 0 to 3.
  if (settings.land_gen_style != 1)
    for (int k = 0; k < 4 + 1 + 4 + 16 + 64; ++k) game_rand();
  for (int river = 0; river < 10; ++river) game_rand();
}

uint8_t land_corner_height(int32_t column, int32_t row) {
  return land.height[std::clamp(row, 0, 255) * 256 + std::clamp(column, 0, 255)];
}

land_type::~land_type() {
  std::free(height);
  std::free(object);
  std::free(texture);
  std::free(screen_x);
  std::free(screen_y);
  std::free(depth);
}

// All three new arrays are obtained before an old one is freed, which is what makes a failure
// harmless. The old contents are not carried over.
int land_type::set_view_size(int32_t size) {
  const size_t bytes = vertex_bytes(size);
  auto* nx = static_cast<int32_t*>(land_alloc(bytes));
  auto* ny = static_cast<int32_t*>(land_alloc(bytes));
  auto* nd = static_cast<int32_t*>(land_alloc(bytes));
  if (!nx || !ny || !nd) {
    // Drawing needs arrays that match view_size: keep the old pair.
    std::free(nx);
    std::free(ny);
    std::free(nd);
    return -1;
  }
  std::free(screen_x);
  std::free(screen_y);
  std::free(depth);
  screen_x = nx;
  screen_y = ny;
  depth = nd;
  view_size = size;
  return 1;
}

void land_type::generate_land() {
  const int32_t density = settings.tree_density;
  for (int i = 0; i < LAND_CELLS; ++i) {
    uint8_t o = NO_OBJECT;
    if (game_rand() % (375 - 7 * density) == 0) {
      if ((game_rand() & 31) == 0) {
        o = OBJ_ROCK1;
      } else {
        o = (game_rand() & 1) ? OBJ_TREE : OBJ_TREE2;
        // Drawn whichever tree came up, so one in eight of these becomes a cow.
        if ((game_rand() & 7) == 0) o = OBJ_COW1;
      }
      o |= OBJECT_STANDING;
    }
    object[i] = o;
    texture[i] = TILE_GROUND;
  }

  // The fence: drawn and blastable, but tanks pass through it.
  for (int k = 0; k < LAND_SIZE; ++k) {
    // Overwrites what the scatter put here, and leaves OBJECT_STANDING unset so that tanks are not
    // stopped.
    object[1 * 256 + k] = OBJ_POLE;
    object[254 * 256 + k] = OBJ_POLE;
    object[k * 256 + 1] = OBJ_POLE;
    object[k * 256 + 254] = OBJ_POLE;
  }

  if (settings.land_gen_style == 1) {
    int s[256];
    // One cosine wave with values from 1 to 63; four of them add up to at most 252, which fits a
    // height byte.
    for (int i = 0; i < 256; ++i)
      s[i] = static_cast<int>(std::cos(i * 360.0 / 255.0 * 3.141592 / 180.0) * 31.0 + 32.0);
    for (int r = 0; r < LAND_SIZE; ++r)
      for (int c = 0; c < LAND_SIZE; ++c)
        height[r * 256 + c] = static_cast<uint8_t>(s[(c + 1) % 256] + s[(2 * c + 2) % 256] +
                                                   s[(r + 1) % 256] + s[(2 * r + 2) % 256]);
  } else {
    const int d1 = game_rand() % 255;
    const int d2 = game_rand() % 255;
    const int d3 = game_rand() % 255;
    const int d4 = game_rand() % 255;
    // The corners go in as top left, top right, bottom left, bottom right.
    subdivide(0, 0, 0, 255, 255, d4, d3, d2, d1);
    for (int pass = 0; pass < 10; ++pass) smooth();
  }

  for (int river = 0; river < 10; ++river) {
    int32_t p = game_rand() % 65536;
    while (p != -1) p = river_step(p);
  }
}

// Splits the square into four that share no cells: 0 to 255 becomes 0 to 127 and 128 to 255. From
// the full map it reaches single cells at level 8, so the level limit is not what ends it.
void land_type::subdivide(int level, int x0, int y0, int x1, int y1, int a, int b, int c, int d) {
  if (level <= 11 && x0 != x1 && y0 != y1) {
    int h = (a + b + c + d) >> 2;
    // The random shift shrinks with depth: -128 to 127 at level 0, -32 to 31 at level 3, none
    // below.
    if (level <= 3) h += ((game_rand() & 0xFF) - 128) / (level + 1);
    h = std::clamp(h, 0, 255);
    const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    const int ab = (a + b) >> 1, ac = (a + c) >> 1, bd = (b + d) >> 1, cd = (c + d) >> 1;
    subdivide(level + 1, x0, y0, mx, my, a, ab, ac, h);
    subdivide(level + 1, mx + 1, y0, x1, my, ab, b, h, bd);
    subdivide(level + 1, x0, my + 1, mx, y1, ac, h, c, cd);
    subdivide(level + 1, mx + 1, my + 1, x1, y1, h, bd, cd, d);
    return;
  }
  // For a single cell all four writes hit the same place and `d`, the last, remains.
  height[y0 * 256 + x0] = static_cast<uint8_t>(a);
  height[y1 * 256 + x0] = static_cast<uint8_t>(c);
  height[y0 * 256 + x1] = static_cast<uint8_t>(b);
  height[y1 * 256 + x1] = static_cast<uint8_t>(d);
}

// Averages in place, so each cell takes in neighbours already smoothed in this pass; a separate
// buffer would give other terrain. The outermost rows and columns keep their heights.
void land_type::smooth() {
  for (int x = 1; x <= 254; ++x)
    for (int y = 1; y <= 254; ++y) {
      int sum = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) sum += height[(y + dy) * 256 + x + dx];
      height[y * 256 + x] = static_cast<uint8_t>(sum / 9);
    }
}

int32_t land_type::river_step(int32_t p) {
  const int32_t row = p / 256, col = p % 256;
  // Past this test all four neighbours are on the map.
  if (row == 0 || row == 255 || col == 0 || col == 255) return -1;
  const int32_t around[4] = {p - 1, p + 1, p + 256, p - 256};
  texture[p] = TILE_WATER;
  for (int32_t n : around)
    if (texture[n] != TILE_WATER) texture[n] = TILE_BANK;
  object[p] = NO_OBJECT;
  int32_t best = -1;
  int h = height[p];
  for (int32_t n : around)
    if (height[n] <= h && texture[n] != TILE_WATER) {
      best = n;
      h = height[n];
    }
  return best;
}

// Each cell is two triangles split along the diagonal from its corner to the one right and below.
// With corners 10, 20 to the right and 30 diagonally, fx = 0.5 and fz = 0.25 give 10 + 5 + 2.5 =
// 17.5. The products need 64 bits.
fixed land_type::ground_height(fixed x, fixed z) const {
  x = clamp_pos(x);
  z = clamp_pos(z);
  const int32_t c = (x >> 16) + (z >> 16) * 256;
  const int64_t fx = x & 0xFFFF, fz = z & 0xFFFF;
  const int64_t h0 = int64_t{height[c]} << 16;
  if (fx > fz) {
    const int64_t h1 = int64_t{height[c + 1]} << 16, h2 = int64_t{height[c + 257]} << 16;
    return static_cast<int32_t>(h0 + (((h1 - h0) * fx) >> 16) + (((h2 - h1) * fz) >> 16));
  }
  const int64_t h1 = int64_t{height[c + 256]} << 16, h2 = int64_t{height[c + 257]} << 16;
  return static_cast<int32_t>(h0 + (((h1 - h0) * fz) >> 16) + (((h2 - h1) * fx) >> 16));
}

fixed land_type::top_height(fixed x, fixed z) const {
  const int32_t g = ground_height(x, z);
  // Clamped again because ground_height only clamped its own copies.
  x = clamp_pos(x);
  z = clamp_pos(z);
  const uint8_t o = object[(x >> 16) + (z >> 16) * 256] & 0x7F;
  return o >= NUM_OBJECTS ? g : g + object_table[o].height;
}

void land_type::set_camera(fixed x, fixed z, fixed y) {
  camera.eye_x = x;
  camera.eye_z = z;
  // The raw value -1, a 65536th below zero, asks for ground level; it is not -1.0.
  camera.eye_y = (y == -1) ? ground_height(x, z) : y;
}

void land_type::flatten_pad(int32_t cell) {
  // The last cell is 65535: a cell of 65536 would read past the map.
  cell = std::clamp(cell, 0, LAND_CELLS - 1);
  // Read before the loop, which overwrites the map around and under the cell.
  const uint8_t b = height[cell];
  for (int32_t offset : pad_offsets) {
    const int32_t n = cell + offset;
    if (n >= 1 && n <= LAND_CELLS - 1) {
      height[n] = b;
      object[n] = NO_OBJECT;
      texture[n] = TILE_PAD;
    }
  }
}
