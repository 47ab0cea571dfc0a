// What the content program makes: every data file of the game, as bytes, plus
// preview images for people to look at.
#pragma once

#include <string>
#include <vector>

#include "common.hpp"

namespace content {

struct OutputFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

struct PreviewImage {
    std::string name;  // file name of the PNG
    Picture picture;
    int transparent = -1;
};

struct Content {
    std::vector<OutputFile> files;
    std::vector<PreviewImage> previews;
    void add_text(const std::string& name, const std::string& text) {
        files.push_back({name, std::vector<uint8_t>(text.begin(), text.end())});
    }
};

// Texture tiles of texture2.pcx (tile t = rows 128t .. 128t+127).
enum Tile {
    TILE_BARK = 0,
    TILE_LEAVES = 1,
    TILE_ROCK = 2,
    TILE_HIDE = 3,
    TILE_GROUND = 4,
    TILE_PAD = 5,
    TILE_ARMOUR = 6,
    TILE_SCORCHED = 7,
    TILE_METAL = 8,
    TILE_FIRE = 9,
    TILE_WATER = 10,
    TILE_STRAW = 11,
    TILE_PAINT = 12,
    TILE_TREAD = 13,
    TILE_BANK = 14,
};

// A part of a model tile. On the model tiles the row v carries the light: row 0
// is fully lit, row 127 in shadow, so a triangle is shaded by the rows its
// corners pick. Columns u0..u1 hold one surface (a tile may hold several).
struct Swatch {
    int tile;
    int u0, u1;
    int v0 = 3, v1 = 124;  // the rows the light maps onto
    bool glow = false;     // lit by noise instead of by the sun (fire)
};

namespace swatch {
inline const Swatch bark{TILE_BARK, 0, 95};
inline const Swatch wood_cut{TILE_BARK, 96, 127};
inline const Swatch leaves{TILE_LEAVES, 0, 63};
inline const Swatch needles{TILE_LEAVES, 64, 127};
inline const Swatch rock{TILE_ROCK, 0, 127};
inline const Swatch hide{TILE_HIDE, 0, 47};
inline const Swatch patch{TILE_HIDE, 48, 79};  // the black patches of the hide
inline const Swatch pink{TILE_HIDE, 80, 103};
inline const Swatch hoof{TILE_HIDE, 104, 127};
inline const Swatch armour{TILE_ARMOUR, 0, 127};
inline const Swatch steel{TILE_METAL, 0, 63};
inline const Swatch gunmetal{TILE_METAL, 64, 127};
inline const Swatch fire{TILE_FIRE, 0, 127, 3, 124, true};
inline const Swatch flame_core{TILE_FIRE, 0, 127, 2, 40, true};
inline const Swatch smoke_fire{TILE_FIRE, 0, 127, 40, 124, true};
inline const Swatch orange{TILE_FIRE, 0, 127, 38, 70};
inline const Swatch straw{TILE_STRAW, 0, 95};
inline const Swatch hatband{TILE_STRAW, 96, 127};
inline const Swatch red{TILE_PAINT, 0, 31};
inline const Swatch white{TILE_PAINT, 32, 63};
inline const Swatch yellow{TILE_PAINT, 64, 95};
inline const Swatch blue{TILE_PAINT, 96, 127};
inline const Swatch red_glow{TILE_PAINT, 0, 31, 2, 30, true};
inline const Swatch shield_glow{TILE_PAINT, 96, 127, 2, 40, true};
inline const Swatch track{TILE_TREAD, 0, 63};
inline const Swatch rubber{TILE_TREAD, 64, 127};
}  // namespace swatch

// The 192 texture colours (texture2.pcx colours 0..191).
const Palette& texture_palette();

void make_textures(Content& out);
void make_pictures(Content& out);
void make_models(Content& out);
void make_sounds(Content& out);
void make_texts(Content& out);
// The music disc: a data track and the pieces, in "cd/".
void make_music(Content& out);
// Pictures of every model and of the assembled tank (needs the models and textures).
void make_model_previews(Content& out);

}  // namespace content
