// The real game, headless, typing into the console; checks the log and a
// snapshot of the screen.

#include <cstdlib>
#include <string>

#include "console_test_util.h"
#include "support/model_fixtures.h"
#include "support/png_reader.h"
#include "support/start_game.h"

namespace {
class console_e2e : public scratch_dir_test {};

std::vector<std::string> typed(const std::string& text) {
  std::vector<std::string> lines;
  for (char c : text) lines.push_back(std::string(1, c));  // each key is one print
  return lines;
}

TEST_F(console_e2e, typed_commands_reach_the_log_exactly) {
  const std::string long_line = "rem " + std::string(252, 'x');  // 256 characters
  write_file("my file.cfg", "slide\n");
  write_file("run.script",
             tf_test::start_game_keys() +
             "wait 5\n"
             "tap Grave\n"  // keys typed while it fades in wait until it reads them
             "type exec \"my file.cfg\"\n"
             "tap Enter\n"
             "type nosuch\n"
             "tap Enter\n"
             "type " + long_line + "\n"
             "tap Enter\n"
             "type background color 0 0 63\n"
             "tap Enter\n"
             "wait 5\n"
             "snapshot shot.png\n"
             "tap Esc\n"
             "wait 100\n");
  tf_test::stock_models(".");
  const std::string cmd = std::string("'") + TF_BINARY_DIR + "/tankfall' --headless --script run.script -log_file"
                          " > out.txt 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << read_file("out.txt");

  const rows log = file_lines("errors.txt");
  // Start-up without autoexec.cfg reports it and goes on.
  size_t i = 0;
  while (i < log.size() && log[i] != "exec autoexec.cfg") i++;
  ASSERT_LT(i + 2, log.size());
  EXPECT_EQ(log[i + 1], "\tError opening file: ");
  EXPECT_EQ(log[i + 2], "autoexec.cfg");
  while (i < log.size() && log[i] != "\t\tType 'exit' to quit\t") i++;
  ASSERT_LT(i, log.size());
  // The game starts from the menu; the console opens after that.
  while (i < log.size() && log[i] != "set_name 1 \"Blue\"") i++;
  ASSERT_LT(i, log.size());

  rows expected = {"", ""};  // the console opens with a fresh prompt
  auto add = [&](const rows& more) { expected.insert(expected.end(), more.begin(), more.end()); };
  add(typed("exec \"my file.cfg\""));
  add({"exec \"my file.cfg\"", "\tExecuting cfg file: ", "my file.cfg", "\t", "slide", "slide",
       "\tSliding allowed", "", ""});
  add(typed("nosuch"));
  add({"nosuch", "\tCommand 'nosuch' not recognized", "", ""});
  add(typed(long_line));
  add({"\tError: Command line length limited to 255 charactors", "", ""});
  add(typed("background color 0 0 63"));
  add({"background color 0 0 63", "\tBackground color set", "", ""});
  add({"cd close"});  // shutdown
  EXPECT_EQ(rows(log.begin() + static_cast<long>(i) + 1, log.end()), expected);

  // The snapshot shows the console on its new blue background.
  int width = 0, height = 0;
  const std::vector<uint8_t> pixels = tf_test::read_png_rgb("shot.png", width, height);
  ASSERT_FALSE(pixels.empty());
  ASSERT_EQ(width, 320);
  ASSERT_EQ(height, 200);
  int blue = 0;
  for (size_t p = 0; p + 2 < pixels.size(); p += 3)
    if (pixels[p] < 20 && pixels[p + 1] < 20 && pixels[p + 2] > 200) blue++;
  EXPECT_GT(blue, 320 * 200 / 2);
  // Its text: the prompt arrow starts row 0 somewhere, in the grey shades.
  int grey = 0;
  for (size_t p = 0; p + 2 < pixels.size(); p += 3)
    if (pixels[p] > 50 && pixels[p] == pixels[p + 1] && pixels[p + 1] == pixels[p + 2]) grey++;
  EXPECT_GT(grey, 1000);
}
}  // namespace
