#pragma once
// One page request as the command handler sees it, and its one-shot resolver.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "shell/json.hpp"

namespace shell {

using Bytes = std::vector<std::uint8_t>;

// What the page passed: a JSON value (normally an object), or a raw byte body
// when it passed an array, an ArrayBuffer or a typed array.
using Arguments = std::variant<Json, Bytes>;

// An answer: a success value or an error value, both JSON.
struct Answer {
  bool ok;
  Json value;
};

using AnswerSink = std::function<void(Answer)>;

// Set while the page that sent a request is still the one shown; a reload or
// a crash of its web process clears it. Readable from any thread.
using PageLife = std::shared_ptr<const std::atomic<bool>>;

// Answers a request exactly once, from any thread. Move-only. Later answers are
// ignored. A resolver destroyed without an answer rejects the request with
// "Command {name} was dropped without an answer", so a page promise never hangs.
class Resolver {
 public:
  Resolver(std::string command, AnswerSink sink, PageLife page = nullptr);
  Resolver(Resolver&&) noexcept;
  Resolver& operator=(Resolver&&) noexcept;
  Resolver(const Resolver&) = delete;
  Resolver& operator=(const Resolver&) = delete;
  ~Resolver();

  void resolve(Json value);
  void reject(Json error);
  // False once answered or moved from.
  bool pending() const { return state_ != nullptr; }
  // True once the page that asked is gone: work not yet started for it is
  // better dropped than done.
  bool page_gone() const;

 private:
  void answer(Answer a);
  struct State;
  std::unique_ptr<State> state_;
};

struct CommandRequest {
  std::string name;
  Arguments args;
  std::string window_label;  // the window that sent it
  std::string page_url;      // the page that sent it
  Resolver resolver;
};

// Returns true when it has taken the request (it will be, or has been,
// answered); false leaves the request to the shell, which rejects it with
// "Command {name} not found".
using CommandHandler = std::function<bool(CommandRequest&)>;

}  // namespace shell
