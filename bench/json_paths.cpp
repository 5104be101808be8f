// The bridge's JSON work for one greet call, three ways: the request as the
// page posts it (a header line, then the arguments) read into shell::Json,
// and the answer string written as JSON text. The shell's direct reader and
// writer (json_text), nlohmann's SAX interface, and simdjson's DOM parser
// (whose values are then copied into shell::Json, which the handler takes).
// The last two write the answer with nlohmann. Names of 1 KB, 100 KB and
// 1 MB, mostly ASCII with some CJK as in bridge_rtt. One JSON line: the
// median milliseconds per call of each way, and of its reading alone,
// interleaved, rotating the order.
#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bridge/json_text.hpp"
#include "shell/json.hpp"

namespace {

using shell::Json;
using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const std::string& why) {
  std::fprintf(stderr, "bench_json_paths: %s\n", why.c_str());
  std::exit(1);
}

// Builds the value as nlohmann's own DOM parser does, through the SAX
// interface, moving each string in rather than copying it.
class SaxBuilder : public nlohmann::json_sax<Json> {
 public:
  Json result;

  bool null() override { return put(nullptr); }
  bool boolean(bool v) override { return put(v); }
  bool number_integer(number_integer_t v) override { return put(v); }
  bool number_unsigned(number_unsigned_t v) override { return put(v); }
  bool number_float(number_float_t v, const string_t&) override { return put(v); }
  bool string(string_t& v) override { return put(std::move(v)); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(Json::object()); }
  bool key(string_t& k) override {
    key_ = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  Json* place(Json value) {
    if (stack_.empty()) {
      result = std::move(value);
      return &result;
    }
    Json& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    Json& slot = parent[key_];
    slot = std::move(value);
    return &slot;
  }
  bool put(Json value) {
    place(std::move(value));
    return true;
  }
  bool open(Json value) {
    stack_.push_back(place(std::move(value)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }
  std::vector<Json*> stack_;
  std::string key_;
};

Json sax_read(std::string_view text) {
  SaxBuilder builder;
  if (!Json::sax_parse(text, &builder)) die("nlohmann's SAX parser refused the request");
  return std::move(builder.result);
}

Json from_simdjson(simdjson::dom::element e) {
  switch (e.type()) {
    case simdjson::dom::element_type::OBJECT: {
      Json out = Json::object();
      for (auto [k, v] : simdjson::dom::object(e)) out[std::string(k)] = from_simdjson(v);
      return out;
    }
    case simdjson::dom::element_type::ARRAY: {
      Json out = Json::array();
      for (auto v : simdjson::dom::array(e)) out.push_back(from_simdjson(v));
      return out;
    }
    case simdjson::dom::element_type::STRING:
      return std::string(std::string_view(e));
    case simdjson::dom::element_type::INT64:
      return std::int64_t(e);
    case simdjson::dom::element_type::UINT64:
      return std::uint64_t(e);
    case simdjson::dom::element_type::DOUBLE:
      return double(e);
    case simdjson::dom::element_type::BOOL:
      return bool(e);
    case simdjson::dom::element_type::NULL_VALUE:
      return nullptr;
  }
  return nullptr;
}

// The parser keeps its buffers between calls, as the bridge's would.
simdjson::dom::parser& simd_parser() {
  static simdjson::dom::parser parser;
  return parser;
}

Json simd_read(std::string_view text) {
  simdjson::dom::element root;
  if (simd_parser().parse(text.data(), text.size()).get(root)) die("simdjson refused the request");
  return from_simdjson(root);
}

std::string nlohmann_write(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

struct Way {
  const char* name;
  std::function<Json(std::string_view)> read;
  std::function<std::string(const std::string&)> write;
};

std::string payload(std::size_t bytes) {
  std::string unit = "Quorva 用户 ";
  std::string out;
  while (out.size() < bytes) out += unit;
  return out;
}

double median(std::vector<double> xs) {
  std::sort(xs.begin(), xs.end());
  const std::size_t m = xs.size() / 2;
  return xs.size() % 2 ? xs[m] : (xs[m - 1] + xs[m]) / 2;
}

}  // namespace

int main() {
  const std::vector<Way> ways = {
      {"json_text",
       [](std::string_view t) {
         auto v = shell::read_json(t);
         if (!v) die("json_text refused the request");
         return std::move(*v);
       },
       [](const std::string& s) {
         std::string out;
         if (!shell::write_json_string(out, s)) die("json_text refused the answer");
         return out;
       }},
      {"nlohmann_sax", sax_read, [](const std::string& s) { return nlohmann_write(Json(s)); }},
      {"simdjson", simd_read, [](const std::string& s) { return nlohmann_write(Json(s)); }},
  };
  struct Size {
    const char* key;
    std::size_t bytes;
    int rounds;
  };
  const Size sizes[] = {{"kb1", 1024, 2001}, {"kb100", 100 * 1024, 401}, {"mb1", 1024 * 1024, 61}};
  const std::string header = R"({"cmd":"greet","key":"0123456789abcdef0123456789abcdef"})";

  Json report = {{"ok", true}};
  std::size_t sink = 0;
  for (const Size& size : sizes) {
    const std::string name = payload(size.bytes);
    const std::string body = Json({{"name", name}}).dump();
    const std::string greeting = "Hello, " + name + "! Welcome to Quorva Desktop.";
    // simdjson reads past the end unless the text carries its padding.
    const simdjson::padded_string padded_header(header), padded_body(body);
    std::vector<std::vector<double>> times(ways.size()), reads(ways.size());
    for (int round = 0; round < size.rounds; ++round) {
      for (std::size_t k = 0; k < ways.size(); ++k) {
        const std::size_t w = (round + k) % ways.size();
        const Way& way = ways[w];
        const bool simd = std::string_view(way.name) == "simdjson";
        const auto start = Clock::now();
        Json h = way.read(simd ? std::string_view(padded_header) : std::string_view(header));
        Json args = way.read(simd ? std::string_view(padded_body) : std::string_view(body));
        const auto read = Clock::now();
        const std::string answer = way.write(greeting);
        const auto end = Clock::now();
        times[w].push_back(std::chrono::duration<double, std::milli>(end - start).count());
        reads[w].push_back(std::chrono::duration<double, std::milli>(read - start).count());
        if (args["name"].get_ref<const std::string&>().size() != name.size() || h["cmd"] != "greet")
          die(std::string(way.name) + " read the request wrongly");
        sink += answer.size();
      }
    }
    for (std::size_t w = 0; w < ways.size(); ++w) {
      const std::string prefix = std::string(size.key) + "_" + ways[w].name;
      report[prefix + "_ms"] = median(times[w]);
      report[prefix + "_read_ms"] = median(reads[w]);
    }
  }
  if (sink == 0) die("nothing was written");
  std::printf("%s\n", report.dump().c_str());
}
