// What the two model readers share: refusing a model with one console line,
// and the block of points both formats start with.
#pragma once
#include <cstdlib>
#include <string>

#include "assets/models.h"
#include "assets/text_reader.h"
#include "console/console.h"

template <typename Model>
int refuse_model(Model* object, const char* name, const std::string& fault) {
  object->release();
  console.print((std::string("\t'") + name + "' " + fault).c_str(), 1);
  return -1;
}

// The file's first four significant characters against the format's magic.
inline bool read_magic(text_reader& in, const char (&magic)[5]) {
  bool valid = true;
  for (int i = 0; i < 4; i++)
    if (in.next() != magic[i]) valid = false;
  return valid;
}

inline std::string range_text(int32_t value, int32_t low, int32_t high) {
  return std::to_string(value) + " not in " + std::to_string(low) + ".." + std::to_string(high);
}

// The point count and the points; the model's height is its highest point.
template <typename Model>
int read_point_block(text_reader& in, Model* object, const char* name) {
  const int32_t npoints = in.read_int();
  if (npoints < 0 || npoints > MAX_MODEL_POINTS)
    return refuse_model(object, name, "point count " + range_text(npoints, 0, MAX_MODEL_POINTS));
  if (npoints > 0) {
    object->points = static_cast<point_type*>(std::calloc(static_cast<size_t>(npoints), sizeof(point_type)));
    if (!object->points) {
      console.print("\tCan't get memory for pts", 1);
      return -1;
    }
  }
  object->npoints = npoints;
  for (int32_t i = 0; i < npoints; i++) {
    point_type& p = object->points[i];
    p.x = in.read_real();
    p.y = in.read_real();
    p.z = in.read_real();
    if (p.y > object->height) object->height = p.y;
  }
  return 1;
}
