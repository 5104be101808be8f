/*
 * Looks up files in a table of brotli-compressed entries sorted by path and unpacks them on
 * request. get finds the entry by binary search and streams its bytes through a decoder into a new
 * Buffer, so each call decodes afresh and the caller owns the result. An unknown path and an entry
 * that does not decode both come back as nullopt. list and script_hashes copy no content: they
 * hand out views, good only while the data behind them lives.
 */
#include "shell/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace shell {

namespace {

// The decoder's input slices and output pieces: its working memory beyond its
// own state stays this small however large the file is.
constexpr std::size_t k_window = 4096;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

std::optional<Buffer> brotli_decode(std::span<const std::uint8_t> stored) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  // The compressed size is only a first guess; append grows the buffer as pieces arrive.
  Buffer out(stored.size());
  std::uint8_t piece[k_window];
  std::size_t consumed = 0;
  for (;;) {
    const std::size_t slice = std::min(k_window, stored.size() - consumed);
    std::size_t avail_in = slice;
    const std::uint8_t* next_in = stored.data() + consumed;
    std::size_t avail_out = sizeof piece;
    std::uint8_t* next_out = piece;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    // The decoder may stop with input unread when piece is full, so only what it took is counted
    // and the rest is offered again next round.
    consumed += slice - avail_in;
    if (!out.append(piece, sizeof piece - avail_out)) return std::nullopt;

    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean the entry is not what was stored.
        if (consumed != stored.size()) return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (consumed == stored.size()) return std::nullopt;  // truncated
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

}  // namespace

const AssetEntry* Assets::find(std::string_view path) const {
  // Holds only while entries_ is sorted by path in string_view order; an entry out of place would
  // not be found.
  auto it = std::ranges::lower_bound(entries_, path, {}, &AssetEntry::path);
  if (it == entries_.end() || it->path != path) return nullptr;
  return &*it;
}

std::optional<Buffer> Assets::get(std::string_view path) const {
  const AssetEntry* entry = find(path);
  if (!entry) return std::nullopt;
  return brotli_decode(entry->data);
}

std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> Assets::list() const {
  std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> all;
  all.reserve(entries_.size());
  // The spans are the stored bytes, still compressed.
  for (const AssetEntry& e : entries_) all.emplace_back(e.path, e.data);
  return all;
}

std::vector<std::string_view> Assets::script_hashes(std::string_view html_path) const {
  std::vector<std::string_view> hashes(global_.begin(), global_.end());
  for (const PageHashes& page : pages_) {
    // Page hashes follow the global ones; a hash in both lists appears twice here.
    if (page.path == html_path) hashes.insert(hashes.end(), page.hashes.begin(), page.hashes.end());
  }
  return hashes;
}

}  // namespace shell
