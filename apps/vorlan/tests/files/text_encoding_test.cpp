// Text files as other programs write them: UTF-16 with its byte-order mark, in either order, is
// read as text, said, and saved back the same way; a file with CR line ends reads line by line.
#include <gtest/gtest.h>

#include <vorlan_formats/utf16.hpp>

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
