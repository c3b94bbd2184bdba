/*
 * Reads a TrueType font held in memory and writes a smaller one from it. Parsing checks the table
 * directory and the lengths of the tables it needs, then fills a face that keeps the whole file
 * along with its metrics, name and glyph-to-character map. Later steps take their offsets from
 * that face without checking the tables against the file again, so a face should come from parsing
 * and its file bytes must stay unchanged. Subsetting marks the glyphs asked for, adds the parts of
 * composites, rebuilds the outline and location tables, and copies the others before laying out a
 * new file.
 */
#include "truetype.hpp"

#include <algorithm>

namespace vorlan_pdf::truetype {

namespace {

// Packs four characters with the first in the highest byte, so "head" becomes 0x68656164, the same
// number a big-endian read of the tag gives. The tag must have at least four characters.
constexpr std::uint32_t tag_of(std::string_view tag) {
  return std::uint32_t(std::uint8_t(tag[0])) << 24 | std::uint32_t(std::uint8_t(tag[1])) << 16 |
         std::uint32_t(std::uint8_t(tag[2])) << 8 | std::uint32_t(std::uint8_t(tag[3]));
}

// Big-endian reads that give 0 past the end, so that a short table reads as
// zeros rather than past its file.
struct Reader {
  std::string_view bytes;
  std::uint8_t u8(std::size_t at) const {
    return at < bytes.size() ? std::uint8_t(bytes[at]) : std::uint8_t(0);
  }
  std::uint16_t u16(std::size_t at) const { return std::uint16_t(u8(at) << 8 | u8(at + 1)); }
  std::int16_t s16(std::size_t at) const { return std::int16_t(u16(at)); }
  std::uint32_t u32(std::size_t at) const { return std::uint32_t(u16(at)) << 16 | u16(at + 2); }
};

void put16(std::string& out, std::uint16_t v) {
  out += char(v >> 8);
  out += char(v & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, std::uint16_t(v >> 16));
  put16(out, std::uint16_t(v & 0xFFFF));
}
// Overwrites bytes in place, so the string must already reach at + 2.
void set16(std::string& out, std::size_t at, std::uint16_t v) {
  out[at] = char(v >> 8);
  out[at + 1] = char(v & 0xFF);
}
void set32(std::string& out, std::size_t at, std::uint32_t v) {
  set16(out, at, std::uint16_t(v >> 16));
  set16(out, at + 2, std::uint16_t(v & 0xFFFF));
}

// Adds the data up as big-endian 32-bit words, wrapping on overflow. A tail shorter than four
// bytes is read as if padded with zeros, so a table gives the same sum before and after its
// padding is written.
std::uint32_t checksum(std::string_view data) {
  std::uint32_t sum = 0;
  const Reader r{data};
  for (std::size_t at = 0; at < data.size(); at += 4) sum += r.u32(at);
  return sum;
}

// The glyph's bytes within the glyf table, by the location table.
std::optional<std::pair<std::uint32_t, std::uint32_t>> glyph_span(const Face& face,
                                                                  std::uint16_t glyph) {
  const auto loca = face.table("loca");
  const auto glyf = face.table("glyf");
  if (!loca || !glyf || glyph >= face.glyph_count) return std::nullopt;
  const Reader r{face.file};
  std::uint32_t start = 0, end = 0;
  // The location table has one entry more than there are glyphs, so the entry after a glyph's own
  // is its end, for the last glyph too.
  if (face.long_offsets) {
    start = r.u32(loca->offset + 4u * glyph);
    end = r.u32(loca->offset + 4u * glyph + 4);
  } else {
    // Short entries hold half the byte offset: a stored 50 means byte 100.
    start = 2u * r.u16(loca->offset + 2u * glyph);
    end = 2u * r.u16(loca->offset + 2u * glyph + 2);
  }
  // Equal offsets pass and give a length of zero, which is a glyph without an outline, such as a
  // space.
  if (end < start || end > glyf->length) return std::nullopt;
  // The start returned counts from the beginning of the file, not of the glyf table, so callers
  // can cut straight from face.file.
  return std::pair{glyf->offset + start, end - start};
}

std::string postscript_name(const Face& face) {
  const auto name = face.table("name");
  if (!name) return {};
  const Reader r{face.file};
  const std::uint32_t base = name->offset;
  const std::uint16_t count = r.u16(base + 2);
  const std::uint32_t strings = base + r.u16(base + 4);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint32_t rec = base + 6 + 12u * i;
    if (rec + 12 > base + name->length) break;
    const std::uint16_t platform = r.u16(rec), encoding = r.u16(rec + 2), id = r.u16(rec + 6);
    const std::uint16_t length = r.u16(rec + 8), offset = r.u16(rec + 10);
    if (id != 6) continue;
    const std::uint32_t at = strings + offset;
    if (at + length > face.file.size()) continue;
    std::string out;
    // These encodings store two bytes a character, big-endian, so the loop below steps by two for
    // them and by one for platform 1. Other encodings are passed over.
    const bool wide = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
    if (!wide && platform != 1) continue;
    for (std::uint32_t k = 0; k < length; k += wide ? 2 : 1) {
      const std::uint16_t c = wide ? r.u16(at + k) : r.u8(at + k);
      // The characters a PDF name takes plainly.
      if (c > 0x20 && c < 0x7F &&
          std::string_view("[](){}<>/%#").find(char(c)) == std::string::npos)
        out += char(c);
    }
    // A record whose characters were all filtered out does not end the search; the next one with
    // id 6 may still give a name.
    if (!out.empty()) return out;
  }
  return {};
}

// The least character of each glyph, by the best Unicode subtable: the full repertoire (3, 10)
// or (0, 4+) in format 12, else the basic plane in format 4.
std::vector<char32_t> glyph_characters(const Face& face) {
  std::vector<char32_t> out(face.glyph_count, 0);
  const auto cmap = face.table("cmap");
  if (!cmap) return out;
  const Reader r{std::string_view(face.file).substr(cmap->offset, cmap->length)};
  // Offsets here count from the start of the cmap table, since the reader sees that table alone.
  // Rank 0 means no usable subtable yet, and on equal rank the first one found stays.
  std::uint32_t best = 0, best_rank = 0;
  const std::uint16_t count = r.u16(2);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint16_t platform = r.u16(4 + 8u * i), encoding = r.u16(6 + 8u * i);
    const std::uint32_t offset = r.u32(8 + 8u * i);
    const std::uint16_t format = r.u16(offset);
    std::uint32_t rank = 0;
    if (format == 12 && ((platform == 3 && encoding == 10) || platform == 0)) rank = 3;
    if (format == 4 && ((platform == 3 && encoding == 1) || platform == 0)) rank = 2;
    if (rank > best_rank) best = offset, best_rank = rank;
  }
  // Several characters may map to one glyph; the lowest wins, whatever order they arrive in.
  // Control characters, glyph 0 and ids past the glyph count are dropped.
  auto take = [&](char32_t c, std::uint32_t glyph) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || glyph == 0 || glyph >= out.size()) return;
    if (out[glyph] == 0 || c < out[glyph]) out[glyph] = c;
  };
  if (best_rank == 3) {
    const std::uint32_t groups = r.u32(best + 12);
    for (std::uint32_t g = 0; g < groups && best + 16 + 12u * g + 12 <= r.bytes.size(); ++g) {
      const std::uint32_t at = best + 16 + 12 * g;
      const std::uint32_t first = r.u32(at), last = r.u32(at + 4), glyph = r.u32(at + 8);
      if (last < first || last > 0x10FFFF) continue;
      // A group maps a run of characters to a run of glyphs: with first 0x41 and glyph 36, 0x43
      // gives 38. Stopping at the glyph count keeps a huge group from running long.
      for (std::uint32_t c = first; c <= last && glyph + (c - first) < out.size(); ++c)
        take(c, glyph + (c - first));
    }
  } else if (best_rank == 2) {
    const std::uint16_t segments = r.u16(best + 6) / 2;
    // Four parallel arrays follow, with two bytes of padding after the first. With 3 segments and
    // best at 0 they start at 14, 22, 28 and 34.
    const std::uint32_t ends = best + 14, starts = ends + 2u * segments + 2;
    const std::uint32_t deltas = starts + 2u * segments, ranges = deltas + 2u * segments;
    for (std::uint16_t s = 0; s < segments; ++s) {
      const std::uint16_t first = r.u16(starts + 2u * s), last = r.u16(ends + 2u * s);
      const std::uint16_t delta = r.u16(deltas + 2u * s), range = r.u16(ranges + 2u * s);
      // The counter is wider than 16 bits, so a segment ending at 0xFFFF cannot wrap it round;
      // that last value only closes the table and is skipped.
      for (std::uint32_t c = first; c <= last && c != 0xFFFF; ++c) {
        std::uint16_t glyph = 0;
        if (range == 0) {
          // The sum wraps at 16 bits, which is how a delta can lower the id: 0x41 + 0xFFE3 gives
          // 0x24.
          glyph = std::uint16_t(c + delta);
        } else {
          // The range offset counts in bytes from its own slot in the array. With ranges at 34,
          // segment 1, range 4 and the third character of the segment, the id is read at 34 + 2 +
          // 4 + 4 = 44.
          const std::uint32_t at = ranges + 2u * s + range + 2u * (c - first);
          glyph = r.u16(at);
          // Zero means no glyph and must stay zero, so the delta is added only to other ids.
          if (glyph != 0) glyph = std::uint16_t(glyph + delta);
        }
        take(c, glyph);
      }
    }
  }
  return out;
}

}  // namespace

std::optional<Table> Face::table(std::string_view tag) const {
  const std::uint32_t want = tag_of(tag);
  for (const auto& [t, table] : tables)
    if (t == want) return table;
  return std::nullopt;
}

std::optional<Face> parse(std::string file, std::uint32_t index) {
  Face face;
  face.file = std::move(file);
  const Reader r{face.file};
  std::uint32_t start = 0;
  if (r.u32(0) == tag_of("ttcf")) {
    // A collection lists the offset of each face's table directory from byte 12 on; a plain file
    // has just the face at index 0.
    if (index >= r.u32(8)) return std::nullopt;
    start = r.u32(12 + 4 * index);
  } else if (index != 0) {
    return std::nullopt;
  }
  const std::uint32_t version = r.u32(start);
  if (version != 0x00010000 && version != tag_of("true")) return std::nullopt;  // CFF or unknown
  const std::uint16_t count = r.u16(start + 4);
  if (std::size_t(start) + 12 + 16u * count > face.file.size()) return std::nullopt;
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint32_t rec = start + 12 + 16u * i;
    const Table table{r.u32(rec + 8), r.u32(rec + 12)};
    // Table offsets count from the start of the file, in a collection too. This check is what lets
    // later code cut tables out of the file without testing their bounds.
    if (std::size_t(table.offset) + table.length > face.file.size()) return std::nullopt;
    face.tables.emplace_back(r.u32(rec), table);
  }
  const auto head = face.table("head"), hhea = face.table("hhea"), maxp = face.table("maxp"),
             hmtx = face.table("hmtx");
  // The least lengths cover the fixed fields read below, such as the 16-bit metric count at byte
  // 34 of hhea.
  if (!head || head->length < 54 || !hhea || hhea->length < 36 || !maxp || maxp->length < 6 ||
      !hmtx || !face.table("loca") || !face.table("glyf"))
    return std::nullopt;
  face.units_per_em = r.u16(head->offset + 18);
  if (face.units_per_em == 0) return std::nullopt;
  face.x_min = r.s16(head->offset + 36);
  face.y_min = r.s16(head->offset + 38);
  face.x_max = r.s16(head->offset + 40);
  face.y_max = r.s16(head->offset + 42);
  face.long_offsets = r.s16(head->offset + 50) == 1;
  face.glyph_count = r.u16(maxp->offset + 4);
  const auto loca = face.table("loca");
  // One entry more than there are glyphs: 3 glyphs with long offsets need 16 bytes.
  if (loca->length < (face.long_offsets ? 4u : 2u) * (face.glyph_count + 1u)) return std::nullopt;
  face.ascent = r.s16(hhea->offset + 4);
  face.descent = r.s16(hhea->offset + 6);
  // The ascent stands in unless an OS/2 table of version 2 or later gives a cap height.
  face.cap_height = face.ascent;
  if (const auto os2 = face.table("OS/2"); os2 && os2->length >= 90 && r.u16(os2->offset) >= 2)
    face.cap_height = r.s16(os2->offset + 88);
  if (const auto post = face.table("post"); post && post->length >= 16) {
    // A signed 16.16 fixed-point number: 0xFFF40000 becomes -12 degrees.
    face.italic_angle =
        static_cast<float>(static_cast<std::int32_t>(r.u32(post->offset + 4))) / 65536.0f;
    face.fixed_pitch = r.u32(post->offset + 12) != 0;
  }
  const std::uint16_t metrics = r.u16(hhea->offset + 34);
  if (metrics == 0 || hmtx->length < 4u * metrics) return std::nullopt;
  face.advances.resize(face.glyph_count);
  // Glyphs beyond the last full metric share its advance. With 3 metrics and 5 glyphs, glyphs 3
  // and 4 take entry 2.
  for (std::uint32_t g = 0; g < face.glyph_count; ++g)
    face.advances[g] = r.u16(hmtx->offset + 4u * std::min<std::uint32_t>(g, metrics - 1u));
  face.postscript_name = postscript_name(face);
  face.characters = glyph_characters(face);
  return face;
}

std::vector<std::uint16_t> components(const Face& face, std::uint16_t glyph) {
  std::vector<std::uint16_t> out;
  const auto span = glyph_span(face, glyph);
  if (!span || span->second < 10) return out;
  const Reader r{std::string_view(face.file).substr(span->first, span->second)};
  // A negative contour count marks a composite glyph; its part records follow the 10-byte header.
  if (r.s16(0) >= 0) return out;
  constexpr std::uint16_t kWords = 0x1, kScale = 0x8, kMore = 0x20, kXYScale = 0x40,
                          kTwoByTwo = 0x80;
  std::size_t at = 10;
  // Starting with the "more" flag set lets the first record in; the size test ends the walk if the
  // data stops early.
  for (std::uint16_t flags = kMore; (flags & kMore) && at + 4 <= r.bytes.size();) {
    flags = r.u16(at);
    out.push_back(r.u16(at + 2));
    // Records vary in length, so each flag that adds data must be counted to find the next one.
    // Flags 0x29 (words, scale, more) make 4 + 4 + 2 = 10 bytes.
    at += 4 + ((flags & kWords) ? 4 : 2);
    if (flags & kScale)
      at += 2;
    else if (flags & kXYScale)
      at += 4;
    else if (flags & kTwoByTwo)
      at += 8;
  }
  return out;
}

std::string subset(const Face& face, std::vector<bool> used) {
  used.resize(face.glyph_count, false);
  if (!used.empty()) used[0] = true;
  // The parts of composite glyphs, and their parts in turn.
  std::vector<std::uint16_t> pending;
  for (std::uint32_t g = 0; g < used.size(); ++g)
    if (used[g]) pending.push_back(std::uint16_t(g));
  // A part is marked before it is queued, so each glyph is queued at most once and composites that
  // refer to each other still end.
  while (!pending.empty()) {
    const std::uint16_t g = pending.back();
    pending.pop_back();
    for (const std::uint16_t part : components(face, g)) {
      if (part < used.size() && !used[part]) {
        used[part] = true;
        pending.push_back(part);
      }
    }
  }

  std::string glyf, loca;
  for (std::uint32_t g = 0; g < face.glyph_count; ++g) {
    // Unused glyphs get an entry too, equal to the next one, which keeps ids unchanged. If glyph 0
    // has 10 bytes, glyph 1 is unused and glyph 2 has 8, the entries are 0, 12, 12 and 20.
    put32(loca, std::uint32_t(glyf.size()));
    if (!used[g]) continue;
    if (const auto span = glyph_span(face, std::uint16_t(g))) {
      glyf.append(face.file, span->first, span->second);
      while (glyf.size() % 4) glyf += '\0';
    }
  }
  put32(loca, std::uint32_t(glyf.size()));

  // The tables a CIDFontType2 font needs, in tag order, with the new glyph data.
  struct Out {
    std::uint32_t tag;
    std::string data;
  };
  std::vector<Out> tables;
  for (const char* tag :
       {"OS/2", "cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "prep"}) {
    const std::string_view t(tag);
    if (t == "glyf") {
      tables.push_back({tag_of(t), std::move(glyf)});
    } else if (t == "loca") {
      tables.push_back({tag_of(t), std::move(loca)});
    } else if (const auto table = face.table(t)) {
      // The metric tables can be copied as they are because no glyph id moves. A table the face
      // lacks is left out.
      tables.push_back({tag_of(t), face.file.substr(table->offset, table->length)});
      if (t == "head") {
        set32(tables.back().data, 8, 0);   // the whole file's checksum, set below
        // Must match the 32-bit entries written above, whichever form the source font used.
        set16(tables.back().data, 50, 1);  // long glyph locations
      }
    }
  }
  std::sort(tables.begin(), tables.end(), [](const Out& a, const Out& b) { return a.tag < b.tag; });

  std::string out;
  const auto count = std::uint16_t(tables.size());
  // The directory header carries values for a binary search by tag. With 11 tables the power is 8
  // and the log 3, so 128, 3 and 48 are written.
  std::uint16_t power = 1, log = 0;
  while (power * 2 <= count) power *= 2, ++log;
  put32(out, 0x00010000);
  put16(out, count);
  put16(out, std::uint16_t(power * 16));
  put16(out, log);
  put16(out, std::uint16_t(count * 16 - power * 16));
  std::size_t offset = 12 + 16u * count;
  std::size_t head_at = 0;
  for (const auto& t : tables) {
    put32(out, t.tag);
    put32(out, checksum(t.data));
    put32(out, std::uint32_t(offset));
    put32(out, std::uint32_t(t.data.size()));
    if (t.tag == tag_of("head")) head_at = offset;
    // The directory records the unpadded length, while the next offset is rounded up to four. The
    // loop that writes the data must keep the same order and padding for these offsets to hold.
    offset += (t.data.size() + 3) & ~std::size_t(3);
  }
  for (const auto& t : tables) {
    out += t.data;
    while (out.size() % 4) out += '\0';
  }
  // Worked out last, over the finished file with this field still zero, so that the whole file
  // then sums to 0xB1B0AFBA. The directory's checksum for head stays the one taken with the field
  // at zero.
  if (head_at) set32(out, head_at + 8, 0xB1B0AFBAu - checksum(out));
  return out;
}

}  // namespace vorlan_pdf::truetype
