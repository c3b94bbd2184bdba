// Until the assistant keeps its own key state, its group offers the key entry alone.
#include "ai/key_group.hpp"

#include "app.hpp"
#include "kit/controls.hpp"
#include "view/key_row.hpp"

namespace vorlan::ai::view {

toolkit::Element key_group(const App& app) {
  const bool rtl = app.is_urdu();
  return kit::group(rtl, rtl ? "گوگل اے آئی" : "Google AI",
                    {vorlan::view::key_row(rtl, rtl ? "گوگل اے آئی کی کلید" : "Google AI key", "",
                                           &Message::ai_key_input, Message::ai_save_key())});
}

}  // namespace vorlan::ai::view
