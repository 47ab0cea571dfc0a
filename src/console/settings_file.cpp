/*
 * Rewrites a settings file in memory first: the old bytes are split into lines, the claimed ones
 * are dropped and the new ones added at the end. The result then goes to a temporary file that is
 * renamed over the old one. Until that rename only the temporary file is written, so an early
 * return leaves the settings intact.
 */
#include "console/settings_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int (*settings_rename)(const char* from, const char* to) = std::rename;

rewrite_status read_settings_file(const char* name, std::string& bytes) {
  bytes.clear();
  std::FILE* f = std::fopen(name, "rb");  // read only: a read-only file still reads
  if (!f) return rewrite_status::open_failed;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  return failed ? rewrite_status::read_failed : rewrite_status::ok;
}

std::vector<std::string> physical_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    // "a\nb" gives "a\n" and then "b"; each piece holds at least one byte, and an empty file gives
    // no lines.
    const size_t end = bytes.find('\n', at);
    const size_t next = end == std::string::npos ? bytes.size() : end + 1;
    lines.push_back(bytes.substr(at, next - at));
    at = next;
  }
  return lines;
}

std::string line_text(const std::string& physical) {
  std::string t = physical.substr(0, physical.find('\0'));
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  return t;
}

rewrite_status rewrite_settings_file(const char* name, const char* tmp, bool (*owned)(const char* line),
                                     const std::vector<std::string>& appended) {
  std::string old;
  const rewrite_status read = read_settings_file(name, old);
  if (read != rewrite_status::ok) return read;
  std::string out;
  for (const std::string& line : physical_lines(old)) {
    // The claim is judged on the trimmed text, but the untrimmed line is what gets copied, zero
    // bytes included.
    if (owned(line_text(line).c_str())) continue;
    out += line;
    if (line.back() != '\n') out += "\r\n";  // the last line had no end
  }
  for (const std::string& line : appended) out += line + "\r\n";

  std::FILE* f = std::fopen(tmp, "wb");
  if (!f) return rewrite_status::tmp_failed;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // `ok` stands last so that the flush, and the close below, still run after a failed write.
  ok = std::fflush(f) == 0 && ok;
  // A file system that cannot sync (EINVAL) still wrote the bytes.
  if (fsync(fileno(f)) != 0 && errno != EINVAL) ok = false;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::remove(tmp);
    return rewrite_status::write_failed;
  }
  if (settings_rename(tmp, name) != 0) {
    std::remove(tmp);
    return rewrite_status::rename_failed;
  }
  return rewrite_status::ok;
}
