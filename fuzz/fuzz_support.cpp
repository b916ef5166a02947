/*
 * Implements the shared fuzz helpers. Fail prints a message and aborts. MemFile keeps one scratch
 * descriptor that Assign rewrites and Content reads back with positional I/O. InputOver and
 * OutputOver wrap duplicated handles in Streams, setting the stream buffer size only while each
 * Stream is built. ChooseLineScan changes which line scan stays in effect after it returns, so a
 * harness calls RestoreLineScan once its runs are done. Show and Describe turn text and Program
 * state into strings that can be compared and printed.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "platform/streams.h"
#include "reader/reader.h"

namespace varnel::fuzz {

void Fail(const char* file, int line, const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n  %s\n", file, line, what, detail.c_str());
  std::abort();
}

namespace {

// Prefers a memfd on Linux. Otherwise it makes a temporary file and unlinks its name at once, so
// the file goes away with its last descriptor. It returns a negative value on failure, which the
// MemFile constructor checks.
int MakeFile() {
#if defined(__linux__)
  const int fd = ::memfd_create("varnel-fuzz", MFD_CLOEXEC);
  if (fd >= 0) return fd;
#endif
  char name[] = "/tmp/varnel-fuzz-XXXXXX";
  const int tmp = ::mkstemp(name);
  if (tmp >= 0) ::unlink(name);
  return tmp;
}

}  // namespace

MemFile::MemFile() : fd_(MakeFile()) { FUZZ_CHECK(fd_ >= 0, "no scratch file"); }

MemFile::~MemFile() { ::close(fd_); }

void MemFile::Assign(std::string_view bytes) {
  // Truncating first drops the tail of any longer earlier content. pwrite does not move the file
  // offset, so the lseek afterwards puts the offset shared with every NewHandle descriptor back at
  // 0.
  FUZZ_CHECK(::ftruncate(fd_, 0) == 0, "ftruncate");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    FUZZ_CHECK(n > 0, "pwrite");
    done += static_cast<std::size_t>(n);
  }
  FUZZ_CHECK(::lseek(fd_, 0, SEEK_SET) == 0, "lseek");
}

std::string MemFile::Content() const {
  struct stat st {};
  FUZZ_CHECK(::fstat(fd_, &st) == 0, "fstat");
  // The string is sized from fstat. If pread returns 0 before that many bytes, the loop aborts
  // instead of spinning.
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    FUZZ_CHECK(n > 0, "pread");
    done += static_cast<std::size_t>(n);
  }
  return bytes;
}

platform::sys::Handle MemFile::NewHandle() const {
  // A dup'ed descriptor shares its offset with fd_, so reading through one handle moves the
  // others.
  const int fd = ::dup(fd_);
  FUZZ_CHECK(fd >= 0, "dup");
  return fd;
}

platform::StreamPtr InputOver(const MemFile& file, bool sized, std::size_t buffer) {
  // The size comes from reading the whole file back. An unsized stream gets 0, as a pipe would.
  const auto size = static_cast<std::uint64_t>(file.Content().size());
  platform::SetStreamBufferSize(buffer);
  auto s = std::make_unique<platform::Stream>(file.NewHandle(), sized, sized ? size : 0, false);
  platform::SetStreamBufferSize(0);
  return s;
}

platform::StreamPtr OutputOver(MemFile& file, std::size_t buffer) {
  file.Assign({});
  platform::SetStreamBufferSize(buffer);
  auto s = std::make_unique<platform::Stream>(file.NewHandle(), false, 0, true);
  platform::SetStreamBufferSize(0);
  return s;
}

std::size_t BufferSizeFor(std::uint8_t six_bits, std::size_t whole) {
  // For example, 5 gives 6, 48 gives 63, and 58 gives 4097. Indices 59 to 63 give `whole`, and at
  // least 1 when `whole` is 0.
  constexpr std::size_t kLarger[] = {63, 64, 65, 127, 128, 255, 256, 1000, 4095, 4096, 4097};
  const std::size_t i = six_bits & 0x3F;
  if (i < 48) return i + 1;
  if (i - 48 < std::size(kLarger)) return kLarger[i - 48];
  return std::max<std::size_t>(whole, 1);
}

const char* ChooseLineScan(std::uint8_t choice) {
  struct Choice {
    varnel::LineScan scan;
    const char* name;
  };
  static constexpr Choice kChoices[] = {
      {varnel::LineScan::kBest, "best scan"},
      {varnel::LineScan::kPortable, "portable scan"},
      {varnel::LineScan::kAvx2, "AVX2 scan"},
      {varnel::LineScan::kAvx2Pext, "AVX2 pext scan"},
      {varnel::LineScan::kAvx512, "AVX-512 scan"},
  };
  // The choice is taken modulo 5, so 7 picks index 2, the AVX2 scan.
  const Choice& c = kChoices[choice % std::size(kChoices)];
  if (varnel::UseLineScan(c.scan)) return c.name;
  varnel::UseLineScan(varnel::LineScan::kPortable);
  return "portable scan";
}

void RestoreLineScan() { varnel::UseLineScan(varnel::LineScan::kBest); }

std::string Show(const platform::Text& t) {
  std::string s = "\"";
  for (char16_t c : t) {
    // Quote and backslash are escaped along with non-printables. A lone surrogate such as 0xD800
    // prints as \x{D800}.
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      s += static_cast<char>(c);
    } else {
      char hex[12];
      std::snprintf(hex, sizeof hex, "\\x{%X}", static_cast<unsigned>(c));
      s += hex;
    }
  }
  return s + "\"";
}

std::string Describe(const Program& p) {
  // Fields go in a fixed order as "name=value " each, so two equal states give equal strings.
  std::string s;
  const auto text = [&](const char* name, const platform::Text& t) {
    s.append(name).append("=").append(Show(t)).append(" ");
  };
  const auto number = [&](const char* name, std::int32_t n) {
    s.append(name).append("=").append(std::to_string(n)).append(" ");
  };
  text("in1", p.in1);
  text("inm2", p.inm2);
  text("dec", p.dec);
  text("binu", p.binu);
  text("bintrim", p.bintrim);
  text("inread", p.inread);
  number("memorybit", p.memorybit);
  number("decint", p.decint);
  number("totalascii", p.totalascii);
  text("memorybyte1", p.memorybyte1);
  text("memorybyte2", p.memorybyte2);
  text("memorybyte3", p.memorybyte3);
  text("memorybyte4", p.memorybyte4);
  text("memorybyte5", p.memorybyte5);
  text("memorybyte6", p.memorybyte6);
  text("memorybyte7", p.memorybyte7);
  text("memorybyte8", p.memorybyte8);
  return s;
}

}  // namespace varnel::fuzz
