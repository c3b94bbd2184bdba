#pragma once
// Test helpers: typeset documents, PDF files on disk, the poppler tools run
// with argument vectors, and the inflated streams of a PDF.
#include <vorlan_core/script.hpp>
#include <vorlan_layout/typeset.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorlan_pdf::testing {

// One typesetter over the fonts folder for the whole test program, with the
// Urdu face that the folder has.
vorlan_layout::typeset::Typesetter& typesetter();

vorlan_core::script::Script script_of(
    std::vector<std::pair<vorlan_core::script::ElementKind, std::string>> blocks);

// A fresh folder under the system's temporary folder, removed at exit.
std::filesystem::path scratch_folder();
std::filesystem::path write_temp(const std::vector<std::uint8_t>& bytes,
                                 const std::string& name = "out.pdf");

// Runs a program found on PATH with these arguments (no shell); its standard
// output, or none when it could not run or failed.
std::optional<std::string> run_tool(const std::vector<std::string>& argv);

// "Pages", "Creator", "Title", ... as pdfinfo prints them.
std::optional<std::string> info_field(const std::string& info, const std::string& field);

// Every stream of the file, inflated where it is deflated.
std::vector<std::string> streams(const std::vector<std::uint8_t>& pdf);
std::size_t count(const std::string& haystack, const std::string& needle);

// The colour of pixel (x, y) of page `page` (from 1) rendered at `dpi`.
struct Pixel {
  int r = 0, g = 0, b = 0;
};
std::optional<Pixel> pixel(const std::filesystem::path& pdf, int page, double x_pt, double y_pt,
                           int dpi = 36);

}  // namespace vorlan_pdf::testing
