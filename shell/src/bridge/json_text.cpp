/*
 * Reads JSON text into a Json value, replaces unpaired surrogate escapes in JSON text, and writes
 * strings as JSON literals. Reading is a single pass by recursive descent that gives up with
 * nullopt at the first thing it does not accept, leaving the caller free to try another parser.
 * literal_run serves both reading and writing, so both copy plain runs whole and hold them to
 * well-formed UTF-8. unicode_escape serves both the reader and the rewriter, so an unpaired
 * surrogate becomes U+FFFD either way.
 */
#include "bridge/json_text.hpp"

#include <glib.h>

#include <array>
#include <cstdint>

namespace shell {
namespace {

// Bounds the recursion of read, object and array, and with it the stack: 256 nested arrays are
// read, a 257th is refused.
constexpr int k_max_depth = 256;

// The bytes that end a run a JSON string holds as it is: the quote, the
// backslash and the control characters.
constexpr auto k_ends_run = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = true;
  table['"'] = table['\\'] = true;
  return table;
}();

// The end of the run from `at` that a JSON string holds as it is.
// `ill_formed` is set when the run is not well-formed UTF-8.
std::size_t literal_run(std::string_view s, std::size_t at, bool& ill_formed) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t end = at;
  while (end < s.size() && !k_ends_run[p[end]]) ++end;
  // The bytes that end a run are all ASCII, so a run cannot stop inside a multi-byte character,
  // and checking run by run is as strict as checking the whole string. A NUL ends a run as well,
  // so it never reaches this check.
  ill_formed = !g_utf8_validate_len(s.data() + at, end - at, nullptr);
  return end;
}

// The code unit of a \uXXXX escape at `at`, or -1.
long escape_unit(std::string_view text, std::size_t at) {
  // The bounds test lets callers ask past the end of the text, as unicode_escape does for a second
  // escape.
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

void append_utf8(std::string& out, gunichar cp) {
  char bytes[6];
  out.append(bytes, g_unichar_to_utf8(cp, bytes));
}

// On success each reading method leaves at_ just past what it read. After a failure at_ and the
// output are of no use, and document drops them.
class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  std::optional<Json> document() {
    Json value;
    space();
    if (!read(value, 0)) return std::nullopt;
    space();
    // Anything but white space after the value refuses the whole text.
    if (at_ != s_.size()) return std::nullopt;
    return value;
  }

 private:
  std::string_view s_;
  std::size_t at_ = 0;

  bool more() const { return at_ < s_.size(); }
  char peek() const { return s_[at_]; }

  void space() {
    while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at_;
  }

  bool word(std::string_view w) {
    // Near the end of the text substr gives a shorter piece, which cannot match.
    if (s_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }

  bool read(Json& out, int depth) {
    if (!more()) return false;
    switch (peek()) {
      case '{':
        return object(out, depth + 1);
      case '[':
        return array(out, depth + 1);
      case '"': {
        std::string text;
        if (!string(text)) return false;
        out = std::move(text);
        return true;
      }
      case 't':
        // Set before the word is checked; if the check fails, the value is dropped with the rest.
        out = true;
        return word("true");
      case 'f':
        out = false;
        return word("false");
      case 'n':
        out = nullptr;
        return word("null");
      default:
        return number(out);
    }
  }

  bool object(Json& out, int depth) {
    if (depth > k_max_depth) return false;
    ++at_;
    out = Json::object();
    space();
    if (more() && peek() == '}') {
      ++at_;
      return true;
    }
    while (true) {
      std::string name;
      // Also reached after a comma, so a trailing one as in {"a":1,} is refused here.
      if (!more() || peek() != '"' || !string(name)) return false;
      space();
      if (!more() || peek() != ':') return false;
      ++at_;
      space();
      Json value;
      if (!read(value, depth)) return false;
      // A repeated name keeps its first place and its last value.
      out[std::move(name)] = std::move(value);
      space();
      if (!more()) return false;
      if (peek() == '}') {
        ++at_;
        return true;
      }
      if (peek() != ',') return false;
      ++at_;
      space();
    }
  }

  bool array(Json& out, int depth) {
    if (depth > k_max_depth) return false;
    ++at_;
    out = Json::array();
    space();
    if (more() && peek() == ']') {
      ++at_;
      return true;
    }
    while (true) {
      Json value;
      // In "[1,]" the closing bracket arrives here as a value, goes to number and is refused.
      if (!read(value, depth)) return false;
      out.push_back(std::move(value));
      space();
      if (!more()) return false;
      if (peek() == ']') {
        ++at_;
        return true;
      }
      if (peek() != ',') return false;
      ++at_;
      space();
    }
  }

  // The grammar is checked here; the value comes from the general parser, so
  // integers and doubles are typed exactly as everywhere else.
  bool number(Json& out) {
    const std::size_t start = at_;
    const auto digits = [&] {
      const std::size_t from = at_;
      while (more() && peek() >= '0' && peek() <= '9') ++at_;
      return at_ > from;
    };
    if (more() && peek() == '-') ++at_;
    // A leading zero stands alone: in "01" the number ends after the 0, and the caller then
    // refuses the 1.
    if (more() && peek() == '0') {
      ++at_;
    } else if (!digits()) {
      return false;
    }
    if (more() && peek() == '.') {
      ++at_;
      if (!digits()) return false;
    }
    if (more() && (peek() == 'e' || peek() == 'E')) {
      ++at_;
      if (more() && (peek() == '+' || peek() == '-')) ++at_;
      if (!digits()) return false;
    }
    // The grammar has passed, yet the parser may still refuse the value, as with 1e999, which no
    // double can hold.
    out = Json::parse(s_.substr(start, at_ - start), nullptr, false);
    return !out.is_discarded();
  }

  // At the backslash.
  bool escape(std::string& out) {
    if (s_.substr(at_, 2) == "\\u") {
      // A surrogate pair is taken as one escape of 12 characters; length 0 marks a malformed one.
      const UnicodeEscape e = unicode_escape(s_, at_);
      if (!e.length) return false;
      append_utf8(out, e.code_point);
      at_ += e.length;
      return true;
    }
    // Steps onto the character after the backslash; a text that ends there is refused.
    if (++at_ == s_.size()) return false;
    const char c = s_[at_++];
    switch (c) {
      case '"':
        out.push_back('"');
        return true;
      case '\\':
        out.push_back('\\');
        return true;
      case '/':
        out.push_back('/');
        return true;
      case 'b':
        out.push_back('\b');
        return true;
      case 'f':
        out.push_back('\f');
        return true;
      case 'n':
        out.push_back('\n');
        return true;
      case 'r':
        out.push_back('\r');
        return true;
      case 't':
        out.push_back('\t');
        return true;
      default:
        return false;
    }
  }

  bool string(std::string& out) {
    ++at_;
    while (true) {
      bool ill_formed = false;
      const std::size_t run = at_;
      at_ = literal_run(s_, at_, ill_formed);
      out.append(s_.substr(run, at_ - run));
      // literal_run stops at the end of the text too, so an unterminated string fails here.
      if (ill_formed || !more()) return false;
      if (peek() == '"') {
        ++at_;
        return true;
      }
      if (peek() != '\\') return false;  // a control character
      if (!escape(out)) return false;
    }
  }
};

}  // namespace

UnicodeEscape unicode_escape(std::string_view text, std::size_t at) {
  const long unit = escape_unit(text, at);
  if (unit < 0) return {};
  if (is_high(unit)) {
    const long low = escape_unit(text, at + 6);
    // A missing or malformed second escape is -1, which is not in the low range.
    if (is_low(low)) {
      return {0x10000 + ((std::uint32_t(unit) - 0xD800) << 10) + (std::uint32_t(low) - 0xDC00), 12,
              false};
    }
  }
  // The next escape, if any, is read on its own.
  if (is_high(unit) || is_low(unit)) return {0xFFFD, 6, true};
  return {std::uint32_t(unit), 6, false};
}

std::string without_lone_surrogates(std::string_view json) {
  std::string out;
  bool copied = false;
  std::size_t at = json.find('\\');
  // A backslash that is the last character starts no escape and ends the search.
  while (at != std::string_view::npos && at + 1 < json.size()) {
    const UnicodeEscape e = unicode_escape(json, at);
    if (e.lone) {
      if (!copied) {
        out.assign(json);
        copied = true;
      }
      // The replacement is six characters like the escape it covers, so positions found in json
      // stay right in out.
      out.replace(at, 6, "\\ufffd");
    }
    // Any other escape is two characters, \\ included.
    at = json.find('\\', at + (e.length ? e.length : 2));
  }
  if (!copied) out.assign(json);
  return out;
}

std::optional<Json> read_json(std::string_view text) {
  return Reader(text).document();
}

// Appends text to out as a quoted JSON string. On ill-formed UTF-8 it returns false with out cut
// back to its former contents, so a caller may go on using it.
bool write_json_string(std::string& out, std::string_view text) {
  static constexpr char k_hex[] = "0123456789abcdef";
  const std::size_t was = out.size();
  out.reserve(was + text.size() + 2);
  out.push_back('"');
  std::size_t at = 0;
  while (at < text.size()) {
    bool ill_formed = false;
    const std::size_t run = at;
    at = literal_run(text, at, ill_formed);
    if (ill_formed) {
      out.resize(was);
      return false;
    }
    out.append(text.substr(run, at - run));
    // Reached when the last run goes to the end; there is no character left to escape.
    if (at == text.size()) break;
    const auto c = static_cast<unsigned char>(text[at++]);
    switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\b':
        out.append("\\b");
        break;
      case '\f':
        out.append("\\f");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      default:
        out.append("\\u00");
        out.push_back(k_hex[c >> 4]);
        out.push_back(k_hex[c & 0xF]);
    }
  }
  out.push_back('"');
  return true;
}

}  // namespace shell
