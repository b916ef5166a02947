// The conversion loop run in process over real files: a source of given
// bytes, a step function, a stream buffer size; what comes out is the target
// bytes, the error raised if any, and the whole Program state at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/program.h"
#include "support/files.h"

namespace varnel::testkit {

using StepFn = void (*)(Program&);

// Every text and integer of the Program state, by value.
struct State {
  Text in1, inm2, dec, binu, bintrim, inread;
  std::int32_t memorybit = 0, decint = 0, totalascii = 0;
  Text memorybyte1, memorybyte2, memorybyte3, memorybyte4;
  Text memorybyte5, memorybyte6, memorybyte7, memorybyte8;

  bool operator==(const State&) const = default;
};
void PrintTo(const State& s, std::ostream* os);

State StateOf(const Program& p);
void SetState(Program& p, const State& s);

// A source file holding `input` opened as `in`, a fresh target as `in2`,
// with the stream buffer size in force at construction.
class Session {
 public:
  Session(const TempDir& dir, std::string_view input, std::size_t buffer_size = 0);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Program& program() { return p_; }
  const fs::path& input_path() const { return input_path_; }
  const fs::path& output_path() const { return output_path_; }

  // Closes both streams (the target's close result is returned) and reads
  // the target back.
  bool Close();
  std::string Target() const { return ReadFile(output_path_); }

 private:
  Program p_;
  fs::path input_path_;
  fs::path output_path_;
};

struct RunResult {
  std::string target;
  State state;
  std::optional<Text> error;   // message of the run-time error that stopped the run
  bool ended = true;           // false: the loop passed its bound, it would have run on
  std::uint64_t consumed = 0;  // source bytes consumed when the loop stopped
  bool closed = true;          // the target was written out and closed without failure

  bool operator==(const RunResult&) const = default;
};
void PrintTo(const RunResult& r, std::ostream* os);

// Collects the buffer sizes at which a result differed from the reference,
// and reports them as one failure: every size, with the first in detail.
class Mismatches {
 public:
  void Check(std::size_t buffer, const RunResult& want, const RunResult& got);
  void Report(const std::string& what) const;

 private:
  std::vector<std::size_t> buffers_;
  std::string first_;
};

// Where two results part, in a few lines: the first target byte that
// differs (with some context), then every other field that differs.
std::string Difference(const RunResult& want, const RunResult& got);

struct RunOptions {
  std::size_t buffer_size = 0;  // 0: the default
  // The Program state before the first step; the start state when empty.
  std::optional<State> start;
  // Called once both streams are open, before the loop (to shrink or grow
  // the source behind the stream's back).
  std::function<void(Session&)> after_open;
  // Files may grow to this many bytes from the open to the close (the
  // target fills like a full disk: a write past it is refused).
  std::optional<std::uint64_t> target_limit;

  RunOptions& Buffer(std::size_t n) { buffer_size = n; return *this; }
  RunOptions& Start(State s) { start = std::move(s); return *this; }
  RunOptions& AfterOpen(std::function<void(Session&)> f) { after_open = std::move(f); return *this; }
  RunOptions& TargetLimit(std::uint64_t n) { target_limit = n; return *this; }
};

// `while (!Eof(in)) step(p);` as the conversion run does it, bounded so
// that a loop that would not end fails instead of hanging.
RunResult Run(const TempDir& dir, std::string_view input, StepFn step,
              const RunOptions& options = {});

// The Varnel file of `bytes`, computed here from the format's rule rather
// than by the program: bit 0 first, "0" or "00", each line CR LF.
std::string Encode(std::string_view bytes);

// Reproducible random bytes.
std::string RandomBytes(std::size_t n, std::uint32_t seed);

}  // namespace varnel::testkit
