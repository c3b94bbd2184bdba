/*
 * Builds, copies and moves messages, each a tag beside its payload, and lets one message carry
 * another through Boxed, which owns it on the heap and copies it whole.
 */
#include "app/message.hpp"

namespace vorlan {

Message::Message() = default;
Message::Message(const Message& other) = default;
// The tag is copied, so a moved-from message keeps its tag while its payload is spent.
Message::Message(Message&& other) noexcept : tag(other.tag), payload(std::move(other.payload)) {}
Message& Message::operator=(const Message& other) = default;
Message& Message::operator=(Message&& other) noexcept {
  tag = other.tag;
  payload = std::move(other.payload);
  return *this;
}
Message::~Message() = default;

template <Message::Tag T>
Message Message::make(PayloadOf<T> value) {
  Message out;
  out.tag = T;
  out.payload.emplace<PayloadOf<T>>(std::move(value));
  return out;
}

// The body of make stands in this source file, so each listed tag is instantiated here for other
// files to link.
#define VORLAN_INSTANTIATE(tag, Name, name, P) \
  template Message Message::make<Message::Tag::Name>(P);
VORLAN_MESSAGES(VORLAN_INSTANTIATE)
#undef VORLAN_INSTANTIATE

Boxed::Boxed() : message_(std::make_unique<Message>()) {}
Boxed::Boxed(Message message) : message_(std::make_unique<Message>(std::move(message))) {}
// A box holding no message copies as one holding a default message.
Boxed::Boxed(const Boxed& other)
    : message_(std::make_unique<Message>(other.message_ ? *other.message_ : Message{})) {}
Boxed& Boxed::operator=(const Boxed& other) {
  if (this != &other)
    message_ = std::make_unique<Message>(other.message_ ? *other.message_ : Message{});
  return *this;
}
Boxed::~Boxed() = default;
Message Boxed::take() {
  Message out = message_ ? std::move(*message_) : Message{};
  // Refilled at once, so a second take yields a default message.
  message_ = std::make_unique<Message>();
  return out;
}

}  // namespace vorlan
