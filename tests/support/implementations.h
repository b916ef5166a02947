// The ways of running the conversion loop's body that must agree: the
// literal one-step-per-call path and every bulk path. A new bulk path, or a
// switch forcing one code path, is one more entry here; every test that
// goes over these lists then covers it.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/conversion.h"

namespace varnel::testkit {

struct Implementation {
  std::string name;  // a test-name fragment: letters, digits, underscores
  StepFn step;
  // Run before and after each use, e.g. to force a code path; may be empty.
  std::function<void()> enter;
  std::function<void()> leave;
};

inline void PrintTo(const Implementation& impl, std::ostream* os) { *os << impl.name; }

const std::vector<Implementation>& WriterImplementations();
const std::vector<Implementation>& ReaderImplementations();

// Run() with `impl` entered for the duration.
RunResult Run(const TempDir& dir, std::string_view input, const Implementation& impl,
              const RunOptions& options = {});

// Runs `impl` over `source` into /dev/full with streams of `buffer` bytes:
// "Error writing to stream" is raised during the loop or the close fails
// (a buffer that holds the whole target shows the failure only there).
void ExpectFullTargetFails(const TempDir& dir, std::string_view source, const Implementation& impl,
                           std::size_t buffer);

// For each limit, a target that fills up like a full disk after `limit`
// bytes: at every differential buffer size, `impl` gives what `literal`
// gives, with its own reference per size since where the error shows
// depends on it.
void ExpectSameResultWhenTheTargetFills(const TempDir& dir, std::string_view source,
                                        StepFn literal, const Implementation& impl,
                                        std::initializer_list<std::uint64_t> limits);

// `impl` entered while this lives.
class Entered {
 public:
  explicit Entered(const Implementation& impl);
  ~Entered();
  Entered(const Entered&) = delete;
  Entered& operator=(const Entered&) = delete;

 private:
  const Implementation& impl_;
};

}  // namespace varnel::testkit
