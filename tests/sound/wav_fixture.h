// Small WAV files for the sound tests.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tf_test {

inline void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; i++) s.push_back(static_cast<char>(v >> (8 * i)));
}

inline std::string chunk(const char* id, const std::string& body) {
  std::string c(id, 4);
  put32(c, static_cast<uint32_t>(body.size()));
  return c + body;
}

inline std::string fmt_body() {
  std::string b;
  b += std::string("\x01\x00\x01\x00", 4);  // PCM, mono
  put32(b, 11000);
  put32(b, 11000);
  b += std::string("\x01\x00\x08\x00", 4);  // block align 1, 8 bits
  return b;
}

// A RIFF file of the given chunks, in order.
inline std::string riff(const std::vector<std::string>& chunks) {
  std::string body = "WAVE";
  for (const std::string& c : chunks) body += c;
  std::string f = "RIFF";
  put32(f, static_cast<uint32_t>(body.size()));
  return f + body;
}

// 8-bit unsigned mono at 11000 Hz holding `bytes`.
inline std::string wav_of(const std::vector<uint8_t>& bytes) {
  return riff({chunk("fmt ", fmt_body()), chunk("data", std::string(bytes.begin(), bytes.end()))});
}

inline void write_bytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace tf_test
