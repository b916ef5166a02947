// Reproducible inputs for the tests that compare ways of converting.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varnel::testkit {

struct NamedInput {
  std::string name;
  std::string bytes;
};

// Varnel-like files full of what the reader must pass over or take apart:
// clean bit lines, lines "", "000", "1", " 0", "0 ", tabs, lone CRs, zero
// bytes, CRs inside lines, very long lines, random bytes, files cut in the
// middle of a line.
std::vector<NamedInput> ReaderInputs();

// Sources for the writer: random bytes of many lengths, and the extremes.
std::vector<NamedInput> WriterInputs();

// Buffer sizes 1 to 70, a few large ones and the default (0).
std::vector<std::size_t> DifferentialBufferSizes();

}  // namespace varnel::testkit
