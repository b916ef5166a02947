// The program's entry: the process start, then the program's own logic;
// a run-time error that nothing handles goes to the error report.
#include <optional>

#include "frontend/frontend.h"
#include "platform/process.h"
#include "platform/runtime_error.h"

int main() {
  platform::StartProcess();
  varnel::Program p;
  std::optional<platform::Text> error;
  try {
    varnel::StartUp(p);
    varnel::ModeMenu(p);
  } catch (const platform::RuntimeErrorException& e) {
    error = e.message();
  }
  // The report ends the process; outside the handler the exception is
  // already freed, so that ending leaks nothing.
  if (error) platform::ReportUnhandled(*error);
}
