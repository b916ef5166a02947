// The ways of running the conversion loop's body that must agree: the
// literal one-step-per-call path and every bulk path. A new bulk path, or a
// switch forcing one code path, is one more entry here; every test that
// goes over these lists then covers it.
#pragma once

#include <functional>
#include <ostream>
#include <string>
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
