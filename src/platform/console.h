// The console dialogue on standard output and standard input.
#pragma once

#include "platform/console_decode.h"
#include "platform/sys.h"
#include "platform/text.h"

namespace platform {

// Writes `line` as UTF-8 and CR LF to standard output, flushed;
// "Error writing to stream" when standard output refuses it.
void Print(TextView line);

// Writes `prompt` (no line end) to standard output, then reads one line of
// standard input (see DecodeLine). Bytes after the line's end stay for the
// next read. "Error reading from stream" when the input ends first.
Text Input(TextView prompt);

// The bytes of a console handle, read through a small buffer that lives
// for the whole run, so that bytes after a line's end wait for the next
// line read, whoever reads it.
class ConsoleReader : public ByteSource {
 public:
  explicit ConsoleReader(sys::Handle h) : handle_(h) {}
  int NextByte() override;

 private:
  sys::Handle handle_;
  unsigned char buf_[4096];
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool ended_ = false;
};

// The one reader of standard input.
ConsoleReader& StandardInput();

}  // namespace platform
