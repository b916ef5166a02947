#include "support/implementations.h"

#include "reader/reader.h"
#include "writer/writer.h"

namespace varnel::testkit {

const std::vector<Implementation>& WriterImplementations() {
  static const std::vector<Implementation> list = {
      {"Step", &WriterStep, {}, {}},
      {"Steps", &WriterSteps, {}, {}},
  };
  return list;
}

const std::vector<Implementation>& ReaderImplementations() {
  static const std::vector<Implementation> list = {
      {"Step", &ReaderStep, {}, {}},
      {"Steps", &ReaderSteps, {}, {}},
  };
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
  Entered entered(impl);
  return Run(dir, input, impl.step, options);
}

}  // namespace varnel::testkit
