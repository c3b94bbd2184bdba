#include <vorlan_layout/fonts.hpp>
#include <vorlan_layout/script_fonts.hpp>
#include <vorlan_layout/system_fonts.hpp>

#include <vorlan_core/text.hpp>
#include <vorlan_core/utf8.hpp>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string_view>
#include <system_error>

namespace vorlan_layout::fonts {

namespace fs = std::filesystem;

void ConfigRelease::operator()(FcConfig* config) const {
  FcConfigDestroy(config);
}
void FontMapRelease::operator()(PangoFontMap* map) const {
  g_object_unref(map);
}

namespace {

bool is_font_extension(const fs::path& path) {
  const std::string ext = path.extension().string();
  if (ext.size() != 4 || !vorlan_core::utf8::is_valid(ext)) return false;
  std::string lower;
  for (char c : ext.substr(1))
    lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return lower == "ttf" || lower == "otf" || lower == "ttc";
}

struct FileBytes {
  std::vector<unsigned char> bytes;
  std::string error;  // empty when read
};

// Read in one go when the file tells its size: a buffer grown a block at a time copies the
// file over and over, which for the Urdu faces costs more than everything else the collection
// does.
FileBytes read_file(const fs::path& path) {
  FileBytes out;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    out.error = std::generic_category().message(errno);
    return out;
  }
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (!ec) out.bytes.reserve(static_cast<std::size_t>(size) + 1);
  std::size_t filled = 0;
  for (;;) {
    if (out.bytes.size() == filled)
      out.bytes.resize(std::max<std::size_t>(filled + (1 << 16), out.bytes.capacity()));
    const std::size_t n = std::fread(out.bytes.data() + filled, 1, out.bytes.size() - filled, file);
    filled += n;
    if (n == 0) break;
  }
  out.bytes.resize(filled);
  if (std::ferror(file)) out.error = std::generic_category().message(errno);
  std::fclose(file);
  return out;
}

// Style flags of each face of a font file, by face index.
std::map<int, FT_Long> style_flags(FT_Library library, const std::vector<unsigned char>& bytes) {
  std::map<int, FT_Long> out;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face))
    return out;
  const FT_Long count = face->num_faces;
  out[0] = face->style_flags;
  FT_Done_Face(face);
  for (FT_Long i = 1; i < count; ++i) {
    if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), i, &face))
      continue;
    out[static_cast<int>(i)] = face->style_flags;
    FT_Done_Face(face);
  }
  return out;
}

// Adds every face of one file to the application fonts. Some faces carry a
// bold or italic style but report a regular weight or slant in their OS/2
// table (the packaged Noto Nastaliq Urdu Bold says weight 400): fontconfig
// would then rank Bold and Regular alike and could set plain text in bold.
// Such faces get the weight or slant their style flags promise.
void add_faces(FcConfig* config, const fs::path& path, const std::map<int, FT_Long>& flags) {
  FcFontSet* before = FcConfigGetFonts(config, FcSetApplication);
  const int first = before ? before->nfont : 0;
  FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()));
  FcFontSet* set = FcConfigGetFonts(config, FcSetApplication);
  if (!set) return;
  for (int i = first; i < set->nfont; ++i) {
    FcPattern* pattern = set->fonts[i];
    int id = 0;
    FcPatternGetInteger(pattern, FC_INDEX, 0, &id);
    auto it = flags.find(id & 0xFFFF);
    if (it == flags.end()) continue;
    double weight = 0;
    if ((it->second & FT_STYLE_FLAG_BOLD) &&
        FcPatternGetDouble(pattern, FC_WEIGHT, 0, &weight) == FcResultMatch &&
        weight < FC_WEIGHT_DEMIBOLD) {
      FcPatternDel(pattern, FC_WEIGHT);
      FcPatternAddDouble(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    }
    int slant = 0;
    if ((it->second & FT_STYLE_FLAG_ITALIC) &&
        FcPatternGetInteger(pattern, FC_SLANT, 0, &slant) == FcResultMatch &&
        slant == FC_SLANT_ROMAN) {
      FcPatternDel(pattern, FC_SLANT);
      FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
    }
  }
}

}  // namespace

std::vector<fs::path> font_files(const std::optional<fs::path>& folder) {
  std::vector<fs::path> out;
  if (!folder) return out;
  std::error_code ec;
  fs::directory_iterator it(*folder, ec);
  if (ec) return out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (is_font_extension(it->path())) out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool system_fonts_join(const std::vector<fs::path>& files, bool env_set) {
  for (const auto& file : files) {
    const std::string name = file.filename().string();
    if (name.starts_with("CourierPrime") && vorlan_core::utf8::is_valid(name)) return env_set;
  }
  return true;
}

FontContext font_context(const std::optional<fs::path>& folder) {
  return font_context(folder, std::getenv("VORLAN_SYSTEM_FONTS") != nullptr);
}

void PatternRelease::operator()(FcPattern* pattern) const {
  FcPatternDestroy(pattern);
}

namespace {

std::uint64_t digest_of(const FileBytes& file) {
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
}

// Reads one font file into the collection's configuration; false when it cannot be read.
bool add_file(FontContext& out, const fs::path& path, FT_Library library) {
  FileBytes file = read_file(path);
  if (!file.error.empty()) {
    spdlog::warn("skipping font {}: {}", path.string(), file.error);
    return false;
  }
  out.files.push_back(path);
  out.digests.push_back(digest_of(file));
  add_faces(out.config.get(), path,
            library ? style_flags(library, file.bytes) : std::map<int, FT_Long>{});
  return true;
}

// The font map reads the configuration's fonts once, so it is made last. Pango reads the system's
// configuration the first time a font map is made: it is read once, here, before that.
void add_font_map(FontContext& out) {
  read_system_configuration();
  PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), out.config.get());
  pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72.0);
  out.font_map.reset(map);
}

// The collection of these files, with or without the system's fonts.
FontContext collection_of(const std::vector<fs::path>& files, bool system_fonts) {
  FontContext out;
  out.system_fonts = system_fonts;
  out.config.reset(out.system_fonts ? FcInitLoadConfigAndFonts() : FcConfigCreate());
  FT_Library library = nullptr;
  FT_Init_FreeType(&library);
  for (const auto& path : files) add_file(out, path, library);
  if (library) FT_Done_FreeType(library);
  add_font_map(out);
  return out;
}

std::string file_of(FcPattern* pattern) {
  FcChar8* file = nullptr;
  FcPatternGetString(pattern, FC_FILE, 0, &file);
  return file ? reinterpret_cast<const char*>(file) : "";
}

}  // namespace

FontContext font_context(const std::optional<fs::path>& folder, bool env_set) {
  const std::vector<fs::path> files = font_files(folder);
  return collection_of(files, system_fonts_join(files, env_set));
}

namespace {

// The family of a file's first face. FreeType reads only the tables a face's names and metrics
// need, not the glyphs.
std::string first_family(FT_Library library, const fs::path& path) {
  FT_Face face = nullptr;
  if (!library || FT_New_Face(library, path.c_str(), 0, &face)) return {};
  std::string out = face->family_name ? face->family_name : "";
  FT_Done_Face(face);
  return out;
}

// Family names as fontconfig compares them: ignoring ASCII case and spaces.
bool same_family_name(std::string_view a, std::string_view b) {
  const auto folded = [](std::string_view name) {
    std::string out;
    for (const char c : name)
      if (c != ' ') out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
  };
  return folded(a) == folded(b);
}

// Whether the configuration's own faces hold every character of the texts but line breaks and
// tabs, which pick no face.
bool holds_every_character(FcConfig* config, const std::vector<std::string_view>& texts) {
  FcFontSet* set = FcConfigGetFonts(config, FcSetApplication);
  if (!set) return false;
  FcCharSet* all = FcCharSetCreate();
  for (int i = 0; i < set->nfont; ++i) {
    FcCharSet* chars = nullptr;
    if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) == FcResultMatch)
      FcCharSetMerge(all, chars, nullptr);
  }
  // The Latin-1 characters, which make nearly all of an English script, answered from a table.
  std::array<bool, 256> latin1{};
  for (char32_t c = 0; c < 256; ++c) latin1[c] = FcCharSetHasChar(all, c);
  latin1['\n'] = latin1['\t'] = latin1['\r'] = true;
  bool held = true;
  for (const auto text : texts) {
    if (!vorlan_core::utf8::is_valid(text)) held = false;
    for (std::size_t at = 0; held && at < text.size();) {
      const auto byte = static_cast<unsigned char>(text[at]);
      if (byte < 0x80) {
        held = latin1[byte];
        ++at;
        continue;
      }
      const char32_t c = vorlan_core::text::next(text, at);
      held = c < 256 ? latin1[c] : FcCharSetHasChar(all, c) != FcFalse;
    }
    if (!held) break;
  }
  FcCharSetDestroy(all);
  return held;
}

}  // namespace

FontContext font_context_for(const std::optional<fs::path>& folder, bool env_set,
                             std::string_view family, const std::vector<std::string_view>& texts) {
  const std::vector<fs::path> files = font_files(folder);
  const bool system_fonts = system_fonts_join(files, env_set);
  if (system_fonts) return collection_of(files, true);
  FT_Library library = nullptr;
  FT_Init_FreeType(&library);
  std::vector<fs::path> own;
  for (const auto& path : files) {
    const std::string name = first_family(library, path);
    if (!name.empty() && same_family_name(name, family)) own.push_back(path);
  }
  FontContext out;
  if (!own.empty() && own.size() < files.size()) {
    out.config.reset(FcConfigCreate());
    for (const auto& path : own) add_file(out, path, library);
    if (!holds_every_character(out.config.get(), texts)) out = FontContext{};
  }
  if (library) FT_Done_FreeType(library);
  if (!out.config) return collection_of(files, false);
  add_font_map(out);
  return out;
}

FontCopy copy_fonts(const FontContext& other) {
  FontCopy out;
  out.files = other.files;
  out.digests = other.digests;
  out.system_fonts = other.system_fonts;
  if (other.system_fonts || other.files.empty() || !other.config) return out;
  FcFontSet* set = FcConfigGetFonts(other.config.get(), FcSetApplication);
  if (!set) return out;
  const std::string first = other.files.front().string();
  for (int i = 0; i < set->nfont; ++i)
    if (file_of(set->fonts[i]) != first) out.faces.emplace_back(FcPatternDuplicate(set->fonts[i]));
  out.copied = true;
  return out;
}

FontContext font_context_of(FontCopy copy) {
  if (!copy.copied) return collection_of(copy.files, copy.system_fonts);
  // The first file is read again, which makes the configuration's set of fonts; the faces of the
  // others, as read before, follow it in their order.
  FontContext out;
  out.config.reset(FcConfigCreate());
  FT_Library library = nullptr;
  FT_Init_FreeType(&library);
  const bool first = add_file(out, copy.files.front(), library);
  if (library) FT_Done_FreeType(library);
  FcFontSet* set = first ? FcConfigGetFonts(out.config.get(), FcSetApplication) : nullptr;
  if (!set) return collection_of(copy.files, copy.system_fonts);
  for (auto& face : copy.faces) FcFontSetAdd(set, face.release());
  out.files = std::move(copy.files);
  out.digests.resize(1);
  out.digests.insert(out.digests.end(), copy.digests.begin() + 1, copy.digests.end());
  add_font_map(out);
  return out;
}

bool same_collection(const FontContext& a, const FontContext& b) {
  return a.font_map && b.font_map && a.system_fonts == b.system_fonts && a.files == b.files &&
         a.digests == b.digests;
}

namespace {
std::vector<std::string> list_families(FcConfig* config, const char* family) {
  std::vector<std::string> out;
  FcPattern* pattern = FcPatternCreate();
  if (family) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  if (FcFontSet* list = FcFontList(config, pattern, objects)) {
    for (int i = 0; i < list->nfont; ++i) {
      FcChar8* name = nullptr;
      for (int k = 0; FcPatternGetString(list->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k)
        out.emplace_back(reinterpret_cast<const char*>(name));
    }
    FcFontSetDestroy(list);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}
}  // namespace

bool has_family(const FontContext& context, std::string_view family) {
  if (!context.config) return false;
  return !list_families(context.config.get(), std::string(family).c_str()).empty();
}

std::vector<std::string> families(const FontContext& context) {
  if (!context.config) return {};
  return list_families(context.config.get(), nullptr);
}

}  // namespace vorlan_layout::fonts
