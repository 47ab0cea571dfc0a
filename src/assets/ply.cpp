// The PLY polygon model reader.
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/file_bytes.h"
#include "assets/model_reading.h"
#include "assets/models.h"
#include "assets/text_reader.h"
#include "console/console.h"

namespace {
// Room before the first triangle record for the count word, padded so the
// records keep their alignment.
constexpr size_t TRI_HEADER = alignof(triangle_type) > sizeof(int32_t) ? alignof(triangle_type) : sizeof(int32_t);

}  // namespace

// The block to free starts TRI_HEADER bytes before the first record. Clearing the pointers makes a
// second call harmless, as when a refused model is later destroyed.
void object_type::release() {
  std::free(points);
  if (triangles) std::free(reinterpret_cast<unsigned char*>(triangles) - TRI_HEADER);
  points = nullptr;
  triangles = nullptr;
  npoints = ntris = 0;
  height = 0;
  flags_clear = 0;
}

int32_t object_type::count_word() const {
  if (!triangles) return 0;
  return *reinterpret_cast<const int32_t*>(reinterpret_cast<const unsigned char*>(triangles) - TRI_HEADER);
}

int load_ply(object_type* object, const char* name) {
  std::vector<uint8_t> bytes;
  if (!read_file_bytes(name, bytes)) {
    console.print("\tError opening file: ", 1);
    return -1;
  }
  return load_ply_data(object, name, bytes.data(), bytes.size());
}

int load_ply_data(object_type* object, const char* name, const uint8_t* data, size_t size) {
  // Besides freeing old arrays this sets height to 0, which read_point_block only ever raises.
  object->release();
  text_reader in(data, size);

  if (!read_magic(in, "Poly")) {
    console.print("\t'", 1);
    console.print(name, 1);
    console.print("' is not a valid ply file", 1);
    return -1;
  }

  // The name and the next two numbers are not kept; reading them brings the reader to the backface
  // value.
  char model_name[13];
  in.read_name(model_name);
  in.read_int();
  in.read_int();
  object->backface = static_cast<uint8_t>(in.read_int());

  // The points must be in place before the triangles, whose corners point into that array. On
  // failure read_point_block has already printed its message.
  if (read_point_block(in, object, name) != 1) return -1;
  const int32_t npoints = object->npoints;

  const int32_t ntris = in.read_int();
  if (ntris < 0 || ntris > MAX_MODEL_TRIANGLES)
    return refuse_model(object, name, "triangle count " + range_text(ntris, 0, MAX_MODEL_TRIANGLES));
  // The header is allocated even for 0 triangles, so the pointer is then non-null with a count
  // word of 0.
  auto* block = static_cast<unsigned char*>(std::calloc(1, TRI_HEADER + static_cast<size_t>(ntris) * sizeof(triangle_type)));
  if (!block) {
    object->release();
    console.print("\tCan't get memory for tri", 1);
    return -1;
  }
  *reinterpret_cast<int32_t*>(block) = ntris;
  // The model owns the block from here on, so a refusal in the loop below frees it through
  // release.
  object->triangles = reinterpret_cast<triangle_type*>(block + TRI_HEADER);
  object->ntris = ntris;

  for (int32_t t = 0; t < ntris; t++) {
    triangle_type& tri = object->triangles[t];
    const std::string where = "triangle " + std::to_string(t) + ": ";
    for (int k = 0; k < 3; k++) {
      const int32_t index = in.read_int();
      tri.u[k] = in.read_int();
      tri.v[k] = in.read_int();
      // Checked before the address is formed. Without points no index passes: index 0 is refused
      // as "0 not in 0..-1".
      if (index < 0 || index >= npoints)
        return refuse_model(object, name, where + "point index " + range_text(index, 0, npoints - 1));
      if (tri.u[k] < 0 || tri.u[k] > MAX_TEXEL || tri.v[k] < 0 || tri.v[k] > MAX_TEXEL)
        return refuse_model(object, name,
                      where + "texel (" + std::to_string(tri.u[k]) + ", " + std::to_string(tri.v[k]) +
                          ") not in 0..127");
      tri.p[k] = &object->points[index];
    }
    const int32_t tile = in.read_int();
    // The range test comes before the narrowing to a byte, which would turn 256 into tile 0.
    if (tile < 0 || tile > MAX_MODEL_TILE) return refuse_model(object, name, where + "tile " + range_text(tile, 0, MAX_MODEL_TILE));
    tri.tile = static_cast<uint8_t>(tile);
    tri.backface = object->backface;
  }
  return 1;
}
