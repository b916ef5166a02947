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

// As many steps as the lines held whole in the input buffer (at least one
// unless at the end): the same target, errors and Program state as that
// many calls of ReaderStep.
void ReaderSteps(Program& p);

}  // namespace varnel
