// The one writer of kept files, case by case, each on a small tmpfs of its
// own in a private mount namespace (so that a read-only folder and a full
// disk are real, for root as well): what it writes, what it refuses, and that
// a failure leaves the old file byte for byte and no temporary file behind.
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// ReadOnly makes RunCase remount the tmpfs read-only, after `before` has written the old state.
enum class Folder { Writable, ReadOnly };

struct Case {
  const char* name;
  Folder folder;
  std::function<void(const fs::path&)> before;  // the old state
  // The name is relative to the tmpfs folder; RunCase joins it onto `dir`.
  const char* written;                          // the name written
  std::string bytes;
  int expectedError;  // -1: succeeds; 0: refused without an error number; else errno
  // What must hold afterwards; adds what differs to `failures`.
  std::function<void(const fs::path&, std::ostream& failures)> after;
};

// lstat looks at a link itself, not at its target; a missing path gives 0, which fails every S_IS
// check.
mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

// Failures are collected as text instead of asserted because the checks run in the child, and only
// text comes back to the test through the pipe.
void Expect(bool holds, const std::string& what, std::ostream& failures) {
  if (!holds) failures << what << "; ";
}

// The message gives only the sizes, which keeps 128 KB of content out of it; the comparison still
// covers every byte.
void ExpectContent(const fs::path& path, const std::string& bytes, std::ostream& failures) {
  const std::string got = ReadFile(path);
  Expect(got == bytes,
         path.filename().string() + " holds " + std::to_string(got.size()) + " bytes, not the " +
             std::to_string(bytes.size()) + " expected",
         failures);
}

// The set must match exactly, so a leftover temporary file and a missing entry both count as
// failures.
void ExpectOnly(const fs::path& dir, std::set<std::string> names, std::ostream& failures) {
  std::set<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir)) found.insert(entry.path().filename().string());
  std::string list;
  for (const auto& n : found) list += n + " ";
  Expect(found == names, "the folder holds " + list, failures);
}

// Runs one case in a child process with its own mount namespace and a 64 KB
// tmpfs on `dir`; returns what failed ("" when all held), or nullopt when the
// namespace cannot be made here.
std::optional<std::string> RunCase(const Case& c, const fs::path& dir) {
  // The pipe carries the child's failure text back to the parent.
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    std::ostringstream failures;
    int code = 0;
    // The new mount namespace is made private recursively so the tmpfs does not reach the host's
    // mounts; the tmpfs then covers `dir` only inside the child.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
      // Exit code 2 means the namespace or tmpfs could not be set up; the parent turns this into
      // nullopt and the test is skipped.
      code = 2;
    } else {
      ::umask(022);
      c.before(dir);
      // The remount comes after before(), so the old state can still be written first.
      if (c.folder == Folder::ReadOnly && ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        failures << "cannot remount read-only: " << std::strerror(errno) << "; ";
      const std::string path = (dir / c.written).string();
      const auto error = WriteFileAtomically(path, c.bytes);
      // A negative value expects success; 0 expects an error whose number is 0; any other value
      // must match the error number exactly.
      if (c.expectedError < 0) {
        if (error) failures << "failed: " << error->Message() << "; ";
      } else if (!error) {
        failures << "succeeded, but should have failed; ";
      } else {
        if (error->error != c.expectedError)
          failures << "error " << error->error << " (" << error->Reason() << "), not " << c.expectedError << "; ";
        const std::string message = error->Message();
        // Every failure message has to contain both the full path and the reason text.
        if (message.find(path) == std::string::npos || message.find(error->Reason()) == std::string::npos)
          failures << "the message does not name the path and the reason: " << message << "; ";
      }
      c.after(dir, failures);
    }
    const std::string text = failures.str();
    // A failed write to the pipe is marked with code 3; _exit then ends the forked copy without
    // running the test framework's exit handlers.
    if (::write(pipeFds[1], text.data(), text.size()) < 0) code = 3;
    ::_exit(code);
  }
  ::close(pipeFds[1]);
  std::string text;
  char buffer[512];
  // The parent closed its write end first, so read reaches end of file once the child exits and
  // closes its own end.
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 2) return std::nullopt;
  // A signal or any nonzero code other than 2 adds text, so the case fails.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text += "the child ended abnormally";
  return text;
}

const std::string kOld = "the old file\n";
// A global because `before` and `after` are separate lambdas; it is set only in the child, so the
// parent's copy stays -1.
int gFifoReader = -1;  // set in the child process of the FIFO case

void OldFile(const fs::path& dir) { WriteFile(dir / "kept.txt", kOld); }

TEST(AtomicWriterTest, EachKindOfTargetGetsItsOutcome) {
  // The data is larger than the 64 KB tmpfs, so the write runs out of space partway through and
  // must fail with ENOSPC.
  const std::string big(128 * 1024, 'x');  // twice the tmpfs
  // Each case runs in a fresh TempDir and on its own tmpfs, so no case sees what another one left.
  const Case cases[] = {
      {"new file: created with 0666 minus the umask", Folder::Writable, [](const fs::path&) {}, "new.txt", "new\n", -1,
       [](const fs::path& dir, std::ostream& f) {
         ExpectContent(dir / "new.txt", "new\n", f);
         // The mask drops the file-type bits and leaves only the permission bits.
         Expect((ModeOf(dir / "new.txt") & 07777) == 0644, "the new file's mode is not 0644", f);
         ExpectOnly(dir, {"new.txt"}, f);
       }},
      {"existing file with mode 0640: replaced, mode kept", Folder::Writable,
       [](const fs::path& dir) {
         OldFile(dir);
         // 0640 differs from the 0644 a new file would get, so finding 0640 afterwards shows the
         // old file's mode was carried over.
         fs::permissions(dir / "kept.txt", fs::perms(0640));
       },
       "kept.txt", "new\n", -1,
       [](const fs::path& dir, std::ostream& f) {
         ExpectContent(dir / "kept.txt", "new\n", f);
         Expect((ModeOf(dir / "kept.txt") & 07777) == 0640, "the mode 0640 was not kept", f);
         ExpectOnly(dir, {"kept.txt"}, f);
       }},
      {"symbolic link: the target is written, the link stays", Folder::Writable,
       [](const fs::path& dir) {
         fs::create_directory(dir / "real");
         WriteFile(dir / "real" / "kept.txt", kOld);
         fs::permissions(dir / "real" / "kept.txt", fs::perms(0600));
         // The link target is relative and resolves from `dir` into real/.
         fs::create_symlink("real/kept.txt", dir / "link.txt");
       },
       "link.txt", "new\n", -1,
       [](const fs::path& dir, std::ostream& f) {
         Expect(fs::is_symlink(dir / "link.txt"), "the link was replaced", f);
         ExpectContent(dir / "real" / "kept.txt", "new\n", f);
         Expect((ModeOf(dir / "real" / "kept.txt") & 07777) == 0600, "the target's mode was not kept", f);
         // The temporary file would sit beside the target in real/, so that folder is the one
         // checked for leftovers.
         ExpectOnly(dir / "real", {"kept.txt"}, f);
       }},
      {"read-only folder: refused, the old file whole", Folder::ReadOnly, OldFile, "kept.txt", "new\n", EROFS,
       [](const fs::path& dir, std::ostream& f) {
         ExpectContent(dir / "kept.txt", kOld, f);
         ExpectOnly(dir, {"kept.txt"}, f);
       }},
      {"full disk: refused, the old file byte for byte, no temporary file", Folder::Writable, OldFile, "kept.txt", big,
       ENOSPC,
       [](const fs::path& dir, std::ostream& f) {
         ExpectContent(dir / "kept.txt", kOld, f);
         ExpectOnly(dir, {"kept.txt"}, f);
       }},
      {"FIFO with a reader: written through, still a FIFO", Folder::Writable,
       [](const fs::path& dir) {
         ::mkfifo((dir / "pipe.txt").c_str(), 0600);
         // The reader, kept open by the child for the check below.
         gFifoReader = ::open((dir / "pipe.txt").c_str(), O_RDONLY | O_NONBLOCK);
       },
       "pipe.txt", "through\n", -1,
       [](const fs::path& dir, std::ostream& f) {
         // The nonblocking reader opened in `before` lets the writer's open find a reader; reading
         // it here receives what was written through.
         Expect(S_ISFIFO(ModeOf(dir / "pipe.txt")), "the FIFO was replaced", f);
         char got[64] = {};
         // With O_NONBLOCK an empty FIFO makes read return -1 at once, which gives empty text
         // instead of a hang.
         const ssize_t n = ::read(gFifoReader, got, sizeof got);
         const std::string text = n > 0 ? std::string(got, static_cast<size_t>(n)) : std::string();
         Expect(text == "through\n", "the reader got \"" + text + "\"", f);
         ExpectOnly(dir, {"pipe.txt"}, f);
       }},
      {"FIFO without a reader: refused at once, still a FIFO", Folder::Writable,
       [](const fs::path& dir) { ::mkfifo((dir / "pipe.txt").c_str(), 0600); }, "pipe.txt", "x", ENXIO,
       [](const fs::path& dir, std::ostream& f) {
         // With no reader the writer has to fail with ENXIO at once instead of blocking, and must
         // leave the FIFO in place.
         Expect(S_ISFIFO(ModeOf(dir / "pipe.txt")), "the FIFO was replaced", f);
         ExpectOnly(dir, {"pipe.txt"}, f);
       }},
      {"character device 1,3 (null): written through, still a device", Folder::Writable,
       [](const fs::path& dir) { ::mknod((dir / "null.txt").c_str(), S_IFCHR | 0600, makedev(1, 3)); }, "null.txt",
       "gone\n", -1,
       [](const fs::path& dir, std::ostream& f) {
         // The device is still a device afterwards, so the writer wrote into it instead of putting
         // a new file in its place.
         Expect(S_ISCHR(ModeOf(dir / "null.txt")), "the device was replaced", f);
         ExpectOnly(dir, {"null.txt"}, f);
       }},
      {"character device 1,7 (full): its error, still a device", Folder::Writable,
       [](const fs::path& dir) { ::mknod((dir / "full").c_str(), S_IFCHR | 0600, makedev(1, 7)); }, "full", "x", ENOSPC,
       [](const fs::path& dir, std::ostream& f) {
         // The device's own ENOSPC is what comes back, and the device itself stays.
         Expect(S_ISCHR(ModeOf(dir / "full")), "the device was replaced", f);
         ExpectOnly(dir, {"full"}, f);
       }},
      {"folder: refused with the reason", Folder::Writable,
       [](const fs::path& dir) { fs::create_directory(dir / "folder.txt"); }, "folder.txt", "x", 0,
       [](const fs::path& dir, std::ostream& f) {
         Expect(fs::is_directory(dir / "folder.txt"), "the folder is gone", f);
         ExpectOnly(dir, {"folder.txt"}, f);
       }},
      {"socket: refused with the reason", Folder::Writable,
       [](const fs::path& dir) {
         // Binding the Unix socket to the path is what creates the socket entry in the folder.
         const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strncpy(address.sun_path, (dir / "sock.txt").c_str(), sizeof address.sun_path - 1);
         ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
       },
       "sock.txt", "x", 0,
       [](const fs::path& dir, std::ostream& f) {
         Expect(S_ISSOCK(ModeOf(dir / "sock.txt")), "the socket was replaced", f);
         ExpectOnly(dir, {"sock.txt"}, f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto failures = RunCase(c, dir.path());
    // GTEST_SKIP leaves the test, so none of the remaining cases runs once a namespace cannot be
    // made.
    if (!failures) GTEST_SKIP() << "a private mount namespace with a tmpfs cannot be made here (needs root)";
    // An empty string means every check in the child held.
    EXPECT_EQ(*failures, "");
  }
}

// This case runs in the test process itself, without a namespace or tmpfs.
TEST(AtomicWriterTest, AnUncommittedWriteLeavesTheOldFileAndNoTemporaryFile) {
  TempDir dir;
  WriteFile(dir / "kept.txt", kOld);
  {
    // The writer goes out of scope without a commit, so its destructor has to discard what was
    // written.
    AtomicWriter writer((dir / "kept.txt").string());
    // Open and Write return nothing on success, hence ASSERT_FALSE.
    ASSERT_FALSE(writer.Open());
    ASSERT_FALSE(writer.Write("half"));
  }
  EXPECT_EQ(ReadFile(dir / "kept.txt"), kOld);
  // A single entry means the temporary file was removed along with the uncommitted data.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace lintrova
