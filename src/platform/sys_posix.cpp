// The system seam on POSIX systems. File names are bytes here, so a name's
// 16-bit text reaches the system as UTF-8.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "platform/sys.h"

namespace platform::sys {

// The standard POSIX descriptors 0, 1 and 2 serve as the handles.
Handle StdIn() { return 0; }
Handle StdOut() { return 1; }
Handle StdErr() { return 2; }

std::optional<OpenedFile> OpenRead(const Text& name) {
  const std::string path = ToUtf8(name);
  // An empty name, or one holding a NUL that c_str() would cut short, fails as an open would.
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  int fd;
  // The open is retried when a signal interrupts it.
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  // A folder can be opened read-only on POSIX, so fstat is needed to refuse it, closing the
  // descriptor on that path.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  OpenedFile f;
  f.handle = fd;
  // Only a regular file gets a size; a pipe or device is read until its data ends.
  f.has_size = S_ISREG(st.st_mode);
  f.size = f.has_size ? static_cast<std::uint64_t>(st.st_size) : 0;
  return f;
}

Handle OpenWrite(const Text& name, Handle reading) {
  const std::string path = ToUtf8(name);
  if (path.empty() || path.find('\0') != std::string::npos) return kNoHandle;
  if (reading != kNoHandle) {
    struct stat target {}, source {};
    // The same device and inode mean the same file, even under another name or through a link. A
    // target that does not exist yet fails stat, and the open goes ahead.
    if (::stat(path.c_str(), &target) == 0 &&
        ::fstat(static_cast<int>(reading), &source) == 0 &&
        target.st_dev == source.st_dev && target.st_ino == source.st_ino) {
      return kNoHandle;
    }
  }
  int fd;
  do {
    // O_TRUNC empties an existing file; the process umask further narrows 0666.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? kNoHandle : fd;
}

std::int64_t Read(Handle h, void* buf, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(static_cast<int>(h), buf, n);
    // A count of 0 (end of data) and a positive count are returned alike; only a failure other
    // than EINTR gives -1.
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
}

bool WriteAll(Handle h, const void* buf, std::size_t n) {
  const auto* p = static_cast<const char*>(buf);
  while (n > 0) {
    const ssize_t put = ::write(static_cast<int>(h), p, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write that accepts nothing would loop forever, so it counts as refused.
    if (put == 0) return false;
    p += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

bool Close(Handle h) { return ::close(static_cast<int>(h)) == 0; }

std::optional<Text> ExecutablePath() {
  std::vector<char> buf(PATH_MAX);
  for (;;) {
    // If the link cannot be read, there is no path, and StartProcess leaves the working directory
    // as it is.
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return std::nullopt;
    // readlink does not report truncation, so a result that fills the buffer is read again with
    // twice the room.
    if (static_cast<std::size_t>(n) < buf.size()) {
      // Bytes of the path as characters of the same code: the folder is
      // handed back to the system unchanged by ChangeDirectory.
      Text path;
      for (ssize_t i = 0; i < n; ++i) {
        path.push_back(static_cast<char16_t>(static_cast<unsigned char>(buf[static_cast<std::size_t>(i)])));
      }
      return path;
    }
    buf.resize(buf.size() * 2);
  }
}

bool ChangeDirectory(const Text& folder) {
  std::string path;
  // Each character's low byte becomes a path byte, undoing how ExecutablePath widened them.
  for (char16_t c : folder) path.push_back(static_cast<char>(c & 0xFF));
  return !path.empty() && ::chdir(path.c_str()) == 0;
}

// With SIGPIPE ignored, a write to a closed pipe fails with EPIPE instead, which WriteAll returns
// as false.
void PrepareProcess() { std::signal(SIGPIPE, SIG_IGN); }

// ProgramEnd closes the program's streams before calling this.
void Exit(int status) { std::exit(status); }

}  // namespace platform::sys
