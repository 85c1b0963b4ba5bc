// Another program that holds a serial port: a child process opens the
// device, takes the advisory lock and claims exclusive use, the way serial
// programs do, and keeps it until the holder is destroyed.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace lintrova::testing {

class PortHolder {
 public:
  explicit PortHolder(const std::string& device) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only system calls from here on: the parent has other threads.
      ::close(ready[0]);
      ::close(release[1]);
      const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
      if (fd >= 0) ::ioctl(fd, TIOCEXCL);
      (void)!::write(ready[1], &ok, 1);
      char c;
      (void)!::read(release[0], &c, 1);  // returns when the parent closes its end
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char ok = 'n';
    if (::read(ready[0], &ok, 1) != 1 || ok != 'y') {
      ::close(ready[0]);
      throw std::runtime_error("the holder could not open " + device);
    }
    ::close(ready[0]);
  }
  ~PortHolder() {
    ::close(release_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  PortHolder(const PortHolder&) = delete;
  PortHolder& operator=(const PortHolder&) = delete;

 private:
  pid_t pid_ = -1;
  int release_ = -1;
};

// Another program that merely has the port open, without a lock or
// exclusive use (as a shell redirection or a careless tool does): `sleep`
// runs with the device as its standard input until the holder is destroyed.
class PlainPortHolder {
 public:
  explicit PlainPortHolder(const std::string& device) {
    int started[2];
    if (::pipe2(started, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      if (fd < 0 || ::dup2(fd, 0) < 0) ::_exit(127);
      ::execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(started[1]);
    char c;
    // End of file once exec has closed the descriptor: the device is open by then.
    const bool execFailed = ::read(started[0], &c, 1) != 0;
    ::close(started[0]);
    int status = 0;
    if (execFailed || ::waitpid(pid_, &status, WNOHANG) != 0) throw std::runtime_error("the holder could not start");
  }
  ~PlainPortHolder() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  PlainPortHolder(const PlainPortHolder&) = delete;
  PlainPortHolder& operator=(const PlainPortHolder&) = delete;
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

}  // namespace lintrova::testing
