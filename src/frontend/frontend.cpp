#include "frontend/frontend.h"

#include "platform/console.h"
#include "platform/process.h"
#include "platform/runtime_error.h"
#include "reader/reader.h"
#include "writer/writer.h"

namespace varnel {

using namespace platform;

void StartUp(Program& p) {
  p.in1 = p.inm2 = p.dec = p.binu = p.bintrim = p.inread = Text();
  p.memorybit = 0;
  p.decint = 0;
  p.totalascii = 0;
  p.memorybyte1 = p.memorybyte2 = p.memorybyte3 = p.memorybyte4 = Text();
  p.memorybyte5 = p.memorybyte6 = p.memorybyte7 = p.memorybyte8 = Text();
  p.in.reset();
  p.in2.reset();
}

void ModeMenu(Program& p) {
  Print(kBanner);
  p.dec = Input(kMenuPrompt);
  if (p.dec == u"1") ConversionRun(p, Mode::kFileToVarnel);
  if (p.dec == u"2") ConversionRun(p, Mode::kVarnelToFile);
  ProgramEnd(0);
}

void ConversionRun(Program& p, Mode mode) {
  p.in.reset();
  p.in2.reset();
  p.in1 = Input(kFileinPrompt);
  p.in = ReadStream(p.in1);
  if (!p.in) RuntimeError(Concat(kReadOpenFailed, p.in1));
  p.inm2 = Input(kFileoutPrompt);
  p.in2 = WriteStream(p.inm2, p.in.get());
  if (!p.in2) RuntimeError(Concat(kWriteOpenFailed, p.inm2));

  // Each call may run several steps, exactly as one step per test would.
  while (!Eof(*p.in)) {
    if (mode == Mode::kFileToVarnel) {
      WriterSteps(p);
    } else {
      ReaderSteps(p);
    }
  }

  CloseStream(*p.in);
  // A target that could not be written out completely is not a success.
  if (!CloseStream(*p.in2)) RuntimeError(kErrorWriting);
  Input(kEndPrompt);
  ProgramEnd(0);
}

}  // namespace varnel
