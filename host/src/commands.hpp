#pragma once
// The host's three commands, free of any transport: what each computes.
#include <string>
#include <string_view>

#include "opener.hpp"
#include "shell/error.hpp"
#include "shell/json.hpp"

namespace quorva {

// The platform the host was built for; fixed at compile time.
struct SystemInfo {
  std::string os;
  std::string arch;
  std::string version;
};

// "Hello, {name}! Welcome to Quorva Desktop." with the name as given.
std::string greet(std::string_view name);

SystemInfo get_system_info();

// {"os":…,"arch":…,"version":…}, members in that order.
shell::Json to_json(const SystemInfo& info);

// Opens `url` with the opener and waits for it (opener.hpp). Only web and
// mail addresses get that far (check_web_address), scheme in lower case;
// nothing starts otherwise. The dispatcher checks first too, so that a refusal
// never waits for a worker.
shell::Result<void> open_browser(std::string_view url,
                                 const OpenerCommand& opener = default_opener());

}  // namespace quorva
