// Console input: arbitrary bytes on standard input, one line read after
// the other until the input runs out, checked against a model of the
// decoding rules written from them directly, code point by code point.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/console.h"
#include "platform/console_decode.h"
#include "platform/text.h"

namespace {

using platform::Text;
using varnel::fuzz::Show;

// One line as the rules give it.
struct ModelLine {
  bool complete;    // ended by a decoded LF or NUL, not by the input's end
  std::size_t end;  // offset just past the line's last consumed byte
  Text text;
  // Positions in `text` of high surrogates whose value is left open: a
  // sequence above U+10FFFF has no exact pair, only a well-formed one.
  std::vector<std::size_t> open_high;
};

std::vector<ModelLine> Model(std::string_view in) {
  std::vector<ModelLine> lines;
  std::size_t i = 0;
  for (;;) {
    ModelLine line{false, in.size(), {}, {}};
    for (;;) {
      if (i == in.size()) break;
      const auto lead = static_cast<std::uint8_t>(in[i]);
      const std::size_t more = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
      if (in.size() - i <= more) {
        i = in.size();  // the input ends inside the sequence
        break;
      }
      std::uint32_t cp = more == 0 ? lead : lead & (0x3Fu >> more);
      for (std::size_t k = 1; k <= more; ++k) cp = cp << 6 | (static_cast<std::uint8_t>(in[i + k]) & 0x3Fu);
      i += more + 1;
      if (cp == 10 || cp == 0) {
        line.complete = true;
        line.end = i;
        break;
      }
      if (cp == 13) continue;
      if (cp <= 0xFFFF) {
        line.text.push_back(static_cast<char16_t>(cp));
      } else if (cp <= 0x10FFFF) {
        line.text.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
        line.text.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
      } else {
        line.open_high.push_back(line.text.size());
        line.text.push_back(0xD800);
        line.text.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
      }
    }
    lines.push_back(line);
    if (!line.complete) return lines;
  }
}

bool Matches(const Text& got, const ModelLine& want) {
  if (got.size() != want.text.size()) return false;
  std::size_t open = 0;
  for (std::size_t k = 0; k < got.size(); ++k) {
    if (open < want.open_high.size() && want.open_high[open] == k) {
      ++open;
      if (got[k] < 0xD800 || got[k] > 0xDBFF) return false;
    } else if (got[k] != want.text[k]) {
      return false;
    }
  }
  return true;
}

// The bytes of the input, counting how far the decoder has read.
class CountingSource : public platform::ByteSource {
 public:
  explicit CountingSource(std::string_view s) : s_(s) {}
  int NextByte() override {
    ++calls_;
    return pos_ < s_.size() ? static_cast<std::uint8_t>(s_[pos_++]) : -1;
  }
  std::size_t pos() const { return pos_; }
  std::size_t calls() const { return calls_; }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
  std::size_t calls_ = 0;
};

std::string Where(std::size_t n, const Text& got, const ModelLine& want) {
  return "line " + std::to_string(n) + ": got " + Show(got) + ", want " + Show(want.text) +
         (want.complete ? " (complete)" : " (input ended)");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::vector<ModelLine> model = Model(in);

  // The pure decoder on a source that counts: each line ends exactly
  // where the rules end it, so the next line starts with the rest.
  CountingSource src(in);
  std::vector<Text> lines(model.size());
  for (std::size_t n = 0; n < model.size(); ++n) {
    const ModelLine& want = model[n];
    Text& line = lines[n];
    const bool whole = platform::DecodeLine(src, line);
    FUZZ_CHECK(whole == want.complete, Where(n, line, want));
    FUZZ_CHECK(Matches(line, want), Where(n, line, want));
    FUZZ_CHECK(src.pos() == want.end,
               Where(n, line, want) + ", read up to " + std::to_string(src.pos()) +
                   " instead of " + std::to_string(want.end));
  }
  // Once the input has run out the decoder asks no more than once.
  FUZZ_CHECK(src.calls() <= size + 1, "asked " + std::to_string(src.calls()) + " times");

  for (const ModelLine& want : model) {
    for (char16_t c : want.text) FUZZ_CHECK(c != 10 && c != 13 && c != 0, Show(want.text));
  }

  // The console's own buffered reader on a real handle: bytes after a
  // line's end wait in its buffer for the next line.
  varnel::fuzz::MemFile file;
  file.Assign(in);
  const platform::sys::Handle handle = file.NewHandle();
  platform::ConsoleReader console(handle);
  Text line;
  for (std::size_t n = 0; n < model.size(); ++n) {
    const bool whole = platform::DecodeLine(console, line);
    FUZZ_CHECK(whole == model[n].complete, Where(n, line, model[n]));
    FUZZ_CHECK(Matches(line, model[n]), Where(n, line, model[n]));
  }
  FUZZ_CHECK(console.NextByte() == -1, "bytes left after the last line");
  FUZZ_CHECK(console.NextByte() == -1, "the end of input did not stay the end");
  platform::sys::Close(handle);

  // What was typed is echoed in messages as UTF-8; read back, that form
  // gives the same text, also for lone surrogates.
  for (const Text& typed : lines) {
    const std::string echoed = platform::ToUtf8(typed) + "\n";
    CountingSource echo_src(echoed);
    Text back;
    FUZZ_CHECK(platform::DecodeLine(echo_src, back) && back == typed,
               "echo of " + Show(typed) + " read back as " + Show(back));
  }
  return 0;
}
