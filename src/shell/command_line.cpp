/*
 * Reads one argument list in two passes. parse_host_options takes the double-dash options, stores
 * them in a host_options and passes over everything else; parse_command_line later does the
 * reverse, changing settings and the console for the single-dash switches. Both ask takes_value
 * which options own the next argument, so that a value is not mistaken for a switch. The first
 * pass reports errors to its caller, while the second ignores words it does not know.
 */
#include "shell/command_line.h"

#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "shell/settings.h"
#include "shell/shell.h"

namespace {
// Options of ours that take a value.
bool takes_value(const char* arg) {
  // An option listed here also needs its own branch in parse_host_options, or its value is read as
  // that of --max-seconds, the final else there.
  return std::strcmp(arg, "--script") == 0 || std::strcmp(arg, "--max-seconds") == 0 ||
         std::strcmp(arg, "--audio-out") == 0 || std::strcmp(arg, "--data") == 0 ||
         std::strcmp(arg, "--seed") == 0 || std::strcmp(arg, "--rounds") == 0 || std::strcmp(arg, "--stats") == 0 ||
         std::strcmp(arg, "--record") == 0;
}

void print_help() {
  text_out((std::string("\n") + PRODUCT_NAME + " ").c_str(), 14);
  text_out(VERSION_TEXT, 14);
  text_out("\n", 14);
  text_out("\nOptional Command Line Parameters:\n\n");
  text_out("\t-no_cd_audio\tDoesn't attempt to use MSCDEX cd player\n");
  text_out("\t-log_file\tLog console output to errors.txt\n");
  text_out("\t-verbose\tStarts in verbose mode\n");
  text_out("\n\t--headless\t\tRun without a window, on virtual time\n");
  text_out("\t--script FILE\t\tFeed input from a script (also with a window)\n");
  text_out("\t--record FILE\t\tWrite the session's input as a script that replays it headless\n");
  text_out("\t--max-seconds N\t\tStop a headless run after N virtual seconds (default 600)\n");
  text_out("\t--audio-out FILE\tWrite what the sound card played as a WAV file\n");
  text_out("\t--data DIR\t\tStart in DIR, the folder holding the game's data\n");
  text_out("\t--seed N\t\tStart the random generator from N (before its usual stirring)\n");
  text_out("\t--rounds N\t\tEnd the run normally after N rounds\n");
  text_out("\t--stats FILE\t\tWrite the game's counters (shots, hits, damage ...) to FILE at exit\n");
}
}  // namespace

// Stops at the first bad option, leaving in `out` what was stored before it.
int parse_host_options(int argc, char** argv, host_options& out, std::string& error) {
  out.platform.version = VERSION_TEXT;
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    if (std::strncmp(a, "--", 2) != 0) continue;
    if (takes_value(a)) {
      if (i + 1 >= argc) {
        error = std::string(a) + " needs a value";
        return -1;
      }
      // The next argument is taken whatever it looks like: in "--script -verbose" the script is
      // named "-verbose".
      const char* v = argv[++i];
      if (std::strcmp(a, "--script") == 0) {
        out.platform.script = v;
      } else if (std::strcmp(a, "--record") == 0) {
        out.platform.record = v;
      } else if (std::strcmp(a, "--audio-out") == 0) {
        out.platform.audio_out = v;
      } else if (std::strcmp(a, "--data") == 0) {
        out.data_dir = v;
      } else if (std::strcmp(a, "--stats") == 0) {
        out.stats_file = v;
      } else if (std::strcmp(a, "--seed") == 0 || std::strcmp(a, "--rounds") == 0) {
        char* end = nullptr;
        const unsigned long long n = std::strtoull(v, &end, 10);
        const bool rounds = std::strcmp(a, "--rounds") == 0;
        // strtoull accepts a minus sign and wraps the result, so a leading one is refused here.
        // `end` must reach the terminator, which rejects "12x". Zero rounds is refused because 0
        // stands for no limit, and the upper bound keeps the count within the int32_t that main
        // casts it to.
        if (!*v || *end || *v == '-' || (rounds && (n < 1 || n > 1000000000))) {
          error = std::string(a) + (rounds ? " needs a number of rounds from 1, not '" : " needs a whole number, not '") +
                  v + "'";
          return -1;
        }
        (rounds ? out.rounds : out.seed) = n;
        // Tells "--seed 0" from no seed at all.
        if (!rounds) out.seeded = true;
      } else {
        char* end = nullptr;
        double s = std::strtod(v, &end);
        // Written as !(s > 0) so that "nan" fails as well as 0 and negatives.
        if (!*v || *end || !(s > 0)) {
          error = std::string("--max-seconds needs a number of seconds above 0, not '") + v + "'";
          return -1;
        }
        out.platform.max_seconds = s;
      }
    } else if (std::strcmp(a, "--headless") == 0) {
      out.platform.headless = true;
    } else {
      error = std::string("unknown option ") + a + " (try -help)";
      return -1;
    }
  }
  return 1;
}

// Must run after set_default_settings, which would put no_cd_audio and log_file back.
void parse_command_line(int argc, char** argv) {
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    if (std::strncmp(a, "--", 2) == 0) {
      if (takes_value(a)) i++;
      continue;
    }
    if (std::strcmp(a, "-?") == 0 || std::strcmp(a, "-h") == 0 || std::strcmp(a, "-help") == 0) {
      print_help();
      exit_screen_flags |= EXIT_KEEP_MODE;
      fatal_exit("\nTermination by help", 0);
    } else if (std::strcmp(a, "-no_cd_audio") == 0) {
      settings.no_cd_audio = 1;
    } else if (std::strcmp(a, "-log_file") == 0) {
      settings.log_file = 1;
    } else if (std::strcmp(a, "-verbose") == 0) {
      if (console.verbose != 1) exec(&console, "verbose");
    }
  }
}
