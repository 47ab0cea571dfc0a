// Reads a whole file for the asset readers.
#pragma once
#include <cstdint>
#include <vector>

// false when the file cannot be opened; a read error ends the bytes early.
bool read_file_bytes(const char* name, std::vector<uint8_t>& out);
