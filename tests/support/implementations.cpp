#include "support/implementations.h"

#include <utility>

#include "reader/reader.h"
#include "writer/writer.h"

namespace varnel::testkit {

const std::vector<Implementation>& WriterImplementations() {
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
      if (!UseLineScan(which)) continue;
      l.push_back({name, &ReaderSteps, [which] { UseLineScan(which); },
                   [] { UseLineScan(LineScan::kBest); }});
    }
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
  Entered entered(impl);
  return Run(dir, input, impl.step, options);
}

}  // namespace varnel::testkit
