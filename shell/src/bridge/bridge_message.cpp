#include "bridge/bridge_message.hpp"

#include <glib.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "bridge/base64.hpp"
#include "bridge/json_text.hpp"
#include "shell/json.hpp"

namespace shell {
namespace {

constexpr std::string_view k_invalid = "invalid bridge request";

// The code unit of a \uXXXX escape at `at`, or -1.
long escape_unit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  long unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const int v = g_ascii_xdigit_value(text[i]);
    if (v < 0) return -1;
    unit = unit * 16 + v;
  }
  return unit;
}

bool is_high(long unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low(long unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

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
  if (value.is_discarded()) return fail(std::string(k_invalid));
  return value;
}

}  // namespace

std::string without_lone_surrogates(std::string_view json) {
  std::string out;
  bool copied = false;
  std::size_t at = json.find('\\');
  while (at != std::string_view::npos && at + 1 < json.size()) {
    std::size_t next = at + 2;  // any two-character escape, \\ included
    const long unit = escape_unit(json, at);
    if (unit >= 0) {
      next = at + 6;
      bool lone = is_low(unit);
      if (is_high(unit)) {
        if (is_low(escape_unit(json, at + 6))) {
          next = at + 12;
        } else {
          lone = true;
        }
      }
      if (lone) {
        if (!copied) {
          out.assign(json);
          copied = true;
        }
        out.replace(at, 6, "\\ufffd");
      }
    }
    at = json.find('\\', next);
  }
  if (!copied) out.assign(json);
  return out;
}

Result<BridgeMessage> parse_bridge_message(std::string_view text) {
  const std::size_t split = text.find('\n');
  if (split == std::string_view::npos) return fail(std::string(k_invalid));
  auto header = parse_json(text.substr(0, split));
  if (!header || !header->is_object()) return fail(std::string(k_invalid));
  auto cmd = header->find("cmd");
  if (cmd == header->end() || !cmd->is_string()) return fail(std::string(k_invalid));
  BridgeMessage out;
  out.cmd = std::move(cmd->get_ref<std::string&>());
  if (auto key = header->find("key"); key != header->end() && key->is_string()) {
    out.key = std::move(key->get_ref<std::string&>());
  }
  const std::string_view body = text.substr(split + 1);
  auto bytes = header->find("bytes");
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
