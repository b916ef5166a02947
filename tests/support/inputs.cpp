/*
 * Builds named, seeded inputs for the differential tests. Each random generator is an mt19937 with
 * a fixed seed, so a given seed yields the same bytes on each run with the same standard library.
 * The reader inputs combine hand-picked edge cases with junk-laden, dense and cut-short files
 * produced by the helpers in the anonymous namespace. The writer inputs are random bytes at chosen
 * lengths plus the extremes. DifferentialBufferSizes is the buffer list that the comparisons
 * iterate over.
 */
#include "support/inputs.h"

#include <random>

#include "support/conversion.h"

namespace varnel::testkit {

namespace {

using namespace std::string_literals;

// A random mix of bit lines and everything else, `tokens` pieces long.
std::string JunkLaden(std::uint32_t seed, int tokens) {
  // Bit lines appear six times to make them the most likely picks. The "\0"s literals are
  // std::string, so the NUL is kept; a plain "\0" would give an empty piece.
  static const std::vector<std::string> pieces = {
      "0\r\n", "00\r\n", "0\r\n", "00\r\n", "0\r\n", "00\r\n",  // bit lines, most often
      "0\n", "00\n", "0", "00",                                // other ends, or none yet
      "\r\n", "\n", "000\r\n", "1\r\n", " 0\r\n", "0 \r\n", "\t0\n", "0\t\n", "01\n",
      "\r", "\r\r", "\0"s, "0\0"s, "00\0"s, "\0\0"s,
      "0\r0\n", "\r0\r\n", "0\r\r\n", "\r0\r0\r\n",
  };
  std::mt19937 gen(seed);
  // The range runs two past the list: k equal to the size gives a long line, and the two values
  // after it give random bytes, so random bytes come up twice as often.
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() + 2);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(1, 200);
  std::string out;
  for (int i = 0; i < tokens; ++i) {
    const std::size_t k = pick(gen);
    if (k < pieces.size()) {
      out += pieces[k];
    } else if (k == pieces.size()) {
      out += std::string(static_cast<std::size_t>(length(gen)), '0') + "\r\n";  // a long line
    } else {
      // length(gen) % 12 is 0 to 11, so this piece may add nothing.
      const int n = length(gen) % 12;
      for (int j = 0; j < n; ++j) out.push_back(static_cast<char>(byte(gen)));
    }
  }
  return out;
}

// Bytes drawn from the few that matter to the line splitting.
std::string Dense(std::uint32_t seed, std::size_t n) {
  // Four of the ten entries are '0' and two are '\n'. The brace list has no trailing NUL, so
  // sizeof is 10 and every entry can be picked.
  static const char alphabet[] = {'0', '0', '0', '0', '\r', '\n', '\n', '\0', ' ', '1'};
  std::mt19937 gen(seed);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 1);
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(alphabet[pick(gen)]);
  return out;
}

std::string CutAt(const std::string& s, std::uint32_t seed) {
  if (s.empty()) return s;
  std::mt19937 gen(seed);
  // The cut point is 0 to size-1, so the result is always shorter than s and may be empty. The
  // empty check above keeps size-1 from wrapping.
  return s.substr(0, std::uniform_int_distribution<std::size_t>(0, s.size() - 1)(gen));
}

}  // namespace

std::vector<NamedInput> ReaderInputs() {
  std::vector<NamedInput> in = {
      {"empty", ""},
      {"one 0", "0"},
      {"one 00 without end", "00"},
      {"lone LF", "\n"},
      {"lone CR", "\r"},
      {"zero byte", "\0"s},
      {"junk lines only", "\r\n000\r\n1\r\n 0\r\n0 \r\n\t\r\n"},
      {"clean", Encode(RandomBytes(60, 11))},
      {"clean, LF alone", [] {
         std::string s = Encode(RandomBytes(40, 12));
         // Removing every CR leaves bare LF line ends.
         std::erase(s, '\r');
         return s;
       }()},
      {"clean, cut mid-line", [] {
         const std::string s = Encode(RandomBytes(40, 13));
         return s.substr(0, s.size() - 1);  // "0\r" or "00\r" at the end
       }()},
      {"clean, cut inside 00", Encode("\xFF\xFF") + "0"},
      {"UTF-8 signature", "\xEF\xBB\xBF" + Encode(RandomBytes(30, 14))},
      {"no LF at all", [] {
         std::string s = Encode(RandomBytes(30, 15));
         std::erase(s, '\n');
         return s;
       }()},
      {"long line first", std::string(5000, '0') + "\n" + Encode(RandomBytes(20, 16))},
      {"long line last, no end", Encode(RandomBytes(20, 17)) + std::string(3000, '0')},
      {"long lines of CRs", Encode("A") + std::string(300, '\r') + "0" + std::string(300, '\r') +
                                "\n" + Encode("B")},
      {"random bytes", RandomBytes(400, 18)},
  };
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    // Token counts grow from 70 at seed 1 to 400 at seed 12.
    in.push_back({"junk-laden " + std::to_string(seed), JunkLaden(seed, 40 + 30 * static_cast<int>(seed))});
  }
  for (std::uint32_t seed = 21; seed <= 26; ++seed) {
    in.push_back({"junk-laden, cut " + std::to_string(seed), CutAt(JunkLaden(seed, 200), seed)});
  }
  for (std::uint32_t seed = 31; seed <= 34; ++seed) {
    // seed % 7 is 3 to 6 here, so the lengths are 600, 700, 800 and 900.
    in.push_back({"dense " + std::to_string(seed), Dense(seed, 300 + 100 * (seed % 7))});
  }
  for (std::uint32_t seed = 41; seed <= 43; ++seed) {
    in.push_back({"clean, cut " + std::to_string(seed), CutAt(Encode(RandomBytes(50, seed)), seed)});
  }
  return in;
}

std::vector<NamedInput> WriterInputs() {
  std::vector<NamedInput> in;
  std::uint32_t seed = 100;
  // Seeds 100 to 111, one per length, so each length gets different bytes.
  for (std::size_t n : {0, 1, 2, 3, 7, 8, 31, 32, 33, 100, 1000, 3000}) {
    in.push_back({"random " + std::to_string(n), RandomBytes(n, seed++)});
  }
  in.push_back({"all 0xFF", std::string(200, '\xFF')});
  in.push_back({"all 0x00", std::string(200, '\0')});
  in.push_back({"a Varnel file", Encode("AB")});
  return in;
}

std::vector<std::size_t> DifferentialBufferSizes() {
  std::vector<std::size_t> sizes;
  // 1 to 70, then 127, 1000, 4096 and 65536, then 0, the default: 75 sizes in all.
  for (std::size_t n = 1; n <= 70; ++n) sizes.push_back(n);
  for (std::size_t n : {127, 1000, 4096, 65536}) sizes.push_back(n);
  sizes.push_back(0);
  return sizes;
}

}  // namespace varnel::testkit
