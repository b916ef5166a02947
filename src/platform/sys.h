// The operating system seam: the only functions that call the system.
// Everything else in the platform layer is written against these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/text.h"

namespace platform::sys {

using Handle = std::intptr_t;
inline constexpr Handle kNoHandle = -1;

Handle StdIn();
Handle StdOut();
Handle StdErr();

// What an open for reading learned about the file.
struct OpenedFile {
  Handle handle = kNoHandle;
  bool has_size = false;  // a regular file; pipes and devices have none
  std::uint64_t size = 0;
};

// Opens an existing file for reading, bytes untranslated. `name` already has
// its backslashes turned into slashes. A folder is a failed open.
std::optional<OpenedFile> OpenRead(const Text& name);

// Creates or empties `name` for writing, unless that name resolves to the
// file that `reading` has open (emptying it would destroy the source).
Handle OpenWrite(const Text& name, Handle reading);

// Reads up to `n` bytes: the count, 0 at the end of the data, -1 on error.
// Retries interrupted reads.
std::int64_t Read(Handle h, void* buf, std::size_t n);

// Writes all `n` bytes, looping over short writes; false when the system
// refuses a byte.
bool WriteAll(Handle h, const void* buf, std::size_t n);

bool Close(Handle h);

// The executable's full path, in the form that ChangeDirectory takes back.
std::optional<Text> ExecutablePath();

bool ChangeDirectory(const Text& folder);

// Done once before the program's logic: console handles in binary mode, a
// write to a closed pipe reported as an error rather than a signal.
void PrepareProcess();

[[noreturn]] void Exit(int status);

}  // namespace platform::sys
