#pragma once
// A request as the bridge script posts it, read without any platform code:
// the web view hands over one text per request.
#include <string>
#include <string_view>

#include "shell/command.hpp"
#include "shell/error.hpp"

namespace shell {

struct BridgeMessage {
  std::string cmd;
  std::string key;  // empty when the message carried none
  Arguments args;
};

// The text is a header, a line feed, then the body:
//   {"cmd": text, "key": text}\n<the arguments as JSON text; empty is null>
//   {"cmd": text, "key": text, "bytes": true}\n<the byte body in base64>
// The header never holds a raw line feed (JSON escapes it), and the body is
// read as one whole JSON document, so no body can add to the header.
// Unpaired surrogate escapes (valid in page strings) are read as U+FFFD.
Result<BridgeMessage> parse_bridge_message(std::string_view text);

}  // namespace shell
