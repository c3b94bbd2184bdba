#pragma once
// The start screen's state: its cards and which of them the pointer is over.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorlan::home {

// One recent document as the start screen shows it.
struct Card {
  std::filesystem::path path;
  std::string title;
  friend bool operator==(const Card&, const Card&) = default;
};

struct Home {
  std::vector<Card> cards;
  std::optional<std::filesystem::path> hovered;
  std::optional<std::filesystem::path> menu;  // the card whose menu is open
  friend bool operator==(const Home&, const Home&) = default;
};

}  // namespace vorlan::home
