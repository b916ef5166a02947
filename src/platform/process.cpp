/*
 * Starts and ends the process. StartProcess prepares the process, then moves into the executable's
 * folder, which FolderOfExecutable derives from the path text alone. ProgramEnd writes out and
 * closes every open stream before exiting.
 */
#include "platform/process.h"

#include <algorithm>

#include "platform/streams.h"
#include "platform/sys.h"

namespace platform {

std::optional<Text> FolderOfExecutable(TextView path) {
  Text p(path);
  std::replace(p.begin(), p.end(), u'\\', u'/');
  const auto last = p.rfind(u'/');
  if (last == Text::npos) return std::nullopt;
  if (last == 0) return Text(u"/");
  const char16_t d = p[0];
  const bool drive_letter = (d >= u'A' && d <= u'Z') || (d >= u'a' && d <= u'z');
  // For "C:/x.exe", last is 2, so the slash is kept and the result is "C:/".
  if (last == 2 && p[1] == u':' && drive_letter) return p.substr(0, 3);
  return p.substr(0, last);
}

void StartProcess() {
  sys::PrepareProcess();
  if (const auto exe = sys::ExecutablePath()) {
    if (const auto folder = FolderOfExecutable(*exe)) sys::ChangeDirectory(*folder);
  }
}

void ProgramEnd(int status) {
  CloseAllStreams();
  sys::Exit(status);
}

}  // namespace platform
