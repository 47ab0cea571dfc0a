/*
 * Makes repeatable noise and colour blends, and stores palette pictures as PCX or PNG. The noise
 * functions all rest on hash01, which gives each lattice point a fixed value; tile_noise and
 * noise3 blend neighbouring points, and tile_fbm sums layers of tile_noise. encode_pcx only builds
 * bytes in memory, while write_file, write_text and write_png touch the disk and report failure by
 * returning false. No state is kept between calls, so equal arguments give equal results.
 */
#include "common.hpp"

#include <cstdio>
#include <png.h>

namespace content {

// Mixes the coordinates in one after another with rotations between them, so swapping x and y
// gives a different value. Unsigned arithmetic makes negative coordinates and overflow wrap
// predictably.
double hash01(int x, int y, int z, uint32_t seed) {
    uint32_t h = seed * 0x27D4EB2Du;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h = (h << 11) | (h >> 21);
    h ^= static_cast<uint32_t>(z) * 0x165667B1u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // The top 24 bits divided by 2^24 give a value from 0 up to but not including 1.
    return (h >> 8) * (1.0 / 16777216.0);
}

static double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

double tile_noise(double x, double y, int period, uint32_t seed) {
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    double fx = fade(x - x0), fy = fade(y - y0);
    // The second modulo brings negatives into range: with period 8, -1 becomes 7. Cell 7 therefore
    // blends towards cell 0, which closes the seam. The period must be positive.
    auto m = [period](int v) { return ((v % period) + period) % period; };
    double a = hash01(m(x0), m(y0), 0, seed), b = hash01(m(x0 + 1), m(y0), 0, seed);
    double c = hash01(m(x0), m(y0 + 1), 0, seed), d = hash01(m(x0 + 1), m(y0 + 1), 0, seed);
    return lerp(lerp(a, b, fx), lerp(c, d, fx), fy);
}

// 128 units of u or v span exactly one period in every octave, so the result tiles at 128.
// Dividing by the summed amplitudes undoes the growth from adding layers; octaves must be at least
// 1 or that sum is zero.
double tile_fbm(double u, double v, int base_period, int octaves, uint32_t seed, double gain) {
    double sum = 0, amp = 1, norm = 0;
    int period = base_period;
    for (int o = 0; o < octaves; ++o) {
        double scale = period / 128.0;
        sum += amp * tile_noise(u * scale, v * scale, period, seed + 977u * o);
        norm += amp;
        amp *= gain;
        period *= 2;
    }
    return sum / norm;
}

double noise3(Vec3 p, uint32_t seed) {
    int x0 = static_cast<int>(std::floor(p.x)), y0 = static_cast<int>(std::floor(p.y)),
        z0 = static_cast<int>(std::floor(p.z));
    double fx = fade(p.x - x0), fy = fade(p.y - y0), fz = fade(p.z - z0);
    double c[2][2][2];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) c[i][j][k] = hash01(x0 + i, y0 + j, z0 + k, seed);
    // Collapses the cube along x, then y, then z; the two digits in each name are the y and z
    // corner.
    double x00 = lerp(c[0][0][0], c[1][0][0], fx), x10 = lerp(c[0][1][0], c[1][1][0], fx);
    double x01 = lerp(c[0][0][1], c[1][0][1], fx), x11 = lerp(c[0][1][1], c[1][1][1], fx);
    return lerp(lerp(x00, x10, fy), lerp(x01, x11, fy), fz);
}

// Spaces the stops evenly over 0 to 1 and needs at least one. With three stops, t = 0.75 gives
// position 1.5, halfway between the second and third.
RGB gradient(const std::vector<RGB>& stops, double t) {
    t = clamp01(t);
    if (stops.size() == 1) return stops[0];
    double pos = t * (stops.size() - 1);
    size_t i = static_cast<size_t>(pos);
    // At t = 1 there is no following stop to blend with.
    if (i >= stops.size() - 1) return stops.back();
    double f = pos - i;
    auto mix = [f](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>(std::lround(a + (b - a) * f));
    };
    return {mix(stops[i].r, stops[i + 1].r), mix(stops[i].g, stops[i + 1].g),
            mix(stops[i].b, stops[i + 1].b)};
}

// bytes_per_line must be at least the picture's width; any extra bytes in a row are coded as
// zeros. Runs are found row by row, so none crosses into the next row.
std::vector<uint8_t> encode_pcx(const Picture& pic, int bytes_per_line) {
    std::vector<uint8_t> out(128, 0);
    auto put16 = [&out](size_t at, int v) {
        out[at] = static_cast<uint8_t>(v & 0xFF);
        out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    };
    out[0] = 10;  // manufacturer
    out[1] = 5;   // version with 256-colour palette
    out[2] = 1;   // run-length coding
    out[3] = 8;   // bits per pixel
    put16(4, 0);
    put16(6, 0);
    put16(8, pic.width - 1);
    put16(10, pic.height - 1);
    put16(12, 72);
    put16(14, 72);
    out[65] = 1;  // planes
    put16(66, bytes_per_line);
    put16(68, 1);  // colour palette
    for (int y = 0; y < pic.height; ++y) {
        std::vector<uint8_t> line(static_cast<size_t>(bytes_per_line), 0);
        for (int x = 0; x < pic.width; ++x) line[x] = pic.at(x, y);
        size_t i = 0;
        while (i < line.size()) {
            uint8_t v = line[i];
            size_t run = 1;
            while (i + run < line.size() && line[i + run] == v && run < 63) ++run;
            // A byte with both top bits set marks a run, its low six bits holding the length,
            // hence the limit of 63. Five 7s become C5 07, and a lone C8 must be written as C1 C8
            // or it would read as a run of eight.
            if (run > 1 || v >= 0xC0) {
                out.push_back(static_cast<uint8_t>(0xC0 | run));
                out.push_back(v);
            } else {
                out.push_back(v);
            }
            i += run;
        }
    }
    out.push_back(12);  // palette marker
    for (const RGB& c : pic.palette) {
        out.push_back(c.r);
        out.push_back(c.g);
        out.push_back(c.b);
    }
    return out;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing comes first so that the file is closed even after a short write, and a failed final
    // flush also counts as failure.
    return std::fclose(f) == 0 && ok;
}

bool write_text(const std::string& path, const std::string& text) {
    return write_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Expands palette indices to RGBA, giving the index equal to transparent zero alpha. A value
// outside 0 to 255, such as -1, leaves every pixel opaque.
bool write_png(const std::string& path, const Picture& pic, int transparent) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports later errors by jumping back to this setjmp, so one branch cleans up for both
    // failed creation and failed writing.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pic.width), static_cast<png_uint_32>(pic.height),
                 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(pic.width) * 4);
    for (int y = 0; y < pic.height; ++y) {
        for (int x = 0; x < pic.width; ++x) {
            uint8_t v = pic.at(x, y);
            const RGB& c = pic.palette[v];
            row[x * 4 + 0] = c.r;
            row[x * 4 + 1] = c.g;
            row[x * 4 + 2] = c.b;
            row[x * 4 + 3] = (v == transparent) ? 0 : 255;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

}  // namespace content
