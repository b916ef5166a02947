// Texts of the program: sequences of 16-bit code units, as the console
// input decodes them, and the few operations the conversion steps use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using Text = std::u16string;
using TextView = std::u16string_view;

// The 32 base-2 digits of n, bit 31 first.
Text Bin(std::int32_t n);

// The last n characters of s, or all of s when it is shorter.
Text Right(TextView s, std::int64_t n);

// n characters of s from the 1-based position p; fewer where s ends first,
// empty when p lies past the end.
Text Mid(TextView s, std::int64_t p, std::int64_t n);

// Decimal digits of n, with a leading minus for a negative value.
Text DecimalForm(std::int32_t n);

Text Concat(TextView a, TextView b);

// A text as UTF-8 bytes. Pairs of surrogates become one 4-byte sequence; a
// lone surrogate is encoded as a 3-byte sequence of its own value, so that
// every text, also one decoded from malformed input, has a byte form.
std::string ToUtf8(TextView s);

// A text of ASCII characters, for the program's own constant messages.
Text FromAscii(std::string_view s);

}  // namespace platform
