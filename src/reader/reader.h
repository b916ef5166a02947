// The bit-line reader: a Varnel file's bit lines back into bytes.
#pragma once

#include "frontend/program.h"

namespace varnel {

// How much of a line the reader keeps in inread: enough to tell "0" and
// "00" from every other line, so a line of any length costs no memory.
inline constexpr std::size_t kLineKept = 3;

// One step: one line read; a bit line adds its bit, and the eighth bit of
// a byte writes that byte. Does nothing once the Varnel file is at its end.
void ReaderStep(Program& p);

// As many steps as the lines held whole in the input buffer, and the line
// that crosses its end (at least one step unless at the end): the same
// target, errors and Program state as that many calls of ReaderStep.
void ReaderSteps(Program& p);

// The scans that ReaderSteps can run over its buffer. kBest is the fastest
// that this processor runs; the others are there so that tests cover each.
enum class LineScan {
  kBest,
  kPortable,    // plain C++, the only one on targets other than x86-64
  kAvx2,        // AVX2, a well-formed chunk's bits gathered one at a time
  kAvx2Pext,    // AVX2, a well-formed chunk's bits gathered by BMI2 pext
  kAvx512,      // AVX-512BW masks, bits gathered by pext
};

// Makes ReaderSteps use `scan` from now on; false, changing nothing, when
// this build or processor cannot run it.
bool UseLineScan(LineScan scan);

// Forces the portable scan (true) or goes back to the best one (false).
void ForcePortableScan(bool on);

}  // namespace varnel
