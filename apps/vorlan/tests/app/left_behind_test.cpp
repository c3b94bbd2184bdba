// What a replaced document leaves behind, freed on a worker a share at a time.
#include <gtest/gtest.h>

#include <memory>

#include "app/left_behind.hpp"

namespace vorlan {
namespace {

vorlan_core::script::Script script_of(std::size_t blocks) {
  vorlan_core::script::Script script;
  for (std::size_t i = 0; i < blocks; ++i)
    script.blocks.push_back(
        vorlan_core::script::Block{vorlan_core::script::ElementKind::Action, "Rain on the roof."});
  return script;
}

TEST(LeftBehind, EverythingIsFreedButACopyStillHeldElsewhere) {
  LeftBehind left;
  left.editors.emplace_back(script_of(1000));
  auto held = std::make_shared<vorlan_core::script::Script>(script_of(600));
  left.copied.push_back(held);
  left.copied.push_back(std::make_shared<vorlan_core::script::Script>(script_of(700)));
  left.caches.emplace_back();
  left.page_lines.emplace_back().pages.resize(300);
  free_left_behind(left);
  EXPECT_TRUE(left.editors.empty());
  EXPECT_TRUE(left.copied.empty());
  EXPECT_TRUE(left.caches.empty());
  EXPECT_TRUE(left.page_lines.empty());
  // The automatic save still writes from its copy.
  ASSERT_EQ(held.use_count(), 1);
  EXPECT_EQ(held->blocks.size(), 600u);
  EXPECT_EQ(held->blocks.back().text, "Rain on the roof.");
}

}  // namespace
}  // namespace vorlan
