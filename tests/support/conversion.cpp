/*
 * Runs step functions over real files and turns the outcome into values that tests compare.
 * Session writes the input to a numbered file in the TempDir, opens it and a fresh target as the
 * Program's in and in2 streams, and removes both files when destroyed. Run applies the optional
 * start state, after-open hook and file size limit, then repeats the step until the source ends, a
 * run-time error is raised or a call bound is passed. It then records consumed bytes, State, the
 * close result and the target. StateOf and SetState copy State to and from Program; Difference and
 * Mismatches describe where two RunResults part.
 */
#include "support/conversion.h"

#include <signal.h>
#include <sys/resource.h>

#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/runtime_error.h"
#include "platform/streams.h"

namespace varnel::testkit {

// gtest uses this to show a State in failed expectations; every text goes through Escaped.
void PrintTo(const State& s, std::ostream* os) {
  *os << "{in1=" << Escaped(s.in1) << " inm2=" << Escaped(s.inm2) << " dec=" << Escaped(s.dec)
      << " binu=" << Escaped(s.binu) << " bintrim=" << Escaped(s.bintrim)
      << " inread=" << Escaped(s.inread) << " memorybit=" << s.memorybit
      << " decint=" << s.decint << " totalascii=" << s.totalascii << " memorybyte1..8="
      << Escaped(s.memorybyte1) << "," << Escaped(s.memorybyte2) << ","
      << Escaped(s.memorybyte3) << "," << Escaped(s.memorybyte4) << ","
      << Escaped(s.memorybyte5) << "," << Escaped(s.memorybyte6) << ","
      << Escaped(s.memorybyte7) << "," << Escaped(s.memorybyte8) << "}";
}

// Copies every field State has; a Program variable missing here and in SetState is never compared
// by any test.
State StateOf(const Program& p) {
  State s;
  s.in1 = p.in1;
  s.inm2 = p.inm2;
  s.dec = p.dec;
  s.binu = p.binu;
  s.bintrim = p.bintrim;
  s.inread = p.inread;
  s.memorybit = p.memorybit;
  s.decint = p.decint;
  s.totalascii = p.totalascii;
  s.memorybyte1 = p.memorybyte1;
  s.memorybyte2 = p.memorybyte2;
  s.memorybyte3 = p.memorybyte3;
  s.memorybyte4 = p.memorybyte4;
  s.memorybyte5 = p.memorybyte5;
  s.memorybyte6 = p.memorybyte6;
  s.memorybyte7 = p.memorybyte7;
  s.memorybyte8 = p.memorybyte8;
  return s;
}

void SetState(Program& p, const State& s) {
  p.in1 = s.in1;
  p.inm2 = s.inm2;
  p.dec = s.dec;
  p.binu = s.binu;
  p.bintrim = s.bintrim;
  p.inread = s.inread;
  p.memorybit = s.memorybit;
  p.decint = s.decint;
  p.totalascii = s.totalascii;
  p.memorybyte1 = s.memorybyte1;
  p.memorybyte2 = s.memorybyte2;
  p.memorybyte3 = s.memorybyte3;
  p.memorybyte4 = s.memorybyte4;
  p.memorybyte5 = s.memorybyte5;
  p.memorybyte6 = s.memorybyte6;
  p.memorybyte7 = s.memorybyte7;
  p.memorybyte8 = s.memorybyte8;
}

void PrintTo(const RunResult& r, std::ostream* os) {
  *os << "{target(" << r.target.size() << ")=" << Escaped(r.target) << " state=";
  PrintTo(r.state, os);
  *os << " error=" << (r.error ? Escaped(*r.error) : std::string("none"))
      << " ended=" << r.ended << " consumed=" << r.consumed << " closed=" << r.closed << "}";
}

// The context starts up to 8 bytes before the first differing byte and spans 24: a difference at
// 20 shows bytes 12 to 35 of each target, one at 3 shows bytes 0 to 23.
std::string Difference(const RunResult& want, const RunResult& got) {
  std::ostringstream os;
  if (want.target != got.target) {
    std::size_t at = 0;
    while (at < want.target.size() && at < got.target.size() && want.target[at] == got.target[at]) ++at;
    const std::size_t from = at < 8 ? 0 : at - 8;
    os << "target: " << want.target.size() << " bytes wanted, " << got.target.size()
       << " got, first difference at " << at << ": wanted ..."
       << Escaped(std::string_view(want.target).substr(from, 24)) << ", got ..."
       << Escaped(std::string_view(got.target).substr(from, 24)) << "\n";
  }
  if (want.state != got.state) {
    os << "state wanted ";
    PrintTo(want.state, &os);
    os << "\n        got ";
    PrintTo(got.state, &os);
    os << "\n";
  }
  auto error = [](const RunResult& r) { return r.error ? Escaped(*r.error) : std::string("none"); };
  if (want.error != got.error) os << "error: wanted " << error(want) << ", got " << error(got) << "\n";
  if (want.ended != got.ended) os << "ended: wanted " << want.ended << ", got " << got.ended << "\n";
  if (want.consumed != got.consumed) {
    os << "consumed: wanted " << want.consumed << ", got " << got.consumed << "\n";
  }
  if (want.closed != got.closed) os << "closed: wanted " << want.closed << ", got " << got.closed << "\n";
  return os.str();
}

// Only the first differing size keeps its full detail; later ones add just their buffer size.
void Mismatches::Check(std::size_t buffer, const RunResult& want, const RunResult& got) {
  if (got == want) return;
  if (buffers_.empty()) first_ = Difference(want, got);
  buffers_.push_back(buffer);
}

// Silent when every size matched; otherwise one ADD_FAILURE lists all sizes, and the test goes on
// with its other inputs.
void Mismatches::Report(const std::string& what) const {
  if (buffers_.empty()) return;
  std::string sizes;
  for (std::size_t b : buffers_) sizes += " " + std::to_string(b);
  ADD_FAILURE() << what << ": differs at buffer sizes" << sizes << " (0: the default); at "
                << buffers_.front() << ":\n" << first_;
}

namespace {

// Distinct file names for the many runs that share one folder.
unsigned NextRun() {
  // Counts for the whole process and is never reset, so sessions sharing a folder never share file
  // names.
  static unsigned n = 0;
  return ++n;
}

// A file size limit for this process while it lives; a write past it fails
// with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  // The signal is set to be ignored before the soft limit is lowered; the hard limit stays as
  // saved.
  explicit FileSizeLimit(std::uint64_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &saved_action_);
    rlimit limit = saved_;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
  }
  // Restores the saved limit, then the saved signal action.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::sigaction(SIGXFSZ, &saved_action_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  struct sigaction saved_action_ {};
};

}  // namespace

Session::Session(const TempDir& dir, std::string_view input, std::size_t buffer_size) {
  const unsigned n = NextRun();
  input_path_ = dir.Path("source-" + std::to_string(n));
  output_path_ = dir.Path("target-" + std::to_string(n));
  WriteFile(input_path_, input);
  // `size` lives until the constructor returns, covering the opening of both streams.
  BufferSize size(buffer_size);
  p_.in = platform::ReadStream(NameOf(input_path_));
  p_.in2 = platform::WriteStream(NameOf(output_path_), p_.in.get());
  // A null stream from either open ends construction with an exception.
  if (!p_.in || !p_.in2) throw std::runtime_error("cannot open the session's files");
}

// Closes the streams before removing both files; errors from the removal are ignored.
Session::~Session() {
  Close();
  std::error_code ignored;
  fs::remove(input_path_, ignored);
  fs::remove(output_path_, ignored);
}

bool Session::Close() {
  // The input's close result is discarded; only the target's decides the return value.
  bool ok = true;
  if (p_.in) platform::CloseStream(*p_.in);
  if (p_.in2) ok = platform::CloseStream(*p_.in2);
  return ok;
}

RunResult Run(const TempDir& dir, std::string_view input, StepFn step, const RunOptions& options) {
  Session session(dir, input, options.buffer_size);
  Program& p = session.program();
  // Set before the hook and the loop, so the first step starts from the given state.
  if (options.start) SetState(p, *options.start);
  if (options.after_open) options.after_open(session);
  // Installed only after the files are written and opened, and lifted after the close, so writes
  // up to the close count against it and reading the target back does not.
  std::optional<FileSizeLimit> limit;
  if (options.target_limit) limit.emplace(*options.target_limit);

  // Every step consumes at least one byte or raises, so a loop that ends
  // takes no more calls than there are bytes.
  const std::uint64_t bound = fs::file_size(session.input_path()) + 2;
  RunResult r;
  try {
    std::uint64_t calls = 0;
    while (!platform::Eof(*p.in)) {
      if (++calls > bound) {
        r.ended = false;
        break;
      }
      step(p);
    }
  } catch (const platform::RuntimeErrorException& e) {
    r.error = e.message();
  }
  // Taken before the close, so consumed and State show where the loop stopped.
  r.consumed = p.in->consumed();
  r.state = StateOf(p);
  r.closed = session.Close();
  limit.reset();
  r.target = session.Target();
  return r;
}

// Each byte yields 8 lines, 3 bytes for a 0 bit and 4 for a 1 bit, so 0x00 encodes to 24 bytes and
// 0xFF to 32.
std::string Encode(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    for (int bit = 0; bit < 8; ++bit) out += (b >> bit) & 1 ? "00\r\n" : "0\r\n";
  }
  return out;
}

// A given seed gives the same mt19937 sequence; how the distribution maps it to 0 to 255 is left
// to the standard library.
std::string RandomBytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(byte(gen));
  return out;
}

}  // namespace varnel::testkit
