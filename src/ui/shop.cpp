// The shop's screens: the team list, the tank screen with its turning
// preview, and the weapon shop; and shop() going through the teams.
#include "ui/shop.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ai/ai.h"
#include "assets/models.h"
#include "land/land.h"
#include "platform/platform.h"
#include "render/frame.h"
#include "render/model_draw.h"
#include "render/view.h"
#include "shell/capture.h"
#include "shell/settings.h"
#include "sound/sound.h"
#include "tanks/tank_weight.h"
#include "tanks/turn_state.h"
#include "ui/screen_kit.h"
#include "weapons/weapons.h"

// Kept between frames and tanks: angle and guard_spin carry on from one tank to the next, while
// tank_screen resets bubble when it opens.
shop_preview_state shop_preview;

namespace {
constexpr int SCAN_ESC = 1;
constexpr int SCREENSHOT_KEY = 2;  // the "1" key
constexpr int WHITE = GRADIENT_WHITE, GREY = GRADIENT_GREY, RED = GRADIENT_RED, ORANGE = GRADIENT_ORANGE;

constexpr float PREVIEW_TURN = 0.008726646259971648f;  // half a degree a frame
// Radians a frame for the three angles: 4/3, 1 and 2/3 of a degree.
constexpr float GUARD_TURN[3] = {0.023271056693257727f, 0.017453292519943295f, 0.011635528346628864f};
constexpr float HALF_PI = 1.57079628f;
constexpr int BUBBLE_FRAMES = 30;
constexpr int FIRST_ROW_WEAPON = 1;
// Rows of the team list that stay clear of Done (a console reset can put
// 127 tanks on a team); the rest are reached with Next.
constexpr int TEAM_ROWS = 19;

const char* const DONE_TEXT = "    Done?\nAre you sure?\n";
const char* const OVERWEIGHT_TEXT = "Maximum Tank Weight Exceeded\n\n        Reduce Load\n";

bool take(int scan) {
  if (key_down[scan] != 1) return false;
  key_down[scan] = 0;
  return true;
}

bool quitting() { return settings.quit_request == 1; }

void clear_screen_frame() {
  std::memset(double_buffer, 0, SCREEN_BYTES);
  clear_z_buffer();
}

// A click is the moment no button is held after one was; the button
// pressed first decides it. A button held when the screen opened makes
// no click.
struct click_reader {
  // Must stay declared before first, whose initialiser reads mouse.buttons.
  mouse_reader mouse;
  int first;
  int clicked = 0;  // this frame: 0 none, 1 left, 2 right

  // -1 marks a button already held; poll sets it to 0 on release without reporting a click.
  click_reader() : first(mouse.buttons ? -1 : 0) {}
  void poll() {
    mouse.poll();
    clicked = 0;
    if (mouse.buttons == 0) {
      if (first > 0) clicked = first;
      first = 0;
    } else if (first == 0) {
      first = (mouse.buttons & 1) ? 1 : 2;
    }
  }
};

// The end of every shop frame: the pointer, a screenshot while "1" is held
// (when captures are on), then the frame is shown.
void end_frame(const click_reader& clicks) {
  // Drawn into the back buffer, so present_screen gets no mouse and adds no second pointer. Each
  // screen's loop clears the buffer before its next frame.
  draw_pointer(double_buffer, clicks.mouse.x, clicks.mouse.y, clicks.mouse.buttons);
  if (settings.shots == 1 && key_down[SCREENSHOT_KEY]) save_screenshot("tfall_");
  present_screen();
}

std::string format(const char* f, const std::string& a, const std::string& b) {
  char text[256];
  std::snprintf(text, sizeof text, f, a.c_str(), b.c_str());
  return text;
}

// Negative values drop the format and go through screen_number.
std::string int_text(const char* f, int64_t v) {
  if (v < 0) return screen_number(v);
  char text[32];
  std::snprintf(text, sizeof text, f, static_cast<long long>(v));
  return text;
}

// Fuel as whole units: 12.9 gives 12. NaN and huge negative values give 0 and huge positive ones
// 1e15, because converting a float outside the range of int64_t is undefined.
int64_t fuel_units(float fuel) {
  if (!(fuel > -1e15f)) return 0;  // NaN too
  return fuel < 1e15f ? static_cast<int64_t>(fuel) : int64_t{1000000000000000};
}

team_type& team_of(const tank_type& t) { return teams[team_slot(t.team)]; }

// The left column's item under a click, or -1.
int item_at(int y) {
  for (int i = 0; i < SHOP_ITEMS; i++) {
    const int row = shop_item_of(i).row;
    // Ten rows a label: one at row 50 takes clicks from 47 to 56.
    if (y >= row - 3 && y <= row + 6) return i;
  }
  return -1;
}

// An item not owned yet: the question, or why it cannot be had.
void offer(tank_type& t, int item) {
  const shop_item_info& info = shop_item_of(item);
  const std::string price = screen_number(info.price), money = screen_number(team_of(t).money);
  if (!can_afford(t.team, info.price)) {
    message_box(format(info.cant, price, money).c_str(), BOX_BUTTONS_OK);
    return;
  }
  if (message_box(format(info.ask, price, money).c_str(), BOX_BUTTONS_YES_NO) != BOX_YES) return;
  if (buy_item(t.team, t, item) == 1 && item == ITEM_STRONG) shop_preview.bubble = BUBBLE_FRAMES;
}

// Prev and Next walk the team's tanks; the list comes back at either end.
void browse(const std::vector<int32_t>& members, int k) {
  const int count = static_cast<int>(members.size());
  for (;;) {
    // The ends of the list get no button: with three members k 0 offers only Next, k 1 both and k
    // 2 only Prev. A lone tank offers neither.
    const int nav = (k >= 1 ? NAV_PREV : 0) | (k < count - 1 ? NAV_NEXT : 0);
    const int answer = tank_screen(tank_list.tanks[members[k]], nav, k + 1, count);
    if (quitting()) return;
    if (answer == TANK_PREV && k > 0)
      k--;
    else if (answer == TANK_NEXT && k < count - 1)
      k++;
    else
      return;
  }
}

// An underscore is four pixels wide in a five-pixel cell, so a second copy two pixels over closes
// the gaps into a solid line. Its ink is on the glyph's fifth row, which puts the lines at row - 2
// and row + 6, above and below the label.
void draw_marks(int row, const char* word) {
  const std::string line(std::strlen(word), '_');
  for (int x : {29, 31}) {
    draw_screen_centred(x, row - 6, line.c_str(), ORANGE);
    draw_screen_centred(x, row + 2, line.c_str(), ORANGE);
  }
}
}  // namespace

// Indices into tank_list.tanks in list order; empty when no tank is on the team.
std::vector<int32_t> team_members(int32_t team) {
  std::vector<int32_t> members;
  for (int32_t i = 0; i < tank_list.count; i++)
    if (tank_list.tanks[i].team == team) members.push_back(i);
  return members;
}

void team_screen_draw(int32_t team, const std::vector<int32_t>& members) {
  draw_screen_centred(160, 5, ("Team #" + std::to_string(team)).c_str(), WHITE);
  draw_screen_text(10, 15, "Tank Name", RED);
  draw_screen_text(10, 23, "Click to Modify", RED);
  draw_screen_centred(175, 15, "Last Round", ORANGE);
  draw_screen_centred(275, 15, "Game Total", ORANGE);
  for (int x : {150, 250}) draw_screen_centred(x, 23, "Kills", RED);
  for (int x : {200, 300}) draw_screen_centred(x, 23, "Dmg", RED);
  for (size_t k = 0; k < members.size(); k++) {
    const tank_type& t = tank_list.tanks[members[k]];
    if (k >= TEAM_ROWS) break;
    const int y = 35 + 8 * static_cast<int>(k);
    draw_screen_text(10, y, t.name, WHITE);
    draw_screen_centred(150, y, screen_number(t.round_kills).c_str(), GREY);
    draw_screen_centred(200, y, screen_number(t.round_damage).c_str(), GREY);
    draw_screen_centred(250, y, screen_number(t.kills).c_str(), GREY);
    draw_screen_centred(300, y, screen_number(t.damage).c_str(), GREY);
  }
  draw_screen_centred(140, 190, "Done", WHITE);
}

// Unless Done is confirmed, every path that opens another screen or a box goes back to the top of
// the loop, so the frame is rebuilt and the mouse polled before anything is presented.
void team_screen(int32_t team) {
  const std::vector<int32_t> members = team_members(team);
  click_reader clicks;
  for (;;) {
    clicks.poll();
    if (quitting()) return;
    clear_screen_frame();
    team_screen_draw(team, members);
    bool ask = take(SCAN_ESC);  // taken first, or the box would see it too
    if (clicks.clicked) {
      const int x = clicks.mouse.x, y = clicks.mouse.y;
      const int k = (y - 35) / 8;  // rows 35 + 8k, clicked from 35 + 8k to 40 + 8k
      // The test y >= 35 is needed because the division rounds towards zero, giving k 0 for y 28
      // to 34 as well. A click at y 50 gives k 1 but lies past 48, in the gap below that row, and
      // is ignored.
      if (x <= 149 && y >= 35 && k < static_cast<int>(members.size()) && k < TEAM_ROWS && y < 41 + 8 * k) {
        browse(members, k);
        continue;  // the list is drawn afresh
      }
      if (x >= 126 && x <= 154 && y >= 188 && y <= 196) ask = true;
    }
    if (ask) {
      if (message_box(DONE_TEXT, BOX_BUTTONS_YES_NO) == BOX_YES) break;
      continue;
    }
    end_frame(clicks);
  }
  clear_screen_frame();
}

// Draws the tank and also advances the turntable, the shield's spin and the bubble countdown, so
// it must run once a frame. land.camera keeps this preview view on return.
void tank_preview_draw(const tank_type& t) {
  camera_type& cam = land.camera;
  land.set_camera(0, 0, -1);  // the eye level with the ground the tank stands on
  // Read before the camera is moved for the preview; centre_y is measured from it.
  const fixed ground = cam.eye_y;
  cam.m[9] = FIXED_ONE;
  cam.m[10] = 2 * FIXED_ONE;
  cam.m[11] = -16 * FIXED_ONE;
  cam.yaw = 0;
  cam.pitch = 0.39269908f;
  cam.roll = 0;
  cam.update_camera_matrix();

  // A copy, so the tank's own place, heading and recoil survive the preview.
  tank_type shown = t;
  shown.x = shown.z = 0;
  shown.heading = shop_preview.angle;
  shown.pitch = shown.roll = shown.elevation = 0;
  shown.recoil = 0;
  shown.cow_mode = -1;
  draw_tank_body(shown, false);

  const fixed centre_y = ground + 2 * yscale * FIXED_ONE;
  if (shop_preview.bubble > 0) {
    // Bit 2 makes the bubble flash: counting down from 30 it is drawn for 30 to 28, hidden for 27
    // to 24, drawn for 23 to 20, and so on.
    if (shop_preview.bubble & 4)
      draw_wire_object(&wire_object_table[WIRE_SPHERE4], 0, centre_y, 0, 0, hull_yaw(shown), 0, 5, 4, 5, 0, 0, 0);
    shop_preview.bubble--;
  }
  if (equipment_in_use(t.shield) == SHIELD_ACTIVE) {
    for (int k = 0; k < 3; k++) shop_preview.guard_spin[k] += GUARD_TURN[k];
    const float* s = shop_preview.guard_spin;
    for (int k = 0; k < 4; k++)
      draw_object(&object_table[OBJ_TRACER], 0, centre_y, 0, s[0], s[1] + k * HALF_PI, s[2], 1, 1, 1,
                  5 * FIXED_ONE, 0, 0);
  }
  shop_preview.angle += PREVIEW_TURN;
}

void tank_screen_draw(const tank_type& t, int nav, int position, int count) {
  const team_type& team = team_of(t);
  draw_screen_centred(140, 2, t.name, WHITE);
  draw_screen_centred(140, 10, ("Team " + std::to_string(t.team)).c_str(), WHITE);
  draw_screen_centred(140, 18, (std::to_string(position) + " of " + std::to_string(count)).c_str(), WHITE);

  draw_screen_centred(30, 10, "Pod Weapons", RED);
  draw_screen_centred(30, 50, "Shields", RED);
  draw_screen_centred(30, 100, "Engine", RED);
  for (int i = 0; i < SHOP_ITEMS; i++) {
    const shop_item_info& info = shop_item_of(i);
    draw_screen_centred(30, info.row, info.label, item_owned(t, i) ? WHITE : GREY);
    if (item_fitted(t, i)) draw_marks(info.row, info.label);
  }
  draw_screen_centred(30, 160, "Gas", RED);
  draw_screen_centred(30, 170, (screen_number(fuel_units(t.fuel)) + " Units").c_str(), GREY);
  draw_screen_centred(30, 180, "Buy More", can_afford(t.team, FUEL_PRICE) ? WHITE : GREY);

  draw_screen_centred(140, 190, "Back", WHITE);
  if (nav & NAV_PREV) draw_screen_centred(100, 190, "Prev", WHITE);
  if (nav & NAV_NEXT) draw_screen_centred(180, 190, "Next", WHITE);

  draw_screen_centred(260, 2, "Team Arsenal", RED);
  draw_screen_centred(260, 10, "Buy More", WHITE);
  for (int w = FIRST_ROW_WEAPON; w < NUM_WEAPONS; w++) {
    const int row = 20 + 10 * (w - 1);
    draw_screen_centred(235, row, screen_number(t.ammo[w]).c_str(), t.ammo[w] < 1 ? GREY : WHITE);
    const std::string label = std::string(weapon_short_name(w)) + " (" + screen_number(team.arsenal[w]) + ")";
    draw_screen_text(250, row, label.c_str(), team.arsenal[w] < 1 ? GREY : WHITE);
  }
  const int64_t weight = tank_weight(t);
  draw_screen_text(250, 170, "Tank Weight", WHITE);
  draw_screen_centred(230, 170, screen_number(weight).c_str(),
                      turn_state.weight_limit == 1 && weight > MAX_TANK_WEIGHT ? RED : WHITE);
}

// Carries out one click and tells tank_screen what follows: CLICK_STAY shows the frame,
// CLICK_REDRAW drops it because a box or another screen has used the back buffer, and the TANK_
// answers ask to leave. nav is checked again, so a button that is not drawn cannot be clicked.
int tank_screen_click(tank_type& t, int x, int y, int button, int nav) {
  if (x >= 1 && x <= 59) {
    if (y >= 177 && y <= 184) {
      buy_fuel(t.team, t);
      return CLICK_STAY;
    }
    const int item = item_at(y);
    if (item < 0) return CLICK_STAY;
    if (!item_owned(t, item)) {
      offer(t, item);
      return CLICK_REDRAW;
    }
    fit_item(t, item);
    if (item == ITEM_MISSLE_PODS || item == ITEM_LASER_PODS) sound.play_sample(SAMPLE_CHANGE1);
    if (item == ITEM_STRONG) shop_preview.bubble = BUBBLE_FRAMES;
    return CLICK_STAY;
  }
  if (y >= 188 && y <= 196) {
    if (x >= 126 && x <= 154) return TANK_BACK;
    if ((nav & NAV_PREV) && x >= 81 && x <= 119) return TANK_PREV;
    if ((nav & NAV_NEXT) && x >= 161 && x <= 199) return TANK_NEXT;
  }
  if (x >= 231 && x <= 289 && y >= 9 && y <= 16) {
    weapon_shop(t.team);
    return CLICK_REDRAW;
  }
  if (x > 235)
    for (int w = FIRST_ROW_WEAPON; w < NUM_WEAPONS; w++) {
      // Matches the rows of tank_screen_draw: weapon 3 is drawn at row 40 and takes y 37 to 46.
      const int top = 17 + 10 * (w - 1);
      if (y < top || y >= top + 10) continue;
      // The right button moves from tank to arsenal, the left from arsenal to tank; the sound
      // plays only when the move answers 1.
      const int moved = button == 2 ? move_to_arsenal(t.team, t, w) : move_to_tank(t.team, t, w);
      if (moved == 1) sound.play_sample(SAMPLE_CHANGE2);
      break;
    }
  return CLICK_STAY;
}

int tank_screen(tank_type& t, int nav, int position, int count) {
  // An Esc left from before the screen opened must not close it.
  key_down[SCAN_ESC] = 0;
  shop_preview.bubble = 0;
  click_reader clicks;
  for (;;) {
    clicks.poll();
    if (quitting()) break;
    clear_screen_frame();
    tank_preview_draw(t);
    tank_screen_draw(t, nav, position, count);
    int answer = take(SCAN_ESC) ? TANK_BACK : CLICK_STAY;
    // Esc goes first: a click in the same frame is then dropped.
    if (answer == CLICK_STAY && clicks.clicked)
      answer = tank_screen_click(t, clicks.mouse.x, clicks.mouse.y, clicks.clicked, nav);
    // The click may have run a box or the weapon shop in which the window closed, so quitting is
    // asked again before acting on the answer.
    if (quitting()) break;
    if (answer >= 0) {
      // Back, Prev and Next all pass this check, so a refusal keeps the player on this tank; only
      // quitting gets past it.
      if (may_leave(t)) {
        clear_screen_frame();
        return answer;
      }
      message_box(OVERWEIGHT_TEXT, BOX_BUTTONS_OK);
      continue;
    }
    if (answer == CLICK_REDRAW) continue;
    end_frame(clicks);
  }
  clear_screen_frame();
  return TANK_BACK;
}

void weapon_shop_draw(int32_t team) {
  const team_type& s = teams[team_slot(team)];
  draw_screen_centred(160, 5, ("Team #" + std::to_string(team)).c_str(), WHITE);
  draw_screen_centred(160, 180, "Team Money", GREY);
  draw_screen_centred(160, 187, screen_number(s.money).c_str(), WHITE);
  draw_screen_centred(50, 180, "Back", WHITE);
  draw_screen_text(10, 20, "Click to Buy", RED);
  draw_screen_centred(150, 20, "Cost", RED);
  draw_screen_centred(200, 20, "You Have", RED);
  for (int w = FIRST_ROW_WEAPON; w < NUM_WEAPONS; w++) {
    const int row = 38 + 8 * (w - 1);
    const int colour = can_afford(team, weapon_price(w)) ? WHITE : GREY;
    draw_screen_text(10, row, weapon_short_name(w), colour);
    // The fixed widths keep the columns lined up, since centring goes by string length: 250
    // becomes four blanks and the digits. The empty precision prints a price of 0 as blanks, while
    // %4.1lld below still prints a 0.
    draw_screen_centred(150, row, int_text("%7.lld", weapon_price(w)).c_str(), colour);
    draw_screen_centred(200, row, int_text("%4.1lld", s.arsenal[w]).c_str(), s.arsenal[w] < 1 ? RED : WHITE);
  }
}

// 1 means Back, 0 stay; a purchase also answers 0, and the next frame shows the new stock.
int weapon_shop_click(int32_t team, int x, int y) {
  if (x > 35 && x < 65 && y >= 178 && y <= 186) return 1;
  if (x > 99) return 0;
  for (int w = FIRST_ROW_WEAPON; w < NUM_WEAPONS; w++) {
    // Weapon 1 is drawn at row 38 and takes y 38 to 44; y 45 falls between it and weapon 2.
    const int top = 37 + 8 * (w - 1);
    if (y > top && y < top + 8) {
      if (buy_weapon(team, w) == 1) sound.play_sample(SAMPLE_CHANGE1);
      break;
    }
  }
  return 0;
}

void weapon_shop(int32_t team) {
  click_reader clicks;
  for (;;) {
    clicks.poll();
    if (quitting()) break;
    clear_screen_frame();
    weapon_shop_draw(team);
    if (take(SCAN_ESC)) break;
    if (clicks.clicked && weapon_shop_click(team, clicks.mouse.x, clicks.mouse.y) == 1) break;
    end_frame(clicks);
  }
  // Leaving by the mouse can still find Esc set, which the tank screen behind would take as its
  // own.
  key_down[SCAN_ESC] = 0;
  clear_screen_frame();
}

void shop() {
  uint8_t saved[768];
  // Must come before the gradients overwrite palette entries 192 to 216; load_palette at the end
  // puts them back.
  save_palette(saved);
  set_gradient(GRADIENT_WHITE, 63, 63, 63);
  set_gradient(GRADIENT_GREY, 24, 24, 24);
  set_gradient(GRADIENT_RED, 63, 0, 0);
  set_gradient(GRADIENT_ORANGE, 63, 32, 0);
  set_gradient(GRADIENT_BLUE, 0, 0, 63);
  for (int32_t team = 0; team < NUM_TEAMS && !quitting(); team++) {
    if (teams[team].in_use != 1) continue;
    const std::vector<int32_t> members = team_members(team);
    if (members.empty()) continue;  // a team in use can lose its tanks to a console reset
    bool person = false;
    // One tank with computer 0 is enough to give the whole team the screens; ai_buy serves teams
    // without one.
    for (int32_t i : members) person |= tank_list.tanks[i].computer == 0;
    if (person)
      team_screen(team);
    else
      ai_buy(team);
  }
  // Blacked out first, so the last shop frame is not seen in the restored palette's colours.
  std::memset(graphics_screen(), 0, SCREEN_BYTES);
  load_palette(saved);
  if (double_buffer) clear_frame();  // ready for the next frame of play
}
