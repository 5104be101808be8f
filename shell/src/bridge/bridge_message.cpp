/*
 * Splits a posted text at its first line feed into a JSON header and a body, and turns them into a
 * command, a key and arguments. The header decides how the body is read: as base64 when "bytes" is
 * true, otherwise as JSON. A failure in either part comes back as an error, with no half-filled
 * message.
 */
#include "bridge/bridge_message.hpp"

#include <utility>

#include "bridge/base64.hpp"
#include "bridge/json_text.hpp"
#include "shell/json.hpp"

namespace shell {
namespace {

constexpr std::string_view k_invalid = "invalid bridge request";

// The direct reader first; what it leaves goes to the general parser, which
// refuses the unpaired surrogates page strings may hold unless rewritten.
Result<Json> parse_json(std::string_view text) {
  if (auto fast = read_json(text)) return std::move(*fast);
  Json value;
  if (text.find("\\u") == std::string_view::npos) {
    value = Json::parse(text, nullptr, false);
  } else {
    value = Json::parse(without_lone_surrogates(text), nullptr, false);
  }
  // With exceptions turned off, a syntax error shows only as a discarded value.
  if (value.is_discarded()) return fail(std::string(k_invalid));
  return value;
}

}  // namespace

Result<BridgeMessage> parse_bridge_message(std::string_view text) {
  const std::size_t split = text.find('\n');
  if (split == std::string_view::npos) return fail(std::string(k_invalid));
  auto header = parse_json(text.substr(0, split));
  if (!header || !header->is_object()) return fail(std::string(k_invalid));
  auto cmd = header->find("cmd");
  if (cmd == header->end() || !cmd->is_string()) return fail(std::string(k_invalid));
  BridgeMessage out;
  out.cmd = std::move(cmd->get_ref<std::string&>());
  // A key that is not a string counts as none and leaves out.key empty.
  if (auto key = header->find("key"); key != header->end() && key->is_string()) {
    out.key = std::move(key->get_ref<std::string&>());
  }
  const std::string_view body = text.substr(split + 1);
  auto bytes = header->find("bytes");
  // Refused rather than ignored, since this flag decides how the body is read.
  if (bytes != header->end() && !bytes->is_boolean()) return fail(std::string(k_invalid));
  if (bytes != header->end() && bytes->get<bool>()) {
    auto decoded = decode_base64(body);
    if (!decoded) return std::unexpected(decoded.error());
    out.args = std::move(*decoded);
  } else if (body.empty()) {
    out.args = Json(nullptr);
  } else {
    auto args = parse_json(body);
    if (!args) return std::unexpected(args.error());
    out.args = std::move(*args);
  }
  return out;
}

}  // namespace shell
