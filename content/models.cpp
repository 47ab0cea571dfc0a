// The 31 polygon models and the 2 wire models, composed from primitives.
// Units are cells. Orientation follows how the game places each model: the
// tank and its parts face +x with their sides along z; shells, rockets, bombs,
// flying missiles and the plane fly nose first along +z; the cow and the car
// walk toward -z; the pod missiles point along +x.
#include "mesh.hpp"

namespace content {

namespace {

using namespace swatch;

Mesh rotated(const Mesh& m, const Xform& x) {
    Mesh r;
    r.add(m, x);
    return r;
}

// --- trees: a stump and a top that together are the whole tree ---------------

// A landscape object stands at the height of one corner of its cell, so on a
// slope its foot would hang in the air: trunks and posts reach this far
// below their base, into the ground. A model's height is its highest point,
// so nothing else moves.
constexpr double TRUNK_FOOT = 0.7, POST_FOOT = 0.8;

Mesh pine_stump() {
    return lathe({{0, -TRUNK_FOOT, &bark}, {0.26, -TRUNK_FOOT, &bark}, {0.26, 0, &bark}, {0.2, 0.8, &wood_cut},
                  {0, 0.8, &wood_cut}},
                 7);
}
Mesh pine_top() {
    Mesh m = lathe({{0, 0.8, &bark}, {0.2, 0.8, &bark}, {0.12, 2.2, &bark}, {0, 2.2, &bark}}, 7);
    const double tiers[3][3] = {{1.0, 1.55, 3.7}, {2.3, 1.2, 5.0}, {3.6, 0.85, 6.3}};  // base, radius, tip
    for (int i = 0; i < 3; ++i) {
        auto [base, r, tip] = tiers[i];
        m.add(lathe({{0, base + 0.35, &needles}, {r, base, &needles}, {0, tip, &needles}}, 8, false, i * 0.4));
    }
    return m;
}

Mesh oak_stump() {
    return lathe({{0, -TRUNK_FOOT, &bark}, {0.34, -TRUNK_FOOT, &bark}, {0.34, 0, &bark}, {0.26, 0.9, &wood_cut},
                  {0, 0.9, &wood_cut}},
                 7);
}
Mesh oak_top() {
    Mesh m = lathe({{0, 0.9, &bark}, {0.26, 0.9, &bark}, {0.16, 3.0, &bark}, {0, 3.0, &bark}}, 7);
    m.add(box({-0.08, 2.2, -0.08}, {0.9, 2.36, 0.08}, bark), rot_z(0.6) * translate(0, 0.0, 0));
    const double blobs[5][4] = {{0, 3.7, 0, 1.55}, {0.95, 3.1, 0.55, 1.1}, {-0.85, 3.25, -0.6, 1.15},
                                {0.1, 4.6, -0.2, 1.05}, {-0.6, 3.5, 0.85, 0.95}};
    for (int i = 0; i < 5; ++i) {
        Mesh b = sphere(blobs[i][3], 7, 5, leaves);
        uint32_t seed = 300 + i;
        b.displace([seed](Vec3 p) { return p * (0.85 + 0.3 * noise3(p * 1.7, seed)); });
        m.add(b, translate(blobs[i][0], blobs[i][1], blobs[i][2]));
    }
    return m;
}

Mesh join(const Mesh& a, const Mesh& b) {
    Mesh m = a;
    m.add(b);
    return m;
}

Mesh rock_model() {
    Mesh m = sphere(1.0, 8, 5, swatch::rock);
    m.displace([](Vec3 p) { return p * (0.78 + 0.45 * noise3(p * 1.3 + Vec3{5, 5, 5}, 41)); });
    Mesh r = rotated(m, translate(0, -0.1, 0) * scale(1.05, 0.62, 0.9));
    Mesh small = sphere(0.5, 6, 4, swatch::rock);
    small.displace([](Vec3 p) { return p * (0.75 + 0.5 * noise3(p * 2.3, 42)); });
    r.add(small, translate(0.85, 0.05, 0.45));
    return r;
}

Mesh cow() {
    Mesh m;
    // Black patches as whole groups of the body's triangles, by a coarse
    // noise over the body.
    Mesh body = sphere(1.0, 10, 6, hide);
    for (Triangle& t : body.tris) {
        Vec3 c = (t.c[0].p + t.c[1].p + t.c[2].p) * (1.0 / 3);
        if (noise3(c * 2.3 + Vec3{3, 1, 2}, 87) < 0.44) t.swatch = patch;
    }
    m.add(body, translate(0, 1.3, 0.05) * scale(0.58, 0.5, 1.25));
    // head, toward -z
    m.add(hexa({Vec3{-0.3, 1.3, -1.2}, {0.3, 1.3, -1.2}, {-0.32, 1.9, -1.2}, {0.32, 1.9, -1.2},
                {-0.22, 1.2, -1.95}, {0.22, 1.2, -1.95}, {-0.24, 1.62, -1.95}, {0.24, 1.62, -1.95}},
               hide));
    m.add(box({-0.24, 1.12, -2.12}, {0.24, 1.48, -1.9}, pink));
    m.add(box({-0.33, 1.62, -1.62}, {-0.28, 1.72, -1.5}, hoof));  // eyes
    m.add(box({0.28, 1.62, -1.62}, {0.33, 1.72, -1.5}, hoof));
    for (int s = -1; s <= 1; s += 2) {
        m.add(lathe({{0, 0, &white}, {0.07, 0, &white}, {0, 0.4, &white}}, 5), translate(s * 0.3, 1.85, -1.35) * rot_z(-s * 0.9));
        m.add(box({-0.2, -0.05, -0.08}, {0.2, 0.05, 0.08}, hide), translate(s * 0.45, 1.72, -1.3) * rot_z(s * 0.3));
    }
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sz = -1; sz <= 1; sz += 2) {
            Xform at = translate(sx * 0.32, 0, sz * 0.78);
            m.add(lathe({{0, 0.16, &hide}, {0.14, 0.16, &hide}, {0.16, 1.05, &hide}, {0, 1.05, &hide}}, 6), at);
            m.add(cylinder(0.15, 0, 0.18, 6, hoof), at);
        }
    m.add(sphere(0.26, 6, 4, pink), translate(0, 0.86, 0.5));
    m.add(box({-0.04, -0.75, -0.04}, {0.04, 0, 0.04}, hide), translate(0, 1.62, 1.3) * rot_x(0.25));
    m.add(box({-0.08, -0.98, -0.08}, {0.08, -0.72, 0.08}, hoof), translate(0, 1.62, 1.3) * rot_x(0.25));
    return m;
}

Mesh pole() {
    return lathe({{0, -POST_FOOT, &bark}, {0.1, -POST_FOOT, &bark}, {0.1, 1.95, &red}, {0.1, 2.25, &white},
                  {0.06, 2.35, &white}, {0, 2.35, &white}},
                 6);
}

// --- the tank: parts that meet at the offsets the game draws them at ----------
// treads at z = +-2.0 on the ground, guards 1.2 up at z = +-1.85, hull 1.2 up,
// turret 2.8 up, barrel pivot 2.5333 up, missile pods +-1.95 and laser pods
// +-1.5 at 3.0 up.

Mesh tread() {
    Mesh m = prism({{-2.55, 0.0}, {2.55, 0.0}, {3.2, 0.55}, {3.05, 1.05}, {-3.05, 1.05}, {-3.2, 0.55}}, -0.45, 0.45,
                   track, rubber);
    for (int k = -2; k <= 2; ++k) m.add(cylinder(0.42, -0.5, 0.5, 8, steel), translate(k * 1.1, 0.5, 0) * axis_z());
    m.add(cylinder(0.3, -0.49, 0.49, 8, gunmetal), translate(2.78, 0.62, 0) * axis_z());
    m.add(cylinder(0.3, -0.49, 0.49, 8, gunmetal), translate(-2.78, 0.62, 0) * axis_z());
    return m;
}

Mesh track_guard() {
    Mesh m = box({-3.3, 0, -0.66}, {3.1, 0.14, 0.66}, armour);
    m.add(hexa({Vec3{3.1, 0, -0.66}, {3.55, -0.42, -0.66}, {3.1, 0.14, -0.66}, {3.6, -0.3, -0.66},
                {3.1, 0, 0.66}, {3.55, -0.42, 0.66}, {3.1, 0.14, 0.66}, {3.6, -0.3, 0.66}},
               armour));
    m.add(hexa({Vec3{-3.55, -0.25, -0.66}, {-3.3, 0, -0.66}, {-3.58, -0.14, -0.66}, {-3.3, 0.14, -0.66},
                {-3.55, -0.25, 0.66}, {-3.3, 0, 0.66}, {-3.58, -0.14, 0.66}, {-3.3, 0.14, 0.66}},
               armour));
    return m;
}

Mesh hull() {
    Mesh m = prism({{-3.15, 0.0}, {2.3, 0.0}, {3.35, 0.55}, {3.1, 0.85}, {0.7, 1.6}, {-2.9, 1.6}, {-3.25, 1.1}},
                   -1.18, 1.18, armour, armour);
    m.add(box({-2.75, 1.5, -0.8}, {-1.55, 1.6, 0.8}, gunmetal));  // engine grille, flush with the roof
    for (int s = -1; s <= 1; s += 2) m.add(box({3.1, 0.64, s * 0.9 - 0.12}, {3.28, 0.82, s * 0.9 + 0.12}, yellow));
    // The rear, which the chase view always shows: a stowage bin, two
    // exhausts, tail lights and tow hooks.
    m.add(box({-3.5, 0.28, -0.5}, {-3.0, 0.74, 0.5}, gunmetal));
    m.add(box({-3.54, 0.42, -0.52}, {-3.46, 0.5, 0.52}, steel));  // the bin's strap
    for (int s = -1; s <= 1; s += 2) {
        m.add(cylinder(0.13, -3.5, -3.0, 8, gunmetal), translate(0, 1.0, s * 0.78) * axis_x());
        m.add(cylinder(0.07, -3.52, -3.45, 6, track), translate(0, 1.0, s * 0.78) * axis_x());  // soot in the pipe
        m.add(box({-3.32, 0.78, s * 1.02 - 0.1}, {-3.1, 0.92, s * 1.02 + 0.1}, red_glow));
        m.add(box({-3.42, 0.08, s * 0.62 - 0.06}, {-3.1, 0.2, s * 0.62 + 0.06}, steel));
    }
    return m;
}

Mesh turret() {
    Mesh m = hexa({Vec3{-1.7, 0, -1.05}, {1.25, 0, -1.05}, {-1.5, 0.8, -0.85}, {0.95, 0.8, -0.85},
                   {-1.7, 0, 1.05}, {1.25, 0, 1.05}, {-1.5, 0.8, 0.85}, {0.95, 0.8, 0.85}},
                  armour);
    m.add(hexa({Vec3{0.9, -0.5, -0.42}, {1.55, -0.42, -0.34}, {0.9, 0.45, -0.42}, {1.55, 0.35, -0.34},
                {0.9, -0.5, 0.42}, {1.55, -0.42, 0.34}, {0.9, 0.45, 0.42}, {1.55, 0.35, 0.34}},
               armour));
    m.add(cylinder(0.36, 0.75, 0.95, 8, gunmetal), translate(-0.55, 0, 0.3));
    m.add(box({0.2, 0.78, -0.7}, {0.45, 0.98, -0.45}, gunmetal));  // periscope
    m.add(box({-2.05, 0.12, -0.75}, {-1.62, 0.62, 0.75}, track));  // stowage basket at the back
    return m;
}

Mesh barrel() {
    // The axis is the pivot line; the muzzle ends 4.0 out, where shells start.
    return rotated(lathe({{0, 0.6, &gunmetal},
                          {0.2, 0.6, &steel},
                          {0.19, 1.9, &steel},
                          {0.26, 2.05, &gunmetal},
                          {0.26, 2.45, &steel},
                          {0.18, 2.6, &steel},
                          {0.17, 3.55, &gunmetal},
                          {0.25, 3.6, &gunmetal},
                          {0.25, 4.0, &gunmetal},
                          {0.12, 4.0, &gunmetal},
                          {0.12, 3.8, &gunmetal},
                          {0, 3.8, &gunmetal}},
                         8),
                   axis_x());
}

const double pod_y[6] = {5, 8, 5, -5, -8, -5};  // height steps at 15 a cell
const double pod_z[6] = {-0.5, 0, 0.5, 0.5, 0, -0.5};

Mesh missile_pod() {
    Mesh m = box({-0.95, -0.75, -0.74}, {0.35, 0.75, 0.74}, armour);
    for (int i = 0; i < 6; ++i)  // launch tube mouths
        m.add(cylinder(0.19, 0.33, 0.4, 8, gunmetal), translate(0, pod_y[i] / 15.0, pod_z[i]) * axis_x());
    m.add(box({-0.5, -0.95, -0.2}, {0.1, -0.75, 0.2}, gunmetal));
    return m;
}

Mesh laser_pod() {
    Mesh m = rotated(lathe({{0, -1.0, &gunmetal},
                            {0.2, -1.0, &gunmetal},
                            {0.3, -0.7, &steel},
                            {0.3, 1.1, &steel},
                            {0.24, 1.3, &red_glow},
                            {0.14, 1.4, &red_glow},
                            {0, 1.4, &red_glow}},
                           8),
                     axis_x());
    m.add(box({-0.5, -0.55, -0.15}, {0.5, -0.22, 0.15}, armour));
    return m;
}

// Shared by the pod missile (along +x) and the flying missile (along +z).
Mesh missile_along_y() {
    Mesh m = lathe({{0, -0.5, &gunmetal},
                    {0.1, -0.5, &white},
                    {0.15, -0.4, &white},
                    {0.15, 0.7, &red},
                    {0.1, 0.95, &red},
                    {0, 1.1, &red}},
                   8);
    for (int k = 0; k < 4; ++k)
        m.add(box({-0.015, -0.5, 0.14}, {0.015, -0.2, 0.25}, red), rot_y(k * PI / 2 + PI / 4));
    return m;
}

Mesh shell() {  // nose +z
    Mesh m = lathe({{0, -0.55, &gunmetal},
                    {0.12, -0.55, &gunmetal},
                    {0.2, -0.35, &gunmetal},
                    {0.2, 0.12, &yellow},
                    {0.2, 0.24, &gunmetal},
                    {0.12, 0.5, &red},
                    {0, 0.62, &red}},
                   8);
    for (int k = 0; k < 4; ++k) m.add(box({-0.02, -0.6, 0.1}, {0.02, -0.28, 0.3}, steel), rot_y(k * PI / 2));
    return rotated(m, axis_z());
}

Mesh jaffa() {  // nose +z
    Mesh m = lathe({{0, -0.9, &gunmetal},
                    {0.13, -0.9, &gunmetal},
                    {0.25, -0.72, &orange},
                    {0.25, 0.5, &orange},
                    {0.16, 0.85, &orange},
                    {0, 1.0, &orange}},
                   8);
    for (int k = 0; k < 4; ++k)
        m.add(hexa({Vec3{-0.02, -0.85, 0.2}, {0.02, -0.85, 0.2}, {-0.02, -0.35, 0.2}, {0.02, -0.35, 0.2},
                    {-0.02, -0.95, 0.5}, {0.02, -0.95, 0.5}, {-0.02, -0.7, 0.5}, {0.02, -0.7, 0.5}},
                   gunmetal),
              rot_y(k * PI / 2 + PI / 4));
    return rotated(m, axis_z());
}

Mesh da_bomb() {
    // Rolling, the game sets it a quarter of its height above the ground: the
    // ball's bottom is at -height/4 so it rests on the ground.
    Mesh m = sphere(0.9, 10, 7, gunmetal);
    m = rotated(m, translate(0, 0.48, 0));
    m.add(cylinder(0.22, 1.25, 1.5, 8, steel));
    m.add(cylinder(0.05, 1.5, 1.62, 5, straw));
    m.add(sphere(0.08, 5, 3, flame_core), translate(0, 1.6, 0));
    m.add(box({-0.92, 0.4, -0.08}, {0.92, 0.56, 0.08}, white));  // a white band
    return m;
}

Mesh sombrero(double base) {
    return lathe({{0, base, &straw},
                  {1.35, base + 0.04, &straw},
                  {1.42, base + 0.1, &straw},
                  {1.3, base + 0.14, &straw},
                  {0.48, base + 0.16, &hatband},
                  {0.45, base + 0.36, &straw},
                  {0.38, base + 0.6, &straw},
                  {0.22, base + 0.8, &straw},
                  {0, base + 0.84, &straw}},
                 12);
}
// The hat sits on the turret roof when drawn at 1.35 with the tank, and on the
// driver's head in the car.
constexpr double HAT_BASE = 2.8;

Mesh mobile() {  // faces -z
    Mesh m = box({-0.85, 0.3, -1.5}, {0.85, 0.85, 1.5}, red);
    m.add(hexa({Vec3{-0.8, 0.85, -1.5}, {0.8, 0.85, -1.5}, {-0.8, 0.98, -1.5}, {0.8, 0.98, -1.5},
                {-0.8, 0.85, -0.4}, {0.8, 0.85, -0.4}, {-0.8, 1.1, -0.4}, {0.8, 1.1, -0.4}},
               yellow));
    m.add(hexa({Vec3{-0.75, 1.1, -0.45}, {0.75, 1.1, -0.45}, {-0.7, 1.55, -0.3}, {0.7, 1.55, -0.3},
                {-0.75, 1.1, -0.35}, {0.75, 1.1, -0.35}, {-0.7, 1.55, -0.2}, {0.7, 1.55, -0.2}},
               blue));  // windscreen
    m.add(box({-0.8, 0.85, 0.9}, {0.8, 1.05, 1.5}, yellow));
    for (int s = -1; s <= 1; s += 2) m.add(box({s * 0.86 - 0.02, 0.5, -1.4}, {s * 0.86 + 0.02, 0.62, 1.4}, blue));
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sz = -1; sz <= 1; sz += 2)
            m.add(cylinder(0.33, -0.12, 0.12, 8, rubber), translate(sx * 0.85, 0.33, sz * 0.98) * axis_x());
    for (int s = -1; s <= 1; s += 2) m.add(box({s * 0.55 - 0.12, 0.6, -1.56}, {s * 0.55 + 0.12, 0.78, -1.48}, white));
    // the driver
    m.add(lathe({{0, 0.85, &blue}, {0.32, 0.85, &blue}, {0.3, 1.8, &white}, {0.12, 2.2, &pink}, {0, 2.2, &pink}}, 8),
          translate(0, 0, 0.25));
    m.add(sphere(0.33, 8, 5, pink), translate(0, HAT_BASE - 0.33, 0.25));
    return m;
}

Mesh plane() {  // nose +z, wings along x
    Mesh m = rotated(lathe({{0, -2.3, &steel},
                            {0.12, -2.3, &steel},
                            {0.3, -1.2, &steel},
                            {0.42, 0.3, &steel},
                            {0.4, 1.4, &red},
                            {0.28, 2.0, &red},
                            {0, 2.25, &red}},
                           8),
                     axis_z());
    m.add(sphere(1.0, 8, 5, blue), translate(0, 0.36, 0.85) * scale(0.27, 0.22, 0.6));
    for (int s = -1; s <= 1; s += 2) {
        auto wing = [&](double x0, double x1, double y0, double y1, double zt0, double zt1, double zl0, double zl1,
                        double h0, double h1, const Swatch& sw) {
            double a = s * x0, b = s * x1;
            m.add(hexa({Vec3{a, y0 - h0, zt0}, {b, y1 - h1, zt1}, {a, y0 + h0, zt0}, {b, y1 + h1, zt1},
                        {a, y0 - h0, zl0}, {b, y1 - h1, zl1}, {a, y0 + h0, zl0}, {b, y1 + h1, zl1}},
                       sw));
        };
        wing(0.3, 2.2, -0.05, 0.1, -0.5, -0.25, 0.75, 0.4, 0.07, 0.04, steel);
        wing(2.2, 2.65, 0.1, 0.13, -0.25, -0.2, 0.4, 0.3, 0.04, 0.03, red);
        wing(0.2, 1.05, 0.05, 0.08, -2.25, -2.2, -1.6, -1.9, 0.04, 0.03, steel);  // tail plane
        m.add(rotated(lathe({{0, -0.6, &gunmetal}, {0.17, -0.6, &gunmetal}, {0.19, 0.5, &gunmetal},
                             {0.1, 0.95, &red}, {0, 0.95, &red}},
                            8),
                      axis_z()),
              translate(s * 1.15, -0.12, 0.1));
    }
    m.add(hexa({Vec3{-0.04, 0.2, -2.3}, {0.04, 0.2, -2.3}, {-0.03, 1.05, -2.3}, {0.03, 1.05, -2.3},
                {-0.04, 0.25, -1.5}, {0.04, 0.25, -1.5}, {-0.03, 1.05, -2.0}, {0.03, 1.05, -2.0}},
               steel));
    return m;
}

Mesh explosion_stem() {
    // Hangs below its origin: the game lifts it as the cap rises, five cells at
    // the end of the blast.
    return lathe({{0, -5.0, &smoke_fire}, {1.0, -5.0, &smoke_fire}, {0.75, -3.5, &smoke_fire},
                  {0.55, -1.4, &fire}, {0.7, -0.2, &fire}, {0, 0.0, &fire}},
                 8);
}

Mesh explosion_cap() {
    return lathe({{0, -0.35, &smoke_fire}, {0.9, -0.3, &smoke_fire}, {1.5, 0.05, &fire}, {1.35, 0.5, &fire},
                  {0.85, 0.85, &flame_core}, {0, 1.0, &flame_core}},
                 10, true);
}

// --- wire models -------------------------------------------------------------------

std::string shield_sphere() {
    std::vector<Vec3> pts{{0, -1, 0}, {0, 1, 0}};
    std::vector<std::pair<int, int>> lines;
    const int meridians = 10, parallels = 5;
    for (int p = 0; p < parallels; ++p) {
        double lat = -PI / 2 + PI * (p + 1) / (parallels + 1);
        for (int k = 0; k < meridians; ++k) {
            double lon = 2 * PI * k / meridians;
            pts.push_back({std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)});
        }
    }
    auto id = [](int p, int k) { return 2 + p * meridians + (k % meridians); };
    for (int p = 0; p < parallels; ++p)
        for (int k = 0; k < meridians; ++k) lines.push_back({id(p, k), id(p, k + 1)});
    for (int k = 0; k < meridians; ++k) {
        lines.push_back({0, id(0, k)});
        for (int p = 0; p + 1 < parallels; ++p) lines.push_back({id(p, k), id(p + 1, k)});
        lines.push_back({id(parallels - 1, k), 1});
    }
    return write_wrp({20, 52, 63}, pts, lines);
}

std::string laser_emitter() {
    // Four prongs from the pod's lens to a focus point, and a ring round them.
    std::vector<Vec3> pts{{2.25, 0, 0}};
    std::vector<std::pair<int, int>> lines;
    for (int k = 0; k < 4; ++k) {
        double a = PI / 4 + k * PI / 2;
        pts.push_back({1.35, 0.22 * std::cos(a), 0.22 * std::sin(a)});
    }
    for (int k = 0; k < 4; ++k) lines.push_back({1 + k, 0});
    for (int k = 0; k < 8; ++k) {
        double a = k * PI / 4;
        pts.push_back({1.8, 0.13 * std::cos(a), 0.13 * std::sin(a)});
    }
    for (int k = 0; k < 8; ++k) lines.push_back({5 + k, 5 + (k + 1) % 8});
    pts.push_back({1.4, 0, 0});
    lines.push_back({13, 0});
    return write_wrp({63, 14, 8}, pts, lines);
}

}  // namespace

void make_models(Content& out) {
    struct Model {
        const char* file;
        const char* name;
        Mesh mesh;
    };
    Mesh pod_missile = rotated(missile_along_y(), translate(0.15, 0, 0) * axis_x());
    Mesh fly_missile = rotated(missile_along_y(), axis_z());
    Mesh beam = rotated(lathe({{0, -1.1, &red_glow}, {0.13, -0.8, &red_glow}, {0.13, 0.8, &red_glow}, {0, 1.1, &red_glow}}, 4),
                        axis_x());
    // Listed in the order of the game's model table.
    std::vector<Model> models = {
        {"tree.ply", "pine", join(pine_stump(), pine_top())},
        {"tree2.ply", "oak", join(oak_stump(), oak_top())},
        {"rock1.ply", "rock", rock_model()},
        {"bomb1.ply", "shell", shell()},
        {"boom1top.ply", "blast cap", explosion_cap()},
        {"boom1bot.ply", "blast stem", explosion_stem()},
        {"boom1sph.ply", "fireball", sphere(1.6, 10, 7, fire)},
        {"cow1.ply", "cow", cow()},
        {"jaffa.ply", "jaffa", jaffa()},
        {"pole.ply", "pole", pole()},
        {"tr1top.ply", "pine top", pine_top()},
        {"tr2top.ply", "oak top", oak_top()},
        {"tr1notop.ply", "pine stump", pine_stump()},
        {"tr2notop.ply", "oak stump", oak_stump()},
        {"dabomb.ply", "da bomb", da_bomb()},
        {"mobile.ply", "mobile", mobile()},
        {"sombrero.ply", "sombrero", sombrero(HAT_BASE)},
        {"sombrer2.ply", "sombrero 2", sombrero(0)},
        {"t-tread.ply", "tread", tread()},
        {"t-tguard.ply", "track guard", track_guard()},
        {"t-base.ply", "hull", hull()},
        {"t-turret.ply", "turret", turret()},
        {"t-barrel.ply", "barrel", barrel()},
        {"tracer.ply", "tracer", sphere(0.35, 8, 5, flame_core)},
        {"plane.ply", "plane", plane()},
        {"t-mslpod.ply", "missile pod", missile_pod()},
        {"missle.ply", "pod missile", pod_missile},
        {"missle2.ply", "missile", fly_missile},
        {"sh_strng.ply", "shield", sphere(1.0, 10, 6, shield_glow)},
        {"t-lsrpod.ply", "laser pod", laser_pod()},
        {"laser.ply", "laser", beam},
    };
    for (const Model& m : models) out.add_text(m.file, write_ply(m.name, m.mesh, true));
    out.add_text("sphere4.wrp", shield_sphere());
    out.add_text("t-lsrpod.wrp", laser_emitter());
}

}  // namespace content
