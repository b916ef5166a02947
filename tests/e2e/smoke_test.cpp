/*
 * Checks the harness end to end: converting a one-byte file in mode 1 completes the whole dialogue
 * and writes nothing to standard error.
 */
#include <gtest/gtest.h>

#include "e2e/harness.h"

namespace e2e {
namespace {

TEST(Harness, RunsTheProgramInItsScratchFolder) {
  Scratch s;
  s.Write("a.bin", "A");
  const Result r = s.Run("1\na.bin\nout.txt\n\n");
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(kBanner) + std::string(kMenu) + std::string(kFilein) +
                       std::string(kFileout) + std::string(kEnd));
  EXPECT_EQ(r.err, "");
  // The output must match the harness's own encoding of the same byte.
  EXPECT_EQ(s.Read("out.txt"), Encode("A"));
}

}  // namespace
}  // namespace e2e
