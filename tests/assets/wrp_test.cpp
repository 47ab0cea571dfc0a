// The WRP reader and the colour match.
#include <string>

#include <gtest/gtest.h>

#include "asset_test_util.h"
#include "assets/models.h"
#include "platform/platform.h"

namespace {
using tf_test::console_capture;
using tf_test::scratch_test;
using tf_test::write_file;

// Hands the text to the reader from memory, with its exact length and no terminator; `name` is
// what the refusal messages quote.
int load_text(wire_object_type& w, const std::string& text, const char* name = "w.wrp") {
  return load_wrp_data(&w, name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

class wrp_test : public scratch_test {};

TEST_F(wrp_test, a_wire_model_loads) {
  // After the magic come three colour numbers, the point count and points, then the line count and
  // a pair of point indices per line. Unlike the Poly format there is no quoted name. 300 keeps
  // its low byte, 44.
  write_file(dir / "s.wrp", "Wire / shield\n10,20,300,\n3, 0,0,0, 1,2.5,0, 0,-1,1,\n2, 0,1, 1,2,\n");
  wire_object_type w;
  ASSERT_EQ(load_wrp(&w, "s.wrp"), 1);
  EXPECT_EQ(w.red, 10);
  EXPECT_EQ(w.green, 20);
  EXPECT_EQ(w.blue, 300 & 255) << "low byte kept";
  EXPECT_EQ(w.npoints, 3);
  EXPECT_EQ(w.nlines, 2);
  EXPECT_EQ(w.height, 163840);
  // Line i is split over two parallel arrays, `line_starts[i]` and `line_ends[i]`, both holding
  // pointers into `points`.
  EXPECT_EQ(w.line_starts[0], &w.points[0]);
  EXPECT_EQ(w.line_ends[0], &w.points[1]);
  EXPECT_EQ(w.line_starts[1], &w.points[1]);
  EXPECT_EQ(w.line_ends[1], &w.points[2]);
  EXPECT_EQ(w.colour_matched, 0) << "matched on the first draw, not at load";
  rescale_model(&w, 15, 5);
  EXPECT_EQ(w.points[1].y, 54613);  // trunc(2.5 * 65536 * 5 / 15)
  EXPECT_EQ(w.height, 54613);
  // -65536 * 5 / 15 = -21845.33. Truncation goes toward zero; rounding down would give -21846.
  EXPECT_EQ(w.points[2].y, -21845);
}

// The two formats have different magics, so a model given to the wrong reader is refused at once
// instead of having its numbers misread.
TEST_F(wrp_test, a_poly_file_is_not_a_wrp_file) {
  console_capture cap;
  wire_object_type w;
  EXPECT_EQ(load_text(w, "Poly\"x\"0,0,1,0,0,", "p.wrp"), -1);
  EXPECT_EQ(cap.prints(), (std::vector<std::string>{"\t'", "p.wrp", "' is not a valid wrp file"}));
  EXPECT_EQ(cap.highlighted(), "p.wrp' is not a valid wrp file") << "the opening quote is not highlighted";
  EXPECT_EQ(cap.plain(), "'");
}

TEST_F(wrp_test, a_missing_file_is_refused) {
  console_capture cap;
  wire_object_type w;
  EXPECT_EQ(load_wrp(&w, "none.wrp"), -1);
  EXPECT_EQ(cap.prints(), (std::vector<std::string>{"\tError opening file: "}));
  EXPECT_EQ(cap.highlighted(), "Error opening file: ");
}

// Covers a line's end index, a start index in a later line, a model without points, and both
// counts. An index equal to the point count is already out of range: with two points, 0..1 are
// valid.
TEST_F(wrp_test, out_of_range_lines_are_refused) {
  struct refusal {
    const char* text;
    const char* message;
  } cases[] = {
      {"Wire 1,2,3, 2, 0,0,0, 1,1,1, 1, 0,2,", "\t'w.wrp' line 0: point index 2 not in 0..1"},
      {"Wire 1,2,3, 2, 0,0,0, 1,1,1, 2, 0,1, -1,0,", "\t'w.wrp' line 1: point index -1 not in 0..1"},
      {"Wire 1,2,3, 0, 1, 0,0,", "\t'w.wrp' line 0: point index 0 not in 0..-1"},
      {"Wire 1,2,3, -2,", "\t'w.wrp' point count -2 not in 0..65536"},
      {"Wire 1,2,3, 0, 70000,", "\t'w.wrp' line count 70000 not in 0..65536"},
  };
  for (const refusal& c : cases) {
    console_capture cap;
    wire_object_type w;
    EXPECT_EQ(load_text(w, c.text), -1) << c.text;
    EXPECT_EQ(cap.prints(), std::vector<std::string>{c.message}) << c.text;
    EXPECT_EQ(cap.highlighted(), std::string(c.message).substr(1));
    // A fault found in the lines must also leave no points behind, even though they were read
    // first.
    EXPECT_EQ(w.points, nullptr);
    EXPECT_EQ(w.line_starts, nullptr);
    EXPECT_EQ(w.line_ends, nullptr);
  }
}

// The data ends right after the 2, which still counts without its comma. Blue and both counts then
// read as 0, giving a valid empty model.
TEST_F(wrp_test, a_truncated_file_loads_with_zeros) {
  wire_object_type w;
  ASSERT_EQ(load_text(w, "Wire 1,2"), 1);
  EXPECT_EQ(w.red, 1);
  EXPECT_EQ(w.green, 2);
  EXPECT_EQ(w.blue, 0);
  EXPECT_EQ(w.npoints, 0);
  EXPECT_EQ(w.nlines, 0);
}

class match_colour_test : public ::testing::Test {
 protected:
  // The palette is shared by all tests, so every entry is reset first. (63, 63, 63) is about 75
  // away from the (10, 20, 30) most tests look for, so entries a test leaves alone cannot win.
  void SetUp() override {
    for (int i = 0; i < 256; i++) write_palette_entry(i, 63, 63, 63);
  }
  wire_object_type w;
};

TEST_F(match_colour_test, an_equal_entry_is_chosen) {
  write_palette_entry(40, 10, 20, 30);
  w.red = 10, w.green = 20, w.blue = 30;
  match_colour(&w);
  EXPECT_EQ(w.colour, 40);
  EXPECT_EQ(w.colour_matched, 1);
}

// The entries are written in the order 90, 30, 60, so the result shows that the index decides, not
// the order of writing.
TEST_F(match_colour_test, equal_distances_pick_the_lowest_index) {
  write_palette_entry(90, 11, 20, 30);  // distance 1
  write_palette_entry(30, 10, 21, 30);  // distance 1
  write_palette_entry(60, 10, 20, 29);  // distance 1
  w.red = 10, w.green = 20, w.blue = 30;
  match_colour(&w);
  EXPECT_EQ(w.colour, 30);
}

// With exact distances entry 9 would win (1 against 1.73). Truncated, both are 1, and the tie goes
// to the lower index, 5.
TEST_F(match_colour_test, distances_are_truncated_before_comparing) {
  write_palette_entry(5, 11, 21, 31);  // sqrt(3) = 1.73, truncated to 1
  write_palette_entry(9, 11, 20, 30);  // exactly 1
  w.red = 10, w.green = 20, w.blue = 30;
  match_colour(&w);
  EXPECT_EQ(w.colour, 5);
}

// Entries 192 and 250 match exactly but lie outside the searched range, so 191 wins at distance 2.
TEST_F(match_colour_test, only_the_texture_colours_0_to_191_count) {
  write_palette_entry(192, 10, 20, 30);
  write_palette_entry(250, 10, 20, 30);
  write_palette_entry(191, 12, 20, 30);
  w.red = 10, w.green = 20, w.blue = 30;
  match_colour(&w);
  EXPECT_EQ(w.colour, 191);
}

// Entry 0 is at distance 1 and the rest at about 108. A search that started at 1 would miss it.
TEST_F(match_colour_test, entry_0_counts_too) {
  write_palette_entry(0, 0, 0, 0);
  w.red = 1, w.green = 0, w.blue = 0;
  match_colour(&w);
  EXPECT_EQ(w.colour, 0);
}

}  // namespace
