#pragma once
// What lies over each page picture: the selection, find matches, the line read aloud, the caret
// and the note, comment and version markers, all in page points; and the pointer on the page,
// turned into the page messages with clicks counted against the interface's clock.
#include <cstdint>
#include <optional>
#include <vector>

#include <toolkit/widget.hpp>

namespace vorlan::page {

struct Rect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Marker {
  float x = 0, y = 0;  // the marker's centre
  std::uint64_t block = 0;
  friend bool operator==(const Marker&, const Marker&) = default;
};

// The dots of a line's versions: one per version (at most five), the one in use filled.
struct DotGroup {
  std::uint64_t block = 0;
  std::uint64_t versions = 0;  // alternates plus the block's own text
  std::uint64_t in_use = 0;
  float x = 0, y = 0;  // the centre of the row of dots
  bool rtl = false;    // dots laid out from the right
  friend bool operator==(const DotGroup&, const DotGroup&) = default;
};

struct OverlayColor {
  float r = 0, g = 0, b = 0, a = 1;
  friend bool operator==(const OverlayColor&, const OverlayColor&) = default;
};

// Clicks closer than these in time and distance count on as double and triple clicks.
inline constexpr auto kClickInterval = std::chrono::milliseconds(450);
inline constexpr float kClickDistance = 5;

struct OverlayState {
  std::optional<toolkit::Instant> last_at;
  toolkit::Point last_position{};  // logical pixels from the overlay's top-left
  std::uint8_t count = 0;
  bool pressed = false;  // a left press on the page not yet released
};

struct PageOverlay final : toolkit::CanvasProgram {
  std::vector<Rect> selection;
  std::vector<Rect> find;
  std::vector<Rect> reading;
  std::vector<Marker> notes;
  std::vector<Marker> comments;
  std::vector<DotGroup> groups;
  bool caret = false;
  float caret_x = 0, caret_top = 0, caret_bottom = 0;
  std::uint64_t page = 0;
  std::optional<OverlayColor> caret_color;
  float zoom = 1;  // logical pixels per page point

  bool empty() const;
  const DotGroup* find_group(float x, float y) const;

  std::any state() const override { return OverlayState{}; }
  void draw(const std::any& state, toolkit::Painter& painter, const toolkit::Theme& theme,
            toolkit::Rect bounds, const toolkit::Cursor& cursor) const override;
  std::optional<toolkit::CanvasAction> update_at(std::any& state, const toolkit::Event& event,
                                                 toolkit::Rect bounds,
                                                 const toolkit::Cursor& cursor,
                                                 toolkit::Instant now) const override;
  toolkit::Interaction mouse_interaction(const std::any& state, toolkit::Rect bounds,
                                         const toolkit::Cursor& cursor) const override;
};

// The click count of a press at `position` at `now`, after the state's last click: counts on
// 1, 2, 3, 1 … while the presses come within the interval and the distance.
std::uint8_t next_click(const OverlayState& state, toolkit::Instant now, toolkit::Point position);

}  // namespace vorlan::page
