/*
 * Tags a history change with the next step number and gives the open editor's word count as the
 * total.
 */
#include "serial_steps.hpp"

namespace vorlan::serial {

std::atomic<std::uint64_t> NEXT_STEP{1};

void serial_step(App& app, std::uint64_t counter, std::vector<vorlan_store::StoredEpisode>) {
  app.editor.tag_step(NEXT_STEP.fetch_add(1), counter);
}

void rebase_log(App&, std::uint64_t) {}

std::uint64_t total_words(const App& app) {
  return app.editor.word_count();
}

}  // namespace vorlan::serial
