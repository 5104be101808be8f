/*
 * Carries one command's answer to its sink at most once. The state belongs to a single Resolver,
 * and answering or moving takes it away, so a Resolver without state stays silent.
 */
#include "shell/command.hpp"

#include <atomic>

namespace shell {

struct Resolver::State {
  std::string command;
  AnswerSink sink;
  PageLife page;
};

Resolver::Resolver(std::string command, AnswerSink sink, PageLife page)
    : state_(std::make_unique<State>(State{std::move(command), std::move(sink), std::move(page)})) {
}

// Without a page flag, or once answered, the page never counts as gone.
bool Resolver::page_gone() const {
  return state_ && state_->page && !state_->page->load(std::memory_order_acquire);
}

Resolver::Resolver(Resolver&&) noexcept = default;

Resolver& Resolver::operator=(Resolver&& other) noexcept {
  if (this != &other) {
    // The command held so far is answered before its state is overwritten, or its caller would
    // wait forever.
    if (state_) answer({false, "Command " + state_->command + " was dropped without an answer"});
    state_ = std::move(other.state_);
  }
  return *this;
}

Resolver::~Resolver() {
  if (state_) answer({false, "Command " + state_->command + " was dropped without an answer"});
}

void Resolver::resolve(Json value) {
  answer({true, std::move(value)});
}

void Resolver::reject(Json error) {
  answer({false, std::move(error)});
}

void Resolver::answer(Answer a) {
  // Taking the state first makes a second answer a no-op.
  auto state = std::move(state_);
  if (!state || !state->sink) return;
  state->sink(std::move(a));
}

}  // namespace shell
