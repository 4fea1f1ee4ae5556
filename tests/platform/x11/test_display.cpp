// Starting and ending the tests' own Xvfb.
#include "platform/x11/test_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace twilk::testing {

TestDisplay::TestDisplay(std::vector<std::string> extra) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return;
  std::vector<std::string> arguments = {"Xvfb", "-displayfd", std::to_string(pipe_ends[1]), "-screen", "0",
                                        "320x240x24", "-nolisten", "tcp", "-noreset"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  server_ = fork();
  if (server_ == 0) {
    close(pipe_ends[0]);
    // The server goes with the tests, however they end, and keeps its chatter to itself.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execvp("Xvfb", argv.data());
    _exit(127);
  }
  close(pipe_ends[1]);
  // Xvfb writes its display's number once it takes connections.
  std::string number;
  char c = 0;
  while (server_ > 0 && read(pipe_ends[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipe_ends[0]);
  if (!number.empty()) name_ = ":" + number;
}

TestDisplay::~TestDisplay() {
  if (server_ <= 0) return;
  kill(server_, SIGTERM);
  int status = 0;
  waitpid(server_, &status, 0);
}

}  // namespace twilk::testing
