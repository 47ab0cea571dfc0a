// The terminal front end of the setup program, on a pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

// Runs `body` in a child whose standard input, output and error are all one
// pseudo-terminal, as in a real terminal; returns what reached the terminal.
template <class Body>
std::string on_terminal(Body body, int& status) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master, 0);
  EXPECT_EQ(grantpt(master), 0);
  EXPECT_EQ(unlockpt(master), 0);
  const std::string slave_name = ptsname(master);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int slave = open(slave_name.c_str(), O_RDWR);
    for (int fd = 0; fd < 3; fd++) dup2(slave, fd);
    setenv("TERM", "xterm", 1);
    _exit(body());
  }
  std::string out;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) break;
    char buf[4096];
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;  // the child has gone and closed its side
    out.append(buf, static_cast<size_t>(n));
  }
  waitpid(pid, &status, 0);
  close(master);
  return out;
}

TEST(TextTerminal, WhatLibrariesPrintOnStandardErrorWaitsUntilTheScreenIsGivenBack) {
  int status = -1;
  const std::string out = on_terminal(
      [] {
        if (terminal_open() != 1) return 3;
        std::fputs("ALSA lib: cannot find card\n", stderr);
        std::fflush(stderr);
        terminal_close();
        std::fputs("after\n", stderr);
        return 0;
      },
      status);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  const size_t given_back = out.rfind("\x1b[?1049l");  // xterm leaves the full-screen mode
  const size_t noise = out.find("ALSA lib: cannot find card");
  ASSERT_NE(given_back, std::string::npos) << out;
  ASSERT_NE(noise, std::string::npos) << "nothing is lost";
  EXPECT_GT(noise, given_back) << "not written over the screen";
  EXPECT_GT(out.find("after"), noise) << "standard error goes straight out again";
}

}  // namespace
