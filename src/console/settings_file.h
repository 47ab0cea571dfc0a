// Rewriting "autoexec.cfg": the game and the setup program each replace their
// own lines and keep every other physical line byte for byte, at any length.
#pragma once
#include <string>
#include <vector>

enum class rewrite_status { ok, open_failed, read_failed, tmp_failed, write_failed, rename_failed };

// Reads the whole file. open_failed or read_failed when it cannot be read whole.
rewrite_status read_settings_file(const char* name, std::string& bytes);
// The file's physical lines, each with its line end (a last line may have none).
std::vector<std::string> physical_lines(const std::string& bytes);
// A line as a command sees it: no line end, and nothing from a zero byte on.
std::string line_text(const std::string& physical);

// Rewrites `name` through `tmp`: copies every line `owned` does not claim,
// then appends `appended` with DOS line ends. Every write, the close and the
// rename are checked; on a failure `name` is left as it was and `tmp` removed.
rewrite_status rewrite_settings_file(const char* name, const char* tmp, bool (*owned)(const char* line),
                                     const std::vector<std::string>& appended);

// The rename the rewrite uses; tests put a failing one in its place.
extern int (*settings_rename)(const char* from, const char* to);
