// Run-time errors that nothing in the program handles, and their report.
#pragma once

#include "platform/text.h"

namespace platform {

class RuntimeErrorException {
 public:
  explicit RuntimeErrorException(Text message) : message_(std::move(message)) {}
  const Text& message() const { return message_; }

 private:
  Text message_;
};

// Raises a run-time error carrying `message`; it does not return.
[[noreturn]] void RuntimeError(const Text& message);

// The messages of the platform's own errors.
inline constexpr char16_t kErrorReading[] = u"Error reading from stream";
inline constexpr char16_t kErrorWriting[] = u"Error writing to stream";

// The report of an unhandled run-time error: the message on standard
// error, then a "~>" command prompt reading standard input until a command
// ends the program. It ends the program itself; it does not return.
[[noreturn]] void ReportUnhandled(const Text& message);

}  // namespace platform
