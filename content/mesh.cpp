/*
 * Builds swatch-tagged triangle meshes and turns them into the text of the two model formats.
 * Flat-sided pieces go through add_outward, which fixes the winding from the piece's centre, while
 * lathe relies on the direction of its outline. Mesh::add then places finished pieces in a larger
 * mesh, carrying normals and winding through the transform. The normals end in write_ply, where
 * they become light and so texture rows; the file itself holds only points, texels and tile
 * numbers.
 */
#include "mesh.hpp"

#include <algorithm>
#include <cstdio>
#include <map>

namespace content {

// Expanded along the first row. Mesh::add needs only the sign: scale(-1, 1, 1) gives -1, a mirror.
double Mat3::det() const {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

Mat3 operator*(const Mat3& a, const Mat3& b) {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // A new Mat3 starts as the identity, so the cell must be cleared before summing.
            r.m[i][j] = 0;
            for (int k = 0; k < 3; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
        }
    return r;
}

// Follows from a.m * (b.m * p + b.t) + a.t. Order matters: translate(0, 1, 0) * scale(2, 2, 2)
// takes (1, 0, 0) to (2, 1, 0), the reverse product takes it to (2, 2, 0).
Xform operator*(const Xform& a, const Xform& b) { return {a.m * b.m, a.m.apply(b.t) + a.t}; }
Xform translate(double x, double y, double z) { return {Mat3{}, {x, y, z}}; }
Xform scale(double x, double y, double z) {
    Xform r;
    r.m.m[0][0] = x;
    r.m.m[1][1] = y;
    r.m.m[2][2] = z;
    return r;
}
Xform rot_x(double a) {
    Xform r;
    r.m = Mat3{{{1, 0, 0}, {0, std::cos(a), -std::sin(a)}, {0, std::sin(a), std::cos(a)}}};
    return r;
}
Xform rot_y(double a) {
    Xform r;
    r.m = Mat3{{{std::cos(a), 0, std::sin(a)}, {0, 1, 0}, {-std::sin(a), 0, std::cos(a)}}};
    return r;
}
Xform rot_z(double a) {
    Xform r;
    r.m = Mat3{{{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}}};
    return r;
}
// x goes to -y, which keeps the determinant at 1: a pure turn, so Mesh::add leaves the winding
// alone.
Xform axis_x() {  // y -> x
    Xform r;
    r.m = Mat3{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    return r;
}
Xform axis_z() {  // y -> z
    Xform r;
    r.m = Mat3{{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}};
    return r;
}

static Vec3 face_normal(Vec3 a, Vec3 b, Vec3 c) { return normalize(cross(b - a, c - a)); }

void Mesh::add(const Mesh& other, const Xform& x) {
    // Normals go through the cofactor matrix; a mirroring transform flips the
    // winding so the faces keep pointing out.
    const auto& m = x.m.m;
    // Uneven scaling would tilt normals moved by the plain matrix. With scale(1, 2, 1) the
    // cofactors are diag(2, 1, 2), so normal (1, 1, 0) becomes (2, 1, 0), still square to the edge
    // (1, -1, 0) that became (1, -2, 0). No division by the determinant is needed, as normalize
    // follows.
    Mat3 cof;
    cof.m[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    cof.m[0][1] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    cof.m[0][2] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    cof.m[1][0] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
    cof.m[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
    cof.m[1][2] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
    cof.m[2][0] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    cof.m[2][1] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
    cof.m[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    bool mirror = x.m.det() < 0;
    // The other mesh must not be this one: push_back may move the vector being walked.
    for (const Triangle& t : other.tris) {
        Triangle n = t;
        for (int i = 0; i < 3; ++i) {
            n.c[i].p = x.point(t.c[i].p);
            // Under a mirror the cofactor matrix points normals inward, hence the -1.
            n.c[i].n = normalize(cof.apply(t.c[i].n) * (mirror ? -1.0 : 1.0));
        }
        if (mirror) std::swap(n.c[1], n.c[2]);
        tris.push_back(n);
    }
}

void Mesh::triangle(Vec3 a, Vec3 b, Vec3 c, const Swatch& s) {
    // The cross product's length is twice the area, so this also skips slivers that have no usable
    // normal.
    if (length(cross(b - a, c - a)) < 1e-9) return;  // collapsed at a pole
    Vec3 n = face_normal(a, b, c);
    tris.push_back({{{a, n}, {b, n}, {c, n}}, s});
}

// Corners are stored per triangle, so f must return the same result for the same position or
// shared edges split. Winding is not rechecked: an f that mirrors the mesh would turn its faces
// inward. Smooth normals from lathe are lost.
void Mesh::displace(const std::function<Vec3(Vec3)>& f) {
    for (Triangle& t : tris) {
        for (Corner& c : t.c) c.p = f(c.p);
        Vec3 n = face_normal(t.c[0].p, t.c[1].p, t.c[2].p);
        for (Corner& c : t.c) c.n = n;
    }
}

// Winds every triangle of a convex piece so that it faces away from `centre`.
static void add_outward(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 centre, const Swatch& s) {
    Vec3 mid = (a + b + c) * (1.0 / 3);
    // Seen from the centre of a convex piece, an outward normal points the same way as the line to
    // the face's middle. A negative product means the corners turn the wrong way, so callers may
    // list them in either order.
    if (dot(cross(b - a, c - a), mid - centre) < 0) std::swap(b, c);
    m.triangle(a, b, c, s);
}

Mesh hexa(const std::array<Vec3, 8>& c, const Swatch& s) {
    Mesh m;
    Vec3 centre{};
    for (const Vec3& p : c) centre = centre + p * 0.125;
    // Each row walks round the rim of one side, so corners 0 and 2 of the row are a diagonal; {0,
    // 4, 6, 2} are the corners with bit 0 clear, the low x side. A side that is not flat folds
    // along that diagonal.
    static const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& f : faces) {
        add_outward(m, c[f[0]], c[f[1]], c[f[2]], centre, s);
        add_outward(m, c[f[0]], c[f[2]], c[f[3]], centre, s);
    }
    return m;
}

Mesh box(Vec3 lo, Vec3 hi, const Swatch& s) {
    std::array<Vec3, 8> c;
    // Corner 5 (binary 101) is (hi.x, lo.y, hi.z).
    for (int i = 0; i < 8; ++i) c[i] = {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
    return hexa(c, s);
}

Mesh prism(const std::vector<std::pair<double, double>>& xy, double z0, double z1, const Swatch& sides,
           const Swatch& faces) {
    Mesh m;
    Vec3 centre{0, 0, (z0 + z1) / 2};
    for (auto [x, y] : xy) centre = centre + Vec3{x, y, 0} * (1.0 / xy.size());
    size_t n = xy.size();
    auto at = [&xy](size_t i, double z) { return Vec3{xy[i].first, xy[i].second, z}; };
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        add_outward(m, at(i, z0), at(j, z0), at(j, z1), centre, sides);
        add_outward(m, at(i, z0), at(j, z1), at(i, z1), centre, sides);
    }
    // Each end is a fan from corner 0, n - 2 triangles, which covers the outline only if it is
    // convex. Six corners give 12 side and 8 end triangles.
    for (size_t i = 1; i + 1 < n; ++i) {
        add_outward(m, at(0, z0), at(i, z0), at(i + 1, z0), centre, faces);
        add_outward(m, at(0, z1), at(i, z1), at(i + 1, z1), centre, faces);
    }
    return m;
}

Mesh lathe(const std::vector<Ring>& rings, int sides, bool round, double phase) {
    Mesh m;
    // At least one ring is required, because k - 1 is unsigned and would wrap at zero.
    size_t k = rings.size();
    // Outline normal of each band: the outline's direction turned a quarter to
    // the outside.
    std::vector<std::pair<double, double>> band(k - 1);
    for (size_t i = 0; i + 1 < k; ++i) {
        double dr = rings[i + 1].r - rings[i].r, dy = rings[i + 1].y - rings[i].y;
        double l = std::hypot(dr, dy);
        // A wall going straight up gives (1, 0), outward; a floor running out from the axis gives
        // (0, -1), down. Two equal rings have no direction and get "up" as a filler.
        band[i] = l > 0 ? std::pair{dy / l, -dr / l} : std::pair{0.0, 1.0};
    }
    auto normal_at = [&](size_t ring, size_t b, double ang) {
        auto [nr, ny] = band[b];
        if (round) {
            // Picks the other band that meets at this ring: the one below for the band's lower
            // ring, the one above for its upper. The sum is normalized later, so a wall (1, 0) and
            // a flat top (0, 1) meet at 45 degrees. At either end of the outline the band is added
            // to itself, which changes nothing.
            size_t other = ring == b ? (b > 0 ? b - 1 : b) : (b + 1 < band.size() ? b + 1 : b);
            nr += band[other].first;
            ny += band[other].second;
        }
        return normalize(Vec3{nr * std::cos(ang), ny, nr * std::sin(ang)});
    };
    for (size_t i = 0; i + 1 < k; ++i) {
        // The swatch is copied into each triangle, so the pointers need to live only for this
        // call. The last ring's swatch is not read.
        const Swatch& s = *rings[i].s;
        for (int j = 0; j < sides; ++j) {
            // The modulo brings the last side back to exactly phase; phase + 2 * PI could round to
            // slightly different points and leave a seam.
            double a0 = phase + 2 * PI * j / sides, a1 = phase + 2 * PI * ((j + 1) % sides) / sides;
            if (j + 1 == sides) a1 = phase;
            auto pt = [&](size_t r, double a) {
                return Vec3{rings[r].r * std::cos(a), rings[r].y, rings[r].r * std::sin(a)};
            };
            Vec3 p00 = pt(i, a0), p10 = pt(i + 1, a0), p11 = pt(i + 1, a1), p01 = pt(i, a1);
            auto tri = [&](Vec3 a, size_t ra, double aa, Vec3 b, size_t rb, double ab, Vec3 c, size_t rc, double ac) {
                // Where a ring has radius 0, two corners of the quad coincide and one of its two
                // triangles vanishes here. Triangles are pushed without an outward test, since an
                // outline may bend back in, as a hollow muzzle does.
                if (length(cross(b - a, c - a)) < 1e-9) return;
                m.tris.push_back({{{a, normal_at(ra, i, aa)}, {b, normal_at(rb, i, ab)}, {c, normal_at(rc, i, ac)}}, s});
            };
            // (i, j), (i+1, j), (i+1, j+1), (i, j+1) winds outward for an
            // outline traced bottom-out-up-in.
            tri(p00, i, a0, p10, i + 1, a0, p11, i + 1, a1);
            tri(p00, i, a0, p11, i + 1, a1, p01, i, a1);
        }
    }
    return m;
}

Mesh sphere(double r, int sides, int bands, const Swatch& s) {
    std::vector<Ring> rings;
    for (int i = 0; i <= bands; ++i) {
        double a = PI * i / bands;
        rings.push_back({r * std::sin(a), -r * std::cos(a), &s});
    }
    // sin(PI) is not exactly 0 in floating point; forcing it makes all sides meet in a single pole
    // point.
    rings.front().r = rings.back().r = 0;
    return lathe(rings, sides, true);
}

// Bottom centre, bottom rim, top rim, top centre. y0 must be below y1, or the faces wind inward.
Mesh cylinder(double r, double y0, double y1, int sides, const Swatch& s) {
    return lathe({{0, y0, &s}, {r, y0, &s}, {r, y1, &s}, {0, y1, &s}}, sides);
}

// --- writers ---------------------------------------------------------------------

namespace {

constexpr double HEIGHT_STEPS = 15.0;  // height steps per cell in the files
// An edge two cells long asks for 52 columns, before write_ply shrinks it to fit the swatch.
constexpr double TEXELS_PER_CELL = 26.0;

std::string num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.4f", v);
    std::string s = b;
    // Tiny negative values print as "-0.0000"; without this, points on either side of zero would
    // get different keys in write_ply.
    if (s == "-0.0000") s = "0.0000";
    return s;
}

// How brightly a corner is lit: a sun high in front-left of a model facing +x,
// or, for fire, flickering patches.
double light(const Corner& c, const Swatch& s, uint32_t seed) {
    // Depends on position alone, so triangles sharing a corner agree on its brightness.
    if (s.glow) return clamp01(0.15 + 0.95 * noise3(c.p * 1.9, seed));
    static const Vec3 sun = normalize({0.45, 1.0, 0.3});
    double d = dot(c.n, sun);
    // Facing the sun gives 1.0, edge-on 0.3 and directly away 0.38, so undersides are not one flat
    // shade.
    return clamp01(0.3 + 0.7 * std::max(0.0, d) + 0.08 * std::max(0.0, -d));
}

}  // namespace

std::string write_ply(const std::string& name, const Mesh& mesh, bool backface) {
    std::vector<Vec3> points;
    std::map<std::string, int> index;
    struct Out {
        int i[3], u[3], v[3], tile;
    };
    std::vector<Out> out;
    uint32_t tri_no = 0;
    for (const Triangle& t : mesh.tris) {
        Out o{};
        for (int k = 0; k < 3; ++k) {
            Vec3 p = t.c[k].p;
            // The key is the text the point will have in the file, so corners that print alike
            // share one index, counted from 0 in order of first use.
            std::string key = num(p.x) + "," + num(p.y * HEIGHT_STEPS) + "," + num(p.z);
            auto it = index.find(key);
            if (it == index.end()) {
                it = index.emplace(key, static_cast<int>(points.size())).first;
                points.push_back(p);
            }
            o.i[k] = it->second;
        }
        // Rounding to four decimals can merge corners of a tiny triangle, which then has no area.
        if (o.i[0] == o.i[1] || o.i[1] == o.i[2] || o.i[0] == o.i[2]) continue;
        const Swatch& s = t.swatch;
        // Texels: columns along the longest edge, rows from the light with a
        // little of the surface across it, so the tile's grain shows.
        Vec3 p[3] = {t.c[0].p, t.c[1].p, t.c[2].p};
        int e = 0;
        double best = -1;
        for (int k = 0; k < 3; ++k) {
            double l = length(p[(k + 1) % 3] - p[k]);
            if (l > best) best = l, e = k;
        }
        Vec3 ex = normalize(p[(e + 1) % 3] - p[e]);
        // The normal crossed with ex lies in the triangle's plane, square to the longest edge.
        Vec3 ey = normalize(cross(cross(p[1] - p[0], p[2] - p[0]), ex));
        double su[3], sv[3];
        for (int k = 0; k < 3; ++k) {
            su[k] = dot(p[k] - p[e], ex) * TEXELS_PER_CELL;
            sv[k] = dot(p[k] - p[e], ey) * TEXELS_PER_CELL * 0.3;
        }
        double lo = std::min({su[0], su[1], su[2]}), hi = std::max({su[0], su[1], su[2]});
        // One column stays free at each side of the swatch. For columns 0..63 the width is 61: a
        // 3-cell edge wants 78 and shrinks by 61/78, while a 1-cell edge takes 26 and leaves 35 to
        // shift within. The hash of the triangle number picks that shift, the same in every run.
        double width = s.u1 - s.u0 - 2;
        double k_u = hi - lo > width ? width / (hi - lo) : 1.0;
        double slack = width - (hi - lo) * k_u;
        double start = s.u0 + 1 + slack * hash01(static_cast<int>(tri_no), 0, 0, 5);
        double vmid = (sv[0] + sv[1] + sv[2]) / 3;
        for (int k = 0; k < 3; ++k) {
            double l = light(t.c[k], s, 99);
            // Full light lands on v0, none on v1; with rows 3..124, light 0.3 gives row 87.7. The
            // grain offset is taken from the triangle's mean and held to 5 rows so it does not
            // drown the shading.
            double v = s.v0 + (1.0 - l) * (s.v1 - s.v0) + std::clamp(sv[k] - vmid, -5.0, 5.0);
            o.u[k] = std::clamp(static_cast<int>(std::lround(start + (su[k] - lo) * k_u)), s.u0, s.u1);
            // The offset can leave v0..v1, so this keeps the row inside the 128-row tile and off
            // its first and last rows.
            o.v[k] = std::clamp(static_cast<int>(std::lround(v)), 1, 126);
        }
        o.tile = s.tile;
        out.push_back(o);
        ++tri_no;
    }
    std::string f = "Poly \"" + name + "\"\n0,0," + std::string(backface ? "1" : "0") + ",\n";
    f += "/ points: x, y, z (x and z in cells, y in height steps at 15 a cell)\n";
    f += std::to_string(points.size()) + ",\n";
    for (const Vec3& pt : points) f += num(pt.x) + "," + num(pt.y * HEIGHT_STEPS) + "," + num(pt.z) + ",\n";
    f += "/ triangles: three (point, u, v), then the tile\n";
    f += std::to_string(out.size()) + ",\n";
    for (const Out& o : out) {
        for (int k = 0; k < 3; ++k)
            f += std::to_string(o.i[k]) + "," + std::to_string(o.u[k]) + "," + std::to_string(o.v[k]) + ",";
        f += std::to_string(o.tile) + ",\n";
    }
    return f;
}

// Points are written in the given order without merging, so the line indices, counted from 0, must
// refer to positions in that vector.
std::string write_wrp(RGB c, const std::vector<Vec3>& points, const std::vector<std::pair<int, int>>& lines) {
    std::string f = "Wire\n" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ",\n";
    f += "/ points: x, y, z (y in height steps at 15 a cell)\n";
    f += std::to_string(points.size()) + ",\n";
    for (const Vec3& p : points) f += num(p.x) + "," + num(p.y * HEIGHT_STEPS) + "," + num(p.z) + ",\n";
    f += "/ lines: first point, second point\n";
    f += std::to_string(lines.size()) + ",\n";
    for (auto [a, b] : lines) f += std::to_string(a) + "," + std::to_string(b) + ",\n";
    return f;
}

}  // namespace content
