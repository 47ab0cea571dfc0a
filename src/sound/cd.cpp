/*
 * Carries out the console's `cd` command and restarts music when the drive falls silent. cd_cmd
 * splits its line into a word and an optional value and calls the matching drive function; report
 * prints a result only when it is not 0. `cd loop` merely stores cd_loop_mode, which cd_loop_check
 * acts on later, reached through cd_frame_check. While settings.no_cd_audio is 1, both the command
 * and the loop check return at once.
 */
#include "sound/cd.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "core/random.h"
#include "platform/cd_drive.h"
#include "shell/settings.h"
#include "shell/shell.h"

int32_t cd_loop_mode = 0;

namespace {
// A failed drive operation ends its command with the drive's reason.
void report(console_type* con, int ret) {
  if (ret != 0) return;
  con->print("\tcd::ret = ", 0);
  con->print_int(0, 0);
  con->print("\t", 0);
  con->print(cd_error_text().c_str(), 0);
}

void open_service(console_type* con) {
  const int version = cd_open_service();
  if (version == 0) {
    con->print("\tMSCDEX not found, no cd audio availible", 1);
    // From here on every `cd` command is ignored, another `cd open` included, for as long as this
    // setting stays 1.
    settings.no_cd_audio = 1;
    return;
  }
  // The high byte is the major version, printed in hex, and the low byte the minor, printed in
  // decimal: 0x0217 shows as 2.23.
  char text[64];
  std::snprintf(text, sizeof text, "\tMSCDEX found, version: %X.%d", static_cast<unsigned>(version >> 8),
                version & 0xFF);
  con->print(text, 0);
}

void track_list(console_type* con) {
  const int count = cd_track_count();
  for (int t = 1; t <= count; t++) {
    con->print("\tTrack ", 0);
    con->print_int(t, 0);
    con->print(": ", 0);
    if (cd_is_audio_track(t) == 1)
      con->print("Audio", 0);
    else
      con->print("Data", 1);
  }
}
}  // namespace

void cd_random_track(console_type* con) {
  const int count = cd_track_count();
  // Also keeps the modulo below from dividing by zero.
  if (count <= 0) {
    if (con->verbose == 1) con->print("\tNo CD in drive or CD has no tracks", 0);
    return;
  }
  int track = 0;
  // The 25th draw is taken whatever it is, so a disc with only data tracks cannot hold the loop
  // for ever. With 12 tracks, a random 30 gives track 30 % 12 + 1 = 7.
  for (int draw = 1;; draw++) {
    track = game_rand() % count + 1;
    if (draw == 25 || cd_is_audio_track(track) == 1) break;
  }
  const int ret = cd_play_track(track);
  if (con->verbose == 1) {
    con->print("\tPlaying random track: ", 0);
    con->print_int(track, 0);
    report(con, ret);
  }
}

int cd_cmd(console_type* con, const char* line) {
  if (settings.no_cd_audio == 1) return 1;
  char word[256] = "";
  char value[256] = "";
  if (get_arg(line, word, 1) == -1) {
    con->print("\tcd args: open close reset door_open door_close play stop resume drive rand info volume", 1);
    return 1;
  }
  const bool has_value = get_arg(line, value, 2) == 1;
  if (std::strcmp(word, "open") == 0) {
    open_service(con);
  } else if (std::strcmp(word, "close") == 0) {
    cd_stop_audio();
    report(con, cd_close_service());
  } else if (std::strcmp(word, "drive") == 0) {
    // Only the first character counts: `d:` becomes D, drive 3. The cast matters because toupper
    // is undefined for a negative char.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
    // Anything but a letter would select a drive that cannot exist.
    if (!has_value || letter < 'A' || letter > 'Z')
      con->print("\tNeed drive letter", 0);
    else
      cd_select_drive(letter - 'A');
  } else if (std::strcmp(word, "reset") == 0) {
    report(con, cd_reset_drive());
  } else if (std::strcmp(word, "door_open") == 0) {
    report(con, cd_open_door());
  } else if (std::strcmp(word, "door_close") == 0) {
    report(con, cd_close_door());
  } else if (std::strcmp(word, "play") == 0) {
    if (!has_value)
      con->print("\tcd::play requires track number", 0);
    else
      report(con, cd_play_track(decimal_value(value)));
  } else if (std::strcmp(word, "stop") == 0) {
    report(con, cd_stop_audio());
  } else if (std::strcmp(word, "resume") == 0) {
    report(con, cd_resume_audio());
  } else if (std::strcmp(word, "rand") == 0) {
    cd_random_track(con);
  } else if (std::strcmp(word, "info") == 0) {
    track_list(con);
  } else if (std::strcmp(word, "volume") == 0) {
    if (!has_value) {
      con->print("\tcd::volume requires value", 0);
    } else {
      const int v = decimal_value(value);
      if (v < 0 || v > 255) {
        con->print("\tVolume must be (0-255)", 1);
      } else {
        // Stored before the drive is asked, so the setting keeps the new level even if the drive
        // refuses it.
        settings.cd_volume = v;
        report(con, cd_set_volume(v));
      }
    }
  } else if (std::strcmp(word, "loop") == 0) {
    if (!has_value) {
      con->print("\tcd::volume requires value", 0);
    } else if (std::strcmp(value, "rand") == 0) {
      cd_loop_mode = -1;
    } else {
      // Only the word "rand" picks random tracks; a negative number is off.
      const int n = decimal_value(value);
      cd_loop_mode = n > 0 ? n : 0;
    }
  } else {
    con->print("\targ1 not recognised", 1);
  }
  return 1;
}

void cd_loop_check() {
  if (settings.no_cd_audio == 1 || cd_is_playing() == 1) return;
  if (cd_loop_mode == -1) {
    exec_echo(&console, "cd rand");
  } else if (cd_loop_mode > 0) {
    // A track beyond the disc's last ends looping: mode 12 on an 8-track disc becomes 0 and is not
    // tried again.
    if (cd_loop_mode <= cd_track_count())
      cd_play_track(cd_loop_mode);
    else
      cd_loop_mode = 0;
  }
}

void cd_frame_check() {
  // No multiple of 64 equals -1, so frame 0 gets its check too.
  static int32_t checked = -1;
  if (frame_count % 64 != 0 || frame_count == checked) return;
  checked = frame_count;
  cd_loop_check();
}
