// Decoding the script bundle: shell::Assets::get (fed and drained in 4 KiB slices,
// into a fresh buffer per call) against one-shot BrotliDecoderDecompress of the same
// stored bytes into a buffer of the known decoded size. The two run
// interleaved, alternating which goes first, and the figures are medians.
//
//   bench_asset_decode [--iterations N] [--file BUNDLE.js] [--warm-heap] [--json]
//
// Without --file the bundle is the largest ".js" entry of the compiled-in
// table; with it, the file is packed here the way the table is (quality 11).
// By default freed buffers go back to the kernel, as glibc does with large
// blocks, so each call pays for touching fresh pages; --warm-heap keeps them
// in the heap, which shows how much of the difference is that.
#include <brotli/decode.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "brotli_encode.hpp"
#include "shell/assets.hpp"
#ifdef QUORVA_BENCH_HAVE_TABLE
#include "app_context.hpp"
#endif

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const std::string& why) {
  std::fprintf(stderr, "bench_asset_decode: %s\n", why.c_str());
  std::exit(1);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

std::vector<std::uint8_t> pack(const std::vector<std::uint8_t>& raw, const std::string& file) {
  auto out = quorva::tools::brotli_compress(raw, file);
  if (!out) die(out.error().message);
  return std::move(*out);
}

}  // namespace

int main(int argc, char** argv) {
  int iterations = 300;
  bool json = false;
  bool warm_heap = false;
  std::string file;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--iterations" && i + 1 < argc) {
      iterations = std::atoi(argv[++i]);
    } else if (a == "--file" && i + 1 < argc) {
      file = argv[++i];
    } else if (a == "--warm-heap") {
      warm_heap = true;
    } else if (a == "--json") {
      json = true;
    } else {
      die("usage: bench_asset_decode [--iterations N] [--file BUNDLE.js] [--warm-heap] [--json]");
    }
  }
  if (iterations < 3) die("--iterations must be at least 3");
  if (warm_heap && !(mallopt(M_MMAP_THRESHOLD, 64 << 20) && mallopt(M_TRIM_THRESHOLD, 256 << 20)))
    die("mallopt refused to keep freed memory in the heap");

  // The table's spans must outlive it; these live until exit.
  static std::vector<std::uint8_t> packed;
  static std::vector<shell::AssetEntry> entries;
  std::optional<shell::Assets> own;
  const shell::Assets* table = nullptr;
  std::string source;
  if (!file.empty()) {
    std::ifstream in(file, std::ios::binary);
    if (!in) die("cannot read " + file);
    std::vector<std::uint8_t> raw((std::istreambuf_iterator<char>(in)), {});
    packed = pack(raw, file);
    entries.push_back({"/bundle.js", packed});
    own.emplace(entries, std::span<const std::string_view>{});
    table = &*own;
    source = file + " packed at quality 11";
  } else {
#ifdef QUORVA_BENCH_HAVE_TABLE
    static const shell::Assets compiled_in = quorva::generated::assets();
    table = &compiled_in;
    source = "the compiled-in asset table";
#else
    die("no compiled-in table in this build: pass --file BUNDLE.js");
#endif
  }

  std::string_view path;
  std::span<const std::uint8_t> stored;
  for (auto [p, data] : table->list())
    if (p.ends_with(".js") && data.size() > stored.size()) {
      path = p;
      stored = data;
    }
  if (path.empty()) die("the table has no script");

  auto decoded = table->get(path);
  if (!decoded) die("shell::Assets::get could not decode " + std::string(path));
  const std::size_t decoded_size = decoded->size();
  {
    std::vector<std::uint8_t> check(decoded_size);
    std::size_t n = decoded_size;
    if (BrotliDecoderDecompress(stored.size(), stored.data(), &n, check.data()) !=
            BROTLI_DECODER_RESULT_SUCCESS ||
        n != decoded_size || check != *decoded)
      die("the one-shot decoder disagrees with shell::Assets::get");
  }

  unsigned sink = 0;
  auto time_get = [&] {
    auto t = Clock::now();
    auto bytes = table->get(path);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    if (!bytes) die("shell::Assets::get failed during the run");
    sink += (*bytes)[bytes->size() / 2];
    return ms;
  };
  auto time_oneshot = [&] {
    auto t = Clock::now();
    auto out = std::make_unique_for_overwrite<std::uint8_t[]>(decoded_size);
    std::size_t n = decoded_size;
    auto r = BrotliDecoderDecompress(stored.size(), stored.data(), &n, out.get());
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    if (r != BROTLI_DECODER_RESULT_SUCCESS) die("one-shot decode failed during the run");
    sink += out[n / 2];
    return ms;
  };

  for (int i = 0; i < 10; ++i) {
    time_get();
    time_oneshot();
  }
  std::vector<double> get_ms, oneshot_ms, pair_ratio;
  for (int i = 0; i < iterations; ++i) {
    double g, o;
    if (i % 2) {
      g = time_get();
      o = time_oneshot();
    } else {
      o = time_oneshot();
      g = time_get();
    }
    get_ms.push_back(g);
    oneshot_ms.push_back(o);
    pair_ratio.push_back(g / o);
  }

  double mg = median(get_ms), mo = median(oneshot_ms);
  nlohmann::ordered_json out = {
      {"source", source},
      {"path", path},
      {"stored_bytes", stored.size()},
      {"decoded_bytes", decoded_size},
      {"iterations", iterations},
      {"heap", warm_heap ? "warm" : "default"},
      {"get_median_ms", mg},
      {"oneshot_median_ms", mo},
      {"ratio", mg / mo},
      {"pair_ratio_median", median(pair_ratio)},
      {"checksum", sink},
  };
  if (json) {
    std::printf("%s\n", out.dump().c_str());
  } else {
    std::printf("asset_decode: %s from %s, %s heap\n", std::string(path).c_str(), source.c_str(),
                warm_heap ? "warm" : "default");
    std::printf("  stored %zu bytes, decoded %zu bytes\n", stored.size(), decoded_size);
    std::printf("  Assets::get          %8.3f ms (median of %d)\n", mg, iterations);
    std::printf("  one-shot decompress  %8.3f ms\n", mo);
    std::printf("  ratio                %8.3f (median of pairs %.3f)\n", mg / mo,
                median(pair_ratio));
  }
  return 0;
}
