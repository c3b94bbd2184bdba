#pragma once
// The scrolling body of a screen that covers the pages (the report, the comparison). It reports
// where it stands, so that the screen builds only the rows near what shows.
#include <string>

#include <toolkit/element.hpp>

namespace vorlan::view {

// `held` is where the screen last heard the body stood. Only what the screen reads of it is
// reported: the offset and the height in sight. A body that only got wider or narrower (a drag
// of the window's edge) posts nothing, so that the frame of a new width builds one view. With
// `confirm`, every report is posted: a scroll the screen asked for waits for the body to say
// it got there.
toolkit::Element screen_scroll(std::string id, toolkit::Element content,
                               const toolkit::Viewport& held, bool confirm);

}  // namespace vorlan::view
