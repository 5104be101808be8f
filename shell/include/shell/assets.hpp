#pragma once
// The compiled-in, brotli-compressed front-end files, looked up by exact path.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/buffer.hpp"

namespace shell {

struct AssetEntry {
  std::string_view path;               // "/index.html"
  std::span<const std::uint8_t> data;  // brotli stream
};

struct PageHashes {
  std::string_view path;
  std::span<const std::string_view> hashes;
};

class Assets {
 public:
  // `entries` sorted by path; the spans must outlive the table (static data).
  constexpr Assets(std::span<const AssetEntry> entries,
                   std::span<const std::string_view> global_script_hashes,
                   std::span<const PageHashes> page_hashes = {})
      : entries_(entries), global_(global_script_hashes), pages_(page_hashes) {}

  // Decoded anew on every call; none when missing or undecodable.
  std::optional<Buffer> get(std::string_view path) const;
  // Every (path, stored bytes) pair, undecoded.
  std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> list() const;
  // The global script hashes, then that page's own.
  std::vector<std::string_view> script_hashes(std::string_view html_path) const;

 private:
  const AssetEntry* find(std::string_view path) const;
  std::span<const AssetEntry> entries_;
  std::span<const std::string_view> global_;
  std::span<const PageHashes> pages_;
};

}  // namespace shell
