// The reader: arbitrary bytes as a Varnel file, converted by the literal
// step loop, by the bulk loop and by a random mix of the two, each
// checked against a model that splits the file into lines and counts
// bits. The first three input bytes choose the buffer sizes of the two
// streams, whether the file comes with a size (a regular file) or without
// (a pipe), and which line scan the bulk path runs.
#include <cstdint>
#include <string>
#include <string_view>

#include "bitlines/bitlines.h"
#include "fuzz_support.h"
#include "platform/runtime_error.h"
#include "platform/streams.h"
#include "reader/reader.h"

namespace {

using platform::Text;
using varnel::Program;
using varnel::fuzz::Describe;

struct Expected {
  std::string target;
  std::string state;  // Describe() of the Program state after the run
};

// The rules of the reader from the top: lines end at LF or NUL, CRs are
// left out, "0" and "00" are bits, every eighth bit makes a byte.
Expected Model(std::string_view file) {
  std::string target;
  std::uint32_t partial = 0;  // bits of the byte being collected
  std::uint64_t bits = 0;
  Text last;  // the kept part of the last line
  std::size_t pos = 0;
  while (pos < file.size()) {
    std::string line;
    while (pos < file.size() && file[pos] != '\n' && file[pos] != '\0') {
      if (file[pos] != '\r') line += file[pos];
      ++pos;
    }
    ++pos;  // the line end, or one past the end of the file
    last.clear();
    for (std::size_t k = 0; k < line.size() && k < varnel::kLineKept; ++k) {
      last.push_back(static_cast<std::uint8_t>(line[k]));
    }
    if (line != "0" && line != "00") continue;
    const std::uint64_t slot = bits % 8;
    if (line == "00") partial |= 1u << slot;
    ++bits;
    if (slot == 7) {
      target.push_back(static_cast<char>(partial));
      partial = 0;
    }
  }

  Program p;
  p.inread = last;
  const int have = static_cast<int>(bits % 8);
  p.memorybit = bits == 0 ? 0 : have == 0 ? 9 : have;
  p.totalascii = target.empty() ? 0 : static_cast<std::uint8_t>(target.back());
  for (int k = 1; k <= varnel::bitlines::kSlots; ++k) {
    Text& slot = varnel::bitlines::Slot(p, k);
    if (k <= have) {
      slot = (partial >> (k - 1)) & 1u ? u"1" : u"0";
    } else if (!target.empty()) {
      slot = u"0";
    }
  }
  return {target, Describe(p)};
}

enum class Loop { kSteps, kBulk, kMixed };

const char* Name(Loop loop) {
  switch (loop) {
    case Loop::kSteps: return "step loop";
    case Loop::kBulk: return "bulk loop";
    default: return "mixed loop";
  }
}

struct Setting {
  std::size_t in_buffer;
  std::size_t out_buffer;
  bool sized;
};

Expected Run(Loop loop, const Setting& s, std::string_view file, std::uint32_t seed) {
  varnel::fuzz::MemFile source, target;
  source.Assign(file);
  Program p;
  p.in = varnel::fuzz::InputOver(source, s.sized, s.in_buffer);
  p.in2 = varnel::fuzz::OutputOver(target, s.out_buffer);
  std::uint64_t turns = 0;
  try {
    while (!platform::Eof(*p.in)) {
      // A conversion that does not move on would never end.
      FUZZ_CHECK(++turns <= file.size() + 1, Name(loop));
      seed = seed * 1103515245u + 12345u;
      const bool bulk = loop == Loop::kBulk || (loop == Loop::kMixed && (seed >> 16) & 1u);
      if (bulk) {
        varnel::ReaderSteps(p);
      } else {
        varnel::ReaderStep(p);
      }
    }
  } catch (const platform::RuntimeErrorException& e) {
    varnel::fuzz::Fail(__FILE__, __LINE__, Name(loop), "raised " + varnel::fuzz::Show(e.message()));
  }
  FUZZ_CHECK(p.in->consumed() == file.size(), Name(loop));
  FUZZ_CHECK(platform::CloseStream(*p.in), Name(loop));
  FUZZ_CHECK(platform::CloseStream(*p.in2), Name(loop));
  return {target.Content(), Describe(p)};
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s;
  for (unsigned char b : bytes) {
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::string_view file(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::size_t whole = file.size() + 1;
  const Setting chosen{varnel::fuzz::BufferSizeFor(data[0] & 0x3F, whole),
                       varnel::fuzz::BufferSizeFor(data[1] & 0x3F, whole), (data[0] & 0x40) == 0};
  const auto seed = static_cast<std::uint32_t>(size * 2654435761u) ^ data[0] ^ (data[1] << 8);
  const char* scan = varnel::fuzz::ChooseLineScan(data[2]);

  const Expected want = Model(file);
  // The literal loop with the whole file in its buffer is the reference;
  // the others run with the chosen buffer, so lines cross its ends.
  const Expected steps = Run(Loop::kSteps, {whole, whole, chosen.sized}, file, seed);
  const Expected bulk = Run(Loop::kBulk, chosen, file, seed);
  const Expected mixed = Run(Loop::kMixed, chosen, file, seed);
  const Expected small_steps = Run(Loop::kSteps, chosen, file, seed);
  varnel::fuzz::RestoreLineScan();

  const std::string setting = " (buffers " + std::to_string(chosen.in_buffer) + " and " +
                              std::to_string(chosen.out_buffer) + (chosen.sized ? ", sized, " : ", unsized, ") + scan + ")";
  for (const auto& [loop, got] : {std::pair{Loop::kSteps, steps}, std::pair{Loop::kBulk, bulk},
                                  std::pair{Loop::kMixed, mixed}, std::pair{Loop::kSteps, small_steps}}) {
    FUZZ_CHECK(got.target == want.target, std::string(Name(loop)) + setting + " wrote " + Hex(got.target) +
                                              ", want " + Hex(want.target));
    FUZZ_CHECK(got.state == want.state, std::string(Name(loop)) + setting + " left\n  " + got.state +
                                            "\n  want\n  " + want.state);
  }
  return 0;
}
