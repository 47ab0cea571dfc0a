/*
 * Runs a text-mode setup screen that tries out sound card resources and a CD drive and saves what
 * worked to autoexec.cfg. run_setup moves a highlight bar over the menu and, on Enter, calls one
 * handler, which works on the shared `setup` record, the sound driver and `test_sample`, reports
 * on the message lines and, where settings change, redraws their panel. The waits inside handlers
 * go through wait_tick too, so a close request sets `quit`, unwinds them all and ends in leave().
 * The settings file is read once, after the CD service is opened, because a drive named there
 * replaces the default one.
 */
#include "setup/setup.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "console/settings_file.h"
#include "platform/cd_drive.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "sound/driver.h"
#include "sound/sound.h"

// A port, irq or dma of -1 means not set. card_ready becomes 1 after a successful install and -1
// after a failed one; stereo is 1 for reversed and -1 for normal.
setup_state setup;

// Positions matter: run_setup's switch goes by index, and selectable() names the three divider
// lines by theirs. Inserting an item means changing both.
const char* const setup_menu[SETUP_ITEMS] = {
    "1. Attempt to Autodetect Soundblaster",
    "2. Manually Input SB Settings",
    "3. Use no sound",
    "----------------------------------------",
    "4. Test Sound with Current Settings",
    "5. Reverse Stereo",
    "----------------------------------------",
    "6. Set CD Drive",
    "7. Test CD Audio",
    "----------------------------------------",
    "x. Save Settings and Exit",
    "z. Exit Without Saving"};

namespace {
// Indexes into key_down.
constexpr int SCAN_ESC = 1, SCAN_ENTER = 28, SCAN_UP = 72, SCAN_LEFT = 75, SCAN_RIGHT = 77, SCAN_DOWN = 80;
constexpr int MENU_ROW = 4, MENU_COL = 4, BAR_COL = 3, BAR_CELLS = 40;
constexpr int MESSAGE_ROW = 19;
constexpr int CD_MIN_VERSION = 0x209;  // 2.09 and older cannot choose a drive

// Code-page frame characters.
constexpr uint8_t D_H = 205, D_V = 186, D_TL = 201, D_TR = 187, D_BL = 200, D_BR = 188, D_LT = 204, D_RT = 185;
constexpr uint8_t S_H = 196, S_V = 179, D_TOP_T = 209, D_BOTTOM_T = 207;

// Once true, wait_tick returns false at once, so every loop built on it ends.
bool quit = false;
// Owned here, and null whenever install_driver has not completed; sound_test takes null as a
// reason to install again.
sample_type* test_sample = nullptr;
// Set in the sample's end callback and polled by sound_test; atomic, so the store is seen even if
// the callback runs on another thread.
std::atomic<bool> sample_done{false};

// Two bytes a cell, character then attribute, 80 cells a row: row 1, column 32 starts at byte 2 *
// (80 + 32) = 224. Nothing checks the range.
uint8_t* cell(int row, int col) { return text_screen() + 2 * (row * 80 + col); }

// Cut off at column 80, since the next cell in memory is the first of the following row. The row
// itself is not checked.
void put(int row, int col, const char* text, uint8_t attr) {
  for (int i = 0; text[i] && col + i < 80; i++) {
    cell(row, col + i)[0] = static_cast<uint8_t>(text[i]);
    cell(row, col + i)[1] = attr;
  }
}

void put_char(int row, int col, uint8_t c) {
  cell(row, col)[0] = c;
  cell(row, col)[1] = ATTR_SCREEN;
}

bool selectable(int item) { return item != 3 && item != 6 && item != 9; }

// Every wait polls the keys once a clock step, and gives up when the program
// is asked to close.
bool wait_tick() {
  keys_seen();  // the pass before this wait has read the keys
  const int32_t start = game_clock();
  while (!quit && game_clock() == start) wait_retrace();
  return !quit;
}

// Clearing the flag uses the press up, so the Enter that ends a choice is not taken again by the
// menu loop.
bool take(int scan) {
  if (!key_down[scan]) return false;
  key_down[scan] = 0;
  return true;
}

// A row of choices on message line 1, one highlighted; Left and Right move
// round. Returns the index taken with Enter, or -1 for Esc (or `esc_takes`).
int choose(int line, int count, int start, bool esc_takes) {
  // Choices are five cells wide from column 5, so choice 3 covers columns 20 to 24; the text the
  // caller has put on the line must be spaced to match. `start` must lie in 0 .. count - 1.
  int at = start;
  setup_invert(MESSAGE_ROW + line, 5 + 5 * at, 5);
  for (;;) {
    if (!wait_tick()) return -1;
    int moved = at;
    // Adding count first keeps the remainder from going negative: from 0 of 7, Left gives 6 % 7 =
    // 6. Both keys start from `at`, so with both down Right wins.
    if (take(SCAN_LEFT)) moved = (at + count - 1) % count;
    if (take(SCAN_RIGHT)) moved = (at + 1) % count;
    if (moved != at) {
      // Inverting a second time restores the old colours, so the old choice is inverted back
      // before `at` changes.
      setup_invert(MESSAGE_ROW + line, 5 + 5 * at, 5);
      at = moved;
      setup_invert(MESSAGE_ROW + line, 5 + 5 * at, 5);
    }
    // The highlight stays on the line; the next setup_message there writes fresh attributes over
    // it.
    if (take(SCAN_ENTER)) return at;
    if (take(SCAN_ESC)) return esc_takes ? at : -1;
  }
}

void on_sample_end() { sample_done = true; }

void release_sample() {
  snd_free(test_sample);
  test_sample = nullptr;
}

// Installs the driver with these resources and loads the test sample.
bool install_driver(int port, int irq, int dma) {
  // The driver goes down before the sample is freed, as in no_sound and leave, so that it is not
  // still playing memory that is gone.
  if (snd_installed()) snd_shutdown();
  release_sample();
  snd_install_result r;
  if (snd_install(SAMPLE_RATE, port, irq, dma, &r) != 0) {
    setup_message(0, "ERROR: Sound Blaster init failed");
    setup_message(1, r.error);
    return false;
  }
  setup_message(0, "Sound Blaster found");
  // Recorded only after a successful install; a failed one leaves the earlier port, irq and dma in
  // place.
  setup.card_type = std::string("SB ") + sound_model_name(r.dsp_version);
  setup.port = port;
  setup.irq = irq;
  setup.dma = dma;
  const char* error = "";
  sample_type* loaded = snd_load_wav("fire1.wav", &error);
  if (!loaded) {
    std::fprintf(stderr, "Error on sample %d: %s\n\n", 0, error);
    fatal_exit("Failed in loading sound sample", -1);
  }
  test_sample = loaded;
  // The driver reports the rate it really runs at. If that differs from the one asked for, a
  // converted copy becomes test_sample and the loaded original is freed.
  if (r.rate != SAMPLE_RATE) {
    test_sample = snd_resample(loaded, SAMPLE_RATE, r.rate, &error);
    snd_free(loaded);
    if (!test_sample) {
      std::fprintf(stderr, "Error on sample %d: %s\n\n", 0, error);
      fatal_exit("Failed in converting sound sample", -1);
    }
  }
  return true;
}

// Tries a single combination, address 220 hex, IRQ 5, DMA 1, and does not search further. A
// failure still ends with any earlier driver shut down, since install_driver does that first.
void autodetect() {
  setup_clear_messages();
  setup_message(0, "Attempting to detect SB");
  if (install_driver(0x220, 5, 1)) {
    setup.card_ready = 1;
    setup.stereo = -1;
  } else {
    setup.card_type = " ";
    setup.card_ready = -1;
  }
  setup_show_settings();
}

// Asks for address, IRQ and DMA in turn, each only if the one before was taken: a -1 from choose
// skips all that follows. The answers index the three tables, which must list their values in the
// order of the message texts.
void manual_selection() {
  static const int ports[] = {0x210, 0x220, 0x230, 0x240, 0x250, 0x260, 0x280};
  static const int irqs[] = {2, 3, 5, 7, 9, 10};
  static const int dmas[] = {0, 1, 3};
  setup_clear_messages();
  // Takes the menu bar off during the questions; the same call at the end puts it back, so there
  // must be no return in between.
  setup_invert(MENU_ROW + setup.item, BAR_COL, BAR_CELLS);
  bool installed = false, tried = false;
  setup_message(0, "Select the address of your SoundBlaster");
  setup_message(1, " 210  220  230  240  250  260  280 ");
  const int p = choose(1, 7, 1, false);
  int i = -1, d = -1;
  if (p >= 0) {
    setup_message(0, "Select the IRQ of your SoundBlaster");
    setup_message(1, "  2    3    5    7    9   10  ");
    i = choose(1, 6, 3, false);
  }
  if (i >= 0) {
    setup_message(0, "Select the DMA of your SoundBlaster");
    setup_message(1, "  0    1    3  ");
    d = choose(1, 3, 1, false);
  }
  if (d >= 0) {
    setup_clear_messages();
    setup_message(0, "Attempt to install SB at:");
    char text[80];
    std::snprintf(text, sizeof text, "Address: %X,  IRQ: %d,  DMA: %d?", static_cast<unsigned>(ports[p]), irqs[i],
                  dmas[d]);
    setup_message(1, text);
    setup_message(2, " Yes   No ");
    if (choose(2, 2, 0, false) == 0) {
      tried = true;
      // Written before the install because they are meant for the case where that call hangs; once
      // it returns they are cleared.
      setup_message(0, "If you see this for longer than a few seconds, that's real bad...");
      setup_message(1, "Your settings were wrong, probably the IRQ");
      installed = install_driver(ports[p], irqs[i], dmas[d]);
      setup_clear_messages();
      // Stored after a failure too, unlike in install_driver, so the panel shows what was tried
      // and the sound test can try it again.
      setup.port = ports[p];
      setup.irq = irqs[i];
      setup.dma = dmas[d];
      setup.stereo = -1;
      if (installed) {
        setup_message(0, "Soundblaster base address correct");
        setup_message(1, "Now test sound to verify IRQ");
        sound.stereo_reverse = -1;
      } else {
        setup_message(0, "ERROR: Soundblaster init failed");
      }
    }
  }
  // Drops presses made while the driver was being installed; a leftover Enter would open this menu
  // item again.
  key_down[SCAN_ESC] = 0;
  key_down[SCAN_ENTER] = 0;
  // Esc or a "No" leaves the card's type and state as they were.
  if (tried) {
    if (installed) {
      setup.card_ready = 1;
      setup.stereo = -1;
    } else {
      setup.card_type = " ";
      setup.card_ready = -1;
    }
  }
  setup_show_settings();
  setup_invert(MENU_ROW + setup.item, BAR_COL, BAR_CELLS);
}

// With card_ready at -1 a save writes only the "No Sound" type line for sound, without resources
// or init.
void no_sound() {
  setup_clear_messages();
  snd_shutdown();
  release_sample();
  setup.card_type = "No Sound          ";
  setup.port = setup.irq = setup.dma = setup.stereo = -1;
  setup.card_ready = -1;
  setup_show_settings();
}

void sound_test() {
  if (setup.port == -1 || setup.irq == -1 || setup.dma == -1) {
    setup_clear_messages();
    setup_message(0, "ERROR: Incomplete sound settings");
    if (setup.port == -1) setup_message(1, "No address");
    if (setup.irq == -1) setup_message(2, "No irq");
    if (setup.dma == -1) setup_message(3, "No dma");
    return;
  }
  // Settings that came from the file have no driver behind them yet, so the first test installs
  // one with them.
  if (!snd_installed() || !test_sample) {
    setup_message(0, "Installing SB stuff...");
    if (!install_driver(setup.port, setup.irq, setup.dma)) {
      setup_message(0, "ERROR: Soundblaster init failed");
      return;
    }
    setup_message(0, "Soundblaster found");
    setup.card_ready = 1;
    sound.stereo_reverse = setup.stereo == 1 ? 1 : -1;
    setup_show_settings();
  }
  if (setup.card_ready != 1) return;
  setup_clear_messages();
  setup_message(4, "Press <esc> to abort");
  snd_set_callback(test_sample, on_sample_end);
  // Volumes for the two sides, and a text column that puts each label on the side of the screen it
  // names.
  struct pass_type {
    int left, right;
    const char* text;
    int column;
  } passes[3] = {{32, 0, "Left", 5}, {0, 32, "Right", 65}, {32, 32, "Center", 33}};
  bool aborted = false;
  for (const pass_type& p : passes) {
    // Cleared before the start; otherwise the end of the previous pass would finish this one at
    // once.
    sample_done = false;
    const bool swap = setup.stereo == 1;
    // With stereo reversed the two volumes change places: the "Left" pass sends 0, 32 instead of
    // 32, 0.
    snd_set_volume(test_sample, swap ? p.right : p.left, swap ? p.left : p.right);
    snd_start(test_sample);
    setup_message(0, p.text, p.column);
    setup_message(1, " ");
    while (!sample_done && !key_down[SCAN_ESC] && wait_tick()) {
    }
    // The wait also ends on Esc or a close request; only the callback's flag tells a finished pass
    // from an aborted one.
    if (!sample_done) {
      aborted = true;
      break;
    }
  }
  snd_set_callback(test_sample, nullptr);
  if (aborted) {
    setup_message(2, "ERROR: User Abort");
    setup_message(3, "If your compter froze, it was probably due to a");
    setup_message(4, "bad IRQ setting");
  } else {
    setup_message(4, "Sound played successfully");
  }
}

void reverse_stereo() {
  // Flips between 1 and -1; a 0 would stay 0, so stereo must hold one of those two.
  setup.stereo = -setup.stereo;
  sound.stereo_reverse = setup.stereo == 1 ? 1 : -1;
  setup_show_settings();
}

// The CD service must be there and new enough to choose a drive.
bool cd_usable() {
  if (setup.cd_version == 0) {
    setup_clear_messages();
    setup_message(0, "MSCDEX not installed");
    return false;
  }
  // The major version is in the high byte and the minor in the low one, so 2.10 is 0x20A and the
  // first to pass.
  if (setup.cd_version <= CD_MIN_VERSION) {
    setup_clear_messages();
    setup_message(0, "MSCDEC version must be 2.1 or higher");
    return false;
  }
  return true;
}

void choose_cd_drive() {
  if (!cd_usable()) return;
  setup_clear_messages();
  setup_message(0, "Select your CD drive:");
  setup_message(1, "  A    B    C    D    E    F    G    H    I    J    K    L    M    N  ");
  // The row offers A to N only, while the drive may be -1 or, from the file, up to 25 for Z; these
  // start at A and N.
  int start = setup.cd_drive < 0 ? 0 : setup.cd_drive > 13 ? 13 : setup.cd_drive;
  // Esc takes the highlighted drive here, so -1 comes back only when the program is closing.
  const int at = choose(1, 14, start, true);
  if (at >= 0) {
    setup.cd_drive = at;
    cd_select_drive(at);
  }
  setup_clear_messages();
  setup_show_settings();
}

void cd_test() {
  if (!cd_usable()) return;
  setup_clear_messages();
  cd_reset_drive();
  const int count = cd_track_count();
  int track = 0;
  // Stops at the first audio track: on a disc with data on track 1 and audio from track 2, track 2
  // is played. A count of 0 or less skips the loop and gives the message below.
  for (int t = 1; t <= count && track == 0; t++)
    if (cd_is_audio_track(t) == 1) track = t;
  if (track == 0) {
    setup_message(0, "No CD in drive, no audio tracks on CD, or drive is not a CDROM");
    return;
  }
  if (cd_play_track(track) != 1) {
    char text[80];
    std::snprintf(text, sizeof text, "ERROR: could not play track %d", track);
    setup_message(0, text);
    setup_message(1, cd_error_text().c_str());
    return;
  }
  setup_message(0, "Press <enter> to continue...");
  // The track plays on until Enter or a close request, and is stopped below either way.
  while (!take(SCAN_ENTER) && wait_tick()) {
  }
  setup_clear_messages();
  cd_stop_audio();
}

// Tells rewrite_settings_file which lines belong to setup: every "sound" line, but of the "cd"
// lines only "cd drive".
bool setup_owned(const char* line) {
  char w0[256] = "", w1[256] = "";
  get_arg(line, w0, 0);
  get_arg(line, w1, 1);
  return std::strcmp(w0, "sound") == 0 || (std::strcmp(w0, "cd") == 0 && std::strcmp(w1, "drive") == 0);
}

// Only raises the flag; the teardown is left to leave(), after the loops have unwound.
void on_close() { quit = true; }

void leave() {
  cd_stop_audio();
  cd_close_service();
  snd_shutdown();
  release_sample();
  keyboard_remove();
  disable_screen_access();
  terminal_close();
  set_video_mode(3);
  platform_shutdown();
}
}  // namespace

// Resets every cell, so the menu bar and the setting values must be drawn again afterwards.
// Corners and junctions come after the straight lines because they replace cells of them.
void setup_draw_screen() {
  uint8_t* s = text_screen();
  for (int i = 0; i < TEXT_SCREEN_BYTES; i += 2) {
    s[i] = ' ';
    s[i + 1] = ATTR_SCREEN;
  }
  constexpr int DIVIDER = 47, MESSAGE_TOP = 17;
  for (int c = 1; c < 79; c++) {
    put_char(0, c, D_H);
    put_char(2, c, D_H);
    put_char(MESSAGE_TOP, c, D_H);
    put_char(24, c, D_H);
  }
  for (int r = 1; r < 24; r++) {
    put_char(r, 0, D_V);
    put_char(r, 79, D_V);
  }
  put_char(0, 0, D_TL);
  put_char(0, 79, D_TR);
  put_char(24, 0, D_BL);
  put_char(24, 79, D_BR);
  for (int r : {2, MESSAGE_TOP}) {
    put_char(r, 0, D_LT);
    put_char(r, 79, D_RT);
  }
  for (int r = 3; r < MESSAGE_TOP; r++) put_char(r, DIVIDER, S_V);
  put_char(2, DIVIDER, D_TOP_T);
  put_char(MESSAGE_TOP, DIVIDER, D_BOTTOM_T);
  for (int c = DIVIDER + 1; c < 79; c++) put_char(10, c, S_H);
  put_char(10, DIVIDER, 195);  // ├
  put_char(10, 79, 182);       // ╢
  put(1, 32, "Tankfall Setup", ATTR_SCREEN);
  for (int i = 0; i < SETUP_ITEMS; i++) put(MENU_ROW + i, MENU_COL, setup_menu[i], ATTR_SCREEN);
  put(3, 54, "Current Sound Settings", ATTR_SCREEN);
  put(5, 52, "SB Type:", ATTR_SCREEN);
  put(6, 52, "Address:", ATTR_SCREEN);
  put(7, 52, "Irq:", ATTR_SCREEN);
  put(8, 52, "Dma:", ATTR_SCREEN);
  put(9, 52, "Stereo:", ATTR_SCREEN);
  put(11, 56, "CD Audio Settings", ATTR_SCREEN);
  put(13, 52, "MSCDEX:", ATTR_SCREEN);
  put(14, 52, "CD Drive:", ATTR_SCREEN);
  put(18, 3, "Messages", ATTR_SCREEN);
}

// Values are written over the old ones in place, so short ones carry trailing blanks: "5  " wipes
// out an earlier "10".
void setup_show_settings() {
  char text[32];
  put(5, 61, "                  ", ATTR_VALUE);
  // Cut to 18 characters, columns 61 to 78, which keeps a long name off the frame in column 79.
  put(5, 61, setup.card_type.substr(0, 18).c_str(), ATTR_VALUE);
  if (setup.port == -1)
    std::snprintf(text, sizeof text, "   ");
  else
    std::snprintf(text, sizeof text, "%X  ", static_cast<unsigned>(setup.port));
  put(6, 61, text, ATTR_VALUE);
  for (const auto& [row, value] : {std::pair{7, setup.irq}, std::pair{8, setup.dma}}) {
    if (value == -1)
      std::snprintf(text, sizeof text, "  ");
    else
      std::snprintf(text, sizeof text, "%d  ", value);
    put(row, 57, text, ATTR_VALUE);
  }
  put(9, 60, setup.stereo == 1 ? "Reversed" : "Normal  ", ATTR_VALUE);
  if (setup.cd_version == 0) {
    put(13, 60, "Not Detected", ATTR_VALUE);
  } else {
    std::snprintf(text, sizeof text, "%X.%d", static_cast<unsigned>(setup.cd_version >> 8), setup.cd_version & 0xFF);
    // The other colour marks exactly the versions that cd_usable turns down.
    put(13, 60, text, setup.cd_version > CD_MIN_VERSION ? ATTR_VALUE : ATTR_OLD_CD);
  }
  const char drive[2] = {static_cast<char>(setup.cd_drive >= 0 && setup.cd_drive < 26 ? 'A' + setup.cd_drive : ' '), 0};
  put(14, 62, drive, ATTR_VALUE);
}

// Blanks columns 5 to 78 first, then cuts the text to end before the frame: at column 65 there is
// room for 79 - 65 = 14 characters. A column above 79 would make the length wrap to a huge one.
void setup_message(int line, const char* text, int column) {
  put(MESSAGE_ROW + line, 5, std::string(74, ' ').c_str(), ATTR_VALUE);
  put(MESSAGE_ROW + line, column, std::string(text).substr(0, static_cast<size_t>(79 - column)).c_str(), ATTR_VALUE);
}

void setup_clear_messages() {
  for (int line = 0; line < 5; line++) setup_message(line, "");
}

void setup_invert(int row, int column, int count) {
  for (int c = column; c < column + count && c < 80; c++) {
    uint8_t& a = cell(row, c)[1];
    // Swaps foreground and background, the two halves of the attribute: 0x1F becomes 0xF1, and a
    // second call gives 0x1F again. Callers depend on this to remove a highlight.
    a = static_cast<uint8_t>((a << 4) | (a >> 4));
  }
}

int setup_step_item(int item, int direction) {
  // Steps at least once, then on past dividers: down from 2 goes over 3 to 4, and up from 0 wraps
  // to the last item. `direction` is +1 or -1.
  do item = (item + direction + SETUP_ITEMS) % SETUP_ITEMS;
  while (!selectable(item));
  return item;
}

// Later lines override earlier ones, and a file that cannot be read leaves the settings alone.
// card_ready is not touched here.
void setup_read_autoexec() {
  std::string bytes;
  if (read_settings_file("autoexec.cfg", bytes) == rewrite_status::ok) {
    for (const std::string& physical : physical_lines(bytes)) {
      const std::string text = line_text(physical);
      char w0[256] = "", key[256] = "", value[256] = "";
      if (get_arg(text.c_str(), w0, 0) != 1) continue;
      const bool has_value = get_arg(text.c_str(), value, 2) == 1;
      get_arg(text.c_str(), key, 1);
      if (std::strcmp(w0, "sound") == 0) {
        // This key has no value, so it is handled before the check for one.
        if (std::strcmp(key, "stereo_reverse") == 0) {
          setup.stereo = 1;
          continue;
        }
        if (!has_value) continue;  // a key without its value sets nothing
        if (std::strcmp(key, "irq") == 0) setup.irq = decimal_value(value);
        if (std::strcmp(key, "dma") == 0) setup.dma = decimal_value(value);
        // The address is hexadecimal, as setup_write_autoexec writes it: "220" becomes 0x220. IRQ
        // and DMA are decimal.
        if (std::strcmp(key, "addr") == 0) setup.port = static_cast<int>(std::strtol(value, nullptr, 16));
        // A card is trusted only after this run installs it again.
        if (std::strcmp(key, "type") == 0) setup.card_type = std::strcmp(value, "No Sound") == 0 ? "No Sound" : " ";
      } else if (std::strcmp(w0, "cd") == 0 && std::strcmp(key, "drive") == 0 && has_value) {
        // Only the first character counts, in either case: "d" gives drive 3. The cast keeps
        // characters above 127 from reaching toupper as negative values.
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
        if (letter < 'A' || letter > 'Z') continue;
        setup.cd_drive = letter - 'A';
        cd_select_drive(setup.cd_drive);
      }
    }
  }
  // The placeholder is still there only if no type line replaced it.
  if (setup.card_type == setup_state::PLACEHOLDER) setup.card_type = "No Sound";
}

// Returns 1 when the file was rewritten. On -1 the reason is on the message lines and run_setup
// stays open.
int setup_write_autoexec() {
  std::vector<std::string> lines;
  char text[320];
  // Resources are saved only for a card that has been installed, not for one merely named in the
  // file.
  if (setup.card_ready == 1) {
    lines.push_back("sound irq " + std::to_string(setup.irq));
    lines.push_back("sound dma " + std::to_string(setup.dma));
    std::snprintf(text, sizeof text, "sound addr %X", static_cast<unsigned>(setup.port));
    lines.push_back(text);
    // The quotes keep a name with a blank in it together as one word for get_arg when the file is
    // read back.
    lines.push_back("sound type \"" + setup.card_type + "\"");
    if (setup.stereo == 1) lines.push_back("sound stereo_reverse");
    // Comes after the settings it depends on.
    lines.push_back("sound init");
  } else {
    lines.push_back("sound type \"No Sound\"");
  }
  // The same A to Z range that the reader accepts; an unset drive writes no line.
  if (setup.cd_drive >= 0 && setup.cd_drive < 26) lines.push_back(std::string("cd drive ") + static_cast<char>('A' + setup.cd_drive));
  const rewrite_status status = rewrite_settings_file("autoexec.cfg", "autoexec.tmp", setup_owned, lines);
  if (status == rewrite_status::ok) return 1;
  setup_clear_messages();
  switch (status) {
    case rewrite_status::open_failed: setup_message(0, "ERROR opening autoexec.cfg"); break;
    case rewrite_status::read_failed: setup_message(0, "ERROR reading autoexec.cfg"); break;
    case rewrite_status::tmp_failed: setup_message(0, "ERROR opening autoexec.tmp"); break;
    case rewrite_status::write_failed: setup_message(0, "ERROR writing autoexec.tmp"); break;
    default: setup_message(1, "ERROR renaming autoexec.tmp to autoexec.cfg"); break;
  }
  setup_message(2, "Nothing was saved: autoexec.cfg is as it was.");
  return -1;
}

// Returns 2 if no terminal can be opened, before the keyboard is installed, and otherwise 0 after
// leave().
int run_setup() {
  quit = false;
  set_close_handler(on_close);
  set_video_mode(3);
  if (!platform_headless() && terminal_open() != 1) {
    text_out("tankfall-setup needs a terminal; without one: tankfall-setup --headless --script FILE\n");
    return 2;
  }
  keyboard_install();
  setup_draw_screen();
  setup.item = 0;
  setup_invert(MENU_ROW, BAR_COL, BAR_CELLS);
  setup.cd_version = cd_open_service();
  // A default that a "cd drive" line in the file overrides.
  setup.cd_drive = setup.cd_version != 0 ? CD_DRIVE_INDEX : -1;
  setup_read_autoexec();
  setup_show_settings();
  while (wait_tick()) {
    int moved = setup.item;
    if (take(SCAN_UP)) moved = setup_step_item(setup.item, -1);
    if (take(SCAN_DOWN)) moved = setup_step_item(setup.item, +1);
    if (moved != setup.item) {
      setup_invert(MENU_ROW + setup.item, BAR_COL, BAR_CELLS);
      setup.item = moved;
      setup_invert(MENU_ROW + setup.item, BAR_COL, BAR_CELLS);
    }
    if (!take(SCAN_ENTER)) continue;
    switch (setup.item) {
      case 0: autodetect(); break;
      case 1: manual_selection(); break;
      case 2: no_sound(); break;
      case 4: sound_test(); break;
      case 5: reverse_stereo(); break;
      case 7: choose_cd_drive(); break;
      case 8: cd_test(); break;
      // Leaves only if the save succeeded, so that after a failure the error can be read and the
      // settings are not lost.
      case 10:
        if (setup_write_autoexec() == 1) quit = true;
        break;
      case 11: quit = true; break;
      default: break;
    }
  }
  leave();
  return 0;
}
