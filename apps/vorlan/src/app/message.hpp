/*
 * Carries a tagged union built at compile time: one macro table is expanded four times, into the
 * tag numbers, a map from tag to payload type, a list for checking the order, and one static
 * constructor per row. A sender calls a constructor, which pairs a payload with its tag; a
 * receiver branches on the tag and then reads the payload through get with that same tag. Payload
 * types that recur across rows share one variant alternative, so the tag alone says which message
 * it is. Two payloads hold a whole message again through a heap box, which is why the box is
 * declared before the message type. The assertions near the end stop the build when a change to
 * the table moves a number that other code relies on.
 */
#pragma once
// The application's one message type. Every input reaches App::update as one Message: a tag
// (the message's number, 16 bits) and the payload of that tag. The table below is the only list
// of messages: the tag enumeration, the payload variant and the constructors all come from it.
//
// Columns: tag number, variant name, constructor name, payload type. The numbers are the
// declaration order; two ranges are load-bearing (the assistant's 185–192 and the
// read-through's 233–264 are each handed whole to one dispatcher).
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/message_payloads.hpp"

// clang-format off
#define VORLAN_MESSAGES(X) \
  X(0, Open, open, Unit) \
  X(1, Opened, opened, OptPath) \
  X(2, OpenRecent, open_recent, Path) \
  X(3, ToggleVersions, toggle_versions, Unit) \
  X(4, EditTitlePage, edit_title_page, Unit) \
  X(5, OpenSceneNote, open_scene_note, OptIndex) \
  X(6, ToggleExport, toggle_export, Unit) \
  X(7, SetExportFormat, set_export_format, std::uint8_t) \
  X(8, SetFindScope, set_find_scope, bool) \
  X(9, SetExportEveryEpisode, set_export_every_episode, bool) \
  X(10, SetExportOnePdf, set_export_one_pdf, bool) \
  X(11, ExportSerialTo, export_serial_to, OptPath) \
  X(12, SerialExported, serial_exported, SerialExport) \
  X(13, ExportEpisodesTo, export_episodes_to, OptPath) \
  X(14, EpisodesExported, episodes_exported, EpisodesExport) \
  X(15, ToggleReport, toggle_report, Unit) \
  X(16, ShowPages, show_pages, Unit) \
  X(17, ToggleHome, toggle_home, Unit) \
  X(18, CloseHome, close_home, Unit) \
  X(19, HomeRead, home_read, HomeCards) \
  X(20, HomeOpen, home_open, Path) \
  X(21, HomeHover, home_hover, OptPath) \
  X(22, HomeMenu, home_menu, OptPath) \
  X(23, HomeAction, home_action, HomeCardAction) \
  X(24, HomeDuplicated, home_duplicated, PathOrError) \
  X(25, ToggleChecks, toggle_checks, Unit) \
  X(26, ImeCommit, ime_commit, std::string) \
  X(27, ImePreedit, ime_preedit, std::string) \
  X(28, JumpToParagraph, jump_to_paragraph, std::size_t) \
  X(29, SetDailyGoal, set_daily_goal, std::uint32_t) \
  X(30, Print, print, Unit) \
  X(31, SetNightPage, set_night_page, bool) \
  X(32, SetUiScale, set_ui_scale, std::uint16_t) \
  X(33, SetContrast, set_contrast, bool) \
  X(34, SetUrduLayout, set_urdu_layout, std::uint8_t) \
  X(35, CheckForUpdates, check_for_updates, bool) \
  X(36, UpdateChecked, update_checked, UpdateCheck) \
  X(37, UpdateTick, update_tick, Unit) \
  X(38, SetCheckUpdates, set_check_updates, bool) \
  X(39, OpenDownload, open_download, std::string) \
  X(40, InstallUpdate, install_update, updates::Release) \
  X(41, UpdateDownloaded, update_downloaded, UpdateDownload) \
  X(42, RestartToUpdate, restart_to_update, Unit) \
  X(43, StartSprint, start_sprint, std::uint32_t) \
  X(44, StopSprint, stop_sprint, Unit) \
  X(45, SprintTick, sprint_tick, Unit) \
  X(46, CloseReport, close_report, Unit) \
  X(47, ReportGoToScene, report_go_to_scene, std::size_t) \
  X(48, ReportNextCue, report_next_cue, std::string) \
  X(49, ReportNote, report_note, std::size_t) \
  X(50, ExportBreakdown, export_breakdown, Unit) \
  X(51, ExportBreakdownTo, export_breakdown_to, OptPath) \
  X(52, OpenCompare, open_compare, std::int64_t) \
  X(53, CloseCompare, close_compare, Unit) \
  X(54, CompareJump, compare_jump, std::size_t) \
  X(55, PanelJump, panel_jump, std::size_t) \
  X(56, OpenTutorial, open_tutorial, Unit) \
  X(57, TutorialChapter, tutorial_chapter, std::size_t) \
  X(58, TryLesson, try_lesson, LessonId) \
  X(59, ToggleShortcuts, toggle_shortcuts, Unit) \
  X(60, ShowNewScript, show_new_script, Unit) \
  X(61, NewFromTemplate, new_from_template, std::uint8_t) \
  X(62, GoToPage, go_to_page, std::uint32_t) \
  X(63, ToggleDual, toggle_dual, Unit) \
  X(64, FitWidth, fit_width, Unit) \
  X(65, StartRename, start_rename, std::string) \
  X(66, GoToPlace, go_to_place, std::string) \
  X(67, SetSceneColour, set_scene_colour, SceneColour) \
  X(68, SetBookmark, set_bookmark, Bookmark) \
  X(69, SetStoryDay, set_story_day, StoryDay) \
  X(70, OpenKeywords, open_keywords, Unit) \
  X(71, SetKeyword, set_keyword, KeywordWord) \
  X(72, ResetKeywords, reset_keywords, Unit) \
  X(73, OpenScriptSettings, open_script_settings, Unit) \
  X(74, ToggleBookmark, toggle_bookmark, Unit) \
  X(75, StepBookmark, step_bookmark, std::ptrdiff_t) \
  X(76, OpenTagTray, open_tag_tray, OptIndex) \
  X(77, TagTrayHover, tag_tray_hover, std::uint8_t) \
  X(78, MenuAction, menu_action, MenuCode) \
  X(79, AddComment, add_comment, Unit) \
  X(80, OpenComments, open_comments, OptIndex) \
  X(81, CommentEdit, comment_edit, TextAction) \
  X(82, PostComment, post_comment, Unit) \
  X(83, EditComment, edit_comment, CommentRef) \
  X(84, ToggleResolved, toggle_resolved, CommentResolved) \
  X(85, DeleteComment, delete_comment, CommentRef) \
  X(86, GoToComment, go_to_comment, std::size_t) \
  X(87, ShowResolved, show_resolved, bool) \
  X(88, AddAlternate, add_alternate, Unit) \
  X(89, GoToEpisode, go_to_episode, std::size_t) \
  X(90, StepEpisode, step_episode, std::ptrdiff_t) \
  X(91, NewEpisode, new_episode, Unit) \
  X(92, CutEpisode, cut_episode, Unit) \
  X(93, RestoreEpisode, restore_episode, Unit) \
  X(94, MoveEpisode, move_episode, std::ptrdiff_t) \
  X(95, ToggleEpisodes, toggle_episodes, Unit) \
  X(96, StepAlternate, step_alternate, std::ptrdiff_t) \
  X(97, OpenAlternates, open_alternates, OptIndex) \
  X(98, UseAlternate, use_alternate, AlternateRef) \
  X(99, RemoveAlternate, remove_alternate, AlternateRef) \
  X(100, RenameInput, rename_input, std::string) \
  X(101, RenameCharacter, rename_character, Unit) \
  X(102, WatermarkInput, watermark_input, std::string) \
  X(103, SetHighlight, set_highlight, OptText) \
  X(104, NoteEdit, note_edit, TextAction) \
  X(105, OpenProfile, open_profile, std::string) \
  X(106, ProfileEdit, profile_edit, TextAction) \
  X(107, LinkName, link_name, NameLink) \
  X(108, UnlinkName, unlink_name, NameLink) \
  X(109, PendingTextFrame, pending_text_frame, Unit) \
  X(110, MoveScene, move_scene, std::uint8_t) \
  X(111, SetRailTab, set_rail_tab, std::uint8_t) \
  X(112, RailHover, rail_hover, OptIndex) \
  X(113, BoardHover, board_hover, OptIndex) \
  X(114, CharacterHover, character_hover, CharacterHover) \
  X(115, ContentsScrolled, contents_scrolled, toolkit::Viewport) \
  X(116, RailPress, rail_press, std::size_t) \
  X(117, RailDrag, rail_drag, toolkit::Point) \
  X(118, DragLeave, drag_leave, Unit) \
  X(119, DragRelease, drag_release, Unit) \
  X(120, ToggleBoard, toggle_board, Unit) \
  X(121, SetMarkChanges, set_mark_changes, bool) \
  X(122, StartRevision, start_revision, Unit) \
  X(123, LockSceneNumbers, lock_scene_numbers, bool) \
  X(124, ClearRevisionMarks, clear_revision_marks, Unit) \
  X(125, CardPress, card_press, std::size_t) \
  X(126, OpenCard, open_card, std::size_t) \
  X(127, SetBoardScope, set_board_scope, bool) \
  X(128, OpenEpisodeCard, open_episode_card, EpisodeCard) \
  X(129, CardDrag, card_drag, CardDrag) \
  X(130, BoardScrolled, board_scrolled, toolkit::Viewport) \
  X(131, SetAppearance, set_appearance, std::uint8_t) \
  X(132, ToggleFocus, toggle_focus, Unit) \
  X(133, ToggleTypewriter, toggle_typewriter, Unit) \
  X(134, SystemTheme, system_theme, std::uint8_t) \
  X(135, NextCue, next_cue, std::string) \
  X(136, MoveSceneAt, move_scene_at, SceneMove) \
  X(137, LockPages, lock_pages, bool) \
  X(138, BackToCaret, back_to_caret, Unit) \
  X(139, OmitScene, omit_scene, std::size_t) \
  X(140, SetTitleField, set_title_field, TitleText) \
  X(141, ToggleTitleOptions, toggle_title_options, Unit) \
  X(142, SetTitleStyle, set_title_style, TitleStyle) \
  X(143, ShowTitleField, show_title_field, TitleShown) \
  X(144, SaveVersion, save_version, Unit) \
  X(145, StartRenameVersion, start_rename_version, std::int64_t) \
  X(146, VersionNameInput, version_name_input, std::string) \
  X(147, CommitVersionRename, commit_version_rename, Unit) \
  X(148, DeleteVersion, delete_version, std::int64_t) \
  X(149, UndoDeleteVersion, undo_delete_version, Unit) \
  X(150, SaveAsVorlan, save_as_vorlan, Unit) \
  X(151, RestoreVersion, restore_version, std::int64_t) \
  X(152, MarkSinceVersion, mark_since_version, std::int64_t) \
  X(153, AutosaveTick, autosave_tick, Unit) \
  X(154, Autosaved, autosaved, AutosaveResult) \
  X(155, ExportAs, export_as, std::uint8_t) \
  X(156, ExportAsTo, export_as_to, ExportTarget) \
  X(157, RestoreRecovery, restore_recovery, Path) \
  X(158, DismissToast, dismiss_toast, Unit) \
  X(159, OpenFind, open_find, bool) \
  X(160, FindInput, find_input, std::string) \
  X(161, FindOption, find_option, FindOptions) \
  X(162, ReplaceInput, replace_input, std::string) \
  X(163, StepMatch, step_match, std::int32_t) \
  X(164, ReplaceOne, replace_one, Unit) \
  X(165, ReplaceAll, replace_all, Unit) \
  X(166, CloseFind, close_find, Unit) \
  X(167, ToggleUrduKeyboard, toggle_urdu_keyboard, Unit) \
  X(168, ExportNow, export_now, Unit) \
  X(169, ExportTo, export_to, OptPath) \
  X(170, RevealFile, reveal_file, Path) \
  X(171, GoToScene, go_to_scene, std::size_t) \
  X(172, PagesScrolled, pages_scrolled, toolkit::Viewport) \
  X(173, ZoomBy, zoom_by, float) \
  X(174, ZoomReset, zoom_reset, Unit) \
  X(175, ToggleRail, toggle_rail, Unit) \
  X(176, RailDragStart, rail_drag_start, Unit) \
  X(177, RailDragMove, rail_drag_move, toolkit::Point) \
  X(178, RailDragEnd, rail_drag_end, Unit) \
  X(179, RailWidthReset, rail_width_reset, Unit) \
  X(180, RailEdgeHover, rail_edge_hover, bool) \
  X(181, ContentsHover, contents_hover, bool) \
  X(182, SetUiLanguage, set_ui_language, std::uint8_t) \
  X(183, ToggleSettings, toggle_settings, Unit) \
  X(184, ToggleAiSettings, toggle_ai_settings, Unit) \
  X(185, AiKeyInput, ai_key_input, std::string) \
  X(186, AiSaveKey, ai_save_key, Unit) \
  X(187, AiRemoveKey, ai_remove_key, Unit) \
  X(188, AiOpenKeyPage, ai_open_key_page, Unit) \
  X(189, AiModels, ai_models, AiModelList) \
  X(190, AiSetModel, ai_set_model, std::uint8_t) \
  X(191, AiRun, ai_run, std::uint8_t) \
  X(192, AiDone, ai_done, AiReply) \
  X(193, ToggleAbout, toggle_about, Unit) \
  X(194, SetSettingsTab, set_settings_tab, std::uint8_t) \
  X(195, OpenPreferences, open_preferences, Unit) \
  X(196, ShowAbout, show_about, Unit) \
  X(197, OpenUrl, open_url, std::string) \
  X(198, CloseOverlays, close_overlays, Unit) \
  X(199, SetPaper, set_paper, std::uint8_t) \
  X(200, SetSceneNumbers, set_scene_numbers, bool) \
  X(201, SetEpisodeHeader, set_episode_header, bool) \
  X(202, SetScenePerPage, set_scene_per_page, bool) \
  X(203, InsertBreak, insert_break, Unit) \
  X(204, SetNumerals, set_numerals, std::uint8_t) \
  X(205, SetUrduFace, set_urdu_face, std::uint8_t) \
  X(206, SetUrduFormat, set_urdu_format, std::uint8_t) \
  X(207, SetUrduSpacing, set_urdu_spacing, std::uint8_t) \
  X(208, SetScriptLanguage, set_script_language, std::uint8_t) \
  X(209, OpenCommandBar, open_command_bar, Unit) \
  X(210, CommandInput, command_input, std::string) \
  X(211, CommandMove, command_move, std::int32_t) \
  X(212, CommandRun, command_run, OptIndex) \
  X(213, NewScript, new_script, Unit) \
  X(214, Save, save, Unit) \
  X(215, SaveAs, save_as, Unit) \
  X(216, SaveForPending, save_for_pending, SaveForPending) \
  X(217, UnsavedChoice, unsaved_choice, UnsavedChoice) \
  X(218, CloseRequested, close_requested, WindowId) \
  X(219, Undo, undo, Unit) \
  X(220, Redo, redo, Unit) \
  X(221, SetElement, set_element, std::uint8_t) \
  X(222, ToggleEmphasis, toggle_emphasis, vorlan_core::emphasis::Emphasis) \
  X(223, AcceptCompletion, accept_completion, std::size_t) \
  X(224, ToggleElementMenu, toggle_element_menu, Unit) \
  X(225, Pasted, pasted, OptText) \
  X(226, KeyPressed, key_pressed, toolkit::event::KeyPressed) \
  X(227, ModifiersChanged, modifiers_changed, std::uint32_t) \
  X(228, PagePress, page_press, PagePoint) \
  X(229, OpenContextMenu, open_context_menu, PagePoint) \
  X(230, ContextAction, context_action, Boxed) \
  X(231, Clip, clip, std::uint8_t) \
  X(232, ReadAloud, read_aloud, Unit) \
  X(233, ReadStart, read_start, std::uint8_t) \
  X(234, ReadPause, read_pause, Unit) \
  X(235, ReadStop, read_stop, Unit) \
  X(236, ReadPoll, read_poll, Unit) \
  X(237, ReadKeyInput, read_key_input, std::string) \
  X(238, ReadSaveKey, read_save_key, Unit) \
  X(239, ReadRemoveKey, read_remove_key, Unit) \
  X(240, ReadVoices, read_voices, SpeechVoices) \
  X(241, ReadCredits, read_credits, SpeechCredits) \
  X(242, ReadChooseVoice, read_choose_voice, VoiceChoice) \
  X(243, ReadSetNarrator, read_set_narrator, OptText) \
  X(244, ReadSetVoice, read_set_voice, CharacterVoice) \
  X(245, ReadSetFast, read_set_fast, bool) \
  X(246, ReadSetSpeed, read_set_speed, float) \
  X(247, ReadTest, read_test, Unit) \
  X(248, ReadOpenKeyPage, read_open_key_page, Unit) \
  X(249, ReadLibrary, read_library, SpeechVoices) \
  X(250, ReadVoiceSearch, read_voice_search, OptText) \
  X(251, ReadVoiceFilter, read_voice_filter, OptText) \
  X(252, ReadPreviewVoice, read_preview_voice, std::string) \
  X(253, ReadAddVoice, read_add_voice, AddVoice) \
  X(254, ReadVoiceAdded, read_voice_added, VoiceAdded) \
  X(255, ReadFromHere, read_from_here, Unit) \
  X(256, ReadStepLine, read_step_line, std::int32_t) \
  X(257, ReadOnToEnd, read_on_to_end, Unit) \
  X(258, ReadNextScene, read_next_scene, Unit) \
  X(259, ReadFromSceneTop, read_from_scene_top, std::int32_t) \
  X(260, ReadScene, read_scene, std::size_t) \
  X(261, ReadPlayAgain, read_play_again, Unit) \
  X(262, ReadJumpToLine, read_jump_to_line, std::size_t) \
  X(263, ReadRetry, read_retry, Unit) \
  X(264, ReadOpenPlans, read_open_plans, Unit) \
  X(265, PageDrag, page_drag, PagePoint) \
  X(266, PageDoubleClick, page_double_click, PagePoint) \
  X(267, PageTripleClick, page_triple_click, PagePoint) \
  X(268, QaTick, qa_tick, Unit) \
  X(269, QaShot, qa_shot, Screenshot) \
  X(270, ToastTick, toast_tick, Unit) \
  X(271, CaretBlink, caret_blink, Unit) \
  X(272, WindowFocus, window_focus, bool) \
  X(273, WindowResized, window_resized, WindowSize)    \
  X(274, WindowDrag, window_drag, Unit) \
  X(275, WindowToggleMaximize, window_toggle_maximize, Unit) \
  X(276, ForDocument, for_document, DocumentBound) \
  X(277, LayOutAhead, lay_out_ahead, std::uint64_t) \
  X(278, EpisodeLaidOut, episode_laid_out, EpisodeLaidOut) \
  X(279, PopoverListScrolled, popover_list_scrolled, toolkit::Viewport) \
  X(280, ImportProgress, import_progress, Unit) \
  X(281, ImportDone, import_done, ImportDone) \
  X(282, OpenAsOwn, open_as_own, Path) \
  X(283, ScreenScrolled, screen_scrolled, toolkit::Viewport) \
  X(284, OpenTheirs, open_theirs, Unit) \
  X(285, ReplaceTheirs, replace_theirs, Unit) \
  X(286, MeasureRows, measure_rows, Unit)
// clang-format on

namespace vorlan {

// The declaration has to come first because the types are circular: Message holds the payload
// variant, the variant holds Boxed and DocumentBound, and both of those hold a Message. Boxed
// needs only a pointer, so an incomplete Message is enough for it here.
struct Message;

// A message inside another (the right-click menu's action), copied deeply with its holder.
class Boxed {
 public:
  // ContextAction and ForDocument need a default payload for their constructors' default argument,
  // so a box must be buildable from nothing. This does not recurse without end: a default message
  // is Open with a Unit payload, which contains no further box.
  Boxed();  // holds a default message
  explicit Boxed(Message message);
  // Written by hand because unique_ptr cannot be copied. Like the destructor, it has to be defined
  // where Message is complete, since copying or deleting the pointee needs its full type.
  Boxed(const Boxed& other);
  Boxed& operator=(const Boxed& other);
  // Moving hands over the pointer and leaves the source with none, so a moved-from box must not be
  // dereferenced until something is assigned to it. Use take() where the box has to stay readable
  // afterwards.
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(Boxed&&) noexcept = default;
  ~Boxed();

  // Access is const only: the boxed message can be read in place, and it leaves the box through
  // take(). Both operators require a non-null pointer.
  const Message& operator*() const { return *message_; }
  const Message* operator->() const { return message_.get(); }
  // The boxed message, leaving a default one behind.
  Message take();

 private:
  // The indirection gives Boxed a fixed size whatever Message grows to; a Message held by value
  // would make the type contain itself. It holds a message at all times except after a move from
  // this box.
  std::unique_ptr<Message> message_;
};

// An answer that belongs to the document it was asked for (a dialog's, a background task's): it
// is handled only while the document count is still `document`, and dropped otherwise.
struct DocumentBound {
  std::uint64_t document = 0;
  Boxed message;
};

namespace message_detail {
// Sixteen bits are needed because the tags run to 286, past what one byte holds. The scoped
// enumeration also keeps apart names that are both a tag and a payload type, such as
// CharacterHover, CardDrag and ImportDone.
enum class Tag : std::uint16_t {
// Each expansion of the table receives all four columns and uses the ones it needs. Here the row
// for 185 becomes "AiKeyInput = 185,", so the value comes from the written number and not from the
// row's position; numbered_in_order ties the two together.
#define VORLAN_TAG(tag, Name, name, P) Name = tag,
  VORLAN_MESSAGES(VORLAN_TAG)
#undef VORLAN_TAG
};

// Left undefined on purpose of the lookup: a number without a row has no specialisation, so asking
// for its payload type fails to compile instead of yielding some default type.
template <Tag T>
struct PayloadOf;
// The payload column is a macro argument, so a type with a comma outside parentheses, such as
// std::expected<A, B>, would be split into two arguments. Give such a type an alias first, as
// PathOrError does.
#define VORLAN_PAYLOAD(tag, Name, name, P) \
  template <>                              \
  struct PayloadOf<Tag::Name> {            \
    using type = P;                        \
  };
VORLAN_MESSAGES(VORLAN_PAYLOAD)
#undef VORLAN_PAYLOAD

inline constexpr std::array kTags = {
#define VORLAN_NUMBER(tag, Name, name, P) std::uint16_t{tag},
    VORLAN_MESSAGES(VORLAN_NUMBER)
#undef VORLAN_NUMBER
};

// Compares each row's number with its position. Were the rows 185 and 186 exchanged, kTags[185]
// would be 186 and the result false; the enumeration and the constructors would still compile, so
// this is the check that notices. A gap fails earlier, because distinct_payloads walks every index
// below the row count and finds no PayloadOf for the missing number.
constexpr bool numbered_in_order() {
  for (std::size_t i = 0; i < kTags.size(); ++i)
    if (kTags[i] != i) return false;
  return true;
}

// The payload variant holds each payload type once: a variant of 276 alternatives would cost
// every file that includes this header seconds of compile time.
template <class T>
struct One {};
template <class... Ts>
struct Distinct {
  // Has no body because it is used only inside decltype, where the return type is the whole
  // result. For the empty list the fold over || is false, so the first type is added.
  template <class T>
  auto operator+(One<T>) const
      -> std::conditional_t<(std::is_same_v<T, Ts> || ...), Distinct, Distinct<Ts..., T>>;
  using Variant = std::variant<Ts...>;
};
// Folds from the left, starting with the empty list and adding the payloads of tags 0, 1, 2 and so
// on. The alternatives therefore stand in order of first appearance: Unit, OptPath, Path,
// OptIndex, std::uint8_t, bool. Unit coming first matters, because a default-constructed variant
// holds its first alternative and that has to match the default tag, Open. The function is
// declared only for its return type and is never called.
template <std::size_t... I>
auto distinct_payloads(std::index_sequence<I...>)
    -> decltype((Distinct<>{} + ... + One<typename PayloadOf<Tag(I)>::type>{}));
}  // namespace message_detail

// Tag and payload must be set together, which the named constructors do. Both members are public,
// so code that assigns one by hand has to keep the other in step.
struct Message {
  using Tag = message_detail::Tag;
  // The number of rows, 287, one more than the highest tag. It also bounds the index sequence
  // below, which is why the tags must be dense from 0.
  static constexpr std::size_t kCount = message_detail::kTags.size();
  using Payload = typename decltype(message_detail::distinct_payloads(
      std::make_index_sequence<kCount>{}))::Variant;
  // Inside this class the name means the payload type itself, while message_detail::PayloadOf is
  // the trait that holds it.
  template <Tag T>
  using PayloadOf = typename message_detail::PayloadOf<T>::type;

  // The variant's index cannot replace this field: SetExportFormat, RailTab's setter and Clip all
  // carry a std::uint8_t and so share one alternative.
  Tag tag = Tag::Open;  // always names the payload's type
  Payload payload;

  // The variant's special members visit every alternative: they are compiled once, in
  // message.cpp, rather than in every source that passes a message along.
  Message();
  // A nested message is duplicated along with its holder, but EpisodeLaidOut and ImportDone
  // payloads are shared pointers, so copies of those messages refer to the same job object.
  Message(const Message& other);
  // Being noexcept lets containers such as std::vector move messages when they grow, where they
  // would otherwise copy every payload. An exception escaping from a payload's move would end the
  // program.
  Message(Message&& other) noexcept;
  Message& operator=(const Message& other);
  Message& operator=(Message&& other) noexcept;
  ~Message();

  // Check the tag before calling. If the variant holds another type, std::get throws
  // std::bad_variant_access, but a wrong tag with the same payload type goes unnoticed:
  // get<Tag::SetContrast>() on a SetFindScope message returns that message's bool.
  template <Tag T>
  const PayloadOf<T>& get() const {
    // Selecting by type compiles only when the type occurs exactly once among the alternatives,
    // which Distinct guarantees.
    return std::get<PayloadOf<T>>(payload);
  }
  // The mutable form lets a handler move a large payload out instead of copying it. The tag and
  // the alternative stay as they were, so what remains is a moved-from value of the same type.
  template <Tag T>
  PayloadOf<T>& get() {
    return std::get<PayloadOf<T>>(payload);
  }
  // Instantiated for every tag in message.cpp.
  template <Tag T>
  static Message make(PayloadOf<T> value);

// The row for 62 becomes go_to_page(std::uint32_t value = std::uint32_t{}), which returns
// make<Tag::GoToPage>. The default argument lets Unit messages be written without arguments, as in
// Message::open(), and it requires every payload type to be default-constructible. It also means
// that a forgotten argument compiles: go_to_page() asks for page 0.
#define VORLAN_MAKE(tag, Name, name, P)       \
  static Message name(P value = P{}) {        \
    return make<Tag::Name>(std::move(value)); \
  }
  // The constructors become static members, so the third column must not use the name of a data
  // member, tag or payload.
  VORLAN_MESSAGES(VORLAN_MAKE)
#undef VORLAN_MAKE
};

// A row added to or removed from the table stops the build here until this number is changed with
// it.
static_assert(Message::kCount == 287);
static_assert(message_detail::numbered_in_order(), "the table lists tags 0, 1, 2, ... in order");
// Open has to be 0 so that the default tag belongs to the row whose payload type is the variant's
// first alternative.
static_assert(std::uint16_t(Message::Tag::Open) == 0);
// This and the next assertion hold both ends of the range that is_assistant tests. A row inserted
// before the range shifts both numbers and one inserted within it shifts the last, so either
// change fails here instead of sending messages to the wrong dispatcher.
static_assert(std::uint16_t(Message::Tag::AiKeyInput) == 185);
static_assert(std::uint16_t(Message::Tag::AiDone) == 192);
// Holds the ends of the range in is_read_through in the same way: 33 tags, from ReadAloud to
// ReadOpenPlans.
static_assert(std::uint16_t(Message::Tag::ReadAloud) == 232);
static_assert(std::uint16_t(Message::Tag::ReadOpenPlans) == 264);
// From here on the assertions pin single tags outside the two ranges. Renumbering after an
// insertion above them stops the build, so a new row goes in most easily at the end of the table,
// where only the count changes.
static_assert(std::uint16_t(Message::Tag::KeyPressed) == 226);
static_assert(std::uint16_t(Message::Tag::PagePress) == 228);
static_assert(std::uint16_t(Message::Tag::PageDrag) == 265);
static_assert(std::uint16_t(Message::Tag::PageTripleClick) == 267);
static_assert(std::uint16_t(Message::Tag::WindowToggleMaximize) == 275);

// The assistant's messages, handed whole to its dispatcher.
constexpr bool is_assistant(Message::Tag tag) {
  // Both bounds are inclusive and are written out again here, so they must change together with
  // the assertions above. The neighbours stay outside: ToggleAiSettings is 184 and ToggleAbout is
  // 193, and neither counts as an assistant message.
  return std::uint16_t(tag) >= 185 && std::uint16_t(tag) <= 192;
}
// The read-through's messages, handed whole to its dispatcher.
constexpr bool is_read_through(Message::Tag tag) {
  // Inclusive as well: Clip at 231 and PageDrag at 265 fall just outside. A new read-through
  // message has to be numbered inside the range, and the upper bound raised with it, or this test
  // will not recognise it.
  return std::uint16_t(tag) >= 232 && std::uint16_t(tag) <= 264;
}

}  // namespace vorlan

// A message's kind for the toolkit, which tells timers of one period apart by it.
template <>
struct std::hash<vorlan::Message> {
  // Only the tag counts, so messages that differ just in payload hash alike: zoom_by(0.5f) and
  // zoom_by(2.0f) both give 173, and every ForDocument message gives 276 whatever it wraps. Two
  // timers of the same period therefore need different tags to be told apart by this value.
  std::size_t operator()(const vorlan::Message& m) const noexcept { return std::size_t(m.tag); }
};
