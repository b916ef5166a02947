// The reader's chunked scans against its portable scan, over text in memory
// with a flaw put at every offset of the first chunks, so that each kind of
// flaw lands at each mask bit and on both sides of a chunk boundary; and
// the whole bulk path with each scan against the literal step over inputs
// large enough to fill the stage and the Output stream's buffer.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/streams.h"
#include "reader/line_scan.h"
#include "reader/reader.h"
#include "support/conversion.h"
#include "support/implementations.h"
#include "support/inputs.h"

namespace varnel {
namespace {

using namespace std::string_literals;

struct NamedScan {
  const char* name;
  scan::ScanFn fn;
  LineScan which;
};

// The chunked scans this processor runs.
std::vector<NamedScan> ChunkedScans() {
  std::vector<NamedScan> list;
#if VARNEL_X86_SCAN
  if (scan::CpuHasAvx2()) {
    list.push_back({"avx2", &scan::ScanAvx2, LineScan::kAvx2});
    list.push_back({"avx2_pext", &scan::ScanAvx2Pext, LineScan::kAvx2Pext});
  }
  if (scan::CpuHasAvx512()) list.push_back({"avx512", &scan::ScanAvx512, LineScan::kAvx512});
#endif
  return list;
}

// What a scan leaves that the reader goes on with.
struct Outcome {
  std::size_t returned = 0;
  std::string bytes;
  std::uint64_t acc = 0;
  unsigned k = 0;
  bool any = false, completed = false, stopped = false, have_last = false;
  std::int32_t totalascii = 0;
  std::size_t last_start = 0, last_end = 0, line_start = 0;
  // The line in progress: no bit line any more, or its '0's so far.
  bool junk = false;
  std::uint32_t zeros = 0;

  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << "{returned=" << o.returned << " bytes=" << o.bytes.size() << " acc=" << o.acc
            << " k=" << o.k << " any=" << o.any << " completed=" << o.completed
            << " stopped=" << o.stopped << " totalascii=" << o.totalascii
            << " last=" << o.have_last << ":" << o.last_start << "-" << o.last_end
            << " line_start=" << o.line_start << " junk=" << o.junk << " zeros=" << o.zeros
            << "}";
}

struct Start {
  std::size_t pos;
  std::size_t end;
  std::size_t limit;
  unsigned k;
  std::uint64_t acc;
};

Outcome RunScan(scan::ScanFn fn, const std::string& text, const Start& at) {
  std::vector<std::uint8_t> out(at.limit + 8);
  scan::State s;
  s.out = out.data();
  s.limit = at.limit;
  s.k = at.k;
  s.acc = at.acc;
  s.any = at.k != 0;
  s.line_start = at.pos;
  Outcome o;
  o.returned = fn(reinterpret_cast<const std::uint8_t*>(text.data()), at.pos, at.end, s);
  o.bytes.assign(reinterpret_cast<const char*>(out.data()), s.n_out);
  o.acc = s.acc;
  o.k = s.k;
  o.any = s.any;
  o.completed = s.completed;
  o.stopped = s.stopped;
  o.totalascii = o.completed ? s.totalascii : 0;
  o.have_last = s.have_last;
  if (s.have_last) {
    o.last_start = s.last_start;
    o.last_end = s.last_end;
  }
  o.line_start = s.line_start;
  o.junk = s.other || s.zeros >= 3;
  o.zeros = o.junk ? 0 : s.zeros;
  return o;
}

std::string RandomBytes(std::size_t n, std::uint32_t seed) { return testkit::RandomBytes(n, seed); }

// Every scan must agree with the portable one from each start.
void ExpectSameScans(const std::string& what, const std::string& text) {
  static const std::size_t kLimits[] = {1 << 16, 0, 1, 2, 3, 37};
  for (const NamedScan& chunked : ChunkedScans()) {
    for (std::size_t limit : kLimits) {
      for (unsigned k : {0u, 5u, 7u}) {
        for (std::size_t pos : {std::size_t{0}, std::size_t{3}}) {
          for (std::size_t cut : {0, 1, 63}) {
            if (text.size() < pos + cut) continue;
            const Start at{pos, text.size() - cut, limit, k, k == 0 ? 0u : 0x55u & ((1u << k) - 1)};
            const Outcome want = RunScan(&scan::ScanPortable, text, at);
            const Outcome got = RunScan(chunked.fn, text, at);
            if (got != want) {
              ADD_FAILURE() << chunked.name << ", " << what << ", limit " << limit << ", k " << k
                            << ", from " << pos << " to " << at.end << ":\n wanted " << want
                            << "\n    got " << got;
              return;
            }
          }
        }
      }
    }
  }
}

TEST(ChunkedScan, AgreesWithThePortableScanOnCleanText) {
  if (ChunkedScans().empty()) GTEST_SKIP() << "no chunked scan on this processor";
  for (std::size_t n : {0, 1, 7, 8, 9, 20, 200, 2000}) {
    ExpectSameScans("clean " + std::to_string(n), testkit::Encode(RandomBytes(n, 7 + n)));
  }
  ExpectSameScans("all 0x00", testkit::Encode(std::string(100, '\0')));
  ExpectSameScans("all 0xFF", testkit::Encode(std::string(100, '\xFF')));
}

// A chunk with one flaw must go line by line; the chunks around it must
// still be taken whole, and the bits on both sides must line up.
TEST(ChunkedScan, AgreesWithThePortableScanWithAFlawAtEveryOffset) {
  if (ChunkedScans().empty()) GTEST_SKIP() << "no chunked scan on this processor";
  const std::string clean = testkit::Encode(RandomBytes(40, 3));
  struct Flaw {
    const char* name;
    std::string (*apply)(std::string, std::size_t);
  };
  static const Flaw kFlaws[] = {
      {"x", [](std::string s, std::size_t i) { s[i] = 'x'; return s; }},
      {"NUL", [](std::string s, std::size_t i) { s[i] = '\0'; return s; }},
      {"LF", [](std::string s, std::size_t i) { s[i] = '\n'; return s; }},
      {"CR", [](std::string s, std::size_t i) { s[i] = '\r'; return s; }},
      {"0", [](std::string s, std::size_t i) { s[i] = '0'; return s; }},
      {"deleted", [](std::string s, std::size_t i) { s.erase(i, 1); return s; }},
      {"0 inserted", [](std::string s, std::size_t i) { s.insert(i, "0"); return s; }},
      {"CR inserted", [](std::string s, std::size_t i) { s.insert(i, "\r"); return s; }},
      {"empty line inserted", [](std::string s, std::size_t i) { s.insert(i, "\r\n"); return s; }},
  };
  for (const Flaw& flaw : kFlaws) {
    for (std::size_t i = 0; i < 200; ++i) {
      ExpectSameScans(std::string(flaw.name) + " at " + std::to_string(i), flaw.apply(clean, i));
    }
  }
}

TEST(ChunkedScan, AgreesWithThePortableScanOnLongLinesAndJunk) {
  if (ChunkedScans().empty()) GTEST_SKIP() << "no chunked scan on this processor";
  const std::string clean = testkit::Encode(RandomBytes(10, 4));
  for (std::size_t n : {3, 60, 63, 64, 65, 127, 128, 129, 300}) {
    for (char c : {'0', '\r', 'a'}) {
      const std::string line(n, c);
      ExpectSameScans("long line in clean text", clean + line + "\r\n" + clean);
      ExpectSameScans("long line without end", clean + line);
      ExpectSameScans("long NUL-ended line", line + "\0"s + clean);
    }
    // Bit lines whose CRs carry their '0's across whole chunks.
    const std::string crs(n, '\r');
    ExpectSameScans("0, CRs", clean + "0" + crs + "\n" + clean);
    ExpectSameScans("0, CRs, 0", clean + "0" + crs + "0\n" + clean);
    ExpectSameScans("x, CRs, 0", clean + "x" + crs + crs + "0\n" + clean);
    ExpectSameScans("CRs, 0, CRs, 0", clean + crs + "0" + crs + "0" + crs + "\n" + clean);
    ExpectSameScans("CRs, 0, CRs, 0, CRs, 0", clean + crs + "0" + crs + "0" + crs + "0\n" + clean);
    // A "0" line and a line of '0's longer than the rest of its chunk,
    // from a start that has a '0' before it.
    ExpectSameScans("0 line, then 0s", "0000\r\n" + std::string(n, '0') + "\r\n" + clean);
    ExpectSameScans("0 line, then 0s to the end", "0000\r\n" + std::string(n, '0'));
  }
  std::mt19937 gen(5);
  static const char kAlphabet[] = {'0', '0', '0', '0', '\r', '\n', '\n', '\0', ' ', '1'};
  for (int round = 0; round < 40; ++round) {
    std::string dense;
    const std::size_t n = 64 + gen() % 400;
    for (std::size_t i = 0; i < n; ++i) dense.push_back(kAlphabet[gen() % sizeof kAlphabet]);
    ExpectSameScans("dense " + std::to_string(round), dense);
  }
}

// The bulk path with the portable scan and with each chunked one, forced.
std::vector<testkit::Implementation> BulkPathWithEachScan() {
  std::vector<testkit::Implementation> impls = {
      {"portable", &ReaderSteps, [] { UseLineScan(LineScan::kPortable); },
       [] { UseLineScan(LineScan::kBest); }}};
  for (const NamedScan& chunked : ChunkedScans()) {
    const LineScan which = chunked.which;
    impls.push_back({chunked.name, &ReaderSteps, [which] { ASSERT_TRUE(UseLineScan(which)); },
                     [] { UseLineScan(LineScan::kBest); }});
  }
  return impls;
}

// The bulk path with each scan forced, over inputs that fill the stage of
// bytes and the Output stream's buffer many times over.
TEST(ReaderStepsWithEachScan, SameResultAsTheLiteralStepOnLargeInputs) {
  const std::vector<testkit::Implementation> impls = BulkPathWithEachScan();
  std::string junky = testkit::Encode(RandomBytes(30000, 8));
  for (std::size_t i = 1000; i < junky.size(); i += 7919) junky.insert(i, i % 2 ? "x\r\n" : "0");
  const std::vector<testkit::NamedInput> inputs = {
      {"clean, 70000 bytes", testkit::Encode(RandomBytes(70000, 9))},
      {"clean with flaws", junky},
  };
  testkit::TempDir dir;
  for (const auto& input : inputs) {
    const testkit::RunResult want = testkit::Run(dir, input.bytes, &ReaderStep);
    for (const auto& impl : impls) {
      for (std::size_t buffer : {0, 65536, 4099, 64}) {
        const testkit::RunResult got =
            testkit::Run(dir, input.bytes, impl, testkit::RunOptions().Buffer(buffer));
        EXPECT_TRUE(got == want) << impl.name << ", " << input.name << ", buffer " << buffer
                                 << ":\n" << testkit::Difference(want, got);
      }
    }
  }
}

// A target that refuses every byte: each way stops in the same step with
// the same error, consumed count and Program state.
TEST(ReaderStepsWithEachScan, SameResultAsTheLiteralStepWhenTheTargetIsFull) {
  const std::vector<testkit::Implementation> impls = BulkPathWithEachScan();
  const std::string input = testkit::Encode(RandomBytes(70000, 10));
  testkit::TempDir dir;
  // Small enough buffers for the target to be written out during the loop.
  for (std::size_t buffer : {65536, 4099, 64, 1}) {
    const auto full = [buffer](testkit::Session& s) {
      platform::SetStreamBufferSize(buffer);
      s.program().in2 = platform::WriteStream(u"/dev/full", nullptr);
      platform::SetStreamBufferSize(0);
      ASSERT_TRUE(s.program().in2);
    };
    const testkit::RunResult want =
        testkit::Run(dir, input, &ReaderStep, testkit::RunOptions().Buffer(buffer).AfterOpen(full));
    ASSERT_TRUE(want.error) << "buffer " << buffer;
    for (const auto& impl : impls) {
      const testkit::RunResult got =
          testkit::Run(dir, input, impl, testkit::RunOptions().Buffer(buffer).AfterOpen(full));
      EXPECT_TRUE(got == want) << impl.name << ", buffer " << buffer << ":\n"
                               << testkit::Difference(want, got);
    }
  }
}

TEST(UseLineScan, RefusesWhatTheProcessorLacksAndAlwaysTakesThePortableScan) {
  EXPECT_TRUE(UseLineScan(LineScan::kPortable));
  EXPECT_TRUE(UseLineScan(LineScan::kBest));
#if !VARNEL_X86_SCAN
  EXPECT_FALSE(UseLineScan(LineScan::kAvx2));
  EXPECT_FALSE(UseLineScan(LineScan::kAvx512));
#endif
  UseLineScan(LineScan::kBest);
}

}  // namespace
}  // namespace varnel
