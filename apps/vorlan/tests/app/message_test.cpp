/*
 * Checks that messages report the tag of the constructor that made them and give their payload
 * back through `get` with that tag, that copying a boxed message copies its content, and which
 * tags the two range predicates accept.
 */
#include "app/message.hpp"

#include <gtest/gtest.h>

namespace vorlan {
namespace {

using Tag = Message::Tag;

TEST(Message, ConstructorsNameTheirTagAndCarryThePayload) {
  const auto open = Message::open_recent("/scripts/a.vorlan");
  EXPECT_EQ(open.tag, Tag::OpenRecent);
  EXPECT_EQ(open.get<Tag::OpenRecent>(), std::filesystem::path("/scripts/a.vorlan"));
  const auto hover = Message::character_hover({true, "AYESHA"});
  EXPECT_EQ(hover.tag, Tag::CharacterHover);
  EXPECT_EQ(hover.get<Tag::CharacterHover>().name, "AYESHA");
  // Two tags of one payload type stay apart.
  EXPECT_NE(Message::set_night_page(true).tag, Message::set_contrast(true).tag);
}

TEST(Message, ABoxedMessageIsCopiedIntoANewBox) {
  const auto inner = Message::start_rename("HAMID");
  const auto outer = Message::context_action(Boxed(inner));
  auto copy = outer;
  const Boxed& a = outer.get<Tag::ContextAction>();
  const Boxed& b = copy.get<Tag::ContextAction>();
  // Compares the addresses of the inner messages, not their values: a box shared between copies
  // would pass the text checks but fail here.
  EXPECT_NE(&*a, &*b);
  EXPECT_EQ(b->get<Tag::StartRename>(), "HAMID");
  // `b` refers to the box being taken from, so only `a` is read afterwards.
  Message taken = copy.get<Tag::ContextAction>().take();
  EXPECT_EQ(taken.get<Tag::StartRename>(), "HAMID");
  EXPECT_EQ(a->get<Tag::StartRename>(), "HAMID");  // the original keeps its own
}

TEST(Message, RangesOfTheTwoServiceDispatchers) {
  EXPECT_TRUE(is_assistant(Tag::AiKeyInput));
  EXPECT_TRUE(is_assistant(Tag::AiDone));
  EXPECT_FALSE(is_assistant(Tag::ToggleAbout));
  // Carries Ai in its name yet is not an assistant tag, so the name alone does not decide.
  EXPECT_FALSE(is_assistant(Tag::ToggleAiSettings));
  EXPECT_TRUE(is_read_through(Tag::ReadAloud));
  EXPECT_TRUE(is_read_through(Tag::ReadOpenPlans));
  EXPECT_FALSE(is_read_through(Tag::PageDrag));
}

}  // namespace
}  // namespace vorlan
