/*
 * Checks the object list by itself: its capacity, the order of a pass, who gets the camera and
 * what is given up when it is full. Probes write each update, aiming and deletion to a shared log,
 * and the tests compare that log with the exact order expected. The list owns what it is given and
 * deletes an object it refuses, so a probe may not be read after a failed list_add.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "weapons/object_list.h"

namespace {
// Records what the list does with it.
struct probe : weapon_type {
  std::string name;
  std::vector<std::string>* log;
  int result = 1;
  // 0 is kept at any price, 1 is a picture and 2 is smoke; the higher number goes first.
  int spare = 0;  // what it reports as expendable
  std::function<void()> on_update;
  probe(std::string n, std::vector<std::string>* l, int8_t followed = 0) : name(std::move(n)), log(l) {
    follow = followed;
  }
  ~probe() override { log->push_back("delete " + name); }
  int expendable() const override { return spare; }
  void aim_camera() override { log->push_back("aim " + name); }
  int update() override {
    log->push_back("update " + name);
    if (on_update) on_update();
    return result;
  }
};

class object_list_test : public ::testing::Test {
 protected:
  std::vector<std::string> log;  // outlives the list, whose objects write to it
  object_list_type list;
  probe* add(const std::string& name, int8_t followed = 0, int spare = 0) {
    auto* p = new probe(name, &log, followed);
    // Set before the probe is handed over, as the list asks for it when it is full.
    p->spare = spare;
    EXPECT_EQ(list.list_add(p), 1);
    return p;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    for (int i = 0; i < list.count; i++) n.push_back(static_cast<probe*>(list.objects[i])->name);
    return n;
  }
};

TEST_F(object_list_test, holds_63_and_deletes_a_64th_at_once) {
  for (int i = 0; i < MAX_OBJECTS; i++) add(std::to_string(i));
  EXPECT_EQ(list.count, 63);
  EXPECT_EQ(list.list_add(new probe("extra", &log)), -1);
  EXPECT_EQ(log, std::vector<std::string>{"delete extra"});
  EXPECT_EQ(list.count, 63);
  // The entry behind the last object stays null even at full size, so the array has at least 64
  // places.
  EXPECT_EQ(list.objects[63], nullptr);

  list.list_remove(5);
  EXPECT_EQ(list.count, 62);
  EXPECT_EQ(names()[5], "6") << "the later ones move down";
  EXPECT_EQ(list.objects[62], nullptr);
  add("again");
  EXPECT_EQ(names().back(), "again") << "the list keeps working";

  log.clear();
  list.list_clear();
  EXPECT_EQ(list.count, 0);
  EXPECT_TRUE(list.empty());
  // The 62 left after the removal plus the one added again.
  EXPECT_EQ(log.size(), 63u);
}

TEST_F(object_list_test, update_all_drops_finished_objects_and_steps_new_ones_in_the_same_pass) {
  add("a");
  add("b")->result = -1;
  // The callback adds to the list in the middle of its pass. The new probe goes to the end, where
  // the same walk still reaches it. The deletions of b and d must not make the walk skip the
  // neighbour that moves into their slot.
  add("c")->on_update = [this] { add("spawned"); };
  add("d")->result = -1;
  list.update_all();
  EXPECT_EQ(log, (std::vector<std::string>{"update a", "update b", "delete b", "update c", "update d", "delete d",
                                           "update spawned"}));
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "c", "spawned"}));
}

TEST_F(object_list_test, pick_camera_takes_the_first_followed_object) {
  add("plain");
  EXPECT_EQ(list.pick_camera(), 0);
  EXPECT_EQ(list.following, 0);
  add("first", 1);
  add("second", 1);
  log.clear();
  EXPECT_EQ(list.pick_camera(), 1);
  // The return value and the following field agree, and the second followed probe is not asked to
  // aim.
  EXPECT_EQ(list.following, 1);
  EXPECT_EQ(log, std::vector<std::string>{"aim first"});
  list.list_clear();
  EXPECT_EQ(list.pick_camera(), 0);
  EXPECT_EQ(list.following, 0);
}
TEST_F(object_list_test, a_full_list_gives_up_smoke_then_pictures_for_what_carries_damage) {
  // Slots 0..3: a followed picture, a picture, followed smoke, smoke.
  add("followed picture", 1, 1);
  add("picture", 0, 1);
  add("followed smoke", 1, 2);
  add("smoke", 0, 2);
  while (list.count < MAX_OBJECTS) add("bomb " + std::to_string(list.count));
  // No slot is free, but four objects can be given up, so there is room for exactly four.
  EXPECT_FALSE(list.has_room(5));
  EXPECT_TRUE(list.has_room(4));
  // Unlike add, this allows a refusal and returns the list's answer.
  auto offer = [&](const std::string& name, int spare) {
    auto* p = new probe(name, &log);
    p->spare = spare;
    return list.list_add(p);
  };
  EXPECT_EQ(offer("more smoke", 2), -1) << "smoke never pushes anything out";
  // Smoke goes before pictures, and within each kind the one the camera does not follow goes
  // first.
  const char* order[] = {"smoke", "followed smoke", "picture", "followed picture"};
  for (int k = 0; k < 4; k++) {
    log.clear();
    ASSERT_EQ(offer("carrier " + std::to_string(k), 0), 1);
    EXPECT_EQ(log, std::vector<std::string>{std::string("delete ") + order[k]});
    EXPECT_EQ(list.count, MAX_OBJECTS);
  }
  EXPECT_EQ(names()[3], "carrier 0") << "in the slot it freed, so the walk's indexes hold";
  EXPECT_FALSE(list.has_room(1));
  log.clear();
  EXPECT_EQ(offer("one too many", 0), -1);
  EXPECT_EQ(log, std::vector<std::string>{"delete one too many"});
}

TEST_F(object_list_test, the_object_being_updated_is_never_given_up) {
  // As unfollowed smoke it would be the first to go, and it is the only candidate here. Deleting
  // it would destroy an object whose own update is still running.
  probe* spawner = add("spawner", 0, 2);
  while (list.count < MAX_OBJECTS) add("bomb " + std::to_string(list.count));
  // Starts as true, so the test also fails if the callback never ran.
  bool took = true;
  spawner->on_update = [&] { took = list.list_add(new probe("carrier", &log)) == 1; };
  list.update_all();
  EXPECT_FALSE(took);
  EXPECT_EQ(names()[0], "spawner");
}
}  // namespace

