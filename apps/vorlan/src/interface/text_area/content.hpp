#pragma once
// The text of one multi-line text area (the scene note, the profile, the
// comment), owned by the application; the widget borrows it while it is laid
// out, drawn and updated. Interface thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <toolkit/text.hpp>
#include <toolkit/text_editor.hpp>

namespace vorlan::area {

namespace text_version {
// The version of the registered fonts; it changes when fonts are added.
std::uint32_t now();
}  // namespace text_version

// What the buffer was last laid out with.
struct LayoutInputs {
  toolkit::Font font;
  float size = 0;
  bool relative_line_height = true;
  float line_height = 0;  // the setting: a factor or pixels
  toolkit::Wrapping wrapping = toolkit::Wrapping::Word;
  toolkit::Size available;
  std::uint32_t fonts = 0;
  friend bool operator==(const LayoutInputs&, const LayoutInputs&) = default;
};

class Content {
 public:
  explicit Content(std::string_view text = {}) : buffer_(text) {}

  // The lines with their own endings, except after the last.
  std::string text() const { return buffer_.text(); }
  // Applies an edit action; the next layout applies every input again.
  void perform(const toolkit::TextAction& action);

  // Borrowed by the widget: the buffer, what it was laid out with (unset forces
  // the next layout), and the placeholder shaped last.
  toolkit::TextEditor& buffer() const { return buffer_; }
  std::optional<LayoutInputs>& cached() const { return cached_; }
  struct Placeholder {
    toolkit::TextSpec spec;
    std::shared_ptr<const toolkit::Paragraph> paragraph;
  };
  std::optional<Placeholder>& placeholder() const { return placeholder_; }

 private:
  mutable toolkit::TextEditor buffer_;
  mutable std::optional<LayoutInputs> cached_;
  mutable std::optional<Placeholder> placeholder_;
};

}  // namespace vorlan::area
