/*
 * Breaks a script down into one row per scene and one per character, and classes headings by light
 * and setting. scenes() joins the scene labels to the outline from stats by position, parses each
 * heading, and passes the same text to light_of_in and setting_of_in. cast() then takes such rows
 * and counts, for each character, the rows that hold the name. Both classifiers consult the
 * writer's own vocabulary as well as fixed English and Urdu words, and answer Other when nothing
 * matches.
 */
#include <vorlan_core/report.hpp>

#include <vorlan_core/heading.hpp>
#include <vorlan_core/lang.hpp>
#include <vorlan_core/script.hpp>
#include <vorlan_core/stats.hpp>
#include <vorlan_core/text.hpp>

#include "stats_detail.hpp"

#include <algorithm>
#include <array>

namespace vorlan_core::report {
namespace {

using namespace std::string_view_literals;
using lang::Keyword;

// Looked for anywhere in the upper-cased time, so "LATE EVENING" and "MIDNIGHT" both count as
// night.
constexpr std::array kNightWords = {"NIGHT"sv, "EVENING"sv, "رات"sv, "شام"sv};
constexpr std::array kDayWords = {"DAY"sv, "MORNING"sv, "AFTERNOON"sv, "NOON"sv,
                                  "دن"sv,  "صبح"sv,     "دوپہر"sv,     "سہ پہر"sv};

// The text is held in upper case without trailing stops, the form to which setting_of_in reduces a
// heading's prefix before comparing.
struct Prefix {
  std::string_view text;
  Setting setting;
};
// Entries are compared whole, so their order does not matter. Only trailing stops are stripped,
// which leaves "INT./EXT." as "INT./EXT"; that is why it has an entry beside "INT/EXT".
constexpr std::array kPrefixes = {
    Prefix{"I/E", Setting::Both},
    Prefix{"E/I", Setting::Both},
    Prefix{"INT/EXT", Setting::Both},
    Prefix{"INT./EXT", Setting::Both},
    Prefix{"اندرونی/بیرونی", Setting::Both},
    Prefix{"INT", Setting::Interior},
    Prefix{"اندرونی", Setting::Interior},
    Prefix{"EXT", Setting::Exterior},
    Prefix{"EST", Setting::Exterior},
    Prefix{"بیرونی", Setting::Exterior},
};

// Every trailing "." and Arabic full stop removed.
std::string_view without_stops(std::string_view text) {
  constexpr std::string_view kArabicStop = "\u06D4";
  for (;;) {
    if (text.ends_with('.')) {
      text.remove_suffix(1);
    } else if (text.ends_with(kArabicStop)) {
      // The Arabic full stop takes two bytes in UTF-8, and both must go or a broken character
      // would remain.
      text.remove_suffix(kArabicStop.size());
    } else {
      return text;
    }
  }
}

bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

// Whether the upper-cased time `time` holds the writer's own word for `keyword`.
bool has_own_word(std::string_view time, const lang::Vocabulary& words, Keyword keyword) {
  // A word set for either script counts, whichever script the heading is in.
  for (const bool rtl : {false, true}) {
    const auto own = words.own(rtl, keyword);
    // An empty word would be found in every time.
    if (own && !own->empty() && contains(time, text::to_upper(*own))) return true;
  }
  return false;
}

}  // namespace

// The writer's own words come before the fixed lists, and night before day in each pair: with no
// own words set, "DAY TO NIGHT" is Night. A heading that does not parse, or has no time, is Other.
Light light_of_in(std::string_view heading_text, const lang::Vocabulary& words) {
  const auto parts = heading::parts_in(heading_text, words);
  if (!parts || !parts->time) return Light::Other;
  const std::string time = text::to_upper(*parts->time);
  if (has_own_word(time, words, Keyword::Night)) return Light::Night;
  if (has_own_word(time, words, Keyword::Day)) return Light::Day;
  for (const auto word : kNightWords) {
    if (contains(time, word)) return Light::Night;
  }
  for (const auto word : kDayWords) {
    if (contains(time, word)) return Light::Day;
  }
  return Light::Other;
}

// The fixed table is tried first, so an own word that equals a known prefix cannot change what
// that prefix means.
Setting setting_of_in(std::string_view heading_text, const lang::Vocabulary& words) {
  const auto parts = heading::parts_in(heading_text, words);
  if (!parts) return Setting::Other;
  const std::string upper = text::to_upper(parts->prefix);
  const std::string_view prefix = without_stops(upper);
  for (const Prefix& entry : kPrefixes) {
    if (entry.text == prefix) return entry.setting;
  }
  // InteriorExterior leads, so if the writer uses one word for it and for Interior, the answer is
  // Both.
  constexpr std::pair<Keyword, Setting> kOwn[] = {{Keyword::InteriorExterior, Setting::Both},
                                                  {Keyword::Interior, Setting::Interior},
                                                  {Keyword::Exterior, Setting::Exterior}};
  for (const auto& [keyword, setting] : kOwn) {
    for (const bool rtl : {false, true}) {
      const auto own = words.own(rtl, keyword);
      // The own word is reduced in the same way as the prefix, so case and a trailing stop make no
      // difference.
      if (own && without_stops(text::to_upper(*own)) == prefix) return setting;
    }
  }
  return Setting::Other;
}

// Row k, outline entry k and label k all stand for the same heading, in script order.
std::vector<SceneRow> scenes(const script::Script& script) {
  const std::vector<std::string> labels = script.scene_labels();
  std::vector<stats::SceneOutline> outline = stats::outline(script);
  std::vector<SceneRow> rows;
  rows.reserve(outline.size());
  for (std::size_t k = 0; k < outline.size(); ++k) {
    const std::string& text = script.blocks[outline[k].heading].text;
    SceneRow row;
    row.label = k < labels.size() ? labels[k] : std::to_string(k + 1);
    if (auto parts = heading::parts_in(text, script.vocabulary)) {
      row.prefix = std::move(parts->prefix);
      row.location = std::move(parts->location);
      row.time = std::move(parts->time).value_or("");
    } else {
      // A heading that does not parse is still listed, with its whole text as the location.
      row.location = text::trim(text);
    }
    row.cast = std::move(outline[k].speakers);
    row.heading = outline[k].heading;
    // Classified from the block's text, since the strings in parts have been moved into the row by
    // now.
    row.light = light_of_in(text, script.vocabulary);
    row.setting = setting_of_in(text, script.vocabulary);
    rows.push_back(std::move(row));
  }
  return rows;
}

// Only the scene count depends on rows; speeches and words come from the whole script. Passing
// part of the rows therefore lowers the scene counts alone, down to 0 for a character in none of
// them.
std::vector<CastRow> cast(const script::Script& script, std::span<const SceneRow> rows) {
  // row_keys holds only views, so the cache is declared first and must outlive the counting below.
  stats::detail::UpperCache upper;
  std::vector<std::vector<std::string_view>> row_keys;
  row_keys.reserve(rows.size());
  for (const SceneRow& row : rows) {
    auto& keys = row_keys.emplace_back();
    for (const std::string& name : row.cast) keys.push_back(upper(name));
  }
  std::vector<CastRow> out;
  for (const stats::CharacterStats& c : stats::characters(script)) {
    const std::string key = text::to_upper(c.name);
    const auto in_row = [&](const std::vector<std::string_view>& keys) {
      return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    // Counts rows, not mentions: a name listed twice in one row adds one.
    const auto count = std::count_if(row_keys.begin(), row_keys.end(), in_row);
    out.push_back({c.name, static_cast<std::uint64_t>(count), c.speeches, c.words});
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, Light value) {
  switch (value) {
    case Light::Day:
      return out << "Day";
    case Light::Night:
      return out << "Night";
    case Light::Other:
      return out << "Other";
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, Setting value) {
  switch (value) {
    case Setting::Interior:
      return out << "Interior";
    case Setting::Exterior:
      return out << "Exterior";
    case Setting::Both:
      return out << "Both";
    case Setting::Other:
      return out << "Other";
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const SceneRow& v) {
  out << "SceneRow{" << v.label << ", \"" << v.prefix << "\", \"" << v.location << "\", \""
      << v.time << "\", [";
  for (std::size_t i = 0; i < v.cast.size(); ++i) out << (i ? ", " : "") << v.cast[i];
  return out << "], " << v.heading << ", " << v.light << ", " << v.setting << "}";
}

std::ostream& operator<<(std::ostream& out, const CastRow& v) {
  return out << "CastRow{" << v.name << ", scenes " << v.scenes << ", speeches " << v.speeches
             << ", words " << v.words << "}";
}

}  // namespace vorlan_core::report
