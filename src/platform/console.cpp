/*
 * Console line output and input. Print and Input write UTF-8 to standard output and read through
 * the single StandardInput reader. Its buffer outlives each call, so bytes typed past one line's
 * end are kept for the next Input. A refused write or an input that ends early raises a run-time
 * error.
 */
#include "platform/console.h"

#include "platform/runtime_error.h"

namespace platform {

int ConsoleReader::NextByte() {
  if (pos_ == len_) {
    if (ended_) return -1;
    const std::int64_t got = sys::Read(handle_, buf_, sizeof buf_);
    if (got <= 0) {
      // The end of input stays the end: a terminal's end-of-file is not
      // taken as more input later.
      ended_ = true;
      return -1;
    }
    pos_ = 0;
    len_ = static_cast<std::size_t>(got);
  }
  // Here pos_ < len_ holds, either from bytes left over or from the refill just done.
  return buf_[pos_++];
}

ConsoleReader& StandardInput() {
  static ConsoleReader reader(sys::StdIn());
  return reader;
}

void Print(TextView line) {
  std::string bytes = ToUtf8(line);
  bytes += "\r\n";
  if (!sys::WriteAll(sys::StdOut(), bytes.data(), bytes.size())) RuntimeError(kErrorWriting);
}

Text Input(TextView prompt) {
  const std::string bytes = ToUtf8(prompt);
  // An empty prompt writes nothing, so it cannot fail.
  if (!bytes.empty() && !sys::WriteAll(sys::StdOut(), bytes.data(), bytes.size())) {
    RuntimeError(kErrorWriting);
  }
  Text line;
  if (!DecodeLine(StandardInput(), line)) RuntimeError(kErrorReading);
  return line;
}

}  // namespace platform
