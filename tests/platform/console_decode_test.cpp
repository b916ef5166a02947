#include "platform/console_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

class Bytes : public ByteSource {
 public:
  explicit Bytes(std::string s) : s_(std::move(s)) {}
  int NextByte() override {
    return pos_ < s_.size() ? static_cast<unsigned char>(s_[pos_++]) : -1;
  }
  std::string Rest() const { return s_.substr(pos_); }

 private:
  std::string s_;
  std::size_t pos_ = 0;
};

struct LineCase {
  const char* name;
  std::string input;
  bool complete;
  Text line;
  std::string rest;
};

class DecodeLineCases : public ::testing::TestWithParam<LineCase> {};

TEST_P(DecodeLineCases, SplitsLineAndRest) {
  const LineCase& c = GetParam();
  Bytes src(c.input);
  Text line;
  EXPECT_EQ(DecodeLine(src, line), c.complete);
  EXPECT_EQ(line, c.line);
  EXPECT_EQ(src.Rest(), c.rest);
}

INSTANTIATE_TEST_SUITE_P(
    Console, DecodeLineCases,
    ::testing::Values(
        LineCase{"Lf", "1\nabc\n", true, u"1", "abc\n"},
        LineCase{"CrLf", "1\r\nx", true, u"1", "x"},
        LineCase{"CrsAnywhere", "\r1\r\n", true, u"1", ""},
        LineCase{"ZeroByteEnds", std::string("1\0abc\n", 6), true, u"1", "abc\n"},
        LineCase{"BlanksKept", " a b \n", true, u" a b ", ""},
        LineCase{"EmptyLine", "\nrest", true, u"", "rest"},
        LineCase{"NoLineEnd", "1", false, u"1", ""},
        LineCase{"EmptyInput", "", false, u"", ""},
        LineCase{"TwoBytes", "\xC3\xA9\n", true, u"\u00e9", ""},
        LineCase{"ThreeBytes", "\xE2\x82\xAC\n", true, u"\u20ac", ""},
        LineCase{"FourBytesGivePair", "\xF0\x9F\x98\x80\n", true, u"\U0001F600", ""},
        // A line feed eaten as a following byte gives its low six bits.
        LineCase{"LfAsFollowingByte", "\xC2\na\n", true, u"\u008a" u"a", ""},
        LineCase{"ZeroAsFollowingByte", std::string("\xC2\0\n", 3), true, u"\u0080", ""},
        // An overlong form of a line feed is a decoded line feed.
        LineCase{"OverlongLfEnds", "a\xC0\x8A" "b\n", true, u"a", "b\n"},
        // 0x80 as a first byte takes one more: 0x80 0x80 decode to code 0.
        LineCase{"LoneFollowingByteAsFirst", "\x80\x80\n", true, u"", "\n"},
        LineCase{"EndInsideSequence", "ab\xE2\x82", false, u"ab", ""},
        // 0xF7 takes three following bytes; beyond U+10FFFF the pair keeps
        // the low bits of the offset.
        LineCase{"BeyondUnicode", "\xF7\xBF\xBF\xBF\n", true, u"\xDBBF\xDFFF", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeLine, ReadsSuccessiveLinesFromOneSource) {
  Bytes src("1\nin.bin\r\nout.txt\n");
  Text line;
  ASSERT_TRUE(DecodeLine(src, line));
  EXPECT_EQ(line, u"1");
  ASSERT_TRUE(DecodeLine(src, line));
  EXPECT_EQ(line, u"in.bin");
  ASSERT_TRUE(DecodeLine(src, line));
  EXPECT_EQ(line, u"out.txt");
  EXPECT_FALSE(DecodeLine(src, line));
}

}  // namespace
}  // namespace platform
