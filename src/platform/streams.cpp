/*
 * Buffered file streams over the system seam. Each Stream owns one page-aligned buffer. A stream
 * opened by ReadStream uses it for reads, and one opened by WriteStream uses it for writes. Every
 * Stream registers in a shared open list, so CloseAllStreams can flush and close whatever is still
 * open at the program end. Reading refills the buffer through Fill, which keeps the file offset of
 * the buffer's start. Writing appends to the buffer and flushes it when full.
 */
#include "platform/streams.h"

#include <algorithm>
#include <cstring>

#include "platform/runtime_error.h"

namespace platform {

namespace {

// Only the constructor reads this, so a change affects streams opened afterwards, not open ones.
std::size_t g_buffer_size = 0;  // 0: the defaults

// The streams still open, for the program end.
std::vector<Stream*>& OpenStreams() {
  static std::vector<Stream*> open;
  return open;
}

Text WithSlashes(Text name) {
  std::replace(name.begin(), name.end(), u'\\', u'/');
  return name;
}

}  // namespace

void SetStreamBufferSize(std::size_t bytes) {
  g_buffer_size = bytes;
}

Stream::Stream(sys::Handle h, bool has_size, std::uint64_t size, bool writing)
    : handle_(h), has_size_(has_size), size_(size), writing_(writing),
      buf_(g_buffer_size != 0 ? g_buffer_size : writing ? kWriteBuffer : kReadBuffer) {
  // Close, which the destructor also calls, removes the stream again, so the list never holds a
  // destroyed stream.
  OpenStreams().push_back(this);
}

Stream::~Stream() { Close(); }

bool Stream::Fill() {
  if (pos_ < len_) return true;
  // Once the data has ended or a read has failed, no further system read is tried.
  if (ended_ || failed_) return false;
  const std::int64_t got = sys::Read(handle_, buf_.data(), buf_.size());
  if (got <= 0) {
    (got == 0 ? ended_ : failed_) = true;
    return false;
  }
  // start_ advances by the whole previous buffer, so consumed() stays the file offset. After
  // buffers of 4 and 3 bytes, with pos_ at 1, it is 4 + 1 = 5.
  start_ += len_;
  pos_ = 0;
  len_ = static_cast<std::size_t>(got);
  return true;
}

bool Stream::AtEnd() {
  if (has_size_) return consumed() >= size_;
  // Without a size the end is known only by looking ahead; a read error is
  // not the end, so that the next read reports it.
  return !Fill() && !failed_;
}

int Stream::ReadByte() {
  // Relies on Fill leaving pos_ < len_ whenever it returns true.
  if (!Fill()) RuntimeError(kErrorReading);
  return buf_[pos_++];
}

Text Stream::ReadLine(std::size_t keep) {
  Text line;
  while (Fill()) {
    const std::uint8_t* p = buf_.data() + pos_;
    const std::uint8_t* end = buf_.data() + len_;
    while (p != end) {
      const std::uint8_t b = *p++;
      // The ending byte is consumed with the line, so the next read starts after it.
      if (b == '\n' || b == 0) {
        pos_ = static_cast<std::size_t>(p - buf_.data());
        return line;
      }
      // Characters past keep are still consumed, only not stored.
      if (b != '\r' && line.size() < keep) line.push_back(static_cast<char16_t>(b));
    }
    // A line running past the buffer continues in the next fill; at the end of the data, the
    // partial line is returned.
    pos_ = len_;
  }
  return line;
}

std::span<const std::uint8_t> Stream::Buffered() {
  if (!Fill()) return {};
  return {buf_.data() + pos_, len_ - pos_};
}

bool Stream::Flush() {
  // With nothing buffered, the result only reports an earlier failure.
  if (len_ == 0) return !failed_;
  const bool ok = !failed_ && sys::WriteAll(handle_, buf_.data(), len_);
  // Bytes the system took cannot be told from those it refused, so a failed
  // buffer is dropped rather than written twice by a later try.
  len_ = 0;
  if (!ok) failed_ = true;
  return ok;
}

void Stream::Write(const void* data, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (n > 0) {
    // Flushes only a completely full buffer.
    if (len_ == buf_.size() && !Flush()) RuntimeError(kErrorWriting);
    const std::size_t take = std::min(n, buf_.size() - len_);
    std::memcpy(buf_.data() + len_, p, take);
    len_ += take;
    p += take;
    n -= take;
  }
}

std::uint8_t* Stream::Reserve(std::size_t n) {
  // Callers keep n at most capacity(), as WriteLine does with its min, since an empty buffer is
  // all the room there is.
  if (buf_.size() - len_ < n && !Flush()) RuntimeError(kErrorWriting);
  return buf_.data() + len_;
}

bool Stream::Close() {
  if (!open_) return true;
  // open_ is cleared first, so a second Close, from the destructor or CloseAllStreams, returns
  // true without touching the handle.
  open_ = false;
  auto& open = OpenStreams();
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
  // The handle is closed even when the flush failed; both results decide the return value.
  const bool flushed = !writing_ || Flush();
  const bool closed = sys::Close(handle_);
  return flushed && closed;
}

StreamPtr ReadStream(const Text& name) {
  if (name.empty()) return nullptr;
  const auto f = sys::OpenRead(WithSlashes(name));
  if (!f) return nullptr;
  return std::make_unique<Stream>(f->handle, f->has_size, f->size, false);
}

StreamPtr WriteStream(const Text& name, const Stream* reading) {
  if (name.empty()) return nullptr;
  // Passing the input's handle lets the seam refuse a target that is the input file itself.
  const sys::Handle h =
      sys::OpenWrite(WithSlashes(name), reading ? reading->handle() : sys::kNoHandle);
  if (h == sys::kNoHandle) return nullptr;
  return std::make_unique<Stream>(h, false, 0, true);
}

bool Eof(Stream& s) { return s.AtEnd(); }
int ReadByte(Stream& s) { return s.ReadByte(); }
Text ReadLine(Stream& s, std::size_t keep) { return s.ReadLine(keep); }

void WriteLine(Stream& s, TextView t) {
  // A line that fits in the buffer, e.g. 30 characters plus CR LF, is copied straight in; a longer
  // one goes byte by byte through Write.
  std::uint8_t* out = s.Reserve(std::min(t.size() + 2, s.capacity()));
  if (t.size() + 2 <= s.capacity()) {
    // Only the low byte is kept: 0x0141 is written as 0x41.
    for (char16_t c : t) *out++ = static_cast<std::uint8_t>(c & 0xFF);
    *out++ = '\r';
    *out++ = '\n';
    s.Commit(t.size() + 2);
    return;
  }
  for (char16_t c : t) {
    const auto b = static_cast<std::uint8_t>(c & 0xFF);
    s.Write(&b, 1);
  }
  s.Write("\r\n", 2);
}

void WriteByte(Stream& s, std::int32_t n) {
  const auto b = static_cast<std::uint8_t>(n & 0xFF);
  s.Write(&b, 1);
}

bool CloseStream(Stream& s) { return s.Close(); }

void CloseAllStreams() {
  // Close() takes each stream off the list.
  while (!OpenStreams().empty()) OpenStreams().back()->Close();
}

}  // namespace platform
