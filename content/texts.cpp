// The name list of the New Game screen and the settings a first start needs.
#include "content.hpp"

namespace content {

namespace {

// Invented nicknames, at most 20 characters each.
const char* const names[] = {
    "Major Mayhem",    "Sgt. Rumble",      "Captain Crater",  "Rusty Treads",    "Boom Boom Betty",
    "Colonel Ka-Blam", "Lt. Shellshock",   "Dusty Tracks",    "The Mad Gunner",  "Iron Molly",
    "Howitzer Hank",   "Tread Lightly",    "Sir Blastalot",   "Commander Crunch", "Barrage Baron",
    "Gunny Grit",      "Ms. Trajectory",   "Turret Tom",      "Mortar Mabel",    "Shrapnel Sue",
    "Corporal Clank",  "Admiral Dirt",     "Private Puddle",  "Duchess of Dents", "Hot Barrel Harry",
    "Madame Parabola", "Doc Detonator",    "Muddy Marvin",    "Cap'n Kettle",    "Big Bang Bob",
    "Lady Longshot",   "Brigadier Bump",   "Sarge Sprocket",  "Ricochet Rita",   "Major Oops",
    "Cannonball Kate", "Wobbly Walter",    "Flak Jackie",     "General Nuisance", "Trench Tilly",
};

}  // namespace

void make_texts(Content& out) {
    std::string list;
    for (const char* n : names) list += std::string(n) + "\n";
    out.add_text("randname.abc", list);

    // What the setup program writes for the virtual card at its default
    // resources (port 220, IRQ 5, DMA 1, a 16), the game speed, then the
    // lines the options menu saves: view size, volumes and all 19 key
    // bindings. The menu's rewrite keeps the speed and its comment.
    std::string cfg =
        "sound irq 5\n"
        "sound dma 1\n"
        "sound addr 220\n"
        "sound type \"SB 16\"\n"
        "sound init\n"
        "rem The game's clocks count 20 frames a second at speed 1; the display runs at 70 Hz.\n"
        "speed 3.5\n"
        "set_view_size 128\n"
        "sound set_master_volume 20\n"
        "cd volume 255\n";
    static const struct {
        const char* action;
        int scan;
    } keys[19] = {
        {"KEY_UP", 80},        {"KEY_DOWN", 72},       {"KEY_LEFT", 75},        {"KEY_RIGHT", 77},
        {"KEY_FORWARD", 30},   {"KEY_BACKWARD", 44},   {"KEY_FIRE", 57},        {"KEY_WEAP_SEL", 28},
        {"KEY_VIEW", 47},      {"KEY_BOMB_VIEW", 14},  {"KEY_PLANEVIEW", 25},   {"KEY_SLIDE_LEFT", 17},
        {"KEY_SLIDE_RIGHT", 16}, {"KEY_OUT_INS", 82},  {"KEY_OUT_HOME", 71},    {"KEY_OUT_PGUP", 73},
        {"KEY_OUT_DEL", 83},   {"KEY_OUT_END", 79},    {"KEY_OUT_PGDN", 81},
    };
    for (const auto& k : keys) cfg += std::string("key ") + k.action + " " + std::to_string(k.scan) + "\n";
    out.add_text("autoexec.cfg", cfg);
}

}  // namespace content
