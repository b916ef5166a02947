// The bit-line writer: the Input stream's bytes as a Varnel file on the
// Output stream, eight bit lines per byte, bit 0 first.
#pragma once

#include "frontend/program.h"

namespace varnel {

// One step: one source byte read, its eight bit lines written, the Program
// state describing that byte. Does nothing once the source is at its end.
void WriterStep(Program& p);

// As many steps as the buffered source allows (at least one unless at the
// end), through the encoding table: the same target, errors and Program
// state as that many calls of WriterStep.
void WriterSteps(Program& p);

// Makes WriterSteps copy the lines in plain C++ (true) rather than with the
// processor's vector instructions where it has them (false), for tests.
void ForcePortableEncode(bool on);

}  // namespace varnel
