// The title picture and the pictures of the opening sequence. Their pixel
// values are brightness levels: the title is shown on the fire ramp
// (black, red, yellow, white), the opening pictures on the green ramp.
#include <algorithm>
#include <map>
#include <sstream>

#include "content.hpp"

namespace content {

namespace {

// A stroke font on a 4 x 6 grid (y down): polylines separated by '|'.
const std::map<char, const char*>& strokes() {
    static const std::map<char, const char*> f = {
        {'A', "0 6,2 0,4 6|1 4,3 4"},
        {'B', "0 6,0 0,3 0,4 1,4 2,3 3,0 3|3 3,4 4,4 5,3 6,0 6"},
        {'C', "4 1,3 0,1 0,0 1,0 5,1 6,3 6,4 5"},
        {'D', "0 0,0 6,3 6,4 5,4 1,3 0,0 0"},
        {'E', "4 0,0 0,0 6,4 6|0 3,3 3"},
        {'F', "4 0,0 0,0 6|0 3,3 3"},
        {'G', "4 1,3 0,1 0,0 1,0 5,1 6,3 6,4 5,4 3,2 3"},
        {'H', "0 0,0 6|4 0,4 6|0 3,4 3"},
        {'I', "1 0,3 0|2 0,2 6|1 6,3 6"},
        {'J', "4 0,4 5,3 6,1 6,0 5"},
        {'K', "0 0,0 6|4 0,0 4|1.5 2.9,4 6"},
        {'L', "0 0,0 6,4 6"},
        {'M', "0 6,0 0,2 3,4 0,4 6"},
        {'N', "0 6,0 0,4 6,4 0"},
        {'O', "1 0,3 0,4 1,4 5,3 6,1 6,0 5,0 1,1 0"},
        {'P', "0 6,0 0,3 0,4 1,4 2,3 3,0 3"},
        {'Q', "1 0,3 0,4 1,4 5,3 6,1 6,0 5,0 1,1 0|2.5 4.5,4 6"},
        {'R', "0 6,0 0,3 0,4 1,4 2,3 3,0 3|2 3,4 6"},
        {'S', "4 1,3 0,1 0,0 1,0 2,1 3,3 3,4 4,4 5,3 6,1 6,0 5"},
        {'T', "0 0,4 0|2 0,2 6"},
        {'U', "0 0,0 5,1 6,3 6,4 5,4 0"},
        {'V', "0 0,2 6,4 0"},
        {'W', "0 0,1 6,2 3,3 6,4 0"},
        {'X', "0 0,4 6|4 0,0 6"},
        {'Y', "0 0,2 3,4 0|2 3,2 6"},
        {'Z', "0 0,4 0,0 6,4 6"},
        {'0', "1 0,3 0,4 1,4 5,3 6,1 6,0 5,0 1,1 0|0.6 4.8,3.4 1.2"},
        {'1', "1 1,2 0,2 6|1 6,3 6"},
        {'2', "0 1,1 0,3 0,4 1,4 2,0 6,4 6"},
        {'3', "0 1,1 0,3 0,4 1,4 2,3 3,4 4,4 5,3 6,1 6,0 5|1.5 3,3 3"},
        {'4', "3 6,3 0,0 4,4 4"},
        {'5', "4 0,0 0,0 3,3 3,4 4,4 5,3 6,0 6"},
        {'6', "3 0,1 0,0 1,0 5,1 6,3 6,4 5,4 4,3 3,0 3"},
        {'7', "0 0,4 0,1.5 6"},
        {'8', "1 0,3 0,4 1,4 2,3 3,1 3,0 4,0 5,1 6,3 6,4 5,4 4,3 3|1 3,0 2,0 1,1 0"},
        {'9', "4 3,1 3,0 2,0 1,1 0,3 0,4 1,4 5,3 6,1 6"},
        {'.', "2 5.7,2 6"},
        {':', "2 1.8,2 2.2|2 4.8,2 5.2"},
        {'-', "1 3,3 3"},
        {'/', "0 6,4 0"},
    };
    return f;
}

struct Segment {
    double x0, y0, x1, y1;
};

std::vector<Segment> glyph_segments(char c) {
    std::vector<Segment> segs;
    auto it = strokes().find(c);
    if (it == strokes().end()) return segs;
    std::string s = it->second;
    std::stringstream lines(s);
    std::string line;
    while (std::getline(lines, line, '|')) {
        std::vector<std::pair<double, double>> pts;
        std::stringstream ps(line);
        std::string pt;
        while (std::getline(ps, pt, ',')) {
            std::stringstream xy(pt);
            double x, y;
            xy >> x >> y;
            pts.push_back({x, y});
        }
        for (size_t i = 1; i < pts.size(); ++i)
            segs.push_back({pts[i - 1].first, pts[i - 1].second, pts[i].first, pts[i].second});
    }
    return segs;
}

double segment_distance(double px, double py, const Segment& s) {
    double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? clamp01(((px - s.x0) * dx + (py - s.y0) * dy) / len2) : 0;
    return std::hypot(px - (s.x0 + t * dx), py - (s.y0 + t * dy));
}

// Distance field of a text line: for every pixel the distance to the nearest
// stroke, in pixels. Letters are `height` tall, `sx` pixels per grid column.
struct TextLayout {
    double x, y, height, sx, stroke, gap;
};

double text_width(const std::string& text, const TextLayout& l) {
    return text.size() * (4 * l.sx + l.stroke + l.gap) - l.gap;
}

void text_distance(std::vector<double>& field, int w, int h, const std::string& text, const TextLayout& l) {
    double sy = l.height / 6.0;
    double pen = l.x + l.stroke / 2;
    for (char c : text) {
        for (const Segment& g : glyph_segments(c)) {
            Segment s{pen + g.x0 * l.sx, l.y + g.y0 * sy, pen + g.x1 * l.sx, l.y + g.y1 * sy};
            int x0 = std::max(0, static_cast<int>(std::min(s.x0, s.x1) - l.stroke - 2));
            int x1 = std::min(w - 1, static_cast<int>(std::max(s.x0, s.x1) + l.stroke + 2));
            int y0 = std::max(0, static_cast<int>(std::min(s.y0, s.y1) - l.stroke - 2));
            int y1 = std::min(h - 1, static_cast<int>(std::max(s.y0, s.y1) + l.stroke + 2));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    double d = segment_distance(x + 0.5, y + 0.5, s);
                    double& f = field[static_cast<size_t>(y) * w + x];
                    f = std::min(f, d);
                }
        }
        pen += 4 * l.sx + l.stroke + l.gap;
    }
}

// Anti-aliased coverage of a text line, 0..1 per pixel.
std::vector<double> text_coverage(int w, int h, const std::string& text, const TextLayout& l) {
    std::vector<double> field(static_cast<size_t>(w) * h, 1e9);
    text_distance(field, w, h, text, l);
    for (double& f : field) f = clamp01(l.stroke / 2 - f + 0.5);
    return field;
}

void stamp(Picture& p, const std::vector<double>& cov, int level) {
    for (size_t i = 0; i < cov.size(); ++i)
        p.pixels[i] = static_cast<uint8_t>(std::max<int>(p.pixels[i], static_cast<int>(std::lround(cov[i] * level))));
}

Palette fire_palette() {
    Palette pal{};
    for (int i = 0; i < 64; ++i) {
        auto c = [](int v) { return static_cast<uint8_t>(v * 4 + v / 16); };  // 6-bit to 8-bit
        pal[i] = {c(i), 0, 0};
        pal[64 + i] = {c(63), c(i), 0};
        pal[128 + i] = {c(63), c(63), c(i)};
        pal[192 + i] = {c(63), c(63), c(63)};
    }
    return pal;
}

Palette green_palette() {
    Palette pal{};
    for (int i = 0; i < 256; ++i) {
        int g = i >> 2;
        pal[i] = {0, static_cast<uint8_t>(g * 4 + g / 16), 0};
    }
    return pal;
}

// --- the title ------------------------------------------------------------------

void fill_polygon(Picture& p, const std::vector<std::pair<double, double>>& poly, int level) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            double px = x + 0.5, py = y + 0.5;
            bool in = false;
            for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
                auto [xi, yi] = poly[i];
                auto [xj, yj] = poly[j];
                if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
            }
            if (in) p.at(x, y) = static_cast<uint8_t>(level);
        }
}

// The title is faded in by the fire: rows 27..149 grow one step every fourth
// frame from frame 129 and rows 150..199 from frame 513, up to frame 644, so
// the upper band shows levels up to 128 and the lower one up to 32; above
// row 27 nothing shows. Every level is drawn within those limits, so the
// letters keep their shading instead of flattening to one yellow.
constexpr int TITLE_TOP = 27, TITLE_LOW = 150, TITLE_UPPER_MAX = 128, TITLE_LOWER_MAX = 32;

Picture title_picture() {
    Picture p(320, 200);
    p.palette = fire_palette();
    const int W = 320, H = 200;

    // The name: bold condensed letters, lit from above (yellow into orange),
    // with a dark red rim and a shadow so they stand out of the flames.
    TextLayout big{0, 48, 56, 6.4, 11, 2.5};
    big.x = (W - text_width("TANKFALL", big)) / 2;
    std::vector<double> dist(static_cast<size_t>(W) * H, 1e9), shadow(dist);
    text_distance(dist, W, H, "TANKFALL", big);
    TextLayout sh = big;
    sh.x += 4;
    sh.y += 4;
    text_distance(shadow, W, H, "TANKFALL", sh);
    double half = big.stroke / 2;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            size_t i = static_cast<size_t>(y) * W + x;
            double d = dist[i];
            int v = 0;
            if (shadow[i] < half + 1) v = 12;
            if (d < half + 1.0) {
                double rel = (y - big.y) / big.height;                 // 0 top .. 1 bottom
                double body = 126 - 40 * rel;                          // yellow to orange
                double tube = 1.0 - 0.3 * std::pow(std::min(d, half) / half, 2);
                double streak = 4 * std::sin(x * 0.21 + y * 0.05);
                v = static_cast<int>(body * tube + streak);
                if (d > half - 1.6) v = 38;                            // rim
                if (d > half) v = static_cast<int>(38 * (half + 1.0 - d));
            }
            p.at(x, y) = static_cast<uint8_t>(std::clamp(v, 0, TITLE_UPPER_MAX));
        }

    // The subtitle above the name, in orange.
    TextLayout small{0, 30, 10, 1.6, 2.2, 3.2};
    const std::string sub = "TURN BASED TANK WARFARE";
    small.x = (W - text_width(sub, small)) / 2;
    stamp(p, text_coverage(W, H, sub, small), 104);

    // A tank on a ridge under the name, its barrel raised; the ridge ends at
    // the lower band, which the flames fill.
    std::vector<std::pair<double, double>> ridge;
    for (int x = 0; x <= W; x += 4) ridge.push_back({double(x), 138 + 4 * std::sin(x * 0.02) + 2 * std::sin(x * 0.09)});
    ridge.push_back({W, TITLE_LOW});
    ridge.push_back({0, TITLE_LOW});
    fill_polygon(p, ridge, 22);
    const double tx = 160, ty = 136;
    fill_polygon(p, {{tx - 30, ty}, {tx + 30, ty}, {tx + 36, ty - 6}, {tx + 30, ty - 11}, {tx - 32, ty - 11}, {tx - 36, ty - 6}}, 46);
    fill_polygon(p, {{tx - 33, ty - 11}, {tx + 33, ty - 11}, {tx + 28, ty - 17}, {tx - 30, ty - 17}}, 58);
    fill_polygon(p, {{tx - 14, ty - 17}, {tx + 12, ty - 17}, {tx + 9, ty - 25}, {tx - 11, ty - 25}}, 70);
    double a = -0.42;
    double bx = tx + 10, by = ty - 21;
    fill_polygon(p, {{bx, by - 2}, {bx + 40 * std::cos(a), by - 2 + 40 * std::sin(a)},
                     {bx + 40 * std::cos(a), by + 2 + 40 * std::sin(a)}, {bx, by + 2}}, 70);
    for (int k = -2; k <= 2; ++k) {  // road wheels
        double wx = tx + k * 12, wy = ty - 5;
        for (int y = int(wy - 5); y <= int(wy + 5); ++y)
            for (int x = int(wx - 5); x <= int(wx + 5); ++x) {
                double d = std::hypot(x + 0.5 - wx, y + 0.5 - wy);
                if (d < 4.5) p.at(x, y) = static_cast<uint8_t>(d < 2 ? 64 : 34);
            }
    }
    TextLayout tiny{0, 140, 7, 1.0, 1.5, 2.2};
    tiny.x = W - 8 - text_width("V1.0", tiny);
    stamp(p, text_coverage(W, H, "V1.0", tiny), 76);

    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int most = y < TITLE_TOP ? 0 : y < TITLE_LOW ? TITLE_UPPER_MAX : TITLE_LOWER_MAX;
            p.at(x, y) = static_cast<uint8_t>(std::min<int>(p.at(x, y), most));
        }
    return p;
}

// --- the opening: a lens over two green pictures ---------------------------------

// Far view: a night panorama of a ridge with tanks and trees, 320 x 64.
Picture zoom_out_picture() {
    Picture p(320, 64);
    p.palette = green_palette();
    Rng rng(7);
    auto ridge = [](double x) {
        return 36 + 6 * std::sin(x * 0.031) + 4 * std::sin(x * 0.077 + 1) + 3 * noise3({x * 0.05, 0, 0}, 3);
    };
    for (int x = 0; x < 320; ++x) {
        double hill = 26 + 5 * std::sin(x * 0.013 + 2) + 3 * noise3({x * 0.03, 1, 0}, 4);
        double r = ridge(x);
        for (int y = 0; y < 64; ++y) {
            int v = 14 + y / 4;                                    // night sky
            if (y > hill) v = 38 + static_cast<int>(8 * noise3({x * 0.1, y * 0.1, 0}, 5));
            if (y > r) v = 70 + static_cast<int>(40 * noise3({x * 0.15, y * 0.15, 2}, 6)) + (y - int(r)) * 2;
            if (std::fabs(y - r) < 0.8) v = 210;                  // lit ridge line
            if (std::fabs(y - hill) < 0.6 && y < r) v = 90;
            p.at(x, y) = static_cast<uint8_t>(std::clamp(v, 0, 255));
        }
    }
    for (int i = 0; i < 60; ++i) {  // stars
        int x = rng.below(320), y = rng.below(20);
        p.at(x, y) = static_cast<uint8_t>(120 + rng.below(120));
    }
    // trees on the ridge
    for (int i = 0; i < 14; ++i) {
        double x = 10 + i * 22.7 + rng.range(-5, 5);
        double base = ridge(x), hgt = rng.range(7, 12);
        for (int y = int(base - hgt); y <= int(base); ++y)
            for (int xx = int(x - 4); xx <= int(x + 4); ++xx) {
                if (xx < 0 || xx >= 320 || y < 0) continue;
                double w = (y - (base - hgt)) / hgt * 3.5;
                if (std::fabs(xx + 0.5 - x) < w) p.at(xx, y) = static_cast<uint8_t>(std::fabs(xx + 0.5 - x) > w - 1 ? 150 : 60);
            }
    }
    // three tanks, hull, turret and barrel outlines
    for (double cx : {96.0, 170.0, 262.0}) {
        double base = ridge(cx);
        for (int y = int(base - 9); y <= int(base); ++y)
            for (int x = int(cx - 10); x <= int(cx + 16); ++x) {
                double dx = x + 0.5 - cx, dy = base - (y + 0.5);
                bool hull = dy >= 0 && dy < 4 && std::fabs(dx) < 8 - (dy > 2.5 ? 1 : 0);
                bool turret = dy >= 4 && dy < 7 && std::fabs(dx + 1) < 4;
                bool barrel = dy >= 5 && dy < 6.2 && dx > 2 && dx < 14;
                if (hull || turret || barrel) p.at(x, y) = static_cast<uint8_t>(hull ? 200 : 235);
            }
    }
    return p;
}

// Near view: a map of the battlefield from above, 320 x 200, with the target
// tank where the lens comes to rest.
Picture zoom_in_picture() {
    Picture p(320, 200);
    p.palette = green_palette();
    auto height = [](double x, double y) {
        double h = 0;
        double amp = 1, f = 0.012;
        for (int o = 0; o < 4; ++o) {
            h += amp * noise3({x * f, y * f, 0.5}, 17 + o);
            amp *= 0.5;
            f *= 2;
        }
        return h / 1.875;
    };
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            double h = height(x, y);
            int v = 28 + static_cast<int>(60 * h);
            double band = h * 14;
            double edge = std::fabs(band - std::round(band));
            if (edge < 0.06) v = 140;                                   // contour lines
            if (x % 40 == 0 || y % 40 == 0) v += 24;                    // map grid
            // a river winding across
            double ry = 60 + 30 * std::sin(x * 0.02) + 10 * std::sin(x * 0.07);
            double rd = std::fabs(y - ry);
            if (rd < 3) v = 8;
            else if (rd < 4) v = 170;
            p.at(x, y) = static_cast<uint8_t>(std::clamp(v, 0, 255));
        }
    // woods: clusters of crowns
    Rng rng(11);
    for (int c = 0; c < 9; ++c) {
        double cx = rng.range(10, 310), cy = rng.range(10, 190);
        for (int t = 0; t < 14; ++t) {
            double tx = cx + rng.range(-14, 14), ty = cy + rng.range(-10, 10), r = rng.range(2, 3.5);
            for (int y = int(ty - r - 1); y <= int(ty + r + 1); ++y)
                for (int x = int(tx - r - 1); x <= int(tx + r + 1); ++x) {
                    if (x < 0 || y < 0 || x >= 320 || y >= 200) continue;
                    double d = std::hypot(x + 0.5 - tx, y + 0.5 - ty);
                    if (d < r) p.at(x, y) = static_cast<uint8_t>(d > r - 1 ? 190 : 96);
                }
        }
    }
    // tanks from above: hull, turret ring and barrel
    auto tank = [&p](double cx, double cy, double ang, int level) {
        double ca = std::cos(ang), sa = std::sin(ang);
        for (int y = int(cy - 12); y <= int(cy + 12); ++y)
            for (int x = int(cx - 12); x <= int(cx + 12); ++x) {
                double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                double f = dx * ca + dy * sa, s = -dx * sa + dy * ca;
                bool hull = std::fabs(f) < 6 && std::fabs(s) < 4;
                bool tracks = std::fabs(f) < 6.5 && std::fabs(s) >= 4 && std::fabs(s) < 5.2;
                bool turret = std::hypot(f + 0.5, s) < 2.6;
                bool barrel = f > 1 && f < 11 && std::fabs(s) < 0.7;
                if (tracks) p.at(x, y) = static_cast<uint8_t>(level / 2);
                if (hull) p.at(x, y) = static_cast<uint8_t>(level - 60);
                if (turret || barrel) p.at(x, y) = static_cast<uint8_t>(level);
            }
    };
    tank(167, 142, -0.6, 250);  // the target
    tank(82, 102, 1.9, 200);
    tank(287, 82, 3.6, 200);
    tank(40, 170, 0.4, 200);
    return p;
}

// Text beside the lens: three lines, with room at the top right for the
// magnification glyph and at the bottom right for the range digits.
Picture text_picture() {
    Picture p(163, 43);
    p.palette = green_palette();
    TextLayout l{1, 1, 8, 1.15, 1.3, 2.0};
    const char* lines[3] = {"MAGNIFICATION", "SECTOR 7 SCAN", "RANGE"};
    for (int i = 0; i < 3; ++i) {
        l.y = 1 + 15 * i;
        stamp(p, text_coverage(163, 43, lines[i], l), 230);
    }
    for (int x = 0; x < 163; ++x)
        if (x % 3 != 2) p.at(x, 12) = p.at(x, 27) = 60;  // dotted rules between lines
    return p;
}

Picture letters_picture() {
    Picture p(16, 20);
    p.palette = green_palette();
    TextLayout l{1, 1.5, 7, 1.0, 1.3, 2.2};
    std::vector<double> a = text_coverage(16, 20, "X2", l);
    l.y = 11.5;
    std::vector<double> b = text_coverage(16, 20, "X8", l);
    for (size_t i = 0; i < a.size(); ++i) a[i] = std::max(a[i], b[i]);
    stamp(p, a, 240);
    return p;
}

// Ten digit glyphs of 8 x 10, one below the other: the byte stream is digit 0's
// 80 bytes, then digit 1's, exactly as the opening reads it.
Picture digits_picture() {
    Picture p(8, 100);
    p.palette = green_palette();
    for (int d = 0; d < 10; ++d) {
        TextLayout l{0.3, 1.0 + 10 * d, 8, 1.15, 1.35, 0};
        stamp(p, text_coverage(8, 100, std::string(1, static_cast<char>('0' + d)), l), 235);
    }
    for (int y = 0; y < 100; ++y) p.at(7, y) = 0;  // the eighth column is not shown
    return p;
}

}  // namespace

void make_pictures(Content& out) {
    struct Item {
        const char* file;
        const char* png;
        Picture pic;
        int bytes_per_line;
    };
    std::vector<Item> items;
    items.push_back({"titlepic.pcx", "titlepic.png", title_picture(), 320});
    items.push_back({"int-zout.pcx", "int-zout.png", zoom_out_picture(), 320});
    items.push_back({"intr-zin.pcx", "intr-zin.png", zoom_in_picture(), 320});
    items.push_back({"intr-let.pcx", "intr-let.png", letters_picture(), 16});
    items.push_back({"int-txt1.pcx", "int-txt1.png", text_picture(), 164});
    items.push_back({"int-num1.pcx", "int-num1.png", digits_picture(), 8});
    for (Item& it : items) {
        out.files.push_back({it.file, encode_pcx(it.pic, it.bytes_per_line)});
        out.previews.push_back({it.png, it.pic, -1});
    }
}

}  // namespace content
