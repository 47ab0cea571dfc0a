/*
 * Builds the Options menu and the key-binding menu and runs each through menu_run. Both loop: a
 * pass makes a fresh menu from the current settings and carries over only the selected row, so
 * labels and sliders show what the last pass changed. The volume sliders act through their change
 * callbacks, while the view distance is applied after menu_run returns.
 */
#include "ui/options_menu.h"

#include <memory>
#include <string>

#include "console/console.h"
#include "console/keys.h"
#include "land/land.h"
#include "shell/settings.h"
#include "sound/sound.h"
#include "ui/menu.h"
#include "ui/ui_common.h"

const int default_key_codes[CONFIGURABLE_KEYS] = {80, 72, 75, 77, 30, 44, 57, 28, 47, 14, 25};
const char* const key_menu_names[CONFIGURABLE_KEYS] = {
    "Look Up", "Look Down", "Turn Left", "Turn Right", "Forward", "Backward",
    "Fire", "Change Weapon", "Toggle View", "Bomb View", "Plane View"};

namespace {
constexpr int VIEW_SLIDER = 0;

void sound_volume_changed(int value) { sound.set_master_volume(value); }

void cd_volume_changed(int value) {
  // Slider steps 0 to 31 become volumes 0 to 248.
  settings.cd_volume = value * 8;
  set_cd_volume_line(settings.cd_volume);
}

int key_item() { return 1; }  // never called: Enter captures a key

// The name is padded to 20 columns and the key right-aligned in 10, which makes 30 characters
// unless the key's name is longer than 10. A code without a name leaves blanks.
std::string key_label(int k) {
  std::string label = std::string(key_menu_names[k]);
  label.resize(20, ' ');
  const int code = settings.key_bindings[k];
  const std::string name = code < KEY_NAME_COUNT ? key_name(code) : "";
  label += std::string(name.size() < 10 ? 10 - name.size() : 0, ' ') + name;
  return label;
}
}  // namespace

int options_menu() {
  int selected = 0;
  for (;;) {
    auto m = std::make_unique<menu_type>();
    menu_create(*m);
    m->selected = selected;
    menu_add_slider(*m, 8, 64, 15, view_size / 4, "View Distance  ");
    menu_add_slider(*m, 1, 30, 15, sound.master_volume, "Sound Volume   ");
    menu_set_change(*m, 1, sound_volume_changed);
    menu_add_slider(*m, 0, 31, 15, settings.cd_volume / 8, "CD Volume      ");
    menu_set_change(*m, 2, cd_volume_changed);
    menu_add_action(*m, key_menu, "Set Keyboard Controls         ");
    const int answer = menu_run(*m);
    // Slider steps 8 to 64 stand for view sizes 32 to 256.
    const int view = m->items[VIEW_SLIDER].value * 4;
    if (view != view_size) exec_echo(&console, ("set_view_size " + std::to_string(view)).c_str());
    selected = m->selected;
    // key_menu answers 1, which reopens Options on the same row; Esc answers 255 and ends the
    // loop.
    if (answer != 1 || settings.quit_request == 1) break;
  }
  rewrite_autoexec(&console, view_size, sound.master_volume);
  return 1;
}

int key_menu() {
  int selected = 0;
  for (;;) {
    auto m = std::make_unique<menu_type>();
    menu_create(*m);
    m->selected = selected;
    for (int k = 0; k < CONFIGURABLE_KEYS; k++) {
      menu_add_action(*m, key_item, key_label(k).c_str());
      menu_set_capture(*m, k);
    }
    menu_add_action(*m, restore_default_keys, "Restore Defaults");
    const int answer = menu_run(*m);
    selected = m->selected;
    if (answer == MENU_ESC || settings.quit_request == 1) return 1;
  }
}

// The non-zero answer ends menu_run, so key_menu rebuilds its labels from the restored bindings.
int restore_default_keys() {
  for (int k = 0; k < CONFIGURABLE_KEYS; k++) settings.key_bindings[k] = static_cast<uint8_t>(default_key_codes[k]);
  return 1;
}
