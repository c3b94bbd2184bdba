/*
 * Edits an OpenType font held in memory, changing its attachment anchors, the language rules its
 * scripts select and its names. Each public function finds its tables through the font's
 * directory, follows big-endian offsets down to the fields it wants and overwrites them in place;
 * only rename_family makes the data longer, by appending a new table. Fields are checked against
 * the data's size: one outside it reads as absent, and a write to it is skipped. The directory's
 * checksums stay as they were.
 */
#include "interface/theme/face_edits.hpp"

#include <cstring>
#include <optional>
#include <string>

namespace vorlan {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads of big-endian fields; absent where the field does not lie wholly inside the data.
std::optional<std::uint16_t> u16(const Bytes& d, std::size_t at) {
  // Testing at against the size first keeps the unsigned subtraction from wrapping round to a huge
  // number.
  if (at > d.size() || d.size() - at < 2) return std::nullopt;
  return std::uint16_t(d[at] << 8 | d[at + 1]);
}

std::optional<std::uint32_t> u32(const Bytes& d, std::size_t at) {
  if (at > d.size() || d.size() - at < 4) return std::nullopt;
  return std::uint32_t(d[at]) << 24 | std::uint32_t(d[at + 1]) << 16 |
         std::uint32_t(d[at + 2]) << 8 | d[at + 3];
}

void put16(Bytes& d, std::size_t at, std::uint16_t v) {
  if (at > d.size() || d.size() - at < 2) return;
  d[at] = std::uint8_t(v >> 8);
  d[at + 1] = std::uint8_t(v);
}

void put32(Bytes& d, std::size_t at, std::uint32_t v) {
  put16(d, at, std::uint16_t(v >> 16));
  put16(d, at + 2, std::uint16_t(v));
}

// The table record (12 + 16 i) of the tag, where the directory lies inside the data.
std::optional<std::size_t> table_record(const Bytes& d, std::string_view tag) {
  const auto count = u16(d, 4);
  if (!count) return std::nullopt;
  for (std::size_t i = 0; i < *count; ++i) {
    const std::size_t record = 12 + 16 * i;
    if (record + 16 > d.size()) return std::nullopt;
    // Compares four bytes whatever the view's length, so a tag must have at least four characters.
    if (std::memcmp(&d[record], tag.data(), 4) == 0) return record;
  }
  return std::nullopt;
}

// Checks that the table starts inside the data but not that its stated length fits, so callers
// still need the checked reads for its fields.
std::optional<std::size_t> table(const Bytes& d, std::string_view tag) {
  const auto record = table_record(d, tag);
  if (!record) return std::nullopt;
  const auto offset = u32(d, *record + 8);
  if (!offset || *offset >= d.size()) return std::nullopt;
  return std::size_t(*offset);
}

// The table an offset field at `field` points to, counted from `base`; absent for a null offset
// or one past the data.
std::optional<std::size_t> follow(const Bytes& d, std::size_t base, std::size_t field) {
  const auto offset = u16(d, field);
  if (!offset || *offset == 0 || base + *offset >= d.size()) return std::nullopt;
  return base + *offset;
}

struct AnchorEdit {
  Bytes& d;
  std::size_t changed = 0;

  void anchor(std::optional<std::size_t> at) {
    // An absent format also differs from 2 and returns here. An anchor shared by several records
    // is changed and counted once, since it reads as format 1 from then on.
    if (!at || u16(d, *at) != 2) return;
    put16(d, *at, 1);  // format 1 is format 2 without its trailing outline point
    ++changed;
  }

  // A list of `count` records of `per` anchor offsets each, counted from `base`.
  void anchor_rows(std::size_t base, std::size_t first, std::size_t count, std::size_t per) {
    // Rows lie one after another: with two anchors a row, the second anchor of row 3 is at first +
    // 14. Null offsets are skipped by follow.
    for (std::size_t r = 0; r < count; ++r)
      for (std::size_t k = 0; k < per; ++k) anchor(follow(d, base, first + 2 * (r * per + k)));
  }

  // MarkArray: count, then (class, anchor offset) records.
  void mark_array(std::optional<std::size_t> at) {
    if (!at) return;
    const std::size_t count = u16(d, *at).value_or(0);
    for (std::size_t r = 0; r < count; ++r) anchor(follow(d, *at, *at + 2 + 4 * r + 2));
  }

  // Base and mark-to-mark arrays: count, then rows of one anchor offset a mark class.
  void anchor_matrix(std::optional<std::size_t> at, std::size_t classes) {
    if (at) anchor_rows(*at, *at + 2, u16(d, *at).value_or(0), classes);
  }

  void subtable(std::uint16_t type, std::size_t at) {
    if (u16(d, at) != 1) return;
    switch (type) {
      case 3: {  // cursive attachment: (entry, exit) anchors a glyph
        const std::size_t count = u16(d, at + 4).value_or(0);
        anchor_rows(at, at + 6, count, 2);
        return;
      }
      case 4:    // mark to base
      case 6: {  // mark to mark
        // The class count is the row width of the base array; the mark array stores its classes in
        // its own records and does not need it.
        const std::size_t classes = u16(d, at + 6).value_or(0);
        mark_array(follow(d, at, at + 8));
        anchor_matrix(follow(d, at, at + 10), classes);
        return;
      }
      case 5: {  // mark to ligature: a row of anchors for each component of each ligature
        const std::size_t classes = u16(d, at + 6).value_or(0);
        mark_array(follow(d, at, at + 8));
        const auto ligatures = follow(d, at, at + 10);
        if (!ligatures) return;
        const std::size_t count = u16(d, *ligatures).value_or(0);
        for (std::size_t l = 0; l < count; ++l)
          anchor_matrix(follow(d, *ligatures, *ligatures + 2 + 2 * l), classes);
        return;
      }
      case 9: {  // extension: the real subtable at a 32-bit offset
        const auto real_type = u16(d, at + 2);
        const auto offset = u32(d, at + 4);
        // Refusing a nested type 9 keeps the recursion to one step. Comparing with the bytes left
        // after at keeps the sum inside the data; at 2000, an offset of 70000 leads to 72000,
        // further than a 16-bit offset reaches.
        if (real_type && *real_type != 9 && offset && *offset < d.size() - at)
          subtable(*real_type, at + *offset);
        return;
      }
      default:
        return;
    }
  }
};

}  // namespace

// Returns how many anchors were changed, 0 when there is no GPOS table or lookup list. An
// unreadable lookup is skipped and the others are still edited.
std::size_t anchors_to_coordinates(Bytes& d) {
  const auto gpos = table(d, "GPOS");
  if (!gpos) return 0;
  const auto lookups = follow(d, *gpos, *gpos + 8);
  if (!lookups) return 0;
  AnchorEdit edit{d};
  const std::size_t count = u16(d, *lookups).value_or(0);
  for (std::size_t i = 0; i < count; ++i) {
    const auto lookup = follow(d, *lookups, *lookups + 2 + 2 * i);
    if (!lookup) continue;
    const auto type = u16(d, *lookup);
    const std::size_t subtables = u16(d, *lookup + 4).value_or(0);
    if (!type) continue;
    for (std::size_t s = 0; s < subtables; ++s)
      if (const auto sub = follow(d, *lookup, *lookup + 6 + 2 * s)) edit.subtable(*type, *sub);
  }
  return edit.changed;
}

// Points the script's default and all its language records at the language system of language_tag,
// so the same rules apply whatever language the text is in. Returns how many of the two tables
// were changed.
int keep_one_language(Bytes& d, std::string_view script_tag, std::string_view language_tag) {
  if (script_tag.size() != 4 || language_tag.size() != 4) return 0;
  int changed = 0;
  for (const std::string_view name : {"GSUB", "GPOS"}) {
    const auto at = table(d, name);
    if (!at) continue;
    const auto scripts = follow(d, *at, *at + 4);
    if (!scripts) continue;
    const std::size_t script_count = u16(d, *scripts).value_or(0);
    for (std::size_t s = 0; s < script_count; ++s) {
      const std::size_t record = *scripts + 2 + 6 * s;
      if (record + 6 > d.size() || std::memcmp(&d[record], script_tag.data(), 4) != 0) continue;
      const auto script = follow(d, *scripts, record + 4);
      if (!script) break;
      const std::size_t languages = u16(d, *script + 2).value_or(0);
      std::optional<std::uint16_t> kept;
      for (std::size_t l = 0; l < languages; ++l) {
        const std::size_t lang = *script + 4 + 6 * l;
        if (lang + 6 <= d.size() && std::memcmp(&d[lang], language_tag.data(), 4) == 0)
          kept = u16(d, lang + 4);
      }
      // Tested before the first write, so a table whose script lacks the language is left as it
      // was.
      if (!kept || *kept == 0) break;
      // The default and the records all count from the script's table, so the offset can be copied
      // unchanged.
      put16(d, *script, *kept);
      for (std::size_t l = 0; l < languages; ++l) put16(d, *script + 4 + 6 * l + 4, *kept);
      ++changed;
      break;
    }
  }
  return changed;
}

namespace {

// The script table of the tag in a script list, with the list's start.
std::optional<std::size_t> script_table(const Bytes& d, std::size_t scripts, std::string_view tag) {
  const std::size_t count = u16(d, scripts).value_or(0);
  for (std::size_t s = 0; s < count; ++s) {
    const std::size_t record = scripts + 2 + 6 * s;
    if (record + 6 > d.size()) return std::nullopt;
    if (std::memcmp(&d[record], tag.data(), 4) == 0) return follow(d, scripts, record + 4);
  }
  return std::nullopt;
}

}  // namespace

// Lets the DFLT script, with any languages of its own, use the language system that language_tag
// has under script_tag. Nothing is copied: both scripts then share one table, which is why its
// offset must be recomputed.
int default_script_as(Bytes& d, std::string_view script_tag, std::string_view language_tag) {
  if (script_tag.size() != 4 || language_tag.size() != 4) return 0;
  int changed = 0;
  for (const std::string_view name : {"GSUB", "GPOS"}) {
    const auto at = table(d, name);
    if (!at) continue;
    const auto scripts = follow(d, *at, *at + 4);
    if (!scripts) continue;
    const auto fallback = script_table(d, *scripts, "DFLT");
    const auto script = script_table(d, *scripts, script_tag);
    if (!fallback || !script) continue;
    std::optional<std::size_t> kept;
    const std::size_t languages = u16(d, *script + 2).value_or(0);
    for (std::size_t l = 0; l < languages; ++l) {
      const std::size_t lang = *script + 4 + 6 * l;
      if (lang + 6 <= d.size() && std::memcmp(&d[lang], language_tag.data(), 4) == 0)
        kept = follow(d, *script, lang + 4);
    }
    // Offsets count from the DFLT script's table, forward and within 16 bits.
    if (!kept || *kept <= *fallback || *kept - *fallback > 0xFFFF) continue;
    // With the DFLT table at 5000 and the language system at 5320, the offset written is 320.
    const auto offset = std::uint16_t(*kept - *fallback);
    put16(d, *fallback, offset);
    const std::size_t own = u16(d, *fallback + 2).value_or(0);
    for (std::size_t l = 0; l < own; ++l) put16(d, *fallback + 4 + 6 * l + 4, offset);
    ++changed;
  }
  return changed;
}

namespace {

// The text of a Windows Unicode English record, or empty.
std::u16string windows_name(const Bytes& d, std::size_t name, std::uint16_t id) {
  const std::size_t count = u16(d, name + 2).value_or(0);
  const std::size_t strings = name + u16(d, name + 4).value_or(0);
  for (std::size_t r = 0; r < count; ++r) {
    const std::size_t rec = name + 6 + 12 * r;
    if (u16(d, rec) != 3 || u16(d, rec + 2) != 1 || u16(d, rec + 4) != 0x409 ||
        u16(d, rec + 6) != id)
      continue;
    const std::size_t length = u16(d, rec + 8).value_or(0),
                      at = strings + u16(d, rec + 10).value_or(0);
    // The first matching record decides: if its text runs past the data the result is empty, and
    // later records are not tried.
    if (at > d.size() || d.size() - at < length) return {};
    std::u16string text;
    for (std::size_t k = 0; k + 1 < length; k += 2)
      text.push_back(char16_t(d[at + k] << 8 | d[at + k + 1]));
    return text;
  }
  return {};
}

// Widens each byte to one unit, so it is right for ASCII only; a longer UTF-8 character would come
// out as several units.
std::u16string utf16_of(std::string_view ascii) {
  std::u16string out;
  for (const char c : ascii) out.push_back(char16_t(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// Builds a new name table with six records, appends it and redirects the directory to it. Other
// names the font had are no longer reachable. The style is taken from the old table first; without
// a name table the data stays untouched.
bool rename_family(Bytes& d, std::string_view family) {
  const auto record = table_record(d, "name");
  const auto name = table(d, "name");
  if (!record || !name) return false;
  std::u16string style = windows_name(d, *name, 17);
  if (style.empty()) style = windows_name(d, *name, 2);
  if (style.empty()) style = u"Regular";
  const std::u16string family16 = utf16_of(family);
  std::u16string postscript;
  for (const char16_t c : family16 + u"-" + style)
    if (c != u' ') postscript.push_back(c);
  // Family, style, full name, PostScript name, typographic family and style.
  const std::pair<std::uint16_t, std::u16string> names[] = {
      {1, family16},   {2, style},     {4, family16 + u" " + style},
      {6, postscript}, {16, family16}, {17, style}};
  Bytes table_bytes;
  const auto add16 = [&](std::size_t v) {
    table_bytes.push_back(std::uint8_t(v >> 8));
    table_bytes.push_back(std::uint8_t(v));
  };
  const std::size_t count = std::size(names);
  add16(0);
  add16(count);
  add16(6 + 12 * count);
  std::size_t offset = 0;
  for (const auto& [id, text] : names) {
    // Platform, encoding, language, name id, length in bytes and offset into the strings.
    // "Figtree" takes 14 bytes, so the second record's offset is 14. The strings must be written
    // below in this same order.
    for (const std::size_t v : {std::size_t(3), std::size_t(1), std::size_t(0x409), std::size_t(id),
                                2 * text.size(), offset})
      add16(v);
    offset += 2 * text.size();
  }
  for (const auto& [id, text] : names)
    for (const char16_t c : text) add16(c);
  // Tables start on a multiple of four bytes: a size of 1001 is padded to 1004, while 1004 stays.
  const std::size_t start = (d.size() + 3) & ~std::size_t(3);
  d.resize(start, 0);
  d.insert(d.end(), table_bytes.begin(), table_bytes.end());
  d.resize((d.size() + 3) & ~std::size_t(3), 0);
  put32(d, *record + 8, std::uint32_t(start));
  // The length leaves out the padding added after the table. The record's position is still valid
  // because the data only grew at its end.
  put32(d, *record + 12, std::uint32_t(table_bytes.size()));
  return true;
}

}  // namespace vorlan
