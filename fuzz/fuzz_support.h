// What the fuzz harnesses share: a failed check that every fuzzing engine
// and the replay program take as a crash, in-memory files for the stream
// layer, and the Program state in a form that can be compared and printed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frontend/program.h"
#include "platform/sys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace varnel::fuzz {

// Prints what failed and aborts: the harnesses check, they do not report.
[[noreturn]] void Fail(const char* file, int line, const char* what, const std::string& detail);

#define FUZZ_CHECK(cond, detail)                                   \
  do {                                                             \
    if (!(cond)) ::varnel::fuzz::Fail(__FILE__, __LINE__, #cond, (detail)); \
  } while (0)

// A file that lives in memory (a memfd where there is one, else an
// unlinked file in /tmp), for streams that need a system handle.
class MemFile {
 public:
  MemFile();
  ~MemFile();
  MemFile(const MemFile&) = delete;
  MemFile& operator=(const MemFile&) = delete;

  void Assign(std::string_view bytes);  // replaces the content, offset 0
  std::string Content() const;
  // A second handle on the same file with its own lifetime, for a Stream,
  // which closes what it is given; its offset is shared with the others.
  platform::sys::Handle NewHandle() const;

 private:
  int fd_;
};

// An Input stream over `file` with a buffer of `buffer` bytes: with the
// file's size as a regular file has one, or without a size as a pipe is
// read.
platform::StreamPtr InputOver(const MemFile& file, bool sized, std::size_t buffer);
// An Output stream that writes `file` from its start.
platform::StreamPtr OutputOver(MemFile& file, std::size_t buffer);

// A stream buffer size from six bits of an input: every size from 1 to
// 48 (each buffer boundary a line can cross), a few larger ones, and
// `whole`, a size that holds all of the data at once as the default
// buffer does for inputs of a fuzzer's size (allocating the default size
// itself would make every run many times slower).
std::size_t BufferSizeFor(std::uint8_t six_bits, std::size_t whole);

// Makes the reader's bulk path use the line scan that a byte of an input
// chooses (the best, the portable one or one of the vector scans), the
// portable one where this build or processor lacks the choice; gives its
// name.
const char* ChooseLineScan(std::uint8_t choice);
// Goes back to the best line scan, as a run of the program uses it.
void RestoreLineScan();

// The Program state's texts and counters (not the streams) as one line.
std::string Describe(const Program& p);

// Arbitrary 16-bit text as printable ASCII, for messages.
std::string Show(const platform::Text& t);

}  // namespace varnel::fuzz
