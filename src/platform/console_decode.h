// Decoding of console input: bytes to one line of 16-bit text.
#pragma once

#include "platform/text.h"

namespace platform {

// A source of bytes, one at a time.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next byte, 0 to 255, or -1 when there is none (end or read error).
  virtual int NextByte() = 0;
};

// Reads one line from `src` into `line` (replaced). UTF-8 is decoded with no
// check at all: the first byte alone decides how many bytes follow, and a
// following byte gives its low six bits whatever its value, so a line feed
// eaten as a following byte does not end the line. The line ends at the
// first decoded code 10 or 0, which is consumed and not kept; every decoded
// code 13 is dropped. A value above 0xFFFF becomes a surrogate pair.
// Returns false when the source ran out before the line's end; `line` then
// holds what was decoded so far.
bool DecodeLine(ByteSource& src, Text& line);

}  // namespace platform
