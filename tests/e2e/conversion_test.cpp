// Conversions through the built program, both ways. The detailed cases of
// the writer and the reader are tested in process; these show that the
// program as a whole gives the same bytes.
#include <gtest/gtest.h>

#include <string>

#include "e2e/harness.h"

namespace e2e {
namespace {

// Converts `name` into `target` with menu answer `mode` and checks that the
// run went as a clean run goes.
void Convert(const Scratch& s, char mode, std::string_view name, std::string_view target) {
  std::string input;
  input.append(1, mode).append("\n").append(name).append("\n").append(target).append("\n\n");
  const Result r = s.Run(input);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Dialogue(5));
  EXPECT_EQ(r.err, "");
}

TEST(Conversion, TheByte0x41GivesItsTwentySixBytes) {
  Scratch s;
  s.Write("a.bin", "\x41");
  Convert(s, '1', "a.bin", "a.txt");
  const std::string expected = "00\r\n0\r\n0\r\n0\r\n0\r\n0\r\n00\r\n0\r\n";
  ASSERT_EQ(expected.size(), 26u);
  EXPECT_EQ(s.Read("a.txt"), expected);
}

TEST(Conversion, AllByteValuesBothWays) {
  Scratch s;
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  s.Write("all.bin", all);
  Convert(s, '1', "all.bin", "all.txt");
  const std::string varnel = s.Read("all.txt");
  // 24 bytes a byte plus one for each of the 1024 bits of value 1.
  EXPECT_EQ(varnel.size(), 24u * 256 + 1024);
  EXPECT_EQ(varnel, Encode(all));
  Convert(s, '2', "all.txt", "back.bin");
  EXPECT_EQ(s.Read("back.bin"), all);
}

TEST(Conversion, RoundTripsOfRandomFiles) {
  struct Case {
    std::size_t size;
    unsigned seed;
  };
  // The largest crosses the program's 1 MiB stream buffers in both modes.
  const Case cases[] = {{0, 1}, {1, 2}, {4099, 3}, {(std::size_t{5} << 19) + 7, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    Scratch s;
    const std::string source = RandomBytes(c.size, c.seed);
    s.Write("src.bin", source);
    Convert(s, '1', "src.bin", "src.txt");
    const std::string varnel = s.Read("src.txt");
    EXPECT_TRUE(varnel == Encode(source)) << "the Varnel file differs";
    Convert(s, '2', "src.txt", "back.bin");
    EXPECT_TRUE(s.Read("back.bin") == source) << "the round trip differs";
  }
}

TEST(Conversion, ReadsHandMadeVarnelFiles) {
  struct Case {
    const char* what;
    std::string varnel;
    std::string expected;
  };
  const std::string hi = Encode("Hi");
  std::string lf_only;
  for (char ch : hi) {
    if (ch != '\r') lf_only.push_back(ch);
  }
  std::string nul_ends;  // the bits of 0x41, each line ended by a zero byte
  for (const char* line : {"00", "0", "0", "0", "0", "0", "00", "0"}) {
    nul_ends.append(line).push_back('\0');
  }
  std::string fifteen = Encode("AB");
  fifteen.resize(fifteen.rfind("\r\n", fifteen.size() - 3) + 2);
  const Case cases[] = {
      {"junk lines among the bits",
       "\r\n000\r\n00\r\n1\r\n0\r\n 0\r\n0 \r\n\t0\r\n0\r\nx\r\n0\r\n0\r\n0\r\n\r\n00\r\n0\r\n",
       "A"},
      {"line feeds alone", lf_only, "Hi"},
      {"no line end after the last line", hi.substr(0, hi.size() - 2), "Hi"},
      {"zero bytes as line ends", nul_ends, "A"},
      // "AB" less the line of its last bit: the second byte is incomplete.
      {"fifteen bit lines", fifteen, "A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch s;
    s.Write("in.txt", c.varnel);
    Convert(s, '2', "in.txt", "out.bin");
    EXPECT_EQ(s.Read("out.bin"), c.expected);
  }
}

}  // namespace
}  // namespace e2e
