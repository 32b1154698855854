// Runs the real program (MIRAB65_BINARY) in a test directory of its own and collects its exit
// status and both output streams.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "temp_dir.h"

namespace mirab65::testing {

struct RunResult {
  int status = -1;  // the exit status; -1 when the program did not end by exiting (a signal)
  std::string out, err;
};

// Runs the program with `args` in `dir`. `merged`: both streams go to one file, as to a terminal,
// and `out` holds them in the order written.
inline RunResult run_program(const TempDir& dir, const std::vector<std::string>& args, bool merged = false) {
  TempDir capture;
  const std::string out_path = (capture.path() / "stdout").string();
  const std::string err_path = (capture.path() / "stderr").string();
  std::vector<std::string> argv_text{MIRAB65_BINARY};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || chdir(dir.path().c_str()) != 0) _exit(127);
    dup2(out, 1);
    dup2(merged ? out : err, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  RunResult r;
  int wstatus = 0;
  if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  r.out = capture.get("stdout");
  r.err = capture.get("stderr");
  return r;
}

}  // namespace mirab65::testing
