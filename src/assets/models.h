// The game's models: the PLY polygon models, the WRP wire models,
// their two fixed tables, loading, rescaling and release.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/fixed.h"

// One model point. x, y, z are model space (x and z in cells, y in height
// steps of the current yscale); the rest are working fields of the draw.
struct point_type {
  fixed x, y, z;
  fixed tx, ty, tz;  // placed world offsets, then camera right, up, depth
  int32_t sx, sy;    // screen position
  uint8_t visible;   // 1 = depth at least 1.0
  uint8_t edges;     // outside_edges of sx, sy, or 0x10 when not visible
};

struct triangle_type {
  point_type* p[3];  // corners a, b, c
  int32_t u[3];      // texel columns of a, b, c (0..127)
  int32_t v[3];      // texel rows of a, b, c (0..127)
  uint8_t tile;      // texture tile 0..14 of texture_buffer
  uint8_t backface;  // copied from the model
  uint8_t visible;   // working flag: handed to the rasteriser
};

// Largest counts a model file may give; larger ones are refused, so a
// hostile count cannot make the loader allocate or read without bound.
inline constexpr int32_t MAX_MODEL_POINTS = 65536;
inline constexpr int32_t MAX_MODEL_TRIANGLES = 65536;
inline constexpr int32_t MAX_MODEL_LINES = 65536;
inline constexpr int32_t MAX_TEXEL = 127;
inline constexpr int32_t MAX_MODEL_TILE = 14;

// One polygon model. Built empty; load_ply fills it; the destructor (or
// release) frees the arrays. The triangle block is allocated with a header
// before the first record whose first int32 holds the count (the header is
// padded to the records' alignment).
struct object_type {
  triangle_type* triangles = nullptr;
  fixed height = 0;  // largest point y, at least 0
  point_type* points = nullptr;
  int32_t npoints = 0;
  int32_t ntris = 0;
  uint8_t backface = 0;  // 1 = drop triangles facing away from the camera
  // 1 while every point's and triangle's visible flag is 0 from a cull, so
  // that the next cull need not clear them again.
  uint8_t flags_clear = 0;

  object_type() = default;
  ~object_type() { release(); }
  object_type(const object_type&) = delete;
  object_type& operator=(const object_type&) = delete;

  // Frees the point array and the triangle block (from its count word);
  // the entry is empty again.
  void release();
  // The count word in front of the triangle records (0 when none).
  int32_t count_word() const;
};

struct wire_object_type {
  point_type* points = nullptr;
  point_type** line_starts = nullptr;
  point_type** line_ends = nullptr;
  fixed height = 0;
  int32_t nlines = 0;
  int32_t npoints = 0;
  uint8_t red = 0, green = 0, blue = 0;  // wanted colour, 6-bit units
  uint8_t colour_matched = 0;
  uint8_t colour = 0;  // palette index of the lines

  wire_object_type() = default;
  ~wire_object_type() { release(); }
  wire_object_type(const wire_object_type&) = delete;
  wire_object_type& operator=(const wire_object_type&) = delete;

  void release();  // frees the three arrays
};

enum object_index {
  OBJ_TREE, OBJ_TREE2, OBJ_ROCK1, OBJ_BOMB1, OBJ_BOOM1TOP, OBJ_BOOM1BOT, OBJ_BOOM1SPH, OBJ_COW1,
  OBJ_JAFFA, OBJ_POLE, OBJ_TR1TOP, OBJ_TR2TOP, OBJ_TR1NOTOP, OBJ_TR2NOTOP, OBJ_DABOMB, OBJ_MOBILE,
  OBJ_SOMBRERO, OBJ_SOMBRER2, OBJ_T_TREAD, OBJ_T_TGUARD, OBJ_T_BASE, OBJ_T_TURRET, OBJ_T_BARREL,
  OBJ_TRACER, OBJ_PLANE, OBJ_T_MSLPOD, OBJ_MISSLE, OBJ_MISSLE2, OBJ_SH_STRNG, OBJ_T_LSRPOD, OBJ_LASER
};
inline constexpr int NUM_OBJECTS = 31;
enum wire_object_index { WIRE_SPHERE4, WIRE_T_LSRPOD };
inline constexpr int NUM_WIRE_OBJECTS = 2;

// File names by index.
extern const char* const object_file_names[NUM_OBJECTS];
extern const char* const wire_object_file_names[NUM_WIRE_OBJECTS];

// The two tables (defined in src/shell/globals.cpp, right after the console,
// so they are destroyed after everything built later and before the console:
// the wire models first, then the 31 models, each table last element first).
extern object_type object_table[NUM_OBJECTS];
extern wire_object_type wire_object_table[NUM_WIRE_OBJECTS];

// Reads a .ply file into `object`: 1, or -1 after a console message. Any
// arrays the entry held before are freed first. A model whose point index,
// texel or tile is out of range, or whose counts are negative or above the
// limits, is refused with a highlighted line naming the file and the fault.
int load_ply(object_type* object, const char* name);
// The same on the file's bytes (the file reader's own entry point, also
// used by the fuzzers). `name` only names the file in messages.
int load_ply_data(object_type* object, const char* name, const uint8_t* data, size_t size);

int load_wrp(wire_object_type* object, const char* name);
int load_wrp_data(wire_object_type* object, const char* name, const uint8_t* data, size_t size);

// Loads the 31 models then the 2 wire models from the current directory;
// the first failure ends the program: "Failed loading object: " or
// "Failed loading wire_object: " and the file name, code -1.
void load_models();

// Every point y and the height become trunc(new * value / old), computed in
// double precision and saturated to the fixed range. old == new changes nothing.
void rescale_model(object_type* object, int32_t old_scale, int32_t new_scale);
void rescale_model(wire_object_type* object, int32_t old_scale, int32_t new_scale);
// Both tables, every entry.
void rescale_all_models(int32_t old_scale, int32_t new_scale);

// Chooses the wire model's colour once: the first of palette entries 0..191
// with the smallest truncated distance to the wanted colour.
void match_colour(wire_object_type* object);
