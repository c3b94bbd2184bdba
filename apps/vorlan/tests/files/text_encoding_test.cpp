// Text files as other programs write them: UTF-16 with its byte-order mark, in either order, is
// read as text, said, and saved back the same way; a file with CR line ends reads line by line.
#include <gtest/gtest.h>

#include <vorlan_formats/utf16.hpp>

#include "interface/strings/view_strings.hpp"

#include "../page/page_input_support.hpp"
#include "../support/app_support.hpp"
#include "script_file_support.hpp"

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using test::type_at_end;
using K = vorlan_core::element::ElementKind;
using vorlan_formats::utf16::Order;

TEST(TextEncoding, Utf16IsReadSaidAndSavedBack) {
  const std::string script =
      "Title: Barish\r\n\r\nINT. KITCHEN - NIGHT\r\n\r\nRain. \u0628\u0627\u0631\u0634\r\n";
  for (const Order order : {Order::LittleEndian, Order::BigEndian}) {
    const bool big = order == Order::BigEndian;
    SCOPED_TRACE(big ? "BE" : "LE");
    test::TempDir dir;
    const auto file = dir.path / "barish.fountain";
    test::write_file(file, vorlan_formats::utf16::from_utf8(script, order));
    auto booted = test::boot_app({file});
    App& app = booted->app;
    ASSERT_EQ(app.path, file);
    const auto& blocks = app.editor.script.blocks;
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].kind, K::SceneHeading);
    EXPECT_EQ(blocks[1].text, "Rain. \u0628\u0627\u0631\u0634");
    ASSERT_TRUE(app.toast_shown);
    const std::string encoding = big ? "UTF-16 BE" : "UTF-16 LE";
    EXPECT_EQ(app.toast_shown->message, "“barish.fountain” is in " + encoding +
                                            ", so it was read as such; saving it in place writes "
                                            "it in " +
                                            encoding + " again.");

    type_at_end(app, " Sun.");
    (void)app.update(test::ctrl("s"));
    EXPECT_EQ(app.editor.saved_revision, app.editor.revision);
    const std::string saved = test::read_file(file);
    ASSERT_EQ(vorlan_formats::utf16::marked_order(saved), order);
    EXPECT_NE(
        vorlan_formats::utf16::to_utf8(saved, order).find("Rain. \u0628\u0627\u0631\u0634 Sun."),
        std::string::npos);
    booted.reset();  // the window closes, letting go of the file
    auto again = test::boot_app({file});
    ASSERT_EQ(again->app.path, file) << "its own save opens again";
    EXPECT_EQ(again->app.editor.script.blocks.back().text, "Rain. \u0628\u0627\u0631\u0634 Sun.");
  }
}

// A file long enough to be read on a thread of its own keeps what it was read as: UTF-16 is said
// and saved back as UTF-16, Windows-1252 is said as a small file's is, lone CRs end lines.
TEST(TextEncoding, ALongFileReadElsewhereKeepsItsEncoding) {
  // Some 2.1 MiB of text, and some 1.1 MiB for a file of 2 MiB and more in UTF-16.
  const std::string scene =
      "INT. KITCHEN - NIGHT\r\n\r\nRain on the roof, Caf\u00e9 Noor shut.\r\n\r\n";
  std::string text = "Title: Barish\r\n\r\n", half;
  while (text.size() < (std::size_t(17) << 17)) {
    text += scene;
    if (text.size() < (std::size_t(11) << 17)) half = text;
  }
  // In Windows-1252, where "é" is one byte.
  std::string western;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const bool e_acute = text.compare(at, 2, "\u00e9") == 0;
    western += e_acute ? '\xe9' : text[at];
    at += e_acute;
  }
  // And in UTF-8 with the lone CR line ends of old Mac files.
  std::string old_mac = "Title: Barish\r\r", old_mac_scene;
  for (const char c : scene)
    if (c != '\n') old_mac_scene += c;
  while (old_mac.size() < (std::size_t(17) << 17)) old_mac += old_mac_scene;
  const auto& said = i18n::view_strings_for(false).files;
  struct Case {
    std::string name;
    std::string bytes;
    std::optional<Order> order;
    std::string notice;  // none when the text is UTF-8
  };
  const Case cases[] = {
      {"utf16.fountain", vorlan_formats::utf16::from_utf8(half, Order::LittleEndian),
       Order::LittleEndian,
       i18n::fill(i18n::fill(said.read_as_utf16, "{name}", "utf16.fountain"), "{encoding}",
                  "UTF-16 LE")},
      {"western.fountain", western, std::nullopt,
       i18n::fill(said.read_as_windows_1252, "{name}", "western.fountain")},
      {"old-mac.fountain", old_mac, std::nullopt, ""},
  };
  test::TempDir dir;
  // Opened, and named at the start.
  for (const bool at_start : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name + (at_start ? " at the start" : " opened"));
      const auto file = dir.path / c.name;
      test::write_file(file, c.bytes);
      auto booted = at_start ? test::boot_app({file}) : test::boot_app();
      App& app = booted->app;
      ASSERT_GE(fs::file_size(file), app.import_elsewhere_from);
      const Task task = at_start ? std::move(booted->first) : app.update(Message::opened(file));
      const auto* thread = test::find_task<Task::Thread>(task);
      ASSERT_TRUE(thread) << "read on a thread of its own";
      // Its first pages are made from its opening, read as the whole file is, before the rest.
      ASSERT_TRUE(app.import);
      const auto job = app.import->job;
      std::optional<bool> first_before_read;
      job->on_preview = [&] {
        if (!first_before_read) first_before_read = !job->read.has_value();
      };
      (void)app.update((*thread->work)());
      EXPECT_EQ(first_before_read, true);
      ASSERT_EQ(app.path, file);
      EXPECT_EQ(app.toast_shown ? app.toast_shown->message : "", c.notice);
      ASSERT_GT(app.editor.script.blocks.size(), 1u);
      EXPECT_EQ(app.editor.script.blocks[1].text, "Rain on the roof, Caf\u00e9 Noor shut.");

      type_at_end(app, " Sun.");
      (void)app.update(test::ctrl("s"));
      EXPECT_EQ(app.editor.saved_revision, app.editor.revision);
      const std::string saved = test::read_file(file);
      EXPECT_EQ(vorlan_formats::utf16::marked_order(saved), c.order);
      const std::string back = c.order ? vorlan_formats::utf16::to_utf8(saved, *c.order) : saved;
      EXPECT_NE(back.find("Noor shut. Sun.", back.size() - 100), std::string::npos)
          << back.substr(back.size() - 100);
    }
}

TEST(TextEncoding, CrLineEndsReadLineByLine) {
  test::TempDir dir;
  const auto file = dir.path / "old-mac.fountain";
  test::write_file(file,
                   "Title: Rain\rAuthor: Sara\r\rINT. HOUSE - DAY\r\rHe sits.\r\rBOB\rHello.\r");
  auto booted = test::boot_app({file});
  App& app = booted->app;
  const auto& s = app.editor.script;
  ASSERT_EQ(s.blocks.size(), 4u);
  EXPECT_EQ(s.blocks[0].kind, K::SceneHeading);
  EXPECT_EQ(s.blocks[2].kind, K::Character);
  EXPECT_EQ(s.blocks[3].text, "Hello.");
  ASSERT_EQ(s.title_page.fields.size(), 2u);
  EXPECT_EQ(s.title_page.fields[1].value, "Sara");
}

}  // namespace
}  // namespace vorlan
