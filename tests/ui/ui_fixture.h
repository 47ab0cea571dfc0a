// Menus and screens run their own loops: the fixture feeds them keyboard
// bytes and mouse states one presented frame at a time, in a scratch folder.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "console/commands.h"
#include "console/console.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "render/frame.h"
#include "shell/settings.h"
#include "ui/screen_kit.h"

namespace tf_test {

// One frame of input: keyboard bytes (make codes, break codes with 0x80) and
// optionally the mouse at a pixel with its buttons.
struct input_frame {
  std::vector<int> bytes;
  int mouse_x = -1, mouse_y = -1, buttons = -1;
  std::function<void()> also = nullptr;  // anything else to do on that frame
};

// A key press. Make and break in one frame would cancel out before anyone
// looked; the loops clear what they use, so most cases need no release.
inline std::vector<int> tap(int scan) { return {scan}; }

class ui_fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir = std::filesystem::current_path();
    char tmpl[] = "/tmp/tf_ui_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    std::filesystem::current_path(dir);
    set_default_settings();
    settings.retrace = 1;  // no waiting for the display
    if (!double_buffer) allocate_frame_buffers();
    if (console.command_count == 0) register_commands(&console);
    keyboard_install();
    int a = 0, b = 0, c = 0;
    mouse_call(0, &a, &b, &c);  // the driver's first call resets it
    std::memset(key_down, 0, sizeof key_down);
    plat::mouse_x = 320;
    plat::mouse_y = 100;
    plat::mouse_buttons = 0;
    frames.clear();
    frames_run = 0;
    active = this;
    ui_frame_hook = [] { active->next_frame(); };
  }
  void TearDown() override {
    ui_frame_hook = nullptr;
    active = nullptr;
    set_default_settings();
    std::memset(key_down, 0, sizeof key_down);
    std::filesystem::current_path(old_dir);
    std::filesystem::remove_all(dir);
  }

  // After the queued frames run out the window closes, so no loop can
  // outlive its test.
  void next_frame() {
    frames_run++;
    if (frames.empty()) {
      settings.quit_request = 1;
      return;
    }
    input_frame f = frames.front();
    frames.pop_front();
    for (int b : f.bytes) keyboard_byte(static_cast<uint8_t>(b));
    if (f.mouse_x >= 0) {
      plat::mouse_x = 2 * f.mouse_x;
      plat::mouse_y = f.mouse_y;
    }
    if (f.buttons >= 0) plat::mouse_buttons = f.buttons;
    if (f.also) f.also();
  }
  void keys(std::initializer_list<std::vector<int>> list) {
    for (const auto& bytes : list) frames.push_back({bytes});
  }
  void idle(int n) {
    for (int i = 0; i < n; i++) frames.push_back({});
  }
  void click(int x, int y, int button = 1) {
    frames.push_back({{}, x, y, 0});
    frames.push_back({{}, x, y, button});
    frames.push_back({{}, x, y, 0});
  }

  static std::string read_text(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  static void write_text(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  uint8_t at(int x, int y) const { return double_buffer[y * SCREEN_W + x]; }

  std::filesystem::path old_dir, dir;
  std::deque<input_frame> frames;
  int frames_run = 0;
  static inline ui_fixture* active = nullptr;
};

}  // namespace tf_test
