/*
 * Test helpers for scratch folders, whole-file reads and writes, turning paths and bytes into the
 * program's UTF-16 text, and escaping text for failure messages. TempDir, BufferSize and
 * WorkingDirectory each make a change in their constructor and undo it in their destructor. So a
 * test that leaves early through an exception or a failed assertion still removes its folder,
 * resets the global stream buffer size and returns to the previous working directory.
 */
#include "support/files.h"

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "platform/streams.h"

namespace varnel::testkit {

TempDir::TempDir() {
  // mkdtemp replaces the trailing XXXXXX in place, so the pattern is copied into a writable,
  // NUL-terminated buffer, and the real path is read back from that buffer.
  std::string pattern = (fs::temp_directory_path() / "varnel-test-XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
  path_ = fs::path(buf.data());
}

TempDir::~TempDir() {
  // The error_code overload does not throw, and a destructor that threw while a failed test
  // unwinds would end the whole run.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  // The stream state is checked only after the write, so a failed open also ends in this
  // exception.
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path.string());
}

void AppendFile(const fs::path& path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::app);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot append to " + path.string());
}

platform::Text NameOf(const fs::path& path) {
  const std::string s = path.string();  // the system's bytes: UTF-8
  platform::Text out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte sets the sequence length: below 0x80 one byte, below 0xE0 two, below 0xF0
    // three, else four; the mask keeps its payload bits. Example: C3 A9 gives 0x03, then (0x03 <<
    // 6) | 0x29 = 0xE9.
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    std::uint32_t c = extra == 0 ? b : b & (0x3Fu >> extra);
    // A sequence cut short by the end of the string is decoded from the bytes that are there; i
    // then steps past the end and the outer loop stops.
    for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < s.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3Fu);
    }
    i += static_cast<std::size_t>(extra) + 1;
    // Code points above 0xFFFF become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, which
    // gives 0xD83D and then 0xDE00.
    if (c > 0xFFFF) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

platform::Text Latin1(std::string_view bytes) {
  platform::Text out;
  for (char b : bytes) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(b)));
  return out;
}

namespace {

void EscapeOne(std::string& out, std::uint32_t c) {
  if (c >= 0x20 && c < 0x7F && c != '\\') {
    out.push_back(static_cast<char>(c));
    return;
  }
  char buf[16];
  switch (c) {
    case '\\': out += "\\\\"; return;
    case '\r': out += "\\r"; return;
    case '\n': out += "\\n"; return;
    case '\t': out += "\\t"; return;
    default:
      std::snprintf(buf, sizeof buf, c <= 0xFF ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(c));
      out += buf;
  }
}

}  // namespace

std::string Escaped(std::string_view bytes) {
  std::string out = "\"";
  for (char b : bytes) EscapeOne(out, static_cast<unsigned char>(b));
  return out + "\"";
}

std::string Escaped(platform::TextView text) {
  std::string out = "u\"";
  for (char16_t c : text) EscapeOne(out, c);
  return out + "\"";
}

BufferSize::BufferSize(std::size_t bytes) { platform::SetStreamBufferSize(bytes); }
BufferSize::~BufferSize() { platform::SetStreamBufferSize(0); }

// previous_ is taken in the initializer list, before the change, so the destructor can return to
// it, ignoring any error.
WorkingDirectory::WorkingDirectory(const fs::path& dir) : previous_(fs::current_path()) {
  fs::current_path(dir);
}
WorkingDirectory::~WorkingDirectory() {
  std::error_code ignored;
  fs::current_path(previous_, ignored);
}

}  // namespace varnel::testkit
