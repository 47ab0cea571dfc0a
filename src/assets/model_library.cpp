// The fixed model library: file names, the start-up load
// and the rescale on a change of yscale. The tables themselves are defined
// in src/shell/globals.cpp, in the global construction order.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <string>

#include "assets/models.h"
#include "console/console.h"
#include "shell/shell.h"

const char* const object_file_names[NUM_OBJECTS] = {
    "tree.ply",     "tree2.ply",    "rock1.ply",    "bomb1.ply",    "boom1top.ply", "boom1bot.ply",
    "boom1sph.ply", "cow1.ply",     "jaffa.ply",    "pole.ply",     "tr1top.ply",   "tr2top.ply",
    "tr1notop.ply", "tr2notop.ply", "dabomb.ply",   "mobile.ply",   "sombrero.ply", "sombrer2.ply",
    "t-tread.ply",  "t-tguard.ply", "t-base.ply",   "t-turret.ply", "t-barrel.ply", "tracer.ply",
    "plane.ply",    "t-mslpod.ply", "missle.ply",   "missle2.ply",  "sh_strng.ply", "t-lsrpod.ply",
    "laser.ply"};

const char* const wire_object_file_names[NUM_WIRE_OBJECTS] = {"sphere4.wrp", "t-lsrpod.wrp"};

namespace {
// Without its first model the game was most likely started outside its data.
void say_where_the_data_was_sought() {
  char cwd[4096];
  console.print((std::string("\tNo game data in ") + (getcwd(cwd, sizeof cwd) ? cwd : "this folder") +
                 ": start the game with --data DIR (the folder of its data) or with make run")
                    .c_str(),
                1);
}
}  // namespace

void load_models() {
  for (int i = 0; i < NUM_OBJECTS; i++) {
    errno = 0;  // so that only this load's own system error is reported
    if (load_ply(&object_table[i], object_file_names[i]) != 1) {
      // The access call and the console output below may change errno, so the load's value is kept
      // and put back for fatal_exit.
      const int err = errno;
      // A first file that exists but was refused by the reader gets no such hint.
      if (i == 0 && access(object_file_names[i], F_OK) != 0) say_where_the_data_was_sought();
      errno = err;
      fatal_exit((std::string("Failed loading object: ") + object_file_names[i]).c_str(), -1);
    }
  }
  for (int i = 0; i < NUM_WIRE_OBJECTS; i++) {
    errno = 0;
    if (load_wrp(&wire_object_table[i], wire_object_file_names[i]) != 1)
      fatal_exit((std::string("Failed loading wire_object: ") + wire_object_file_names[i]).c_str(), -1);
  }
}

namespace {
// Works in double because the product of two 32-bit values can pass the int32 range: 65536 taken
// from scale 3 to 2 is 131072 / 3, cut to 43690. Results outside the range are clamped before the
// cast, which would otherwise be undefined.
fixed rescaled(fixed value, int32_t old_scale, int32_t new_scale) {
  const double r = std::trunc(static_cast<double>(new_scale) * value / old_scale);
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return static_cast<fixed>(r);
}

template <typename model>
void rescale_points(model* object, int32_t old_scale, int32_t new_scale) {
  // An old scale of 0 would mean a division by zero, so such a call leaves the model as it is.
  if (old_scale == new_scale || old_scale == 0) return;
  for (int32_t i = 0; i < object->npoints; i++)
    object->points[i].y = rescaled(object->points[i].y, old_scale, new_scale);
  // The truncated results replace the old values, so the way back may not restore them: 65536
  // taken from 3 to 2 and back ends as 65535.
  object->height = rescaled(object->height, old_scale, new_scale);
}
}  // namespace

void rescale_model(object_type* object, int32_t old_scale, int32_t new_scale) {
  rescale_points(object, old_scale, new_scale);
}

void rescale_model(wire_object_type* object, int32_t old_scale, int32_t new_scale) {
  rescale_points(object, old_scale, new_scale);
}

// An empty entry, with no points and height 0, comes through unchanged.
void rescale_all_models(int32_t old_scale, int32_t new_scale) {
  for (object_type& o : object_table) rescale_model(&o, old_scale, new_scale);
  for (wire_object_type& w : wire_object_table) rescale_model(&w, old_scale, new_scale);
}
