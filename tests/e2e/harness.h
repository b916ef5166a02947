// Runs the built program as a user would: a copy of it in a scratch folder,
// bytes on standard input, everything it writes captured.
#pragma once

#include <filesystem>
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

struct Result {
  std::string out;
  std::string err;
  int status = -1;         // exit status, or -1 when killed by a signal
  bool timed_out = false;  // the run was killed after the time limit
};

struct RunOptions {
  fs::path cwd;            // where the program is started; the scratch folder when empty
  std::string stdout_to;   // a file to take standard output instead of a pipe (e.g. /dev/full)
  int timeout_seconds = 120;
};

// A fresh folder holding a copy of the program, removed afterwards.
// The program is the built one, or VARNEL_E2E_EXE when set; it is started
// through VARNEL_E2E_LAUNCHER when that is set (e.g. an emulator).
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

}  // namespace e2e
