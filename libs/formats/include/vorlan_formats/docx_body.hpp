#pragma once
// The body of a Word document written from printed pages: one paragraph per
// placed item at the layout's position and line pitch, side-by-side items as
// borderless table rows, a spacer paragraph opening each page.
#include <vorlan_core/emphasis.hpp>
#include <vorlan_core/print.hpp>
#include <vorlan_formats/font_coverage.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorlan_formats::docx {

// Page margins in twips: 36 pt at the sides, 18 pt above and below. The
// section properties state the same values.
inline constexpr std::int32_t kSideMargin = 720;
inline constexpr std::int32_t kTopMargin = 360;

// Points to twips (× 20) and to half-points (× 2), rounded half away from
// zero; out-of-range values saturate and a value that is not a number gives 0.
std::int32_t twips(double points);
std::int32_t half_points(double points);

// The paragraph style of an item kind: the element kinds, "TitlePage" for 9
// and "PageText" for any other.
std::string_view style_id(std::uint8_t kind);

// Letters that the Courier Prime file of a style lacks and the file of its
// extended letters has (the fonts folder splits the design in two): runs of
// them name `family`, the extended file's entry in the font table. Faces are
// indexed by bold × 2 + italic.
struct LatinExtension {
  std::string family;  // empty: every run keeps the document's fonts
  std::array<fonts::Coverage, 4> base;
  std::array<fonts::Coverage, 4> extended;
  bool supplies(vorlan_core::emphasis::Emphasis style, char32_t c) const;
};

// Every page in order, each opening with a spacer (with a page break from the
// second page on), and a closing spacer after the last page.
void body(std::string& out, const vorlan_core::print::Print& print,
          const LatinExtension& extension = {});

// One item as one paragraph. `before` is the space above it; `left` and
// `right` are the boundaries of its column, all in twips from the page's
// left edge.
void paragraph(std::string& out, const vorlan_core::print::Item& item, std::int32_t before,
               std::int32_t left, std::int32_t right, const LatinExtension& extension = {});

// An empty paragraph `height` twips high.
void spacer(std::string& out, std::int32_t height, bool page_break);

// `text` escaped for XML content and attribute values. Control characters
// other than tab are left out (line feeds too), and bytes that are not UTF-8
// become U+FFFD, so that every text gives well-formed XML.
void escape(std::string& out, std::string_view text);

}  // namespace vorlan_formats::docx
