// The CD-ROM extension service and its one drive. The disc is a folder of
// audio files, one track each in name order (at most 99): "cd" in the
// current folder, or the folder TANKFALL_CD_DIR names. A file that does not
// decode is a data track. Whether a track plays, and where, follows the
// machine's clock; the sound only goes to a speaker when there is one.
#pragma once
#include <cstdint>
#include <string>

inline constexpr int CD_SERVICE_VERSION = 0x217;  // 2.23: major in the high byte
inline constexpr int CD_DRIVE_INDEX = 3;          // the drive answers as D:
inline constexpr int CD_MAX_TRACKS = 99;

// The folder the drive reads, as the environment gives it now.
std::string cd_folder();

// The service's version, or 0 when there is no disc folder.
int cd_open_service();
int cd_close_service();  // stops the music; always 1
// The drive requests go to (0 = A); every drive but D: is no CD drive.
void cd_select_drive(int index);
int cd_selected_drive();

// 1 on success, 0 on failure with the reason in cd_error_text().
int cd_reset_drive();
int cd_open_door();
int cd_close_door();
int cd_is_playing();  // 1, 0, or -1 on a device error
int cd_track_count();  // 0 without a disc; reads the folder afresh
int cd_is_audio_track(int track);
int cd_play_track(int track);
int cd_stop_audio();    // remembers where a playing track stood
int cd_resume_audio();  // plays on from there
int cd_set_volume(int volume);  // 0-255

// "Device error: ...  , BCD error: ..." for the last failure.
std::string cd_error_text();
// Device error texts by code; 16 and above give "Invalid error".
const char* cd_device_error_text(int code);

// Closes the audio stream; platform shutdown calls it.
void cd_shutdown();

// For the sound card's --audio-out: true when music sounds at some time in
// [from, to) (PIT ticks); and the music of `frames` frames at `rate`, the
// first at PIT tick `first`, added to 8-bit unsigned output.
bool cd_audible(uint64_t from, uint64_t to);
void cd_mix_block(uint8_t* block, int frames, int channels, int rate, uint64_t first);
