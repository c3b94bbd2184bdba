/*
 * Gathers the scene rows, lengths, printed pages and cast of the open script into one Breakdown,
 * from which the set and light totals, the CSV text and some of the figures are derived. The kept
 * breakdown is stored with the rail's data and shared, while the CSV export builds a new one. The
 * arms that leave the report clear its flag and render the visible pages before they go on to a
 * scene, a cue or a note. Exporting takes two steps: a save dialog whose answer returns as a
 * message bound to the document, then the check, the write and a toast with the outcome.
 */
#include "report/report.hpp"

#include <vorlan_core/report_csv.hpp>
#include <vorlan_core/stats.hpp>
#include <vorlan_core/text.hpp>
#include <vorlan_core/utf8.hpp>
#include <vorlan_pdf/save.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "annotations/notes.hpp"
#include "app/document_bound.hpp"
#include "files/files.hpp"
#include "files/print.hpp"
#include "files/write_gate.hpp"
#include "interface/strings/strings.hpp"
#include "page/aftermath.hpp"
#include "platform/local_time.hpp"
#include "rail/rail_data.hpp"

namespace vorlan::report {

namespace core_report = vorlan_core::report;
using vorlan_core::element::ElementKind;

namespace {

// Empty text counts as blank, since all_of holds for no characters. Only ASCII white space is
// looked for, so a no-break space counts as content.
bool blank(std::string_view text) {
  return std::ranges::all_of(text, [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  });
}

}  // namespace

// Lengths and pages are both asked for in the order of the scene rows, which is what lets readers
// use one index for all three lists.
Breakdown breakdown(const App& app) {
  const auto& script = app.editor.script;
  Breakdown out;
  out.scenes = core_report::scenes(script);
  std::vector<std::uint64_t> headings;
  headings.reserve(out.scenes.size());
  for (const auto& row : out.scenes) headings.push_back(row.heading);
  out.lengths = app.document.scene_lengths(headings);
  out.pages.reserve(out.scenes.size());
  for (const auto& row : out.scenes)
    out.pages.push_back(app.document.printed_page_of_block(row.heading).value_or("1"));
  out.cast = core_report::cast(script, out.scenes);
  return out;
}

// The first call for given rail data builds the breakdown and later calls share it. A caller's
// pointer keeps its breakdown alive even after the rail data is replaced.
std::shared_ptr<const Breakdown> kept_breakdown(const App& app) {
  const auto data = kept_rail_data(app);
  if (!data->breakdown) data->breakdown = std::make_shared<const Breakdown>(breakdown(app));
  return data->breakdown;
}

bool has_content(const vorlan_core::script::Script& script) {
  return std::ranges::any_of(script.blocks, [](const auto& b) { return !blank(b.text); });
}

std::uint64_t minutes(std::uint64_t words, float length_in_pages) {
  // Written as a negated comparison so that a NaN length also gives 0, which a test for <= 0 would
  // let through to the conversion.
  if (words == 0 || !(length_in_pages > 0)) return 0;
  const double rounded = std::round(double(length_in_pages));
  // A length of 0.3 rounds to 0 and is raised to 1, while 97.5 becomes 98. The upper bound keeps
  // the conversion to an integer in range.
  return std::uint64_t(std::clamp(rounded, 1.0, double(std::numeric_limits<std::uint32_t>::max())));
}

Figures figures(const App& app, const Breakdown& data) {
  const auto& script = app.editor.script;
  Figures f;
  f.pages = std::uint64_t(
      std::ranges::count_if(app.document.pages, &vorlan_layout::typeset::Page::numbered));
  // Scene rows can exist for headings without text, so a script of nothing but white space is
  // shown with 0 scenes whatever its row count.
  f.scenes = has_content(script) ? data.scenes.size() : 0;
  f.words = app.editor.word_count();
  f.minutes = minutes(f.words, app.document.length_in_pages());
  f.speaking = data.cast.size();
  f.places = app.editor.locations()->size();
  return f;
}

// The setting's numeric value is the slot in the result, so it must stay within 0 to 3 and its
// order is the order of the totals. Two scenes of 1.5 and 0.5 pages with setting 0 give 2.0 in the
// first slot.
std::array<float, 4> set_totals(const Breakdown& data) {
  std::array<float, 4> out{};
  for (std::size_t i = 0; i < std::min(data.scenes.size(), data.lengths.size()); ++i)
    out[std::size_t(data.scenes[i].setting)] += data.lengths[i];
  return out;
}

// As with the settings, the light's numeric value is the slot, here within 0 to 2.
std::array<float, 3> light_totals(const Breakdown& data) {
  std::array<float, 3> out{};
  for (std::size_t i = 0; i < std::min(data.scenes.size(), data.lengths.size()); ++i)
    out[std::size_t(data.scenes[i].light)] += data.lengths[i];
  return out;
}

std::array<std::string_view, 7> breakdown_captions(i18n::UiLang lang) {
  const auto& s = i18n::strings_for(lang);
  return {s.column_number, s.column_set,    s.column_scene, s.column_time,
          s.column_page,   s.column_length, s.cast};
}

std::string breakdown_csv(const App& app) {
  const Breakdown data = breakdown(app);
  const auto captions = breakdown_captions(app.ui_language);
  return core_report::csv(captions, data.scenes, data.lengths, data.pages);
}

// ---- Arms ----

Task open_report(App& app) {
  app.close_overlays();
  app.main_view = 2;
  app.board_hover.reset();
  app.compare.reset();
  app.home.reset();
  app.report_open = true;
  app.screen_list = {};
  app.slice_scroll.reset();
  return Task::scroll_to("report", std::nullopt, 0.0f);
}

Task close_report(App& app) {
  // Without this return, closing a report that is not open would still render and scroll the
  // pages.
  if (!app.report_open) return Task::none();
  app.report_open = false;
  app.render_visible();
  return Task::scroll_to("pages", std::nullopt, std::max(app.scroll_y, 0.0f));
}

Task toggle_report(App& app) {
  return app.report_open ? close_report(app) : open_report(app);
}

Task report_note(App& app, std::size_t block) {
  app.report_open = false;
  app.render_visible();
  const auto& blocks = app.editor.script.blocks;
  std::vector<Task> tasks;
  if (block < blocks.size() && blocks[block].kind == ElementKind::SceneHeading) {
    // Counting the headings ahead of the block gives the scene's zero-based number: with headings
    // at blocks 0, 7 and 20, block 20 is scene 2. A block that is no heading skips this step and
    // only has its note opened.
    const auto scene =
        std::count_if(blocks.begin(), blocks.begin() + std::ptrdiff_t(block),
                      [](const auto& b) { return b.kind == ElementKind::SceneHeading; });
    tasks.push_back(app.update(Message::go_to_scene(std::size_t(scene))));
  }
  tasks.push_back(notes::open_note(app, block));
  return Task::batch(std::move(tasks));
}

Task report_go_to_scene(App& app, std::size_t row) {
  app.report_open = false;
  app.render_visible();
  return app.update(Message::go_to_scene(row));
}

Task report_next_cue(App& app, std::string name) {
  app.report_open = false;
  app.render_visible();
  return app.update(Message::next_cue(std::move(name)));
}

Task export_breakdown(App& app) {
  const std::string name = suggested_file_name(
      app.document_name(),
      " - " + std::string(i18n::strings_for(app.ui_language).breakdown) + ".csv");
  toolkit::FileDialog dialog{toolkit::FileDialog::Kind::Save,
                             std::string(i18n::strings_for(app.ui_language).export_breakdown),
                             {{"CSV", {"csv"}}},
                             name,
                             app.path ? std::optional(app.path->parent_path()) : std::nullopt};
  // The document's count is captured as the dialog opens, so the answer is bound to the document
  // it was asked for and not to whichever is open when it arrives.
  return Task::pick_file(std::move(dialog), [document = app.document_count](
                                                std::optional<std::filesystem::path> chosen) {
    return bound_to(document, Message::export_breakdown_to(std::move(chosen)));
  });
}

Task export_breakdown_to(App& app, std::optional<std::filesystem::path> typed) {
  if (!typed) return Task::none();
  const auto& s = i18n::strings_for(app.ui_language);
  // The extension is settled before the permission check, so the path checked is the path written.
  const std::optional path = files::with_extension(std::move(*typed), "csv");
  if (auto allowed = files::may_write(app, *path, files::Writer::Other); !allowed) {
    app.toast(files::export_refused(app, allowed.error()), std::nullopt, false);
    return Task::none();
  }
  const std::string text = breakdown_csv(app);
  // A view of the text's own bytes, not a copy, so the text must outlive the write.
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (auto written = vorlan_pdf::write_file(*path, bytes); !written) {
    app.toast(std::string(s.couldnt_save_prefix) +
                  files::named_export_failure(*path, written.error(), app.is_urdu()) +
                  std::string(s.check_folder_suffix),
              std::nullopt, false);
    return Task::none();
  }
  const std::string file = vorlan_core::utf8::lossy(path->filename().string());
  app.toast(s.exported(file), std::nullopt, true);
  return Task::none();
}

}  // namespace vorlan::report
