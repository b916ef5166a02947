// Scratch folders and whole-file helpers for the in-process tests.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace varnel::testkit {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, unique to this
// object, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& path() const { return path_; }
  // `name` in UTF-8, which is what the system takes here.
  fs::path Path(std::string_view name) const { return path_ / std::string(name); }

 private:
  fs::path path_;
};

std::string ReadFile(const fs::path& path);
void WriteFile(const fs::path& path, std::string_view bytes);
void AppendFile(const fs::path& path, std::string_view bytes);

// A path as the program's text (its UTF-8 decoded), for ReadStream and
// WriteStream.
platform::Text NameOf(const fs::path& path);

// A text of characters 0 to 255 from bytes of the same codes, as ReadLine
// builds it.
platform::Text Latin1(std::string_view bytes);

// Readable forms for failure messages: bytes and texts with every
// non-printable character escaped.
std::string Escaped(std::string_view bytes);
std::string Escaped(platform::TextView text);

// The buffer size of streams opened while this lives (0: the default).
class BufferSize {
 public:
  explicit BufferSize(std::size_t bytes);
  ~BufferSize();
  BufferSize(const BufferSize&) = delete;
  BufferSize& operator=(const BufferSize&) = delete;
};

// The working directory changed while this lives.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const fs::path& dir);
  ~WorkingDirectory();
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  fs::path previous_;
};

}  // namespace varnel::testkit
