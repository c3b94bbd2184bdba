#pragma once
// The floating surfaces: the card of every popover and side panel, its placement
// at the top of the window, the modal sheet over a dimmed backdrop, the heading
// blocks of sheets and full views, and a hover bar of tool buttons.
#include <any>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <toolkit/element.hpp>

namespace vorlan::kit {

using toolkit::Element;

struct Panel {
  std::optional<std::string> title{};
  std::optional<std::pair<std::any, std::string>> back{};  // message and tooltip label
  std::optional<toolkit::SvgSource> icon{};
  std::optional<Element> meta{};      // trailing head element
  std::vector<Element> fixed{};       // rows under the head, never scrolled
  std::vector<Element> items{};       // the body
  std::optional<float> max_height{};  // the whole card's height; the body then scrolls
  std::optional<Element> footer{};
  float width = 380;
  float padding = 18;
  float spacing = 16;
  bool rtl = false;
  bool fill = false;  // take all the height given

  static Panel make(bool rtl) { return Panel{.rtl = rtl}; }
  Panel with_title(std::string_view text) &&;
  Panel with_back(std::any message, std::string_view label) &&;
  Panel push(Element element) &&;
  Panel with_meta(Element element) &&;
  Panel with_footer(Element element) &&;
  Element card() &&;
};

// The largest height of a panel's scrolling body for a card of height `max_height`.
float scroll_height(const Panel& panel, float max_height);

// At the top of the window on the reading-start (start) or reading-end side,
// swallowing pointer input; `offset` from the side edge only on the start side.
Element popover(bool rtl, bool start, Element content, float offset, float top);
// A centred card over a scrim whose press sends `close`.
Element sheet(Element content, float top, float max_height, std::any close);
Element sheet_head(bool rtl, std::string_view title, std::string_view subtitle, std::any close);
Element view_head(bool rtl, std::string_view title, Element subtitle, std::vector<Element> actions);
// The tools over `base`, at its reading end, always or only while hovered.
Element with_tools(bool rtl, Element base, std::vector<Element> tools, bool always);

}  // namespace vorlan::kit
