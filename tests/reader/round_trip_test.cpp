// Source bytes through the writer and back through the reader, in process.
#include <gtest/gtest.h>

#include "support/implementations.h"

namespace varnel {
namespace {

using testkit::Implementation;
using testkit::RunOptions;
using testkit::RunResult;

// A writer and a reader run one after the other on the same source.
struct Pair {
  Implementation writer;
  Implementation reader;
};

// Lets gtest print a parameter as "writer then reader" in failure messages.
void PrintTo(const Pair& pair, std::ostream* os) { *os << pair.writer.name << " then " << pair.reader.name; }

// Every writer paired with every reader, so each reader must undo each writer's output.
std::vector<Pair> Pairs() {
  std::vector<Pair> pairs;
  for (const auto& w : testkit::WriterImplementations()) {
    for (const auto& r : testkit::ReaderImplementations()) pairs.push_back({w, r});
  }
  return pairs;
}

class RoundTrip : public ::testing::TestWithParam<Pair> {};

TEST_P(RoundTrip, GivesBackTheSource) {
  testkit::TempDir dir;
  struct Case {
    std::size_t size;
    std::vector<std::size_t> buffers;
  };
  // Small buffers only for the small files: the literal steps read a byte
  // per system call there.
  const std::vector<Case> cases = {
      {0, {1, 0}},
      {1, {1, 3, 31, 0}},
      {1000, {1, 7, 32, 33, 4096, 0}},
      {300000, {4096, 65536, 0}},
  };
  // Each case gets its own seed, so the four sizes use different bytes, the same on every run.
  std::uint32_t seed = 1;
  for (const Case& c : cases) {
    const std::string source = testkit::RandomBytes(c.size, seed++);
    for (std::size_t buffer : c.buffers) {
      SCOPED_TRACE(std::to_string(c.size) + " bytes, buffer " + std::to_string(buffer));
      const RunResult varnel = testkit::Run(dir, source, GetParam().writer, RunOptions().Buffer(buffer));
      ASSERT_FALSE(varnel.error);
      // The writer's output must already have the length the format rule gives, 24 to 32 bytes per
      // source byte.
      ASSERT_EQ(varnel.target.size(), testkit::Encode(source).size());
      const RunResult back = testkit::Run(dir, varnel.target, GetParam().reader, RunOptions().Buffer(buffer));
      ASSERT_FALSE(back.error);
      // EXPECT_TRUE prints no operands, so a failure does not print up to 300000 bytes twice.
      EXPECT_TRUE(back.target == source) << "the source did not come back";
    }
  }
}

// Test names join the two implementation names with an underscore.
INSTANTIATE_TEST_SUITE_P(All, RoundTrip, ::testing::ValuesIn(Pairs()), [](const auto& info) {
  return info.param.writer.name + "_" + info.param.reader.name;
});

}  // namespace
}  // namespace varnel
