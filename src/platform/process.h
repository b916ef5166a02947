// The start and the end of the process.
#pragma once

#include <optional>

#include "platform/text.h"

namespace platform {

// The folder that holds the executable at `path`: the path up to its last
// separator (backslashes count as slashes), or the drive's root, separator
// kept, when that separator follows a drive letter's colon; "/" for a file
// in the root. None when the path holds no separator.
std::optional<Text> FolderOfExecutable(TextView path);

// Before the program's logic: prepares the console handles and makes the
// executable's folder the working directory (left as it was, silently,
// when that cannot be done).
void StartProcess();

// Writes out and closes every file still open and ends the process.
[[noreturn]] void ProgramEnd(int status);

}  // namespace platform
