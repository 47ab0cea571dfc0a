// Runs the game binary in a folder of its own and collects what it printed.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/model_fixtures.h"

namespace tf_test {

struct run_result {
  int status = -1;
  std::string out;  // standard output and standard error together (run_game_split: standard output)
  std::string err;  // run_game_split only: standard error
};

inline std::filesystem::path make_temp_dir(const std::string& tag) {
  std::string templ = (std::filesystem::temp_directory_path() / ("tankfall-" + tag + "-XXXXXX")).string();
  char* made = mkdtemp(templ.data());
  return made ? std::filesystem::path(made) : std::filesystem::path();
}

inline void write_file(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// `args` is appended to the binary's path as written (shell words), then
// `redirect`. Unless `with_models` is false, the folder first gets the model
// files it lacks.
inline run_result run_game_with(const std::filesystem::path& dir, const std::string& args, const std::string& env,
                                bool with_models, const std::string& redirect) {
  if (with_models) stock_models(dir);
  std::string cmd = "cd '" + dir.string() + "' && " + env + " '" TF_BINARY_DIR "/tankfall' " + args + " " + redirect;
  run_result r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

inline run_result run_game(const std::filesystem::path& dir, const std::string& args,
                           const std::string& env = "", bool with_models = true) {
  return run_game_with(dir, args, env, with_models, "2>&1");
}

// As run_game, with standard error kept apart from standard output.
inline run_result run_game_split(const std::filesystem::path& dir, const std::string& args,
                                 const std::string& env = "", bool with_models = true) {
  const std::filesystem::path err_file = make_temp_dir("stderr") / "stderr.txt";
  run_result r = run_game_with(dir, args, env, with_models, "2>'" + err_file.string() + "'");
  r.err = read_file(err_file);
  std::filesystem::remove_all(err_file.parent_path());
  return r;
}

}  // namespace tf_test
