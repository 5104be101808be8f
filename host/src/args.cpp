#include "args.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "quote_text.hpp"

namespace quorva {

namespace {

// Shortest round-trip digits in plain positional notation, never with an
// exponent, and with ".0" when integral: 2.0, 1.5, 0.0001, 1000...0.0.
std::string plain_float(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  if (ec != std::errc{}) return "NaN";
  std::string_view sci(buf, end - buf);
  std::string out;
  if (sci.starts_with('-')) {
    out += '-';
    sci.remove_prefix(1);
  }
  const auto e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  std::string_view exp_text = sci.substr(e + 1);
  if (exp_text.starts_with('+')) exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
    return out;
  }
  const auto int_len = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= int_len) {
    out += digits;
    out.append(int_len - digits.size(), '0');
    out += ".0";
  } else {
    out.append(digits, 0, int_len);
    out += '.';
    out.append(digits, int_len);
  }
  return out;
}

std::string arg_error(std::string_view command, std::string_view key, std::string_view reason) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return text;
}

}  // namespace

std::string describe_found(const shell::Json& value) {
  using Type = shell::Json::value_t;
  switch (value.type()) {
    case Type::null:
      return "null";
    case Type::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Type::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Type::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Type::number_float:
      return "floating point `" + plain_float(value.get<double>()) + "`";
    case Type::string:
      return "string " + quote_text(value.get_ref<const std::string&>());
    case Type::array:
      return "sequence";
    case Type::object:
      return "map";
    case Type::binary:
      return "byte array";
    case Type::discarded:
      break;
  }
  return "unknown value";
}

shell::Result<std::string_view> string_arg(const shell::Arguments& args, std::string_view command,
                                           std::string_view key) {
  const auto* json = std::get_if<shell::Json>(&args);
  if (!json) {
    std::string reason = "command ";
    reason.append(command)
        .append(" expected a value for key ")
        .append(key)
        .append(" but the IPC call used a bytes payload");
    return shell::fail(arg_error(command, key, reason));
  }
  // Named arguments come as a map; anything else is the wrong type as a whole.
  if (!json->is_object()) {
    return shell::fail(
        arg_error(command, key, "invalid type: " + describe_found(*json) + ", expected a map"));
  }
  const auto it = json->find(key);
  if (it == json->end()) {
    std::string reason = "command ";
    reason.append(command).append(" missing required key ").append(key);
    return shell::fail(arg_error(command, key, reason));
  }
  if (!it->is_string()) {
    return shell::fail(
        arg_error(command, key, "invalid type: " + describe_found(*it) + ", expected a string"));
  }
  return std::string_view(it->get_ref<const std::string&>());
}

}  // namespace quorva
