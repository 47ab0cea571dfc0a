/*
 * Runs the landscape's console commands as typed lines and checks both what they print and what
 * they change. The fixture registers the commands on a console of its own; run() executes a line
 * and reads back just the rows added by it, as text plus a highlight flag. The commands act on the
 * shared land, settings and view_size, so SetUp resets the settings and TearDown puts back the
 * view size and distance clipping for later tests.
 */
#include "land/land_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "land/land.h"
#include "shell/settings.h"

namespace {

struct message {
  std::string text;
  bool highlighted;
  bool operator==(const message&) const = default;
};

// The lines a console received since text position `from`: each "\t" line
// starts a row with two spaces; highlighted characters carry bit 7.
std::vector<message> printed_since(const console_type& con, int from) {
  std::vector<message> out;
  // Starts at the row after the one holding `from`, since a printed line opens a new row. If
  // nothing was printed the result is empty.
  for (int row = from / CONSOLE_COLS + 1; row * CONSOLE_COLS < con.text_len; ++row) {
    // The flag starts true and a single plain character clears it, so a blank row reads as not
    // highlighted only because it holds plain spaces.
    message m{"", true};
    for (int i = row * CONSOLE_COLS + 2; i < (row + 1) * CONSOLE_COLS && i < con.text_len; ++i) {
      // Unsigned, because a highlighted character would be negative where char is signed and fail
      // the test against 128.
      const auto c = static_cast<uint8_t>(con.text[i]);
      m.highlighted = m.highlighted && c >= 128;
      m.text += static_cast<char>(c & 0x7F);
    }
    while (!m.text.empty() && m.text.back() == ' ') m.text.pop_back();
    out.push_back(m);
  }
  return out;
}

class LandCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_default_settings();
    register_cmd(&con, clip_dist_cmd, "clip_dist");
    register_cmd(&con, obj_cmd, "obj");
    register_cmd(&con, set_view_size_cmd, "set_view_size");
    register_cmd(&con, wire_frame_cmd, "wire_frame");
    saved_view_size = view_size;
  }
  void TearDown() override {
    // Goes through set_view_size rather than assigning view_size, so that the landscape's arrays
    // are resized along with it.
    land.set_view_size(saved_view_size);
    land.clip_dist = 1;
  }
  std::vector<message> run(const char* line) {
    const int from = con.text_len;
    // 1 is expected even for lines the command rejects, such as "obj spin"; the refusal shows only
    // in the printed text.
    EXPECT_EQ(exec(&con, line), 1) << line;
    return printed_since(con, from);
  }
  console_type con;
  int32_t saved_view_size = 0;
};

using msgs = std::vector<message>;

TEST_F(LandCommandsTest, TogglesNameTheNewState) {
  EXPECT_EQ(land.clip_dist, 1);
  EXPECT_EQ(run("clip_dist"), (msgs{{"Distance clipping is now OFF", false}}));
  // Off is 0xFF here but -1 in the settings flags, which are signed bytes.
  EXPECT_EQ(land.clip_dist, 0xFF);
  EXPECT_EQ(run("clip_dist ignored words"), (msgs{{"Distance clipping is now ON", false}}));
  EXPECT_EQ(land.clip_dist, 1);

  EXPECT_EQ(run("wire_frame"), (msgs{{"Wireframe now ON", false}}));
  EXPECT_EQ(settings.wire_frame, 1);
  EXPECT_EQ(run("wire_frame"), (msgs{{"Wireframe now OFF", false}}));
  EXPECT_EQ(settings.wire_frame, -1);

  // For nodraw the flag at 1 means hidden, so its "on" text says the objects are not drawn.
  const struct {
    const char* line;
    int8_t* flag;
    const char* on;
    const char* off;
  } objs[] = {
      {"obj rot", &settings.obj_rot, "Object rotation now ON", "Object rotation now OFF"},
      {"obj align", &settings.obj_align, "Object alignment now ON", "Object alignment now OFF"},
      {"obj nodraw", &settings.obj_nodraw, "Objects ARE NOT being drawn", "Objects ARE being drawn"},
  };
  for (const auto& k : objs) {
    EXPECT_EQ(run(k.line), (msgs{{k.on, false}}));
    EXPECT_EQ(*k.flag, 1) << k.line;
    EXPECT_EQ(run(k.line), (msgs{{k.off, false}}));
    EXPECT_EQ(*k.flag, -1) << k.line;
  }
}

TEST_F(LandCommandsTest, ObjNeedsAKnownWord) {
  EXPECT_EQ(run("obj"), (msgs{{"'Obj' Needs parameter", true}}));
  EXPECT_EQ(run("obj ROT"), (msgs{{"Arg1 not recognized", true}}));
  EXPECT_EQ(run("obj spin"), (msgs{{"Arg1 not recognized", true}}));
  // Still off, so "obj ROT" did not toggle it: the words are case-sensitive.
  EXPECT_EQ(settings.obj_rot, -1);
}

TEST_F(LandCommandsTest, SetViewSize) {
  // The order matters, as each case starts from the size the one before left: 255x reads as 255
  // and rounds up to 256, and the two failing sizes after it must leave that 256.
  const struct {
    const char* line;
    msgs said;
    int32_t size;  // view_size afterwards
  } cases[] = {
      {"set_view_size", {{"Usage: set_view_size [size]", true}}, 128},
      {"set_view_size 2", {{"Size must be greater than 2", true}}, 128},
      {"set_view_size 0", {{"Size must be greater than 2", true}}, 128},
      {"set_view_size -8", {{"Size must be greater than 2", true}}, 128},
      {"set_view_size abc", {{"Size must be greater than 2", true}}, 128},
      {"set_view_size 3", {{"Size not multiple of 2, rounding up...", false}}, 4},
      {"set_view_size 64", {}, 64},
      {"set_view_size 255x", {{"Size not multiple of 2, rounding up...", false}}, 256},
      // Past what any array can hold: the window stays as it was, and says so
      // (the rounding line fills its row, so the next starts after an empty one).
      {"set_view_size 2147483647",
       {{"Size not multiple of 2, rounding up...", false}, {"", false}, {"Not enough memory for that view size", true}},
       256},
      {"set_view_size 99999999999",
       {{"Size not multiple of 2, rounding up...", false}, {"", false}, {"Not enough memory for that view size", true}},
       256},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(run(k.line), k.said) << k.line;
    EXPECT_EQ(view_size, k.size) << k.line;
  }
}

}  // namespace
