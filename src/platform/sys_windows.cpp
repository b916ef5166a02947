// The system seam on Windows. File names are 16-bit text here, so a name
// reaches CreateFileW unchanged; the C runtime's stdio is never used, so no
// handle has a text mode that could translate line ends.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <vector>

#include "platform/sys.h"

namespace platform::sys {

// A Varnel file passes 2 GiB from a source of 90 MiB: the 32-bit build
// must keep sizes and offsets in 64 bits.
static_assert(sizeof(OpenedFile::size) == 8);
static_assert(sizeof(LARGE_INTEGER) == 8);
static_assert(sizeof(Handle) == sizeof(HANDLE));
// Texts and wide names are the same 16-bit units.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

namespace {

HANDLE Native(Handle h) { return reinterpret_cast<HANDLE>(h); }
Handle Ours(HANDLE h) { return reinterpret_cast<Handle>(h); }

// Larger requests are split: ReadFile and WriteFile count in 32 bits.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

bool IsConsole(HANDLE h) {
  DWORD mode;
  return GetConsoleMode(h, &mode) != 0;
}

// A name for the wide open; none when it cannot name a file.
std::optional<std::wstring> WideName(const Text& name) {
  if (name.empty() || name.find(u'\0') != Text::npos) return std::nullopt;
  return std::wstring(name.begin(), name.end());
}

bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION x, y;
  return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y) &&
         x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
         x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

// A console speaks 16-bit text, not bytes in some code page: reading goes
// through ReadConsoleW and hands out UTF-8, writing takes UTF-8 and goes
// through WriteConsoleW, so the code page of the console never matters.
struct ConsoleState {
  std::string pending;     // UTF-8 bytes read but not yet handed out
  wchar_t high = 0;        // a high surrogate waiting for its pair
  std::string incomplete;  // the start of a UTF-8 sequence not yet written
};

ConsoleState& StateOf(HANDLE h) {
  static std::map<HANDLE, ConsoleState> states;
  return states[h];
}

std::int64_t ReadConsole(HANDLE h, void* buf, std::size_t n) {
  ConsoleState& s = StateOf(h);
  while (s.pending.empty()) {
    wchar_t wide[4096];
    DWORD got = 0;
    if (!ReadConsoleW(h, wide, static_cast<DWORD>(std::size(wide)), &got, nullptr)) return -1;
    // Ctrl+Z at the start of a line is the console's end of input, as for
    // ReadFile; a read of nothing (Ctrl+C) ends the input as well.
    if (got == 0 || (wide[0] == 0x1A && s.high == 0)) return 0;
    Text t;
    if (s.high != 0) t.push_back(static_cast<char16_t>(s.high));
    s.high = 0;
    for (DWORD i = 0; i < got; ++i) t.push_back(static_cast<char16_t>(wide[i]));
    if (t.back() >= 0xD800 && t.back() <= 0xDBFF) {
      s.high = static_cast<wchar_t>(t.back());
      t.pop_back();
    }
    s.pending = ToUtf8(t);
  }
  const std::size_t take = std::min(n, s.pending.size());
  std::copy_n(s.pending.data(), take, static_cast<char*>(buf));
  s.pending.erase(0, take);
  return static_cast<std::int64_t>(take);
}

// How many bytes a UTF-8 sequence with this first byte has.
std::size_t SequenceLength(unsigned char b) {
  return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
}

bool WriteConsole(HANDLE h, const char* p, std::size_t n) {
  ConsoleState& s = StateOf(h);
  std::string bytes = s.incomplete;
  bytes.append(p, n);
  // A sequence cut by the end of this write waits for the next one.
  std::size_t whole = 0;
  while (whole < bytes.size()) {
    const std::size_t len = SequenceLength(static_cast<unsigned char>(bytes[whole]));
    if (bytes.size() - whole < len) break;
    whole += len;
  }
  s.incomplete = bytes.substr(whole);
  for (std::size_t at = 0; at < whole;) {
    std::size_t chunk = std::min<std::size_t>(whole - at, 8192);
    while (at + chunk < whole && (static_cast<unsigned char>(bytes[at + chunk]) & 0xC0) == 0x80) {
      --chunk;
    }
    const int count = MultiByteToWideChar(CP_UTF8, 0, bytes.data() + at, static_cast<int>(chunk),
                                          nullptr, 0);
    if (count <= 0) return false;
    std::vector<wchar_t> wide(static_cast<std::size_t>(count));
    MultiByteToWideChar(CP_UTF8, 0, bytes.data() + at, static_cast<int>(chunk), wide.data(),
                        count);
    for (std::size_t done = 0; done < wide.size();) {
      DWORD put = 0;
      if (!WriteConsoleW(h, wide.data() + done, static_cast<DWORD>(wide.size() - done), &put,
                         nullptr) ||
          put == 0) {
        return false;
      }
      done += put;
    }
    at += chunk;
  }
  return true;
}

}  // namespace

Handle StdIn() { return Ours(GetStdHandle(STD_INPUT_HANDLE)); }
Handle StdOut() { return Ours(GetStdHandle(STD_OUTPUT_HANDLE)); }
Handle StdErr() { return Ours(GetStdHandle(STD_ERROR_HANDLE)); }

std::optional<OpenedFile> OpenRead(const Text& name) {
  const auto wide = WideName(name);
  if (!wide) return std::nullopt;
  const HANDLE h = CreateFileW(wide->c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  OpenedFile f;
  f.handle = Ours(h);
  // Only a file on a disk has a size; a pipe, the console or NUL is read to
  // the end of its data.
  if (GetFileType(h) == FILE_TYPE_DISK) {
    BY_HANDLE_FILE_INFORMATION info;
    LARGE_INTEGER size;
    if (!GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !GetFileSizeEx(h, &size)) {
      CloseHandle(h);
      return std::nullopt;
    }
    f.has_size = true;
    f.size = static_cast<std::uint64_t>(size.QuadPart);
  }
  return f;
}

Handle OpenWrite(const Text& name, Handle reading) {
  const auto wide = WideName(name);
  if (!wide) return kNoHandle;
  if (reading != kNoHandle) {
    // Opening for attributes only truncates nothing and works on any file.
    const HANDLE target =
        CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target != INVALID_HANDLE_VALUE) {
      const bool same = SameFile(target, Native(reading));
      CloseHandle(target);
      if (same) return kNoHandle;
    }
  }
  // Emptied by hand rather than by CREATE_ALWAYS, which refuses an existing
  // hidden or system file.
  const HANDLE h = CreateFileW(wide->c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return kNoHandle;
  if (GetFileType(h) == FILE_TYPE_DISK && !SetEndOfFile(h)) {
    CloseHandle(h);
    return kNoHandle;
  }
  return Ours(h);
}

std::int64_t Read(Handle h, void* buf, std::size_t n) {
  const HANDLE native = Native(h);
  if (IsConsole(native)) return ReadConsole(native, buf, n);
  DWORD got = 0;
  if (ReadFile(native, buf, static_cast<DWORD>(std::min(n, kMaxChunk)), &got, nullptr)) {
    return got;
  }
  // A pipe whose writer has gone is at the end of its data.
  const DWORD e = GetLastError();
  return e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF ? 0 : -1;
}

bool WriteAll(Handle h, const void* buf, std::size_t n) {
  const HANDLE native = Native(h);
  const auto* p = static_cast<const char*>(buf);
  if (IsConsole(native)) return WriteConsole(native, p, n);
  while (n > 0) {
    DWORD put = 0;
    if (!WriteFile(native, p, static_cast<DWORD>(std::min(n, kMaxChunk)), &put, nullptr) ||
        put == 0) {
      return false;
    }
    p += put;
    n -= put;
  }
  return true;
}

bool Close(Handle h) { return CloseHandle(Native(h)) != 0; }

std::optional<Text> ExecutablePath() {
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return std::nullopt;
    // A path that fills the buffer may have been cut short.
    if (n < buf.size()) return Text(buf.begin(), buf.begin() + n);
    if (buf.size() >= 32768) return std::nullopt;
    buf.resize(buf.size() * 2);
  }
}

bool ChangeDirectory(const Text& folder) {
  const auto wide = WideName(folder);
  return wide && SetCurrentDirectoryW(wide->c_str()) != 0;
}

// An open on a drive with no medium fails quietly instead of showing a
// dialog: a failed open prints nothing and shows nothing.
void PrepareProcess() { SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX); }

void Exit(int status) { std::exit(status); }

}  // namespace platform::sys
