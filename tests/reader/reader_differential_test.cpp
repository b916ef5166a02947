// Every way of running the reader, at every buffer size, against the literal
// step over one large buffer: the same target bytes, error, consumed count
// and whole Program state.
#include <unistd.h>

#include <gtest/gtest.h>

#include "reader/reader.h"
#include "support/implementations.h"
#include "support/inputs.h"

namespace varnel {
namespace {

using testkit::Implementation;
using testkit::RunOptions;
using testkit::Mismatches;
using testkit::RunResult;

class ReaderDifferential : public ::testing::TestWithParam<Implementation> {
 protected:
  // Compares `impl` with the reference on `input` at every buffer size;
  // `options` (without a buffer size) applies to both.
  void Compare(const testkit::NamedInput& input, const RunOptions& options) {
    RunOptions reference = options;
    const RunResult want = testkit::Run(dir_, input.bytes, &ReaderStep, reference.Buffer(0));
    ASSERT_TRUE(want.ended) << input.name;
    Mismatches mismatches;
    for (std::size_t buffer : testkit::DifferentialBufferSizes()) {
      RunOptions with = options;
      mismatches.Check(buffer, want, testkit::Run(dir_, input.bytes, GetParam(), with.Buffer(buffer)));
    }
    mismatches.Report(input.name);
  }
  testkit::TempDir dir_;
};

TEST_P(ReaderDifferential, SameResultAsTheLiteralStep) {
  for (const auto& input : testkit::ReaderInputs()) Compare(input, {});
}

// The file shrinks behind the stream once it is open: the same read error,
// at the same point, with the same bytes and state before it.
TEST_P(ReaderDifferential, SameResultWhenTheFileShrinks) {
  for (const auto& input : testkit::ReaderInputs()) {
    if (input.bytes.size() < 2) continue;
    const auto cut = static_cast<off_t>(input.bytes.size() / 2);
    Compare(input, RunOptions().AfterOpen([cut](testkit::Session& s) {
      ASSERT_EQ(::truncate(s.input_path().c_str(), cut), 0);
    }));
  }
}

// The file grows behind the stream: the line that runs past the size taken
// at the open is read whole, and nothing after it.
TEST_P(ReaderDifferential, SameResultWhenTheFileGrows) {
  for (const auto& input : testkit::ReaderInputs()) {
    Compare(input, RunOptions().AfterOpen([](testkit::Session& s) {
      testkit::AppendFile(s.input_path(), "0\r\n00\r\n" + testkit::Encode("grown"));
    }));
  }
}

// The target fills up like a full disk: the same bytes reach it, the same
// error stops the run at the same place, with the same state. Where the
// error shows depends on the buffer size, so each size has its own
// reference.
TEST_P(ReaderDifferential, SameResultWhenTheTargetFills) {
  testkit::ExpectSameResultWhenTheTargetFills(dir_, testkit::Encode(testkit::RandomBytes(1500, 9)), &ReaderStep, GetParam(),
                                              {0, 1, 25, 1000});
}

INSTANTIATE_TEST_SUITE_P(All, ReaderDifferential,
                         ::testing::ValuesIn(testkit::ReaderImplementations()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace varnel
