// The application scheme's path normalisation and serving rules, over a
// request address as the web view hands it to the scheme handler.
#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assets/serve.hpp"
#include "fuzz.hpp"

namespace {

struct File {
  std::string path;
  std::string content;
};

class Table {
 public:
  explicit Table(std::vector<File> files) : files_(std::move(files)) {
    std::ranges::sort(files_, {}, &File::path);
    for (const File& f : files_) {
      std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(f.content.size()) + 16);
      std::size_t size = out.size();
      BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, f.content.size(),
                            reinterpret_cast<const std::uint8_t*>(f.content.data()), &size,
                            out.data());
      out.resize(size);
      stored_.push_back(std::move(out));
    }
    for (std::size_t i = 0; i < files_.size(); ++i)
      entries_.push_back({files_[i].path, stored_[i]});
  }
  shell::Assets assets() const { return shell::Assets(entries_, hashes_); }
  const File* find(std::string_view path) const {
    for (const File& f : files_) {
      if (f.path == path) return &f;
    }
    return nullptr;
  }

 private:
  std::vector<File> files_;
  std::vector<std::vector<std::uint8_t>> stored_;
  std::vector<shell::AssetEntry> entries_;
  std::vector<std::string_view> hashes_{"'sha256-fuzz'"};
};

std::vector<File> site(bool with_entry_page) {
  std::vector<File> files = {
      {"/assets/index-abc.js", "console.log(1)"},
      {"/assets/index-abc.css", "body{}"},
      {"/docs.html", "<p>docs</p>"},
      {"/guide/index.html", "<p>guide</p>"},
      {"/caf\xC3\xA9.html", "<p>caf\xC3\xA9</p>"},
  };
  if (with_entry_page) files.push_back({"/index.html", "<!doctype html><p>entry</p>"});
  return files;
}

void check(const Table& table, bool has_entry_page, std::string_view uri, bool with_policy) {
  const std::string normalised = shell::normalise_request_path(uri);
  fuzz::require(!normalised.empty(), "the normalised path is never empty");
  fuzz::require(fuzz::valid_utf8(normalised), "the normalised path is UTF-8", normalised);

  const std::optional<std::string> csp =
      with_policy ? std::optional<std::string>("default-src 'self'; script-src 'self'")
                  : std::nullopt;
  const auto served =
      shell::serve_asset(table.assets(), uri, csp, [] { return std::string("n1"); });
  if (!served) {
    fuzz::require(!has_entry_page, "with an entry page every path is answered", uri);
    fuzz::require(served.error().message == "asset not found: " + normalised,
                  "the failure names the normalised path", served.error().message);
    return;
  }
  const File* file = table.find(served->path);
  fuzz::require(file != nullptr, "the answer is a file of the table", served->path);
  fuzz::require(std::string_view(reinterpret_cast<const char*>(served->body.data()),
                                 served->body.size()) == file->content,
                "the body is the file's decoded bytes", served->path);
  const bool html = served->path.ends_with(".html");
  fuzz::require(served->content_security_policy.has_value() == with_policy,
                "every answer carries the policy, and only when one is configured", served->path);
  if (served->content_security_policy) {
    fuzz::require(
        (served->content_security_policy->find("'nonce-n1'") != std::string::npos) == html,
        "pages, and pages only, carry the injected scripts' nonce", served->path);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Table with_entry(site(true));
  static const Table without_entry(site(false));
  if (size == 0) return 0;
  // The first byte picks the table and whether a policy is configured.
  const std::uint8_t mode = data[0];
  const std::string_view uri(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool entry = (mode & 1) == 0;
  check(entry ? with_entry : without_entry, entry, uri, (mode & 2) != 0);
  return 0;
}
