// Preview pictures of the models: each one drawn the way the game draws it
// (back faces dropped by the game's rule, texels copied as they are, affine
// mapping), plus the tank assembled from its parts at the game's offsets.
#include <algorithm>
#include <cstring>
#include <map>

#include "content.hpp"

namespace content {

namespace {

// Turns the .ply files held in the content into pictures and appends them to the previews. Each
// file's text is parsed into points and textured triangles, then a list of placed models is drawn
// by a small software rasteriser with a depth buffer and a camera fitted to their bounds. Single
// models and assembled tanks take the same path. The texture sheet must already be among the
// previews, since its texels and palette colour each picture.
struct PModel {
    std::vector<Vec3> pts;  // cells
    struct T {
        int i[3], u[3], v[3], tile;
    };
    std::vector<T> tris;
};

// Reads the files this program wrote (numbers separated by commas, comment
// lines starting with "/").
PModel parse(const std::string& text) {
    std::string body;
    // Skips past the first quoted string. With no quote at all, npos + 1 wraps to 0 both times, so
    // the whole text is read.
    size_t first_quote = text.find('"'), second = text.find('"', first_quote + 1);
    std::string rest = text.substr(second + 1);
    for (size_t p = 0; p < rest.size();) {
        size_t e = rest.find('\n', p);
        std::string line = rest.substr(p, e == std::string::npos ? std::string::npos : e - p);
        // Lines are joined with nothing between them, so a number that ends a line needs its
        // comma: "1,2" followed by "3," would read as 1 and 23.
        if (!line.empty() && line[0] != '/') body += line;
        if (e == std::string::npos) break;
        p = e + 1;
    }
    std::vector<double> nums;
    for (size_t p = 0; p < body.size();) {
        size_t e = body.find(',', p);
        // A number counts only when a comma follows it; text after the last comma is dropped.
        if (e == std::string::npos) break;
        nums.push_back(std::atof(body.substr(p, e - p).c_str()));
        p = e + 1;
    }
    PModel m;
    // The first three numbers are skipped; the point count is the fourth.
    size_t k = 3;
    int np = static_cast<int>(nums[k++]);
    // Heights are stored in fifteenths of a cell, so a y of 30 becomes 2.0; x and z are already in
    // cells.
    for (int i = 0; i < np; ++i, k += 3) m.pts.push_back({nums[k], nums[k + 1] / 15.0, nums[k + 2]});
    int nt = static_cast<int>(nums[k++]);
    for (int i = 0; i < nt; ++i) {
        PModel::T t{};
        for (int c = 0; c < 3; ++c) {
            t.i[c] = static_cast<int>(nums[k++]);
            t.u[c] = static_cast<int>(nums[k++]);
            t.v[c] = static_cast<int>(nums[k++]);
        }
        t.tile = static_cast<int>(nums[k++]);
        m.tris.push_back(t);
    }
    return m;
}

// Borrows its model, which must outlive the drawing.
struct Placed {
    const PModel* m;
    Vec3 offset;
    double scale = 1.0;
    double raise = 0;  // turn about z (barrel elevation), before the offset
};

constexpr int W = 240, H = 180;
constexpr uint8_t BACKGROUND = 200;

Picture render(const std::vector<Placed>& parts, const Picture& sheet, Vec3 view_dir) {
    Picture pic(W, H);
    pic.palette = sheet.palette;
    // Index 200 is taken over for the backdrop, so a texel with that index would show in this
    // colour too.
    pic.palette[BACKGROUND] = {54, 70, 96};
    std::fill(pic.pixels.begin(), pic.pixels.end(), BACKGROUND);
    std::vector<double> depth(static_cast<size_t>(W) * H, 1e30);

    auto place = [](const Placed& p, Vec3 v) {
        // Turns about the part's own origin, then scales, then shifts, so the offset itself is
        // neither turned nor scaled.
        double c = std::cos(p.raise), s = std::sin(p.raise);
        Vec3 r{v.x * c - v.y * s, v.x * s + v.y * c, v.z};
        return r * p.scale + p.offset;
    };
    Vec3 lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    for (const Placed& p : parts)
        for (Vec3 v : p.m->pts) {
            Vec3 q = place(p, v);
            lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
            hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
        }
    Vec3 centre = (lo + hi) * 0.5;
    // The small addition keeps the radius above zero when all points coincide.
    double radius = length(hi - lo) * 0.5 + 1e-3;
    Vec3 fwd = normalize(view_dir * -1.0);
    // The view must not be straight up or down, or this cross product is zero and has no
    // direction.
    Vec3 right = normalize(cross({0, 1, 0}, fwd)), up = cross(fwd, right);
    // At 3.2 radii every point lies at least 2.2 radii ahead of the eye, so the divisions by depth
    // need no near clipping.
    Vec3 eye = centre - fwd * (radius * 3.2);
    // Focal length is 261 pixels. The bounding sphere then reaches 261 / sqrt(3.2 * 3.2 - 1),
    // about 86 pixels from the middle, inside the half height of 90.
    const double focal = H * 1.45;

    for (const Placed& p : parts)
        for (const auto& t : p.m->tris) {
            Vec3 cam[3];
            double sx[3], sy[3];
            for (int k = 0; k < 3; ++k) {
                Vec3 d = place(p, p.m->pts[t.i[k]]) - eye;
                cam[k] = {dot(d, right), dot(d, up), dot(d, fwd)};
                sx[k] = W / 2.0 + focal * cam[k].x / cam[k].z;
                sy[k] = H / 2.0 - focal * cam[k].y / cam[k].z;
            }
            // the game drops a triangle when det(a, b, c) > 0 in camera space
            if (dot(cam[0], cross(cam[1], cam[2])) > 0) continue;
            double area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
            // Triangles seen edge-on have no area to divide by.
            if (std::fabs(area) < 1e-9) continue;
            int x0 = std::max(0, static_cast<int>(std::floor(std::min({sx[0], sx[1], sx[2]}))));
            int x1 = std::min(W - 1, static_cast<int>(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
            int y0 = std::max(0, static_cast<int>(std::floor(std::min({sy[0], sy[1], sy[2]}))));
            int y1 = std::min(H - 1, static_cast<int>(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    double px = x + 0.5, py = y + 0.5;
                    // Dividing by the signed area makes all three weights positive inside the
                    // triangle, whichever way it winds on screen.
                    double w0 = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) / area;
                    double w1 = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) / area;
                    double w2 = 1 - w0 - w1;
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    double z = w0 * cam[0].z + w1 * cam[1].z + w2 * cam[2].z;
                    size_t at = static_cast<size_t>(y) * W + x;
                    // The nearest surface wins; at equal depth the one drawn first stays.
                    if (z >= depth[at]) continue;
                    depth[at] = z;
                    int u = std::clamp(static_cast<int>(w0 * t.u[0] + w1 * t.u[1] + w2 * t.u[2]), 0, 127);
                    int v = std::clamp(static_cast<int>(w0 * t.v[0] + w1 * t.v[1] + w2 * t.v[2]), 0, 127);
                    // Tiles are stacked down the sheet, 128 rows each: tile 3 with v 10 reads row
                    // 394. The clamps above keep rounding from reaching a neighbouring tile.
                    pic.pixels[at] = sheet.at(u, t.tile * 128 + v);
                }
        }
    return pic;
}

}  // namespace

void make_model_previews(Content& out) {
    // A copy: the previews added below may move the vector's elements.
    Picture sheet_copy(0, 0);
    for (const auto& p : out.previews)
        if (p.name == "texture2.png") sheet_copy = p.picture;
    const Picture* sheet = &sheet_copy;
    // Placed parts point into this map, so it must stay unchanged while they are in use.
    std::map<std::string, PModel> models;
    for (const auto& f : out.files)
        if (f.name.size() > 4 && f.name.compare(f.name.size() - 4, 4, ".ply") == 0)
            models[f.name] = parse(std::string(f.bytes.begin(), f.bytes.end()));
    const Vec3 view = normalize({0.9, 0.55, -0.75});  // from the front left, above
    for (const auto& [name, m] : models)
        out.previews.push_back({"model-" + name.substr(0, name.size() - 4) + ".png", render({{&m, {}}}, *sheet, view), -1});

    // The tank as the game puts it together.
    auto tank = [&](bool missiles, bool hat) {
        std::vector<Placed> parts;
        auto add = [&](const char* f, double x, double y, double z, double raise = 0, double s = 1) {
            // A missing model file makes at() throw.
            parts.push_back({&models.at(f), {x, y, z}, s, raise});
        };
        for (double side : {2.0, -2.0}) add("t-tread.ply", 0, 0, side);
        for (double side : {1.85, -1.85}) add("t-tguard.ply", 0, 1.2, side);
        add("t-base.ply", 0, 1.2, 0);
        add("t-turret.ply", 0, 2.8, 0);
        add("t-barrel.ply", 0, 2.5333, 0, 0.3);
        const double py[6] = {5, 8, 5, -5, -8, -5}, pz[6] = {-0.5, 0, 0.5, 0.5, 0, -0.5};
        for (double side : {1.0, -1.0}) {
            if (missiles) {
                add("t-mslpod.ply", 0, 3.0, 1.95 * side);
                // Six missiles ring each pod. Their heights are in fifteenths of a cell, their
                // sideways shifts in cells: i = 1 sits at 3.0 + 8 / 15, about 3.53. Multiplying by
                // side mirrors the ring.
                for (int i = 0; i < 6; ++i) add("missle.ply", 0, 3.0 + py[i] / 15, side * (1.95 + pz[i]));
            } else {
                add("t-lsrpod.ply", 0, 3.0, 1.5 * side);
            }
        }
        // With no offset, the scaling also lifts the hat: a point at height 2 moves to 2.7.
        if (hat) add("sombrero.ply", 0, 0, 0, 0, 1.35);
        return parts;
    };
    out.previews.push_back({"tank-missile-pods.png", render(tank(true, false), *sheet, view), -1});
    out.previews.push_back({"tank-laser-pods-hat.png", render(tank(false, true), *sheet, normalize({0.6, 0.5, 0.9})), -1});
    // From behind and above, as the chase view shows it.
    out.previews.push_back({"tank-rear.png", render(tank(false, false), *sheet, normalize({-0.9, 0.45, 0.3})), -1});
}

}  // namespace content
