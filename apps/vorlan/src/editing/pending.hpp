#pragma once
// What the unsaved-changes question carries out once the writer has answered.
#include <cstdint>
#include <filesystem>
#include <variant>

namespace vorlan {
// The toolkit runs one window; the id tells close requests apart should it run more.
struct WindowId {
  std::uint32_t value = 0;
  friend bool operator==(const WindowId&, const WindowId&) = default;
};
}  // namespace vorlan

namespace vorlan::editing {

struct Pending {
  struct New {
    friend bool operator==(const New&, const New&) = default;
  };
  struct OpenDialog {
    friend bool operator==(const OpenDialog&, const OpenDialog&) = default;
  };
  struct Open {
    std::filesystem::path path;
    // Taken back from another machine that holds it no more ("Open as mine"): its lock there is
    // let go of as the document opens.
    bool as_own = false;
    friend bool operator==(const Open&, const Open&) = default;
  };
  struct NewFromTemplate {
    std::uint8_t kind = 0;
    friend bool operator==(const NewFromTemplate&, const NewFromTemplate&) = default;
  };
  struct Close {
    WindowId window;
    friend bool operator==(const Close&, const Close&) = default;
  };
  struct ApplyUpdate {
    friend bool operator==(const ApplyUpdate&, const ApplyUpdate&) = default;
  };
  // Keeps a version once the document has been saved as a .vorlan file.
  struct SaveVersion {
    friend bool operator==(const SaveVersion&, const SaveVersion&) = default;
  };
  // Installs the document a recovery file holds in place of the open one.
  struct Restore {
    std::filesystem::path recovery;
    friend bool operator==(const Restore&, const Restore&) = default;
  };
  std::variant<New, OpenDialog, Open, NewFromTemplate, Close, ApplyUpdate, SaveVersion, Restore>
      action;
  friend bool operator==(const Pending&, const Pending&) = default;
};

// The buttons of the question, in their order.
enum class Answer : std::uint8_t { Save = 0, DontSave = 1, Cancel = 2 };

}  // namespace vorlan::editing
