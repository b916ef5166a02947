// Buffered binary file streams: the Input stream read by bytes or lines,
// the Output stream written by lines or bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "platform/sys.h"
#include "platform/text.h"

namespace platform {

// Reads of 256 KiB, which the scan then finds still in the processor's
// cache, and writes of 1 MiB, where fewer system calls count for more
// (both measured by bench/).
inline constexpr std::size_t kReadBuffer = std::size_t{256} << 10;
inline constexpr std::size_t kWriteBuffer = std::size_t{1} << 20;

// The buffer size of streams opened from now on, reading and writing (tests
// shrink it to reach every buffer boundary); 0 restores the defaults.
void SetStreamBufferSize(std::size_t bytes);

class Stream {
 public:
  Stream(sys::Handle h, bool has_size, std::uint64_t size, bool writing);
  ~Stream();  // closes quietly when nobody closed it
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // --- reading ---
  // True once the bytes consumed reach the size taken at the open; for an
  // input without a size (a pipe, a device), once no byte is left.
  bool AtEnd();
  // The next byte; "Error reading from stream" when there is none.
  int ReadByte();
  // Consumes one line (up to and including LF or NUL, or to the end of the
  // data) and gives its first `keep` characters, CRs left out, each byte the
  // character of its code. At the end of the data: empty, nothing consumed.
  Text ReadLine(std::size_t keep);
  // The unread bytes in the buffer, refilled first when it is empty; empty
  // at the end of the data or on a read error.
  std::span<const std::uint8_t> Buffered();
  void Consume(std::size_t n) { pos_ += n; }
  std::uint64_t consumed() const { return start_ + pos_; }
  bool has_size() const { return has_size_; }
  sys::Handle handle() const { return handle_; }
  std::uint64_t size() const { return size_; }

  // --- writing ---
  // Raise "Error writing to stream" when the system refuses the bytes,
  // which shows when the buffer is written out.
  void Write(const void* data, std::size_t n);
  // Room for at least `n` (at most the buffer size) bytes, to be filled and
  // then committed.
  std::uint8_t* Reserve(std::size_t n);
  void Commit(std::size_t n) { len_ += n; }
  std::size_t capacity() const { return buf_.size(); }
  std::size_t room() const { return buf_.size() - len_; }

  // Writes out what is buffered and closes; false when either failed. A
  // second close does nothing and succeeds.
  bool Close();

 private:
  bool Fill();
  bool Flush();

  sys::Handle handle_;
  bool has_size_;
  std::uint64_t size_;
  bool writing_;
  bool open_ = true;
  bool ended_ = false;   // reading: the data ran out
  bool failed_ = false;  // a read or write was refused
  // Allocated, not cleared: only the pages that data reaches are touched,
  // which for a small file saves most of the program's start-up time. On a
  // page boundary, where the system copies to and from it fastest.
  struct Buffer {
    static constexpr std::align_val_t kAlign{4096};
    struct Free {
      void operator()(std::uint8_t* p) const { ::operator delete[](p, kAlign); }
    };
    explicit Buffer(std::size_t n)
        : bytes(static_cast<std::uint8_t*>(::operator new[](n, kAlign))), n(n) {}
    std::uint8_t* data() { return bytes.get(); }
    std::size_t size() const { return n; }
    std::uint8_t& operator[](std::size_t i) { return bytes[i]; }
    std::unique_ptr<std::uint8_t[], Free> bytes;
    std::size_t n;
  };
  Buffer buf_;
  std::size_t pos_ = 0;      // reading: next unread byte
  std::size_t len_ = 0;      // bytes held in buf_
  std::uint64_t start_ = 0;  // reading: file offset of buf_[0]
};

using StreamPtr = std::unique_ptr<Stream>;

// Opens `name` for reading ("rb"); no stream for an empty name or a failed
// open, which prints nothing. Backslashes count as slashes.
StreamPtr ReadStream(const Text& name);
// Creates or empties `name` for writing ("wb"). No stream as for ReadStream,
// and also when the name resolves to the file that `reading` has open.
StreamPtr WriteStream(const Text& name, const Stream* reading);

bool Eof(Stream& s);
int ReadByte(Stream& s);
Text ReadLine(Stream& s, std::size_t keep);
// Writes the low 8 bits of each character, then CR LF.
void WriteLine(Stream& s, TextView t);
void WriteByte(Stream& s, std::int32_t n);
bool CloseStream(Stream& s);

// Writes out and closes every stream still open; the program end calls it.
void CloseAllStreams();

}  // namespace platform
