// The program's entry: the process start, then the program's own logic;
// a run-time error that nothing handles goes to the error report.
#include "frontend/frontend.h"
#include "platform/process.h"
#include "platform/runtime_error.h"

int main() {
  platform::StartProcess();
  varnel::Program p;
  try {
    varnel::StartUp(p);
    varnel::ModeMenu(p);
  } catch (const platform::RuntimeErrorException& e) {
    platform::ReportUnhandled(e.message());
  }
}
