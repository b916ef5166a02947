// The console front end: start-up, the mode menu and the conversion run.
#pragma once

#include "frontend/program.h"

namespace varnel {

inline constexpr char16_t kBanner[] = u"Varnel V2 Developer The Varnel maintainers";
inline constexpr char16_t kMenuPrompt[] =
    u"Choose from 1.Load from file to Varnel 2.Load from Varnel to file >";
inline constexpr char16_t kFileinPrompt[] = u"Filein:>";
inline constexpr char16_t kFileoutPrompt[] = u"Fileout:>";
inline constexpr char16_t kEndPrompt[] = u"Press Enter to End";
inline constexpr char16_t kReadOpenFailed[] = u"Failed to open a ReadStream to file ";
inline constexpr char16_t kWriteOpenFailed[] = u"Failed to open a WriteStream to file ";

// Every variable of the Program state to its start value.
void StartUp(Program& p);

// The banner, the menu and the dispatch. Never returns: every path ends
// the program or raises a run-time error.
[[noreturn]] void ModeMenu(Program& p);

enum class Mode { kFileToVarnel, kVarnelToFile };

// Opens both files, converts, closes both, waits at "Press Enter to End"
// and ends the program.
[[noreturn]] void ConversionRun(Program& p, Mode mode);

}  // namespace varnel
