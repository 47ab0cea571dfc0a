// The WRP wire model reader and the colour match.
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "assets/file_bytes.h"
#include "assets/model_reading.h"
#include "assets/models.h"
#include "assets/text_reader.h"
#include "console/console.h"
#include "platform/platform.h"

// The line arrays hold addresses inside points, so all three are dropped together. Nulling the
// pointers and zeroing the counts lets release run again on the same object without a double free.
void wire_object_type::release() {
  std::free(points);
  std::free(line_starts);
  std::free(line_ends);
  points = nullptr;
  line_starts = line_ends = nullptr;
  npoints = nlines = 0;
  height = 0;
}

int load_wrp(wire_object_type* object, const char* name) {
  std::vector<uint8_t> bytes;
  if (!read_file_bytes(name, bytes)) {
    console.print("\tError opening file: ", 1);
    return -1;
  }
  return load_wrp_data(object, name, bytes.data(), bytes.size());
}

// Returns 1 with a complete model, or -1. The previous model is dropped before anything is read,
// so a bad file does not leave it in place; load_wrp returns earlier when the file can't be read
// and then leaves the object untouched.
int load_wrp_data(wire_object_type* object, const char* name, const uint8_t* data, size_t size) {
  object->release();
  text_reader in(data, size);

  if (!read_magic(in, "Wire")) {
    console.print("\t'", 0);
    console.print(name, 1);
    console.print("' is not a valid wrp file", 1);
    return -1;
  }

  object->red = static_cast<uint8_t>(in.read_int());
  object->green = static_cast<uint8_t>(in.read_int());
  object->blue = static_cast<uint8_t>(in.read_int());

  // Points have to come before lines, because both ends of a line are checked against npoints.
  if (read_point_block(in, object, name) != 1) return -1;
  const int32_t npoints = object->npoints;

  const int32_t nlines = in.read_int();
  if (nlines < 0 || nlines > MAX_MODEL_LINES)
    return refuse_model(object, name, "line count " + range_text(nlines, 0, MAX_MODEL_LINES));
  // A model with no lines is accepted and keeps both arrays null.
  if (nlines > 0) {
    object->line_starts = static_cast<point_type**>(std::calloc(static_cast<size_t>(nlines), sizeof(point_type*)));
    object->line_ends = static_cast<point_type**>(std::calloc(static_cast<size_t>(nlines), sizeof(point_type*)));
    if (!object->line_starts || !object->line_ends) {
      object->release();
      console.print("\tCan't get memory for tri", 1);
      return -1;
    }
  }
  object->nlines = nlines;
  for (int32_t l = 0; l < nlines; l++) {
    const int32_t start = in.read_int();
    const int32_t end = in.read_int();
    for (int32_t index : {start, end})
      if (index < 0 || index >= npoints)
        return refuse_model(object, name,
                      "line " + std::to_string(l) + ": point index " + range_text(index, 0, npoints - 1));
    // The ends are kept as addresses, not indexes, so points must not be reallocated while the
    // lines are in use.
    object->line_starts[l] = &object->points[start];
    object->line_ends[l] = &object->points[end];
  }
  return 1;
}

// Searches palette entries 0 to 191 for the nearest colour. Distances are cut to whole numbers:
// differences of (1,1,1) give 1.73, held as 1, which ties with (1,0,0). On a tie the strict
// comparison keeps the lower index.
void match_colour(wire_object_type* object) {
  int best = 0;
  int best_distance = -1;
  for (int i = 0; i <= 191; i++) {
    uint8_t r, g, b;
    read_palette_entry(i, r, g, b);
    const int dr = r - object->red, dg = g - object->green, db = b - object->blue;
    const int d = static_cast<int>(std::sqrt(static_cast<double>(dr * dr + dg * dg + db * db)));
    if (best_distance < 0 || d < best_distance) {
      best_distance = d;
      best = i;
    }
  }
  object->colour = static_cast<uint8_t>(best);
  object->colour_matched = 1;
}
