// Writes the fuzzers' seed corpus: small valid files of each format, into
// DIR/pcx, DIR/ply and DIR/wrp. Usage: fuzz_seeds DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A PCX file as the reader sees it: a 128-byte header (for the fuzz target:
// the palette range in bytes 1..3, width and height in bytes 8..11),
// run-length data, the marker byte and 768 palette bytes.
std::string pcx(int w, int h, int first, int last, int target, const std::vector<int>& data) {
  std::string s(128, '\0');
  s[0] = 10;
  s[1] = static_cast<char>(first);
  s[2] = static_cast<char>(last);
  s[3] = static_cast<char>(target);
  // The fuzz target reads width and height from bytes 8..11 (where a real
  // file keeps its x and y maxima).
  s[8] = static_cast<char>(w & 255);
  s[9] = static_cast<char>(w >> 8);
  s[10] = static_cast<char>(h & 255);
  s[11] = static_cast<char>(h >> 8);
  for (int b : data) s += static_cast<char>(b);
  s += '\x0c';
  for (int i = 0; i < 768; i++) s += static_cast<char>((i * 37) & 255);
  return s;
}

std::vector<int> runs(int pixels, int seed) {
  std::vector<int> d;
  for (int i = 0; pixels > 0; i++) {
    const int n = 1 + (i * 7 + seed) % 63;
    const int v = (i * 13 + seed) % 256;
    if (n == 1 && v < 192) {
      d.push_back(v);
    } else {
      d.push_back(192 + n);
      d.push_back(v);
    }
    pixels -= n;
  }
  return d;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
    return 2;
  }
  const fs::path dir = argv[1];
  for (const char* sub : {"pcx", "ply", "wrp"}) fs::create_directories(dir / sub);

  write(dir / "pcx" / "two-by-one.pcx", pcx(2, 1, 0, 15, 225, {0xC2, 0x05}));
  write(dir / "pcx" / "empty-run.pcx", pcx(2, 1, 0, 15, 209, {0xC0, 0x33, 0x01, 0x02}));
  write(dir / "pcx" / "overlay.pcx", pcx(50, 52, 0, 15, 225, runs(50 * 52, 3)));
  write(dir / "pcx" / "odd-width.pcx", pcx(163, 20, 0, 191, 1, runs(164 * 20, 5)));
  write(dir / "pcx" / "short.pcx", std::string(40, '\x0a'));

  write(dir / "ply" / "design.ply", "Poly\"x\"0,0,1,3,0,0,0,1,0,0,0,1.5,0,1,0,1,1,1,126,1,2,1,126,4,");
  write(dir / "ply" / "cube.ply",
        "/ a cube\r\nPoly \"cube\"\r\n0,0,\r\n1,\r\n8,\r\n"
        "-0.5,0,-0.5, 0.5,0,-0.5, 0.5,1,-0.5, -0.5,1,-0.5,\r\n"
        "-0.5,0,0.5, 0.5,0,0.5, 0.5,1,0.5, -0.5,1,0.5,\r\n"
        "12,\r\n"
        "0,0,0, 1,127,0, 2,127,127, 7,\r\n0,0,0, 2,127,127, 3,0,127, 7,\r\n"
        "4,0,0, 6,127,127, 5,127,0, 7,\r\n4,0,0, 7,0,127, 6,127,127, 7,\r\n"
        "0,0,0, 4,127,0, 5,127,127, 2,\r\n0,0,0, 5,127,127, 1,0,127, 2,\r\n"
        "3,0,0, 2,127,0, 6,127,127, 3,\r\n3,0,0, 6,127,127, 7,0,127, 3,\r\n"
        "0,0,0, 3,0,127, 7,127,127, 14,\r\n0,0,0, 7,127,127, 4,127,0, 14,\r\n"
        "1,0,0, 5,127,0, 6,127,127, 0,\r\n1,0,0, 6,127,127, 2,0,127, 0,\r\n");
  write(dir / "ply" / "spaced.ply", "Poly \"t r e e\" 1 2, 3, 0, 2, 1 . 5,-2,3, 4,5,6, 1, 0,1,2, 1,3,4, 0,5,6, 9,");

  write(dir / "wrp" / "shield.wrp",
        "Wire / shield bubble\n20,40,63,\n4, 0,0,0, 1,0,0, 0,1.5,0, 0,0,1,\n6, 0,1, 0,2, 0,3, 1,2, 2,3, 3,1,\n");
  write(dir / "wrp" / "pod.wrp", "Wire 63,10,0, 2, 0,0.25,0, 0,0.25,-2, 1, 0,1,");
  std::printf("fuzz_seeds: wrote the seed corpus into %s\n", dir.c_str());
  return 0;
}
