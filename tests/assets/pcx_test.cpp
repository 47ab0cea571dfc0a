// The PCX reader.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asset_test_util.h"
#include "assets/pcx.h"
#include "platform/platform.h"

namespace {
using tf_test::console_capture;
using tf_test::scratch_test;

// A PCX file: a 128-byte header (unread), the data, and 768 palette bytes
// where entry i is (4i, 4i + 1, 255 - 4i) & 255, so each 6-bit value is i, i, 63 - i.
std::string pcx_file(const std::vector<uint8_t>& data, bool with_palette = true) {
  std::string s(128, '\x0a');
  s.append(data.begin(), data.end());
  if (with_palette) {
    s += '\x0c';  // the marker byte, never read
    // The last 768 bytes of the file: the marker sits before them.
    for (int i = 0; i < 256; i++) {
      s += static_cast<char>((4 * i) & 255);
      s += static_cast<char>((4 * i + 1) & 255);
      s += static_cast<char>((255 - 4 * i) & 255);
    }
  }
  return s;
}

class pcx_test : public scratch_test {
 protected:
  void SetUp() override {
    scratch_test::SetUp();
    for (int i = 0; i < 256; i++) write_palette_entry(i, 1, 2, 3);
  }
  int read(const std::string& file, uint8_t* buf, int w, int h, uint8_t first, uint8_t last, uint8_t target) {
    tf_test::write_file(dir / "p.pcx", file);
    return read_pcx(buf, w, h, "p.pcx", first, last, target);
  }
  static void entry(int i, uint8_t& r, uint8_t& g, uint8_t& b) { read_palette_entry(i, r, g, b); }
  static bool untouched(int i) {
    uint8_t r, g, b;
    entry(i, r, g, b);
    return r == 1 && g == 2 && b == 3;
  }
};

TEST_F(pcx_test, a_2x1_picture_from_one_run) {
  uint8_t buf[4] = {9, 9, 9, 9};
  ASSERT_EQ(read(pcx_file({0xC2, 0x05}), buf, 2, 1, 0, 15, 225), 0);
  EXPECT_EQ(buf[0], 5 + 225);
  EXPECT_EQ(buf[1], 5 + 225);
  EXPECT_EQ(buf[2], 9) << "nothing past width x height";
}

TEST_F(pcx_test, a_0xC0_run_writes_nothing) {
  uint8_t buf[2] = {9, 9};
  ASSERT_EQ(read(pcx_file({0xC0, 0x77, 0x03, 0xC1, 0x04}), buf, 2, 1, 0, 15, 0), 0);
  EXPECT_EQ(buf[0], 3);
  EXPECT_EQ(buf[1], 4);
}

TEST_F(pcx_test, single_bytes_below_192_and_runs_mix) {
  uint8_t buf[6];
  ASSERT_EQ(read(pcx_file({0x00, 0xBF, 0xC3, 0xC8, 0x01}), buf, 3, 2, 0, 0, 0), 0);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 6), (std::vector<uint8_t>{0, 0xBF, 0xC8, 0xC8, 0xC8, 1}));
}

TEST_F(pcx_test, rows_are_one_stream_and_a_run_is_cut_at_the_end) {
  // 3x2 from one run of 5 and one of 63: the second is cut after one pixel.
  uint8_t buf[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  ASSERT_EQ(read(pcx_file({0xC5, 0x02, 0xFF, 0x07}), buf, 3, 2, 0, 0, 0), 0);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 8), (std::vector<uint8_t>{2, 2, 2, 2, 2, 7, 9, 9}));
}

TEST_F(pcx_test, sixteen_entries_to_225_and_the_pixel_shift) {
  uint8_t buf[4];
  ASSERT_EQ(read(pcx_file({0x00, 0x0F, 0x01, 0xC1, 0x0E}), buf, 4, 1, 0, 15, 225), 0);
  EXPECT_EQ(buf[0], 225) << "source 0 becomes the overlays' transparent colour";
  EXPECT_EQ(buf[1], 240);
  EXPECT_EQ(buf[2], 226);
  EXPECT_EQ(buf[3], 239);
  EXPECT_TRUE(untouched(224));
  EXPECT_TRUE(untouched(241));
  for (int i = 0; i < 16; i++) {
    uint8_t r, g, b;
    entry(225 + i, r, g, b);
    EXPECT_EQ(r, i) << i;  // 8-bit 4i >> 2
    EXPECT_EQ(g, i) << i;  // (4i + 1) >> 2
    EXPECT_EQ(b, 63 - i) << i;
  }
  for (int i = 0; i < 256; i++)
    if (i < 225 || i > 240) {
      EXPECT_TRUE(untouched(i)) << i;
    }
}

TEST_F(pcx_test, a_middle_range_moves_down_and_shifts_pixels_modulo_256) {
  uint8_t buf[3];
  // Source colours 20..30 to entries 2..12: shift 2 - 20 = -18.
  ASSERT_EQ(read(pcx_file({20, 30, 5}), buf, 3, 1, 20, 30, 2), 0);
  EXPECT_EQ(buf[0], 2);
  EXPECT_EQ(buf[1], 12);
  EXPECT_EQ(buf[2], (5 - 18) & 255);
  for (int i = 0; i <= 10; i++) {
    uint8_t r, g, b;
    entry(2 + i, r, g, b);
    EXPECT_EQ(r, 20 + i);
  }
  EXPECT_TRUE(untouched(1));
  EXPECT_TRUE(untouched(13));
}

TEST_F(pcx_test, the_texture_range_and_the_background_range) {
  uint8_t buf[1];
  ASSERT_EQ(read(pcx_file({0}), buf, 1, 1, 0, 191, 1), 0);
  EXPECT_EQ(buf[0], 1);
  EXPECT_TRUE(untouched(0));
  EXPECT_FALSE(untouched(192));
  EXPECT_TRUE(untouched(193));
  // The console background: colours 0..236 to 18..254.
  for (int i = 0; i < 256; i++) write_palette_entry(i, 1, 2, 3);
  ASSERT_EQ(read(pcx_file({0xC1, 236}), buf, 1, 1, 0, 236, 18), 0);
  EXPECT_EQ(buf[0], 254);
  EXPECT_TRUE(untouched(17));
  EXPECT_TRUE(untouched(255));
  uint8_t r, g, b;
  entry(254, r, g, b);
  EXPECT_EQ(r, (4 * 236 & 255) >> 2);
}

TEST_F(pcx_test, entries_past_255_wrap_to_0) {
  uint8_t buf[1];
  ASSERT_EQ(read(pcx_file({0}), buf, 1, 1, 0, 15, 250), 0);
  uint8_t r, g, b;
  entry(255, r, g, b);
  EXPECT_EQ(r, 5);
  entry(0, r, g, b);
  EXPECT_EQ(r, 6);
  entry(9, r, g, b);
  EXPECT_EQ(r, 15);
  EXPECT_TRUE(untouched(10));
}

TEST_F(pcx_test, a_missing_file_changes_nothing) {
  console_capture cap;
  uint8_t buf[2] = {7, 8};
  EXPECT_EQ(read_pcx(buf, 2, 1, "none.pcx", 0, 15, 225), -1);
  EXPECT_EQ(buf[0], 7);
  EXPECT_EQ(buf[1], 8);
  for (int i = 0; i < 256; i++) EXPECT_TRUE(untouched(i)) << i;
  EXPECT_EQ(cap.prints(), (std::vector<std::string>{"\tCouldn't open .pcx file: ", "none.pcx"}));
  EXPECT_EQ(cap.highlighted(), "Couldn't open .pcx file: none.pcx");
}

TEST_F(pcx_test, a_short_file_decodes_the_end_of_file_value) {
  // Only part of the header: every pixel byte is the end-of-file value 0xFF
  // (a run of 63 of 0xFF), shifted; every palette component reads 0xFF >> 2.
  uint8_t buf[100];
  ASSERT_EQ(read(std::string(10, 'x'), buf, 10, 10, 0, 15, 225), 0);
  for (uint8_t p : buf) EXPECT_EQ(p, (255 + 225) & 255);
  uint8_t r, g, b;
  entry(225, r, g, b);
  EXPECT_EQ(r, 63);
  EXPECT_EQ(b, 63);
}

TEST_F(pcx_test, a_file_shorter_than_its_palette_reads_it_from_where_the_pixels_ended) {
  // 128 + 2 data bytes + 3 more: the seek to 768 before the end fails, so the
  // palette starts right after the decoded data.
  std::string file = pcx_file({0x01, 0x02}, false);
  file += std::string("\x40\x80\xC0", 3);
  uint8_t buf[2];
  ASSERT_EQ(read(file, buf, 2, 1, 0, 1, 100), 0);
  uint8_t r, g, b;
  entry(100, r, g, b);
  EXPECT_EQ(r, 0x40 >> 2);
  EXPECT_EQ(g, 0x80 >> 2);
  EXPECT_EQ(b, 0xC0 >> 2);
  entry(101, r, g, b);
  EXPECT_EQ(r, 63);  // past the end
}

TEST_F(pcx_test, the_header_is_not_checked) {
  // Any 128 bytes: a file of another kind decodes to garbage, without an error.
  std::string file = pcx_file({0x21, 0x22});
  for (int i = 0; i < 128; i++) file[i] = static_cast<char>(0xC0 + i % 64);
  uint8_t buf[2];
  ASSERT_EQ(read(file, buf, 2, 1, 0, 0, 0), 0);
  EXPECT_EQ(buf[0], 0x21);
  EXPECT_EQ(buf[1], 0x22);
}

TEST_F(pcx_test, no_pixels_for_an_empty_size) {
  uint8_t buf[1] = {42};
  EXPECT_EQ(read(pcx_file({1}), buf, 0, 5, 0, 0, 0), 0);
  EXPECT_EQ(read(pcx_file({1}), buf, -3, -5, 0, 0, 0), 0);
  EXPECT_EQ(buf[0], 42);
}

}  // namespace
