// The span pixel routines: the AVX2 one must write exactly what the scalar
// one writes, and nothing outside the span.
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "render/frame.h"
#include "render/span.h"

namespace {

struct span_case {
  int32_t first, count;
  uint32_t u, v, z, du, dv, dz;
};

// Lengths 1..40 at the buffers' first and last pixels, across a row's end
// and anywhere; depths about 0, 2^31 and the top, rising and falling and
// wrapping; texel coordinates a little past 0..127 either way (slivers),
// wrapping, and stepping far.
std::vector<span_case> span_table() {
  std::mt19937 rng(23);
  const auto pick = [&](std::initializer_list<uint32_t> from) { return *(from.begin() + rng() % from.size()); };
  std::vector<span_case> table;
  for (int i = 0; i < 6000; ++i) {
    span_case c{};
    c.count = 1 + i % 40;
    switch (i / 40 % 5) {
      case 0: c.first = static_cast<int32_t>(rng() % 8); break;
      case 1: c.first = SCREEN_BYTES - c.count - static_cast<int32_t>(rng() % 8); break;
      case 2: c.first = (1 + static_cast<int32_t>(rng() % (SCREEN_H - 1))) * SCREEN_W - static_cast<int32_t>(rng() % 40) - 1; break;
      default: c.first = static_cast<int32_t>(rng() % (SCREEN_BYTES - 48)); break;
    }
    if (c.first < 0) c.first = 0;
    if (c.first + c.count > SCREEN_BYTES) c.first = SCREEN_BYTES - c.count;
    c.z = pick({0u, 1u, 0x80000000u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x10000u}) + static_cast<uint32_t>(rng() % 4000) - 2000u;
    c.dz = pick({0u, 1u, 0xFFFFFFFFu, 0x100u, 0xFFFFFF00u}) + static_cast<uint32_t>(rng() % 64) - 32u;
    c.u = pick({0u, 127u << 16, 64u << 16, 0x80000000u}) + static_cast<uint32_t>(rng() % 0x20000) - 0x10000u;
    c.v = pick({0u, 127u << 16, 64u << 16, 0x7FFF0000u}) + static_cast<uint32_t>(rng() % 0x20000) - 0x10000u;
    c.du = pick({0u, 0x10000u, 0xFFFF0000u, 0x3000u, 0xFFFFC000u}) + static_cast<uint32_t>(rng() % 0x1000);
    c.dv = pick({0u, 0x10000u, 0xFFFF0000u, 0x2800u, 0x7FFF0000u}) + static_cast<uint32_t>(rng() % 0x1000);
    table.push_back(c);
  }
  return table;
}

class span_test : public ::testing::Test {
 protected:
  // Stored depths near the span's own, and equal to them, so that spans are
  // partly hidden with edges anywhere; some untouched (far) depths too.
  void fill(const span_case& c, std::mt19937& rng) {
    for (int i = 0; i < SCREEN_BYTES; ++i) pixels[i] = static_cast<uint8_t>(i * 7);
    std::fill(depths.begin(), depths.end(), 0xFFFFFFFFu);
    const int32_t lo = c.first >= 8 ? c.first - 8 : 0;
    const int32_t hi = c.first + c.count + 8 <= SCREEN_BYTES ? c.first + c.count + 8 : SCREEN_BYTES;
    const int mode = static_cast<int>(rng() % 4);
    for (int32_t i = lo; i < hi; ++i) {
      const uint32_t own = c.z + c.dz * static_cast<uint32_t>(i - c.first);
      switch (mode) {
        case 0: depths[i] = 0xFFFFFFFFu; break;                                 // all seen unless at the top
        case 1: depths[i] = own + static_cast<uint32_t>(rng() % 3) - 1u; break;  // one below, equal, one above
        case 2: depths[i] = rng() % 2 ? 0 : 0xFFFFFFFFu; break;
        default: depths[i] = static_cast<uint32_t>(rng()); break;
      }
    }
  }
  void draw(span_routine routine, const span_case& c) {
    run_span(routine, {pixels.data(), depths.data(), c.first, c.count, c.u, c.v, c.z, c.du, c.dv, c.dz, tile.data()});
  }

  std::vector<uint8_t> pixels = std::vector<uint8_t>(SCREEN_BYTES);
  std::vector<uint32_t> depths = std::vector<uint32_t>(SCREEN_BYTES);
  std::vector<uint8_t> tile = std::vector<uint8_t>(TILE_SIZE);
};

TEST_F(span_test, avx2_routine_writes_what_the_scalar_one_writes) {
  if (!avx2_spans_available()) GTEST_SKIP() << "no AVX2 on this CPU";
  std::mt19937 rng(5);
  for (uint8_t& t : tile) t = static_cast<uint8_t>(rng());
  int index = 0, written = 0, hidden = 0;
  for (const span_case& c : span_table()) {
    std::mt19937 fill_rng(static_cast<uint32_t>(index));
    fill(c, fill_rng);
    draw(span_pixels_scalar, c);
    const std::vector<uint8_t> want_pixels = pixels;
    const std::vector<uint32_t> want_depths = depths;
    for (int32_t i = c.first; i < c.first + c.count; ++i) {
      written += want_depths[i] == c.z + c.dz * static_cast<uint32_t>(i - c.first);
      hidden += want_depths[i] != c.z + c.dz * static_cast<uint32_t>(i - c.first);
    }
    fill_rng.seed(static_cast<uint32_t>(index));
    fill(c, fill_rng);
    draw(span_pixels_avx2, c);
    ASSERT_TRUE(pixels == want_pixels) << "span " << index << " at " << c.first << " count " << c.count;
    ASSERT_TRUE(depths == want_depths) << "span " << index << " at " << c.first << " count " << c.count;
    ++index;
  }
  // Both kinds of pixel are common, so the comparison says something.
  EXPECT_GT(written, 20000);
  EXPECT_GT(hidden, 20000);
}

}  // namespace
