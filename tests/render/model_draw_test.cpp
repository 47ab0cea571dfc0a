// Model placement, projection and drawing, and a picture of textured models
// drawn through the whole pipeline.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assets/models.h"
#include "assets/pcx.h"
#include "render/camera.h"
#include "render/model_draw.h"
#include "render/raster.h"
#include "render/view.h"
#include "render_fixture.h"
#include "shell/settings.h"
#include "support/run_game.h"

namespace {

constexpr fixed ONE = FIXED_ONE;
constexpr float PI = 3.14159265358979f;
using tf_test::BACKGROUND;

void load_text(object_type* model, const std::string& text) {
  ASSERT_EQ(load_ply_data(model, "test.ply", reinterpret_cast<const uint8_t*>(text.data()), text.size()), 1);
}
void load_text(wire_object_type* model, const std::string& text) {
  ASSERT_EQ(load_wrp_data(model, "test.wrp", reinterpret_cast<const uint8_t*>(text.data()), text.size()), 1);
}

// The camera takes world offsets straight to camera space (right = dx,
// up = dy in height steps, depth = dz) from an eye 100 cells back, so that
// the points' working fields show their placement.
class model_draw_test : public tf_test::render_fixture {
 protected:
  void SetUp() override {
    render_fixture::SetUp();
    saved_camera = active_camera;
    saved_yscale = yscale;
    saved_wire = settings.wire_frame;
    active_camera = &cam;
    yscale = 5;
    settings.wire_frame = -1;
    cam.m[3] = ONE;
    cam.m[7] = ONE;
    cam.m[2] = ONE;
    cam.eye_z = -100 * ONE;
    for (int i = 0; i < TEXTURE_BYTES; ++i) texture[i] = static_cast<uint8_t>(1 + (i / TILE_SIZE) * 10 + i % 7);
    // Three points: (1, 0, 0), (0, 1.5, 0), (0, 0, 2); one triangle on tile 4.
    load_text(&model, "Poly \"m\" 0,0, 0,\n3, 1,0,0, 0,1.5,0, 0,0,2,\n1, 0,1,1, 1,126,1, 2,1,126, 4,\n");
  }
  void TearDown() override {
    active_camera = saved_camera;
    yscale = saved_yscale;
    settings.wire_frame = saved_wire;
    corner_height_byte = nullptr;
    render_fixture::TearDown();
  }
  // World offset of point i from the eye after the draw.
  fixed tx(int i) const { return model.points[i].tx; }
  fixed ty(int i) const { return model.points[i].ty; }
  fixed tz(int i) const { return model.points[i].tz - 100 * ONE; }

  void draw(float pitch, float yaw, float roll, fixed ox = 0, fixed oy = 0, fixed oz = 0, float sx = 1,
            float sy = 1, float sz = 1) {
    draw_object(&model, 0, 0, 0, pitch, yaw, roll, sx, sy, sz, ox, oy, oz);
  }

  camera_type cam;
  object_type model;
  camera_type* saved_camera = nullptr;
  int32_t saved_yscale = 0;
  int8_t saved_wire = 0;
};

TEST_F(model_draw_test, unturned_model_stands_at_its_position) {
  draw_object(&model, 7 * ONE, 3 * ONE, -2 * ONE, 0, 0, 0, 1, 1, 1, 0, 0, 0);
  const fixed px[] = {ONE, 0, 0}, py[] = {0, 3 * ONE / 2, 0}, pz[] = {0, 0, 2 * ONE};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tx(i), 7 * ONE + px[i]) << i;
    EXPECT_EQ(ty(i), 3 * ONE + py[i]) << i;
    EXPECT_EQ(tz(i), -2 * ONE + pz[i]) << i;
    EXPECT_EQ(model.points[i].visible, 1);
  }
  // The screen position is the projection of the camera-space point.
  EXPECT_EQ(model.points[0].sx, screen_x_of(model.points[0].tx, model.points[0].tz));
}

TEST_F(model_draw_test, yaw_alone_turns_in_the_ground_plane_as_the_full_rotation_does) {
  draw(0, PI / 2, 0);
  EXPECT_NEAR(tx(0), 0, 2);
  EXPECT_NEAR(tz(0), -ONE, 2);
  EXPECT_EQ(ty(1), 3 * ONE / 2);  // heights are not taken through cells
  // Angles' cosines and sines are kept: many more angles than places to
  // keep them, asked for twice in different orders.
  std::vector<float> yaws = {0.4f, -2.2f, 3.0f};
  for (int k = 1; k < 1500; ++k) yaws.push_back(static_cast<float>(k * 64.0 * 3.14159256 / 90.0 / (k % 3 + 1)));
  for (int pass = 0; pass < 2; ++pass) {
    for (float yaw : yaws) {
      draw(0, yaw, 0);
      for (int i = 0; i < 3; ++i) {
        fixed x = model.points[i].x, y = 0, z = model.points[i].z;
        rotate_vector(x, y, z, 0, yaw, 0);
        ASSERT_EQ(tx(i), x) << yaw << " " << i;
        ASSERT_EQ(tz(i), z) << yaw << " " << i;
      }
    }
    std::reverse(yaws.begin(), yaws.end());
  }
}

// Pitch or roll turns the point and its offset through the full rotation,
// the height in cells on the way, to the unit: points off the cell grid,
// with and without an offset, the same as the rotation of the vector.
TEST_F(model_draw_test, full_rotation_places_to_the_unit) {
  object_type odd;
  load_text(&odd, "Poly \"o\" 0,0, 0,\n3, 0.37,7.3,-1.9, -2.61,-13.9,0.55, 1.234,0.001,2.2,\n0,\n");
  struct turn_case {
    float pitch, yaw, roll;
    fixed ox, oy, oz;
  } cases[] = {{0.3f, 0.5f, 0.7f, 0, 0, 0}, {-1.2f, 0, 0, 12345, -54321, 777}, {0, 2.5f, -0.4f, -ONE / 3, ONE, 3 * ONE}};
  for (const turn_case& c : cases) {
    draw_object(&odd, 0, 0, 0, c.pitch, c.yaw, c.roll, 1, 1, 1, c.ox, c.oy, c.oz);
    for (int i = 0; i < 3; ++i) {
      fixed x = odd.points[i].x + c.ox, y = odd.points[i].y / 5 + c.oy, z = odd.points[i].z + c.oz;
      rotate_vector(x, y, z, c.pitch, c.yaw, c.roll);
      EXPECT_EQ(odd.points[i].tx, x) << c.pitch << " " << i;
      EXPECT_EQ(odd.points[i].ty, y * 5) << c.pitch << " " << i;
      EXPECT_EQ(odd.points[i].tz - 100 * ONE, z) << c.pitch << " " << i;
    }
  }
}

TEST_F(model_draw_test, offset_y_of_one_cell_lifts_by_yscale_height_steps) {
  for (float yaw : {0.0f, 1.1f}) {
    draw(0, yaw, 0);
    const fixed low = ty(1);
    draw(0, yaw, 0, 0, ONE, 0);
    EXPECT_EQ(ty(1) - low, 5 * ONE) << yaw;
  }
  // Turned through the full rotation the heights go through cells and back.
  draw(0, 0, 1e-6f, 0, ONE, 0);
  EXPECT_NEAR(ty(0), 5 * ONE, 5);
  EXPECT_NEAR(ty(1), 5 * ONE + 3 * ONE / 2, 5);
}

TEST_F(model_draw_test, scale_stretches_along_world_axes_after_the_rotation) {
  // Roll a quarter turn takes the point (1, 0, 0) one cell up: 5 height steps.
  draw(0, 0, PI / 2);
  EXPECT_NEAR(ty(0), 5 * ONE, 5);
  draw(0, 0, PI / 2, 0, 0, 0, 5, 4, 5);
  EXPECT_NEAR(ty(0), 20 * ONE, 20);
  EXPECT_NEAR(tx(0), 0, 5);
  // A scale of exactly 1 leaves the placement as it is.
  draw(0.3f, 0.2f, 0.1f);
  const fixed before[] = {tx(2), ty(2), tz(2)};
  draw(0.3f, 0.2f, 0.1f, 0, 0, 0, 1, 1, 1);
  EXPECT_EQ(tx(2), before[0]);
  EXPECT_EQ(ty(2), before[1]);
  EXPECT_EQ(tz(2), before[2]);
}

TEST_F(model_draw_test, two_rotations_first_about_the_model_then_the_main_one) {
  // Main angles zero: turned by the first rotation and moved by both offsets.
  draw_object_ex(&model, 0, 0, 0, 0, 0, 0, 1, 1, 1, ONE, ONE, 0, 0, PI / 2, 0, 0, ONE, 2 * ONE);
  EXPECT_NEAR(tx(0), ONE, 2);
  EXPECT_EQ(ty(0), 10 * ONE);  // (1 + 1) cells
  EXPECT_NEAR(tz(0), ONE, 2);

  // A barrel: elevation about the side axis first, then the hull's turn.
  const float elevation = 0.3f, heading = 1.0f;
  const fixed up = 166024;  // 2.5333 cells
  draw_object_ex(&model, 0, 0, 0, 0, heading, 0, 1, 1, 1, 0, up, 0, 0, 0, elevation, 0, 0, 0);
  const double c = std::cos(elevation), s = std::sin(elevation);
  const double x1 = c, y1 = s + up / 65536.0;  // (1, 0, 0) raised, then lifted
  const double ch = std::cos(heading), sh = std::sin(heading);
  EXPECT_NEAR(tx(0) / 65536.0, x1 * ch, 1e-3);
  EXPECT_NEAR(ty(0) / 65536.0, y1 * 5, 1e-3);
  EXPECT_NEAR(tz(0) / 65536.0, -x1 * sh, 1e-3);

  // The wire form places its points the same way, with no post offset.
  wire_object_type wire;
  load_text(&wire, "Wire 0,0,0,\n3, 1,0,0, 0,1.5,0, 0,0,2,\n1, 0,1,\n");
  draw_wire_object_ex(&wire, ONE, 2, 3, 0.2f, 0.5f, 0.1f, 2, 1, 1, ONE, ONE, 0, 0.3f, 0.6f, 0.9f);
  draw_object_ex(&model, ONE, 2, 3, 0.2f, 0.5f, 0.1f, 2, 1, 1, ONE, ONE, 0, 0.3f, 0.6f, 0.9f, 0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(wire.points[i].tx, model.points[i].tx) << i;
    EXPECT_EQ(wire.points[i].ty, model.points[i].ty) << i;
    EXPECT_EQ(wire.points[i].tz, model.points[i].tz) << i;
  }
}

TEST_F(model_draw_test, height_minus_one_stands_on_the_map_corner) {
  corner_height_byte = [](int32_t column, int32_t row) { return static_cast<uint8_t>(column * 10 + row); };
  draw_object(&model, 3 * ONE + ONE / 2, -1, 4 * ONE + ONE / 4, 0, 0, 0, 1, 1, 1, 0, 0, 0);
  EXPECT_EQ(ty(0), 34 * ONE);
  EXPECT_EQ(ty(1), 34 * ONE + 3 * ONE / 2);
}

TEST_F(model_draw_test, a_corner_nearer_than_one_cell_removes_the_triangle) {
  object_type quad;
  // A square 4 cells across facing the eye.
  load_text(&quad, "Poly \"q\" 0,0, 0,\n4, -2,-30,0, 2,-30,0, 2,30,0, -2,30,0,\n"
                   "2, 0,1,1, 1,126,1, 2,126,126, 4, 1,126,1, 2,126,126, 3,1,126, 4,\n");
  draw_object(&quad, 0, 0, -90 * ONE, 0, 0, 0, 1, 1, 1, 0, 0, 0);
  EXPECT_FALSE(drawn().empty());
  clear();
  // Corner 0 at depth 0.5: the first triangle goes whole, the second stays.
  draw_object(&quad, 0, 0, -90 * ONE, 0, 0, 0, 1, 1, 1, 0, 0, 0);
  const auto both = drawn();
  clear();
  quad.points[0].z = -95 * ONE / 10;
  draw_object(&quad, 0, 0, -90 * ONE, 0, 0, 0, 1, 1, 1, 0, 0, 0);
  EXPECT_EQ(quad.points[0].visible, 0);
  EXPECT_EQ(quad.triangles[0].visible, 0);
  EXPECT_EQ(quad.triangles[1].visible, 1);
  EXPECT_LT(drawn().size(), both.size());
  EXPECT_FALSE(drawn().empty());
}

// The quad reaches past the screen's top and bottom (its points beyond two
// different edges, the picture between them); moved aside until every point
// lies beyond the left or the right edge it draws nothing, and then none of
// its triangles counts as visible. The wire line lies across the middle.
TEST_F(model_draw_test, a_model_beyond_one_screen_edge_draws_nothing) {
  object_type quad;
  load_text(&quad, "Poly \"q\" 0,0, 0,\n4, -2,-30,0, 2,-30,0, 2,30,0, -2,30,0,\n"
                   "2, 0,1,1, 1,126,1, 2,126,126, 4, 1,126,1, 2,126,126, 3,1,126, 4,\n");
  wire_object_type wire;
  load_text(&wire, "Wire 10,20,30,\n2, -2,0,0, 2,0,0,\n1, 0,1,\n");
  struct place_case {
    double x;
    bool shown;
  } cases[] = {{0, true}, {-6, true}, {-7.5, false}, {-20, false}, {20, false}, {4, true}};
  for (const place_case& c : cases) {
    for (int8_t wire_frame : {int8_t{-1}, int8_t{1}}) {
      settings.wire_frame = wire_frame;
      clear();
      draw_object(&quad, static_cast<fixed>(c.x * ONE), 0, -90 * ONE, 0, 0, 0, 1, 1, 1, 0, 0, 0);
      EXPECT_EQ(!drawn().empty(), c.shown) << c.x << " " << int{wire_frame};
      EXPECT_EQ(quad.triangles[0].visible + quad.triangles[1].visible, c.shown ? 2 : 0) << c.x;
    }
    clear();
    wire.colour_matched = 0;
    draw_wire_object(&wire, static_cast<fixed>(c.x * ONE), 0, -90 * ONE, 0, 0, 0, 1, 1, 1, 0, 0, 0);
    EXPECT_EQ(!drawn().empty(), c.shown) << c.x << " wire";
    EXPECT_EQ(wire.colour_matched, 1);
  }
}

// Models that cannot show are left out before their points are projected.
// Each model's twin has one more point 3000 cells out in every direction,
// used by no triangle, and is never left out that way; both must draw the
// same pixels and depths at every placement around the screen's edges and
// the near limit, turned, scaled and offset. Three shapes on the same
// twelve triangles: a box standing on its origin, a long flat one beside
// its origin reaching below it (its box is much tighter than its cylinder),
// and a tall one narrowing to the top; seen by a camera along the axes
// and by one turned about all three.
TEST_F(model_draw_test, leaving_out_unseen_models_changes_no_pixel) {
  const std::string triangles =
      "\n12,0,1,1,2,126,126,1,126,1,6, 0,1,1,3,1,126,2,126,126,6, 4,1,1,5,126,1,6,126,126,6,"
      "4,1,1,6,126,126,7,1,126,6, 0,1,1,1,126,1,5,126,126,6, 0,1,1,5,126,126,4,1,126,6,"
      "1,1,1,2,126,1,6,126,126,6, 1,1,1,6,126,126,5,1,126,6, 2,1,1,3,126,1,7,126,126,6,"
      "2,1,1,7,126,126,6,1,126,6, 3,1,1,0,126,1,4,126,126,6, 3,1,1,4,126,126,7,1,126,6,\n";
  const char* const shapes[] = {
      "-1,0,-1, 1,0,-1, 1,0,1, -1,0,1, -1,10,-1, 1,10,-1, 1,10,1, -1,10,1,",
      "2,-3,-0.4, 9,-3,-0.4, 9,-3,0.7, 2,-3,0.7, 2,4,-0.4, 9,4,-0.4, 9,4,0.7, 2,4,0.7,",
      "-1.5,0,-1.5, 1.5,0,-1.5, 1.5,0,1.5, -1.5,0,1.5, -0.2,30,-0.2, 0.2,30,-0.2, 0.2,30,0.2, -0.2,30,0.2,"};
  camera_type turned = cam;
  turned.yaw = 0.9f;
  turned.pitch = -0.45f;
  turned.roll = 0.12f;
  turned.update_camera_matrix();
  turned.eye_x = 7 * ONE;
  turned.eye_y = 40 * ONE;
  for (int shape = 0; shape < 3; ++shape)
    for (camera_type* view : {&cam, &turned}) {
      active_camera = view;
      object_type small, big;
      load_text(&small, std::string("Poly \"s\" 0,0, 0,\n8, ") + shapes[shape] + triangles);
      load_text(&big, std::string("Poly \"w\" 0,0, 0,\n9, ") + shapes[shape] + " 3000,3000,3000," + triangles);
      ASSERT_EQ(big.npoints, 9);
      ASSERT_TRUE(big.points[8].x == 3000 * ONE && big.points[8].z == 3000 * ONE);
      // A camera-space offset (right, up, depth) as world coordinates: the
      // camera's rows (of dz, dx, dy) inverted.
      const auto world = [&](double right, double up, double depth, fixed& px, fixed& py, fixed& pz) {
        const auto m = [&](int row, int col) { return view->m[row + 3 * col] / 65536.0; };
        const auto det3 = [&](int c0, int c1, int c2, const double* v) {
          const auto e = [&](int row, int col) { return col == 3 ? v[row] : m(row, col); };
          return e(0, c0) * (e(1, c1) * e(2, c2) - e(2, c1) * e(1, c2)) -
                 e(0, c1) * (e(1, c0) * e(2, c2) - e(2, c0) * e(1, c2)) +
                 e(0, c2) * (e(1, c0) * e(2, c1) - e(2, c0) * e(1, c1));
        };
        const double c[3] = {right, up, depth}, det = det3(0, 1, 2, c);
        pz = static_cast<fixed>(det3(3, 1, 2, c) / det * ONE) + view->eye_z;
        px = static_cast<fixed>(det3(0, 3, 2, c) / det * ONE) + view->eye_x;
        py = static_cast<fixed>(det3(0, 1, 3, c) / det * ONE) + view->eye_y;
      };
      std::mt19937 rng(8 + shape);
      const auto r = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
      int shown = 0, hidden = 0, culled = 0;
      // The last 1500 close to the eye (0.6 to 10 cells), where a bound too
      // short by a fraction of a cell leaves many pixels out; half of them
      // turned by yaw alone, whose bound is a cylinder and then a box.
      for (int i = 0; i < 4500; ++i) {
        const double depth = i >= 3000 ? r(0.6, 10) : i % 3 == 0 ? r(97, 104) : r(95, 160);
        // Close ones mostly straddle the left or right edge, within 2 cells.
        const double half_width = depth * 0.5;
        const double x = i >= 3000 && i % 5 ? (i % 4 < 2 ? -1 : 1) * (half_width + r(-2, 2)) : r(-1.2, 1.2) * half_width;
        // Up is in height steps for the camera along the axes, in cells for
        // the turned one (the screen's top and bottom at 0.31 depth).
        const double y = r(-1.2, 1.2) * depth * (view == &cam ? 0.32 * 5 : 0.5);
        const float a = i % 4 == 0 ? 0.0f : static_cast<float>(r(-3, 3));
        const float b = static_cast<float>(r(-3, 3)), c = i % 4 == 1 ? 0.0f : static_cast<float>(r(-3, 3));
        const float s = i % 5 == 0 ? static_cast<float>(r(0.3, 3)) : 1.0f;
        const fixed ox = i % 6 == 0 ? static_cast<fixed>(r(-3, 3) * ONE) : 0;
        fixed px, py, pz;
        world(x, y, depth, px, py, pz);
        // The three forms, and each with the reach found beforehand.
        const auto draw = [&](object_type* m) {
          if (i % 6 == 3 || (i >= 3000 && i % 2))
            draw_object_turned(m, px, py, pz, b, model_turned_reach(m));
          else if (i % 6 == 5)
            draw_object(m, px, py, pz, a, b, c, s, 1, s, ox, ox, 0, model_reach(m));
          else if (i % 6 == 4)
            draw_object_ex(m, px, py, pz, a, b, c, 1, s, 1, 0, ox, ox, c, a, b, ox, 0, ox, model_reach(m));
          else if (i % 2)
            draw_object(m, px, py, pz, a, b, c, s, 1, s, ox, ox, 0);
          else
            draw_object_ex(m, px, py, pz, a, b, c, 1, s, 1, 0, ox, ox, c, a, b, ox, 0, ox);
        };
        clear();
        draw(&small);
        culled += small.flags_clear;
        const std::vector<uint8_t> p1 = pixels;
        const std::vector<uint32_t> d1 = depths;
        clear();
        draw(&big);
        ASSERT_TRUE(p1 == pixels && d1 == depths)
            << "shape " << shape << " camera " << (view == &turned) << " placement " << i << " at " << x << ", " << y
            << ", " << depth;
        (untouched() ? hidden : shown)++;
      }
      // The sweep reaches both sides of every edge, and the cull leaves
      // many placements out.
      EXPECT_GT(shown, 300) << shape;
      EXPECT_GT(hidden, 300) << shape;
      EXPECT_GT(culled, 200) << shape;
    }
}

// The textured draw makes the rasteriser's rejections before the back-face
// test and hands the rest to the entry that does not test again. The wire
// form keeps the plain order, so its flags say which triangles the plain
// draw hands on; drawing just those through the testing entry must give
// the same pixels and depths. Points on a coarse grid give many triangles
// on one row or one column; placements straddle every edge and the near
// limit. A triangle the textured draw leaves out that the wire one keeps
// draws nothing.
TEST_F(model_draw_test, rejecting_before_the_back_face_test_changes_no_pixel) {
  struct restore_plain {
    ~restore_plain() { use_plain_model_triangles(false); }
  } restore;
  // Both loops: the plain one, and the one that tests back faces two at a
  // time (where the CPU has it), which takes runs of 128 triangles.
  for (const bool plain_loop : {true, false}) {
    use_plain_model_triangles(plain_loop);
    std::mt19937 rng(23);
    const auto r = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int beyond_edge = 0, in_line = 0, drawn_triangles = 0;
    for (int i = 0; i < 600; ++i) {
      const int ntris = i % 7 == 0 ? 301 : 23 + i % 2, npoints = ntris > 100 ? 160 : 10;
      std::string text = "Poly \"r\" 0,0, " + std::to_string(pick(2)) + ",\n" + std::to_string(npoints) + ",";
      const double grain = i % 2 ? 0.5 : 0.05, size = i % 3 == 2 ? 0.1 : 1.0;
      for (int k = 0; k < npoints; ++k)
        for (double v : {r(-3, 3) * size, r(-15, 15) * size, r(-3, 3) * size}) text += " " + std::to_string(std::round(v / grain) * grain) + ",";
      text += "\n" + std::to_string(ntris) + ",";
      for (int t = 0; t < ntris; ++t) {
        for (int c = 0; c < 3; ++c) text += " " + std::to_string(pick(npoints)) + "," + std::to_string(1 + pick(126)) + "," + std::to_string(1 + pick(126)) + ",";
        text += " " + std::to_string(pick(15)) + ",";
      }
      object_type m;
      load_text(&m, text + "\n");
      const double depth = i % 4 == 0 ? r(-4, 6) : r(-4, 80);
      const fixed px = static_cast<fixed>(r(-0.6, 0.6) * (depth + 100) * ONE);
      const fixed py = static_cast<fixed>(r(-0.4, 0.4) * (depth + 100) * 5 * ONE);
      const fixed pz = static_cast<fixed>(depth * ONE);
      const float yaw = static_cast<float>(r(-3, 3)), pitch = i % 3 ? 0.0f : static_cast<float>(r(-1, 1));
      const auto place = [&] { draw_object(&m, px, py, pz, pitch, yaw, 0, 1, 1, 1, 0, 0, 0); };

      settings.wire_frame = 1;
      place();
      std::vector<uint8_t> plain(static_cast<size_t>(ntris));
      // Nothing drawn when no visible point is on screen side of every edge.
      uint8_t beyond = 0xF;
      for (int k = 0; k < npoints; ++k)
        if (m.points[k].visible) beyond &= m.points[k].edges;
      for (int t = 0; t < ntris; ++t) {
        plain[t] = m.triangles[t].visible;
        if (beyond) {
          ASSERT_EQ(plain[t], 0) << i << " " << t;
          continue;
        }
        // The back-face test against its sums widened, then wrapped.
        const triangle_type& tri = m.triangles[t];
        const point_type &a = *tri.p[0], &b = *tri.p[1], &c = *tri.p[2];
        const auto w = [](int64_t v) { return static_cast<fixed>(static_cast<uint32_t>(v)); };
        const fixed fi = w(int64_t{fixmul(a.ty, b.tx)} - fixmul(a.tx, b.ty));
        const fixed fj = w(int64_t{fixmul(a.tx, b.tz)} - fixmul(b.tx, a.tz));
        const fixed fl = w(int64_t{fixmul(b.ty, a.tz)} - fixmul(a.ty, b.tz));
        const fixed f = w(int64_t{fixmul(c.tz, fi)} + fixmul(c.ty, fj) + fixmul(c.tx, fl));
        ASSERT_EQ(plain[t], a.visible && b.visible && c.visible && !(tri.backface == 1 && f < 0)) << i << " " << t;
      }
      settings.wire_frame = -1;
      clear();
      for (int t = 0; t < ntris; ++t) {
        const triangle_type& tri = m.triangles[t];
        if (!plain[t]) continue;
        const point_type &a = *tri.p[0], &b = *tri.p[1], &c = *tri.p[2];
        draw_textured_triangle({a.sx, a.sy, a.tz, tri.u[0], tri.v[0]}, {b.sx, b.sy, b.tz, tri.u[1], tri.v[1]},
                               {c.sx, c.sy, c.tz, tri.u[2], tri.v[2]}, texture_buffer + tri.tile * TILE_SIZE);
      }
      const std::vector<uint8_t> p1 = pixels;
      const std::vector<uint32_t> d1 = depths;
      clear();
      place();
      ASSERT_TRUE(p1 == pixels && d1 == depths) << "placement " << i;
      for (int t = 0; t < ntris; ++t) {
        const triangle_type& tri = m.triangles[t];
        ASSERT_LE(tri.visible, plain[t]) << i << " " << t;
        drawn_triangles += tri.visible;
        if (tri.visible == plain[t]) continue;
        const point_type &a = *tri.p[0], &b = *tri.p[1], &c = *tri.p[2];
        if ((a.sy == b.sy && b.sy == c.sy) || (a.sx == b.sx && b.sx == c.sx))
          ++in_line;
        else
          ++beyond_edge;
        clear();
        draw_textured_triangle({a.sx, a.sy, a.tz, tri.u[0], tri.v[0]}, {b.sx, b.sy, b.tz, tri.u[1], tri.v[1]},
                               {c.sx, c.sy, c.tz, tri.u[2], tri.v[2]}, texture_buffer + tri.tile * TILE_SIZE);
        ASSERT_TRUE(untouched()) << i << " " << t;
      }
    }
    EXPECT_GT(beyond_edge, 150);  // both kinds of rejection are reached
    EXPECT_GT(in_line, 150);
    EXPECT_GT(drawn_triangles, 1000);
  }
}

// A culled model has every flag 0, whatever its last draw left, and keeps
// them so while it stays culled; a draw in view sets them again.
TEST_F(model_draw_test, a_culled_model_has_no_visible_flag_after_any_earlier_draw) {
  const auto all_clear = [&] {
    for (int i = 0; i < model.npoints; ++i)
      if (model.points[i].visible) return false;
    return model.triangles[0].visible == 0;
  };
  const auto in_view = [&] { draw_object(&model, 0, 0, -90 * ONE, 0, 0, 0, 1, 1, 1, 0, 0, 0); };
  const auto beside = [&] { draw_object(&model, -30 * ONE, 0, -90 * ONE, 0, 0, 0, 1, 1, 1, 0, 0, 0); };
  const auto behind = [&] { draw_object(&model, 0, 0, -150 * ONE, 0, 0, 0, 1, 1, 1, 0, 0, 0); };
  // Beside the screen, near enough for its points to be projected first.
  const auto half_out = [&] { draw_object(&model, -13 * ONE / 2, 0, -90 * ONE, 0, 0, 0, 1, 1, 1, 0, 0, 0); };
  in_view();
  ASSERT_FALSE(all_clear());
  for (int far : {0, 1}) {
    const auto cull = [&] { far ? behind() : beside(); };
    in_view();
    cull();
    EXPECT_TRUE(all_clear());
    cull();
    EXPECT_TRUE(all_clear());
    half_out();
    EXPECT_EQ(model.triangles[0].visible, 0);
    EXPECT_EQ(model.points[0].visible, 1);
    cull();
    EXPECT_TRUE(all_clear());
  }
  in_view();
  EXPECT_EQ(model.triangles[0].visible, 1);
}

// The cull keeps the camera's rows while the matrix and yscale stay: after
// a draw with other rows (much shorter, shifted far back, or at yscale 1),
// a quad reaching into the screen past the left or the top edge still shows.
TEST_F(model_draw_test, the_cull_follows_the_camera_and_yscale) {
  object_type quad;
  load_text(&quad, "Poly \"q\" 0,0, 0,\n4, -2,-30,0, 2,-30,0, 2,30,0, -2,30,0,\n"
                   "2, 0,1,1, 1,126,1, 2,126,126, 4, 1,126,1, 2,126,126, 3,1,126, 4,\n");
  camera_type tiny = cam, back = cam;
  tiny.m[3] = tiny.m[7] = tiny.m[2] = 1;
  back.m[11] = 50 * ONE;
  for (int change : {0, 1, 2}) {
    active_camera = &tiny;
    draw_object(&quad, 0, 0, -90 * ONE, 0, 0, 0, 1, 1, 1, 0, 0, 0);
    if (change > 0) {
      active_camera = change == 1 ? &cam : &back;
      yscale = change == 1 ? 1 : 5;
      draw_object(&quad, 0, 0, -90 * ONE, 0, 0, 0, 1, 1, 1, 0, 0, 0);
    }
    active_camera = &cam;
    yscale = 5;
    clear();
    if (change != 1) draw_object(&quad, -6 * ONE, 0, -90 * ONE, 0, 0, 0, 1, 1, 1, 0, 0, 0);
    if (change == 1) draw_object(&quad, 0, 30 * ONE, -90 * ONE, 0, 0, 0, 1, 1, 1, 0, 0, 0);
    EXPECT_FALSE(drawn().empty()) << change;
  }
}

// The reaches bound every point's length, heights in cells (and, for
// draws turned by yaw alone, its distance from the vertical and its
// height), and by little, at the extremes of the coordinates and of
// yscale.
TEST_F(model_draw_test, model_reach_bounds_the_longest_point_closely) {
  const fixed ys[] = {0, 1, 4, 5, 14, 15, 65535, 65536, 1000003, INT32_MAX, INT32_MIN, INT32_MIN + 1, -7, -65536};
  object_type m;
  load_text(&m, "Poly \"p\" 0,0, 0,\n2, 0,0,0, 0,0,0,\n0,\n");
  const int32_t old = yscale;
  for (int32_t k : {1, 2, 3, 5, 7, 15, 64, 1000, 65537, 1 << 30, INT32_MAX - 1, INT32_MAX})
    for (fixed y : ys)
      for (fixed x : {0, -3, INT32_MIN, INT32_MAX}) {
        m.points[0] = point_type{};
        m.points[0].x = x;
        m.points[0].y = y;
        m.points[0].z = 12345;
        // A shorter second point changes nothing.
        m.points[1] = point_type{};
        m.points[1].x = x / 2;
        m.points[1].z = -12345;
        yscale = k;
        const long double h = static_cast<long double>(y) / k;
        const long double length =
            std::sqrt(static_cast<long double>(x) * x + h * h + 12345.0L * 12345.0L);
        const int64_t reach = model_reach(&m);
        EXPECT_GE(static_cast<long double>(reach), length) << k << " " << y << " " << x;
        EXPECT_LE(static_cast<long double>(reach), length + 3) << k << " " << y << " " << x;
        // The bound for draws turned by yaw alone: from the vertical, and up or down.
        const turned_reach turned = model_turned_reach(&m);
        const long double across = std::sqrt(static_cast<long double>(x) * x + 12345.0L * 12345.0L);
        EXPECT_GE(static_cast<long double>(turned.across), across) << k << " " << y << " " << x;
        EXPECT_LE(static_cast<long double>(turned.across), across + 3) << k << " " << y << " " << x;
        EXPECT_GE(static_cast<long double>(turned.height), std::abs(h)) << k << " " << y << " " << x;
        EXPECT_LE(static_cast<long double>(turned.height), std::abs(h) + 3) << k << " " << y << " " << x;
      }
  yscale = old;
}

// The AVX2 reaches take four points a step, the last step overlapping the
// one before: the same bounds and box as the plain loops for every count,
// with the longest point anywhere and coordinates at the extremes.
TEST_F(model_draw_test, both_builds_find_the_same_reaches) {
  if (!avx2_model_triangles_available()) GTEST_SKIP() << "no AVX2";
  std::mt19937 rng(41);
  const fixed extremes[] = {0, 1, -1, INT32_MAX, INT32_MIN, INT32_MIN + 1, 65536, -65536};
  const int32_t old = yscale;
  int differing = 0;  // trials where the longest point is not the first
  for (int trial = 0; trial < 3000; ++trial) {
    const int32_t n = 1 + trial % 14;
    object_type m;
    m.points = static_cast<point_type*>(std::calloc(static_cast<size_t>(n), sizeof(point_type)));
    m.npoints = n;
    const int32_t ks[] = {1, 5, 7, 0, -3, 1000003, INT32_MAX};
    yscale = ks[trial % 7];
    for (int32_t i = 0; i < n; ++i) {
      point_type& p = m.points[i];
      const auto coordinate = [&] {
        return rng() % 4 == 0 ? extremes[rng() % 8] : static_cast<fixed>(rng() % (1u << (8 + rng() % 24))) - (1 << 7);
      };
      p.x = coordinate();
      p.y = coordinate();
      p.z = coordinate();
    }
    use_plain_model_triangles(true);
    const int64_t plain = model_reach(&m);
    const turned_reach plain_turned = model_turned_reach(&m);
    use_plain_model_triangles(false);
    const int64_t chosen = model_reach(&m);
    const turned_reach chosen_turned = model_turned_reach(&m);
    ASSERT_EQ(plain, chosen) << "trial " << trial << " of " << n << " points";
    ASSERT_EQ(plain_turned.across, chosen_turned.across) << "trial " << trial;
    ASSERT_EQ(plain_turned.height, chosen_turned.height) << "trial " << trial;
    // The box: both builds alike, its centre and sides at the points' extremes.
    const double* const plain_box = &plain_turned.centre_x;
    const double* const chosen_box = &chosen_turned.centre_x;
    for (int f = 0; f < 6; ++f) ASSERT_EQ(plain_box[f], chosen_box[f]) << "trial " << trial << " field " << f;
    fixed low_x = INT32_MAX, high_x = INT32_MIN, low_y = INT32_MAX, high_y = INT32_MIN, low_z = INT32_MAX, high_z = INT32_MIN;
    for (int32_t i = 0; i < n; ++i) {
      low_x = std::min(low_x, m.points[i].x);
      high_x = std::max(high_x, m.points[i].x);
      low_y = std::min(low_y, m.points[i].y);
      high_y = std::max(high_y, m.points[i].y);
      low_z = std::min(low_z, m.points[i].z);
      high_z = std::max(high_z, m.points[i].z);
    }
    ASSERT_EQ((chosen_turned.centre_x - chosen_turned.half_x) * 65536, low_x) << "trial " << trial;
    ASSERT_EQ((chosen_turned.centre_x + chosen_turned.half_x) * 65536, high_x) << "trial " << trial;
    ASSERT_EQ((chosen_turned.centre_z - chosen_turned.half_z) * 65536, low_z) << "trial " << trial;
    ASSERT_EQ((chosen_turned.centre_z + chosen_turned.half_z) * 65536, high_z) << "trial " << trial;
    ASSERT_EQ(chosen_turned.centre_y * 131072, static_cast<double>(low_y) + high_y) << "trial " << trial;
    ASSERT_GE(chosen_turned.half_y * 131072, static_cast<double>(high_y) - low_y) << "trial " << trial;
    m.npoints = 1;
    differing += model_reach(&m) != chosen;
  }
  yscale = old;
  EXPECT_GT(differing, 1000);
}

TEST_F(model_draw_test, back_faces_are_dropped_only_when_the_model_asks) {
  // Corners a, b, c at right, up in camera space: (0, 0), (1, 0), (0, 1).
  const char* front = "Poly \"f\" 0,0, 1,\n3, 0,0,0, 1,0,0, 0,5,0,\n1, 0,1,1, 2,1,126, 1,126,1, 4,\n";
  const char* back = "Poly \"b\" 0,0, 1,\n3, 0,0,0, 1,0,0, 0,5,0,\n1, 0,1,1, 1,126,1, 2,1,126, 4,\n";
  const char* both = "Poly \"n\" 0,0, 0,\n3, 0,0,0, 1,0,0, 0,5,0,\n1, 0,1,1, 1,126,1, 2,1,126, 4,\n";
  struct face_case {
    const char* text;
    bool shown;
  } cases[] = {{front, true}, {back, false}, {both, true}};
  for (const face_case& c : cases) {
    object_type m;
    load_text(&m, c.text);
    clear();
    draw_object(&m, 0, 0, -90 * ONE, 0, 0, 0, 1, 1, 1, 0, 0, 0);
    EXPECT_EQ(!drawn().empty(), c.shown) << c.text;
  }
}

TEST_F(model_draw_test, wire_frame_mode_draws_the_edges_in_colour_100) {
  settings.wire_frame = 1;
  draw_object(&model, 0, 0, -95 * ONE, 0, 0, 0, 1, 1, 1, 0, 0, 0);
  const auto got = drawn();
  ASSERT_FALSE(got.empty());
  for (const auto& p : got) EXPECT_EQ(at(p.first, p.second), WIRE_FRAME_COLOUR);
  EXPECT_TRUE(std::all_of(depths.begin(), depths.end(), [](uint32_t d) { return d == 0xFFFFFFFFu; }));
  // Off again: textured, from tile 4.
  settings.wire_frame = -1;
  clear();
  draw_object(&model, 0, 0, -95 * ONE, 0, 0, 0, 1, 1, 1, 0, 0, 0);
  for (const auto& p : drawn()) EXPECT_EQ((at(p.first, p.second) - 1) / 10, 4);
}

TEST_F(model_draw_test, wire_model_matches_its_colour_once_and_tests_depth) {
  for (int i = 0; i < 256; ++i) write_palette_entry(i, 63, 63, 63);
  write_palette_entry(42, 10, 20, 30);
  write_palette_entry(43, 10, 20, 30);
  wire_object_type wire;
  load_text(&wire, "Wire 10,20,30,\n2, -1,0,0, 1,0,0,\n1, 0,1,\n");
  draw_wire_object(&wire, 0, 0, -90 * ONE, 0, 0, 0, 1, 1, 1, 0, 0, 0);
  EXPECT_EQ(wire.colour_matched, 1);
  EXPECT_EQ(wire.colour, 42);
  const auto got = drawn();
  ASSERT_FALSE(got.empty());
  for (const auto& p : got) {
    EXPECT_EQ(at(p.first, p.second), 42);
    EXPECT_LT(depths[p.second * SCREEN_W + p.first], 0xFFFFFFFFu);
  }
  // Matched once: a new palette does not change it; a nearer surface hides it.
  write_palette_entry(42, 0, 0, 0);
  clear();
  std::fill(depths.begin(), depths.end(), 5u * ONE);
  draw_wire_object(&wire, 0, 0, -90 * ONE, 0, 0, 0, 1, 1, 1, 0, 0, 0);
  EXPECT_EQ(wire.colour, 42);
  EXPECT_TRUE(drawn().empty());
}

// ---------------------------------------------------------------------------
// A picture: a tank assembled from its parts, with trees, rocks and a cow on
// a textured ground, drawn with a real camera. Uses the game's data files
// when they have been built, else models made here.

std::string cube_text(int tile) {
  // A cube one cell across, two cells tall at yscale 15, every face outward.
  std::string t = "Poly \"cube\" 0,0, 1,\n8, -0.5,0,-0.5, 0.5,0,-0.5, 0.5,0,0.5, -0.5,0,0.5,"
                  " -0.5,30,-0.5, 0.5,30,-0.5, 0.5,30,0.5, -0.5,30,0.5,\n12,\n";
  const int faces[6][4] = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
  const std::string tl = std::to_string(tile);
  for (const auto& f : faces) {
    const auto tri = [&](int a, int b, int c, const char* uv) {
      char line[128];
      std::snprintf(line, sizeof line, "%d,%s,%d,%s,%d,%s,%s,\n", f[a], uv, f[b], uv + 6, f[c], uv + 12,
                    tl.c_str());
      t += line;
    };
    // The texel pairs, six characters apart.
    tri(0, 2, 1, "1,1\0\0\0126,126126,1\0");
    tri(0, 3, 2, "1,1\0\0\01,126\0126,126");
  }
  return t;
}

TEST_F(model_draw_test, snapshot_of_textured_models) {
  namespace fs = std::filesystem;
  const fs::path data = TF_DATA_DIR;
  const bool have_data = fs::exists(data / "t-base.ply") && fs::exists(data / "texture2.pcx");
  const char* names[] = {"t-tread.ply", "t-tguard.ply", "t-base.ply", "t-turret.ply", "t-barrel.ply",
                         "tree.ply", "tree2.ply", "rock1.ply", "cow1.ply", "t-mslpod.ply", "missle.ply"};
  enum { TREAD, TGUARD, BASE, TURRET, BARREL, TREE, TREE2, ROCK, COW, MSLPOD, MISSLE, COUNT };
  object_type models[COUNT];
  if (have_data) {
    ASSERT_EQ(read_pcx(texture_buffer, 128, 1920, (data / "texture2.pcx").c_str(), 0, 191, 1), 0);
    for (int i = 0; i < COUNT; ++i) ASSERT_EQ(load_ply(&models[i], (data / names[i]).c_str()), 1) << names[i];
  } else {
    for (int i = 0; i < 256; ++i)
      write_palette_entry(i, static_cast<uint8_t>(i % 64), static_cast<uint8_t>((i * 3) % 64),
                          static_cast<uint8_t>((i * 7) % 64));
    for (int i = 0; i < COUNT; ++i) load_text(&models[i], cube_text(i % 15));
  }
  for (object_type& m : models) rescale_model(&m, 15, 5);

  camera_type view;
  active_camera = &view;
  view.eye_x = 128 * ONE;
  view.eye_z = 128 * ONE;
  view.m[9] = 0;
  view.m[10] = 5 * ONE;
  view.m[11] = -16 * ONE;
  const float heading = 0.5f;
  view.yaw = heading + 2.3f;  // from ahead and to the side of the tank
  view.pitch = 0.25f;
  view.update_camera_matrix();

  // Ground: 2 x 2-cell squares on the grass tile, flat at height 0.
  std::fill(pixels.begin(), pixels.end(), 0);
  for (int gz = -30; gz < 30; gz += 2)
    for (int gx = -30; gx < 30; gx += 2) {
      projected_point p[4];
      const int cx[4] = {gx, gx + 2, gx + 2, gx}, cz[4] = {gz, gz, gz + 2, gz + 2};
      bool all = true;
      for (int k = 0; k < 4; ++k) {
        p[k] = view.project_point((128 + cx[k]) * ONE, 0, (128 + cz[k]) * ONE);
        all = all && p[k].cz > ONE;
      }
      if (!all) continue;
      const auto rv = [&](int k, int u, int v) { return raster_vertex{p[k].sx, p[k].sy, p[k].cz, u, v}; };
      const uint8_t* tile = texture_buffer + TILE_GROUND * TILE_SIZE;
      draw_textured_triangle(rv(0, 1, 1), rv(1, 126, 1), rv(2, 126, 126), tile);
      draw_textured_triangle(rv(0, 1, 1), rv(2, 126, 126), rv(3, 1, 126), tile);
    }

  // The tank at the eye, parts at their offsets (forward, up, side).
  const fixed tx = 128 * ONE, tz = 128 * ONE;
  const float yaw = -heading - 1.57079628f, pitch = 0.05f, roll = -0.04f, elevation = 0.35f;
  const auto part = [&](int m, double fwd, double up, double side) {
    draw_object(&models[m], tx, 0, tz, pitch, yaw, roll, 1, 1, 1, static_cast<fixed>(fwd * ONE),
                static_cast<fixed>(up * ONE), static_cast<fixed>(side * ONE));
  };
  part(TREAD, 0, 0, 2.0);
  part(TREAD, 0, 0, -2.0);
  part(TGUARD, 0, 1.2, 1.85);
  part(TGUARD, 0, 1.2, -1.85);
  part(BASE, 0, 1.2, 0);
  part(TURRET, 0, 2.8, 0);
  draw_object_ex(&models[BARREL], tx, 0, tz, pitch, yaw, roll, 1, 1, 1, 0, 166024, 0, 0, 0, -elevation, 0, 0,
                 0);
  const double missile_y[] = {5, 8, 5, -5, -8, -5}, missile_z[] = {-0.5, 0, 0.5, 0.5, 0, -0.5};
  for (double side : {1.95, -1.95}) {
    draw_object_ex(&models[MSLPOD], tx, 0, tz, pitch, yaw, roll, 1, 1, 1, 0, 3 * ONE,
                   static_cast<fixed>(side * ONE), 0, 0, -elevation, 0, 0, 0);
    for (int i = 0; i < 6; ++i)
      draw_object_ex(&models[MISSLE], tx, 0, tz, pitch, yaw, roll, 1, 1, 1, 0,
                     static_cast<fixed>((3.0 + missile_y[i] / 15) * ONE),
                     static_cast<fixed>((side > 0 ? side + missile_z[i] : side - missile_z[i]) * ONE), 0, 0,
                     -elevation, 0, 0, 0);
  }

  // Scenery beyond the tank as the camera sees it: (across, along) the view.
  const struct {
    int m;
    double across, along;
    float yaw;
  } scenery[] = {{TREE, -9, 14, 0.3f}, {TREE2, 8, 20, 1.0f},  {TREE, 2, 30, 2.0f},  {ROCK, -5, 6, 0.7f},
                 {COW, 7, 5, 2.5f},    {TREE2, 16, 12, 0.1f}, {ROCK, 12, 26, 1.9f}, {TREE, -16, 24, 0.5f},
                 {TREE2, -3, 22, 2.6f}};
  const double fx = -std::sin(view.yaw), fz = std::cos(view.yaw), rx = std::cos(view.yaw), rz = std::sin(view.yaw);
  for (const auto& s : scenery)
    draw_object(&models[s.m], tx + static_cast<fixed>((s.along * fx + s.across * rx) * ONE), 0,
                tz + static_cast<fixed>((s.along * fz + s.across * rz) * ONE), 0, s.yaw, 0, 1, 1, 1, 0, 0, 0);

  int covered = 0;
  bool colours[256] = {};
  for (uint8_t p : pixels) {
    covered += p != 0;
    colours[p] = true;
  }
  EXPECT_GT(covered, SCREEN_BYTES / 3);
  EXPECT_GT(std::count(std::begin(colours), std::end(colours), true), 12);

  const fs::path dir = tf_test::make_temp_dir("render-snapshot");
  const fs::path png = dir / "models.png";
  std::copy(pixels.begin(), pixels.end(), graphics_screen());
  ASSERT_EQ(snapshot_png(png.string()), 1);
  EXPECT_GT(fs::file_size(png), 1000u);
  std::cout << "snapshot: " << png.string() << (have_data ? "" : " (stand-in models)") << "\n";
  RecordProperty("snapshot", png.string());
}

}  // namespace

// The camera's rows and the rotation sum their products in 32 bits; the
// result must be the 64-bit sum wrapped, also where the sums overflow.
TEST(camera_sums, wrap_as_the_widened_sum_does) {
  std::mt19937 rng(23);
  const fixed extremes[] = {INT32_MIN, INT32_MIN + 1, -65536, -1, 0, 1, 65535, INT32_MAX - 1, INT32_MAX};
  auto pick = [&]() -> fixed {
    const uint32_t r = rng();
    return (r & 3) == 0 ? extremes[(r >> 2) % 9] : static_cast<fixed>(rng());
  };
  auto wide = [](int64_t v) { return static_cast<fixed>(static_cast<uint32_t>(v)); };
  for (int n = 0; n < 20000; ++n) {
    camera_type cam;
    rotation_type rot;
    for (fixed& v : cam.m) v = pick();
    for (fixed& v : rot.r) v = pick();
    const fixed dx = pick(), dy = pick(), dz = pick();
    const fixed* m = cam.m;
    ASSERT_EQ(cam.right_of(dx, dy, dz),
              wide(int64_t{fixmul(dz, m[0])} + fixmul(dx, m[3]) + fixmul(dy, m[6]) - m[9]));
    ASSERT_EQ(cam.up_of(dx, dy, dz), wide(int64_t{fixmul(dz, m[1])} + fixmul(dx, m[4]) + fixmul(dy, m[7]) - m[10]));
    ASSERT_EQ(cam.depth_of(dx, dy, dz),
              wide(int64_t{fixmul(dz, m[2])} + fixmul(dx, m[5]) + fixmul(dy, m[8]) - m[11]));
    fixed x = dx, y = dy, z = dz;
    rot.apply(x, y, z);
    const fixed* r = rot.r;
    ASSERT_EQ(x, wide(int64_t{fixmul(dx, r[0])} + fixmul(dy, r[1]) + fixmul(dz, r[2])));
    ASSERT_EQ(y, wide(int64_t{fixmul(dx, r[3])} + fixmul(dy, r[4]) + fixmul(dz, r[5])));
    ASSERT_EQ(z, wide(int64_t{fixmul(dx, r[6])} + fixmul(dy, r[7]) + fixmul(dz, r[8])));
  }
}

// The back-face test two triangles at a time against the widened sums,
// wrapped, for camera-space corners anywhere in the 32-bit range (sums
// that wrap, INT32_MIN and INT32_MAX mixed in), plain and AVX2 alike.
TEST(back_face_test, decides_as_the_widened_sums_do) {
  std::mt19937 rng(31);
  const fixed extremes[] = {INT32_MIN, INT32_MIN + 1, -65537, -65536, -1, 0, 1, 65535, 65536, INT32_MAX - 1, INT32_MAX};
  const auto pick = [&]() -> fixed {
    const uint32_t r = rng();
    if ((r & 3) == 0) return extremes[(r >> 2) % std::size(extremes)];
    // Small values too, so that both signs of the sum come up often.
    return (r & 3) == 1 ? static_cast<fixed>(rng()) >> (rng() % 24) : static_cast<fixed>(rng());
  };
  const auto w = [](int64_t v) { return static_cast<fixed>(static_cast<uint32_t>(v)); };
  const auto away = [&](const triangle_type& t) {
    const point_type &a = *t.p[0], &b = *t.p[1], &c = *t.p[2];
    const fixed i = w(int64_t{fixmul(a.ty, b.tx)} - fixmul(a.tx, b.ty));
    const fixed j = w(int64_t{fixmul(a.tx, b.tz)} - fixmul(b.tx, a.tz));
    const fixed l = w(int64_t{fixmul(b.ty, a.tz)} - fixmul(a.ty, b.tz));
    return w(int64_t{fixmul(c.tz, i)} + fixmul(c.ty, j) + fixmul(c.tx, l)) < 0;
  };
  const bool avx2 = avx2_model_triangles_available();
  point_type points[6] = {};
  triangle_type tris[2] = {};
  for (int k = 0; k < 6; ++k) tris[k / 3].p[k % 3] = &points[k];
  int faced[2] = {};
  for (int n = 0; n < 40000; ++n) {
    for (point_type& p : points) {
      p.tx = pick();
      p.ty = pick();
      p.tz = pick();
      p.sx = pick();  // beside tz in memory, never part of the test
    }
    const int expected = away(tris[0]) | away(tris[1]) << 1;
    ++faced[expected & 1];
    ASSERT_EQ(faces_away_plain(tris[0], tris[1]), expected) << n;
    if (avx2) {
      ASSERT_EQ(faces_away_avx2(tris[0], tris[1]), expected) << n;
    }
  }
  EXPECT_GT(faced[0], 10000);
  EXPECT_GT(faced[1], 10000);
}
