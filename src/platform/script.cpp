/*
 * Turns the text of an input script into a flat list of script_op, one line at a time. Each line
 * is split into a command word and its rest, checked, and appended as one or more operations in
 * the order they are to run. The first bad line ends the parse with its number in the message;
 * operations from earlier lines stay in the caller's vector, which is not cleared at the start
 * either.
 */
#include "platform/script.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "platform/key_names.h"

namespace {
constexpr int RIGHT_SHIFT = 54;

// Accepts a word only if all of it is a decimal number within lo to hi: "12x" stops at the x and
// fails. errno is cleared first because strtol sets it on overflow but does not reset it. `out` is
// written on success alone.
bool parse_int(const std::string& word, long lo, long hi, int& out) {
  if (word.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(word.c_str(), &end, 10);
  if (errno || *end || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

// Two or more characters starting with a digit are a scan code, anything else a key name. So "05"
// is scan code 5, but "5" is the key marked 5.
bool parse_key(const std::string& word, int& scan) {
  if (!word.empty() && word[0] >= '0' && word[0] <= '9' && word.size() > 1)
    return parse_int(word, 1, 127, scan);
  if (word.size() == 1 && word[0] >= '0' && word[0] <= '9') {
    // A single digit is the key of that digit, as in the key-name table.
    scan = key_by_name(word.c_str());
    return scan > 0;
  }
  scan = key_by_name(word.c_str());
  return scan > 0;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}
}  // namespace

bool parse_script(const std::string& text, const std::string& file_name, std::vector<script_op>& ops,
                  std::string& error) {
  std::istringstream in(text);
  std::string raw;
  int line_no = 0;
  // Returns false so that callers can report and leave in one statement.
  auto fail = [&](const std::string& what) {
    error = file_name + ":" + std::to_string(line_no) + ": " + what;
    return false;
  };
  auto add = [&](script_op::kind_type k, int a = 0, int b = 0, const std::string& written = "") {
    script_op op{k, a, b, written, written};
    ops.push_back(op);
  };
  while (std::getline(in, raw)) {
    line_no++;
    // The `type` text is not trimmed at its end, so the carriage return of a CRLF line has to go
    // here.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string line = raw;
    // `type` keeps its text as written, '#' included.
    std::string first = trim(line);
    size_t sp = first.find_first_of(" \t");
    std::string cmd = first.substr(0, sp);
    std::string rest = sp == std::string::npos ? "" : first.substr(sp + 1);
    if (cmd != "type") {
      size_t hash = line.find('#');
      if (hash != std::string::npos) line = line.substr(0, hash);
      first = trim(line);
      sp = first.find_first_of(" \t");
      cmd = first.substr(0, sp);
      rest = sp == std::string::npos ? "" : trim(first.substr(sp + 1));
    } else {
      // The text is everything after the one space that follows "type",
      // trailing spaces included.
      const size_t at = line.find("type") + 4;
      // "type  hi" with two spaces types " hi"; a bare "type" gives an empty text, which is
      // refused below.
      rest = at < line.size() ? line.substr(at + 1) : "";
    }
    if (cmd.empty()) continue;

    std::istringstream words(rest);
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);

    auto need = [&](size_t n) {
      if (args.size() != n)
        return fail("'" + cmd + "' takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s"));
      return true;
    };
    if (cmd == "wait") {
      int n;
      if (!need(1)) return false;
      if (!parse_int(args[0], 0, 100000000, n)) return fail("bad retrace count '" + args[0] + "'");
      add(script_op::WAIT, n);
    } else if (cmd == "press" || cmd == "release" || cmd == "tap") {
      // Some key names hold a space ("Caps Lock", "Keypd *").
      int scan;
      if (args.empty()) return fail("'" + cmd + "' takes 1 argument");
      // With several words the key is the whole trimmed rest, so "tap Caps Lock" looks up "Caps
      // Lock".
      const std::string key = args.size() == 1 ? args[0] : rest;
      if (!parse_key(key, scan)) return fail("unknown key '" + key + "'");
      if (cmd == "press") {
        add(script_op::PRESS, scan);
      } else if (cmd == "release") {
        add(script_op::RELEASE, scan);
      } else {
        // "tap 30" becomes PRESS 30, RELEASE_SEEN 30, WAIT 1. A plain RELEASE could let go before
        // the game's loop had looked at the key.
        add(script_op::PRESS, scan);
        add(script_op::RELEASE_SEEN, scan);
        add(script_op::WAIT, 1);
      }
    } else if (cmd == "type") {
      if (rest.empty()) return fail("'type' needs text");
      for (char c : rest) {
        int scan;
        bool shifted;
        if (!key_for_char(c, scan, shifted))
          return fail(std::string("no key types the character '") + c + "'");
        // Shift encloses the key: a shifted key of scan code 30 gives PRESS 54, PRESS 30,
        // RELEASE_SEEN 30, RELEASE 54, WAIT 1. Shift can use a plain RELEASE because the key has
        // been seen by then.
        if (shifted) add(script_op::PRESS, RIGHT_SHIFT);
        add(script_op::PRESS, scan);
        add(script_op::RELEASE_SEEN, scan);
        if (shifted) add(script_op::RELEASE, RIGHT_SHIFT);
        add(script_op::WAIT, 1);
      }
    } else if (cmd == "mouse") {
      int x, y;
      if (!need(2)) return false;
      if (!parse_int(args[0], 0, 319, x) || !parse_int(args[1], 0, 199, y))
        return fail("mouse position must be within 0-319 and 0-199");
      add(script_op::MOUSE, x, y);
    } else if (cmd == "mouse_raw") {
      int x, y;
      if (!need(2)) return false;
      if (!parse_int(args[0], 0, 639, x) || !parse_int(args[1], 0, 199, y))
        return fail("mouse_raw position must be within 0-639 and 0-199");
      add(script_op::MOUSE_RAW, x, y);
    } else if (cmd == "version") {
      if (rest.empty()) return fail("'version' needs the build's text");
      add(script_op::VERSION, line_no, 0, rest);
    } else if (cmd == "date") {
      // As the C library writes it: "Thu Jan  1 00:00:00 1970".
      if (rest.size() != 24) return fail("'date' needs the 24 characters of a calendar time");
      // Taken from the rest, not from args, so the double space before a one-digit day survives.
      // Only the length is checked.
      add(script_op::DATE, 0, 0, rest);
    } else if (cmd == "button") {
      int b;
      if (!need(1)) return false;
      if (!parse_int(args[0], 0, 3, b)) return fail("button bits must be 0-3");
      // The full state of the buttons, not a change: "button 0" lets go of both.
      add(script_op::BUTTON, b);
    } else if (cmd == "snapshot") {
      if (!need(1)) return false;
      add(script_op::SNAPSHOT, 0, 0, args[0]);
    } else if (cmd == "quit") {
      if (!need(0)) return false;
      add(script_op::QUIT);
    } else {
      return fail("unknown command '" + cmd + "'");
    }
  }
  return true;
}
