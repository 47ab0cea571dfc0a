// Hears which samples the game starts. On a virtual card every sample i is
// i + 1 frames long at level 1, so the mix after a game frame steps down
// once at the end of each sample started in it. With distinct levels sample
// i plays at level i + 1 instead, so each one is known by its level.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "sound/driver.h"
#include "sound/sound.h"
#include "support/run_game.h"

namespace tf_test {

class sound_ear {
 public:
  void install(bool distinct_levels = false) {
    dir = make_temp_dir("ear");
    for (int i = 0; i < NUM_SAMPLES; i++) {
      auto put32 = [](std::string& s, uint32_t v) {
        for (int k = 0; k < 4; k++) s.push_back(static_cast<char>(v >> (8 * k)));
      };
      std::string fmt = std::string("\x01\x00\x01\x00", 4);
      put32(fmt, SAMPLE_RATE);
      put32(fmt, SAMPLE_RATE);
      fmt += std::string("\x01\x00\x08\x00", 4);
      std::string body = "WAVEfmt ";
      put32(body, static_cast<uint32_t>(fmt.size()));
      body += fmt + "data";
      put32(body, static_cast<uint32_t>(i + 1));
      body += std::string(static_cast<size_t>(i + 1), static_cast<char>(129 + (distinct_levels ? i : 0)));
      std::string wav = "RIFF";
      put32(wav, static_cast<uint32_t>(body.size()));
      write_file(dir / sample_files[i], wav + body);
    }
    old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    setenv("BLASTER", "A220 I5 D1 T6", 1);
    sound.~sound_type();
    new (&sound) sound_type();
    ASSERT_EQ(sound.install_sound(0x220, 5, 1), 1);
  }
  void remove() {
    sound.~sound_type();
    new (&sound) sound_type();
    if (!old_cwd.empty()) std::filesystem::current_path(old_cwd);
    std::filesystem::remove_all(dir);
  }
  // The samples started since the last call, by id, in id order.
  std::vector<int> heard() {
    const int bytes = snd_block_bytes(), step = bytes / SND_BLOCK_FRAMES;
    std::vector<uint8_t> b(static_cast<size_t>(bytes));
    std::vector<int> levels;
    for (int n = 0; n < 2; n++) {  // longer than the longest sample
      snd_interrupt(b.data());
      for (int i = 0; i < bytes; i += step) levels.push_back(b[static_cast<size_t>(i)] - 128);
    }
    std::vector<int> ids;
    int before = levels.empty() ? 0 : levels[0];
    for (size_t p = 1; p <= levels.size(); p++) {
      const int now = p < levels.size() ? levels[p] : 0;
      for (int k = now; k < before; k++) ids.push_back(static_cast<int>(p) - 1);
      before = now;
    }
    return ids;
  }

 private:
  std::filesystem::path dir, old_cwd;
};

}  // namespace tf_test
