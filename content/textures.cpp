// The landscape and model textures (texture2.pcx), the water (water2.pcx) and
// the two overlays of the inside view (barrel2.pcx, podsight.pcx).
#include <algorithm>
#include <map>

#include "content.hpp"

namespace content {

namespace {

// The texture colours as ramps from dark to light. The order fixes the colour
// numbers; the counts add up to 192.
struct Ramp {
    const char* name;
    int count;
    std::vector<RGB> stops;
};

const std::vector<Ramp>& ramps() {
    static const std::vector<Ramp> r = {
        {"grass", 16, {{20, 38, 10}, {44, 84, 22}, {82, 128, 38}, {150, 176, 78}}},
        {"earth", 16, {{38, 26, 14}, {92, 66, 38}, {150, 120, 80}, {206, 186, 146}}},
        {"scorch", 12, {{8, 7, 6}, {34, 28, 24}, {70, 60, 50}, {118, 104, 88}}},
        {"sky", 4, {{104, 152, 214}, {180, 226, 252}}},
        {"bark", 12, {{26, 16, 10}, {70, 46, 26}, {118, 86, 54}, {160, 128, 88}}},
        {"leaves", 16, {{8, 26, 8}, {26, 70, 18}, {64, 120, 34}, {150, 196, 80}}},
        {"needles", 12, {{6, 20, 14}, {18, 52, 32}, {44, 92, 52}, {96, 140, 84}}},
        {"rock", 12, {{34, 34, 36}, {84, 82, 80}, {138, 134, 126}, {204, 200, 190}}},
        {"hide_dark", 5, {{12, 10, 9}, {62, 54, 48}}},
        {"hide_white", 8, {{92, 88, 82}, {178, 172, 160}, {248, 246, 236}}},
        {"hide_pink", 3, {{150, 84, 86}, {236, 164, 164}}},
        {"armour", 16, {{32, 28, 16}, {90, 80, 48}, {152, 138, 92}, {218, 206, 156}}},  // khaki, apart from the grass
        {"metal", 16, {{16, 18, 22}, {58, 62, 70}, {120, 126, 136}, {214, 220, 228}}},
        {"fire", 16, {{40, 4, 2}, {140, 22, 0}, {226, 96, 0}, {255, 196, 40}, {255, 252, 214}}},
        {"straw", 12, {{66, 46, 10}, {146, 110, 36}, {214, 178, 84}, {252, 234, 150}}},
        {"red", 8, {{60, 4, 4}, {168, 20, 16}, {255, 96, 72}}},
        {"blue", 8, {{10, 14, 58}, {30, 64, 170}, {130, 170, 255}}},
    };
    return r;
}

struct RampSlot {
    int start, count;
};

RampSlot slot(const std::string& name) {
    static const std::map<std::string, RampSlot> slots = [] {
        std::map<std::string, RampSlot> m;
        int at = 0;
        for (const Ramp& r : ramps()) {
            m[r.name] = {at, r.count};
            at += r.count;
        }
        return m;
    }();
    return slots.at(name);
}

// Colour number of brightness t (0..1) on a ramp, dithered at texel (x, y).
uint8_t pick(const char* ramp, double t, int x, int y) {
    RampSlot s = slot(ramp);
    int i = static_cast<int>(std::floor(clamp01(t) * (s.count - 1) + bayer4(x, y)));
    return static_cast<uint8_t>(s.start + std::clamp(i, 0, s.count - 1));
}

constexpr int T = 128;  // tile size

using TileFn = uint8_t (*)(int u, int v);

// --- landscape tiles: the whole tile is one cell of ground -------------------

// Every landscape cell shows the whole tile, so anything broader than a few
// texels repeats cell after cell into a lattice, and lone bright texels
// flicker far off. The grass is only fine tufts and blades: its 4 x 4 block
// means stay within a few luma steps.
uint8_t grass(int u, int v) {
    double tuft = tile_fbm(u, v, 32, 2, 12);
    double blade = hash01(u, (v + (static_cast<int>(hash01(u, 0, 0, 14) * 3))) / 3, 0, 13);  // short upright strokes
    double t = 0.44 + (tuft - 0.5) * 0.32 + (blade - 0.5) * 0.16;
    return pick("grass", t, u, v);
}

uint8_t pad(int u, int v) {
    double n = tile_fbm(u, v, 8, 4, 21);
    double grit = hash01(u, v, 0, 22);
    double t = 0.56 + (n - 0.5) * 0.3 + (grit - 0.5) * 0.12;
    int edge = std::min({u, v, T - 1 - u, T - 1 - v});
    if (edge <= 2) t -= 0.22;  // the seam between two slabs
    else if (edge == 3) t += 0.08;
    // two faint track prints across the pad
    double track = std::fabs(std::fmod(v + 4 * std::sin(u * PI / 64), 64.0) - 32);
    if (track > 22 && track < 28 && ((u >> 2) & 1)) t -= 0.07;
    return pick("earth", t, u, v);
}

uint8_t scorched(int u, int v) {
    double n = tile_fbm(u, v, 4, 5, 31);
    double ash = tile_fbm(u, v, 16, 2, 32);
    double t = 0.22 + (n - 0.5) * 0.5;
    if (ash > 0.62) t += (ash - 0.62) * 1.6;  // grey ash drifts
    if (hash01(u, v, 0, 33) > 0.985) t = 0.75;
    return pick("scorch", t, u, v);
}

// River banks: trampled grass with small damp patches spread evenly over the
// tile (one big blot would repeat along every river edge), so the bank eases
// from the grass into the mud at the water.
uint8_t bank(int u, int v) {
    double damp = tile_fbm(u, v, 16, 2, 42);
    double grit = hash01(u, v, 0, 44);
    double tuft = tile_fbm(u, v, 32, 2, 45);
    double t;
    if (damp < 0.47) {
        t = 0.36 + (tuft - 0.5) * 0.32 + (grit - 0.5) * 0.12;
        return pick("grass", t, u, v);
    }
    t = 0.32 - (damp - 0.47) * 0.4 + (grit - 0.5) * 0.12;  // darker where wetter
    // a few small pebbles in the mud
    int cu = (u / 8) * 8 + 4, cv = (v / 8) * 8 + 4;
    double pr = hash01(cu / 8, cv / 8, 0, 43);
    if (pr > 0.8) {
        double ox = hash01(cu / 8, cv / 8, 1, 43) * 4 - 2, oy = hash01(cu / 8, cv / 8, 2, 43) * 4 - 2;
        double d = std::hypot(u - cu - ox, v - cv - oy);
        if (d < 1.6) t = 0.58 - d * 0.08;
    }
    return pick("earth", t, u, v);
}

// --- model tiles: row = light, column = surface ---------------------------------

double light_of_row(int v) { return 0.1 + 0.9 * (1.0 - v / 127.0); }

uint8_t bark_tile(int u, int v) {
    double l = light_of_row(v);
    if (u >= 96) {  // cut wood: growth rings
        double ring = 0.5 + 0.5 * std::sin((u - 96) * 0.9 + 3 * tile_noise(u / 8.0, v / 8.0, 16, 51));
        return pick("straw", l * (0.62 + 0.25 * ring), u, v);
    }
    double grain = tile_noise(u / 3.0, v / 24.0, 43, 52);  // long vertical cracks
    double fine = hash01(u, v / 3, 0, 53);
    double t = l * (0.78 + 0.35 * (grain - 0.5) + 0.12 * (fine - 0.5));
    if (grain < 0.22) t *= 0.6;
    return pick("bark", t, u, v);
}

uint8_t leaves_tile(int u, int v) {
    double l = light_of_row(v);
    double clump = tile_noise(u / 5.0, v / 5.0, 26, 61);
    double leaf = hash01(u / 2, v / 2, 0, 62);
    double t = l * (0.8 + 0.4 * (clump - 0.5)) + 0.12 * (leaf - 0.5);
    return pick(u < 64 ? "leaves" : "needles", t, u, v);
}

uint8_t rock_tile(int u, int v) {
    double l = light_of_row(v);
    double n = tile_fbm(u, v, 8, 4, 71);
    double speck = hash01(u, v, 0, 72);
    double t = l * (0.82 + 0.4 * (n - 0.5)) + 0.1 * (speck - 0.5);
    if (std::fabs(tile_fbm(u, v, 8, 2, 73) - 0.5) < 0.012) t *= 0.7;  // cracks
    return pick("rock", t, u, v);
}

// Colour number of brightness t on a ramp, rounded: for small surfaces where
// a dither pattern would show.
uint8_t pick_flat(const char* ramp, double t) {
    RampSlot s = slot(ramp);
    return static_cast<uint8_t>(s.start + std::clamp(static_cast<int>(std::lround(clamp01(t) * (s.count - 1))), 0, s.count - 1));
}

// White hide and black patch side by side; the cow model lays the patches
// out as whole groups of triangles, bold enough to read far off.
uint8_t hide_tile(int u, int v) {
    double l = light_of_row(v);
    if (u >= 104) return pick("hide_dark", l * 0.8, u, v);
    if (u >= 80) return pick_flat("hide_pink", l);
    double hair = hash01(u, v / 2, 0, 82) * 0.06;
    if (u >= 48) return pick("hide_dark", l * 0.9 + hair, u, v);
    return pick("hide_white", l + hair - 0.03, u, v);
}

// Khaki with bold brown and dark green blotches, so a tank stands out of the
// grass even as a few pixels far off.
uint8_t armour_tile(int u, int v) {
    double l = light_of_row(v);
    double camo = tile_noise(u / 12.0, v / 24.0, 11, 91);
    double wear = tile_fbm(u, v, 16, 3, 92);
    double t = l * (0.92 + 0.16 * (wear - 0.5));
    if ((u % 32) == 0) t *= 0.75;     // plate seams
    if ((u % 32) == 3 && (v % 8) == 4) t = l * 1.2;  // rivets
    if (camo < 0.3) return pick("bark", t * 0.62, u, v);
    if (camo > 0.72) return pick("needles", t * 0.78, u, v);
    return pick("armour", t, u, v);
}

uint8_t metal_tile(int u, int v) {
    double l = light_of_row(v);
    double brush = hash01(u, v / 9, 0, 101);
    double t = l * (0.9 + 0.1 * (brush - 0.5));
    if (u >= 64) t = l * (0.62 + 0.08 * (brush - 0.5));  // gunmetal
    // a soft sheen band
    t += 0.12 * std::exp(-std::pow((u % 64 - 20) / 6.0, 2)) * l;
    return pick("metal", t, u, v);
}

uint8_t fire_tile(int u, int v) {
    double l = light_of_row(v);
    double turb = tile_fbm(u, v, 4, 5, 111, 0.6);
    double t = l * (0.78 + 0.55 * (turb - 0.5)) + 0.05;
    return pick("fire", t, u, v);
}

uint8_t straw_tile(int u, int v) {
    double l = light_of_row(v);
    if (u >= 96) {  // a red band with a yellow zigzag
        int zig = std::abs((v % 16) - 8);
        if (std::abs((u - 96) - 8 - zig) <= 1 || std::abs((u - 96) - 24 + zig) <= 1)
            return pick("straw", l * 1.05, u, v);
        return pick("red", l, u, v);
    }
    // woven straw: two diagonal weaves
    int a = (u + v) / 4, b = (u - v + 256) / 4;
    bool over = ((a + b) & 1) != 0;
    double stripe = over ? 0.5 + 0.5 * std::sin((u + v) * PI / 4) : 0.5 + 0.5 * std::sin((u - v) * PI / 4);
    double t = l * (0.75 + 0.3 * stripe);
    return pick("straw", t, u, v);
}

uint8_t paint_tile(int u, int v) {
    double l = light_of_row(v);
    double gloss = 0.08 * hash01(u, v, 0, 121);
    int band = u / 32;
    int x = u % 32;
    double shine = 0.15 * std::exp(-std::pow((x - 10) / 3.0, 2)) * l;  // highlight stripe
    switch (band) {
        case 0: return pick("red", l + gloss + shine, u, v);
        case 1: return pick("hide_white", l * 1.02 + gloss + shine, u, v);
        case 2: return pick("straw", 0.15 + l * 0.95 + shine, u, v);
        default: return pick("blue", l + gloss + shine, u, v);
    }
}

uint8_t tread_tile(int u, int v) {
    double l = light_of_row(v);
    if (u >= 64) return pick("metal", l * 0.42 + 0.05 * hash01(u, v, 0, 131), u, v);  // rubber
    // track links: a bright cleat every 8 columns, pins between
    int x = u % 8;
    double t = l * 0.45;
    if (x <= 1) t = l * 0.85;
    else if (x == 2) t = l * 0.3;
    if (x == 5 && (v % 6) < 2) t = l * 0.65;
    return pick("metal", t, u, v);
}

uint8_t placeholder_water(int u, int v) { return pick("blue", 0.5, u, v); }

const TileFn tile_fns[15] = {bark_tile, leaves_tile, rock_tile, hide_tile, grass,
                             pad, armour_tile, scorched, metal_tile, fire_tile,
                             placeholder_water, straw_tile, paint_tile, tread_tile, bank};

const char* tile_names[15] = {"bark", "leaves", "rock", "hide", "grass", "pad", "armour", "scorched",
                              "metal", "fire", "water", "straw", "paint", "tread", "bank"};

// Water colours 0..15 form a cycle; the game rotates them one step a frame, so
// bands of equal phase drift across the water. At 70 frames a second each
// texel runs through the cycle four times a second: a narrow ramp of blues
// makes that a shimmer, where one reaching white would flash.
Picture water_picture() {
    Picture p(T, T);
    for (int i = 0; i < 16; ++i) {
        double c = 0.5 - 0.5 * std::cos(2 * PI * i / 16.0);
        p.palette[i] = gradient({{16, 46, 94}, {28, 74, 128}, {54, 112, 164}, {84, 140, 188}}, c);
    }
    for (int v = 0; v < T; ++v)
        for (int u = 0; u < T; ++u) {
            double phase = (2.0 * u + 3.0 * v) / T + 1.6 * tile_fbm(u, v, 4, 3, 141) +
                           0.35 * std::sin(2 * PI * (u - 2 * v) / T);
            double f = phase - std::floor(phase);
            p.at(u, v) = static_cast<uint8_t>(std::min(15, static_cast<int>(f * 16)));
        }
    return p;
}

// The overlays share one 16-colour set: podsight.pcx is read last and its
// colours are the ones that stay, so both files carry the same palette.
Palette overlay_palette() {
    Palette pal{};
    pal[0] = {255, 0, 255};  // transparent, never shown
    for (int i = 0; i < 8; ++i) pal[1 + i] = gradient({{14, 16, 18}, {70, 76, 84}, {196, 204, 212}}, i / 7.0);
    pal[9] = {12, 60, 20};
    pal[10] = {40, 160, 60};
    pal[11] = {140, 255, 150};
    pal[12] = {230, 40, 30};
    pal[13] = {250, 180, 40};
    pal[14] = {250, 250, 250};
    pal[15] = {0, 0, 0};
    return pal;
}

uint8_t steel_shade(double t, int x, int y) {
    int i = static_cast<int>(std::floor(clamp01(t) * 7 + bayer4(x, y)));
    return static_cast<uint8_t>(1 + std::clamp(i, 0, 7));
}

// The gun barrel seen from the turret: it runs from the bottom of the screen
// into the view, narrowing with distance.
Picture barrel_picture() {
    Picture p(50, 52);
    p.palette = overlay_palette();
    for (int y = 0; y < 52; ++y) {
        double near = y / 51.0;
        double half = 7.0 + 17.0 * near;
        bool muzzle = y < 6;
        if (muzzle) half += 2.0;
        for (int x = 0; x < 50; ++x) {
            double s = (x + 0.5 - 25.0) / half;  // -1..1 across the barrel
            if (std::fabs(s) > 1.0) continue;
            double n = std::sqrt(1 - s * s);
            double light = 0.2 + 0.65 * n * (0.75 + 0.25 * -s) + 0.3 * std::exp(-std::pow((s + 0.35) / 0.12, 2));
            if (muzzle) light *= (y == 5 ? 0.5 : 0.9);
            if (!muzzle && (y % 13) == 9) light *= 0.7;  // band joints
            if (y == 0 && std::fabs(s) < 0.55) {
                p.at(x, y) = 15;  // the bore
                continue;
            }
            p.at(x, y) = steel_shade(light * (0.85 + 0.3 * near), x, y);
        }
    }
    return p;
}

// The pod sight hangs from a bar at the top of the view; the bar's last column
// is continued to the right edge of the screen by the game.
Picture podsight_picture() {
    Picture p(100, 60);
    p.palette = overlay_palette();
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 100; ++x) {
            double t = 0.7 - 0.045 * y;
            if (y == 0) t = 0.95;
            if (y == 10) t = 0.08;
            p.at(x, y) = steel_shade(t, x, y);
            if (y == 5 && x % 12 == 6) p.at(x, y) = 8;  // rivets
        }
    // frame of the sight
    const int cx = 50, cy = 34;
    for (int y = 11; y < 60; ++y)
        for (int x = 8; x < 92; ++x) {
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            double r = std::hypot(dx, dy);
            if (r >= 21 && r < 25.5) {
                double t = 0.3 + 0.5 * (dy < 0 ? 1 : 0.5) * (1 - std::fabs(r - 23.2) / 2.3);
                p.at(x, y) = steel_shade(t, x, y);
            } else if (r >= 20 && r < 21) {
                p.at(x, y) = 9;
            }
            // struts from the bar to the ring
            if (y < 14 && (x == 38 || x == 39 || x == 61 || x == 62) && r >= 24) p.at(x, y) = steel_shade(0.5, x, y);
        }
    // reticle: cross with a gap, range ticks, centre dot
    for (int d = 4; d < 20; ++d) {
        p.at(cx + d, cy) = 11;
        p.at(cx - 1 - d, cy) = 11;
        p.at(cx, cy + d) = 11;
        p.at(cx, cy - 1 - d) = 11;
    }
    for (int d = 6; d < 20; d += 4) {
        p.at(cx - 2, cy + d) = 10;
        p.at(cx + 2, cy + d) = 10;
    }
    p.at(cx, cy) = 12;
    p.at(cx - 1, cy) = 12;
    p.at(cx, cy - 1) = 12;
    p.at(cx - 1, cy - 1) = 12;
    // a small "POD" label in amber on the bar, 3x5 pixel letters
    static const char* glyphs[3] = {"111101111100100", "111101101101111", "110101101101110"};
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < 15; ++i)
            if (glyphs[g][i] == '1') p.at(6 + g * 4 + i % 3, 3 + i / 3) = 13;
    return p;
}

}  // namespace

const Palette& texture_palette() {
    static const Palette pal = [] {
        Palette p{};
        int at = 0;
        for (const Ramp& r : ramps())
            for (int i = 0; i < r.count; ++i) p[at++] = gradient(r.stops, r.count > 1 ? i / double(r.count - 1) : 0);
        return p;
    }();
    return pal;
}

void make_textures(Content& out) {
    Picture sheet(T, T * 15);
    sheet.palette = texture_palette();
    for (int t = 0; t < 15; ++t)
        for (int v = 0; v < T; ++v)
            for (int u = 0; u < T; ++u) sheet.at(u, t * T + v) = tile_fns[t](u, v);
    // The first texel of the scorched tile clears every frame: the sky.
    sheet.at(0, TILE_SCORCHED * T) = static_cast<uint8_t>(slot("sky").start);

    Picture water = water_picture();
    out.files.push_back({"texture2.pcx", encode_pcx(sheet, T)});
    out.files.push_back({"water2.pcx", encode_pcx(water, T)});
    Picture barrel = barrel_picture(), sight = podsight_picture();
    out.files.push_back({"barrel2.pcx", encode_pcx(barrel, 50)});
    out.files.push_back({"podsight.pcx", encode_pcx(sight, 100)});

    out.previews.push_back({"texture2.png", sheet, -1});
    for (int t = 0; t < 15; ++t) {
        Picture tile(T, T);
        tile.palette = sheet.palette;
        for (int v = 0; v < T; ++v)
            for (int u = 0; u < T; ++u) tile.at(u, v) = sheet.at(u, t * T + v);
        if (t == TILE_WATER) tile = water;
        char name[64];
        std::snprintf(name, sizeof name, "tile%02d-%s.png", t, tile_names[t]);
        out.previews.push_back({name, tile, -1});
    }
    out.previews.push_back({"water2.png", water, -1});

    // All fifteen tiles as the game sees them (water in place of tile 10), 5 x 3.
    Picture board(T * 5, T * 3);
    board.palette = sheet.palette;
    for (int i = 0; i < 16; ++i) board.palette[192 + i] = water.palette[i];
    for (int t = 0; t < 15; ++t)
        for (int v = 0; v < T; ++v)
            for (int u = 0; u < T; ++u)
                board.at((t % 5) * T + u, (t / 5) * T + v) =
                    t == TILE_WATER ? static_cast<uint8_t>(192 + water.at(u, v)) : sheet.at(u, t * T + v);
    out.previews.push_back({"tiles.png", board, -1});

    // A stretch of ground as the game lays it out, one tile a cell, seen from
    // above at four texels a pixel with no filtering, as the far landscape is
    // drawn: grass, a river and its banks. Repeats and blots show here.
    constexpr int CW = 24, CH = 14, PX = 32;
    Picture ground(CW * PX, CH * PX);
    ground.palette = board.palette;
    auto river_row = [](int c) { return 6 + static_cast<int>(std::lround(3 * std::sin(c * 0.35))); };
    for (int cy = 0; cy < CH; ++cy)
        for (int cx = 0; cx < CW; ++cx) {
            int d = CH;
            for (int c = std::max(0, cx - 1); c <= std::min(CW - 1, cx + 1); ++c)
                d = std::min(d, std::abs(cy - river_row(c)));
            int tile = cy == river_row(cx) ? TILE_WATER : d <= 1 ? TILE_BANK : TILE_GROUND;
            for (int y = 0; y < PX; ++y)
                for (int x = 0; x < PX; ++x) {
                    int u = 1 + x * 125 / PX, v = 1 + y * 125 / PX;
                    ground.at(cx * PX + x, cy * PX + y) = tile == TILE_WATER ? static_cast<uint8_t>(192 + water.at(u, v))
                                                                             : sheet.at(u, tile * T + v);
                }
        }
    out.previews.push_back({"ground.png", ground, -1});
    out.previews.push_back({"barrel2.png", barrel, 0});
    out.previews.push_back({"podsight.png", sight, 0});
}

}  // namespace content
