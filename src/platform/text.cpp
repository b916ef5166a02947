/*
 * Helpers over texts of 16-bit code units: base-2 and decimal forms of a 32-bit value, 1-based
 * substrings that clamp rather than fail, concatenation, and conversion to UTF-8 or from ASCII
 * bytes.
 */
#include "platform/text.h"

#include <algorithm>

namespace platform {

Text Bin(std::int32_t n) {
  const auto bits = static_cast<std::uint32_t>(n);
  Text out(32, u'0');
  for (int i = 0; i < 32; ++i) {
    // Bit 31 lands at index 0, so n = 5 ends in "101" and n = -1 gives 32 ones.
    if ((bits >> (31 - i)) & 1u) out[static_cast<std::size_t>(i)] = u'1';
  }
  return out;
}

Text Right(TextView s, std::int64_t n) {
  if (n <= 0) return Text();
  const auto size = static_cast<std::int64_t>(s.size());
  const auto take = std::min(n, size);
  return Text(s.substr(static_cast<std::size_t>(size - take)));
}

Text Mid(TextView s, std::int64_t p, std::int64_t n) {
  const auto size = static_cast<std::int64_t>(s.size());
  if (p < 1 || p > size || n <= 0) return Text();
  // The count is clamped to what remains: "abcde" with p = 4, n = 10 gives "de".
  return Text(s.substr(static_cast<std::size_t>(p - 1),
                       static_cast<std::size_t>(std::min(n, size - p + 1))));
}

Text DecimalForm(std::int32_t n) {
  // Work in 64 bits so that the most negative value has a magnitude.
  std::int64_t v = n;
  const bool negative = v < 0;
  if (negative) v = -v;
  Text digits;
  do {
    digits.push_back(static_cast<char16_t>(u'0' + v % 10));
    v /= 10;
  } while (v != 0);
  // Digits come out least significant first, so the minus goes last and the reverse puts it in
  // front: -42 builds "24-", then "-42".
  if (negative) digits.push_back(u'-');
  std::reverse(digits.begin(), digits.end());
  return digits;
}

Text Concat(TextView a, TextView b) {
  Text out;
  out.reserve(a.size() + b.size());
  out.append(a);
  out.append(b);
  return out;
}

std::string ToUtf8(TextView s) {
  std::string out;
  out.reserve(s.size());
  auto put = [&out](unsigned v) { out.push_back(static_cast<char>(v)); };
  for (std::size_t i = 0; i < s.size(); ++i) {
    std::uint32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      // A high and low surrogate combine, and the low one is skipped: D83D, DE00 gives 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00u);
      ++i;
    }
    if (c < 0x80) {
      put(c);
    } else if (c < 0x800) {
      put(0xC0 | (c >> 6));
      put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      put(0xE0 | (c >> 12));
      put(0x80 | ((c >> 6) & 0x3F));
      put(0x80 | (c & 0x3F));
    } else {
      put(0xF0 | (c >> 18));
      put(0x80 | ((c >> 12) & 0x3F));
      put(0x80 | ((c >> 6) & 0x3F));
      put(0x80 | (c & 0x3F));
    }
  }
  return out;
}

Text FromAscii(std::string_view s) {
  Text out;
  out.reserve(s.size());
  // Going through unsigned char keeps bytes above 0x7F from being sign-extended.
  for (char c : s) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace platform
