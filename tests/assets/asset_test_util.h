// Helpers for the asset tests: files in a scratch folder and what the
// console printed.
#pragma once
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "support/run_game.h"

namespace tf_test {

inline std::vector<uint8_t> bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Collects every console print from its construction on: the log gets one
// line per print (the text as printed), the console text keeps the
// highlight bit of each character.
class console_capture {
 public:
  explicit console_capture(console_type& con = console) : con_(con) {
    dir_ = make_temp_dir("capture");
    log_ = (dir_ / "log.txt").string();
    saved_name_ = log_file_name;
    saved_flag_ = settings.log_file;
    log_file_name = log_.c_str();
    settings.log_file = 1;
    // A clean text area, so the marks below stay valid.
    std::memset(con_.text, ' ', CONSOLE_TEXT_BYTES);
    con_.text_len = 0;
    con_.top_row = 0;
    con_.at_bottom = 1;
  }
  ~console_capture() {
    log_file_name = saved_name_;
    settings.log_file = saved_flag_;
    std::filesystem::remove_all(dir_);
  }
  console_capture(const console_capture&) = delete;
  console_capture& operator=(const console_capture&) = delete;

  // One entry per print call, exactly as printed.
  std::vector<std::string> prints() const {
    std::vector<std::string> out;
    std::string all = read_file(log_);
    size_t at = 0;
    while (at < all.size()) {
      size_t end = all.find("\r\n", at);
      if (end == std::string::npos) end = all.size();
      out.push_back(all.substr(at, end - at));
      at = end + 2;
    }
    return out;
  }
  // The highlighted characters printed, in order, without the highlight bit.
  std::string highlighted() const {
    std::string out;
    for (int i = 0; i < con_.text_len; i++)
      if (con_.text[i] >= 128) out += static_cast<char>(con_.text[i] - 128);
    return out;
  }
  // The characters printed without highlight, spaces dropped.
  std::string plain() const {
    std::string out;
    for (int i = 0; i < con_.text_len; i++)
      if (con_.text[i] < 128 && con_.text[i] != ' ') out += static_cast<char>(con_.text[i]);
    return out;
  }

 private:
  console_type& con_;
  std::filesystem::path dir_;
  std::string log_;
  const char* saved_name_;
  uint8_t saved_flag_;
};

// A scratch folder the test runs in.
class scratch_test : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    dir = make_temp_dir("assets");
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;

 private:
  std::filesystem::path old_;
};

}  // namespace tf_test
