#pragma once
// The scrolling body of a screen that covers the pages (the report, the comparison). It reports
// where it stands, so that the screen builds only the rows near what shows.
#include <string>

#include <toolkit/element.hpp>

namespace vorlan::view {

toolkit::Element screen_scroll(std::string id, toolkit::Element content);

}  // namespace vorlan::view
