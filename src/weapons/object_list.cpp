#include "weapons/object_list.h"

int object_list_type::list_add(weapon_type* object) {
  if (count + 1 > MAX_OBJECTS) {
    delete object;
    return -1;
  }
  objects[count++] = object;
  return 1;
}

void object_list_type::list_remove(int32_t i) {
  if (i < 0 || i >= count) return;
  delete objects[i];
  for (int32_t k = i; k + 1 < count; k++) objects[k] = objects[k + 1];
  objects[--count] = nullptr;
}

void object_list_type::list_clear() {
  while (count > 0) {
    weapon_type* last = objects[--count];
    objects[count] = nullptr;
    delete last;
  }
}

int object_list_type::pick_camera() {
  for (int32_t i = 0; i < count; i++)
    if (objects[i]->follow == 1) {
      objects[i]->aim_camera();
      following = 1;
      return 1;
    }
  following = 0;
  return 0;
}

void object_list_type::update_all() {
  for (int32_t i = 0; i < count;) {
    if (objects[i]->update() == -1)
      list_remove(i);
    else
      i++;
  }
}
