// Faults through the built program: each run must end, print the exact
// report, give the right exit status and leave in the target every byte
// that was written before the fault.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <string>
#include <thread>

#include "e2e/harness.h"

namespace e2e {
namespace {

constexpr std::string_view kReading = "Error reading from stream";
constexpr std::string_view kWriting = "Error writing to stream";

std::string Lines(char mode, std::string_view in, std::string_view out) {
  std::string s(1, mode);
  s.append("\n").append(in).append("\n").append(out).append("\n");
  return s;
}

void ExpectReport(const Result& r, std::string_view message, std::size_t shown, int status) {
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, Dialogue(shown));
  EXPECT_EQ(r.err, Report(message));
  EXPECT_EQ(r.status, status);
}

TEST(WriteFaults, TheFullDeviceAsTarget) {
  struct Case {
    const char* what;
    char mode;
    std::string source;
  };
  // Small targets fail when the final close writes them out, large ones
  // when the 1 MiB output buffer first fills.
  const Case cases[] = {
      {"mode 1, at the close", '1', "A"},
      {"mode 1, while converting", '1', RandomBytes(48 << 10, 11)},
      {"mode 2, at the close", '2', Encode("A")},
      {"mode 2, while converting", '2', Encode(RandomBytes((1 << 20) + 4096, 12))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch s;
    s.Write("src", c.source);
    ExpectReport(s.Run(Lines(c.mode, "src", "/dev/full") + "q\n"), kWriting, 4, 0);
  }
}

TEST(WriteFaults, TheTargetKeepsWhatFitBeforeTheLimit) {
  struct Case {
    const char* what;
    char mode;
    std::string source;
    std::string target;  // what the run would write without the limit
    std::uint64_t limit;
  };
  const std::string small = RandomBytes(3000, 21);
  const std::string big = RandomBytes(48 << 10, 22);
  const std::string huge = RandomBytes((1 << 20) + 4096, 23);
  // Limits fall inside a line and inside a buffer, never on a boundary.
  const Case cases[] = {
      {"mode 1, at the close", '1', small, Encode(small), 10001},
      {"mode 1, while converting", '1', big, Encode(big), 1000003},
      {"mode 2, at the close", '2', Encode(small), small, 1001},
      {"mode 2, while converting", '2', Encode(huge), huge, 1000003},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_GT(c.target.size(), c.limit);
    Scratch s;
    s.Write("src", c.source);
    RunOptions o;
    o.file_size_limit = c.limit;  // binds the program, not the test writing the source
    ExpectReport(s.Run(Lines(c.mode, "src", "out") + "q\n", o), kWriting, 4, 0);
    EXPECT_TRUE(s.Read("out") == c.target.substr(0, c.limit)) << "the target lost bytes";
  }
}

TEST(ConsoleFaults, StandardOutputRefusesWrites) {
  Scratch s;
  RunOptions o;
  o.stdout_to = "/dev/full";
  // The banner fails; the report still goes to standard error.
  Result r = s.Run("q\n", o);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.err, Report(kWriting));
  EXPECT_EQ(r.status, 0);

  r = s.Run("", o);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.err, Report(kWriting));
  EXPECT_EQ(r.status, 1);
}

TEST(ConsoleFaults, StandardInputEnds) {
  struct Case {
    const char* input;
    std::string message;
    std::size_t shown;        // parts of the dialogue on standard output
    std::string more_report;  // what the report writes after its first prompt
    int status;
  };
  const std::string missing = "Failed to open a ReadStream to file none";
  const Case cases[] = {
      {"", std::string(kReading), 2, "", 1},
      {"1", std::string(kReading), 2, "", 1},  // the last line lacks its line end
      {"1\n", std::string(kReading), 3, "", 1},
      {"2\nsrc\n", std::string(kReading), 4, "", 1},
      {"1\nsrc\nout\n", std::string(kReading), 5, "", 1},
      // Inside the report: a last command without its line end still counts,
      // and prompts come again until the input ends.
      {"1\nnone\nq", missing, 3, "", 0},
      {"1\nnone\n\n\nx\n", missing, 3, "~>\r\n~>\r\n~>\r\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Scratch s;
    s.Write("src", "AB");
    const Result r = s.Run(c.input);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, Dialogue(c.shown));
    EXPECT_EQ(r.err, Report(c.message) + c.more_report);
    EXPECT_EQ(r.status, c.status);
    // At "Press Enter to End" the target is already complete.
    if (c.shown == 5) {
      EXPECT_EQ(s.Read("out"), Encode("AB"));
    } else {
      EXPECT_FALSE(s.Exists("out"));
    }
  }
}

TEST(OpenFaults, FoldersAndTheSourceAsItsOwnTarget) {
  struct Case {
    std::string input;
    std::string message;
    std::size_t shown;
  };
  const Case cases[] = {
      {"1\nsub\n", "Failed to open a ReadStream to file sub", 3},
      {"2\nsub/\n", "Failed to open a ReadStream to file sub/", 3},
      {"1\nsrc\nsub\n", "Failed to open a WriteStream to file sub", 4},
      {"2\nsrc\nsub\n", "Failed to open a WriteStream to file sub", 4},
      // Emptying the target would destroy the source being read.
      {"1\nsrc\nsrc\n", "Failed to open a WriteStream to file src", 4},
      {"2\nsrc\n.\\src\n", "Failed to open a WriteStream to file .\\src", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Scratch s;
    s.Write("src", Encode("AB"));
    ASSERT_TRUE(std::filesystem::create_directory(s.Path("sub")));
    ExpectReport(s.Run(c.input + "q\n"), c.message, c.shown, 0);
    EXPECT_EQ(s.Read("src"), Encode("AB"));
    EXPECT_TRUE(std::filesystem::is_empty(s.Path("sub")));
  }
}

// The source changes while the program waits at "Fileout:>", after its open
// took the size and before the conversion reads a byte.
TEST(SourceFaults, SourceShrinksAfterItsOpen) {
  struct Case {
    const char* what;
    char mode;
    std::string source;
    std::size_t kept;     // bytes of the source left by the truncation
    std::string target;   // what the run converts before it notices
  };
  const std::string bytes = RandomBytes(5000, 31);
  const std::string varnel = Encode(bytes.substr(0, 200));
  const Case cases[] = {
      {"mode 1", '1', bytes, 1234, Encode(bytes.substr(0, 1234))},
      // Cut inside the line of bit 0 of byte 100: that bit is not enough.
      {"mode 2", '2', varnel, Encode(bytes.substr(0, 100)).size() + 1, bytes.substr(0, 100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch s;
    s.Write("src", c.source);
    RunOptions o;
    o.later.push_back({std::string(kFileout),
                       [&] { std::filesystem::resize_file(s.Path("src"), c.kept); }, "out\nq\n"});
    ExpectReport(s.Run(std::string(1, c.mode) + "\nsrc\n", o), kReading, 4, 0);
    EXPECT_TRUE(s.Read("out") == c.target) << "the target lost bytes";
  }
}

TEST(SourceFaults, SourceGrowsAfterItsOpen) {
  struct Case {
    const char* what;
    char mode;
    std::string source;
    std::string added;
    std::string target;
  };
  const std::string bytes = RandomBytes(3000, 41);
  // The Varnel file's last line runs past the size taken at the open.
  const std::string varnel = Encode(bytes.substr(0, 100)) + "00";
  const Case cases[] = {
      {"mode 1", '1', bytes, RandomBytes(2000, 42), Encode(bytes)},
      {"mode 2", '2', varnel, "\r\n" + Encode(RandomBytes(50, 43)), bytes.substr(0, 100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch s;
    s.Write("src", c.source);
    RunOptions o;
    o.later.push_back({std::string(kFileout),
                       [&] { s.Write("src", c.source + c.added); }, "out\n\n"});
    const Result r = s.Run(std::string(1, c.mode) + "\nsrc\n", o);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, Dialogue(5));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(s.Read("out") == c.target) << "bytes added after the open were converted";
  }
}

// Feeds `bytes` into the FIFO at `path`, like a writer started before the
// program: its open waits for a reader. (A reader that opens without
// waiting, as wine does, then still finds the writer there.) Finish()
// releases and drains a writer that no reader came for, so that a program
// that never reads cannot hang the test.
class FifoFeeder {
 public:
  FifoFeeder(std::filesystem::path path, std::string bytes)
      : path_(std::move(path)), thread_([this, bytes = std::move(bytes)] {
          // A write to a FIFO whose reader has gone fails rather than
          // ending the test program.
          sigset_t pipe;
          sigemptyset(&pipe);
          sigaddset(&pipe, SIGPIPE);
          pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
          int fd;
          while ((fd = ::open(path_.c_str(), O_WRONLY)) < 0 && errno == EINTR) {
          }
          std::size_t sent = 0;
          while (fd >= 0 && sent < bytes.size()) {
            const ssize_t put = ::write(fd, bytes.data() + sent, bytes.size() - sent);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) break;
            sent += static_cast<std::size_t>(put);
          }
          if (fd >= 0) ::close(fd);
          done_ = true;
        }) {}
  ~FifoFeeder() { Finish(); }

  void Finish() {
    if (!thread_.joinable()) return;
    if (!done_) {
      const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
      char sink[65536];
      while (!done_ && fd >= 0) {
        if (::read(fd, sink, sizeof sink) <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      if (fd >= 0) ::close(fd);
    }
    thread_.join();
  }

 private:
  std::filesystem::path path_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

TEST(SourceFaults, FifoAsSourceIsReadToItsEnd) {
  struct Case {
    const char* what;
    char mode;
    std::string fed;
    std::string target;
  };
  const std::string bytes = RandomBytes(300000, 51);
  const std::string small = RandomBytes(20000, 52);
  const Case cases[] = {
      {"mode 1", '1', bytes, Encode(bytes)},
      {"mode 2, with junk and an incomplete last byte", '2',
       "junk\r\n" + Encode(small) + "\n000\n00\n0", small},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch s;
    ASSERT_EQ(::mkfifo(s.Path("fifo").c_str(), 0600), 0);
    FifoFeeder feeder(s.Path("fifo"), c.fed);
    const Result r = s.Run(Lines(c.mode, "fifo", "out") + "\n");
    feeder.Finish();
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, Dialogue(5));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(s.Read("out") == c.target) << "the target differs";
  }
}

// A modest version of a huge file without a line end: the whole file is one
// line, passed over. (Peak memory for large sizes is a benchmark's matter.)
TEST(SourceFaults, OneLongLineGivesAnEmptyTarget) {
  Scratch s;
  s.Write("zeros", std::string(std::size_t{64} << 20, '0'));
  const Result r = s.Run(Lines('2', "zeros", "out") + "\n");
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, Dialogue(5));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(s.Read("out"), "");
}

}  // namespace
}  // namespace e2e
