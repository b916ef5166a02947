// The console front end seen from outside: every byte the program writes to
// standard output and standard error, its exit status, and the files it
// leaves, for the menu, the two file prompts, the end prompt and the ways a
// run fails.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {
namespace {

using namespace std::string_literals;
using Files = std::vector<std::string>;

const std::string kHead = std::string(kBanner) + std::string(kMenu);
const std::string kAtFilein = kHead + std::string(kFilein);
const std::string kAtFileout = kAtFilein + std::string(kFileout);
const std::string kWhole = kAtFileout + std::string(kEnd);

const std::string kReading = "Error reading from stream";
const std::string kWriting = "Error writing to stream";
std::string ReadFailed(std::string_view name) {
  return "Failed to open a ReadStream to file " + std::string(name);
}
std::string WriteFailed(std::string_view name) {
  return "Failed to open a WriteStream to file " + std::string(name);
}

// Every entry under the scratch folder except the program, folders with a
// trailing slash, sorted.
Files Listing(const Scratch& s) {
  Files names;
  for (const auto& e : fs::recursive_directory_iterator(s.dir())) {
    if (e.path() == s.exe()) continue;
    std::string name = e.path().lexically_relative(s.dir()).generic_string();
    if (e.is_directory() && !e.is_symlink()) name += '/';
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A source of both modes: mode 1 reads bytes, mode 2 their Varnel text.
const std::string kBytes = "Va\0\xff\r\n"s;
std::string SourceOf(char mode) { return mode == '1' ? kBytes : Encode(kBytes); }
std::string TargetOf(char mode) { return mode == '1' ? Encode(kBytes) : kBytes; }

TEST(Frontend, WholeStandardOutputOfARunInEitherMode) {
  for (const char mode : {'1', '2'}) {
    SCOPED_TRACE(mode);
    Scratch s;
    s.Write("src", SourceOf(mode));
    // All answers at once: each prompt takes exactly its own line.
    const Result r = s.Run(std::string(1, mode) + "\nsrc\ndst\n\n");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, kWhole);
    // The banner's line end is the only one on standard output.
    EXPECT_EQ(r.out.find("\r\n"), kBanner.size() - 2);
    EXPECT_EQ(r.out.find('\n', kBanner.size()), std::string::npos);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.Read("dst"), TargetOf(mode));
    EXPECT_EQ(Listing(s), (Files{"dst", "src"}));
  }
}

TEST(Frontend, PromptsAreOnStandardOutputBeforeTheProgramWaits) {
  Scratch s;
  s.Write("src", kBytes);
  RunOptions o;
  std::string target_at_end = "(not looked at)";
  // Each answer is sent only once its prompt has arrived, so a prompt left
  // in a buffer would stall the run until the time limit.
  o.later = {
      {std::string(kMenu), nullptr, "1\n"},
      {std::string(kFilein), nullptr, "src\n"},
      {std::string(kFileout), nullptr, "dst\n"},
      {std::string(kEnd), [&] { target_at_end = s.Read("dst"); }, "\n"},
  };
  o.timeout_seconds = 30;
  const Result r = s.Run("", o);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, kWhole);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  // At "Press Enter to End" the target is already closed and complete.
  EXPECT_EQ(target_at_end, Encode(kBytes));
}

TEST(Frontend, MenuAnswersThatSelectAMode) {
  struct Case {
    std::string answer;  // the whole menu line, its end included
    char mode;
  };
  const Case cases[] = {
      {"1\n", '1'},
      {"1\r\n", '1'},
      {"\r1\r\n", '1'},
      {"\r\r1\r\r\r\n", '1'},
      {"1\0"s, '1'},
      {"1\r\0"s, '1'},
      {"2\n", '2'},
      {"2\r\n", '2'},
      {"\r2\r\n", '2'},
      {"2\0"s, '2'},
      // No check of the UTF-8 form: overlong sequences decode to "1", "2",
      // a carriage return, a line feed and a zero.
      {"\xC0\xB1\n", '1'},
      {"\xF0\x80\x80\xB1\n", '1'},
      {"\xE0\x80\xB2\n", '2'},
      {"\xC0\x8D" "1\n", '1'},
      {"1\xC0\x8A", '1'},
      {"2\xE0\x80\x80", '2'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.answer));
    Scratch s;
    s.Write("src", SourceOf(c.mode));
    const Result r = s.Run(c.answer + "src\ndst\n\n");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, kWhole);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.Read("dst"), TargetOf(c.mode));
  }
}

TEST(Frontend, EveryOtherMenuAnswerEndsAtOnceWithStatus0) {
  const std::string answers[] = {
      " 1\n", "1 \n", "01\n", "1.\n", "12\n", "3\n", "one\n", "\n", "\r\n", "\0"s,
      "0\n", "11\n", "21\n", "2 \r\n", "\t2\n", "+1\n", "q\n", "1\r2\n",
      "\xEF\xBC\x91\n",  // a fullwidth digit one
      "1\xC2\n\n",       // the line feed is a following byte: the answer is "1\u008A"
      "\xC2\n1\n",       // the same in front of the digit
  };
  for (const std::string& answer : answers) {
    SCOPED_TRACE(testing::PrintToString(answer));
    Scratch s;
    s.Write("src", kBytes);
    const Result r = s.Run(answer + "src\ndst\n\n");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, kHead);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Listing(s), Files{"src"});
  }
}

// The zero byte that ends the menu answer leaves what follows for the next
// prompt; the failed open's message shows which name that prompt read.
TEST(Frontend, ZeroByteEndsTheMenuAnswerAndTheRestGoesToFilein) {
  for (const std::string& menu : {"1"s, "2"s}) {
    SCOPED_TRACE(menu);
    Scratch s;
    const Result r = s.Run(menu + "\0abc\nq\n"s);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, kAtFilein);
    EXPECT_EQ(r.err, Report(ReadFailed("abc")));
    EXPECT_EQ(r.status, 0);
  }
}

TEST(Frontend, ZeroBytesEndEveryLine) {
  Scratch s;
  s.Write("src", kBytes);
  const Result r = s.Run("1\0src\0dst\0\0"s);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, kWhole);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(s.Read("dst"), Encode(kBytes));
}

// Standard input that ends before a line end, at each prompt in turn; the
// report then finds no command either and ends with status 1.
TEST(Frontend, EndOfInputAtEachPrompt) {
  struct Case {
    std::string input;
    const std::string* out;
    Files files;         // what is left in the folder; "src" is the source
    std::string target;  // the bytes of "dst" when it exists
  };
  const Case cases[] = {
      {"", &kHead, {"src"}, ""},
      {"1", &kHead, {"src"}, ""},
      {"2", &kHead, {"src"}, ""},
      {"\r", &kHead, {"src"}, ""},
      {"1\r", &kHead, {"src"}, ""},
      {"\xC3", &kHead, {"src"}, ""},  // inside a two-byte sequence
      {"1\n", &kAtFilein, {"src"}, ""},
      {"1\nsrc", &kAtFilein, {"src"}, ""},
      {"1\n\xE2\x82", &kAtFilein, {"src"}, ""},
      {"1\nsrc\n", &kAtFileout, {"src"}, ""},
      {"1\nsrc\ndst", &kAtFileout, {"src"}, ""},
      {"1\nsrc\ndst\r", &kAtFileout, {"src"}, ""},
      {"1\nsrc\ndst\n", &kWhole, {"dst", "src"}, Encode(kBytes)},
      {"1\nsrc\ndst\nq", &kWhole, {"dst", "src"}, Encode(kBytes)},
      {"2\nsrc\ndst\n", &kWhole, {"dst", "src"}, "\x01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    Scratch s;
    s.Write("src", c.input[0] == '2' ? Encode("\x01") : kBytes);
    const Result r = s.Run(c.input);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, *c.out);
    EXPECT_EQ(r.err, Report(kReading));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Listing(s), c.files);
    if (s.Exists("dst")) {
      EXPECT_EQ(s.Read("dst"), c.target);
    }
  }
}

TEST(Frontend, InputOpenFailures) {
  struct Case {
    std::string input;  // after the menu answer; "q" follows
    std::string message;
    Files files;
  };
  const Case cases[] = {
      {"nope.bin\n", ReadFailed("nope.bin"), {"src", "sub/"}},
      {"\n", ReadFailed(""), {"src", "sub/"}},
      {"\r\n", ReadFailed(""), {"src", "sub/"}},
      {" \n", ReadFailed(" "), {"src", "sub/"}},
      {" src\n", ReadFailed(" src"), {"src", "sub/"}},
      {"src \n", ReadFailed("src "), {"src", "sub/"}},
      {"sub\n", ReadFailed("sub"), {"src", "sub/"}},  // a folder
      {"sub\\nope.bin\n", ReadFailed("sub\\nope.bin"), {"src", "sub/"}},
      {"nodir\\src\n", ReadFailed("nodir\\src"), {"src", "sub/"}},
      {"\xC3\xBC\xE2\x82\xAC.bin\n", ReadFailed("\xC3\xBC\xE2\x82\xAC.bin"), {"src", "sub/"}},
  };
  for (const char mode : {'1', '2'}) {
    for (const Case& c : cases) {
      // Windows drops a blank at a name's end (see windows_test.cpp).
      if (UnderWindowsBuild() && c.input == "src \n") continue;
      SCOPED_TRACE(mode + testing::PrintToString(c.input));
      Scratch s;
      s.Write("src", SourceOf(mode));
      fs::create_directory(s.Path("sub"));
      // The name meant for "Fileout:>" goes to the report, which asks again.
      const Result r = s.Run(std::string(1, mode) + "\n" + c.input + "out\nq\n");
      ASSERT_FALSE(r.timed_out);
      EXPECT_EQ(r.out, kAtFilein);
      EXPECT_EQ(r.err, Report(c.message) + "~>\r\n");
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(Listing(s), c.files);
    }
  }
}

TEST(Frontend, OutputOpenFailures) {
  struct Case {
    std::string name;  // typed at "Fileout:>"
    Files files;
  };
  const Case cases[] = {
      {"nodir/dst", {"src", "sub/"}},
      {"nodir\\dst", {"src", "sub/"}},
      {"sub/nodir/dst", {"src", "sub/"}},
      {"", {"src", "sub/"}},
      {"sub", {"src", "sub/"}},  // a folder
      {"sub\\", {"src", "sub/"}},
      {"src/dst", {"src", "sub/"}},  // a file taken as a folder
  };
  for (const char mode : {'1', '2'}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(mode + testing::PrintToString(c.name));
      Scratch s;
      s.Write("src", SourceOf(mode));
      fs::create_directory(s.Path("sub"));
      const Result r = s.Run(std::string(1, mode) + "\nsrc\n" + c.name + "\nq\n");
      ASSERT_FALSE(r.timed_out);
      EXPECT_EQ(r.out, kAtFileout);
      EXPECT_EQ(r.err, Report(WriteFailed(c.name)));
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(Listing(s), c.files);
      EXPECT_EQ(s.Read("src"), SourceOf(mode));
    }
  }
}

// Access rights do not hold for the superuser, so these run only without it.
TEST(Frontend, OpenFailuresForLackOfAccess) {
  if (::geteuid() == 0) GTEST_SKIP() << "access rights do not bind the superuser";
  Scratch s;
  s.Write("src", kBytes);
  s.Write("secret", kBytes);
  fs::create_directory(s.Path("locked"));
  fs::permissions(s.Path("secret"), fs::perms::none);
  fs::permissions(s.Path("locked"), fs::perms::owner_read | fs::perms::owner_exec);

  Result r = s.Run("1\nsecret\nq\n");
  EXPECT_EQ(r.out, kAtFilein);
  EXPECT_EQ(r.err, Report(ReadFailed("secret")));
  EXPECT_EQ(r.status, 0);

  r = s.Run("1\nsrc\nlocked/dst\nq\n");
  EXPECT_EQ(r.out, kAtFileout);
  EXPECT_EQ(r.err, Report(WriteFailed("locked/dst")));
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(s.Exists("locked/dst"));
}

// Emptying the output would destroy the source that is open for reading,
// so every spelling of the same file is a failed output open.
TEST(Frontend, SameFileAtBothPromptsIsRefusedAndTheSourceKept) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"src", "src"},
      {"src", "./src"},
      {"src", ".\\src"},
      {"src", "sub/../src"},
      {"src", "sub\\..\\src"},
      {"src", "hard"},
      {"src", "soft"},
      {"soft", "src"},
      {"hard", "soft"},
      {"sub\\..\\src", "src"},
      {"src", "<abs>/src"},
      {"src", "<abs\\>\\src"},
  };
  for (const char mode : {'1', '2'}) {
    for (const Case& c : cases) {
      Scratch s;
      auto spell = [&](std::string name) {
        std::string dir = s.dir().string();
        if (name.rfind("<abs>", 0) == 0) return dir + name.substr(5);
        if (name.rfind("<abs\\>", 0) == 0) {
          std::replace(dir.begin(), dir.end(), '/', '\\');
          return dir + name.substr(6);
        }
        return name;
      };
      const std::string out = spell(c.out);
      SCOPED_TRACE(mode + (" " + c.in + " -> " + out));
      s.Write("src", SourceOf(mode));
      fs::create_directory(s.Path("sub"));
      fs::create_hard_link(s.Path("src"), s.Path("hard"));
      fs::create_symlink("src", s.Path("soft"));
      const Result r = s.Run(std::string(1, mode) + "\n" + c.in + "\n" + out + "\nq\n");
      ASSERT_FALSE(r.timed_out);
      EXPECT_EQ(r.out, kAtFileout);
      EXPECT_EQ(r.err, Report(WriteFailed(out)));
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(s.Read("src"), SourceOf(mode));
      EXPECT_EQ(Listing(s), (Files{"hard", "soft", "src", "sub/"}));
    }
  }
}

// A file with the same bytes, or one that merely shares the name's last
// part, is another file and may be written.
TEST(Frontend, AnotherFileOfTheSameContentIsNotTheSameFile) {
  Scratch s;
  s.Write("src", kBytes);
  fs::create_directory(s.Path("sub"));
  s.Write("sub/src", kBytes);
  const Result r = s.Run("1\nsrc\nsub/src\n\n");
  EXPECT_EQ(r.out, kWhole);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(s.Read("src"), kBytes);
  EXPECT_EQ(s.Read("sub/src"), Encode(kBytes));
}

TEST(Frontend, ExistingOutputIsEmptiedByItsOpen) {
  struct Case {
    char mode;
    std::string source;
    std::string old_target;
    std::string target;
  };
  const std::string old_long(100000, 'x');
  const Case cases[] = {
      {'1', "", "old contents\r\n", ""},
      {'2', "", "old contents\r\n", ""},
      {'1', "A", old_long, Encode("A")},
      {'2', Encode("AB"), old_long, "AB"},
      // Lines that spell no bit still open, and so empty, the target.
      {'2', "1\r\n01\r\n", Encode("old"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + testing::PrintToString(c.source));
    Scratch s;
    s.Write("src", c.source);
    s.Write("dst", c.old_target);
    const Result r = s.Run(std::string(1, c.mode) + "\nsrc\ndst\n\n");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, kWhole);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.Read("dst"), c.target);
  }
}

TEST(Frontend, EmptySourceGivesAnEmptyTargetAndTheEndPromptAtOnce) {
  for (const char mode : {'1', '2'}) {
    SCOPED_TRACE(mode);
    Scratch s;
    s.Write("src", "");
    RunOptions o;
    bool empty_at_end = false;
    o.later = {{std::string(kEnd), [&] { empty_at_end = s.Exists("dst") && s.Read("dst").empty(); },
                "\n"}};
    const Result r = s.Run(std::string(1, mode) + "\nsrc\ndst\n", o);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, kWhole);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(empty_at_end);
    EXPECT_EQ(fs::file_size(s.Path("dst")), 0u);
    EXPECT_EQ(Listing(s), (Files{"dst", "src"}));
  }
}

// Whatever the reply at "Press Enter to End", it is thrown away: no second
// conversion starts and the lines after it are never read.
TEST(Frontend, AnyReplyAtTheEndPromptEndsWithStatus0) {
  const std::string replies[] = {
      "\n", "\r\n", "\0"s, "1\n", "2\n", "q\n", "Q\n", "h\n", "anything at all\n",
      "\xC3\xBC\xE2\x82\xAC\n", "\xC2\n\n",
  };
  for (const std::string& reply : replies) {
    SCOPED_TRACE(testing::PrintToString(reply));
    Scratch s;
    s.Write("src", kBytes);
    const Result r = s.Run("1\nsrc\ndst\n" + reply + "1\nsrc\nagain\n\n");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, kWhole);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Listing(s), (Files{"dst", "src"}));
  }
}

TEST(Frontend, RelativeNamesResolveAgainstTheProgramsFolder) {
  Scratch s;
  s.Write("src", kBytes);
  fs::create_directories(s.Path("sub/elsewhere"));
  s.Write("sub/v.txt", Encode("sub"));
  // Decoys in the folder the program is started from.
  s.Write("sub/elsewhere/src", "decoy");
  s.Write("sub/elsewhere/only-here", "decoy");
  RunOptions o;
  o.cwd = s.Path("sub/elsewhere");

  Result r = s.Run("1\nsrc\ndst\n\n", o);
  EXPECT_EQ(r.out, kWhole);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(s.Read("dst"), Encode(kBytes));

  r = s.Run("2\nsub\\v.txt\nsub/w.bin\n\n", o);
  EXPECT_EQ(r.out, kWhole);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(s.Read("sub/w.bin"), "sub");

  r = s.Run("1\nonly-here\nq\n", o);
  EXPECT_EQ(r.out, kAtFilein);
  EXPECT_EQ(r.err, Report(ReadFailed("only-here")));

  o.cwd = "/";
  r = s.Run("1\nsrc\nfrom-root\n\n", o);
  EXPECT_EQ(r.out, kWhole);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(s.Read("from-root"), Encode(kBytes));

  EXPECT_EQ(Listing(s), (Files{"dst", "from-root", "src", "sub/", "sub/elsewhere/",
                               "sub/elsewhere/only-here", "sub/elsewhere/src", "sub/v.txt",
                               "sub/w.bin"}));
}

TEST(Frontend, NamesAreOpenedAsTyped) {
  struct Case {
    std::string source;  // its name on disk
    std::string typed;   // both name lines, ends included
    std::string target;  // its name on disk
  };
  const Case cases[] = {
      {" src", " src\ndst \n", "dst "},
      {"a b", "a b\n d s t \n", " d s t "},
      {"a/b.txt", "a\\b.txt\na\\c.txt\n", "a/c.txt"},
      {"a/b.txt", "a/b.txt\r\na\\\\c.txt\r\n", "a/c.txt"},  // "//" is one separator
      {"sub/x", "sub\\.\\x\n.\\sub\\y\n", "sub/y"},
      {"src", "s\rrc\r\nd\rst\r\r\n", "dst"},
      {"src", "\xC1\xB3rc\n\xC1\xA4st\n", "dst"},  // overlong letters
      {"\xC3\xBC\xE2\x82\xAC.bin", "\xC3\xBC\xE2\x82\xAC.bin\n\xC3\xB1\xF0\x9F\x98\x80.txt\n",
       "\xC3\xB1\xF0\x9F\x98\x80.txt"},
      // The line feed taken as a following byte is the character U+008A.
      {"x\xC2\x8Ax", "x\xC2\nx\nd\xC2\x8At\n", "d\xC2\x8At"},
  };
  for (const Case& c : cases) {
    // Windows drops a blank at a name's end (see windows_test.cpp).
    if (UnderWindowsBuild() && c.typed.find(" \n") != std::string::npos) continue;
    SCOPED_TRACE(testing::PrintToString(c.typed));
    Scratch s;
    fs::create_directories(s.Path("a"));
    fs::create_directories(s.Path("sub"));
    s.Write(c.source, kBytes);
    // A file whose name holds the backslash itself must not be the one used.
    s.Write("a\\b.txt", "decoy");
    const Result r = s.Run("1\n" + c.typed + "\n");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, kWhole);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    ASSERT_TRUE(s.Exists(c.target));
    EXPECT_EQ(s.Read(c.target), Encode(kBytes));
    EXPECT_EQ(s.Read("a\\b.txt"), "decoy");
    EXPECT_FALSE(s.Exists("a\\c.txt"));
  }
}

TEST(Frontend, AbsoluteNamesWithSlashesOrBackslashes) {
  Scratch s;
  s.Write("src", kBytes);
  std::string back = s.dir().string();
  std::replace(back.begin(), back.end(), '/', '\\');
  const Result r = s.Run("1\n" + back + "\\src\n" + s.dir().string() + "/dst\n\n");
  EXPECT_EQ(r.out, kWhole);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(s.Read("dst"), Encode(kBytes));
}

// /dev/full takes the open but refuses every byte: the refusal surfaces when
// the buffer is written out, at the close for a small target.
TEST(Frontend, TargetThatRefusesItsBytes) {
  struct Case {
    char mode;
    std::string source;
    std::string name;
  };
  const Case cases[] = {
      {'1', "A", "/dev/full"},
      {'2', Encode("AB"), "/dev/full"},
      {'1', "A", "\\dev\\full"},
      {'1', RandomBytes(200000, 7), "/dev/full"},  // more than one buffer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + c.name + " " + std::to_string(c.source.size()));
    Scratch s;
    s.Write("src", c.source);
    const Result r = s.Run(std::string(1, c.mode) + "\nsrc\n" + c.name + "\n\nq\n");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, kAtFileout);
    // The empty line meant for "Press Enter to End" brings another "~>".
    EXPECT_EQ(r.err, Report(kWriting) + "~>\r\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Listing(s), Files{"src"});
  }
}

TEST(Frontend, NothingToWriteToATargetThatRefusesBytesIsASuccess) {
  Scratch s;
  s.Write("src", "");
  const Result r = s.Run("1\nsrc\n/dev/full\n\n");
  EXPECT_EQ(r.out, kWhole);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(Frontend, StandardOutputThatRefusesBytes) {
  struct Case {
    std::string input;
    std::string err;
    int status;
  };
  const Case cases[] = {
      {"q\n", Report(kWriting), 0},
      {"", Report(kWriting), 1},
      // The answers meant for the prompts reach the report instead.
      {"1\nfoo\nbar\n\nq\n", Report(kWriting) + "~>\r\n~>\r\n~>\r\n~>\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    Scratch s;
    s.Write("src", kBytes);
    RunOptions o;
    o.stdout_to = "/dev/full";
    const Result r = s.Run(c.input, o);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(Listing(s), Files{"src"});
  }
}

}  // namespace
}  // namespace e2e
