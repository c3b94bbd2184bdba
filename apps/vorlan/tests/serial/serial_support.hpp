#pragma once
// A serial of five episodes written with the store library and opened through update: episode k
// (1 to 5) has id k - 1, the title field "Episode k", a scene in "HOUSE k" and MAYA speaking.
// The first episode is open and holds the serial's profile and writing log.
#include <gtest/gtest.h>

#include <vorlan_core/script.hpp>
#include <vorlan_store/image.hpp>
#include <vorlan_store/serial.hpp>

#include <filesystem>
#include <string>

#include "../support/app_support.hpp"

namespace vorlan::test {

inline vorlan_core::script::Script episode_script(int k) {
  using vorlan_core::script::Block;
  using vorlan_core::script::TitleField;
  using K = vorlan_core::element::ElementKind;
  const std::string n = std::to_string(k);
  vorlan_core::script::Script s;
  s.title_page.fields = {TitleField::make("Title", "Monsoon"),
                         TitleField::make("Episode", "Episode " + n)};
  s.blocks = {Block::make(K::SceneHeading, "INT. HOUSE " + n + " - DAY"),
              Block::make(K::Action, "Rain on the roof of house " + n + "."),
              Block::make(K::Character, "MAYA"),
              Block::make(K::Dialogue, "We wait for " + n + "."),
              Block::make(K::Character, "SAMI"),
              Block::make(K::Dialogue, "Maya, look.")};
  return s;
}

// The stored episodes of a serial whose open one is episode `open` (1 to `count`).
inline vorlan_store::Serial stored_serial(int count, int open) {
  vorlan_store::Serial serial;
  for (int k = 1; k <= count; ++k) {
    if (k == open) continue;
    auto image = vorlan_store::episode_bytes(episode_script(k));
    EXPECT_TRUE(image.has_value());
    auto e = vorlan_store::StoredEpisode::make(k - 1, std::move(*image));
    (k < open ? serial.before : serial.after).push_back(std::move(e));
  }
  serial.open_id = open - 1;
  serial.next_id = count;
  return serial;
}

// Writes "Pilot.vorlan" in `folder` and opens it in the app.
inline std::filesystem::path open_serial(App& app, const std::filesystem::path& folder,
                                         int count = 5) {
  auto open = episode_script(1);
  open.profiles.push_back({"MAYA", "The elder sister.", {}, std::nullopt});
  const auto serial = stored_serial(count, 1);
  const auto file = folder / "Pilot.vorlan";
  EXPECT_TRUE(vorlan_store::save_serial(file, open, &serial).has_value());
  (void)app.update(Message::opened(file));
  EXPECT_TRUE(app.serial.has_value());
  // The summaries made meanwhile, as the first idle tick takes them.
  if (app.serial) (void)serial::take_made_summaries(*app.serial, true);
  return file;
}

// The stored episode at a position (not the open one), decoded.
inline vorlan_core::script::Script stored_at(const App& app, std::size_t position) {
  const auto& s = *app.serial;
  const auto& e =
      position < s.before.size() ? s.before[position] : s.after.at(position - s.before.size() - 1);
  auto script = vorlan_store::episode_script(*e.image);
  EXPECT_TRUE(script.has_value());
  return script ? std::move(*script) : vorlan_core::script::Script{};
}

inline std::string episode_line(const vorlan_core::script::Script& script) {
  return std::string(script.title_page.get("Episode").value_or(""));
}

}  // namespace vorlan::test
