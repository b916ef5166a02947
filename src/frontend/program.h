// The Program state: the program's named variables, which live for the
// whole run and which every step reads and changes in place.
#pragma once

#include <cstdint>

#include "platform/streams.h"
#include "platform/text.h"

namespace varnel {

using platform::StreamPtr;
using platform::Text;

struct Program {
  Text in1;      // input file name as typed at "Filein:>"
  Text inm2;     // output file name as typed at "Fileout:>"
  Text dec;      // the menu answer
  Text binu;     // mode 1: the 32 base-2 digits of the current byte
  Text bintrim;  // mode 1: the current byte's bit string, bit 7 first
  Text inread;   // mode 1: decimal text of the byte read; mode 2: the line read
  std::int32_t memorybit = 0;   // mode 2: bits collected for the current byte
  std::int32_t decint = 0;      // mode 1: value of the current byte
  std::int32_t totalascii = 0;  // mode 2: the byte being assembled
  // The bit slots: memorybyte1 holds bit 0 (weight 1) ... memorybyte8 bit 7.
  Text memorybyte1, memorybyte2, memorybyte3, memorybyte4;
  Text memorybyte5, memorybyte6, memorybyte7, memorybyte8;

  // The mode block's streams: no stream until the run opens them.
  StreamPtr in;   // the Input stream
  StreamPtr in2;  // the Output stream
};

}  // namespace varnel
