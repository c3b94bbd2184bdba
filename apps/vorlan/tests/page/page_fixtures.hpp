/*
 * Builds scripts in memory, to any number of scenes, one in English and one in Urdu. Both
 * functions add a title field first and then append the same run of blocks once per scene, so the
 * script grows evenly and a block's index follows from its scene. Each call returns a new script
 * by value, and nothing is shared between calls.
 */
#pragma once
// A feature script of repeated scenes (heading, action, two speeches): about 3.3 scenes a page.
#include <string>

#include <vorlan_core/script.hpp>

namespace vorlan::test {

// A scene is seven blocks, so scene i, counted from 0, starts at block 7 * i and its last speech
// is block 7 * i + 6. With 0 scenes only the title is left.
inline vorlan_core::script::Script feature_script(std::size_t scenes) {
  using vorlan_core::script::Block;
  using vorlan_core::script::ElementKind;
  vorlan_core::script::Script s;
  vorlan_core::script::TitleField title;
  title.key = "Title";
  title.value = "The Monsoon Letters";
  s.title_page.fields.push_back(std::move(title));
  for (std::size_t i = 0; i < scenes; ++i) {
    // Counts from 1 and goes into the heading and the last speech, which keeps the text of
    // repeated scenes distinct.
    const auto n = std::to_string(i + 1);
    s.blocks.push_back(
        Block::make(ElementKind::SceneHeading, "INT. POST OFFICE " + n + " - NIGHT"));
    s.blocks.push_back(Block::make(
        ElementKind::Action,
        "Rain hammers the tin roof. Sorting shelves sag under letters nobody collected; a fan "
        "turns slowly over the counter while the clerk counts stamps by lamplight."));
    s.blocks.push_back(Block::make(ElementKind::Character, "ASIF"));
    s.blocks.push_back(Block::make(ElementKind::Dialogue,
                                   "Every one of these was written by someone who meant it. "
                                   "We deliver them, whatever the weather says."));
    s.blocks.push_back(Block::make(ElementKind::Character, "SARA"));
    s.blocks.push_back(Block::make(ElementKind::Parenthetical, "(not looking up)"));
    s.blocks.push_back(Block::make(ElementKind::Dialogue, "Then start with letter " + n + "."));
  }
  return s;
}

// An Urdu television drama: the drama form, Urdu speakers and stage directions.
inline vorlan_core::script::Script urdu_drama(std::size_t scenes) {
  using vorlan_core::script::Block;
  using vorlan_core::script::ElementKind;
  vorlan_core::script::Script s;
  s.settings.language = vorlan_core::lang::ScriptLanguage::Urdu;
  s.settings.urdu_format = vorlan_core::lang::UrduFormat::Drama;
  vorlan_core::script::TitleField title;
  title.key = "Title";
  title.value = "بارش کے خط";
  s.title_page.fields.push_back(std::move(title));
  // Six blocks a scene here, as the second speech has no parenthetical: scene 2, counted from 0,
  // starts at block 12. The scenes are identical in text.
  for (std::size_t i = 0; i < scenes; ++i) {
    s.blocks.push_back(Block::make(ElementKind::SceneHeading, "اندر۔ ڈاک خانہ۔ رات"));
    s.blocks.push_back(Block::make(
        ElementKind::Action,
        "ٹین کی چھت پر بارش برس رہی ہے۔ الماریوں میں وہ خط پڑے ہیں جنہیں کوئی لینے نہیں آیا۔"));
    s.blocks.push_back(Block::make(ElementKind::Character, "آصف"));
    s.blocks.push_back(Block::make(
        ElementKind::Dialogue, "یہ ہر خط کسی نے دل سے لکھا ہے۔ موسم جو بھی کہے، ہم پہنچائیں گے۔"));
    s.blocks.push_back(Block::make(ElementKind::Character, "سارہ"));
    s.blocks.push_back(Block::make(ElementKind::Dialogue, "تو پھر اسی خط سے شروع کرو۔"));
  }
  return s;
}

}  // namespace vorlan::test
