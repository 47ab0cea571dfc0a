// Shared helpers of the content program: vectors, a seeded generator, tileable
// noise, palettes and indexed pictures. Everything here is deterministic: the
// same build writes the same bytes.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace content {

constexpr double PI = 3.14159265358979323846;

struct Vec3 {
    double x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(Vec3 a) { return std::sqrt(dot(a, a)); }
inline Vec3 normalize(Vec3 a) {
    double l = length(a);
    return l > 1e-12 ? a * (1.0 / l) : Vec3{0, 1, 0};
}

inline double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline double lerp(double a, double b, double t) { return a + (b - a) * t; }
inline double smoothstep(double e0, double e1, double v) {
    double t = clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Small generator of our own so results never depend on the standard library's
// distributions.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return (next() >> 11) * (1.0 / 9007199254740992.0); }  // [0,1)
    double range(double a, double b) { return a + (b - a) * uniform(); }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }

private:
    uint64_t s_;
};

// Hash of integer lattice coordinates to [0,1).
double hash01(int x, int y, int z, uint32_t seed);

// Value noise in [0,1] that repeats every `period` lattice cells in x and y.
double tile_noise(double x, double y, int period, uint32_t seed);
// Sum of octaves of tile_noise over a 128-texel tile (seamless), in [0,1].
double tile_fbm(double u, double v, int base_period, int octaves, uint32_t seed, double gain = 0.5);
// Smooth 3D value noise in [0,1], not periodic.
double noise3(Vec3 p, uint32_t seed);

struct RGB {
    uint8_t r = 0, g = 0, b = 0;
};
using Palette = std::array<RGB, 256>;

// A gradient through colour stops, sampled at t in [0,1].
RGB gradient(const std::vector<RGB>& stops, double t);

// An 8-bit indexed picture with the palette it is meant to be shown with.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    Palette palette{};
    Picture() = default;
    Picture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
    uint8_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// PCX: 8 bits, one plane, run-length coded by rows, 256-colour palette at the end.
// `bytes_per_line` may exceed the width (lines padded with 0).
std::vector<uint8_t> encode_pcx(const Picture& pic, int bytes_per_line);
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes);
bool write_text(const std::string& path, const std::string& text);
// PNG of the picture with its palette applied; `transparent` >= 0 becomes alpha 0.
bool write_png(const std::string& path, const Picture& pic, int transparent = -1);

// 4x4 ordered dither threshold in [0,1).
inline double bayer4(int x, int y) {
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (m[y & 3][x & 3] + 0.5) / 16.0;
}

}  // namespace content
