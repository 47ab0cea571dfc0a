// Checks the generated data folder against what the game's readers and
// drawing rely on. The data comes from the build (TF_DATA_DIR, written by the
// content program as part of the default target); one test also runs the
// program again into a temporary folder to prove the output is repeatable.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> read_bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::string read_string(const fs::path& p) {
    auto b = read_bytes(p);
    return {b.begin(), b.end()};
}

fs::path data(const std::string& name) { return fs::path(TF_DATA_DIR) / name; }

unsigned u16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t u32(const std::vector<uint8_t>& b, size_t at) { return u16(b, at) | (u16(b, at + 2) << 16); }

// --- model files, read by the rules of the game's model reader ---------------------

// The significant-character stream: whitespace and "/" comments are skipped
// everywhere; every number ends at (and consumes) the first other character.
class ModelReader {
public:
    explicit ModelReader(std::string text) : t_(std::move(text)) {}
    char sig() {
        while (p_ < t_.size()) {
            char c = t_[p_++];
            if (c == '/') {
                while (p_ < t_.size() && t_[p_] != '\n') ++p_;
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') continue;
            return c;
        }
        return 0;
    }
    std::string magic() { return {sig(), sig(), sig(), sig()}; }
    void name() {
        while (p_ < t_.size() && t_[p_++] != '"') {
        }
        for (int i = 0; i < 12 && p_ < t_.size() && t_[p_++] != '"'; ++i) {
        }
    }
    long integer() {
        char c = sig();
        long sign = 1, v = 0;
        if (c == '-') sign = -1, c = sig();
        while (c >= '0' && c <= '9') v = v * 10 + (c - '0'), c = sig();
        return sign * v;
    }
    double real() {
        char c = sig();
        float sign = 1, v = 0;
        if (c == '-') sign = -1, c = sig();
        while (c >= '0' && c <= '9') v = v * 10 + (c - '0'), c = sig();
        if (c == '.') {
            float scale = 0.1f;
            for (c = sig(); c >= '0' && c <= '9'; c = sig()) v += (c - '0') * scale, scale /= 10;
        }
        return static_cast<double>(std::trunc(v * 65536.0f * sign)) / 65536.0;
    }
    bool at_end() { return sig() == 0; }

private:
    std::string t_;
    size_t p_ = 0;
};

struct Point {
    double x, y, z;  // cells (y converted from height steps at 15 a cell)
};
struct Tri {
    long i[3], u[3], v[3], tile;
};
struct Model {
    std::string magic;
    long backface = 0;
    std::vector<Point> pts;
    std::vector<Tri> tris;
    Point lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
};

Model load_ply(const std::string& file) {
    ModelReader r(read_string(data(file)));
    Model m;
    m.magic = r.magic();
    r.name();
    r.integer();
    r.integer();
    m.backface = r.integer() & 0xFF;
    long n = r.integer();
    for (long i = 0; i < n; ++i) {
        double x = r.real(), y = r.real() / 15.0, z = r.real();
        m.pts.push_back({x, y, z});
        m.lo = {std::min(m.lo.x, x), std::min(m.lo.y, y), std::min(m.lo.z, z)};
        m.hi = {std::max(m.hi.x, x), std::max(m.hi.y, y), std::max(m.hi.z, z)};
    }
    long nt = r.integer();
    for (long i = 0; i < nt; ++i) {
        Tri t{};
        for (int k = 0; k < 3; ++k) t.i[k] = r.integer(), t.u[k] = r.integer(), t.v[k] = r.integer();
        t.tile = r.integer();
        m.tris.push_back(t);
    }
    EXPECT_TRUE(r.at_end()) << file << " has more than its counts say";
    return m;
}

const char* const model_files[31] = {
    "tree.ply",     "tree2.ply",    "rock1.ply",    "bomb1.ply",    "boom1top.ply", "boom1bot.ply", "boom1sph.ply",
    "cow1.ply",     "jaffa.ply",    "pole.ply",     "tr1top.ply",   "tr2top.ply",   "tr1notop.ply", "tr2notop.ply",
    "dabomb.ply",   "mobile.ply",   "sombrero.ply", "sombrer2.ply", "t-tread.ply",  "t-tguard.ply", "t-base.ply",
    "t-turret.ply", "t-barrel.ply", "tracer.ply",   "plane.ply",    "t-mslpod.ply", "missle.ply",   "missle2.ply",
    "sh_strng.ply", "t-lsrpod.ply", "laser.ply"};

TEST(Models, EveryModelLoadsAndIsAClosedOutwardFacingSurface) {
    for (const char* file : model_files) {
        SCOPED_TRACE(file);
        Model m = load_ply(file);
        ASSERT_EQ(m.magic, "Poly");
        EXPECT_EQ(m.backface, 1);
        ASSERT_FALSE(m.pts.empty());
        ASSERT_FALSE(m.tris.empty());
        // Every directed edge must be matched by its reverse: the surface is
        // closed and consistently wound, so culling back faces leaves no holes.
        std::map<std::pair<long, long>, int> edges;
        for (const Tri& t : m.tris) {
            for (int k = 0; k < 3; ++k) {
                ASSERT_GE(t.i[k], 0);
                ASSERT_LT(t.i[k], static_cast<long>(m.pts.size()));
                EXPECT_TRUE(t.u[k] >= 0 && t.u[k] <= 127 && t.v[k] >= 0 && t.v[k] <= 127);
                ++edges[{t.i[k], t.i[(k + 1) % 3]}];
            }
            EXPECT_TRUE(t.tile >= 0 && t.tile <= 14);
            EXPECT_NE(t.tile, 10) << "the water tile ripples; models keep off it";
        }
        for (auto [e, n] : edges) {
            auto back = edges.find({e.second, e.first});
            ASSERT_TRUE(back != edges.end() && back->second == n) << "open edge " << e.first << "-" << e.second;
        }
        // Faces point out: the front of (a, b, c) is where (b - a) x (c - a)
        // points, so the enclosed volume comes out positive.
        double vol = 0;
        for (const Tri& t : m.tris) {
            const Point &a = m.pts[t.i[0]], &b = m.pts[t.i[1]], &c = m.pts[t.i[2]];
            vol += a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
        }
        EXPECT_GT(vol / 6, 0.001);
    }
}

TEST(Models, TankPartsFitTogetherAtTheOffsetsTheyAreDrawnAt) {
    Model tread = load_ply("t-tread.ply"), guard = load_ply("t-tguard.ply"), hull = load_ply("t-base.ply"),
          turret = load_ply("t-turret.ply"), barrel = load_ply("t-barrel.ply"), mpod = load_ply("t-mslpod.ply"),
          lpod = load_ply("t-lsrpod.ply"), hat = load_ply("sombrero.ply"), bomb = load_ply("dabomb.ply");
    const double eps = 0.02;
    EXPECT_NEAR(tread.lo.y, 0.0, eps) << "treads stand on the ground";
    double guard_bottom = 1e9;  // over the tread's top run, between the sloped ends
    for (const Point& p : guard.pts)
        if (std::fabs(p.x) < 3.0) guard_bottom = std::min(guard_bottom, p.y);
    EXPECT_GE(1.2 + guard_bottom, tread.hi.y - 0.1) << "guards ride over the treads";
    EXPECT_LE(1.85 + guard.lo.z, 2.0 + tread.lo.z) << "guards cover the treads";
    EXPECT_GE(1.85 + guard.hi.z, 2.0 + tread.hi.z);
    EXPECT_LE(hull.hi.z, 1.85 + guard.lo.z + eps) << "the hull sits between the guards";
    EXPECT_NEAR(1.2 + hull.hi.y, 2.8, eps) << "the turret sits on the hull roof";
    EXPECT_NEAR(barrel.hi.x, 4.0, eps) << "shells leave 4.0 cells along the barrel";
    EXPECT_NEAR(barrel.lo.y + barrel.hi.y, 0.0, eps) << "the barrel turns about its own axis";
    EXPECT_NEAR(barrel.lo.z + barrel.hi.z, 0.0, eps);
    EXPECT_GT(1.95 + mpod.lo.z, turret.hi.z) << "missile pods clear the turret";
    EXPECT_GT(1.5 + lpod.lo.z, turret.hi.z) << "laser pods clear the turret";
    EXPECT_NEAR(1.35 * hat.lo.y, 2.8 + turret.hi.y, 0.1) << "the hat, drawn at 1.35, rests on the turret";
    EXPECT_NEAR(bomb.lo.y, -bomb.hi.y / 4, eps) << "a rolling bomb is set a quarter of its height up";
}

TEST(Models, TreeTopsAndStumpsMakeTheWholeTrees) {
    for (auto [whole, top, stump] : {std::array<const char*, 3>{"tree.ply", "tr1top.ply", "tr1notop.ply"},
                                     std::array<const char*, 3>{"tree2.ply", "tr2top.ply", "tr2notop.ply"}}) {
        Model w = load_ply(whole), t = load_ply(top), s = load_ply(stump);
        EXPECT_EQ(w.tris.size(), t.tris.size() + s.tris.size()) << whole;
        EXPECT_NEAR(w.hi.y, t.hi.y, 1e-4) << whole;
        EXPECT_NEAR(w.lo.y, s.lo.y, 1e-4) << whole;
    }
}

// Objects stand at the height of one corner of their cell; on the steepest
// cells the ground under a trunk or post lies up to 0.6 cells lower.
TEST(Models, TrunksAndPostsReachIntoTheGround) {
    for (const char* file : {"tree.ply", "tree2.ply", "tr1notop.ply", "tr2notop.ply", "pole.ply"})
        EXPECT_LE(load_ply(file).lo.y, -0.6) << file;
}

TEST(Models, WireModelsLoad) {
    for (const char* file : {"sphere4.wrp", "t-lsrpod.wrp"}) {
        SCOPED_TRACE(file);
        ModelReader r(read_string(data(file)));
        ASSERT_EQ(r.magic(), "Wire");
        for (int i = 0; i < 3; ++i) {
            long c = r.integer();
            EXPECT_TRUE(c >= 0 && c <= 63) << "colours are 6-bit";
        }
        long n = r.integer();
        ASSERT_GT(n, 1);
        for (long i = 0; i < 3 * n; ++i) r.real();
        long lines = r.integer();
        ASSERT_GT(lines, 0);
        for (long i = 0; i < 2 * lines; ++i) {
            long idx = r.integer();
            EXPECT_TRUE(idx >= 0 && idx < n);
        }
        EXPECT_TRUE(r.at_end());
    }
}

// --- pictures ------------------------------------------------------------------------

// Decodes the way the game does: skip the header, one run-length stream of
// exactly `count` bytes (no line structure).
std::vector<uint8_t> decode_stream(const std::vector<uint8_t>& f, size_t count, size_t* end = nullptr) {
    std::vector<uint8_t> out;
    size_t p = 128;
    while (out.size() < count && p < f.size()) {
        uint8_t b = f[p++];
        if (b < 192) {
            out.push_back(b);
        } else {
            uint8_t v = f[p++];
            for (int k = 0; k < b - 192 && out.size() < count; ++k) out.push_back(v);
        }
    }
    if (end) *end = p;
    return out;
}

struct PictureCase {
    const char* file;
    unsigned width, height, bytes_per_line;  // as stored
    unsigned read_w, read_h;                 // as the game reads it
    int max_value;
    bool overlay;                            // colour 0 is the transparent one
};

const PictureCase pictures[10] = {
    {"texture2.pcx", 128, 1920, 128, 128, 1920, 191, false},
    {"water2.pcx", 128, 128, 128, 128, 128, 15, false},
    {"barrel2.pcx", 50, 52, 50, 50, 52, 15, true},
    {"podsight.pcx", 100, 60, 100, 100, 60, 15, true},
    {"titlepic.pcx", 320, 200, 320, 320, 200, 255, false},
    {"int-zout.pcx", 320, 64, 320, 320, 64, 255, false},
    {"intr-zin.pcx", 320, 200, 320, 320, 200, 255, false},
    {"intr-let.pcx", 16, 20, 16, 16, 20, 255, false},
    {"int-txt1.pcx", 163, 43, 164, 163, 43, 255, false},
    {"int-num1.pcx", 8, 100, 8, 100, 8, 255, false},
};

TEST(Pictures, HeadersSizesAndColourRangesAreWhatTheGameReads) {
    for (const PictureCase& c : pictures) {
        SCOPED_TRACE(c.file);
        auto f = read_bytes(data(c.file));
        ASSERT_GT(f.size(), 128u + 769u);
        EXPECT_EQ(f[0], 10);
        EXPECT_EQ(f[2], 1);
        EXPECT_EQ(f[3], 8);
        EXPECT_EQ(u16(f, 8) - u16(f, 4) + 1, c.width);
        EXPECT_EQ(u16(f, 10) - u16(f, 6) + 1, c.height);
        EXPECT_EQ(f[65], 1);
        EXPECT_EQ(u16(f, 66), c.bytes_per_line);
        // The whole stored image ends exactly at the palette.
        size_t end = 0;
        auto all = decode_stream(f, size_t(c.bytes_per_line) * c.height, &end);
        EXPECT_EQ(all.size(), size_t(c.bytes_per_line) * c.height);
        EXPECT_EQ(end, f.size() - 769);
        EXPECT_EQ(f[f.size() - 769], 12);
        auto px = decode_stream(f, size_t(c.read_w) * c.read_h);
        EXPECT_LE(*std::max_element(px.begin(), px.end()), c.max_value);
        for (unsigned y = 0; c.bytes_per_line > c.width && y < c.height; ++y)
            EXPECT_EQ(all[y * c.bytes_per_line + c.width], 0) << "padding of row " << y;
        const uint8_t* pal = &f[f.size() - 768];
        if (c.max_value == 255) {  // only entry 0 reaches the screen: it must stay black
            EXPECT_EQ(pal[0] | pal[1] | pal[2], 0);
        }
        if (c.overlay) {
            EXPECT_EQ(px[size_t(c.read_w) * (c.read_h - 1)], 0) << "the bottom left corner is see-through";
            EXPECT_GT(std::count(px.begin(), px.end(), 0), 100);
            EXPECT_GT(std::count_if(px.begin(), px.end(), [](uint8_t v) { return v != 0; }), 300);
        }
    }
}

TEST(Pictures, OverlaysShareOnePaletteAndTheSkyIsBlue) {
    auto barrel = read_bytes(data("barrel2.pcx")), sight = read_bytes(data("podsight.pcx"));
    EXPECT_TRUE(std::equal(barrel.end() - 768, barrel.begin() + (barrel.size() - 768 + 48), sight.end() - 768))
        << "the sight is loaded last; the barrel must look right in its 16 colours";
    auto tex = read_bytes(data("texture2.pcx"));
    auto px = decode_stream(tex, 128 * 1920);
    uint8_t sky = px[7 * 16384];  // first texel of the scorched tile clears the frame
    const uint8_t* c = &tex[tex.size() - 768 + 3 * sky];
    EXPECT_GT(c[2], c[0] + 40);
    EXPECT_GT(c[2], c[1]);
    auto water = read_bytes(data("water2.pcx"));
    auto w = decode_stream(water, 128 * 128);
    EXPECT_EQ(std::set<uint8_t>(w.begin(), w.end()).size(), 16u) << "all 16 cycling colours are used";
}

double luma(const uint8_t* rgb) { return 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2]; }

// Every landscape cell shows a whole tile, so anything broad in a ground
// tile repeats cell after cell into a lattice, and one blot on the bank runs
// along every river. The means of blocks over the texels a cell shows
// (1..126) must stay within a few steps of luma.
TEST(Pictures, GroundTilesHoldNothingBroadEnoughToRepeat) {
    auto tex = read_bytes(data("texture2.pcx"));
    auto px = decode_stream(tex, 128 * 1920);
    const uint8_t* pal = &tex[tex.size() - 768];
    struct Case {
        int tile, block;
        double most;  // largest spread of the block means, in luma
    } cases[] = {{4, 4, 30}, {4, 16, 14}, {14, 4, 36}, {14, 16, 14}};
    for (const Case& c : cases) {
        double lo = 1e9, hi = -1e9;
        for (int bv = 1; bv + c.block <= 127; bv += c.block)
            for (int bu = 1; bu + c.block <= 127; bu += c.block) {
                double sum = 0;
                for (int v = bv; v < bv + c.block; ++v)
                    for (int u = bu; u < bu + c.block; ++u) sum += luma(pal + 3 * px[c.tile * 16384 + v * 128 + u]);
                double mean = sum / (c.block * c.block);
                lo = std::min(lo, mean);
                hi = std::max(hi, mean);
            }
        EXPECT_LE(hi - lo, c.most) << "tile " << c.tile << ", blocks of " << c.block;
    }
}

// The water's 16 colours turn one step a frame, four times round a second:
// a narrow ramp shimmers where one reaching white flashes.
TEST(Pictures, WaterColoursStayWithinANarrowRampOfBlues) {
    auto water = read_bytes(data("water2.pcx"));
    const uint8_t* pal = &water[water.size() - 768];
    double lo = 1e9, hi = -1e9;
    for (int i = 0; i < 16; ++i) {
        lo = std::min(lo, luma(pal + 3 * i));
        hi = std::max(hi, luma(pal + 3 * i));
        EXPECT_GT(pal[3 * i + 2], pal[3 * i]) << "colour " << i << " is blue";
    }
    EXPECT_LE(hi, 150);
    EXPECT_LE(hi - lo, 100);
}

// The title fades in under the fire: rows 27..149 by at most 129 steps and
// rows 150..199 by at most 33 (one step every fourth frame from frame 129
// and from frame 513 to frame 644); rows above 27 never show. Levels above
// those would all end at the same colour.
TEST(Pictures, TheTitleFitsTheFireFade) {
    int upper = 0, lower = 0;
    for (int f = 0; f <= 644; ++f) {
        upper += f >= 129 && (f - 129) % 4 == 0;
        lower += f >= 513 && (f - 513) % 4 == 0;
    }
    auto px = decode_stream(read_bytes(data("titlepic.pcx")), 320 * 200);
    int most[3] = {0, 0, 0}, at_cap = 0, shown = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            int v = px[y * 320 + x], band = y < 27 ? 0 : y < 150 ? 1 : 2;
            most[band] = std::max(most[band], v);
            shown += band == 1 && v > 0;
            at_cap += band == 1 && v >= upper - 1;
        }
    EXPECT_EQ(most[0], 0);
    EXPECT_LT(most[1], upper);
    EXPECT_GT(most[1], upper * 3 / 4) << "the name still reaches yellow";
    EXPECT_LT(most[2], lower);
    EXPECT_LT(at_cap, shown / 50) << "the letters keep their shading";
}

// --- samples -------------------------------------------------------------------------

const char* const sample_files[29] = {
    "boom1.wav",  "moo1.wav",   "boom2.wav",    "fire1.wav",    "tick1.wav",    "tick2.wav",    "fire2.wav",
    "flame1.wav", "ring.wav",   "letters1.wav", "change1.wav",  "cricket.wav",  "alarm.wav",    "thud.wav",
    "change2.wav", "flames.wav", "engine.wav",  "turret21.wav", "turret22.wav", "turret23.wav", "turret1.wav",
    "turret2.wav", "turret3.wav", "boom3.wav",  "missle.wav",   "shield1.wav",  "laser.wav",    "airplane.wav",
    "beat2.wav"};

std::vector<int> wav_samples(const std::string& file) {
    auto f = read_bytes(data(file));
    return std::vector<int>(f.begin() + 44, f.end());
}

TEST(Samples, RiffWithOnlyFormatThenDataIn8BitMonoAt11000) {
    for (const char* file : sample_files) {
        SCOPED_TRACE(file);
        auto f = read_bytes(data(file));
        ASSERT_GT(f.size(), 44u);
        EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "RIFF");
        EXPECT_EQ(u32(f, 4), f.size() - 8);
        EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(u32(f, 16), 16u);
        EXPECT_EQ(u16(f, 20), 1u);      // PCM
        EXPECT_EQ(u16(f, 22), 1u);      // mono
        EXPECT_EQ(u32(f, 24), 11000u);  // samples a second
        EXPECT_EQ(u16(f, 34), 8u);
        EXPECT_EQ(std::string(f.begin() + 36, f.begin() + 40), "data");
        EXPECT_EQ(u32(f, 40), f.size() - 44);
        auto s = wav_samples(file);
        auto [lo, hi] = std::minmax_element(s.begin(), s.end());
        EXPECT_GT(*hi - *lo, 50) << "audible";
    }
}

// The mixer adds voices at full level and clips, so every sample leaves
// headroom, most of all the two fired every second frame; and a sound that
// does not run on into a loop fades out instead of being cut off.
TEST(Samples, LeaveHeadroomAndEndInSilence) {
    const std::set<std::string> rapid = {"flame1.wav", "laser.wav"};
    const std::set<std::string> runs_on = {"engine.wav",   "turret21.wav", "turret22.wav", "turret1.wav",
                                           "turret2.wav",  "cricket.wav",  "alarm.wav",    "flames.wav",
                                           "airplane.wav", "beat2.wav"};
    for (const char* file : sample_files) {
        SCOPED_TRACE(file);
        auto s = wav_samples(file);
        int peak = 0;
        for (int v : s) peak = std::max(peak, std::abs(v - 128));
        EXPECT_LE(peak, rapid.count(file) ? 38 : 79) << "of 127";
        if (rapid.count(file)) {
            EXPECT_LE(s.size(), 1760u) << "at most 0.16 s";
        }
        if (runs_on.count(file)) continue;
        int end = 0;  // the last 3 ms
        for (size_t i = s.size() - 33; i < s.size(); ++i) end = std::max(end, std::abs(s[i] - 128));
        EXPECT_LE(end, 3) << "cut off";
    }
}

// A loop restarts itself from its end callback; chained parts follow each
// other. The step across each join may be no bigger than the steps inside.
TEST(Samples, LoopsAndChainedPartsJoinWithoutAClick) {
    const std::vector<std::pair<const char*, const char*>> joins = {
        {"engine.wav", "engine.wav"},     {"turret22.wav", "turret22.wav"}, {"turret2.wav", "turret2.wav"},
        {"cricket.wav", "cricket.wav"},   {"alarm.wav", "alarm.wav"},       {"flames.wav", "flames.wav"},
        {"airplane.wav", "airplane.wav"}, {"beat2.wav", "beat2.wav"},       {"turret21.wav", "turret22.wav"},
        {"turret22.wav", "turret23.wav"}, {"turret1.wav", "turret2.wav"},   {"turret2.wav", "turret3.wav"},
    };
    for (auto [a, b] : joins) {
        auto first = wav_samples(a), second = wav_samples(b);
        int inside = 0;
        for (size_t i = 1; i < second.size(); ++i) inside = std::max(inside, std::abs(second[i] - second[i - 1]));
        for (size_t i = 1; i < first.size(); ++i) inside = std::max(inside, std::abs(first[i] - first[i - 1]));
        EXPECT_LE(std::abs(second.front() - first.back()), std::max(3, inside)) << a << " -> " << b;
    }
}

// --- text files --------------------------------------------------------------------------

std::vector<std::string> lines_of(const std::string& file) {
    std::vector<std::string> out;
    std::stringstream s(read_string(data(file)));
    for (std::string l; std::getline(s, l);) out.push_back(l);
    return out;
}

TEST(Texts, NameListHasEnoughShortDistinctNames) {
    auto names = lines_of("randname.abc");
    EXPECT_GE(names.size(), 30u);
    EXPECT_LE(names.size(), 256u);
    for (const auto& n : names) {
        EXPECT_FALSE(n.empty());
        EXPECT_LE(n.size(), 20u) << n;
        EXPECT_EQ(n.find('\r'), std::string::npos);
    }
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

TEST(Texts, AutoexecSetsUpTheVirtualCardSpeedViewVolumesAndKeys) {
    const std::vector<std::string> expected = {
        "sound irq 5", "sound dma 1", "sound addr 220", "sound type \"SB 16\"", "sound init",
        "rem The game's clocks count 20 frames a second at speed 1; the display runs at 70 Hz.", "speed 3.5",
        "set_view_size 128", "sound set_master_volume 20", "cd volume 255",
        "key KEY_UP 80", "key KEY_DOWN 72", "key KEY_LEFT 75", "key KEY_RIGHT 77", "key KEY_FORWARD 30",
        "key KEY_BACKWARD 44", "key KEY_FIRE 57", "key KEY_WEAP_SEL 28", "key KEY_VIEW 47",
        "key KEY_BOMB_VIEW 14", "key KEY_PLANEVIEW 25", "key KEY_SLIDE_LEFT 17", "key KEY_SLIDE_RIGHT 16",
        "key KEY_OUT_INS 82", "key KEY_OUT_HOME 71", "key KEY_OUT_PGUP 73", "key KEY_OUT_DEL 83",
        "key KEY_OUT_END 79", "key KEY_OUT_PGDN 81"};
    EXPECT_EQ(lines_of("autoexec.cfg"), expected);
}

// --- the program itself ------------------------------------------------------------------

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> s;
    for (const auto& e : fs::directory_iterator(dir)) s.insert(e.path().filename().string());
    return s;
}

TEST(Program, WritesTheSameBytesEveryRunAndPreviewsAsPng) {
    const fs::path exe = fs::path(TF_BINARY_DIR) / "content" / "tankfall-content";
    const fs::path tmp = fs::temp_directory_path() / ("tankfall-content-test-" + std::to_string(::getpid()));
    fs::remove_all(tmp);
    ASSERT_EQ(std::system((exe.string() + " " + (tmp / "data").string() + " > /dev/null").c_str()), 0);
    auto made = names_in(tmp / "data");
    EXPECT_EQ(made.size(), 31u + 2u + 10u + 29u + 2u + 1u);  // the last: the music folder "cd"
    for (const auto& n : made) {
        if (n == "cd") continue;
        EXPECT_EQ(read_bytes(tmp / "data" / n), read_bytes(data(n))) << n;
    }
    for (const auto& n : names_in(tmp / "data" / "cd"))
        EXPECT_EQ(read_bytes(tmp / "data" / "cd" / n), read_bytes(data("cd/" + n))) << n;

    ASSERT_EQ(std::system((exe.string() + " --preview " + (tmp / "png").string() + " > /dev/null").c_str()), 0);
    auto pngs = names_in(tmp / "png");
    for (const char* n : {"titlepic.png", "int-zout.png", "intr-zin.png", "intr-let.png", "int-txt1.png",
                          "int-num1.png", "barrel2.png", "podsight.png", "water2.png", "texture2.png", "tiles.png",
                          "tile04-grass.png", "tile07-scorched.png", "tile14-bank.png"})
        EXPECT_TRUE(pngs.count(n)) << n;
    for (const auto& n : pngs) {
        auto b = read_bytes(tmp / "png" / n);
        ASSERT_GE(b.size(), 8u);
        EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 4), "PNG") << n;
    }
    fs::remove_all(tmp);
}

}  // namespace
