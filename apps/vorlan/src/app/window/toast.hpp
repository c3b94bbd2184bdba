#pragma once
// The notice at the bottom of the window: one at a time, a new one replacing the old.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <toolkit/event.hpp>

#include "updates/updates.hpp"

namespace vorlan {

// A button a notice may offer, in the order of its variants.
struct ToastAction {
  struct Reveal {
    std::filesystem::path path;
    friend bool operator==(const Reveal&, const Reveal&) = default;
  };
  struct RestoreRecovery {
    std::filesystem::path path;
    friend bool operator==(const RestoreRecovery&, const RestoreRecovery&) = default;
  };
  struct Update {
    updates::Release release;
    friend bool operator==(const Update&, const Update&) = default;
  };
  struct Restart {
    friend bool operator==(const Restart&, const Restart&) = default;
  };
  struct Download {
    std::string url;
    friend bool operator==(const Download&, const Download&) = default;
  };
  struct RestoreEpisode {
    friend bool operator==(const RestoreEpisode&, const RestoreEpisode&) = default;
  };
  struct RenameVersion {
    std::int64_t id = 0;
    friend bool operator==(const RenameVersion&, const RenameVersion&) = default;
  };
  struct UndoDeleteVersion {
    friend bool operator==(const UndoDeleteVersion&, const UndoDeleteVersion&) = default;
  };
  struct SaveAsVorlan {
    friend bool operator==(const SaveAsVorlan&, const SaveAsVorlan&) = default;
  };
  // The document another machine's lock holds, to open as this window's own all the same.
  struct OpenAsOwn {
    std::filesystem::path path;
    friend bool operator==(const OpenAsOwn&, const OpenAsOwn&) = default;
  };
  // The ways on for a document another program changed on disk: open the file as it is now,
  // save this window's words under another name, or write them over the file all the same.
  struct OpenTheirs {
    friend bool operator==(const OpenTheirs&, const OpenTheirs&) = default;
  };
  struct KeepMine {
    friend bool operator==(const KeepMine&, const KeepMine&) = default;
  };
  struct ReplaceTheirs {
    friend bool operator==(const ReplaceTheirs&, const ReplaceTheirs&) = default;
  };
  std::variant<Reveal, RestoreRecovery, Update, Restart, Download, RestoreEpisode, RenameVersion,
               UndoDeleteVersion, SaveAsVorlan, OpenAsOwn, OpenTheirs, KeepMine, ReplaceTheirs>
      value;
  friend bool operator==(const ToastAction&, const ToastAction&) = default;
};

struct Toast {
  std::string message;  // in the interface language
  std::optional<ToastAction> action;
  std::optional<toolkit::Instant> expires;  // none: stays until dismissed or replaced
  bool ok = true;                           // success or plain information
  bool info = false;  // neither a result nor a warning: the focus-mode notice, work still going on
  std::vector<ToastAction> more = {};  // further buttons after `action`, for a choice of ways on
  friend bool operator==(const Toast&, const Toast&) = default;
};

// How long a notice shown through App::toast stays.
inline constexpr std::chrono::seconds kToastLife{4};

}  // namespace vorlan
