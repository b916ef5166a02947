#include "platform/runtime_error.h"

#include <string>

#include "platform/console.h"
#include "platform/process.h"
#include "platform/sys.h"

namespace platform {

namespace {

// Standard error is the last place to report to, so a refused write there
// is not reported anywhere.
void ErrorLine(std::string_view utf8, std::string_view more = {}) {
  std::string bytes;
  bytes.reserve(utf8.size() + more.size() + 2);
  bytes.append(utf8).append(more).append("\r\n");
  sys::WriteAll(sys::StdErr(), bytes.data(), bytes.size());
}

constexpr const char* kHelp[] = {
    "Commands:",
    "  h  show this help",
    "  q  end the program",
};

}  // namespace

void RuntimeError(const Text& message) { throw RuntimeErrorException(message); }

void ReportUnhandled(const Text& message) {
  ErrorLine("~>Unhandled Exception:", ToUtf8(message));
  Text command;
  for (;;) {
    ErrorLine("~>");
    const bool whole = DecodeLine(StandardInput(), command);
    // An error that nobody acknowledged is not a success; a last command
    // without its line end still counts.
    if (!whole && command.empty()) ProgramEnd(1);
    const char16_t first = command.empty() ? u'\0' : command[0];
    switch (first) {
      case u'q': case u'Q':
        ProgramEnd(0);
      case u'h': case u'H':
        for (const char* line : kHelp) ErrorLine(line);
        break;
      case u't': case u'T': case u'd': case u'D': case u'r': case u'R':
      case u's': case u'S': case u'e': case u'E': case u'l': case u'L':
        ErrorLine("That command is not available in this program.");
        break;
      default:
        break;
    }
    if (!whole) ProgramEnd(1);
  }
}

}  // namespace platform
