#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace lintrova {

std::string StartDetachedProcess(const std::string& program, const std::vector<std::string>& arguments) {
  if (program.empty()) return "no program to start";
  if (::access(program.c_str(), X_OK) != 0) return program + ": " + std::strerror(errno);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int error = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) return program + ": " + std::strerror(error);
  // The child is not waited for; SIGCHLD handling of the front end reaps it
  // (Qt does), or it is reparented when we exit.
  return {};
}

}  // namespace lintrova
