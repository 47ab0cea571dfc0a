// The Options menu and the key configuration, run through their keys; what
// they leave in "autoexec.cfg".
#include <string>
#include <vector>

#include "land/land.h"
#include "sound/sound.h"
#include "ui/options_menu.h"
#include "ui_fixture.h"

namespace {
using tf_test::tap;
constexpr int ESC = 1, ENTER = 28, X = 45, UP = 72, LEFT = 75, RIGHT = 77, DOWN = 80;

class options_test : public tf_test::ui_fixture {
 protected:
  void SetUp() override {
    ui_fixture::SetUp();
    saved_view = view_size;
    saved_volume = sound.master_volume;
    land.set_view_size(100);
    sound.master_volume = 20;
    write_text("autoexec.cfg", "sound irq 5\r\nrem mine\r\nkey KEY_FIRE 3\r\ncd volume 8\r\n");
  }
  void TearDown() override {
    land.set_view_size(saved_view);
    sound.master_volume = saved_volume;
    ui_fixture::TearDown();
  }
  std::vector<std::string> saved_lines() const {
    std::vector<std::string> lines;
    std::string text = read_text("autoexec.cfg"), line;
    for (char c : text) {
      if (c == '\r') continue;
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    return lines;
  }
  void press_repeatedly(int key, int n) {
    for (int i = 0; i < n; i++) keys({tap(key)});
  }
  int saved_view = 0, saved_volume = 0;
};

TEST_F(options_test, sliders_move_the_settings_and_closing_saves_them) {
  press_repeatedly(RIGHT, 1);  // view distance 25 -> 26
  keys({tap(DOWN)});
  press_repeatedly(RIGHT, 15);  // sound volume stops at 30
  keys({tap(DOWN), tap(LEFT), tap(RIGHT), tap(RIGHT)});  // CD: 31 -> 30 -> 31 -> 31
  keys({tap(ESC)});
  EXPECT_EQ(options_menu(), 1);
  EXPECT_EQ(view_size, 104) << "the view distance changes when the run ends";
  EXPECT_EQ(sound.master_volume, 30);
  EXPECT_EQ(settings.cd_volume, 248);

  const std::vector<std::string> lines = saved_lines();
  ASSERT_EQ(lines.size(), 2u + 3u + NUM_KEYS);
  EXPECT_EQ(lines[0], "sound irq 5");
  EXPECT_EQ(lines[1], "rem mine");
  EXPECT_EQ(lines[2], "set_view_size 104");
  EXPECT_EQ(lines[3], "sound set_master_volume 30");
  EXPECT_EQ(lines[4], "cd volume 248");
  EXPECT_EQ(lines[5], "key KEY_UP 0");
  EXPECT_FALSE(std::filesystem::exists("autoexec.tmp")) << "written through the temporary file";

  // Volume down to its floor; an untouched view distance is left alone.
  press_repeatedly(DOWN, 1);
  press_repeatedly(LEFT, 40);
  keys({tap(ESC)});
  EXPECT_EQ(options_menu(), 1);
  EXPECT_EQ(sound.master_volume, 1);
  EXPECT_EQ(view_size, 104);
}

TEST_F(options_test, a_view_size_off_the_slider_steps_is_rounded_when_a_run_ends) {
  struct row {
    int size;
    int after;
  } cases[] = {{102, 100}, {300, 256}, {100, 100}};
  for (const row& c : cases) {
    land.set_view_size(c.size);
    keys({tap(ESC)});
    options_menu();
    EXPECT_EQ(view_size, c.after) << c.size;
  }
}

TEST_F(options_test, key_configuration_captures_restores_and_is_saved) {
  settings.key_bindings[KEY_FIRE] = 57;
  keys({tap(DOWN), tap(DOWN), tap(DOWN), tap(ENTER)});  // Set Keyboard Controls
  for (int i = 0; i < KEY_FIRE; i++) keys({tap(DOWN)});
  keys({tap(ENTER)});                      // capture for Fire
  frames.push_back({{ENTER | 0x80, X}});   // Enter let go, X pressed
  keys({tap(ESC)});                        // out of the key menu
  keys({tap(ESC)});                        // and of Options
  options_menu();
  EXPECT_EQ(settings.key_bindings[KEY_FIRE], X);
  const std::vector<std::string> lines = saved_lines();
  ASSERT_EQ(lines.size(), 2u + 3u + NUM_KEYS);
  EXPECT_EQ(lines[5 + KEY_FIRE], "key KEY_FIRE 45");

  // Restore Defaults, then Esc out of both menus.
  keyboard_byte(X | 0x80);
  keys({tap(UP), tap(ENTER)});  // up from the first item: Set Keyboard Controls
  keys({tap(UP), tap(ENTER)});  // up from the first item: Restore Defaults
  keys({tap(ESC), tap(ESC)});
  options_menu();
  const int defaults[CONFIGURABLE_KEYS] = {80, 72, 75, 77, 30, 44, 57, 28, 47, 14, 25};
  for (int k = 0; k < CONFIGURABLE_KEYS; k++) EXPECT_EQ(settings.key_bindings[k], defaults[k]) << k;
  EXPECT_EQ(saved_lines()[5], "key KEY_UP 80");
}

TEST_F(options_test, without_a_settings_file_nothing_is_saved) {
  std::filesystem::remove("autoexec.cfg");
  keys({tap(ESC)});
  EXPECT_EQ(options_menu(), 1);
  EXPECT_FALSE(std::filesystem::exists("autoexec.cfg"));
  EXPECT_FALSE(std::filesystem::exists("autoexec.tmp"));
}
}  // namespace
