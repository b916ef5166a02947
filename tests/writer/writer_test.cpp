/*
 * Runs each writer implementation through the same checks. The checks cover exact output for
 * hand-written cases, all 256 byte values, the Program state left after the last byte, steps past
 * the end, and sources that grow or shrink after the open. A full target must also raise a write
 * error. Every test goes through the fixture's Run, which enters the implementation's hooks, so a
 * forced code path is active for the whole run. Most tests repeat over several buffer sizes
 * because the split into steps depends on them.
 */
#include "writer/writer.h"

#include <unistd.h>

#include <bit>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/runtime_error.h"
#include "support/implementations.h"

namespace varnel {
namespace {

using namespace std::string_literals;
using testkit::Implementation;
using testkit::RunOptions;
using testkit::RunResult;
using testkit::State;
using testkit::TempDir;

// The 26 bytes of the byte 0x41, written out by hand.
const std::string k41 =
    "\x30\x30\x0D\x0A" "\x30\x0D\x0A" "\x30\x0D\x0A" "\x30\x0D\x0A" "\x30\x0D\x0A"
    "\x30\x0D\x0A" "\x30\x30\x0D\x0A" "\x30\x0D\x0A";

std::string Lines(std::initializer_list<const char*> lines) {
  std::string out;
  // Every line ends in CRLF, as the writer writes it.
  for (const char* l : lines) out += std::string(l) + "\r\n";
  return out;
}

// Buffer sizes around a byte's 24 to 32 bytes of lines, and the default.
const std::vector<std::size_t> kBuffers = {1, 2, 3, 4, 5, 23, 24, 25, 31, 32, 33, 64, 0};

class WriterTest : public ::testing::TestWithParam<Implementation> {
 protected:
  RunResult Run(std::string_view source, const RunOptions& options = {}) {
    return testkit::Run(dir_, source, GetParam(), options);
  }
  TempDir dir_;
};

struct EncodingCase {
  const char* name;
  std::string source;
  std::string target;
};

// The cases show the format: each byte becomes eight lines, lowest bit first, "0" for a 0 bit and
// "00" for a 1 bit. For example, 0x0A = 00001010 gives 0, 00, 0, 00, 0, 0, 0, 0.
TEST_P(WriterTest, EncodesByTheFormat) {
  const std::vector<EncodingCase> cases = {
      {"empty", "", ""},
      {"0x41", "\x41", k41},
      {"0x00", "\0"s, Lines({"0", "0", "0", "0", "0", "0", "0", "0"})},
      {"0xFF", "\xFF", Lines({"00", "00", "00", "00", "00", "00", "00", "00"})},
      {"0x0A", "\x0A", Lines({"0", "00", "0", "00", "0", "0", "0", "0"})},
      {"AB", "AB", k41 + Lines({"0", "00", "0", "0", "0", "0", "00", "0"})},
  };
  for (const auto& c : cases) {
    for (std::size_t buffer : kBuffers) {
      SCOPED_TRACE(std::string(c.name) + ", buffer " + std::to_string(buffer));
      const RunResult r = Run(c.source, RunOptions().Buffer(buffer));
      EXPECT_EQ(r.target, c.target) << testkit::Escaped(r.target);
      EXPECT_FALSE(r.error);
      EXPECT_TRUE(r.ended);
    }
  }
  // Each line is 3 or 4 bytes, so a byte takes 24 bytes plus its count of ones. 0x41 has two ones,
  // giving 26; 0x42 also has two, so "AB" gives 52.
  EXPECT_EQ(k41.size(), 26u);
  EXPECT_EQ(cases.back().target.size(), 52u);
}

TEST_P(WriterTest, EveryByteValue) {
  std::string source;
  for (int v = 0; v < 256; ++v) source.push_back(static_cast<char>(v));
  for (std::size_t buffer : kBuffers) {
    SCOPED_TRACE("buffer " + std::to_string(buffer));
    const RunResult r = Run(source, RunOptions().Buffer(buffer));
    ASSERT_EQ(r.target, testkit::Encode(source));
    // 8n lines, each "0" or "00"; 24n bytes plus one per bit of value 1.
    std::size_t ones = 0;
    // Each of the 8 bits is set in 128 of the 256 values, so ones totals 1024 and the target is 24
    // * 256 + 1024 = 7168 bytes.
    for (int v = 0; v < 256; ++v) ones += static_cast<std::size_t>(std::popcount(static_cast<unsigned>(v)));
    EXPECT_EQ(r.target.size(), 24 * source.size() + ones);
    std::size_t lines = 0;
    for (std::size_t at = 0; at < r.target.size();) {
      const std::size_t end = r.target.find("\r\n", at);
      // A last line without CRLF fails here, not silently.
      ASSERT_NE(end, std::string::npos);
      const std::string line = r.target.substr(at, end - at);
      ASSERT_TRUE(line == "0" || line == "00") << line;
      ++lines;
      at = end + 2;
    }
    // 8 * 256 = 2048 lines.
    EXPECT_EQ(lines, 8 * source.size());
  }
}

// The Program state before a step: the names and the reader's variables,
// which the step leaves as they are.
State Before() {
  // These values differ from a default State, so a test can tell that the step kept them rather
  // than reset them.
  State s;
  s.in1 = u"in";
  s.inm2 = u"out";
  s.dec = u"1";
  s.memorybit = 7;
  s.totalascii = 99;
  return s;
}

// What the step leaves in the Program state.
State After(const char* inread, std::int32_t value, const char* bintrim,
            std::initializer_list<const char16_t*> slots) {
  State s = Before();
  // inread is the byte's decimal text and bintrim its eight binary digits, most significant first.
  // binu is bintrim padded with 24 zeros to 32 digits. The slots hold the bits lowest first, so
  // 0x41 = 01000001 puts "1" in slots 1 and 7.
  s.inread = testkit::Latin1(inread);
  s.decint = value;
  s.binu = Text(24, u'0') + testkit::Latin1(bintrim);
  s.bintrim = testkit::Latin1(bintrim);
  Text* dst[] = {&s.memorybyte1, &s.memorybyte2, &s.memorybyte3, &s.memorybyte4,
                 &s.memorybyte5, &s.memorybyte6, &s.memorybyte7, &s.memorybyte8};
  int k = 0;
  // Slots are filled in order; any not listed keep their value from Before.
  for (const char16_t* v : slots) *dst[k++] = v;
  return s;
}

struct StateCase {
  std::string source;
  State after;
};

TEST_P(WriterTest, StateDescribesTheLastByte) {
  const std::vector<StateCase> cases = {
      {"\0"s, After("0", 0, "00000000", {u"0", u"0", u"0", u"0", u"0", u"0", u"0", u"0"})},
      {"\x41", After("65", 65, "01000001", {u"1", u"0", u"0", u"0", u"0", u"0", u"1", u"0"})},
      {"\xFF", After("255", 255, "11111111", {u"1", u"1", u"1", u"1", u"1", u"1", u"1", u"1"})},
      // The counting compares whole texts: 10 is not 1.
      {"\x0A", After("10", 10, "00001010", {u"0", u"1", u"0", u"1", u"0", u"0", u"0", u"0"})},
      // Many bytes: the last one is described.
      {"\xFF\x01\x00\x41"s, After("65", 65, "01000001", {u"1", u"0", u"0", u"0", u"0", u"0", u"1", u"0"})},
  };
  for (const auto& c : cases) {
    for (std::size_t buffer : {std::size_t{1}, std::size_t{2}, std::size_t{33}, std::size_t{0}}) {
      SCOPED_TRACE(testkit::Escaped(c.source) + ", buffer " + std::to_string(buffer));
      // Start(Before()) gives the step non-default fields, so After can check that they are kept.
      const RunResult r = Run(c.source, RunOptions().Buffer(buffer).Start(Before()));
      EXPECT_EQ(r.state, c.after);
      EXPECT_EQ(r.target, testkit::Encode(c.source));
    }
  }
}

TEST_P(WriterTest, EmptySourceLeavesTheStartState) {
  const RunResult r = Run("", RunOptions().Start(Before()));
  EXPECT_EQ(r.state, Before());
  EXPECT_EQ(r.target, "");
  const RunResult fresh = Run("");
  // Without Start, the run begins from a default State, and an empty source leaves it that way.
  EXPECT_EQ(fresh.state, State());
}

TEST_P(WriterTest, StepAtTheEndChangesNothing) {
  testkit::Entered entered(GetParam());
  testkit::Session session(dir_, "A");
  Program& p = session.program();
  // The first step converts the only byte. The next two find the end and must leave the state and
  // the consumed count unchanged.
  GetParam().step(p);
  const State once = testkit::StateOf(p);
  GetParam().step(p);  // past the end: the end guard
  GetParam().step(p);
  EXPECT_EQ(testkit::StateOf(p), once);
  EXPECT_EQ(p.in->consumed(), 1u);
  ASSERT_TRUE(session.Close());
  EXPECT_EQ(session.Target(), k41);
}

TEST_P(WriterTest, BytesAddedAfterTheOpenAreNotConverted) {
  for (std::size_t buffer : {std::size_t{1}, std::size_t{3}, std::size_t{0}}) {
    SCOPED_TRACE("buffer " + std::to_string(buffer));
    // The bytes are appended after the open, so only "AB" is converted and decint ends at 'B'.
    const RunResult r = Run("AB", RunOptions().Buffer(buffer).AfterOpen([](testkit::Session& s) {
                                     testkit::AppendFile(s.input_path(), "CDEF");
                                   }));
    EXPECT_EQ(r.target, testkit::Encode("AB"));
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.state.decint, 'B');
  }
}

// The source shrinks after the open: the byte that is missing is a read
// error, and the bytes before it stay converted.
TEST_P(WriterTest, ShrunkSourceRaisesAReadErrorInsteadOfLooping) {
  const std::string source = "ABCDEFGH";
  for (std::size_t buffer : {std::size_t{1}, std::size_t{3}, std::size_t{0}}) {
    SCOPED_TRACE("buffer " + std::to_string(buffer));
    const RunResult r = Run(source, RunOptions().Buffer(buffer).AfterOpen([](testkit::Session& s) {
                                       // Truncating to 3 bytes after the open makes the fourth
                                       // read fail. The run must end with kErrorReading after
                                       // "ABC", not keep waiting for bytes.
                                       ASSERT_EQ(::truncate(s.input_path().c_str(), 3), 0);
                                     }));
    EXPECT_TRUE(r.ended);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(*r.error, platform::kErrorReading);
    EXPECT_EQ(r.consumed, 3u);
    EXPECT_EQ(r.target, testkit::Encode("ABC"));
    EXPECT_EQ(r.state.decint, 'C');
  }
}

TEST_P(WriterTest, FullTargetRaisesAWriteError) {
  // The test needs a device where every write fails.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const std::string source = testkit::RandomBytes(100, 1);
  for (std::size_t buffer : {std::size_t{1}, std::size_t{31}, std::size_t{64}, std::size_t{0}}) {
    SCOPED_TRACE("buffer " + std::to_string(buffer));
    testkit::ExpectFullTargetFails(dir_, source, GetParam(), buffer);
  }
}

// The implementation's name becomes the test-name suffix, which is why it may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(All, WriterTest, ::testing::ValuesIn(testkit::WriterImplementations()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace varnel
