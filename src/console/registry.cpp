/*
 * Splits command lines into words and runs them, whether typed or read from a file. exec_file
 * passes each line through exec_echo to exec, which searches the registered commands and then the
 * built-in words. Handlers receive the full line and call get_arg for their arguments. A handler
 * may start another command file, so exec_file can be entered again while it is still running.
 */
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/line_file.h"
#include "shell/settings.h"
#include "shell/shell.h"

// Names are cut to 255 characters. Duplicates are accepted, but exec stops at the first match, so
// a later entry of the same name is not reached.
int register_cmd(console_type* con, command_handler handler, const char* name) {
  char copy[256];
  std::strncpy(copy, name, 255);
  copy[255] = 0;
  if (con->command_count >= MAX_CMD_NUM) {
    con->print((std::string("\tRegister_cmd '") + copy + "' failed, MAX_CMD_NUM hit").c_str(), 1);
    return -1;
  }
  command_entry& e = con->commands[con->command_count++];
  e.handler = handler;
  std::memcpy(e.name, copy, sizeof e.name);
  con->print((std::string("\rCmd '") + copy + "' registered").c_str(), 0);
  return 1;
}

// Copies word n, counting the command itself as 0, into a buffer of 256 bytes. If there is no such
// word it returns -1 and leaves dest alone. An empty line still gives an empty word 0, while one
// of only spaces gives -1.
int get_arg(const char* line, char* dest, int n) {
  const char* p = line;
  if (*p == ' ') {
    while (*p == ' ') p++;
    if (!*p) return -1;
  }
  for (int i = 0; i < n; i++) {
    // Steps to the closing quote, so spaces inside don't count as separators: in `a "b c" d`, word
    // 2 is d. A skipped word with no closing quote ends the search.
    if (*p == '"') {
      p++;
      if (*p != '"') {
        while (*p && *p != '"') p++;
        if (!*p) return -1;
      }
    }
    while (*p && *p != ' ') p++;
    if (!*p) return -1;
    while (*p == ' ') p++;
    if (!*p) return -1;
  }
  int len = 0;
  if (*p == '"') {
    p++;
    while (p[len] && p[len] != '"' && len < 255) len++;
  } else {
    while (p[len] && p[len] != ' ' && len < 255) len++;
  }
  std::memcpy(dest, p, len);
  dest[len] = 0;
  return 1;
}

namespace {
int builtin_cmds(console_type* con) {
  con->print("\tThe following commands are registered:", 0);
  for (int i = 0; i < con->command_count; i++)
    con->print((std::string("\t- ") + con->commands[i].name).c_str(), 0);
  con->print("\t", 0);
  return 1;
}
}  // namespace

int exec(console_type* con, const char* line) {
  char name[256];
  if (get_arg(line, name, 0) == -1) return -1;
  if (settings.log_file == 1) log_line(line);
  // Registered commands come first, so one named like a built-in word hides it.
  for (int i = 0; i < con->command_count; i++)
    if (std::strcmp(con->commands[i].name, name) == 0)
      return static_cast<int8_t>(con->commands[i].handler(con, line));

  if (std::strcmp(name, "exit") == 0) {
    // run_console copies saved_screen back on closing, so clearing it keeps the game's picture
    // from returning.
    std::memset(con->saved_screen, 0, 64000);
    return 2;
  }
  if (std::strcmp(name, "fiesta") == 0) {
    con->print("\tFIESTA!!!\tFIESTA!!!\tFIESTA!!!\tFIESTA!!!", 1);
    return 1;
  }
  if (std::strcmp(name, "verbose") == 0) {
    con->print(con->verbose == 1 ? "\tVerbose mode is now OFF" : "\tVerbose mode is now ON", 0);
    toggle(con->verbose);
    return 1;
  }
  if (std::strcmp(name, "const_update") == 0) {
    con->print(con->const_update == 1 ? "\tDisplay is now NOT constantly updating"
                                      : "\tDisplay is now constantly updating...",
               0);
    toggle(con->const_update);
    return 1;
  }
  if (std::strcmp(name, "cmds") == 0) return builtin_cmds(con);
  if (std::strcmp(name, "background") == 0) return con->background_cmd(line);
  if (name[0]) con->print((std::string("\tCommand '") + name + "' not recognized").c_str(), 1);
  return 1;
}

int exec_echo(console_type* con, const char* line) {
  if (con->verbose == 1) {
    con->print("\t", 0);
    con->print(line, 0);
  }
  return exec(con, line);
}

int exec_file(console_type* con, const char* name) {
  // Command files that are running, outermost first. A file that runs itself,
  // directly or through others, would otherwise recurse until the stack is
  // gone; the names stay valid because each caller holds its own until we return.
  static const char* running[MAX_EXEC_DEPTH];
  static int depth = 0;
  for (int i = 0; i < depth; i++) {
    if (std::strcmp(running[i], name) == 0) {
      con->print("\tCommand file already running, not executing: ", 1);
      con->print(name, 1);
      return -1;
    }
  }
  if (depth >= MAX_EXEC_DEPTH) {
    con->print("\tCommand files nested too deep, not executing: ", 1);
    con->print(name, 1);
    return -1;
  }
  line_file file;
  if (!file.open_read(name)) {
    con->print("\tError opening file: ", 1);
    con->print(name, 1);
    return -1;
  }
  con->print("\tExecuting cfg file: ", 0);
  con->print(name, 0);
  // Entered only once the file is open, so the early returns above leave nothing to undo. The
  // decrement after the loop must match it.
  running[depth++] = name;
  char line[MAX_FILE_LINE + 1];
  // Results are dropped, so a failing command doesn't stop the lines after it.
  while (file.read_line(line)) {
    con->print("\t", 0);
    con->print(line, 0);
    exec_echo(con, line);
  }
  depth--;
  return 1;
}

int decimal_value(const char* word) {
  // strtol stops at the limits of long; the tests below narrow that where long is wider than int.
  long v = std::strtol(word, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}
