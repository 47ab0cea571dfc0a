// Every data file the content program makes, through the game's readers:
// 31 models, 2 wire models and 10 pictures from TF_DATA_DIR.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asset_test_util.h"
#include "assets/models.h"
#include "assets/pcx.h"
#include "platform/platform.h"
#include "support/run_game.h"

namespace {
namespace fs = std::filesystem;
using tf_test::console_capture;
using tf_test::read_file;

const fs::path DATA = TF_DATA_DIR;

// The data folder must be complete once the content program is part of the build.
bool content_built() { return fs::exists(fs::path(TF_SOURCE_DIR) / "content" / "CMakeLists.txt"); }

#define REQUIRE_CONTENT() \
  if (!content_built()) GTEST_SKIP() << "no content program in this tree"

std::string data_file(const char* name) { return (DATA / name).string(); }

TEST(content, every_model_loads_in_range) {
  REQUIRE_CONTENT();
  for (int i = 0; i < NUM_OBJECTS; i++) {
    const char* name = object_file_names[i];
    console_capture cap;
    object_type o;
    ASSERT_EQ(load_ply(&o, data_file(name).c_str()), 1) << name;
    EXPECT_TRUE(cap.prints().empty()) << name << ": " << cap.prints().front();
    EXPECT_GT(o.npoints, 0) << name;
    EXPECT_GT(o.ntris, 0) << name;
    EXPECT_EQ(o.count_word(), o.ntris) << name;
    EXPECT_LE(o.backface, 1) << name;
    EXPECT_GE(o.height, 0) << name;
    fixed top = 0;
    for (int32_t p = 0; p < o.npoints; p++) top = std::max(top, o.points[p].y);
    EXPECT_EQ(o.height, top) << name;
    for (int32_t t = 0; t < o.ntris; t++) {
      const triangle_type& tri = o.triangles[t];
      EXPECT_LE(tri.tile, MAX_MODEL_TILE) << name;  // the loader refuses anything else
    }
  }
}

TEST(content, both_wire_models_load) {
  REQUIRE_CONTENT();
  for (const char* name : wire_object_file_names) {
    console_capture cap;
    wire_object_type w;
    ASSERT_EQ(load_wrp(&w, data_file(name).c_str()), 1) << name;
    EXPECT_TRUE(cap.prints().empty()) << name;
    EXPECT_GT(w.npoints, 0) << name;
    EXPECT_GT(w.nlines, 0) << name;
    EXPECT_LE(w.red, 63) << name;
    EXPECT_LE(w.green, 63) << name;
    EXPECT_LE(w.blue, 63) << name;
  }
}

struct picture {
  const char* name;
  int width, height;  // as the game reads it
  int file_w, file_h, line_bytes;  // as stored: the header's size and bytes a line
  uint8_t first, last, target;
  int low, high;  // the range every read pixel value must lie in
};

// The ten pictures, their sizes and palette ranges.
const picture PICTURES[] = {
    {"texture2.pcx", 128, 1920, 128, 1920, 128, 0, 191, 1, 1, 192},
    {"water2.pcx", 128, 128, 128, 128, 128, 0, 15, 209, 209, 224},
    {"barrel2.pcx", 50, 52, 50, 52, 50, 0, 15, 225, 225, 240},
    {"podsight.pcx", 100, 60, 100, 60, 100, 0, 15, 225, 225, 240},
    {"titlepic.pcx", 320, 200, 320, 200, 320, 0, 0, 0, 0, 255},
    {"int-zout.pcx", 320, 64, 320, 64, 320, 0, 0, 0, 0, 255},
    {"intr-zin.pcx", 320, 200, 320, 200, 320, 0, 0, 0, 0, 255},
    {"intr-let.pcx", 16, 20, 16, 20, 16, 0, 0, 0, 0, 255},
    // 163 wide, stored with the padding byte: read as 163 x 43 bytes, rows 164 apart.
    {"int-txt1.pcx", 163, 43, 163, 43, 164, 0, 0, 0, 0, 255},
    // Ten 8 x 10 digits one above the other, read as 100 x 8 bytes.
    {"int-num1.pcx", 100, 8, 8, 100, 8, 0, 0, 0, 0, 255},
};

uint16_t le16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

// Where the run-length data of `pixels` pixels ends.
size_t stream_end(const std::string& s, size_t pixels) {
  size_t pos = 128, done = 0;
  while (done < pixels && pos < s.size()) {
    const uint8_t b = static_cast<uint8_t>(s[pos++]);
    if (b >= 192) {
      done += b - 192;
      pos++;
    } else {
      done++;
    }
  }
  return pos;
}

TEST(content, every_picture_has_its_size_and_colour_range) {
  REQUIRE_CONTENT();
  for (const picture& p : PICTURES) {
    const std::string file = read_file(DATA / p.name);
    ASSERT_GT(file.size(), 128u + 769u) << p.name;
    // Header: 8 bits a pixel, one plane, the stored size; the data ends at the
    // palette marker 768 + 1 bytes before the end of the file.
    EXPECT_EQ(file[0], 10) << p.name;
    EXPECT_EQ(file[3], 8) << p.name;
    EXPECT_EQ(file[65], 1) << p.name;
    EXPECT_EQ(le16(file, 8) - le16(file, 4) + 1, p.file_w) << p.name;
    EXPECT_EQ(le16(file, 10) - le16(file, 6) + 1, p.file_h) << p.name;
    EXPECT_EQ(le16(file, 66), p.line_bytes) << p.name;
    EXPECT_EQ(stream_end(file, static_cast<size_t>(p.line_bytes) * p.file_h), file.size() - 769) << p.name;
    EXPECT_EQ(file[file.size() - 769], 12) << p.name << ": the palette marker";

    std::vector<uint8_t> buf(static_cast<size_t>(p.width) * p.height + 1, 0xEE);
    for (int i = 0; i < 256; i++) write_palette_entry(i, 1, 2, 3);
    console_capture cap;
    ASSERT_EQ(read_pcx(buf.data(), p.width, p.height, data_file(p.name).c_str(), p.first, p.last, p.target), 0)
        << p.name;
    EXPECT_TRUE(cap.prints().empty()) << p.name;
    EXPECT_EQ(buf.back(), 0xEE) << p.name << ": nothing past the picture";
    buf.pop_back();
    int out_of_range = 0;
    for (uint8_t v : buf)
      if (v < p.low || v > p.high) out_of_range++;
    EXPECT_EQ(out_of_range, 0) << p.name << " has pixels outside " << p.low << ".." << p.high;
  }
}

TEST(content, the_overlays_are_mostly_transparent_with_a_picture_in_them) {
  REQUIRE_CONTENT();
  struct overlay {
    const char* name;
    int w, h;
  } overlays[] = {{"barrel2.pcx", 50, 52}, {"podsight.pcx", 100, 60}};
  for (const overlay& o : overlays) {
    std::vector<uint8_t> buf(static_cast<size_t>(o.w) * o.h);
    ASSERT_EQ(read_pcx(buf.data(), o.w, o.h, data_file(o.name).c_str(), 0, 15, 225), 0);
    size_t transparent = 0;
    for (uint8_t v : buf) transparent += v == 225;
    EXPECT_GT(transparent, 0u) << o.name << " has no transparent pixel";
    EXPECT_LT(transparent, buf.size()) << o.name << " is all transparent";
  }
  // The barrel picture sits at the bottom of the screen: its top corners are see-through.
  std::vector<uint8_t> barrel(50 * 52);
  ASSERT_EQ(read_pcx(barrel.data(), 50, 52, data_file("barrel2.pcx").c_str(), 0, 15, 225), 0);
  EXPECT_EQ(barrel[0], 225);
  EXPECT_EQ(barrel[49], 225);
}

TEST(content, the_game_starts_on_the_generated_data) {
  REQUIRE_CONTENT();
  const fs::path dir = tf_test::make_temp_dir("content");
  for (const auto& e : fs::directory_iterator(DATA)) {
    const std::string ext = e.path().extension().string();
    if (ext == ".ply" || ext == ".wrp" || ext == ".pcx") fs::copy_file(e.path(), dir / e.path().filename());
  }
  tf_test::write_file(dir / "s.txt", "wait 3\n");
  auto r = tf_test::run_game(dir, "--headless --script s.txt -log_file", "", false);
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string log = read_file(dir / "errors.txt");
  EXPECT_EQ(log.find("Couldn't open"), std::string::npos) << log;
  EXPECT_EQ(log.find("not a valid"), std::string::npos) << log;
  fs::remove_all(dir);
}

}  // namespace
