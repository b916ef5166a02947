/*
 * Exercises the platform streams on real files in a temporary folder for each test. ReadStream and
 * WriteStream open by a Text name and give null on failure. ReadLine, ReadByte and Eof then share
 * one read position and consumed count, while WriteLine and WriteByte fill a buffer that
 * CloseStream, CloseAllStreams or the destructor write out. Most cases repeat at every size from
 * BufferSizes, so line ends meet buffer edges at each offset. Files grown or truncated after the
 * open, a FIFO and /dev/full supply the edge cases, and run-time errors are matched by their exact
 * message.
 */
#include "platform/streams.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <fcntl.h>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/runtime_error.h"
#include "support/files.h"

namespace platform {
namespace {

using varnel::testkit::AppendFile;
using varnel::testkit::BufferSize;
using varnel::testkit::Escaped;
using varnel::testkit::Latin1;
using varnel::testkit::NameOf;
using varnel::testkit::ReadFile;
using varnel::testkit::TempDir;
using varnel::testkit::WorkingDirectory;
using varnel::testkit::WriteFile;
namespace fs = std::filesystem;

// Every buffer size from 1 to past every line below, and the default (0).
std::vector<std::size_t> BufferSizes() {
  std::vector<std::size_t> sizes;
  for (std::size_t n = 1; n <= 40; ++n) sizes.push_back(n);
  sizes.push_back(0);
  return sizes;
}

template <typename F>
void ExpectRuntimeError(F&& f, const char16_t* message) {
  // Runs f once. Returning normally fails the test and names the expected message, and a
  // RuntimeErrorException must carry exactly that message; other exceptions are not caught here.
  try {
    f();
    ADD_FAILURE() << "no run-time error; expected " << Escaped(TextView(message));
  } catch (const RuntimeErrorException& e) {
    EXPECT_EQ(e.message(), message) << Escaped(e.message());
  }
}

class StreamsTest : public ::testing::Test {
 protected:
  // A file holding `bytes`, opened for reading with `buffer` bytes of buffer.
  StreamPtr Source(std::string_view bytes, std::size_t buffer = 0, std::string_view name = "in") {
    // The file is written before the open, and the BufferSize object lives until the return, so
    // the requested size is in force for the ReadStream call.
    WriteFile(dir_.Path(name), bytes);
    BufferSize size(buffer);
    StreamPtr s = ReadStream(NameOf(dir_.Path(name)));
    // EXPECT rather than ASSERT, because an ASSERT cannot return a value from this function;
    // callers that need the stream check it again.
    EXPECT_NE(s, nullptr);
    return s;
  }
  StreamPtr Target(std::string_view name, std::size_t buffer = 0) {
    BufferSize size(buffer);
    // The null second argument gives WriteStream no open source to compare with; SameFileTest
    // passes one so that the open refuses the same file.
    StreamPtr s = WriteStream(NameOf(dir_.Path(name)), nullptr);
    EXPECT_NE(s, nullptr);
    return s;
  }

  TempDir dir_;
};

// --- ReadLine -------------------------------------------------------------

struct Line {
  std::string text;        // the line's characters as bytes
  // Counted from the start of the input, including line ends and dropped CRs, e.g. "ab\r\n" leaves
  // 4.
  std::uint64_t consumed;  // bytes consumed once it is read
};

struct LineCase {
  const char* name;
  std::string input;
  // The most characters ReadLine returns; the rest of a longer line is still consumed, so
  // "0123456789\n" with keep 3 gives "012" after 11 bytes.
  std::size_t keep;
  std::vector<Line> lines;  // every line up to Eof
};

using namespace std::string_literals;

const std::vector<LineCase>& LineCases() {
  // CRs are dropped wherever they stand and end no line: "\ra\rb\r\r\n" gives "ab" after 7, and
  // the one CR left after it still makes an empty last line at 8. A NUL ends a line as LF does,
  // and the end of the data ends an unfinished one. Dropped CRs do not count towards keep:
  // "\r\r\r\rab\rcd\n" with keep 3 gives "abc" at 10.
  static const std::vector<LineCase> cases = {
      {"LfEndsALine", "ab\ncd\n", 99, {{"ab", 3}, {"cd", 6}}},
      {"CrLfEndsALine", "ab\r\ncd\r\n", 99, {{"ab", 4}, {"cd", 8}}},
      {"CrDroppedAnywhere", "\ra\rb\r\r\n\r", 99, {{"ab", 7}, {"", 8}}},
      {"CrAloneEndsNoLine", "a\rb\rc\r", 99, {{"abc", 6}}},
      {"NulEndsALine", "a\0b\n\0"s, 99, {{"a", 2}, {"b", 4}, {"", 5}}},
      {"EmptyLines", "\n\n\r\n", 99, {{"", 1}, {"", 2}, {"", 4}}},
      {"LastLineWithoutEnd", "ab\ncd", 99, {{"ab", 3}, {"cd", 5}}},
      {"SingleByteNoEnd", "0", 99, {{"0", 1}}},
      {"BytesKeepTheirCodes", "\xEF\xBB\xBF" "0\x80\xFF\n", 99, {{"\xEF\xBB\xBF" "0\x80\xFF", 7}}},
      {"LongLineKeepsItsStart", "0123456789\n01\n", 3, {{"012", 11}, {"01", 14}}},
      {"CrsDoNotCountTowardsKeep", "\r\r\r\rab\rcd\n", 3, {{"abc", 10}}},
      {"KeepZero", "abc\n\nx", 0, {{"", 4}, {"", 5}, {"", 6}}},
      {"LineLongerThanEveryBuffer", std::string(100, '0') + "\n0\n", 3, {{"000", 101}, {"0", 103}}},
      {"LongLineWithoutEnd", std::string(77, 'x'), 3, {{"xxx", 77}}},
  };
  return cases;
}

class ReadLineTest : public StreamsTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ReadLineTest, GivesEveryLineAtEveryBufferSize) {
  const LineCase& c = GetParam();
  for (std::size_t buffer : BufferSizes()) {
    SCOPED_TRACE("buffer " + std::to_string(buffer));
    StreamPtr s = Source(c.input, buffer);
    ASSERT_NE(s, nullptr);
    for (const Line& want : c.lines) {
      ASSERT_FALSE(Eof(*s));
      EXPECT_EQ(ReadLine(*s, c.keep), Latin1(want.text));
      EXPECT_EQ(s->consumed(), want.consumed);
    }
    EXPECT_TRUE(Eof(*s));
    // At the end: the empty text, nothing consumed.
    EXPECT_EQ(ReadLine(*s, c.keep), u"");
    EXPECT_EQ(s->consumed(), c.input.size());
    EXPECT_TRUE(Eof(*s));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadLineTest, ::testing::ValuesIn(LineCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StreamsTest, ReadLineAndReadByteShareOnePosition) {
  for (std::size_t buffer : BufferSizes()) {
    SCOPED_TRACE("buffer " + std::to_string(buffer));
    // ReadLine's "b" takes the CRLF and its "d" takes the NUL, and at every buffer size the next
    // byte is still there for ReadByte.
    StreamPtr s = Source("ab\r\ncd\0e"s, buffer);
    EXPECT_EQ(ReadByte(*s), 'a');
    EXPECT_EQ(ReadLine(*s, 9), u"b");
    EXPECT_EQ(ReadByte(*s), 'c');
    EXPECT_EQ(ReadLine(*s, 9), u"d");
    EXPECT_EQ(ReadByte(*s), 'e');
    EXPECT_TRUE(Eof(*s));
  }
}

// --- ReadByte and Eof -----------------------------------------------------

TEST_F(StreamsTest, ReadByteGivesEveryValueUnsignedThenRaisesAtTheEnd) {
  std::string all;
  // All 256 byte values in order, so 0x80 to 0xFF must come back as 128 to 255, never as negative
  // chars.
  for (int v = 0; v < 256; ++v) all.push_back(static_cast<char>(v));
  for (std::size_t buffer : BufferSizes()) {
    SCOPED_TRACE("buffer " + std::to_string(buffer));
    StreamPtr s = Source(all, buffer);
    for (int v = 0; v < 256; ++v) {
      ASSERT_FALSE(Eof(*s)) << v;
      ASSERT_EQ(ReadByte(*s), v);
    }
    EXPECT_TRUE(Eof(*s));
    // Past the last byte ReadByte raises instead of giving a marker value.
    ExpectRuntimeError([&] { ReadByte(*s); }, kErrorReading);
  }
}

TEST_F(StreamsTest, EofConsumesNothing) {
  StreamPtr s = Source("xy", 1);
  // With a one-byte buffer, repeated Eof calls must leave consumed at 0 and 'x' still unread.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Eof(*s));
  EXPECT_EQ(s->consumed(), 0u);
  EXPECT_EQ(ReadByte(*s), 'x');
  EXPECT_FALSE(Eof(*s));
  EXPECT_FALSE(Eof(*s));
  EXPECT_EQ(ReadByte(*s), 'y');
  EXPECT_TRUE(Eof(*s));
}

TEST_F(StreamsTest, EmptyFileIsAtItsEndAtOnce) {
  StreamPtr s = Source("");
  // An empty file is at its end before any read: ReadLine gives the empty text and ReadByte
  // raises, as past the last byte of any file.
  EXPECT_TRUE(Eof(*s));
  EXPECT_EQ(ReadLine(*s, 3), u"");
  EXPECT_EQ(s->consumed(), 0u);
  ExpectRuntimeError([&] { ReadByte(*s); }, kErrorReading);
}

// The size taken at the open binds; the file changing afterwards moves it not.
TEST_F(StreamsTest, BytesAddedAfterTheOpenAreBeyondTheEnd) {
  StreamPtr s = Source("ab");
  // The file now holds four bytes, but the stream still ends after the two it had at the open.
  AppendFile(dir_.Path("in"), "cd");
  EXPECT_EQ(ReadByte(*s), 'a');
  EXPECT_EQ(ReadByte(*s), 'b');
  EXPECT_TRUE(Eof(*s));
}

TEST_F(StreamsTest, LineRunningPastTheSizeAtTheOpenStillEnds) {
  for (std::size_t buffer : {std::size_t{1}, std::size_t{2}, std::size_t{0}}) {
    SCOPED_TRACE("buffer " + std::to_string(buffer));
    // The size at the open is 3, and the file becomes "0\n00\r\n00\n". The first line ends at 2,
    // the second starts below the size yet is read through its CRLF to 6, and the trailing "00\n"
    // is never reached.
    StreamPtr s = Source("0\n0", buffer);
    AppendFile(dir_.Path("in"), "0\r\n00\n");
    EXPECT_EQ(ReadLine(*s, 3), u"0");
    EXPECT_FALSE(Eof(*s));
    EXPECT_EQ(ReadLine(*s, 3), u"00");
    EXPECT_EQ(s->consumed(), 6u);
    EXPECT_TRUE(Eof(*s));  // passed the size, not equal to it
  }
}

TEST_F(StreamsTest, ShrunkSourceRunsOutBeforeItsEnd) {
  for (std::size_t buffer : {std::size_t{1}, std::size_t{3}, std::size_t{0}}) {
    SCOPED_TRACE("buffer " + std::to_string(buffer));
    StreamPtr s = Source("0\n00\n0\n00\n", buffer);
    // The recorded size stays 10 while only "0\n00" remains. The second line ends with the data at
    // 4, and Eof stays false because 4 is below 10. ReadLine then gives the empty text without
    // consuming anything, and ReadByte raises.
    ASSERT_EQ(::truncate(dir_.Path("in").c_str(), 4), 0);
    EXPECT_EQ(ReadLine(*s, 3), u"0");
    EXPECT_EQ(ReadLine(*s, 3), u"00");  // the end of the data ends the line
    EXPECT_EQ(s->consumed(), 4u);
    EXPECT_FALSE(Eof(*s));
    EXPECT_EQ(ReadLine(*s, 3), u"");
    EXPECT_EQ(s->consumed(), 4u);
    ExpectRuntimeError([&] { ReadByte(*s); }, kErrorReading);
    EXPECT_FALSE(Eof(*s));
  }
}

TEST_F(StreamsTest, InputWithoutASizeEndsWhenItsDataDoes) {
  {
    // /dev/null reports no size, so its end can only come from finding no data.
    StreamPtr s = ReadStream(u"/dev/null");
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->has_size());
    EXPECT_TRUE(Eof(*s));
  }
  const fs::path fifo = dir_.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    const std::string data = "0\r\n00\nlast";
    for (char c : data) {  // byte by byte, so the reader sees short reads
      if (::write(fd, &c, 1) != 1) break;
    }
    ::close(fd);
  });
  StreamPtr s = ReadStream(NameOf(fifo));
  ASSERT_NE(s, nullptr);
  std::vector<Text> lines;
  // The expected lines need Eof to treat only the writer's close as the end, not a short read; the
  // guard stops the loop after 10 lines if the end is never seen.
  for (int guard = 0; guard < 10 && !Eof(*s); ++guard) lines.push_back(ReadLine(*s, 9));
  // A std::thread must be joined before it is destroyed, or the program terminates.
  writer.join();
  EXPECT_EQ(lines, (std::vector<Text>{u"0", u"00", u"last"}));
  EXPECT_TRUE(Eof(*s));
}

// --- WriteLine and WriteByte ----------------------------------------------

TEST_F(StreamsTest, WriteLineAndWriteByteBytesAtEveryBufferSize) {
  const Text long_line(50, u'x');
  const std::string want = "0\r\n" "00\r\n" "\r\n" "A\xFF\r\n" "\n" "A" "\xFF" "\0"s "\r" +
                           std::string(50, 'x') + "\r\n";
  for (std::size_t buffer : BufferSizes()) {
    SCOPED_TRACE("buffer " + std::to_string(buffer));
    StreamPtr s = Target("out", buffer);
    WriteLine(*s, u"0");
    WriteLine(*s, u"00");
    WriteLine(*s, u"");
    WriteLine(*s, u"\u0141\u00FF");  // the low 8 bits of each character
    WriteByte(*s, 0x0A);             // untranslated
    WriteByte(*s, 0x141);
    WriteByte(*s, -1);
    WriteByte(*s, 0);
    WriteByte(*s, 0x0D);
    WriteLine(*s, long_line);  // longer than the small buffers
    EXPECT_TRUE(CloseStream(*s));
    EXPECT_EQ(ReadFile(dir_.Path("out")), want) << Escaped(ReadFile(dir_.Path("out")));
  }
}

TEST_F(StreamsTest, CloseTwiceWritesOnceAndSucceeds) {
  StreamPtr out = Target("out", 64);
  WriteLine(*out, u"00");
  EXPECT_TRUE(CloseStream(*out));
  // A second close returns true and writes nothing more, for a written stream and for a read one
  // alike.
  EXPECT_TRUE(CloseStream(*out));
  EXPECT_EQ(ReadFile(dir_.Path("out")), "00\r\n");
  StreamPtr in = Source("x");
  EXPECT_TRUE(CloseStream(*in));
  EXPECT_TRUE(CloseStream(*in));
  out.reset();  // the destructor's close after an explicit one
  EXPECT_EQ(ReadFile(dir_.Path("out")), "00\r\n");
}

TEST_F(StreamsTest, CloseAllStreamsWritesOutWhatIsOpen) {
  StreamPtr out = Target("out", 64);
  WriteLine(*out, u"0");
  WriteByte(*out, 'z');
  // Writes out the open stream's buffered "0\r\nz"; the later CloseStream still returns true and
  // adds nothing.
  CloseAllStreams();
  EXPECT_EQ(ReadFile(dir_.Path("out")), "0\r\nz");
  EXPECT_TRUE(CloseStream(*out));
}

// --- Opening --------------------------------------------------------------

TEST_F(StreamsTest, WriteStreamCreatesOrEmpties) {
  WriteFile(dir_.Path("old"), "something long");
  StreamPtr s = Target("old");
  EXPECT_EQ(ReadFile(dir_.Path("old")), "");  // emptied by the open itself
  WriteByte(*s, 'n');
  EXPECT_TRUE(CloseStream(*s));
  EXPECT_EQ(ReadFile(dir_.Path("old")), "n");
  StreamPtr fresh = Target("new");
  // The file exists from the open on, before any byte is written or the stream closed.
  EXPECT_TRUE(fs::exists(dir_.Path("new")));
}

TEST_F(StreamsTest, BackslashesCountAsSlashes) {
  fs::create_directories(dir_.Path("a/b"));
  WriteFile(dir_.Path("a/b/f"), "in");
  Text name = NameOf(dir_.Path("a/b/f"));
  // Every slash becomes a backslash, and the open must still reach a/b/f, for reading as for
  // writing.
  std::replace(name.begin(), name.end(), u'/', u'\\');
  StreamPtr in = ReadStream(name);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(ReadByte(*in), 'i');

  Text out = NameOf(dir_.Path("a/b/g"));
  std::replace(out.begin(), out.end(), u'/', u'\\');
  StreamPtr w = WriteStream(out, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(fs::exists(dir_.Path("a/b/g")));
}

TEST_F(StreamsTest, RelativeNamesAreTakenFromTheWorkingDirectory) {
  fs::create_directories(dir_.Path("sub"));
  WriteFile(dir_.Path("sub/f"), "r");
  // Relative names below resolve against the temporary folder, with either separator.
  WorkingDirectory cwd(dir_.path());
  StreamPtr in = ReadStream(u"sub\\f");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(ReadByte(*in), 'r');
  StreamPtr out = WriteStream(u"sub/g", nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(fs::exists(dir_.Path("sub/g")));
}

TEST_F(StreamsTest, NonAsciiNamesReachTheSystemAsUtf8) {
  // e acute, the euro sign, and a character outside 16 bits (a surrogate pair).
  const std::string utf8 = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 x";
  WriteFile(dir_.Path(utf8), "u");
  const Text name = NameOf(dir_.Path(utf8));
  // NameOf gives the name in UTF-16, with U+1F600 as the pair D83D DE00; the open must turn it
  // back into the same UTF-8 bytes to find the file.
  ASSERT_NE(name.find(u"\u00E9\u20AC\xD83D\xDE00 x"), Text::npos);
  StreamPtr in = ReadStream(name);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(ReadByte(*in), 'u');
}

TEST_F(StreamsTest, OpensThatYieldNoStream) {
  fs::create_directories(dir_.Path("folder"));
  // An empty name, a folder, a missing file and a name inside a missing folder each give null, for
  // reading and for writing.
  EXPECT_EQ(ReadStream(u""), nullptr);
  EXPECT_EQ(WriteStream(u"", nullptr), nullptr);
  EXPECT_EQ(ReadStream(NameOf(dir_.Path("folder"))), nullptr);
  EXPECT_EQ(ReadStream(NameOf(dir_.Path("missing"))), nullptr);
  EXPECT_EQ(WriteStream(NameOf(dir_.Path("folder")), nullptr), nullptr);
  EXPECT_EQ(WriteStream(NameOf(dir_.Path("nofolder/f")), nullptr), nullptr);
  EXPECT_FALSE(fs::exists(dir_.Path("nofolder")));
  // A zero character cannot reach the system's open; it must not cut the
  // name short and open another file.
  WriteFile(dir_.Path("cut"), "c");
  EXPECT_EQ(ReadStream(NameOf(dir_.Path("cut")) + u'\0' + u"x"), nullptr);
  EXPECT_EQ(WriteStream(NameOf(dir_.Path("cut")) + u'\0' + u"x", nullptr), nullptr);
  // Still "c": a write open of the cut name would have emptied this file.
  EXPECT_EQ(ReadFile(dir_.Path("cut")), "c");
}

struct SameFileCase {
  const char* name;
  // The spelling of the output name, given the folder; may create links.
  std::function<Text(const fs::path& dir)> spelling;
};

class SameFileTest : public StreamsTest, public ::testing::WithParamInterface<SameFileCase> {};

TEST_P(SameFileTest, WriteStreamRefusesTheOpenSourceAndLeavesIt) {
  const std::string content = "0\r\n00\r\n";
  WriteFile(dir_.Path("src"), content);
  StreamPtr in = ReadStream(NameOf(dir_.Path("src")));
  ASSERT_NE(in, nullptr);
  // Set after the source is open, so the relative spellings name src inside the temporary folder.
  WorkingDirectory cwd(dir_.path());
  const Text name = GetParam().spelling(dir_.path());
  // Given the open source, WriteStream returns null when the name reaches the same file. Because a
  // write open empties its file, the content check shows the refusal came first.
  EXPECT_EQ(WriteStream(name, in.get()), nullptr) << Escaped(name);
  EXPECT_EQ(ReadFile(dir_.Path("src")), content);
  EXPECT_EQ(ReadLine(*in, 3), u"0");
  EXPECT_EQ(ReadLine(*in, 3), u"00");
  EXPECT_TRUE(Eof(*in));
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, SameFileTest,
    ::testing::Values(
        SameFileCase{"SameName", [](const fs::path& d) { return NameOf(d / "src"); }},
        SameFileCase{"Relative", [](const fs::path&) { return Text(u"src"); }},
        SameFileCase{"DotSlash", [](const fs::path&) { return Text(u"./src"); }},
        SameFileCase{"DotBackslash", [](const fs::path&) { return Text(u".\\src"); }},
        SameFileCase{"ThroughParent",
                     [](const fs::path& d) {
                       fs::create_directories(d / "sub");
                       return Text(u"sub/../src");
                     }},
        SameFileCase{"HardLink",
                     [](const fs::path& d) {
                       // The hard link shares no spelling with src, so the match has to come from
                       // the file, not from its name.
                       fs::create_hard_link(d / "src", d / "hard");
                       return Text(u"hard");
                     }},
        SameFileCase{"SymbolicLink",
                     [](const fs::path& d) {
                       fs::create_symlink(d / "src", d / "soft");
                       return Text(u"soft");
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StreamsTest, WriteStreamOpensAnotherFileWhileASourceIsOpen) {
  WriteFile(dir_.Path("src"), "s");
  // Same bytes under another name: the open goes ahead and empties copy, so equal content does not
  // make the same file.
  WriteFile(dir_.Path("copy"), "s");  // same bytes, another file
  StreamPtr in = ReadStream(NameOf(dir_.Path("src")));
  StreamPtr out = WriteStream(NameOf(dir_.Path("copy")), in.get());
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(ReadFile(dir_.Path("copy")), "");
  EXPECT_EQ(ReadFile(dir_.Path("src")), "s");
}

// --- Write failures -------------------------------------------------------

class DevFullTest : public StreamsTest {
 protected:
  void SetUp() override {
    // Writes to /dev/full fail for lack of space, which gives a target that refuses every byte
    // written out.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  }
  StreamPtr Full(std::size_t buffer) {
    BufferSize size(buffer);
    StreamPtr s = WriteStream(u"/dev/full", nullptr);
    EXPECT_NE(s, nullptr);
    return s;
  }
};

TEST_F(DevFullTest, CloseReportsTheFailureOfWritingOut) {
  StreamPtr s = Full(0);
  WriteLine(*s, u"00");  // buffered: no error yet
  WriteByte(*s, 1);
  // The default buffer held all 5 bytes, so the close is the first write out and reports its
  // failure by returning false.
  EXPECT_FALSE(CloseStream(*s));
  EXPECT_TRUE(CloseStream(*s));  // already closed: nothing left to fail
}

TEST_F(DevFullTest, WriteByteRaisesWhenTheFullBufferIsWrittenOut) {
  StreamPtr s = Full(16);
  // Sixteen bytes fill the 16-byte buffer without writing anything out; the seventeenth forces the
  // write out, which fails.
  for (int i = 0; i < 16; ++i) WriteByte(*s, i);
  ExpectRuntimeError([&] { WriteByte(*s, 16); }, kErrorWriting);
  EXPECT_FALSE(CloseStream(*s));
}

TEST_F(DevFullTest, WriteLineRaisesWhenTheBufferIsWrittenOut) {
  for (std::size_t buffer : {std::size_t{1}, std::size_t{3}, std::size_t{16}}) {
    SCOPED_TRACE("buffer " + std::to_string(buffer));
    StreamPtr s = Full(buffer);
    ExpectRuntimeError(
        [&] {
          // Each line is 4 bytes with its CRLF, so 20 lines make 80, more than any of these
          // buffers; the failure must come as a raise from WriteLine, not only at the close.
          for (int i = 0; i < 20; ++i) WriteLine(*s, u"00");
        },
        kErrorWriting);
    EXPECT_FALSE(CloseStream(*s));
  }
}

TEST_F(DevFullTest, EmptyTargetClosesWithoutFailure) {
  // Nothing was written, so the close has nothing to write out and succeeds even on /dev/full.
  StreamPtr s = Full(0);
  EXPECT_TRUE(CloseStream(*s));
}

}  // namespace
}  // namespace platform
