// Runs the built program as a user would: a copy of it in a scratch folder,
// bytes on standard input, everything it writes captured.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

// The console texts, bytes exactly as the program writes them.
inline constexpr std::string_view kBanner = "Varnel V2 Developer The Varnel maintainers\r\n";
inline constexpr std::string_view kMenu =
    "Choose from 1.Load from file to Varnel 2.Load from Varnel to file >";
inline constexpr std::string_view kFilein = "Filein:>";
inline constexpr std::string_view kFileout = "Fileout:>";
inline constexpr std::string_view kEnd = "Press Enter to End";

// The report of an unhandled error with `message`, up to its first prompt.
std::string Report(std::string_view message);

// Standard output of a run that got as far as the first `parts` of: the
// banner, the menu, "Filein:>", "Fileout:>", "Press Enter to End".
std::string Dialogue(std::size_t parts);

struct Result {
  std::string out;
  std::string err;
  int status = -1;         // exit status, or -1 when killed by a signal
  bool timed_out = false;  // the run was killed after the time limit
};

// More standard input, sent once standard output shows `after` (searched
// from just past where the previous one was found); `action` runs first,
// while the program waits at that prompt. Needs standard output on a pipe.
struct Later {
  std::string after;
  std::function<void()> action;
  std::string input;
};

struct RunOptions {
  fs::path cwd;            // where the program is started; the scratch folder when empty
  std::string stdout_to;   // a file to take standard output instead of a pipe (e.g. /dev/full)
  int timeout_seconds = 120;  // scaled by VARNEL_E2E_TIMEOUT_SCALE (slow launchers)
  std::vector<Later> later;   // standard input stays open until all were sent
  // Largest file the program may write (RLIMIT_FSIZE; SIGXFSZ ignored, so a
  // write past it fails like one on a full disk); 0 for no limit.
  std::uint64_t file_size_limit = 0;
  fs::path program;  // a copy of the program elsewhere, started instead of the scratch one
};

// A fresh folder holding a copy of the program, removed afterwards.
// The program is the built one, or VARNEL_E2E_EXE when set; it is started
// through VARNEL_E2E_LAUNCHER when that is set (e.g. an emulator), with the
// blank-separated words of VARNEL_E2E_LAUNCHER_ARGS as its first arguments.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const fs::path& dir() const { return dir_; }
  fs::path exe() const { return exe_; }
  fs::path Path(std::string_view name) const { return dir_ / fs::u8path(name); }
  void Write(std::string_view name, std::string_view bytes) const;
  std::string Read(std::string_view name) const;
  bool Exists(std::string_view name) const;

  Result Run(std::string_view input, const RunOptions& options = {}) const;

 private:
  fs::path dir_;
  fs::path exe_;
};

// The bytes of a file, and a file of bytes.
std::string ReadFile(const fs::path& path);
void WriteFile(const fs::path& path, std::string_view bytes);

// The Varnel text of `bytes`, computed independently of the program.
std::string Encode(std::string_view bytes);

// Reproducible random bytes.
std::string RandomBytes(std::size_t n, unsigned seed);

// True when the program under test is the Windows build (a VARNEL_E2E_EXE
// ending in .exe, run through a launcher such as wine64), for the cases
// that Windows gives another meaning.
bool UnderWindowsBuild();

}  // namespace e2e
