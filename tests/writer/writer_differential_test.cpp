// Every way of running the writer, at every buffer size, against the literal
// step over one large buffer, and that against the format's own rule.
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/implementations.h"
#include "support/inputs.h"
#include "writer/writer.h"

namespace varnel {
namespace {

using testkit::Implementation;
using testkit::RunOptions;
using testkit::Mismatches;
using testkit::RunResult;

class WriterDifferential : public ::testing::TestWithParam<Implementation> {
 protected:
  void Compare(const testkit::NamedInput& input, const RunOptions& options,
               std::size_t converted) {
    RunOptions reference = options;
    const RunResult want = testkit::Run(dir_, input.bytes, &WriterStep, reference.Buffer(0));
    ASSERT_TRUE(want.ended) << input.name;
    ASSERT_EQ(want.target, testkit::Encode(input.bytes.substr(0, converted))) << input.name;
    Mismatches mismatches;
    for (std::size_t buffer : testkit::DifferentialBufferSizes()) {
      RunOptions with = options;
      mismatches.Check(buffer, want, testkit::Run(dir_, input.bytes, GetParam(), with.Buffer(buffer)));
    }
    mismatches.Report(input.name);
  }
  testkit::TempDir dir_;
};

TEST_P(WriterDifferential, SameResultAsTheLiteralStep) {
  for (const auto& input : testkit::WriterInputs()) Compare(input, {}, input.bytes.size());
}

TEST_P(WriterDifferential, SameResultWhenTheSourceShrinks) {
  for (const auto& input : testkit::WriterInputs()) {
    if (input.bytes.size() < 2) continue;
    const std::size_t cut = input.bytes.size() / 2;
    Compare(input,
            RunOptions().AfterOpen([cut](testkit::Session& s) {
              ASSERT_EQ(::truncate(s.input_path().c_str(), static_cast<off_t>(cut)), 0);
            }),
            cut);
  }
}

TEST_P(WriterDifferential, SameResultWhenTheSourceGrows) {
  for (const auto& input : testkit::WriterInputs()) {
    Compare(input, RunOptions().AfterOpen([](testkit::Session& s) {
      testkit::AppendFile(s.input_path(), "grown");
    }),
            input.bytes.size());
  }
}

// The target fills up like a full disk: the same bytes reach it, the same
// error stops the run at the same place, with the same state. Where the
// error shows depends on the buffer size, so each size has its own
// reference.
TEST_P(WriterDifferential, SameResultWhenTheTargetFills) {
  testkit::ExpectSameResultWhenTheTargetFills(dir_, testkit::RandomBytes(400, 9), &WriterStep, GetParam(),
                                              {0, 1, 25, 1000, 4096});
}

INSTANTIATE_TEST_SUITE_P(All, WriterDifferential,
                         ::testing::ValuesIn(testkit::WriterImplementations()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace varnel
