/*
 * Checks the text helpers by example. Bin spells all 32 bits of the two's complement form, and
 * Right and Mid clip to the text's length, with Mid counting from 1. DecimalForm writes a minus
 * sign only for negatives, and ToUtf8 encodes a surrogate pair as one four-byte sequence.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Bin, GivesThirtyTwoDigitsMostSignificantFirst) {
  EXPECT_EQ(Bin(0), Text(32, u'0'));
  // 65 is 64 + 1, so bits 6 and 0 are set: 01000001.
  EXPECT_EQ(Bin(65), Text(24, u'0') + u"01000001");
  EXPECT_EQ(Bin(255), Text(24, u'0') + u"11111111");
  EXPECT_EQ(Bin(-1), Text(32, u'1'));
  EXPECT_EQ(Bin(INT32_MIN), u"1" + Text(31, u'0'));
}

TEST(Right, CapsAtTheLength) {
  EXPECT_EQ(Right(u"abcdef", 3), u"def");
  EXPECT_EQ(Right(u"ab", 8), u"ab");
  EXPECT_EQ(Right(u"ab", 0), u"");
  EXPECT_EQ(Right(u"", 2), u"");
}

TEST(Mid, CountsFromOneAndStopsAtTheEnd) {
  EXPECT_EQ(Mid(u"01000001", 8, 1), u"1");
  EXPECT_EQ(Mid(u"01000001", 1, 1), u"0");
  EXPECT_EQ(Mid(u"abc", 2, 5), u"bc");
  EXPECT_EQ(Mid(u"abc", 4, 1), u"");
  // A start of 0 lies before the first character and gives the empty text.
  EXPECT_EQ(Mid(u"abc", 0, 1), u"");
}

TEST(DecimalForm, HasNoPaddingOrSign) {
  EXPECT_EQ(DecimalForm(0), u"0");
  EXPECT_EQ(DecimalForm(10), u"10");
  EXPECT_EQ(DecimalForm(255), u"255");
  EXPECT_EQ(DecimalForm(-7), u"-7");
  EXPECT_EQ(DecimalForm(INT32_MIN), u"-2147483648");
}

TEST(Concat, JoinsInOrder) { EXPECT_EQ(Concat(u"ab", u"cd"), u"abcd"); }

TEST(ToUtf8, EncodesEveryText) {
  EXPECT_EQ(ToUtf8(u"A\u00e9\u20ac"), "A\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  // A lone surrogate still has a byte form of its own.
  EXPECT_EQ(ToUtf8(Text(1, char16_t{0xD800})), "\xED\xA0\x80");
}

}  // namespace
}  // namespace platform
