#include "dispatch.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "args.hpp"
#include "commands.hpp"
#include "fake_openers/fake_openers.hpp"
#include "shell/route.hpp"
#include "shell/runtime.hpp"

namespace {

using quorva::testing::FakeOpeners;
using shell::Answer;
using shell::Arguments;
using shell::Bytes;
using shell::CommandRequest;
using shell::Json;
using namespace std::string_literals;

// Collects every answer a request gets, from whichever thread gives it.
class Recording {
 public:
  shell::Resolver resolver(const std::string& name, shell::PageLife page = nullptr) {
    return shell::Resolver(
        name,
        [state = state_](Answer a) {
          std::lock_guard lock(state->mutex);
          if (state->answers.empty()) state->first.set_value(a);
          state->answers.push_back(std::move(a));
        },
        std::move(page));
  }
  // A request from the page whose life is `page` (none: one that never goes).
  CommandRequest request(std::string name, Arguments args, shell::PageLife page = nullptr) {
    shell::Resolver r = resolver(name, std::move(page));
    return CommandRequest{std::move(name), std::move(args), "main", "quorva://localhost/",
                          std::move(r)};
  }
  // Blocks until the first answer; later ones would still be counted.
  Answer first() { return state_->first_future.get(); }
  std::size_t count() const {
    std::lock_guard lock(state_->mutex);
    return state_->answers.size();
  }

 private:
  struct State {
    std::mutex mutex;
    std::vector<Answer> answers;
    std::promise<Answer> first;
    std::shared_future<Answer> first_future = first.get_future().share();
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

Arguments json_args(const char* text) {
  return Json::parse(text);
}

const std::string k_greeting_ann = "Hello, Ann! Welcome to Quorva Desktop.";

std::string arg_error(const std::string& command, const std::string& key,
                      const std::string& reason) {
  return "invalid args `" + key + "` for command `" + command + "`: " + reason;
}

// The decoder's description of a wrong value, as the page reads it.
TEST(ArgumentErrors, DescribeTheWrongValue) {
  struct Case {
    const char* json;
    std::string found;
  } cases[] = {
      {"5", "integer `5`"},
      {"-5", "integer `-5`"},
      {"0", "integer `0`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      {"-9223372036854775808", "integer `-9223372036854775808`"},
      {"true", "boolean `true`"},
      {"false", "boolean `false`"},
      {"null", "null"},
      {"[]", "sequence"},
      {"[\"Ann\"]", "sequence"},
      {"{}", "map"},
      {"{\"name\":\"Ann\"}", "map"},
      {"1.5", "floating point `1.5`"},
      {"2.0", "floating point `2.0`"},
      {"-0.25", "floating point `-0.25`"},
      {"1e-7", "floating point `0.0000001`"},
      {"0.1", "floating point `0.1`"},
      {"123456789.125", "floating point `123456789.125`"},
      // Beyond 64 bits a number is read as a float, printed without exponent.
      {"123456789012345678901234567890", "floating point `123456789012345680000000000000.0`"},
      {"1e300", "floating point `1" + std::string(300, '0') + ".0`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Recording rec;
    auto request = rec.request("greet", Json{{"name", Json::parse(c.json)}});
    ASSERT_TRUE(quorva::dispatch_command(request));
    const Answer answer = rec.first();
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value,
              arg_error("greet", "name", "invalid type: " + c.found + ", expected a string"));
  }
}

TEST(ArgumentErrors, DescribeQuotedStringsUnambiguously) {
  EXPECT_EQ(quorva::describe_found("plain"), "string \"plain\"");
  EXPECT_EQ(quorva::describe_found("q\"b\\n\nt\tz\0e\x1b"s),
            "string \"q\\\"b\\\\n\\nt\\tz\\0e\\u{1b}\"");
  EXPECT_EQ(quorva::describe_found("张伟"), "string \"张伟\"");
}

TEST(Greet, AnswersTheGreetingOrTheArgumentError) {
  const std::string missing = arg_error("greet", "name", "command greet missing required key name");
  const std::string bytes = arg_error(
      "greet", "name",
      "command greet expected a value for key name but the IPC call used a bytes payload");
  struct Case {
    const char* label;
    Arguments args;
    bool ok;
    std::string value;
  } cases[] = {
      {"name", json_args(R"({"name":"Ann"})"), true, k_greeting_ann},
      {"extra keys", json_args(R"({"x":1,"name":"Ann","y":[1]})"), true, k_greeting_ann},
      {"empty name", json_args(R"({"name":""})"), true, "Hello, ! Welcome to Quorva Desktop."},
      {"no arguments", json_args("{}"), false, missing},
      {"other keys only", json_args(R"({"Name":"Ann","name ":"Ann"})"), false, missing},
      {"number", json_args(R"({"name":5})"), false,
       arg_error("greet", "name", "invalid type: integer `5`, expected a string")},
      {"byte body", Bytes{1, 2, 3}, false, bytes},
      {"empty byte body", Bytes{}, false, bytes},
      {"string instead of a map", json_args(R"("Ann")"), false,
       arg_error("greet", "name", "invalid type: string \"Ann\", expected a map")},
      {"null instead of a map", json_args("null"), false,
       arg_error("greet", "name", "invalid type: null, expected a map")},
      {"array as JSON", json_args(R"(["Ann"])"), false,
       arg_error("greet", "name", "invalid type: sequence, expected a map")},
      {"number instead of a map", json_args("7"), false,
       arg_error("greet", "name", "invalid type: integer `7`, expected a map")},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    Recording rec;
    auto request = rec.request("greet", std::move(c.args));
    ASSERT_TRUE(quorva::dispatch_command(request));
    ASSERT_EQ(rec.count(), 1u) << "greet answers before it returns";
    const Answer answer = rec.first();
    EXPECT_EQ(answer.ok, c.ok);
    EXPECT_EQ(answer.value, c.value);
  }
}

TEST(GetSystemInfo, IgnoresWhateverArgumentsCome) {
  const Json expected = quorva::to_json(quorva::get_system_info());
  Arguments cases[] = {json_args("{}"), json_args(R"({"os":"windows","x":[1,{"y":null}]})"),
                       json_args("null"), json_args(R"("text")"), Bytes{0xff, 0x00}};
  for (auto& args : cases) {
    Recording rec;
    auto request = rec.request("get_system_info", std::move(args));
    ASSERT_TRUE(quorva::dispatch_command(request));
    ASSERT_EQ(rec.count(), 1u);
    const Answer answer = rec.first();
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.value.dump(), expected.dump());
  }
}

TEST(Dispatch, NamesMatchExactlyOrAreNotFound) {
  const std::string names[] = {
      "Greet",           "GREET",       "greet ",        " greet", "greet\n",  "get_system_info2",
      "get-system-info", "openBrowser", "open_browser_", "",       "greet\0"s, "\0greet"s,
      "plugin",          "greetings",   "gree",
  };
  const shell::PermissionTable acl;
  for (const auto& name : names) {
    SCOPED_TRACE(testing::PrintToString(name));
    Recording rec;
    auto request = rec.request(name, json_args(R"({"name":"Ann","url":"https://a"})"));
    EXPECT_FALSE(quorva::dispatch_command(request));
    EXPECT_TRUE(request.resolver.pending()) << "a declined request is left to the shell";

    Recording routed;
    shell::route_request(acl, quorva::dispatch_command,
                         routed.request(name, json_args(R"({"name":"Ann"})")));
    ASSERT_EQ(routed.count(), 1u);
    const Answer answer = routed.first();
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, "Command " + name + " not found");
  }
}

TEST(Dispatch, RoutedCommandsReachTheDispatcher) {
  const shell::PermissionTable acl;
  Recording rec;
  shell::route_request(acl, quorva::dispatch_command,
                       rec.request("greet", json_args(R"({"name":"Ann"})")));
  const Answer answer = rec.first();
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.value, k_greeting_ann);
}

class OpenBrowser : public ::testing::Test {
 protected:
  FakeOpeners fakes;
};

TEST_F(OpenBrowser, ReturnsAtOnceAndAnswersWhenTheOpenerExits) {
  Recording rec;
  auto request = rec.request("open_browser", json_args(R"({"url":"https://example.com"})"));
  ASSERT_TRUE(quorva::dispatch_command_with_opener(request, fakes.gate()));
  EXPECT_FALSE(request.resolver.pending()) << "the task owns the request";
  fakes.wait_for_gates(1);
  EXPECT_EQ(rec.count(), 0u) << "answered before the opener exited";
  fakes.release();
  const Answer answer = rec.first();
  EXPECT_TRUE(answer.ok);
  EXPECT_TRUE(answer.value.is_null());
}

// A reload or a crash ends the page while its calls wait for a worker.
TEST_F(OpenBrowser, ACallWhosePageHasGoneIsDroppedUnstarted) {
  auto live = std::make_shared<std::atomic<bool>>(false);
  std::promise<Answer> answered;
  CommandRequest request{
      "open_browser", json_args(R"({"url":"https://example.com"})"), "main", "quorva://localhost/",
      shell::Resolver(
          "open_browser", [&](Answer a) { answered.set_value(std::move(a)); }, live)};
  ASSERT_TRUE(quorva::dispatch_command_with_opener(request, fakes.recorder()));
  const Answer answer = answered.get_future().get();
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, "Command open_browser was dropped without an answer");
  EXPECT_FALSE(fakes.recorded_args().has_value()) << "the opener ran for a page that was gone";
}

TEST_F(OpenBrowser, RejectsWithTheArgumentOrOpenerError) {
  const auto failing = fakes.exits(1);
  const auto missing = fakes.missing();
  struct Case {
    const char* label;
    Arguments args;
    const quorva::OpenerCommand* opener;
    std::string error;
  } cases[] = {
      {"no url", json_args("{}"), &failing,
       arg_error("open_browser", "url", "command open_browser missing required key url")},
      {"number", json_args(R"({"url":5})"), &failing,
       arg_error("open_browser", "url", "invalid type: integer `5`, expected a string")},
      {"byte body", Bytes{'h', 't'}, &failing,
       arg_error("open_browser", "url",
                 "command open_browser expected a value for key url but the IPC call used a "
                 "bytes payload")},
      {"opener exits 1", json_args(R"({"url":"https://a"})"), &failing,
       "Launcher \"" + failing.program + "\" \"https://a\" failed with exit status: 1"},
      {"no opener", json_args(R"({"url":"https://a"})"), &missing,
       "No such file or directory (os error 2)"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    Recording rec;
    auto request = rec.request("open_browser", std::move(c.args));
    ASSERT_TRUE(quorva::dispatch_command_with_opener(request, *c.opener));
    const Answer answer = rec.first();
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, c.error);
  }
}

// These never start anything, so the real opener is safe to use.
TEST(OpenBrowserDefault, RefusesWhatTheOpenerMustNeverSee) {
  struct Case {
    const char* json;
    std::string error;
  } cases[] = {
      {R"({"url":"-x"})",
       "refused a relative address: only absolute http, https, mailto and tel addresses are "
       "opened"},
      {R"js({"url":"javascript:alert(1)"})js",
       "refused an address with the scheme \"javascript\": only http, https, mailto and tel "
       "addresses are opened"},
      {R"({"url":"https://a\nb"})", "refused an address with a control character (U+000A)"},
      {R"({"url":"https://a\u0000b"})", "nul byte found in provided data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Recording rec;
    auto request = rec.request("open_browser", json_args(c.json));
    ASSERT_TRUE(quorva::dispatch_command(request));
    const Answer answer = rec.first();
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, c.error);
  }
}

// A refused address starts no process, not even one that would fail.
TEST_F(OpenBrowser, RefusedAddressesStartNoProcess) {
  const auto recorder = fakes.recorder();
  for (const char* url : {"file:///etc/passwd", "/etc/passwd", "https://a\rb"}) {
    Recording rec;
    auto request = rec.request("open_browser", Json({{"url", url}}));
    ASSERT_TRUE(quorva::dispatch_command_with_opener(request, recorder));
    EXPECT_FALSE(rec.first().ok) << url;
  }
  EXPECT_FALSE(fakes.recorded_args()) << "the opener ran";
}

// Schemes are case-insensitive, but xdg-open looks the handler up by the
// scheme as written: "HTTPS:" found none and failed with status 3.
TEST_F(OpenBrowser, TheOpenerIsHandedTheSchemeInLowerCase) {
  const auto recorder = fakes.recorder();
  const std::pair<const char*, const char*> cases[] = {
      {"HTTPS://Example.COM/Path?Q=A", "https://Example.COM/Path?Q=A"},
      {"hTTp://example.com/", "http://example.com/"},
      {"MailTo:Ann@example.com?Subject=Hi", "mailto:Ann@example.com?Subject=Hi"},
      {"TEL:+1-555-0100", "tel:+1-555-0100"},
      {"https://example.com/HTTPS:", "https://example.com/HTTPS:"},
  };
  for (const auto& [url, handed] : cases) {
    Recording rec;
    auto request = rec.request("open_browser", Json({{"url", url}}));
    ASSERT_TRUE(quorva::dispatch_command_with_opener(request, recorder));
    EXPECT_TRUE(rec.first().ok) << url;
    EXPECT_EQ(fakes.recorded_args(), std::vector<std::string>{handed}) << url;
  }
}

// A reload drops the old page's waiting calls, and their places come back
// then, not when a worker reaches them after the running openers.
TEST_F(OpenBrowser, AReloadGivesBackThePlacesOfTheCallsItDropped) {
  auto gate = fakes.gate();
  gate.start_window = std::chrono::minutes(1);
  auto old_page = std::make_shared<std::atomic<bool>>(true);
  std::vector<Recording> old_calls(quorva::k_open_browser_waiting);
  for (auto& rec : old_calls) {
    auto request =
        rec.request("open_browser", json_args(R"({"url":"https://ok.example/"})"), old_page);
    ASSERT_TRUE(quorva::dispatch_command_with_opener(request, gate));
  }
  const auto workers = shell::async_runtime().workers();
  fakes.wait_for_gates(static_cast<int>(workers));
  old_page->store(false);

  std::vector<Recording> new_calls(quorva::k_open_browser_waiting - workers);
  for (auto& rec : new_calls) {
    auto request = rec.request("open_browser", json_args(R"({"url":"https://ok.example/new"})"));
    ASSERT_TRUE(quorva::dispatch_command_with_opener(request, gate));
    EXPECT_EQ(rec.count(), 0u) << "refused: " << rec.first().value.dump();
  }
  fakes.release();
  for (auto& rec : new_calls) EXPECT_TRUE(rec.first().ok) << rec.first().value.dump();
  std::size_t dropped = 0;
  for (auto& rec : old_calls) {
    if (rec.first().value == "Command open_browser was dropped without an answer") ++dropped;
  }
  EXPECT_EQ(dropped, quorva::k_open_browser_waiting - workers);
}

TEST_F(OpenBrowser, ConcurrentCallsEachSettleWithTheirOwnAnswer) {
  const auto gate = fakes.gate();
  Recording ok, failing;
  auto first = ok.request("open_browser", json_args(R"({"url":"https://ok.example/"})"));
  auto second = failing.request("open_browser", json_args(R"({"url":"https://fail.example/"})"));
  ASSERT_TRUE(quorva::dispatch_command_with_opener(first, gate));
  ASSERT_TRUE(quorva::dispatch_command_with_opener(second, gate));
  // Both openers are running at the same moment before either may finish.
  fakes.wait_for_gates(2);
  fakes.release();

  const Answer a = ok.first();
  const Answer b = failing.first();
  EXPECT_TRUE(a.ok);
  EXPECT_TRUE(a.value.is_null());
  EXPECT_FALSE(b.ok);
  EXPECT_EQ(b.value, "Launcher \"" + gate.program +
                         "\" \"https://fail.example/\" failed with exit status: 7");
  EXPECT_EQ(ok.count(), 1u);
  EXPECT_EQ(failing.count(), 1u);
}

// A page calling far faster than the opener answers: the calls beyond the
// bound are refused at once, refusals keep their own reason, and the places
// come back as the waiting calls are answered.
TEST_F(OpenBrowser, AtMostTheBoundWaitAndTheRestAreRefusedAtOnce) {
  auto gate = fakes.gate();
  gate.start_window = std::chrono::minutes(1);
  std::vector<Recording> waiting(quorva::k_open_browser_waiting);
  for (auto& rec : waiting) {
    auto request = rec.request("open_browser", json_args(R"({"url":"https://ok.example/"})"));
    ASSERT_TRUE(quorva::dispatch_command_with_opener(request, gate));
  }
  fakes.wait_for_gates(static_cast<int>(shell::async_runtime().workers()));
  for (const char* json : {R"({"url":"https://ok.example/more"})", R"({"url":"mailto:a@b"})"}) {
    Recording beyond;
    auto request = beyond.request("open_browser", json_args(json));
    ASSERT_TRUE(quorva::dispatch_command_with_opener(request, gate));
    ASSERT_EQ(beyond.count(), 1u) << json << ": a call beyond the bound waited";
    EXPECT_EQ(beyond.first().value, std::string(quorva::k_opener_busy));
  }
  Recording refused;
  auto request = refused.request("open_browser", json_args(R"({"url":"file:///etc/passwd"})"));
  ASSERT_TRUE(quorva::dispatch_command_with_opener(request, gate));
  ASSERT_EQ(refused.count(), 1u);
  EXPECT_EQ(refused.first().value,
            "refused an address with the scheme \"file\": only http, https, mailto and tel "
            "addresses are opened");
  for (const auto& rec : waiting) EXPECT_EQ(rec.count(), 0u) << "answered before the release";

  fakes.release();
  for (auto& rec : waiting) EXPECT_TRUE(rec.first().ok);
  // Answered, so every place is free again.
  std::vector<Recording> again(quorva::k_open_browser_waiting);
  for (auto& rec : again) {
    auto more = rec.request("open_browser", json_args(R"({"url":"https://ok.example/"})"));
    ASSERT_TRUE(quorva::dispatch_command_with_opener(more, gate));
  }
  for (auto& rec : again) EXPECT_TRUE(rec.first().ok) << rec.first().value.dump();
}

// Builds nesting iteratively; the parser keeps its own stack.
Json deeply_nested(std::size_t depth) {
  return Json::parse(std::string(depth, '[') + std::string(depth, ']'));
}

using HostileInput = OpenBrowser;

TEST_F(HostileInput, IsAnsweredExactlyOnce) {
  constexpr std::size_t k_depth = 100000;
  const std::string huge(16 << 20, 'a');
  const std::string long_name(1 << 20, 'g');
  const std::string invalid_utf8 = "\xff\xfe\xc3(\xed\xa0\x80";

  struct Case {
    std::string label;
    std::string name;
    std::function<Arguments()> args;
  };
  std::vector<Case> cases;
  auto obj = [](const char* key, Json v) {
    Json o = Json::object();
    o[key] = std::move(v);
    return o;
  };
  for (const std::string command : {"greet", "open_browser", "get_system_info"}) {
    const char* key = command == "greet" ? "name" : "url";
    cases.push_back({command + " nested key", command,
                     [&, key] { return Arguments(obj(key, deeply_nested(k_depth))); }});
    cases.push_back(
        {command + " nested args", command, [&] { return Arguments(deeply_nested(k_depth)); }});
    cases.push_back({command + " nested object", command, [&, key] {
                       return Arguments(Json::parse(R"({")" + std::string(key) + R"(":)" +
                                                    std::string(k_depth, '[') + "{}" +
                                                    std::string(k_depth, ']') + "}"));
                     }});
    cases.push_back(
        {command + " huge string", command, [&, key] { return Arguments(obj(key, huge)); }});
    cases.push_back(
        {command + " huge string as args", command, [&] { return Arguments(Json(huge)); }});
    cases.push_back({command + " invalid UTF-8 bytes", command,
                     [&] { return Arguments(Bytes(invalid_utf8.begin(), invalid_utf8.end())); }});
    cases.push_back({command + " huge bytes", command,
                     [&] { return Arguments(Bytes(huge.begin(), huge.end())); }});
    for (const char* value : {"null", "true", "0", "-1", "1.5", "1e308", "\"\"", "\"-\"",
                              "\"\\u0000\"", "[]", "{}", "\"https://a\""}) {
      cases.push_back({command + " " + key + "=" + value, command,
                       [obj, key, value] { return Arguments(obj(key, Json::parse(value))); }});
      cases.push_back(
          {command + " args=" + value, command, [value] { return Arguments(Json::parse(value)); }});
    }
  }
  for (const auto& name : {""s, long_name, "\0"s, "greet\0name"s, invalid_utf8, "plugin:"s,
                           "plugin:shell|open"s, std::string(k_depth, '[')}) {
    cases.push_back({"odd name " + std::to_string(name.size()), name,
                     [] { return Arguments(Json::parse(R"({"name":"a","url":"b"})")); }});
  }

  const shell::PermissionTable acl;
  const auto missing = fakes.missing();
  auto handler = [&](CommandRequest& r) {
    return quorva::dispatch_command_with_opener(r, missing);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Recording rec;
    shell::route_request(acl, handler, rec.request(c.name, c.args()));
    rec.first();
    EXPECT_EQ(rec.count(), 1u);
  }
}

}  // namespace
