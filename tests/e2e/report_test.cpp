// The report of an unhandled run-time error and its "~>" command prompt:
// which command lines end the program, which ask again, what the help and
// the unavailable commands print, and how the end of input ends it.
#include <gtest/gtest.h>

#include <string>

#include "e2e/harness.h"

namespace e2e {
namespace {

using namespace std::string_literals;

const std::string kAtFilein = std::string(kBanner) + std::string(kMenu) + std::string(kFilein);
const std::string kMissing = "Failed to open a ReadStream to file missing";
const std::string kPrompt = "~>\r\n";
const std::string kHelp =
    "Commands:\r\n"
    "  h  show this help\r\n"
    "  q  end the program\r\n";
const std::string kNotAvailable = "That command is not available in this program.\r\n";

struct Case {
  std::string commands;  // standard input once the report has begun
  std::string after;     // standard error after the report's first prompt
  int status;
};

// A missing input file leads to the report with standard input still open.
void Check(const Case& c) {
  SCOPED_TRACE(testing::PrintToString(c.commands));
  Scratch s;
  const Result r = s.Run("1\nmissing\n" + c.commands);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, kAtFilein);  // nothing more on standard output
  EXPECT_EQ(r.err, Report(kMissing) + c.after);
  EXPECT_EQ(r.status, c.status);
}

TEST(Report, LinesBeginningWithQEndWithStatus0) {
  const Case cases[] = {
      {"q\n", "", 0},
      {"Q\n", "", 0},
      {"quit\n", "", 0},
      {"Quit\r\n", "", 0},
      {"q \n", "", 0},
      {"q\0"s, "", 0},
      {"\rq\n", "", 0},  // the carriage return is dropped before the test
      {"q", "", 0},      // the last line, without its end
      {"Q", "", 0},
      {"q\nh\n", "", 0},  // nothing after it is read
  };
  for (const Case& c : cases) Check(c);
}

TEST(Report, OtherLinesBringThePromptAgain) {
  const Case cases[] = {
      {"\nq\n", kPrompt, 0},
      {"\r\nq\n", kPrompt, 0},
      {"\0q\n"s, kPrompt, 0},
      {" q\nq\n", kPrompt, 0},
      {"\tq\nQ\n", kPrompt, 0},
      {"x\nq\n", kPrompt, 0},
      {"1\nq\n", kPrompt, 0},
      {"~>\nq\n", kPrompt, 0},
      {"\xC3\xBC\nq\n", kPrompt, 0},
      {"\xC3\x91\nq\n", kPrompt, 0},  // a capital letter outside ASCII is not Q
      {"\n\n\nq\n", kPrompt + kPrompt + kPrompt, 0},
  };
  for (const Case& c : cases) Check(c);
}

TEST(Report, HelpThenThePromptAgain) {
  const Case cases[] = {
      {"h\nq\n", kHelp + kPrompt, 0},
      {"H\nq\n", kHelp + kPrompt, 0},
      {"help\r\nQ\n", kHelp + kPrompt, 0},
      {"h\nh\nq\n", kHelp + kPrompt + kHelp + kPrompt, 0},
  };
  for (const Case& c : cases) Check(c);
}

TEST(Report, UnavailableCommandsSayOneLineThenThePromptAgain) {
  for (const char* letter : {"t", "d", "r", "s", "e", "l", "T", "D", "R", "S", "E", "L"}) {
    Check({letter + "\nq\n"s, kNotAvailable + kPrompt, 0});
  }
  Check({"trace on\nexit\nlist\nq\n", kNotAvailable + kPrompt + kNotAvailable + kPrompt +
                                          kNotAvailable + kPrompt, 0});
}

// An error that nobody acknowledged is no success: the end of standard
// input in the report ends the program with status 1, at once.
TEST(Report, EndOfInputEndsWithStatus1) {
  const Case cases[] = {
      {"", "", 1},
      {"\n", kPrompt, 1},
      {"x\n", kPrompt, 1},
      {"\n\n\n\n\n", kPrompt + kPrompt + kPrompt + kPrompt + kPrompt, 1},
      {" q", "", 1},
      {"x", "", 1},
      {"\r", "", 1},
      {"\xC3", "", 1},  // inside a two-byte sequence
      {"h\n", kHelp + kPrompt, 1},
      {"h", kHelp, 1},  // the last line counts, then nothing is left to read
      {"t", kNotAvailable, 1},
  };
  for (const Case& c : cases) Check(c);
}

// The same report follows every kind of error, with its own message.
TEST(Report, EachErrorHasItsMessage) {
  struct Way {
    std::string input;
    std::string message;
  };
  const Way ways[] = {
      {"1\nsrc\nnodir/dst\n", "Failed to open a WriteStream to file nodir/dst"},
      {"2\nsrc\n/dev/full\n", "Error writing to stream"},
      {"1\n\n", "Failed to open a ReadStream to file "},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(testing::PrintToString(w.input));
    Scratch s;
    s.Write("src", Encode("x"));
    const Result r = s.Run(w.input + "h\nq\n");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.err, Report(w.message) + kHelp + kPrompt);
    EXPECT_EQ(r.status, 0);
  }
}

}  // namespace
}  // namespace e2e
