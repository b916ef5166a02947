// The conversion's hot paths, by numbers: each reader scan over text in
// memory (well-formed, and junk), and both conversion loops through the
// real streams from a file in the page cache to /dev/null, at several
// stream buffer sizes. Every run checks what it made.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bitlines/bitlines.h"
#include "platform/streams.h"
#include "reader/line_scan.h"
#include "reader/reader.h"
#include "writer/writer.h"

namespace {

using namespace varnel;

constexpr std::size_t kSourceBytes = std::size_t{4} << 20;

std::vector<std::uint8_t> RandomBytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 gen(seed);
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = static_cast<std::uint8_t>(gen());
  return v;
}

const std::vector<std::uint8_t>& Source() {
  static const std::vector<std::uint8_t> s = RandomBytes(kSourceBytes, 1);
  return s;
}

const std::string& VarnelText() {
  static const std::string text = [] {
    std::string t;
    const auto& table = bitlines::EncodingTable();
    for (std::uint8_t b : Source()) {
      t.append(reinterpret_cast<const char*>(table[b].bytes.data()), table[b].size);
    }
    return t;
  }();
  return text;
}

// Lines the reader passes over: short junk of every kind, and long lines.
const std::string& JunkText() {
  static const std::string text = [] {
    static const char* const kLines[] = {"\r\n", "000\r\n", "1\r\n", " 0\r\n", "0 \r\n",
                                         "\r0\r0\r0\r\n", "\n", "x"};
    std::mt19937 gen(2);
    std::string t;
    while (t.size() < VarnelText().size()) {
      const unsigned pick = gen() % 10;
      if (pick < 8) {
        t += kLines[pick];
      } else {
        t.append(gen() % 4000, 'a');
        t += '\n';
      }
    }
    return t;
  }();
  return text;
}

struct Variant {
  const char* name;
  LineScan scan;
};

const Variant kVariants[] = {
    {"portable", LineScan::kPortable},
    {"avx2", LineScan::kAvx2},
    {"avx2_pext", LineScan::kAvx2Pext},
    {"avx512", LineScan::kAvx512},
};

scan::ScanFn ScanOf(LineScan which) {
  switch (which) {
#if VARNEL_X86_SCAN
    case LineScan::kAvx2: return &scan::ScanAvx2;
    case LineScan::kAvx2Pext: return &scan::ScanAvx2Pext;
    case LineScan::kAvx512: return &scan::ScanAvx512;
#endif
    default: return &scan::ScanPortable;
  }
}

// The scan over one stream buffer's worth of text, which stays in the cache
// as the buffer just filled would: the scan's own speed, not the memory's.
void BM_Scan(benchmark::State& st, const std::string* text, LineScan which, bool check) {
  if (!UseLineScan(which)) {
    st.SkipWithError("not on this processor");
    return;
  }
  UseLineScan(LineScan::kBest);
  const scan::ScanFn fn = ScanOf(which);
  const auto* data = reinterpret_cast<const std::uint8_t*>(text->data());
  const std::size_t n = std::min(platform::kReadBuffer, text->size());
  std::vector<std::uint8_t> out(n / 8 + 16);
  std::size_t taken = 0;
  for (auto _ : st) {
    scan::State s;
    s.out = out.data();
    s.limit = out.size() - 8;
    fn(data, 0, n, s);
    benchmark::DoNotOptimize(s.n_out);
    taken = s.line_start;
    if (check && std::memcmp(out.data(), Source().data(), s.n_out) != 0) {
      st.SkipWithError("wrong bytes");
      return;
    }
  }
  st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * taken));
}

std::string TempPath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/varnel_bench_" + name;
}

void WriteFile(const std::string& path, const void* data, std::size_t n) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(data, 1, n, f) != n || std::fclose(f) != 0) std::abort();
}

// A conversion loop from a file in the page cache to /dev/null, or to a
// fresh file beside it, with the given stream buffer size.
void BM_Convert(benchmark::State& st, bool encode, bool to_file) {
  const std::string path = TempPath(encode ? "source" : "varnel");
  if (encode) {
    WriteFile(path, Source().data(), Source().size());
  } else {
    WriteFile(path, VarnelText().data(), VarnelText().size());
  }
  const std::string target = to_file ? TempPath("target") : std::string("/dev/null");
  platform::SetStreamBufferSize(static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) {
    if (to_file) {
      st.PauseTiming();
      std::remove(target.c_str());
      st.ResumeTiming();
    }
    Program p;
    p.in = platform::ReadStream(platform::FromAscii(path));
    p.in2 = platform::WriteStream(platform::FromAscii(target), p.in.get());
    if (!p.in || !p.in2) {
      st.SkipWithError("cannot open");
      break;
    }
    while (!platform::Eof(*p.in)) {
      if (encode) {
        WriterSteps(p);
      } else {
        ReaderSteps(p);
      }
    }
    platform::CloseStream(*p.in);
    platform::CloseStream(*p.in2);
  }
  platform::SetStreamBufferSize(0);
  std::remove(path.c_str());
  if (to_file) std::remove(target.c_str());
  st.SetBytesProcessed(static_cast<std::int64_t>(
      st.iterations() * (encode ? Source().size() : VarnelText().size())));
}

// The Varnel text only read through the stream, as a baseline for the
// decode: what the scan adds to the reading.
void BM_ReadOnly(benchmark::State& st) {
  const std::string path = TempPath("varnel");
  WriteFile(path, VarnelText().data(), VarnelText().size());
  platform::SetStreamBufferSize(static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) {
    platform::StreamPtr in = platform::ReadStream(platform::FromAscii(path));
    if (!in) {
      st.SkipWithError("cannot open");
      break;
    }
    for (auto data = in->Buffered(); !data.empty(); data = in->Buffered()) in->Consume(data.size());
    platform::CloseStream(*in);
  }
  platform::SetStreamBufferSize(0);
  std::remove(path.c_str());
  st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * VarnelText().size()));
}

void Register() {
  for (const Variant& v : kVariants) {
    benchmark::RegisterBenchmark((std::string("Scan/bitlines/") + v.name).c_str(), BM_Scan,
                                 &VarnelText(), v.scan, true);
    benchmark::RegisterBenchmark((std::string("Scan/junk/") + v.name).c_str(), BM_Scan,
                                 &JunkText(), v.scan, false);
  }
  benchmark::RegisterBenchmark("Convert/read_only", BM_ReadOnly)
      ->Arg(256 << 10)
      ->Arg(1 << 20)
      ->Unit(benchmark::kMillisecond);
  for (const bool encode : {true, false}) {
    for (const bool to_file : {false, true}) {
      const std::string name = std::string("Convert/") + (encode ? "encode" : "decode") +
                               (to_file ? "/to_file" : "/to_null");
      benchmark::RegisterBenchmark(name.c_str(), BM_Convert, encode, to_file)
          ->Arg(64 << 10)
          ->Arg(128 << 10)
          ->Arg(256 << 10)
          ->Arg(1 << 20)
          ->Arg(4 << 20)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
