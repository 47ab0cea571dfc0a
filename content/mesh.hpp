// Triangle meshes built from a few primitives, and the writers of the game's
// two model formats. Meshes are built in cells (y too); the writers turn y into
// height steps at 15 a cell.
//
// Winding: a triangle (a, b, c) faces the side its normal (b - a) x (c - a)
// points to. The game drops triangles whose normal points away from the eye, so
// every primitive winds its triangles with that normal pointing out.
#pragma once

#include <array>
#include <functional>

#include "content.hpp"

namespace content {

struct Mat3 {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 apply(Vec3 v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    double det() const;
};
Mat3 operator*(const Mat3& a, const Mat3& b);

struct Xform {
    Mat3 m;
    Vec3 t;
    Vec3 point(Vec3 p) const { return m.apply(p) + t; }
};
Xform operator*(const Xform& a, const Xform& b);  // a after b
Xform translate(double x, double y, double z);
Xform scale(double x, double y, double z);
Xform rot_x(double a);  // turns y toward z
Xform rot_y(double a);  // turns z toward x
Xform rot_z(double a);  // turns x toward y
// The lathe's axis is y; these put it along x or z.
Xform axis_x();
Xform axis_z();

struct Corner {
    Vec3 p, n;
};
struct Triangle {
    Corner c[3];
    Swatch swatch;
};

struct Mesh {
    std::vector<Triangle> tris;
    void add(const Mesh& m, const Xform& x = {});
    void triangle(Vec3 a, Vec3 b, Vec3 c, const Swatch& s);  // flat normal
    // Moves every corner by f(position); shared points move alike so the mesh
    // stays closed. Normals become the new faces' normals.
    void displace(const std::function<Vec3(Vec3)>& f);
};

// Eight corners, corner i at (x = i & 1, y = i >> 1 & 1, z = i >> 2 & 1).
Mesh hexa(const std::array<Vec3, 8>& c, const Swatch& s);
Mesh box(Vec3 lo, Vec3 hi, const Swatch& s);
// A convex outline in the x-y plane (either turning), extruded from z0 to z1.
Mesh prism(const std::vector<std::pair<double, double>>& xy, double z0, double z1, const Swatch& sides,
           const Swatch& faces);

// A surface of revolution about y. The outline runs from the axis at the
// bottom, out, up and back in to the axis at the top; each ring's swatch
// covers the band up to the next ring. `round` smooths the light along the
// outline too (spheres, blobs).
struct Ring {
    double r, y;
    const Swatch* s;
};
Mesh lathe(const std::vector<Ring>& rings, int sides, bool round = false, double phase = 0);
Mesh sphere(double r, int sides, int bands, const Swatch& s);
Mesh cylinder(double r, double y0, double y1, int sides, const Swatch& s);

std::string write_ply(const std::string& name, const Mesh& m, bool backface);
std::string write_wrp(RGB colour6, const std::vector<Vec3>& points,
                      const std::vector<std::pair<int, int>>& lines);

}  // namespace content
