// The yscale command and the rescale of the
// model tables.
#include <string>

#include <gtest/gtest.h>

#include "asset_test_util.h"
#include "assets/models.h"
#include "render/view.h"
#include "support/model_fixtures.h"

namespace {
using tf_test::console_capture;

// The model tables and `yscale` are globals that outlive a test, so each test fills every table
// slot with a known model and empties it again afterwards.
class yscale_test : public ::testing::Test {
 protected:
  void SetUp() override {
    yscale = INITIAL_YSCALE;
    const std::string ply = tf_test::STAND_IN_PLY;  // a point at y 1.5, height 1.5
    const std::string wrp = tf_test::STAND_IN_WRP;  // a point at y 1
    for (object_type& o : object_table)
      ASSERT_EQ(load_ply_data(&o, "t.ply", reinterpret_cast<const uint8_t*>(ply.data()), ply.size()), 1);
    for (wire_object_type& w : wire_object_table)
      ASSERT_EQ(load_wrp_data(&w, "t.wrp", reinterpret_cast<const uint8_t*>(wrp.data()), wrp.size()), 1);
    // The command is registered on this test's own console, so `exec` on `con` can find it.
    register_cmd(&con, yscale_cmd, "yscale");
  }
  void TearDown() override {
    for (object_type& o : object_table) o.release();
    for (wire_object_type& w : wire_object_table) w.release();
    yscale = INITIAL_YSCALE;
  }
  // Checks every slot of both tables, so a rescale that skips an entry fails. Point and height
  // share one expected value because the checked point is the highest of its model; the two must
  // scale together.
  void expect_models(fixed ply_y, fixed wrp_y, const char* when) {
    for (const object_type& o : object_table) {
      EXPECT_EQ(o.points[2].y, ply_y) << when;
      EXPECT_EQ(o.height, ply_y) << when;
    }
    for (const wire_object_type& w : wire_object_table) {
      EXPECT_EQ(w.points[1].y, wrp_y) << when;
      EXPECT_EQ(w.height, wrp_y) << when;
    }
  }
  console_type con;
};

TEST_F(yscale_test, refusals_change_nothing) {
  struct refusal {
    const char* line;
    const char* message;
  } cases[] = {
      {"yscale", "\tUsage: yscale [new scale]"},
      {"yscale 0", "\tYSCALE factor must be >0"},
      {"yscale -3", "\tYSCALE factor must be >0"},
      {"yscale abc", "\tYSCALE factor must be >0"},  // no digits reads 0
  };
  for (const refusal& c : cases) {
    console_capture cap(con);
    // `exec` returns 1 for a refused argument too, so the refusal shows only in the message and in
    // the unchanged scale and models.
    EXPECT_EQ(exec(&con, c.line), 1) << c.line;
    std::vector<std::string> prints = cap.prints();
    ASSERT_EQ(prints.size(), 2u) << c.line;  // the executed line, then the message
    EXPECT_EQ(prints[1], c.message);
    EXPECT_EQ(cap.highlighted(), std::string(c.message).substr(1)) << "highlighted";
    EXPECT_EQ(yscale, 15);
    expect_models(98304, 65536, c.line);
  }
}

TEST_F(yscale_test, five_rescales_every_model_and_five_again_changes_nothing) {
  {
    // The capture sits in its own block so that it ends before the second `yscale 5` runs.
    console_capture cap(con);
    EXPECT_EQ(exec(&con, "yscale 5"), 1);
    EXPECT_EQ(cap.prints(), (std::vector<std::string>{"yscale 5", "\tNew YSCALE set"}));
    EXPECT_EQ(cap.highlighted(), "") << "not highlighted";
  }
  EXPECT_EQ(yscale, 5);
  expect_models(32768, 21845, "after 15 -> 5");  // trunc(5 * 98304 / 15), trunc(5 * 65536 / 15)
  // The ratio is now 5 / 5. A handler that still divided by the initial 15 would shrink the models
  // a second time.
  EXPECT_EQ(exec(&con, "yscale 5"), 1);
  EXPECT_EQ(yscale, 5);
  expect_models(32768, 21845, "after 5 -> 5");
  EXPECT_EQ(object_table[OBJ_TREE].points[1].x, 65536) << "only y changes";
}

// Rescaling works on the current y values, so truncation is lasting: 32768 * 3 gives 98304 back
// exactly, but 21845 * 3 gives 65535, one short of the original 65536.
TEST_F(yscale_test, the_scale_goes_up_and_back_down_with_truncation) {
  EXPECT_EQ(exec(&con, "yscale 5"), 1);
  EXPECT_EQ(exec(&con, "yscale 15"), 1);
  expect_models(98304, 65535, "5 -> 15");  // 21845 * 3 loses the truncated part
  EXPECT_EQ(exec(&con, "yscale 7x"), 1);  // leading digits
  EXPECT_EQ(yscale, 7);
}

}  // namespace
