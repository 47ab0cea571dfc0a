// The PLY reader.
#include <string>

#include <gtest/gtest.h>

#include "asset_test_util.h"
#include "assets/models.h"

namespace {
using tf_test::console_capture;
using tf_test::scratch_test;
using tf_test::write_file;

// Design example: magic, name x, two zeros, backface 1, three points, one
// triangle on tile 4, every number followed by a comma.
const char* const DESIGN_PLY = "Poly\"x\"0,0,1,3,0,0,0,1,0,0,0,1.5,0,1,0,1,1,1,126,1,2,1,126,4,";

// Builds a model with `npoints` points, all at the origin, backface 0 and one triangle. `tri` must
// hold ten numbers, each with its comma: point index, u and v for three corners, then the tile.
// With `npoints` 0 no coordinates are written, so every corner index is out of range.
std::string ply_with_triangle(const std::string& tri, int npoints = 3) {
  std::string s = "Poly \"t\" 0,0, 0, " + std::to_string(npoints) + ",";
  for (int i = 0; i < npoints; i++) s += " 0,0,0,";
  return s + " 1, " + tri;
}

// Feeds the reader straight from memory, so no file is needed. The length is `text.size()`, which
// leaves out the terminating null: the reader has to stop by count. `name` turns up in the refusal
// messages.
int load_text(object_type& o, const std::string& text, const char* name = "m.ply") {
  return load_ply_data(&o, name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

class ply_test : public scratch_test {};

TEST_F(ply_test, the_design_example_loads) {
  write_file(dir / "x.ply", DESIGN_PLY);
  object_type o;
  ASSERT_EQ(load_ply(&o, "x.ply"), 1);
  EXPECT_EQ(o.npoints, 3);
  EXPECT_EQ(o.ntris, 1);
  EXPECT_EQ(o.count_word(), 1) << "the count word before the first triangle record";
  EXPECT_EQ(o.backface, 1);
  EXPECT_EQ(o.height, 98304);
  EXPECT_EQ(o.points[1].x, 65536);
  EXPECT_EQ(o.points[2].y, 98304);
  const triangle_type& t = o.triangles[0];
  // The corners are pointers into the model's own point array, not indices, so triangles are valid
  // just as long as that array is.
  EXPECT_EQ(t.p[0], &o.points[0]);
  EXPECT_EQ(t.p[1], &o.points[1]);
  EXPECT_EQ(t.p[2], &o.points[2]);
  EXPECT_EQ(t.u[0], 1);
  EXPECT_EQ(t.v[0], 1);
  EXPECT_EQ(t.u[1], 126);
  EXPECT_EQ(t.v[1], 1);
  EXPECT_EQ(t.u[2], 1);
  EXPECT_EQ(t.v[2], 126);
  EXPECT_EQ(t.tile, 4);
  EXPECT_EQ(t.backface, 1) << "copied from the model";
}

TEST_F(ply_test, layout_comments_and_dos_line_ends_are_skipped) {
  // The comment before the magic, the comment between numbers and the \r\n pairs must all vanish.
  // What is left is 1 and 2 (passed over), backface 0, two points and a triangle count of 0.
  const std::string text =
      "/ a model\r\nPoly \"name\"\r\n1,2,   / ignored\r\n0,\r\n2,\r\n-1.5,2,3,\r\n4,-5,6.25,\r\n0,\r\n";
  object_type o;
  ASSERT_EQ(load_text(o, text), 1);
  EXPECT_EQ(o.backface, 0);
  // Signs and fractions survive the conversion: -1.5 * 65536 = -98304, and below 6.25 * 65536 =
  // 409600.
  EXPECT_EQ(o.points[0].x, -98304);
  EXPECT_EQ(o.points[1].z, 409600);
  EXPECT_EQ(o.height, 2 * 65536);
  EXPECT_EQ(o.ntris, 0);
  EXPECT_EQ(o.count_word(), 0);
  EXPECT_NE(o.triangles, nullptr) << "the block holds its count word even without records";
}

// Both points lie below zero (y -1 and -2), so the largest y would be -1; the height stays at 0
// instead.
TEST_F(ply_test, height_is_at_least_zero) {
  object_type o;
  ASSERT_EQ(load_text(o, "Poly\"n\"0,0,0,2,0,-1,0,0,-2,0,0,"), 1);
  EXPECT_EQ(o.height, 0);
}

// 257 is 0x101, so keeping the low byte leaves 1. Oversized backface values are cut, not refused
// as bad counts, indices and tiles are.
TEST_F(ply_test, backface_keeps_the_low_byte) {
  object_type o;
  ASSERT_EQ(load_text(o, "Poly\"n\"0,0,257,0,0,"), 1);
  EXPECT_EQ(o.backface, 1);
}

// Running out of data is not an error: each number past the end reads as 0. Here the data stops
// after the second point's x, so its y and z and the triangle count become 0.
TEST_F(ply_test, a_truncated_file_loads_with_zeros) {
  object_type o;
  ASSERT_EQ(load_text(o, "Poly\"n\"0,0,1,2,1,2,3,4,"), 1);
  EXPECT_EQ(o.npoints, 2);
  EXPECT_EQ(o.points[1].x, 4 * 65536);
  EXPECT_EQ(o.points[1].y, 0);
  EXPECT_EQ(o.ntris, 0);

  // Cut inside a triangle: the rest reads as zeros, all in range.
  ASSERT_EQ(load_text(o, "Poly\"n\"0,0,1,2,0,0,0,1,1,1,1,1,5,5"), 1);
  // The last number, 5, has no comma after it and still counts as the first corner's v. The two
  // other corners then read index 0, which is valid because the model has points.
  EXPECT_EQ(o.ntris, 1);
  EXPECT_EQ(o.triangles[0].p[0], &o.points[1]);
  EXPECT_EQ(o.triangles[0].u[0], 5);
  EXPECT_EQ(o.triangles[0].v[0], 5);
  EXPECT_EQ(o.triangles[0].p[1], &o.points[0]);
  EXPECT_EQ(o.triangles[0].tile, 0);
}

// The magic is case-sensitive, and data shorter than the magic, even empty data, is refused rather
// than read as zeros.
TEST_F(ply_test, wrong_magic_is_refused) {
  for (const char* text : {"poly\"x\"0,0,1,0,0,", "Wire 1,2,3,", "", "Pol"}) {
    console_capture cap;
    object_type o;
    EXPECT_EQ(load_text(o, text, "bad.ply"), -1) << text;
    EXPECT_EQ(o.points, nullptr);
    // This refusal arrives as three separate prints, while the range refusals are one formatted
    // string each. The highlighted text joins the pieces and lacks the tab.
    EXPECT_EQ(cap.prints(), (std::vector<std::string>{"\t'", "bad.ply", "' is not a valid ply file"})) << text;
    EXPECT_EQ(cap.highlighted(), "'bad.ply' is not a valid ply file");
  }
}

// The message ends after the colon: the file name is not part of what is printed.
TEST_F(ply_test, a_missing_file_is_refused) {
  console_capture cap;
  object_type o;
  EXPECT_EQ(load_ply(&o, "none.ply"), -1);
  EXPECT_EQ(cap.prints(), (std::vector<std::string>{"\tError opening file: "}));
  EXPECT_EQ(cap.highlighted(), "Error opening file: ");
}

// Each case breaks one limit. Values must be checked before they are narrowed: tile 270 cut to a
// byte would be 14, a valid tile. With no points the allowed range prints as 0..-1, which no index
// satisfies.
TEST_F(ply_test, out_of_range_models_are_refused_naming_the_file_and_fault) {
  struct refusal {
    std::string text;
    const char* message;
  } cases[] = {
      {ply_with_triangle("0,0,0, 1,0,0, 3,0,0, 4,"), "\t'm.ply' triangle 0: point index 3 not in 0..2"},
      {ply_with_triangle("-1,0,0, 1,0,0, 2,0,0, 4,"), "\t'm.ply' triangle 0: point index -1 not in 0..2"},
      {ply_with_triangle("0,0,0, 1,0,0, 2,0,0, 4,", 0), "\t'm.ply' triangle 0: point index 0 not in 0..-1"},
      {ply_with_triangle("0,128,0, 1,0,0, 2,0,0, 4,"), "\t'm.ply' triangle 0: texel (128, 0) not in 0..127"},
      {ply_with_triangle("0,0,0, 1,0,-1, 2,0,0, 4,"), "\t'm.ply' triangle 0: texel (0, -1) not in 0..127"},
      {ply_with_triangle("0,0,0, 1,0,0, 2,0,0, 15,"), "\t'm.ply' triangle 0: tile 15 not in 0..14"},
      {ply_with_triangle("0,0,0, 1,0,0, 2,0,0, -1,"), "\t'm.ply' triangle 0: tile -1 not in 0..14"},
      {ply_with_triangle("0,0,0, 1,0,0, 2,0,0, 270,"), "\t'm.ply' triangle 0: tile 270 not in 0..14"},
      {"Poly\"n\"0,0,0,-1,", "\t'm.ply' point count -1 not in 0..65536"},
      {"Poly\"n\"0,0,0,65537,", "\t'm.ply' point count 65537 not in 0..65536"},
      {"Poly\"n\"0,0,0,0,-3,", "\t'm.ply' triangle count -3 not in 0..65536"},
      {"Poly\"n\"0,0,0,0,999999999,", "\t'm.ply' triangle count 999999999 not in 0..65536"},
  };
  for (const refusal& c : cases) {
    console_capture cap;
    object_type o;
    EXPECT_EQ(load_text(o, c.text), -1) << c.text;
    EXPECT_EQ(cap.prints(), std::vector<std::string>{c.message}) << c.text;
    // `substr(1)` drops the leading tab, which is printed but is not part of the highlighted text.
    EXPECT_EQ(cap.highlighted(), std::string(c.message).substr(1)) << "one highlighted line";
    EXPECT_EQ(o.points, nullptr) << "a refused model keeps nothing";
    EXPECT_EQ(o.triangles, nullptr);
    EXPECT_EQ(o.npoints, 0);
    EXPECT_EQ(o.ntris, 0);
  }
  // The second triangle's fault names triangle 1.
  console_capture cap;
  object_type o;
  // One point and two triangles. Triangle 0 is ten zeros and valid; in triangle 1 the last corner
  // is 9,9,9, whose texel is in range, so the index alone is at fault.
  EXPECT_EQ(load_text(o, "Poly\"n\"0,0,0,1,0,0,0,2,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,9,9,9,0,"), -1);
  EXPECT_EQ(cap.prints(), std::vector<std::string>{"\t'm.ply' triangle 1: point index 9 not in 0..0"});
}

// 65536 is the inclusive limit for both counts; 65537 points are refused in the test above. The
// zero triangles all point at the first point.
TEST_F(ply_test, the_largest_counts_load) {
  std::string text = "Poly\"n\"0,0,0,65536,";
  for (int i = 0; i < 65536; i++) text += "0,0,0,";
  text += "65536,";  // the triangles come from the end of the data as zeros
  object_type o;
  ASSERT_EQ(load_text(o, text), 1);
  EXPECT_EQ(o.npoints, 65536);
  EXPECT_EQ(o.ntris, 65536);
  EXPECT_EQ(o.count_word(), 65536);
  EXPECT_EQ(o.triangles[65535].p[2], &o.points[0]);
}

TEST_F(ply_test, reloading_an_entry_frees_what_it_held) {
  object_type o;
  ASSERT_EQ(load_text(o, DESIGN_PLY), 1);
  // Loads over a filled entry with no `release()` between. The new height, 2 * 65536 = 131072,
  // must come from the new point alone.
  ASSERT_EQ(load_text(o, "Poly\"n\"0,0,0,1,0,2,0,0,"), 1);
  EXPECT_EQ(o.npoints, 1);
  EXPECT_EQ(o.height, 131072);
  o.release();
  EXPECT_EQ(o.points, nullptr);
  EXPECT_EQ(o.triangles, nullptr);
  EXPECT_EQ(o.height, 0);
  o.release();  // twice is harmless
}

// The arguments are the old scale, then the new one. Each call works on the values the previous
// call left, not on the loaded ones, so the expected numbers build on each other.
TEST_F(ply_test, rescale_follows_new_over_old) {
  object_type o;
  ASSERT_EQ(load_text(o, DESIGN_PLY), 1);
  rescale_model(&o, 15, 5);
  EXPECT_EQ(o.points[2].y, 32768);  // 1.5 * 5 / 15 = 0.5
  EXPECT_EQ(o.height, 32768);
  rescale_model(&o, 5, 5);
  EXPECT_EQ(o.points[2].y, 32768);
  rescale_model(&o, 7, 3);
  EXPECT_EQ(o.points[2].y, 14043);  // trunc(3 * 32768 / 7) = trunc(14043.43)
  EXPECT_EQ(o.points[1].y, 0);
  EXPECT_EQ(o.points[1].x, 65536) << "x and z stay";
  // 14043 * 2000000000 is far beyond 32 bits, so the product needs a wider type before the result
  // is clamped.
  rescale_model(&o, 1, 2000000000);
  EXPECT_EQ(o.points[2].y, INT32_MAX) << "saturates instead of overflowing";
}

}  // namespace
