// The round trip: arbitrary bytes through the writer's bulk loop give
// exactly the Varnel file of the format (8 lines and 24 bytes plus one per
// 1 bit for each byte), and that file through the reader's bulk loop
// gives the bytes back; the Program state after each run is the one the
// last byte leaves. The first three input bytes choose the buffer sizes of
// the streams read and written, whether each input comes with a size or
// without, which line scan the reader runs and whether the writer copies
// its lines in plain C++ or with vector instructions.
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "bitlines/bitlines.h"
#include "fuzz_support.h"
#include "platform/runtime_error.h"
#include "platform/streams.h"
#include "platform/text.h"
#include "reader/reader.h"
#include "writer/writer.h"

namespace {

using platform::Text;
using varnel::Program;
using varnel::fuzz::Describe;
using varnel::fuzz::MemFile;

Text Ascii(const std::string& s) { return Text(s.begin(), s.end()); }

std::string Encoded(std::string_view source) {
  std::string file;
  for (unsigned char byte : source) {
    for (int bit = 0; bit < 8; ++bit) file += (byte >> bit) & 1 ? "00\r\n" : "0\r\n";
  }
  return file;
}

std::string WriterState(std::string_view source) {
  Program p;
  if (!source.empty()) {
    const auto last = static_cast<std::uint8_t>(source.back());
    std::string bits;
    for (int bit = 7; bit >= 0; --bit) bits += (last >> bit) & 1 ? '1' : '0';
    p.inread = Ascii(std::to_string(last));
    p.decint = last;
    p.binu = Ascii(std::string(24, '0') + bits);
    p.bintrim = Ascii(bits);
    for (int k = 1; k <= varnel::bitlines::kSlots; ++k) {
      varnel::bitlines::Slot(p, k) = Text(1, static_cast<char16_t>(bits[static_cast<std::size_t>(8 - k)]));
    }
  }
  return Describe(p);
}

std::string ReaderState(std::string_view source) {
  Program p;
  if (!source.empty()) {
    const auto last = static_cast<std::uint8_t>(source.back());
    p.inread = last & 0x80 ? u"00" : u"0";
    p.memorybit = 9;
    p.totalascii = last;
    for (int k = 1; k <= varnel::bitlines::kSlots; ++k) varnel::bitlines::Slot(p, k) = u"0";
  }
  return Describe(p);
}

// One conversion run's loop of bulk calls over `input`; the target's bytes.
template <typename Steps>
std::string Convert(Steps steps, Program& p, std::string_view input, bool sized, std::size_t in_buffer,
                    std::size_t out_buffer, const char* what) {
  MemFile source, target;
  source.Assign(input);
  p.in = varnel::fuzz::InputOver(source, sized, in_buffer);
  p.in2 = varnel::fuzz::OutputOver(target, out_buffer);
  std::uint64_t turns = 0;
  try {
    while (!platform::Eof(*p.in)) {
      FUZZ_CHECK(++turns <= input.size() + 1, what);
      steps(p);
    }
  } catch (const platform::RuntimeErrorException& e) {
    varnel::fuzz::Fail(__FILE__, __LINE__, what, "raised " + varnel::fuzz::Show(e.message()));
  }
  FUZZ_CHECK(platform::CloseStream(*p.in), what);
  FUZZ_CHECK(platform::CloseStream(*p.in2), what);
  p.in.reset();
  p.in2.reset();
  return target.Content();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::string_view source(reinterpret_cast<const char*>(data) + 3, size - 3);
  // The Varnel file is up to 32 times the source.
  const std::size_t whole = 32 * source.size() + 1;
  const std::size_t in_buffer = varnel::fuzz::BufferSizeFor(data[0] & 0x3F, whole);
  const std::size_t out_buffer = varnel::fuzz::BufferSizeFor(data[1] & 0x3F, whole);
  const char* scan = varnel::fuzz::ChooseLineScan(data[2]);
  const bool plain_encode = (data[2] & 0x80) != 0;
  varnel::ForcePortableEncode(plain_encode);
  const std::string setting = "buffers " + std::to_string(in_buffer) + " and " + std::to_string(out_buffer) +
                              ", " + scan + (plain_encode ? ", plain encode" : "");

  Program mode1;
  const std::string file =
      Convert(varnel::WriterSteps, mode1, source, (data[0] & 0x40) == 0, in_buffer, out_buffer, "writer");
  std::uint64_t ones = 0;
  for (unsigned char b : source) ones += static_cast<unsigned>(std::popcount(b));
  FUZZ_CHECK(file.size() == 24 * source.size() + ones, setting);
  FUZZ_CHECK(file == Encoded(source), setting);
  FUZZ_CHECK(Describe(mode1) == WriterState(source), setting + ": " + Describe(mode1));

  Program mode2;
  const std::string back =
      Convert(varnel::ReaderSteps, mode2, file, (data[0] & 0x80) == 0, in_buffer, out_buffer, "reader");
  FUZZ_CHECK(back == source, setting + ": " + std::to_string(back.size()) + " bytes back of " +
                                 std::to_string(source.size()));
  FUZZ_CHECK(Describe(mode2) == ReaderState(source), setting + ": " + Describe(mode2));
  varnel::fuzz::RestoreLineScan();
  varnel::ForcePortableEncode(false);
  return 0;
}
