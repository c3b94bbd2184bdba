// Every message the window or a task can send reaches an arm that copes with its default payload:
// nothing crashes and the view still builds, whatever state the earlier messages left behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "../interface/ui_support.hpp"
#include "../support/app_support.hpp"
#include "app/app.hpp"
#include "app/message.hpp"

namespace vorlan {
namespace {

using Tag = Message::Tag;

std::vector<Message> every_message() {
  std::vector<Message> all;
#define VORLAN_DEFAULT(tag, Name, name, P) \
  all.push_back(Message::make<Tag::Name>(Message::PayloadOf<Tag::Name>{}));
  VORLAN_MESSAGES(VORLAN_DEFAULT)
#undef VORLAN_DEFAULT
  return all;
}

// Programs the arms start (a browser, a file manager, a PDF viewer) are not found: the test
// runs with an empty search path. Printed copies go to a runtime folder removed afterwards.
struct NoPrograms {
  std::optional<std::string> path = saved("PATH");
  std::optional<std::string> runtime = saved("XDG_RUNTIME_DIR");
  test::TempDir empty;
  NoPrograms() {
    ::setenv("PATH", empty.path.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", empty.path.c_str(), 1);
  }
  ~NoPrograms() {
    restore("PATH", path);
    restore("XDG_RUNTIME_DIR", runtime);
  }
  static std::optional<std::string> saved(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
};

TEST(EveryMessage, EachVariantWithADefaultPayloadIsHandled) {
  test::qt_app();  // the views measure text in the interface fonts
  const auto messages = every_message();
  ASSERT_GT(messages.size(), 250u);
  NoPrograms no_programs;
  for (const bool reversed : {false, true}) {
    auto booted = test::boot_app();
    App& app = booted->app;
    for (std::size_t i = 0; i < messages.size(); ++i) {
      const Message& m = messages[reversed ? messages.size() - 1 - i : i];
      SCOPED_TRACE(testing::Message() << "tag " << int(m.tag) << (reversed ? " reversed" : ""));
      (void)app.update(m);
      (void)app.view();
    }
  }
}

}  // namespace
}  // namespace vorlan
