#include "platform/path_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <set>

namespace lintrova {
namespace {

// The folder that holds `path`, or the nearest folder above it that exists.
std::string ExistingFolderOf(const std::string& path) {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  while (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
    if (folder == folder.root_path()) break;
    folder = folder.parent_path();
  }
  return folder.empty() ? std::string("/") : folder.string();
}

constexpr uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_ATTRIB;

}  // namespace

PathWatch::PathWatch() : interrupt_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

PathWatch::~PathWatch() {
  if (inotify_ >= 0) ::close(inotify_);
  if (interrupt_ >= 0) ::close(interrupt_);
}

void PathWatch::Watch(const std::vector<std::string>& paths) {
  // A fresh descriptor drops the watches of folders that were replaced.
  if (inotify_ >= 0) ::close(inotify_);
  inotify_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (inotify_ < 0) return;  // Wait then falls back to its time limit
  std::set<std::string> folders;
  for (const std::string& path : paths) folders.insert(ExistingFolderOf(path));
  for (const std::string& folder : folders) ::inotify_add_watch(inotify_, folder.c_str(), kFolderEvents);
}

bool PathWatch::Wait(std::chrono::milliseconds limit, int alsoEndOn) {
  pollfd fds[3] = {{interrupt_, POLLIN, 0}, {alsoEndOn, POLLIN, 0}, {inotify_, POLLIN, 0}};
  const int count = inotify_ >= 0 ? 3 : 2;  // a negative descriptor is passed over by poll
  if (::poll(fds, static_cast<nfds_t>(count), static_cast<int>(limit.count())) > 0 &&
      ((fds[0].revents & POLLIN) || (fds[1].revents & POLLIN)))
    return false;
  if (inotify_ >= 0) {
    char events[4096];
    while (::read(inotify_, events, sizeof events) > 0) {
    }
  }
  return true;
}

void PathWatch::Interrupt() {
  const uint64_t one = 1;
  if (interrupt_ >= 0) (void)!::write(interrupt_, &one, sizeof one);
}

}  // namespace lintrova
