/*
 * Checks the reader implementations, each as a parameter of ReaderTest, against small Varnel files
 * and the exact target bytes and Program states they must produce. Inputs are built from the
 * format's rule with Encode or with the Lines and Repeat helpers. Each run goes through
 * testkit::Run, which writes the input to a fresh file, steps until the source ends and returns
 * target, error, consumed count and State. Most cases repeat at several stream buffer sizes, so a
 * line split across buffer refills must decode the same. One test calls ReaderStep directly, line
 * by line. Others shrink or grow the source after the open, or fill the target, to check how runs
 * end.
 */
#include "reader/reader.h"

#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/runtime_error.h"
#include "support/implementations.h"

namespace varnel {
namespace {

using namespace std::string_literals;
using testkit::Encode;
using testkit::Implementation;
using testkit::RunOptions;
using testkit::RunResult;
using testkit::State;
using testkit::TempDir;

// Puts `end` after every line, the last included; passing "\n", "\r\r\r\n" or "\0"s tests other
// line ends with the same digits.
std::string Lines(std::initializer_list<const char*> lines, const std::string& end = "\r\n") {
  std::string out;
  for (const char* l : lines) out += std::string(l) + end;
  return out;
}

// Concatenates `n` copies of `s`; Repeat("00\r\n", 8) is the Varnel file of 0xFF, 32 bytes.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Returns `s` with every `c` removed; Without(k41, '\n') leaves only CRs, which end no line.
std::string Without(std::string s, char c) {
  std::erase(s, c);
  return s;
}

// Buffer sizes around the lines of one byte (24 to 32 bytes), and the default.
const std::vector<std::size_t> kBuffers = {1, 2, 3, 4, 5, 7, 8, 13, 25, 26, 27, 64, 0};

class ReaderTest : public ::testing::TestWithParam<Implementation> {
 protected:
  // Runs the parameter implementation over `source` in a fresh session in `dir_`, so each call
  // reads and writes its own pair of files.
  RunResult Run(std::string_view source, const RunOptions& options = {}) {
    return testkit::Run(dir_, source, GetParam(), options);
  }
  TempDir dir_;
};

// One decoding case: a Varnel file and the exact target bytes it must yield.
struct TargetCase {
  const char* name;
  std::string varnel;
  std::string target;
};

const std::string k41 = Encode("A");

// Built once in a function-local static and shared by every parameter and buffer size.
const std::vector<TargetCase>& TargetCases() {
  static const std::vector<TargetCase> cases = {
      {"Empty", "", ""},
      {"WorkedExample", k41, "A"},
      {"LfAlone", Lines({"00", "0", "0", "0", "0", "0", "00", "0"}, "\n"), "A"},
      {"NoLastLineEnd", k41.substr(0, k41.size() - 2), "A"},
      {"NoLastLf", k41.substr(0, k41.size() - 1), "A"},
      {"SeveralCrsBeforeLf", Lines({"00", "0", "0", "0", "0", "0", "00", "0"}, "\r\r\r\n"), "A"},
      {"ZeroByteEndsLines", Lines({"00", "0", "0", "0", "0", "0", "00", "0"}, "\0"s), "A"},
      {"Eight0", Repeat("0\r\n", 8), "\x00"s},
      {"Eight00", Repeat("00\r\n", 8), "\xFF"},
      {"TargetBytesLikeAnyOther", Encode("\x00\x0A\x0D\x30"s), "\x00\x0A\x0D\x30"s},
      // 30 0D 30 0A is the line "00".
      {"CrInsideOneBit", "0\r0\n" + Repeat("0\r\n", 7), "\x01"},
      // 0D 30 0D 0A and 30 0D 0D 0A are the line "0".
      {"CrAroundZero", "\r0\r\n" + Repeat("0\r\n", 6) + "00\r\n", "\x80"},
      {"CrCrAfterZero", "0\r\r\n" + Repeat("0\r\n", 6) + "00\r\n", "\x80"},
      // 30 00 30 0A is two lines "0".
      {"ZeroByteSplitsTwoBits", "0\x00" "0\n"s + Repeat("0\r\n", 5) + "00\r\n", "\x80"},
      {"JunkLinesPassedOver",
       Lines({"", "00", "000", "0", "1", "0", " 0", "0", "0 ", "0", "\t0", "0", "0\t", "00", "x",
              "0000", "0", ""}),
       "A"},
      {"OnlyJunk", Lines({"", "000", "1", " 0", "0 ", "\t", "abc", "01", "10", "11", "0000"}), ""},
      {"BlanksAroundDigits", Lines({"00", " 0", "0 ", "0"}), ""},
      {"SevenBitLines", Repeat("00\r\n", 7), ""},
      {"FifteenBitLines", Encode("\x5A") + Repeat("00\r\n", 7), "\x5A"},
      {"SixteenBitLines", Encode("\x5A\xA5"), "\x5A\xA5"},
      {"NoLineFeedAtAll", Without(k41, '\n'), ""},
      {"CrAloneEndsNoLine", Lines({"00", "0", "0", "0", "0", "0", "00", "0"}, "\r"), ""},
      // A UTF-8 signature joins the first line, which is passed over; every
      // later bit lands one place earlier: "AB" gives (0x41 >> 1) | (0x42 & 1) << 7.
      {"Utf8SignatureShiftsTheBits", "\xEF\xBB\xBF" + Encode("AB"), "\x20"},
      // Stored as UTF-16: every zero byte ends a line, so "00" is two "0".
      {"Utf16", [] {
         // For 0xFF the eight "00" lines become sixteen "0" lines, sixteen zero bits, two zero
         // bytes; the CR and LF pieces add no bits.
         std::string s;
         for (char c : Encode("\xFF")) s += std::string(1, c) + '\0';
         return s;
       }(), "\x00\x00"s},
      {"LongJunkLine", std::string(300, '0') + "\n" + k41, "A"},
      {"EveryByteValue", [] {
         // Every byte value 0 to 255 in order, so the target must be the same 256 bytes, 0x00, LF
         // and CR included.
         std::string s;
         for (int v = 0; v < 256; ++v) s.push_back(static_cast<char>(v));
         return Encode(s);
       }(), [] {
         std::string s;
         for (int v = 0; v < 256; ++v) s.push_back(static_cast<char>(v));
         return s;
       }()},
  };
  return cases;
}

// Each case at each size in kBuffers must also end by itself without an error and consume the
// whole file, junk lines and missing line ends included.
TEST_P(ReaderTest, Decodes) {
  for (const TargetCase& c : TargetCases()) {
    for (std::size_t buffer : kBuffers) {
      SCOPED_TRACE(std::string(c.name) + ", buffer " + std::to_string(buffer));
      const RunResult r = Run(c.varnel, RunOptions().Buffer(buffer));
      EXPECT_EQ(r.target, c.target) << testkit::Escaped(r.target);
      EXPECT_FALSE(r.error);
      EXPECT_TRUE(r.ended);
      EXPECT_EQ(r.consumed, c.varnel.size());
    }
  }
}

// Random bytes after a UTF-8 signature: the first bit line is swallowed into a passed-over line,
// so target byte i takes bits 1 to 7 of source byte i and bit 0 of byte i + 1.
TEST_P(ReaderTest, Utf8SignatureShiftsEveryLaterBit) {
  const std::string source = testkit::RandomBytes(100, 7);
  std::string shifted;
  // Stops one short: the last source byte has only seven bits left, which never complete a target
  // byte, so 100 source bytes give 99.
  for (std::size_t i = 0; i + 1 < source.size(); ++i) {
    const auto a = static_cast<unsigned char>(source[i]);
    const auto b = static_cast<unsigned char>(source[i + 1]);
    shifted.push_back(static_cast<char>((a >> 1) | ((b & 1) << 7)));
  }
  const RunResult r = Run("\xEF\xBB\xBF" + Encode(source), RunOptions().Buffer(5));
  EXPECT_EQ(r.target, shifted);
}

// A reader state: memorybit, the eight slots, totalascii, inread. The
// other variables hold what the writer or the menu left and stay so.
State Reader(std::int32_t memorybit, std::vector<const char16_t*> slots, std::int32_t totalascii,
             const char16_t* inread) {
  // Fields outside the reader's part get fixed, distinct values, so a step that touches them fails
  // the equality on State.
  State s;
  s.in1 = u"in";
  s.inm2 = u"out";
  s.dec = u"2";
  s.binu = u"binu";
  s.bintrim = u"bintrim";
  s.decint = 77;
  s.memorybit = memorybit;
  s.totalascii = totalascii;
  s.inread = inread;
  // Slots not given stay "", as before any byte is written; Reader(1, {u"1"}, 0, u"00") fills only
  // memorybyte1.
  slots.resize(8, u"");
  Text* dst[] = {&s.memorybyte1, &s.memorybyte2, &s.memorybyte3, &s.memorybyte4,
                 &s.memorybyte5, &s.memorybyte6, &s.memorybyte7, &s.memorybyte8};
  for (int k = 0; k < 8; ++k) *dst[k] = slots[static_cast<std::size_t>(k)];
  return s;
}

// No bits, empty slots, totalascii 0 and an empty inread: the state before the first line.
State Start() { return Reader(0, {}, 0, u""); }

// The worked example: the lines of 0x41 with an empty line and "000"
// among them. Row i is the state after the first i lines.
TEST_P(ReaderTest, WorkedExampleStateAfterEveryLine) {
  // The empty line and "000" leave memorybit and the slots alone but still replace inread; the
  // tenth line completes 0x41, so totalascii becomes 65 and every slot is reset to "0".
  const std::vector<const char*> lines = {"00", "", "0", "0", "000", "0", "0", "0", "00", "0"};
  const std::vector<State> after = {
      Reader(1, {u"1"}, 0, u"00"),
      Reader(1, {u"1"}, 0, u""),
      Reader(2, {u"1", u"0"}, 0, u"0"),
      Reader(3, {u"1", u"0", u"0"}, 0, u"0"),
      Reader(3, {u"1", u"0", u"0"}, 0, u"000"),
      Reader(4, {u"1", u"0", u"0", u"0"}, 0, u"0"),
      Reader(5, {u"1", u"0", u"0", u"0", u"0"}, 0, u"0"),
      Reader(6, {u"1", u"0", u"0", u"0", u"0", u"0"}, 0, u"0"),
      Reader(7, {u"1", u"0", u"0", u"0", u"0", u"0", u"1"}, 0, u"00"),
      Reader(9, {u"0", u"0", u"0", u"0", u"0", u"0", u"0", u"0"}, 65, u"0"),
  };
  std::string varnel;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    varnel += std::string(lines[i]) + "\r\n";
    for (std::size_t buffer : {std::size_t{1}, std::size_t{4}, std::size_t{0}}) {
      SCOPED_TRACE("after line " + std::to_string(i + 1) + ", buffer " + std::to_string(buffer));
      const RunResult r = Run(varnel, RunOptions().Buffer(buffer).Start(Start()));
      EXPECT_EQ(r.state, after[i]);
      EXPECT_EQ(r.target, i + 1 == lines.size() ? "A" : "");
    }
  }
  // One further "00" starts the next byte: 9 becomes 0 and at once 1.
  const RunResult r = Run(varnel + "00\r\n", RunOptions().Start(Start()));
  // memorybit 1 with slot 1 "1" and the other slots still "0" from the reset; totalascii keeps 65
  // until the next byte completes.
  EXPECT_EQ(r.state, Reader(1, {u"1", u"0", u"0", u"0", u"0", u"0", u"0", u"0"}, 65, u"00"));
}

// The literal step, one line per call, as the loop sees it.
TEST(ReaderStepTest, OneLinePerCall) {
  // Calls ReaderStep directly, without the bounded loop of testkit::Run, checking memorybit and
  // the source bytes consumed after each call.
  TempDir dir;
  testkit::Session session(dir, Lines({"00", "", "0", "0", "000", "0", "0", "0", "00", "0"}));
  Program& p = session.program();
  const std::vector<std::int32_t> memorybit = {1, 1, 2, 3, 3, 4, 5, 6, 7, 9};
  const std::vector<std::uint64_t> consumed = {4, 6, 9, 12, 17, 20, 23, 26, 30, 33};
  for (std::size_t i = 0; i < memorybit.size(); ++i) {
    ASSERT_FALSE(platform::Eof(*p.in));
    ReaderStep(p);
    EXPECT_EQ(p.memorybit, memorybit[i]) << i;
    EXPECT_EQ(p.in->consumed(), consumed[i]) << i;
  }
  EXPECT_EQ(p.totalascii, 65);
  EXPECT_TRUE(platform::Eof(*p.in));
  const State end = testkit::StateOf(p);
  ReaderStep(p);  // the end guard: nothing changes
  EXPECT_EQ(testkit::StateOf(p), end);
  // Close must report success for the target before its bytes are read back.
  ASSERT_TRUE(session.Close());
  EXPECT_EQ(session.Target(), "A");
}

// One step from a prepared state: `before` is fed ahead of `line`, and `after` and `target` are
// what the whole run must leave.
struct Transition {
  const char* name;
  std::string before;  // lines that bring memorybit to its value before the step
  const char* line;
  State after;
  std::string target;
};

// The memorybit transitions, 0, 1 to 6, 7 and 9, for a bit line and for
// any other line; the slots are "" until a byte was written, "0" after.
TEST_P(ReaderTest, MemorybitTransitions) {
  // Eight "00" lines complete 0xFF, leaving memorybit 9 and every slot "0".
  const std::string ff = Repeat("00\r\n", 8);
  // Example, 7_Bit0: seven "00" then "0" set bits 0 to 6, giving 0x7F = 127, written at once;
  // 0_LongOther expects inread "000" for a seven-digit line.
  const std::vector<Transition> cases = {
      {"0_Bit1", "", "00", Reader(1, {u"1"}, 0, u"00"), ""},
      {"0_Bit0", "", "0", Reader(1, {u"0"}, 0, u"0"), ""},
      {"0_Other", "", "000", Reader(0, {}, 0, u"000"), ""},
      {"0_LongOther", "", "0000000", Reader(0, {}, 0, u"000"), ""},
      {"1_Bit0", Repeat("00\r\n", 1), "0", Reader(2, {u"1", u"0"}, 0, u"0"), ""},
      {"1_Other", Repeat("00\r\n", 1), "", Reader(1, {u"1"}, 0, u""), ""},
      {"2_Bit1", Repeat("0\r\n", 2), "00", Reader(3, {u"0", u"0", u"1"}, 0, u"00"), ""},
      {"3_Bit0", Repeat("00\r\n", 3), "0", Reader(4, {u"1", u"1", u"1", u"0"}, 0, u"0"), ""},
      {"4_Other", Repeat("00\r\n", 4), " 0", Reader(4, {u"1", u"1", u"1", u"1"}, 0, u" 0"), ""},
      {"5_Bit1", Repeat("0\r\n", 5), "00",
       Reader(6, {u"0", u"0", u"0", u"0", u"0", u"1"}, 0, u"00"), ""},
      {"6_Bit0", Repeat("00\r\n", 6), "0",
       Reader(7, {u"1", u"1", u"1", u"1", u"1", u"1", u"0"}, 0, u"0"), ""},
      {"6_Other", Repeat("00\r\n", 6), "1",
       Reader(6, {u"1", u"1", u"1", u"1", u"1", u"1"}, 0, u"1"), ""},
      {"7_Bit0", Repeat("00\r\n", 7), "0",
       Reader(9, {u"0", u"0", u"0", u"0", u"0", u"0", u"0", u"0"}, 127, u"0"), "\x7F"},
      {"7_Bit1", Repeat("00\r\n", 7), "00",
       Reader(9, {u"0", u"0", u"0", u"0", u"0", u"0", u"0", u"0"}, 255, u"00"), "\xFF"},
      {"7_Other", Repeat("00\r\n", 7), "0 ",
       Reader(7, {u"1", u"1", u"1", u"1", u"1", u"1", u"1"}, 0, u"0 "), ""},
      {"9_Bit0", ff, "0", Reader(1, {u"0", u"0", u"0", u"0", u"0", u"0", u"0", u"0"}, 255, u"0"),
       "\xFF"},
      {"9_Bit1", ff, "00",
       Reader(1, {u"1", u"0", u"0", u"0", u"0", u"0", u"0", u"0"}, 255, u"00"), "\xFF"},
      {"9_Other", ff, "\t",
       Reader(9, {u"0", u"0", u"0", u"0", u"0", u"0", u"0", u"0"}, 255, u"\t"), "\xFF"},
      // After a byte the slots past memorybit hold "0", not "".
      {"3AfterAByte_Bit1", ff + Repeat("0\r\n", 2), "00",
       Reader(3, {u"0", u"0", u"1", u"0", u"0", u"0", u"0", u"0"}, 255, u"00"), "\xFF"},
      {"7AfterAByte_Bit1", ff + Repeat("0\r\n", 7), "00",
       Reader(9, {u"0", u"0", u"0", u"0", u"0", u"0", u"0", u"0"}, 128, u"00"), "\xFF\x80"},
  };
  for (const auto& c : cases) {
    for (std::size_t buffer : {std::size_t{1}, std::size_t{3}, std::size_t{0}}) {
      SCOPED_TRACE(std::string(c.name) + ", buffer " + std::to_string(buffer));
      // Each case starts from Start(); buffers of 1 and 3 bytes split the lines at different
      // points.
      const RunResult r =
          Run(c.before + c.line + "\r\n", RunOptions().Buffer(buffer).Start(Start()));
      EXPECT_EQ(r.state, c.after);
      EXPECT_EQ(r.target, c.target) << testkit::Escaped(r.target);
    }
  }
}

// With an empty source no step runs, so the state the run started from comes back unchanged: the
// given start state, or a default State when none is given.
TEST_P(ReaderTest, EmptyVarnelFileLeavesTheStartState) {
  const RunResult r = Run("", RunOptions().Start(Start()));
  EXPECT_EQ(r.state, Start());
  EXPECT_EQ(r.target, "");
  EXPECT_EQ(Run("").state, State());
}

// The file shrinks after the open: where ReadLine consumes nothing although
// the end is not reached, the step raises instead of looping for ever.
TEST_P(ReaderTest, ShrunkVarnelFileRaisesAReadError) {
  // Encode("ABCD") takes 26 bytes for A and 26 for B, so cuts inside B show how far its bits got
  // before the error.
  const std::string varnel = Encode("ABCD");
  struct Cut {
    std::uint64_t size;
    std::string target;
    std::int32_t memorybit;
  };
  // Each cut gives the size kept, the target and the memorybit left: at 29 only B's first line,
  // "0\r\n", is read, so memorybit is 1.
  const std::vector<Cut> cuts = {
      {0, "", 0},
      {26, "A", 9},
      {26 + 3, "A", 1},
      {26 + 4, "A", 2},  // "00" cut to "0": still a bit line
      {26 + 5, "A", 2},  // "00" without its line end
      {26 + 23, "A", 7},
      {26 + 24, "AB", 9},  // the last line, cut to "0", still completes "B"
  };
  for (const Cut& cut : cuts) {
    for (std::size_t buffer : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{0}}) {
      SCOPED_TRACE("cut at " + std::to_string(cut.size) + ", buffer " + std::to_string(buffer));
      const RunResult r =
          Run(varnel, RunOptions().Buffer(buffer).AfterOpen([&](testkit::Session& s) {
            ASSERT_EQ(::truncate(s.input_path().c_str(), static_cast<off_t>(cut.size)), 0);
          }));
      EXPECT_TRUE(r.ended);
      ASSERT_TRUE(r.error);
      EXPECT_EQ(*r.error, platform::kErrorReading);
      // Consumed equals the cut: every byte still in the file is read before the error stops the
      // run.
      EXPECT_EQ(r.consumed, cut.size);
      EXPECT_EQ(r.target, cut.target);
      EXPECT_EQ(r.state.memorybit, cut.memorybit);
    }
  }
}

// The file grows after the open: the line that runs past the size taken at
// the open is read whole, and then the end is passed, so the run ends.
TEST_P(ReaderTest, GrownVarnelFileStillEnds) {
  struct Growth {
    const char* name;
    std::string at_open;
    std::string appended;
    std::string target;
  };
  // LastLineBecomes00 cuts k41 after its last "0"; the appended "0" turns that line into "00",
  // setting bit 7, so 0x41 | 0x80 = 0xC1, while the appended B lies past the open size and is not
  // read.
  const std::vector<Growth> cases = {
      {"LastLfAppended", k41.substr(0, 25), "\n" + Encode("B"), "A"},
      {"LastLineBecomes00", k41.substr(0, 24), "0\r\n" + Encode("B"), "\xC1"},
      {"BitLinesAppended", k41, Encode("BC"), "A"},
      {"LongLineRunsOn", k41 + "000", std::string(5000, '0') + "\n" + Encode("B"), "A"},
  };
  for (const Growth& c : cases) {
    for (std::size_t buffer : {std::size_t{1}, std::size_t{2}, std::size_t{27}, std::size_t{0}}) {
      SCOPED_TRACE(std::string(c.name) + ", buffer " + std::to_string(buffer));
      const RunResult r =
          Run(c.at_open, RunOptions().Buffer(buffer).AfterOpen([&](testkit::Session& s) {
            testkit::AppendFile(s.input_path(), c.appended);
          }));
      EXPECT_TRUE(r.ended);
      EXPECT_FALSE(r.error);
      EXPECT_EQ(r.target, c.target) << testkit::Escaped(r.target);
      // Only a lower bound: the appended bytes of the last line may be consumed as well.
      EXPECT_GE(r.consumed, c.at_open.size());
    }
  }
}

TEST_P(ReaderTest, FullTargetRaisesAWriteError) {
  // Skipped where there is no /dev/full, the device whose writes fail as on a full disk.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const std::string source = Encode(testkit::RandomBytes(100, 3));
  for (std::size_t buffer : {std::size_t{1}, std::size_t{31}, std::size_t{0}}) {
    SCOPED_TRACE("buffer " + std::to_string(buffer));
    testkit::ExpectFullTargetFails(dir_, source, GetParam(), buffer);
  }
}

INSTANTIATE_TEST_SUITE_P(All, ReaderTest, ::testing::ValuesIn(testkit::ReaderImplementations()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace varnel
