/*
 * Lists every writer and reader implementation as a name, a step function and optional enter and
 * leave hooks that force one code path, and provides helpers that run an implementation with its
 * hooks active. Entered is the scope guard for those hooks: Run and the two Expect helpers create
 * one first, so a forced path is undone even when a step throws or an assertion returns early. The
 * failure helpers drive a step against a full target and compare an implementation with the
 * literal step when the target fills up.
 */
#include "support/implementations.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/runtime_error.h"
#include "platform/streams.h"
#include "support/inputs.h"

#include "reader/reader.h"
#include "writer/writer.h"

namespace varnel::testkit {

const std::vector<Implementation>& WriterImplementations() {
  // Built once, on the first call. The two Steps entries share one step function and differ only
  // in the hooks that force the portable encoder.
  static const std::vector<Implementation> list = {
      {"Step", &WriterStep, {}, {}},
      {"Steps", &WriterSteps, {}, {}},
      {"StepsPortable", &WriterSteps, [] { ForcePortableEncode(true); },
       [] { ForcePortableEncode(false); }},
  };
  return list;
}

const std::vector<Implementation>& ReaderImplementations() {
  static const std::vector<Implementation> list = [] {
    std::vector<Implementation> l = {
        {"Step", &ReaderStep, {}, {}},
        {"Steps", &ReaderSteps, {}, {}},
        {"StepsPortable", &ReaderSteps, [] { ForcePortableScan(true); },
         [] { ForcePortableScan(false); }},
    };
    // Each other scan that this processor runs, forced.
    const std::pair<const char*, LineScan> scans[] = {{"StepsAvx2", LineScan::kAvx2},
                                                      {"StepsAvx2Pext", LineScan::kAvx2Pext},
                                                      {"StepsAvx512", LineScan::kAvx512}};
    for (const auto& [name, which] : scans) {
      // A false result skips a scan this processor lacks. The same call is the entry's enter hook,
      // so probing here can leave that scan active.
      if (!UseLineScan(which)) continue;
      l.push_back({name, &ReaderSteps, [which] { UseLineScan(which); },
                   [] { UseLineScan(LineScan::kBest); }});
    }
    // Restores the best scan after probing, so building the list leaves no forced path behind.
    UseLineScan(LineScan::kBest);
    return l;
  }();
  return list;
}

Entered::Entered(const Implementation& impl) : impl_(impl) {
  if (impl_.enter) impl_.enter();
}
Entered::~Entered() {
  if (impl_.leave) impl_.leave();
}

RunResult Run(const TempDir& dir, std::string_view input, const Implementation& impl,
              const RunOptions& options) {
  // Entered's destructor runs leave even if the run throws.
  Entered entered(impl);
  return Run(dir, input, impl.step, options);
}

void ExpectFullTargetFails(const TempDir& dir, std::string_view source, const Implementation& impl,
                           std::size_t buffer) {
  Entered entered(impl);
  Program p;
  {
    // The size is in force only while the two streams are opened; it is reset before any step
    // runs.
    BufferSize size(buffer);
    WriteFile(dir.Path("src"), source);
    p.in = platform::ReadStream(NameOf(dir.Path("src")));
    p.in2 = platform::WriteStream(u"/dev/full", p.in.get());
  }
  ASSERT_TRUE(p.in && p.in2);
  bool raised = false;
  try {
    // The guard bounds the loop in case a step stops consuming input.
    for (int guard = 0; guard < 100000 && !platform::Eof(*p.in); ++guard) impl.step(p);
  } catch (const platform::RuntimeErrorException& e) {
    EXPECT_EQ(e.message(), platform::kErrorWriting);
    raised = true;
  }
  const bool closed = platform::CloseStream(*p.in2);
  EXPECT_TRUE(raised || !closed);
  // Close must fail in every case, including when the exception was raised.
  EXPECT_FALSE(closed);
}

void ExpectSameResultWhenTheTargetFills(const TempDir& dir, std::string_view source,
                                        StepFn literal, const Implementation& impl,
                                        std::initializer_list<std::uint64_t> limits) {
  for (std::uint64_t limit : limits) {
    Mismatches mismatches;
    for (std::size_t buffer : DifferentialBufferSizes()) {
      const RunResult want =
          Run(dir, source, literal, RunOptions().Buffer(buffer).TargetLimit(limit));
      // These checks reject a reference that closed cleanly with no error or wrote past the limit,
      // so every comparison covers a target that actually filled.
      ASSERT_TRUE(want.ended);
      ASSERT_FALSE(want.closed && !want.error) << "limit " << limit << ", buffer " << buffer;
      ASSERT_LE(want.target.size(), limit);
      mismatches.Check(buffer, want,
                       Run(dir, source, impl, RunOptions().Buffer(buffer).TargetLimit(limit)));
    }
    // Mismatches gathers results over all buffer sizes, so there is one report per limit.
    mismatches.Report("target limit " + std::to_string(limit));
  }
}

}  // namespace varnel::testkit
