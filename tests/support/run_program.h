// Runs one of the program's executables as a user would, with its own
// profile, and captures what it printed.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace lintrova::testing {

struct ProgramRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& profile, const std::string& input = {}) {
  TempDir dir;
  const auto outFile = dir / "out", errFile = dir / "err", inFile = dir / "in";
  WriteFile(inFile, input);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("LINTROVA_PROFILE", profile.c_str(), 1);
    // The session journal goes beside the profile, never into the user's cache.
    ::setenv("XDG_CACHE_HOME", (profile.parent_path() / "cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (profile.parent_path() / "data").c_str(), 1);
    if (!std::freopen(inFile.c_str(), "r", stdin) || !std::freopen(outFile.c_str(), "w", stdout) ||
        !std::freopen(errFile.c_str(), "w", stderr))
      ::_exit(127);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ProgramRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadFile(outFile);
  run.err = ReadFile(errFile);
  return run;
}

}  // namespace lintrova::testing
