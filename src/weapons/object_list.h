// Everything that moves after a shot, and the one list that steps, draws
// and owns it.
#pragma once
#include <cstdint>

#include "core/fixed.h"

// The base of every moving object: shells, bombs, rockets, explosions,
// debris. The list deletes an object through the virtual destructor.
struct weapon_type {
  int8_t follow = 0;  // 1 = the camera follows this object
  fixed x = 0, y = 0, z = 0;  // x, z in cells, y in height steps
  float pitch = 0;
  float heading = 0;  // the tank's convention: faces (-sin, cos) in (x, z)
  int8_t shield_piercing = 0;  // bit 0: an active shield does not stop it

  weapon_type() = default;
  virtual ~weapon_type() = default;
  weapon_type(const weapon_type&) = delete;
  weapon_type& operator=(const weapon_type&) = delete;

  // Puts the camera on this object; called only for the followed one.
  virtual void aim_camera() = 0;
  // One frame: move, draw, spawn. 1 = keep, -1 = remove.
  virtual int update() = 0;
  // What a full list may give up for an object that carries a blast: 0 =
  // nothing (it carries damage), 1 = a picture (fireball, flying debris),
  // 2 = the first to go (smoke).
  virtual int expendable() const { return 0; }
};

inline constexpr int MAX_OBJECTS = 63;

struct object_list_type {
  int8_t following = 0;  // set by pick_camera
  weapon_type* objects[MAX_OBJECTS + 1] = {};
  int32_t count = 0;
  int32_t updating = -1;  // the object update_all is in, which nothing replaces

  object_list_type() = default;
  ~object_list_type() { list_clear(); }
  object_list_type(const object_list_type&) = delete;
  object_list_type& operator=(const object_list_type&) = delete;

  // Takes the object over: appended (1), or deleted at once when 63 are in
  // the list (-1). The caller never touches it afterwards. An object that
  // carries damage takes the place of the most expendable one instead
  // (smoke first, then pictures, the oldest first), never the one updating.
  int list_add(weapon_type* object);
  // Whether n objects that carry damage would all find a place now.
  bool has_room(int32_t n) const;
  void list_remove(int32_t i);
  void list_clear();
  // The first followed object aims the camera: 1; none: 0.
  int pick_camera();
  // Updates every object once, objects added on the way included, and
  // drops those that report they are done.
  void update_all();
  bool empty() const { return count == 0; }
};

extern object_list_type object_list;
