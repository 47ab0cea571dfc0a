// Camera matrix, projection and the rotation convention.
#include <cmath>

#include <gtest/gtest.h>

#include "render/camera.h"
#include "render/view.h"

namespace {

constexpr fixed ONE = FIXED_ONE;
constexpr float PI = 3.14159265358979f;

class camera_test : public ::testing::Test {
 protected:
  void SetUp() override { saved_yscale = yscale; }
  void TearDown() override { yscale = saved_yscale; }

  camera_type level_camera(int32_t scale) {
    yscale = scale;
    camera_type cam;
    cam.update_camera_matrix();
    return cam;
  }
  int32_t saved_yscale = 0;
};

TEST_F(camera_test, level_view_projects_the_reference_points) {
  camera_type cam = level_camera(1);
  const projected_point ahead = cam.project_point(0, 0, 10 * ONE);
  EXPECT_TRUE(ahead.visible);
  EXPECT_EQ(ahead.cz, 10 * ONE);
  EXPECT_EQ(ahead.sx, 160);
  EXPECT_EQ(ahead.sy, 100);
  EXPECT_EQ(cam.project_point(ONE, 0, 10 * ONE).sx, 192);
  EXPECT_EQ(cam.project_point(0, ONE, 10 * ONE).sy, 68);

  cam = level_camera(5);
  EXPECT_EQ(cam.m[7], 13107);  // 65536 / 5, truncated
  const projected_point up = cam.project_point(0, 5 * ONE, 10 * ONE);
  EXPECT_EQ(up.cy, 65535);
  EXPECT_EQ(up.sy, 69);
}

TEST_F(camera_test, near_limit_is_one_cell_for_models) {
  camera_type cam = level_camera(5);
  EXPECT_TRUE(cam.project_point(0, 0, ONE).visible);
  EXPECT_FALSE(cam.project_point(0, 0, ONE - 1).visible);
  EXPECT_FALSE(cam.project_point(0, 0, -10 * ONE).visible);
}

TEST_F(camera_test, eye_and_camera_space_offset_are_subtracted) {
  camera_type cam = level_camera(1);
  cam.eye_x = 100 * ONE;
  cam.eye_z = 50 * ONE;
  cam.eye_y = 3 * ONE;
  cam.m[9] = ONE;        // right
  cam.m[10] = 2 * ONE;   // up
  cam.m[11] = -20 * ONE; // forward: the eye 20 cells behind
  fixed cx, cy, cz;
  cam.to_camera(101 * ONE, 3 * ONE, 60 * ONE, cx, cy, cz);
  EXPECT_EQ(cx, 0);
  EXPECT_EQ(cy, -2 * ONE);
  EXPECT_EQ(cz, 30 * ONE);
}

TEST_F(camera_test, looking_straight_down) {
  for (int32_t scale : {1, 5, 15}) {
    camera_type cam;
    yscale = scale;
    cam.pitch = PI / 2;
    cam.update_camera_matrix();
    EXPECT_EQ(cam.m[8], -ONE / scale) << scale;
    EXPECT_EQ(cam.m[2], 0) << scale;
  }
}

TEST_F(camera_test, yaw_pitch_and_roll_turn_the_view_the_stated_ways) {
  for (float yaw : {0.0f, 0.6f, 2.0f, -2.5f}) {
    camera_type cam;
    yscale = 1;
    cam.yaw = yaw;
    cam.update_camera_matrix();
    const fixed fx = static_cast<fixed>(-std::sin(yaw) * 10 * ONE);
    const fixed fz = static_cast<fixed>(std::cos(yaw) * 10 * ONE);
    const projected_point ahead = cam.project_point(fx, 0, fz);
    EXPECT_NEAR(ahead.cz, 10 * ONE, 16) << yaw;
    EXPECT_NEAR(ahead.sx, 160, 1) << yaw;
    // One cell along the right direction (cos yaw, sin yaw).
    const projected_point right = cam.project_point(fx + static_cast<fixed>(std::cos(yaw) * ONE), 0,
                                                    fz + static_cast<fixed>(std::sin(yaw) * ONE));
    EXPECT_NEAR(right.sx, 192, 1) << yaw;
  }
  camera_type cam;
  cam.pitch = 0.3f;
  cam.update_camera_matrix();
  EXPECT_LT(cam.project_point(0, 0, 10 * ONE).sy, 100);  // tilted down: ahead moves up
  cam.pitch = 0;
  cam.roll = 0.3f;
  cam.update_camera_matrix();
  const projected_point centre = cam.project_point(0, 0, 10 * ONE);
  EXPECT_EQ(centre.sx, 160);
  EXPECT_EQ(centre.sy, 100);
  const projected_point right = cam.project_point(ONE, 0, 10 * ONE);
  EXPECT_NE(right.sy, 100);  // the picture turns about the view axis
}

// With every angle turned, a point ten cells along the view direction
// (-sin yaw cos pitch, cos yaw cos pitch, down by sin pitch) lies at the
// screen centre, and one cell along the right direction (cos yaw, sin yaw)
// stays level when there is no roll.
TEST_F(camera_test, view_and_right_directions_with_all_angles) {
  const float angles[][3] = {{0.6f, 0.4f, 0.0f}, {-2.2f, -0.7f, 0.0f}, {1.1f, 0.5f, 0.9f}, {2.8f, -1.2f, -2.0f}};
  for (int32_t scale : {1, 5}) {
    for (const auto& a : angles) {
      camera_type cam = level_camera(scale);
      cam.yaw = a[0];
      cam.pitch = a[1];
      cam.roll = a[2];
      cam.update_camera_matrix();
      const double sy = std::sin(a[0]), cy = std::cos(a[0]), sp = std::sin(a[1]), cp = std::cos(a[1]);
      const fixed fx = static_cast<fixed>(-sy * cp * 10 * ONE), fz = static_cast<fixed>(cy * cp * 10 * ONE);
      const fixed fy = static_cast<fixed>(-sp * 10 * ONE * scale);
      const projected_point ahead = cam.project_point(fx, fy, fz);
      EXPECT_NEAR(ahead.cz, 10 * ONE, 64) << a[0] << " " << a[1] << " " << a[2];
      EXPECT_NEAR(ahead.sx, 160, 1) << a[0] << " " << a[1] << " " << a[2];
      EXPECT_NEAR(ahead.sy, 100, 1) << a[0] << " " << a[1] << " " << a[2];
      if (a[2] != 0) continue;
      const projected_point right = cam.project_point(fx + static_cast<fixed>(cy * ONE), fy,
                                                      fz + static_cast<fixed>(sy * ONE));
      EXPECT_NEAR(right.cy, 0, 64) << a[0] << " " << a[1];
      EXPECT_NEAR(right.cx, ONE, 64) << a[0] << " " << a[1];
    }
  }
}

TEST_F(camera_test, matrix_rows_are_an_orthonormal_basis) {
  yscale = 1;
  const float angles[][3] = {{0.3f, 0.7f, -0.4f}, {-1.2f, 2.9f, 0.8f}, {1.5f, -0.1f, 3.0f}};
  for (const auto& a : angles) {
    camera_type cam;
    cam.yaw = a[0];
    cam.pitch = a[1];
    cam.roll = a[2];
    cam.update_camera_matrix();
    // Rows in (dz, dx, dy) order: right m0 m3 m6, up m1 m4 m7, depth m2 m5 m8.
    double row[3][3];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) row[r][c] = cam.m[r + 3 * c] / 65536.0;
    for (int r = 0; r < 3; ++r)
      for (int s = 0; s < 3; ++s) {
        const double dot = row[r][0] * row[s][0] + row[r][1] * row[s][1] + row[r][2] * row[s][2];
        EXPECT_NEAR(dot, r == s ? 1.0 : 0.0, 1e-4) << a[0] << " " << a[1] << " " << a[2];
      }
  }
}

TEST(rotation, single_axis_turns) {
  constexpr float Q = PI / 2;
  struct turn_case {
    float a, b, c;
    fixed in[3], out[3];
  } cases[] = {
      {0, Q, 0, {ONE, 0, 0}, {0, 0, -ONE}},  // b alone turns x toward -z
      {0, Q, 0, {0, 0, ONE}, {ONE, 0, 0}},
      {Q, 0, 0, {0, ONE, 0}, {0, 0, ONE}},   // a alone turns y toward z
      {0, 0, Q, {ONE, 0, 0}, {0, ONE, 0}},   // c alone turns x toward y
      {0, 0, 0, {3 * ONE, -ONE, 7}, {3 * ONE, -ONE, 7}},
  };
  for (const turn_case& t : cases) {
    fixed v[3] = {t.in[0], t.in[1], t.in[2]};
    rotate_vector(v[0], v[1], v[2], t.a, t.b, t.c);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], t.out[i], 2) << t.a << " " << t.b << " " << t.c << " " << i;
  }
}

// The full rotation is roll, then pitch, then yaw.
TEST(rotation, full_rotation_is_roll_then_pitch_then_yaw) {
  const float angles[][3] = {{0.4f, 1.1f, -0.7f}, {-2.0f, 0.3f, 2.5f}, {1.0f, -3.0f, 0.2f}};
  for (const auto& a : angles) {
    fixed x = 2 * ONE, y = -ONE / 2, z = 3 * ONE;
    rotate_vector(x, y, z, a[0], a[1], a[2]);
    fixed ex = 2 * ONE, ey = -ONE / 2, ez = 3 * ONE;
    rotate_vector(ex, ey, ez, 0, 0, a[2]);
    rotate_vector(ex, ey, ez, a[0], 0, 0);
    rotate_vector(ex, ey, ez, 0, a[1], 0);
    EXPECT_NEAR(x, ex, 8);
    EXPECT_NEAR(y, ey, 8);
    EXPECT_NEAR(z, ez, 8);
  }
}

TEST(rotation, coefficients_are_truncated_fixed_values) {
  // sin(0.5) * 65536 = 31419.5..: truncated, not rounded; the product is a fixmul.
  fixed x = 0, y = 0, z = ONE;
  rotate_vector(x, y, z, 0, 0.5f, 0);
  EXPECT_EQ(x, static_cast<fixed>(std::sin(0.5f) * 65536.0));
  EXPECT_EQ(x, 31419);
  // A negative product rounds toward minus infinity in fixmul.
  x = -1;
  y = 0;
  z = 0;
  rotate_vector(x, y, z, 0, 0.5f, 0);
  EXPECT_EQ(x, -1);
}

}  // namespace
