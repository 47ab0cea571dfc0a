// The music disc the content program writes: a data track, then pieces of
// 16-bit stereo FLAC that the game's CD drive plays.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/cd_drive.h"

namespace {
namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, which read_stream_info then refuses by its
// size.
std::vector<uint8_t> bytes_of(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

struct stream_info {
    uint32_t rate;
    unsigned channels, bits;
    uint64_t frames;
};

// The STREAMINFO block that opens every FLAC file.
bool read_stream_info(const std::vector<uint8_t>& b, stream_info& s) {
    // 42 bytes are the marker (4), the block header (4) and the STREAMINFO body (34), so every
    // index below stays in range. The mask drops the last-block flag and leaves the block type, 0
    // for STREAMINFO.
    if (b.size() < 42 || std::string(b.begin(), b.begin() + 4) != "fLaC" || (b[4] & 0x7F) != 0) return false;
    const uint8_t* p = b.data() + 8 + 10;  // after the block header and the block and frame sizes
    // The fields are packed across byte borders: 0A C4 42 gives rate 0xAC44 = 44100, then channel
    // bits 001, stored less one, for 2 channels.
    s.rate = (p[0] << 12) | (p[1] << 4) | (p[2] >> 4);
    s.channels = ((p[2] >> 1) & 7) + 1;
    s.bits = (((p[2] & 1) << 4) | (p[3] >> 4)) + 1;
    // The count has 36 bits. p[4] is widened first because a byte of 0x80 or more shifted by 24
    // would not fit an int.
    s.frames = (static_cast<uint64_t>(p[3] & 0x0F) << 32) | (static_cast<uint64_t>(p[4]) << 24) | (p[5] << 16) |
               (p[6] << 8) | p[7];
    return true;
}

TEST(Music, DataTrackThenPiecesOfFortyFiveToSeventyFiveSeconds) {
    std::vector<fs::path> tracks;
    for (const auto& e : fs::directory_iterator(fs::path(TF_DATA_DIR) / "cd")) tracks.push_back(e.path());
    // directory_iterator gives no fixed order, and the checks below need the data track at index
    // 0.
    std::sort(tracks.begin(), tracks.end());
    ASSERT_GE(tracks.size(), 5u);
    ASSERT_LE(tracks.size(), 6u);
    EXPECT_EQ(tracks[0].extension(), ".bin");
    for (size_t i = 1; i < tracks.size(); i++) {
        SCOPED_TRACE(tracks[i].filename().string());
        stream_info s{};
        ASSERT_TRUE(read_stream_info(bytes_of(tracks[i]), s));
        EXPECT_EQ(s.rate, 44100u);
        EXPECT_EQ(s.channels, 2u);
        EXPECT_EQ(s.bits, 16u);
        EXPECT_GE(s.frames, 45u * 44100);
        EXPECT_LE(s.frames, 75u * 44100);
    }
}

TEST(Music, TheDrivePlaysTheDisc) {
    setenv("TANKFALL_CD_DIR", (fs::path(TF_DATA_DIR) / "cd").c_str(), 1);
    ASSERT_EQ(cd_open_service(), CD_SERVICE_VERSION);
    const int count = cd_track_count();
    ASSERT_GE(count, 5);
    // The drive counts tracks from 1, so the data track is 1 and the music starts at 2.
    EXPECT_EQ(cd_is_audio_track(1), 0);
    for (int t = 2; t <= count; t++) EXPECT_EQ(cd_is_audio_track(t), 1) << t;
    EXPECT_EQ(cd_play_track(count), 1);
    EXPECT_EQ(cd_is_playing(), 1);
    cd_shutdown();
    unsetenv("TANKFALL_CD_DIR");
}

}  // namespace
