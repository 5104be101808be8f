// The bridge's message parser, over any text a page could post: headers,
// bodies, base64 byte bodies and unpaired surrogate escapes.
#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/base64.hpp"
#include "bridge/bridge_message.hpp"
#include "bridge/json_text.hpp"
#include "fuzz.hpp"

namespace {

std::string encode_base64(const shell::Bytes& bytes) {
  static constexpr char k_alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) |
                            (i + 1 < bytes.size() ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                            (i + 2 < bytes.size() ? std::uint32_t{bytes[i + 2]} : 0);
    out += k_alphabet[(n >> 18) & 63];
    out += k_alphabet[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? k_alphabet[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? k_alphabet[n & 63] : '=';
  }
  return out;
}

// What the page would post for `message`, in the bridge script's own form.
std::string write_message(const shell::BridgeMessage& message) {
  shell::Json header = {{"cmd", message.cmd}, {"key", message.key}};
  if (const auto* bytes = std::get_if<shell::Bytes>(&message.args)) {
    header["bytes"] = true;
    return header.dump() + "\n" + encode_base64(*bytes);
  }
  return header.dump() + "\n" + std::get<shell::Json>(message.args).dump();
}

std::string strict_dump(const shell::Json& value) {
  try {
    return value.dump(-1, ' ', false, shell::Json::error_handler_t::strict);
  } catch (const shell::Json::exception& e) {
    fuzz::broken("parsed JSON holds only well-formed UTF-8", e.what());
  }
}

void check_base64(std::string_view text) {
  const auto decoded = shell::decode_base64(text);
  if (!decoded) return;
  // Strict: only the canonical form of some bytes is accepted.
  fuzz::require(encode_base64(*decoded) == text, "accepted base64 is canonical", text);
}

void check_surrogates(std::string_view text) {
  const std::string once = shell::without_lone_surrogates(text);
  fuzz::require(once.size() == text.size(), "surrogate repair keeps the length");
  fuzz::require(shell::without_lone_surrogates(once) == once, "surrogate repair is idempotent");
}

// The direct reader agrees with the general parser wherever it answers, and
// the string writer with the general writer.
void check_json_text(std::string_view text) {
  if (const auto fast = shell::read_json(text)) {
    const auto slow = shell::Json::parse(shell::without_lone_surrogates(text), nullptr, false);
    fuzz::require(!slow.is_discarded(), "what the direct reader accepts, the parser accepts", text);
    fuzz::require(*fast == slow, "the direct reader reads what the parser reads", text);
  }
  std::string written;
  if (shell::write_json_string(written, text)) {
    fuzz::require(written == shell::Json(std::string(text)).dump(), "strings are written as dump");
  } else {
    fuzz::require(!fuzz::valid_utf8(text), "only ill-formed UTF-8 is left to dump");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_surrogates(text);
  check_json_text(text);
  const auto split = text.find('\n');
  check_base64(split == std::string_view::npos ? text : text.substr(split + 1));

  const auto parsed = shell::parse_bridge_message(text);
  if (!parsed) {
    fuzz::require(!parsed.error().message.empty(), "a refusal says why");
    return 0;
  }
  fuzz::require(fuzz::valid_utf8(parsed->cmd) && fuzz::valid_utf8(parsed->key),
                "command and key are well-formed UTF-8");
  if (const auto* json = std::get_if<shell::Json>(&parsed->args)) (void)strict_dump(*json);

  // Written back the way the bridge script writes it, it reads the same.
  const auto again = shell::parse_bridge_message(write_message(*parsed));
  fuzz::require(again.has_value(), "a parsed message written back parses");
  fuzz::require(
      again->cmd == parsed->cmd && again->key == parsed->key && again->args == parsed->args,
      "a parsed message written back reads the same");
  return 0;
}
