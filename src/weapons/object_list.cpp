#include "weapons/object_list.h"

namespace {
// The slot a damage-carrying object may take in a full list, or -1: the
// highest expendable rank, an unfollowed one before a followed one, the
// oldest first.
int32_t give_way(const object_list_type& l) {
  int32_t best = -1, best_rank = 0;
  for (int32_t i = 0; i < l.count; i++) {
    if (i == l.updating) continue;
    const int rank = l.objects[i]->expendable() * 2 + (l.objects[i]->follow == 1 ? 0 : 1);
    if (l.objects[i]->expendable() > 0 && rank > best_rank) {
      best = i;
      best_rank = rank;
    }
  }
  return best;
}
}  // namespace

int object_list_type::list_add(weapon_type* object) {
  if (count + 1 > MAX_OBJECTS) {
    const int32_t slot = object->expendable() == 0 ? give_way(*this) : -1;
    if (slot < 0) {
      delete object;
      return -1;
    }
    // In place, so the indexes update_all walks stay where they were.
    delete objects[slot];
    objects[slot] = object;
    return 1;
  }
  objects[count++] = object;
  return 1;
}

bool object_list_type::has_room(int32_t n) const {
  int32_t free = MAX_OBJECTS - count;
  for (int32_t i = 0; i < count && free < n; i++)
    if (i != updating && objects[i]->expendable() > 0) free++;
  return free >= n;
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
    updating = i;
    const int result = objects[i]->update();
    updating = -1;
    if (result == -1)
      list_remove(i);
    else
      i++;
  }
}
