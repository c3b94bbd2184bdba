/*
 * Holds the interface texts as one flat record of string views, with a constant instance for each
 * language and member functions that set values into the texts. strings_for picks the instance for
 * a UiLang; a caller then reads a field directly or calls a formatter on that instance. The record
 * carries no language tag, so many formatters take the UiLang again, and it has to be the one the
 * instance was picked for. fields shows the same record as a span of fixed size, which ties
 * together the declaration order, kStringCount and both instances.
 */
#pragma once
// The interface texts: one record of 776 fixed texts with an English and an
// Urdu instance, and the formatters that build the messages carrying values.
// A message around one value is a prefix and a suffix field; a counted noun is
// four (singular prefix and suffix, plural prefix and suffix); messages around
// two or three values are three or four fields in a row, written for the word
// order of their language. The number after each field is its place in the table.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <vorlan_core/checks.hpp>

#include "interface/strings/ui_lang.hpp"

namespace vorlan::i18n {

// The failures of the speech service and of the writing assistant whose texts
// the table holds, in the services' variant order.
enum class SpeechError : std::uint8_t {
  // The values run from 0 here to 6 for Other and do not agree with those of AiError: Quota is 2
  // here and 3 there. A number stored for one enum must not be read back as the other.
  BadKey,
  NoPermission,
  Quota,
  Busy,
  Network,
  // Sixth in the enum, while speech_paid_plan is second in its group of texts. The text for a
  // variant therefore has to be chosen by name and not by adding the value to the place of
  // speech_bad_key.
  PaidPlan,
  // The table has no field named for this variant, which is the case the message parameter of
  // read_error exists for.
  Other
};
// A separate enum because the two services fail in different ways: KeyRejected, Declined and
// NoModel exist only here, PaidPlan only in SpeechError. Being scoped enums, the two do not
// convert into each other without a cast, so the shared names cannot be mixed up by accident.
enum class AiError : std::uint8_t {
  BadKey,
  KeyRejected,
  NoPermission,
  Quota,
  Busy,
  Network,
  Declined,
  NoModel,
  // Value 8. Added to the place of ai_bad_key it would give 308, which is ai_no_answer, a field
  // with a name of its own, so the match between values and places holds only up to NoModel.
  Other
};

// Never constructed, copied or changed outside the two instances; read by field.
struct Strings {
  // Each field is a view and owns no characters, so the text behind it has to live as long as the
  // instance; string literals do. All fields share one type, so two texts exchanged in an instance
  // still compile, and a field left without an initialiser becomes an empty view. Designated
  // initialisers, where an instance uses them, must follow the order of declaration.
  std::string_view scenes;                       // 0
  std::string_view no_scenes_yet;                // 1
  std::string_view scenes_hint;                  // 2
  std::string_view characters;                   // 3
  std::string_view places;                       // 4
  std::string_view places_hint;                  // 5
  std::string_view no_places_yet;                // 6
  std::string_view no_one_speaks_yet;            // 7
  std::string_view characters_hint;              // 8
  // Model for the counted nouns. For n = 1 the number stands between places 9 and 10; for n = 0 or
  // n = 12 it stands between 11 and 12. All four texts are needed in both instances, even where a
  // language uses the same word for one and many.
  std::string_view speech_one_prefix;            // 9
  // Either half of a pair may be an empty view when a language has nothing to say on that side of
  // the value; appending an empty view adds nothing.
  std::string_view speech_one_suffix;            // 10
  std::string_view speech_many_prefix;           // 11
  std::string_view speech_many_suffix;           // 12
  // This separator and the next are fixed for each language. meta_separator is a different
  // mechanism: it chooses by the direction of a heading and takes no UiLang.
  std::string_view wide_separator;               // 13
  std::string_view separator;                    // 14
  std::string_view filter_all;                   // 15
  std::string_view filter_dialogue;              // 16
  std::string_view filter_action;                // 17
  std::string_view filter_headings;              // 18
  std::string_view filter_names;                 // 19
  std::string_view match_case;                   // 20
  std::string_view whole_words;                  // 21
  // runtime puts whole minutes between these two texts. Its parameter is an integer, so a
  // fractional length has to be rounded before the call.
  std::string_view runtime_prefix;               // 22
  std::string_view runtime_suffix;               // 23
  std::string_view open;                         // 24
  std::string_view open_recent;                  // 25
  // The export texts do not stand together: four more, for the other formats, are at 691 to 694.
  // Code that wants all of them has to name them, as a run of places starting here would pick up
  // export_title and print.
  std::string_view export_pdf;                   // 26
  // The bare word export is reserved in C++ and cannot name a field.
  std::string_view export_title;                 // 27
  std::string_view print;                        // 28
  std::string_view printing_note;                // 29
  // Strings has no formatter for this pair, so the caller joins prefix, value and suffix itself.
  // Both halves have to come from the same instance, because each is written for the word order of
  // its language.
  std::string_view export_as_prefix;             // 30
  std::string_view export_as_suffix;             // 31
  // From here to 41 a label and its note alternate. Counting formats from 0, format i has its
  // label at 32 + 2i and its note one place later, so the third, i = 2, has 36 and 37. A format
  // added to this run needs both fields to keep the step of two.
  std::string_view format_pdf;                   // 32
  std::string_view format_pdf_note;              // 33
  std::string_view format_word;                  // 34
  std::string_view format_word_note;             // 35
  std::string_view format_final_draft;           // 36
  std::string_view format_final_draft_note;      // 37
  std::string_view format_fountain;              // 38
  std::string_view format_fountain_note;         // 39
  std::string_view format_plain_text;            // 40
  std::string_view format_plain_text_note;       // 41
  // The counted noun for an amount of pages. The number of one particular page is a different
  // message, with its own texts at 743 (page_of_prefix) and 756 (page_label_prefix), so these four
  // must not be used for it.
  std::string_view page_one_prefix;              // 42
  std::string_view page_one_suffix;              // 43
  std::string_view page_many_prefix;             // 44
  std::string_view page_many_suffix;             // 45
  std::string_view highlight_note;               // 46
  std::string_view watermark;                    // 47
  std::string_view highlight_lines_for;          // 48
  std::string_view no_one;                       // 49
  std::string_view keyboard_shortcuts;           // 50
  std::string_view shortcuts_intro;              // 51
  std::string_view fit_page_width;               // 52
  std::string_view dual_dialogue;                // 53
  std::string_view rename_character;             // 54
  std::string_view rename;                       // 55
  // Four texts in a row leave three places, for the two names and the count that renamed takes.
  // The third text is called renamed_count_prefix and not a second middle, but it is still an
  // inner piece and has to stay between 57 and 59.
  std::string_view renamed_prefix;               // 56
  std::string_view renamed_middle;               // 57
  std::string_view renamed_count_prefix;         // 58
  std::string_view renamed_suffix;               // 59
  std::string_view new_name;                     // 60
  std::string_view rename_note;                  // 61
  std::string_view scene_colour;                 // 62
  // Five colours in a row: a colour index c counted from 0 stands at 63 + c, so violet, c = 4, is
  // at 67. The text for having no colour comes after them at 68 and not before, so it is not index
  // 0.
  std::string_view colour_rose;                  // 63
  std::string_view colour_orange;                // 64
  std::string_view colour_green;                 // 65
  std::string_view colour_blue;                  // 66
  std::string_view colour_violet;                // 67
  std::string_view no_colour;                    // 68
  std::string_view settings;                     // 69
  std::string_view page;                         // 70
  std::string_view urdu_settings;                // 71
  std::string_view language;                     // 72
  std::string_view screenplay;                   // 73
  // Three texts around two counts. Both instances have to leave room for both values, even where
  // the language names the total before the part.
  std::string_view words_of_prefix;              // 74
  std::string_view words_of_middle;              // 75
  std::string_view words_of_suffix;              // 76
  std::string_view watermark_placeholder;        // 77
  std::string_view watermark_note;               // 78
  std::string_view tv_drama;                     // 79
  std::string_view face_gulzar;                  // 80
  std::string_view face_noto_nastaliq;           // 81
  std::string_view spacing_tight;                // 82
  std::string_view spacing_normal;               // 83
  std::string_view spacing_loose;                // 84
  std::string_view spacing_looser;               // 85
  std::string_view appearance;                   // 86
  // The choices stand in the order auto, light, dark, sepia. The texts named for switching to them
  // are elsewhere and in another order: light at 249, then dark, sepia and system at 394, 395 and
  // 396. No fixed distance leads from a choice to its command.
  std::string_view appearance_auto;              // 87
  std::string_view appearance_light;             // 88
  std::string_view appearance_dark;              // 89
  std::string_view appearance_sepia;             // 90
  std::string_view interface_size;               // 91
  std::string_view size_default;                 // 92
  std::string_view size_large;                   // 93
  std::string_view size_larger;                  // 94
  std::string_view increase_contrast;            // 95
  std::string_view dark_page;                    // 96
  std::string_view check_updates_daily;          // 97
  std::string_view settings_general;             // 98
  std::string_view settings_script;              // 99
  std::string_view settings_writing;             // 100
  std::string_view interface_language;           // 101
  std::string_view urdu_face;                    // 102
  std::string_view urdu_line_spacing;            // 103
  std::string_view urdu_format;                  // 104
  std::string_view urdu_keyboard_layout;         // 105
  std::string_view layout_phonetic;              // 106
  std::string_view layout_crulp;                 // 107
  std::string_view urdu_typing_note;             // 108
  std::string_view script_settings;              // 109
  std::string_view one_scene_per_page;           // 110
  std::string_view episode_header;               // 111
  std::string_view automatic_continueds;         // 112
  // Western comes first here, while the matching commands at 191 and 192 have Urdu first: 113
  // belongs with 192 and 114 with 191. Match them by name.
  std::string_view numerals_western;             // 113
  std::string_view numerals_urdu;                // 114
  std::string_view interface;                    // 115
  std::string_view about_settings;               // 116
  std::string_view zoom;                         // 117
  std::string_view night_page_note;              // 118
  std::string_view keywords_settings;            // 119
  std::string_view comments;                     // 120
  std::string_view add_comment;                  // 121
  std::string_view write_a_comment;              // 122
  // A pair without a formatter of its own; the caller supplies the value between the halves.
  std::string_view comment_on_prefix;            // 123
  std::string_view comment_on_suffix;            // 124
  std::string_view on_this_paragraph;            // 125
  std::string_view edit_comment;                 // 126
  std::string_view comment;                      // 127
  std::string_view resolve;                      // 128
  std::string_view reopen;                       // 129
  std::string_view edit;                         // 130
  // delete is a C++ keyword, which is why this field has a longer name than its neighbours
  // resolve, reopen and edit.
  std::string_view delete_action;                // 131
  std::string_view show_resolved;                // 132
  std::string_view no_comments_yet;              // 133
  std::string_view comments_note;                // 134
  // There is only one pair and no singular, so open_comments sets 1 and 5 between the same two
  // texts. The wording in each language has to read correctly for either count.
  std::string_view open_comments_prefix;         // 135
  std::string_view open_comments_suffix;         // 136
  std::string_view resolved;                     // 137
  std::string_view go_to_line;                   // 138
  std::string_view comment_you;                  // 139
  std::string_view about_vorlan;                 // 140
  std::string_view tagline;                      // 141
  std::string_view version;                      // 142
  std::string_view fonts_note;                   // 143
  std::string_view website;                      // 144
  std::string_view website_note;                 // 145
  std::string_view learn_from_tutorial;          // 146
  std::string_view origin_note;                  // 147
  std::string_view a_new_version_is_ready;       // 148
  std::string_view check_now;                    // 149
  std::string_view checking;                     // 150
  // The short name up_to_date belongs to the member function that takes a version, and a field and
  // a member function of one class cannot share a name. This field is the fixed text, without a
  // value.
  std::string_view up_to_date_short;             // 151
  std::string_view couldnt_check;                // 152
  std::string_view download;                     // 153
  std::string_view update;                       // 154
  std::string_view restart_to_update;            // 155
  std::string_view couldnt_install;              // 156
  std::string_view downloading;                  // 157
  std::string_view update_checked_note;          // 158
  std::string_view last_checked;                 // 159
  std::string_view whats_new;                    // 160
  std::string_view update_failed_note;           // 161
  // The value in this and the following update messages is a version, passed as text and not as a
  // count. The formatters take no UiLang for it, so the digits are neither grouped nor chosen by
  // language.
  std::string_view update_available_prefix;      // 162
  std::string_view update_available_suffix;      // 163
  std::string_view downloading_update_prefix;    // 164
  std::string_view downloading_update_suffix;    // 165
  // Only a suffix exists: the table has no new_version_prefix, so new_version has no text of its
  // own to put before the version. The pairs around it, at 164 and 167, have both halves.
  std::string_view new_version_suffix;           // 166
  std::string_view update_ready_prefix;          // 167
  std::string_view update_ready_suffix;          // 168
  std::string_view up_to_date_prefix;            // 169
  std::string_view up_to_date_suffix;            // 170
  std::string_view paper;                        // 171
  std::string_view us_letter;                    // 172
  std::string_view a4;                           // 173
  std::string_view scene_numbers;                // 174
  std::string_view numerals;                     // 175
  std::string_view english;                      // 176
  // english and urdu stand in both instances, as do the commands at 187 and 188: each language has
  // to be able to name the other as well as itself.
  std::string_view urdu;                         // 177
  std::string_view both;                         // 178
  std::string_view script_language;              // 179
  std::string_view command_placeholder;          // 180
  std::string_view actions;                      // 181
  std::string_view show;                         // 182
  std::string_view nothing_matches;              // 183
  std::string_view zoom_in;                      // 184
  std::string_view zoom_out;                     // 185
  std::string_view actual_size;                  // 186
  std::string_view interface_in_english;         // 187
  std::string_view interface_in_urdu;            // 188
  std::string_view untitled;                     // 189
  std::string_view read_only_preview;            // 190
  std::string_view use_urdu_numerals;            // 191
  std::string_view use_western_numerals;         // 192
  // A command text without a value. The message that carries a scene label has its own pair at 758
  // and 759, so a label should not be appended to this one.
  std::string_view go_to_scene;                  // 193
  std::string_view show_rail;                    // 194
  std::string_view hide_rail;                    // 195
  std::string_view next_scene;                   // 196
  std::string_view previous_scene;               // 197
  std::string_view new_script_command;           // 198
  std::string_view command_bar;                  // 199
  std::string_view title_page_options;           // 200
  std::string_view hide_field;                   // 201
  std::string_view show_field;                   // 202
  std::string_view title_page_hint;              // 203
  std::string_view text_size;                    // 204
  std::string_view alignment;                    // 205
  std::string_view align_start;                  // 206
  std::string_view align_centre;                 // 207
  std::string_view align_end;                    // 208
  std::string_view auto_size;                    // 209
  std::string_view on_the_page;                  // 210
  std::string_view right_click_for_options;      // 211
  std::string_view title_field;                  // 212
  std::string_view title_page_empty;             // 213
  std::string_view done;                         // 214
  std::string_view new_script;                   // 215
  std::string_view search;                       // 216
  std::string_view templates;                    // 217
  std::string_view home;                         // 218
  std::string_view home_subtitle;                // 219
  std::string_view open_script;                  // 220
  std::string_view recent;                       // 221
  std::string_view no_scripts_yet;               // 222
  std::string_view name_copy;                    // 223
  // The field is a complete text with no matching prefix or suffix, unlike the pairs elsewhere in
  // the table, and Strings has no formatter of this name.
  std::string_view duplicated_as;                // 224
  std::string_view removed_from_recent;          // 225
  std::string_view cant_be_read;                 // 226
  std::string_view couldnt_duplicate;            // 227
  std::string_view duplicate;                    // 228
  std::string_view remove_from_recent;           // 229
  std::string_view recent_hint;                  // 230
  // The other format names stand at 32 to 41 with a note after each. This one is outside that run
  // and has no note field beside it.
  std::string_view format_text;                  // 231
  std::string_view template_urdu_drama;          // 232
  std::string_view open_now;                     // 233
  std::string_view save;                         // 234
  std::string_view save_as;                      // 235
  std::string_view edited;                       // 236
  std::string_view undo;                         // 237
  std::string_view redo;                         // 238
  std::string_view element;                      // 239
  std::string_view unsaved_warning;              // 240
  std::string_view dont_save;                    // 241
  std::string_view cancel;                       // 242
  std::string_view bold;                         // 243
  std::string_view italic;                       // 244
  std::string_view underline;                    // 245
  std::string_view found_unsaved;                // 246
  std::string_view restore;                      // 247
  std::string_view versions;                     // 248
  // Separate from appearance_light at 88: that one names a choice in a setting, this one belongs
  // with the commands at 394 to 396.
  std::string_view appearance_to_light;          // 249
  std::string_view scene_heading_of;             // 250
  std::string_view scene_note_menu;              // 251
  std::string_view scene_note_placeholder;       // 252
  std::string_view notes_note;                   // 253
  std::string_view profile;                      // 254
  std::string_view profile_placeholder;          // 255
  std::string_view profiles_note;                // 256
  std::string_view also_written_as;              // 257
  std::string_view also_written_as_note;         // 258
  std::string_view same_character;               // 259
  std::string_view not_same_character;           // 260
  std::string_view every_line;                   // 261
  std::string_view focus_mode;                   // 262
  std::string_view leave_focus_mode;             // 263
  std::string_view typewriter_scrolling;         // 264
  std::string_view story_days_short;             // 265
  std::string_view first_line;                   // 266
  std::string_view next_cue;                     // 267
  std::string_view no_lines_yet;                 // 268
  std::string_view get_a_key;                    // 269
  std::string_view read_through;                 // 270
  std::string_view elevenlabs_key;               // 271
  std::string_view narrator;                     // 272
  std::string_view read_aloud;                   // 273
  std::string_view pause;                        // 274
  std::string_view go_on;                        // 275
  std::string_view stop;                         // 276
  // Called speed_label because speed is the member function that writes a factor.
  std::string_view speed_label;                  // 277
  std::string_view voice;                        // 278
  // The order here is key, plan, quota, permission, busy, with the network text at 317, and that
  // is not the order of SpeechError. Adding NoPermission, value 1, to 279 would give 280, the text
  // about a paid plan. read_error needs an explicit choice for each variant.
  std::string_view speech_bad_key;               // 279
  std::string_view speech_paid_plan;             // 280
  std::string_view speech_quota;                 // 281
  std::string_view speech_no_permission;         // 282
  std::string_view speech_busy;                  // 283
  std::string_view google_ai_key;                // 284
  std::string_view model;                        // 285
  std::string_view model_fast;                   // 286
  std::string_view model_best;                   // 287
  std::string_view paste_your_key;               // 288
  std::string_view save_key;                     // 289
  std::string_view remove_key;                   // 290
  std::string_view key_saved;                    // 291
  std::string_view key_removed;                  // 292
  std::string_view ai_assistant;                 // 293
  std::string_view gemini_is_writing;            // 294
  std::string_view ai_done;                      // 295
  std::string_view ai_select_first;              // 296
  std::string_view ai_key_note;                  // 297
  std::string_view ai_checking_key;              // 298
  std::string_view ai_get_key_note;              // 299
  // From here to ai_no_model the texts follow the order of AiError: Quota has the value 3 and its
  // text stands at 300 + 3 = 303. Moving a field or a variant on one side only would end that
  // match without any compile error.
  std::string_view ai_bad_key;                   // 300
  std::string_view ai_key_rejected;              // 301
  std::string_view ai_no_permission;             // 302
  std::string_view ai_quota;                     // 303
  std::string_view ai_busy;                      // 304
  std::string_view ai_network;                   // 305
  std::string_view ai_declined;                  // 306
  std::string_view ai_no_model;                  // 307
  std::string_view ai_no_answer;                 // 308
  std::string_view ai_roman_to_urdu;             // 309
  std::string_view ai_improve;                   // 310
  std::string_view ai_shorten;                   // 311
  std::string_view ai_correct;                   // 312
  std::string_view ai_natural;                   // 313
  std::string_view ai_translate;                 // 314
  std::string_view ai_continue;                  // 315
  std::string_view ai_nothing_changed;           // 316
  // Belongs with the speech failures at 279 to 283 although it stands after the assistant's texts.
  // The place in the table does not tell which group a field is part of; the name does.
  std::string_view speech_network;               // 317
  std::string_view credits_left;                 // 318
  std::string_view no_keyring;                   // 319
  std::string_view key_not_kept;                 // 320
  std::string_view previous_line;                // 321
  std::string_view next_line;                    // 322
  std::string_view voice_female;                 // 323
  std::string_view voice_male;                   // 324
  std::string_view voice_young;                  // 325
  std::string_view voice_middle_aged;            // 326
  std::string_view voice_old;                    // 327
  std::string_view voices;                       // 328
  std::string_view any_gender;                   // 329
  std::string_view adding_voice;                 // 330
  std::string_view any_style;                    // 331
  std::string_view read_fast;                    // 332
  std::string_view paid_plans_only;              // 333
  std::string_view read_to_end;                  // 334
  std::string_view read_on_to_end;               // 335
  std::string_view read_next_scene;              // 336
  std::string_view getting_voices;               // 337
  std::string_view no_voices_match;              // 338
  std::string_view chosen_for_them;              // 339
  std::string_view finished_scene;               // 340
  std::string_view finished_reading;             // 341
  std::string_view free_already_heard;           // 342
  // A whole template and not half of a message, so the number goes where the placeholder stands.
  // The singular and the plural are one field each instead of a pair. A translation that drops or
  // misspells the placeholder leaves no place for the number, and the compiler cannot notice it.
  std::string_view read_line_one;                // 343
  std::string_view read_line_many;               // 344
  std::string_view read_through_settings;        // 345
  std::string_view playback;                     // 346
  std::string_view read_from_here;               // 347
  std::string_view read_selection;               // 348
  std::string_view read_key_note;                // 349
  std::string_view read_get_key_note;            // 350
  std::string_view nothing_to_read;              // 351
  std::string_view click_to_change;              // 352
  std::string_view read_scene_aloud;             // 353
  std::string_view being_read;                   // 354
  std::string_view time_left;                    // 355
  std::string_view about_characters;             // 356
  std::string_view under_a_minute;               // 357
  std::string_view read_from_where;              // 358
  std::string_view about_minutes;                // 359
  // Several templates end in _text because the member function that fills them has the plain name,
  // here read_failed_at. The same holds for read_swapped_text, lessons_tried_text,
  // chapter_tried_text and inpage_opened_text.
  std::string_view read_failed_at_text;          // 360
  // Two names go into this template. Named placeholders let a translation mention the new voice
  // before the old one, which a fixed order of insertion would not allow.
  std::string_view read_swapped_text;            // 361
  std::string_view from_the_top;                 // 362
  std::string_view starts_at_caret;              // 363
  std::string_view read_the_scene;               // 364
  std::string_view first_line_ready;             // 365
  std::string_view slower;                       // 366
  std::string_view faster;                       // 367
  std::string_view already_heard_free;           // 368
  std::string_view elevenlabs_plans;             // 369
  std::string_view change_this_voice;            // 370
  std::string_view narrator_note;                // 371
  std::string_view urdu_library_voices;          // 372
  std::string_view play_again;                   // 373
  std::string_view try_again;                    // 374
  std::string_view close;                        // 375
  std::string_view characters_left;              // 376
  // The template belonging to read_at, named read_at_n because the function already uses the
  // shorter name. It holds two numbers, the position and the total.
  std::string_view read_at_n;                    // 377
  std::string_view cut;                          // 378
  std::string_view copy;                         // 379
  std::string_view paste;                        // 380
  std::string_view comment_on_this_line;         // 381
  std::string_view name_profile;                 // 382
  std::string_view rename_name;                  // 383
  std::string_view find_text;                    // 384
  std::string_view change_element;               // 385
  std::string_view name_next_line;               // 386
  std::string_view comments_on_line;             // 387
  std::string_view versions_of_line;             // 388
  std::string_view next_version;                 // 389
  std::string_view make_it_kind;                 // 390
  std::string_view replace_text;                 // 391
  std::string_view select_all;                   // 392
  // A different field from appearance at 86. The two are read separately, so a change of wording
  // in one does not reach the other.
  std::string_view appearance_menu;              // 393
  // With the two fields after it this continues the commands that begin at 249 with
  // appearance_to_light. The last one says system where the setting's choice at 87 says auto.
  std::string_view appearance_to_dark;           // 394
  std::string_view appearance_to_sepia;          // 395
  std::string_view appearance_to_system;         // 396
  std::string_view title_page;                   // 397
  std::string_view move_scene_up;                // 398
  std::string_view move_scene_down;              // 399
  std::string_view bookmark_scene;               // 400
  std::string_view remove_bookmark;              // 401
  std::string_view next_bookmark;                // 402
  std::string_view no_bookmark;                  // 403
  std::string_view previous_bookmark;            // 404
  std::string_view scene_bookmarked;             // 405
  std::string_view keywords;                     // 406
  std::string_view own_words;                    // 407
  std::string_view keywords_intro;               // 408
  std::string_view use_usual_words;              // 409
  std::string_view back_to_settings;             // 410
  std::string_view title_fields;                 // 411
  // The names of the title page fields run from 412 to 418, and their hints from 419 to 425 in
  // another order. The hint for the title is ten places on, at 422, but the hint for the author is
  // only five places on, from 414 to 419. Pair a field with its hint by name; a constant offset
  // would show the wrong hint.
  std::string_view field_title;                  // 412
  std::string_view field_credit;                 // 413
  std::string_view field_author;                 // 414
  std::string_view field_source;                 // 415
  std::string_view field_episode_title;          // 416
  std::string_view field_draft;                  // 417
  std::string_view field_contact;                // 418
  std::string_view hint_author;                  // 419
  std::string_view hint_source;                  // 420
  std::string_view hint_contact;                 // 421
  std::string_view hint_title;                   // 422
  std::string_view hint_draft;                   // 423
  std::string_view hint_credit;                  // 424
  std::string_view hint_episode_title;           // 425
  // The keywords are eight single texts from 426 to 433, with no prefix or suffix. The scene
  // breakdown has its own texts for interior, exterior, day and night at 631 to 637, so changing a
  // keyword here leaves those as they are.
  std::string_view keyword_interior;             // 426
  std::string_view keyword_exterior;             // 427
  std::string_view keyword_interior_exterior;    // 428
  std::string_view keyword_day;                  // 429
  std::string_view keyword_night;                // 430
  std::string_view keyword_continued;            // 431
  std::string_view keyword_more;                 // 432
  std::string_view keyword_cut_to;               // 433
  std::string_view written_by;                   // 434
  std::string_view save_version;                 // 435
  std::string_view name_this_version;            // 436
  std::string_view no_versions_yet;              // 437
  std::string_view versions_need_vorlan;         // 438
  std::string_view save_as_vorlan;               // 439
  std::string_view versions_kept_note;           // 440
  std::string_view versions_read_only;           // 441
  std::string_view rename_version;               // 442
  // Two texts for the two values of draft_n, a number and a date. There is no draft_suffix, so
  // nothing from the table follows the last value and each language has to be worded to end with
  // one.
  std::string_view draft_prefix;                 // 443
  std::string_view draft_middle;                 // 444
  // Saving, deleting and restoring a version have one pair each, from 445 to 450, and no formatter
  // named for them. quotation takes the same three parts, a prefix, a text and a suffix, and keeps
  // quotation marks that end the one and begin the other together with the text.
  std::string_view saved_version_prefix;         // 445
  std::string_view saved_version_suffix;         // 446
  std::string_view deleted_version_prefix;       // 447
  std::string_view deleted_version_suffix;       // 448
  std::string_view restored_version_prefix;      // 449
  std::string_view restored_version_suffix;      // 450
  std::string_view automatic_copy;               // 451
  // A signed difference has three outcomes with texts of their own: a pair for more, a pair for
  // fewer at 454, and same_length at 456, which has no halves because there is no number to show.
  std::string_view words_more_prefix;            // 452
  std::string_view words_more_suffix;            // 453
  std::string_view words_fewer_prefix;           // 454
  std::string_view words_fewer_suffix;           // 455
  std::string_view same_length;                  // 456
  std::string_view just_now;                     // 457
  // The only unit with a single form; hours, days, months and years have a singular and a plural.
  // ago wants both words, so for minutes a caller has to give this field twice.
  std::string_view unit_min;                     // 458
  // From here to 466 the singular is followed directly by its plural. ago receives the two words
  // as separate arguments, so a singular from one unit and a plural from another would be accepted
  // without complaint.
  std::string_view unit_hour;                    // 459
  std::string_view unit_hours;                   // 460
  std::string_view unit_day;                     // 461
  std::string_view unit_days;                    // 462
  std::string_view unit_month;                   // 463
  std::string_view unit_months;                  // 464
  std::string_view unit_year;                    // 465
  std::string_view unit_years;                   // 466
  // There is no ago_prefix: the table offers a text only for the end of the message, after the
  // unit.
  std::string_view ago_suffix;                   // 467
  std::string_view writing;                      // 468
  std::string_view today;                        // 469
  std::string_view yesterday;                    // 470
  // The months are twelve fields in calendar order without a gap. Month m, counted from 1, stands
  // at 470 + m: March, m = 3, is at 473 and December at 482. A field inserted between them would
  // shift the names after it against the calendar.
  std::string_view month_jan;                    // 471
  std::string_view month_feb;                    // 472
  std::string_view month_mar;                    // 473
  std::string_view month_apr;                    // 474
  std::string_view month_may;                    // 475
  std::string_view month_jun;                    // 476
  std::string_view month_jul;                    // 477
  std::string_view month_aug;                    // 478
  std::string_view month_sep;                    // 479
  std::string_view month_oct;                    // 480
  std::string_view month_nov;                    // 481
  std::string_view month_dec;                    // 482
  std::string_view daily_goal;                   // 483
  std::string_view goal_none;                    // 484
  std::string_view last_two_weeks;               // 485
  std::string_view goal_met;                     // 486
  // One value, the goal alone. The message with both the words written and the goal has three
  // texts of its own, starting at 489.
  std::string_view goal_of_prefix;               // 487
  std::string_view goal_of_suffix;               // 488
  std::string_view today_of_prefix;              // 489
  std::string_view today_of_middle;              // 490
  std::string_view today_of_suffix;              // 491
  std::string_view each_day_hint;                // 492
  std::string_view start_of_prefix;              // 493
  std::string_view start_of_suffix;              // 494
  // Two texts and no exported_version_suffix, so a message built from them can end with a value.
  // There is no formatter of this name; the member exported has its own parameter and the pair at
  // 752 carries its name.
  std::string_view exported_version_prefix;      // 495
  std::string_view exported_version_middle;      // 496
  std::string_view words_today;                  // 497
  std::string_view this_week;                    // 498
  // Several episode messages look alike. This pair names one episode by its number, the three
  // texts from 501 add the total, the pair at 522 gives an amount, and the pair at 774 is the
  // singular of that amount.
  std::string_view episode_prefix;               // 499
  std::string_view episode_suffix;               // 500
  std::string_view episode_of_prefix;            // 501
  std::string_view episode_of_middle;            // 502
  std::string_view episode_of_suffix;            // 503
  std::string_view episodes;                     // 504
  std::string_view new_episode;                  // 505
  std::string_view previous_episode;             // 506
  std::string_view next_episode;                 // 507
  std::string_view cut_this_episode;             // 508
  std::string_view move_episode_earlier;         // 509
  std::string_view move_episode_later;           // 510
  // Adding, cutting and moving an episode have the same shape, one pair each from 511 to 516, and
  // a formatter each that takes one number.
  std::string_view episode_added_prefix;         // 511
  std::string_view episode_added_suffix;         // 512
  std::string_view episode_cut_prefix;           // 513
  std::string_view episode_cut_suffix;           // 514
  std::string_view episode_moved_prefix;         // 515
  std::string_view episode_moved_suffix;         // 516
  std::string_view serial_keeps_one;             // 517
  std::string_view serial;                       // 518
  std::string_view not_written_yet;              // 519
  std::string_view episodes_exported_prefix;     // 520
  std::string_view episodes_exported_suffix;     // 521
  // The form for more than one. Its singular is not next to it, as in the other counted nouns, but
  // at 774 and 775, so the four texts cannot be read as a run of four from here.
  std::string_view episodes_count_prefix;        // 522
  std::string_view episodes_count_suffix;        // 523
  std::string_view this_episode;                 // 524
  std::string_view as_one_pdf;                   // 525
  std::string_view one_file_each;                // 526
  std::string_view every_episode;                // 527
  std::string_view episode_restored;             // 528
  std::string_view go_to_episode;                // 529
  std::string_view episode_switch_note;          // 530
  // Two sets of three texts, for one match and for several, around the two values of
  // found_elsewhere. The whole set is chosen by number, because in either language the words on
  // any side of the values may have to agree with it.
  std::string_view elsewhere_one_prefix;         // 531
  std::string_view elsewhere_one_middle;         // 532
  std::string_view elsewhere_one_suffix;         // 533
  std::string_view elsewhere_many_prefix;        // 534
  std::string_view elsewhere_many_middle;        // 535
  std::string_view elsewhere_many_suffix;        // 536
  std::string_view choose_folder;                // 537
  std::string_view exporting_episodes;           // 538
  std::string_view episode_words;                // 539
  std::string_view serial_words;                 // 540
  std::string_view episode_pages;                // 541
  std::string_view new_serial;                   // 542
  std::string_view serial_note;                  // 543
  std::string_view episode_cut_undo;             // 544
  std::string_view serial_cast;                  // 545
  std::string_view board_this_episode;           // 546
  std::string_view board_every_episode;          // 547
  std::string_view open_episode;                 // 548
  std::string_view episode_untitled;             // 549
  std::string_view alternates_of_line;           // 550
  std::string_view add_alternate;                // 551
  std::string_view alternate_one_prefix;         // 552
  std::string_view alternate_one_suffix;         // 553
  std::string_view alternate_many_prefix;        // 554
  std::string_view alternate_many_suffix;        // 555
  // Three texts leave two places, yet alternate_added takes a single number. What fills both
  // places has to come from that number and the table.
  std::string_view alternate_added_prefix;       // 556
  std::string_view alternate_added_middle;       // 557
  std::string_view alternate_added_suffix;       // 558
  std::string_view previous_version;             // 559
  std::string_view in_use;                       // 560
  std::string_view use_this;                     // 561
  std::string_view alternates_keys_hint;         // 562
  std::string_view alternates_print_note;        // 563
  std::string_view no_alternates;                // 564
  std::string_view alternate_removed;            // 565
  std::string_view alternates;                   // 566
  std::string_view streaks;                      // 567
  std::string_view best_hours_title;             // 568
  std::string_view best_hours_hint;              // 569
  std::string_view days_in_a_row;                // 570
  std::string_view start_a_run;                  // 571
  std::string_view streak_tip_prefix;            // 572
  std::string_view streak_tip_suffix;            // 573
  // An amount of days, singular and plural, for days_count. The number of one particular day is
  // the separate pair at 595, used by day_n, which has no plural.
  std::string_view day_one_prefix;               // 574
  std::string_view day_one_suffix;               // 575
  std::string_view day_many_prefix;              // 576
  std::string_view day_many_suffix;              // 577
  // There is no longest_suffix. longest_streak takes only a number, so whatever follows this text
  // has to be made from that number.
  std::string_view longest_prefix;               // 578
  std::string_view when_you_write;               // 579
  // Three texts around two hours. The title and the hint at 568 and 569 share the name but are
  // fixed texts and not part of the message.
  std::string_view best_hours_prefix;            // 580
  std::string_view best_hours_middle;            // 581
  std::string_view best_hours_suffix;            // 582
  std::string_view sprint;                       // 583
  std::string_view stop_sprint;                  // 584
  std::string_view start_sprint_prefix;          // 585
  std::string_view start_sprint_suffix;          // 586
  // No left_prefix exists, so the remaining time comes first and this text closes the phrase.
  std::string_view left_suffix;                  // 587
  std::string_view sprint_done_prefix;           // 588
  std::string_view sprint_done_middle;           // 589
  std::string_view sprint_done_suffix;           // 590
  std::string_view story_day;                    // 591
  std::string_view new_story_day;                // 592
  std::string_view same_day;                     // 593
  std::string_view story_day_hint;               // 594
  std::string_view day_n_prefix;                 // 595
  std::string_view day_n_suffix;                 // 596
  std::string_view tried;                        // 597
  std::string_view got_it;                       // 598
  std::string_view lessons;                      // 599
  std::string_view learn_vorlan;                 // 600
  std::string_view try_it;                       // 601
  // A template with two numbers, the part tried and the total. Both placeholders have to appear in
  // both languages, in whichever order the sentence needs.
  std::string_view lessons_tried_text;           // 602
  std::string_view chapter_tried_text;           // 603
  std::string_view checks;                       // 604
  std::string_view check_the_script;             // 605
  std::string_view nothing_to_flag;              // 606
  std::string_view checks_note;                  // 607
  // The findings differ in how many values their texts can take. The texts at 608, 609 and 612 are
  // fixed; the pairs at 610, 616 and 618 take one value; the sets of three at 613 and 620 take
  // two. Changing a text from one shape to another changes the number of places check_text has to
  // fill.
  std::string_view check_no_time;                // 608
  std::string_view check_empty_scene;            // 609
  std::string_view check_cue_prefix;             // 610
  std::string_view check_cue_suffix;             // 611
  std::string_view check_lone_parenthetical;     // 612
  std::string_view check_speech_prefix;          // 613
  std::string_view check_speech_middle;          // 614
  std::string_view check_speech_suffix;          // 615
  std::string_view check_scene_prefix;           // 616
  std::string_view check_scene_suffix;           // 617
  std::string_view check_time_prefix;            // 618
  std::string_view check_time_suffix;            // 619
  std::string_view check_names_prefix;           // 620
  std::string_view check_names_middle;           // 621
  std::string_view check_names_suffix;           // 622
  std::string_view report;                       // 623
  std::string_view report_pages;                 // 624
  std::string_view report_scenes;                // 625
  std::string_view report_minutes;               // 626
  std::string_view report_words;                 // 627
  std::string_view speaking_parts;               // 628
  std::string_view report_places;                // 629
  std::string_view interior_and_exterior;        // 630
  std::string_view split_interior;               // 631
  std::string_view split_exterior;               // 632
  // This and split_unmarked make the split by place four texts, while the split by time at 636 to
  // 638 has three.
  std::string_view split_both;                   // 633
  std::string_view split_unmarked;               // 634
  std::string_view day_and_night;                // 635
  std::string_view split_day;                    // 636
  std::string_view split_night;                  // 637
  std::string_view split_other;                  // 638
  std::string_view cast;                         // 639
  std::string_view share_of_dialogue;            // 640
  std::string_view scene_breakdown;              // 641
  std::string_view scene_notes;                  // 642
  std::string_view column_number;                // 643
  std::string_view column_set;                   // 644
  std::string_view column_scene;                 // 645
  std::string_view column_time;                  // 646
  std::string_view column_page;                  // 647
  std::string_view column_length;                // 648
  std::string_view column_character;             // 649
  std::string_view column_speeches;              // 650
  std::string_view episode_by_episode;           // 651
  std::string_view last_seen;                    // 652
  std::string_view opens_on;                     // 653
  std::string_view export_breakdown;             // 654
  std::string_view breakdown;                    // 655
  std::string_view compare;                      // 656
  std::string_view since_prefix;                 // 657
  std::string_view since_suffix;                 // 658
  // Twelve texts: four each for rewritten, new and cut, in the order of the counts given to
  // compare_counts. Kind k, counted from 0, has its singular at 659 + 4k and its plural at 661 +
  // 4k, so cut, k = 2, has 667 and 669. Counts of 1, 3 and 0 need the singular of the first kind
  // and, where a zero is shown, the plural of the last.
  std::string_view rewritten_one_prefix;         // 659
  std::string_view rewritten_one_suffix;         // 660
  std::string_view rewritten_many_prefix;        // 661
  std::string_view rewritten_many_suffix;        // 662
  std::string_view new_one_prefix;               // 663
  std::string_view new_one_suffix;               // 664
  std::string_view new_many_prefix;              // 665
  std::string_view new_many_suffix;              // 666
  std::string_view cut_one_prefix;               // 667
  std::string_view cut_one_suffix;               // 668
  std::string_view cut_many_prefix;              // 669
  std::string_view cut_many_suffix;              // 670
  std::string_view then;                         // 671
  std::string_view now;                          // 672
  std::string_view nothing_changed;              // 673
  std::string_view mark_on_pages;                // 674
  std::string_view legend_cut;                   // 675
  std::string_view legend_new;                   // 676
  std::string_view before_first_scene;           // 677
  std::string_view back_to_pages;                // 678
  std::string_view legend_rewritten;             // 679
  // Nothing changed has a set of its own here, unlike the counted nouns, where 0 shares the
  // plural. That makes nine texts: none from 680, one from 683 and many from 686. Each set has
  // three because changes_since takes a name besides the count.
  std::string_view changes_none_prefix;          // 680
  std::string_view changes_none_middle;          // 681
  std::string_view changes_none_suffix;          // 682
  std::string_view changes_one_prefix;           // 683
  std::string_view changes_one_middle;           // 684
  std::string_view changes_one_suffix;           // 685
  std::string_view changes_many_prefix;          // 686
  std::string_view changes_many_middle;          // 687
  std::string_view changes_many_suffix;          // 688
  // A pair without a formatter; the caller provides what stands between the halves.
  std::string_view before_restoring_prefix;      // 689
  std::string_view before_restoring_suffix;      // 690
  std::string_view export_fountain;              // 691
  std::string_view export_final_draft;           // 692
  std::string_view export_word;                  // 693
  std::string_view export_plain_text;            // 694
  std::string_view index_cards;                  // 695
  std::string_view pages;                        // 696
  std::string_view mark_changes;                 // 697
  std::string_view lock_scene_numbers;           // 698
  std::string_view unlock_scene_numbers;         // 699
  std::string_view lock_pages;                   // 700
  std::string_view unlock_pages;                 // 701
  std::string_view clear_revision_marks;         // 702
  // This pair for starting a revision has no formatter, while the pair after it, for the marking
  // in progress, is served by marking_as.
  std::string_view start_revision_prefix;        // 703
  std::string_view start_revision_suffix;        // 704
  std::string_view marking_as_prefix;            // 705
  std::string_view marking_as_suffix;            // 706
  std::string_view revision;                     // 707
  std::string_view revision_colour;              // 708
  std::string_view revision_marks_cleared;       // 709
  std::string_view scene_numbers_locked;         // 710
  std::string_view pages_locked;                 // 711
  std::string_view show_scene_numbers;           // 712
  std::string_view find;                         // 713
  std::string_view urdu_phonetic_keyboard;       // 714
  std::string_view no_matches;                   // 715
  std::string_view replace_with;                 // 716
  std::string_view replace;                      // 717
  std::string_view replace_all;                  // 718
  std::string_view find_and_replace;             // 719
  std::string_view board_hint;                   // 720
  std::string_view scene_without_heading;        // 721
  // For a page given as a number. The pair at 758, go_to_prefix, is not tied to pages, and Strings
  // has no formatter for it.
  std::string_view go_to_page_prefix;            // 722
  std::string_view go_to_page_suffix;            // 723
  std::string_view replaced_prefix;              // 724
  std::string_view replaced_suffix;              // 725
  // The count over several episodes needs a second value, so it has three texts of its own and
  // does not extend the pair at 724.
  std::string_view replaced_in_episodes_prefix;  // 726
  std::string_view replaced_in_episodes_middle;  // 727
  std::string_view replaced_in_episodes_suffix;  // 728
  std::string_view board;                        // 729
  std::string_view previous_match;               // 730
  std::string_view next_match;                   // 731
  // Only a prefix: the message ends with the value. The failed export at 754 and 755 has a suffix
  // as well.
  std::string_view couldnt_open_prefix;          // 732
  std::string_view saved_prefix;                 // 733
  std::string_view saved_suffix;                 // 734
  // There is no couldnt_save_suffix. The field after it, check_folder_suffix, is named as an
  // ending in its own right, so both names have to be looked up when this message is reworded.
  std::string_view couldnt_save_prefix;          // 735
  std::string_view check_folder_suffix;          // 736
  std::string_view save_changes_prefix;          // 737
  std::string_view save_changes_suffix;          // 738
  // A fixed opening text. inpage_opened also takes a count of what was not recognised, and the
  // pair after this field is the one with a place for that count.
  std::string_view inpage_opened_text;           // 739
  std::string_view inpage_unrecognised_prefix;   // 740
  std::string_view inpage_unrecognised_suffix;   // 741
  std::string_view inpage_pasted;                // 742
  // Shared ground for page_of, which takes two numbers, and page_of_label, which takes two texts,
  // so that labels that are not plain numbers can be shown too.
  std::string_view page_of_prefix;               // 743
  std::string_view page_of_middle;               // 744
  std::string_view page_of_suffix;               // 745
  std::string_view scene_one_prefix;             // 746
  std::string_view scene_one_suffix;             // 747
  std::string_view scene_many_prefix;            // 748
  std::string_view scene_many_suffix;            // 749
  // The form for more than one word; the singular stands far away, at 772 and 773.
  std::string_view words_prefix;                 // 750
  std::string_view words_suffix;                 // 751
  std::string_view exported_prefix;              // 752
  std::string_view exported_suffix;              // 753
  std::string_view couldnt_export_prefix;        // 754
  std::string_view couldnt_export_suffix;        // 755
  std::string_view page_label_prefix;            // 756
  std::string_view page_label_suffix;            // 757
  std::string_view go_to_prefix;                 // 758
  std::string_view go_to_suffix;                 // 759
  // omit_scene and scene_omitted each take a flag that chooses between omitting and deleting. The
  // two wordings are the pairs at 760 and 762 for the question, and at 766 and 768 for the report
  // afterwards.
  std::string_view omit_scene_prefix;            // 760
  std::string_view omit_scene_suffix;            // 761
  std::string_view delete_scene_prefix;          // 762
  std::string_view delete_scene_suffix;          // 763
  // Both words stand in each instance, so the word can follow a language other than that of the
  // interface.
  std::string_view omitted_english;              // 764
  std::string_view omitted_urdu;                 // 765
  std::string_view scene_omitted_prefix;         // 766
  std::string_view scene_omitted_suffix;         // 767
  std::string_view scene_deleted_prefix;         // 768
  std::string_view scene_deleted_suffix;         // 769
  std::string_view episode_unreadable_prefix;    // 770
  std::string_view episode_unreadable_suffix;    // 771
  // The singular belonging to words_prefix at 750. Standing at the end of the table, the pair
  // leaves the places of all the texts before it as they are; next to its plural it would move
  // more than twenty of them.
  std::string_view word_prefix;                  // 772, one word
  std::string_view word_suffix;                  // 773
  std::string_view episode_one_prefix;           // 774, one episode
  // The last place is 775, one less than kStringCount. A field added after it takes 776, raises
  // the constant to 777 and needs a text in both instances. A field inserted further up also
  // shifts the place of each one after it, and the numbers beside them have to be rewritten by
  // hand.
  std::string_view episode_one_suffix;           // 775

  // --- Formatters: every count in the language's digits, grouped from 1000. ---------------------
  // Counted nouns: the singular pair for exactly 1, the plural pair otherwise.
  std::string speeches(UiLang lang, std::uint64_t n) const;
  // The words come from the instance the function is called on, while lang decides only the digits
  // and the grouping. Called on UR with a language other than Urdu, 1200 pages would be an Urdu
  // phrase around 1,200.
  std::string pages_count(UiLang lang, std::uint64_t n) const;
  std::string scenes_count(UiLang lang, std::uint64_t n) const;
  std::string days_count(UiLang lang, std::uint64_t n) const;
  std::string versions_count(UiLang lang, std::uint64_t n) const;
  // One value between a prefix and a suffix.
  std::string words_count(UiLang lang, std::uint64_t n) const;
  // Stands with the messages of one pair and not with the counted nouns, because its singular is
  // not beside its plural in the table.
  std::string episodes_count(UiLang lang, std::uint64_t n) const;
  std::string open_comments(UiLang lang, std::uint64_t n) const;
  std::string runtime(UiLang lang, std::uint64_t minutes) const;
  std::string go_to_page(UiLang lang, std::uint64_t n) const;
  std::string episode(UiLang lang, std::uint64_t n) const;
  std::string episode_added(UiLang lang, std::uint64_t n) const;
  std::string episode_cut(UiLang lang, std::uint64_t n) const;
  std::string episode_unreadable(UiLang lang, std::uint64_t n) const;
  std::string episode_moved(UiLang lang, std::uint64_t n) const;
  std::string episodes_exported(UiLang lang, std::uint64_t n) const;
  std::string replaced(UiLang lang, std::uint64_t n) const;
  std::string goal_of(UiLang lang, std::uint64_t n) const;
  std::string streak_tip(UiLang lang, std::uint64_t n) const;
  std::string longest_streak(UiLang lang, std::uint64_t n) const;
  std::string day_n(UiLang lang, std::uint64_t day) const;
  std::string start_sprint(UiLang lang, std::uint64_t minutes) const;
  // Two or three values; the Urdu order may differ.
  std::string episode_of(UiLang lang, std::uint64_t n, std::uint64_t total) const;
  // The parameter episodes hides the field of that name inside the function, which would need
  // this->episodes to reach the text.
  std::string replaced_in_episodes(UiLang lang, std::uint64_t n, std::uint64_t episodes) const;
  // The place comes first and the total second, as in episode_of. Both are 64-bit integers, so
  // page 120 of 3 compiles as readily as page 3 of 120.
  std::string page_of(UiLang lang, std::uint64_t n, std::uint64_t total) const;
  // No field starts with nth_of, so a search for this name in the table does not lead to the text
  // it uses.
  std::string nth_of(UiLang lang, std::uint64_t i, std::uint64_t n) const;
  // The part w comes before the whole n in the call, whatever order the sentence of the language
  // has.
  std::string words_of(UiLang lang, std::uint64_t w, std::uint64_t n) const;
  // Words written first, then the goal. The goal alone is goal_of.
  std::string today_of(UiLang lang, std::uint64_t written, std::uint64_t goal) const;
  // Words first, then minutes; start_sprint takes only the minutes.
  std::string sprint_done(UiLang lang, std::uint64_t words, std::uint64_t minutes) const;
  // n is the number of versions of the line after keeping one (at least 1).
  std::string alternate_added(UiLang lang, std::uint64_t n) const;
  // Both names are views of the same type, so exchanging them compiles and tells the user the
  // reverse of what happened. The views have to stay valid only during the call, as the result is
  // a string of its own.
  std::string renamed(UiLang lang, std::string_view old_name, std::string_view new_name,
                      std::uint64_t n) const;
  // The date arrives already written out, so its language and digits are settled by the caller.
  std::string draft_n(UiLang lang, std::uint64_t n, std::string_view date) const;
  // The unit as the table's singular and plural words, such as (unit_hour, unit_hours).
  std::string ago(UiLang lang, std::uint64_t n, std::string_view one, std::string_view many) const;
  // uint8_t is a character type on the usual platforms: appended directly to a std::string, a
  // level of 2 would add one control character and not the digit. The level has to be turned into
  // text or a name first.
  std::string marking_as(UiLang lang, std::uint8_t level) const;
  // Scene and page labels: unchanged in English, their ASCII digits as Urdu digits in Urdu.
  std::string page_of_label(UiLang lang, std::string_view label, std::string_view total) const;
  // The parameter label hides the free function label of this namespace, here and in the other
  // functions that take a scene or page label. A body that wants the digit conversion has to call
  // i18n::label.
  std::string page_label(UiLang lang, std::string_view label) const;
  std::string omit_scene(UiLang lang, std::string_view label, bool omit) const;
  // The report after the act, with the same meaning of the flag as in omit_scene: the two have to
  // receive the same value, or the report contradicts the question.
  std::string scene_omitted(UiLang lang, std::string_view label, bool omitted) const;
  // Takes no UiLang, as there is no count to write: the error stands in the message as text, in
  // whatever language it came.
  std::string export_failed(std::string_view error) const;
  std::string exported(std::string_view name) const;
  std::string inpage_opened(UiLang lang, std::uint64_t unrecognised) const;
  // The version between U+2066 and U+2069.
  std::string update_available(std::string_view version) const;
  // U+2066 starts a left-to-right isolate and U+2069 ends it. Without them the numbers and dots of
  // a version could change places in a right-to-left line. Each start needs its end, or the
  // isolate runs on to the end of the paragraph.
  std::string new_version(std::string_view version) const;
  std::string downloading_update(std::string_view version) const;
  std::string update_ready(std::string_view version) const;
  std::string up_to_date(std::string_view version) const;
  // Templates with named placeholders.
  std::string read_lines(UiLang lang, std::uint64_t n) const;
  // The position comes before the total, and the same holds for read_failed_at.
  std::string read_at(UiLang lang, std::uint64_t at, std::uint64_t n) const;
  std::string read_failed_at(UiLang lang, std::uint64_t at, std::uint64_t n) const;
  // What is left comes first, then the limit it is measured against.
  std::string read_left(UiLang lang, std::uint64_t left, std::uint64_t limit) const;
  // Each name between U+2068 and U+2069.
  std::string read_swapped(std::string_view old_voice, std::string_view new_voice) const;
  // t is the part and n the whole, in the order of the call; the template decides the order in the
  // sentence.
  std::string lessons_tried(UiLang lang, std::uint64_t t, std::uint64_t n) const;
  std::string chapter_tried(UiLang lang, std::uint64_t t, std::uint64_t n) const;
  // Computed messages.
  std::string read_minutes(UiLang lang, std::uint64_t chars, float speed) const;
  // read_minutes has a parameter called speed, which hides this function inside its body.
  std::string speed(UiLang lang, float factor) const;
  // The length is a fraction of pages. An eighth is a power of two, so 2.375 pages, which is 19
  // eighths or 2 and 3/8, is exact in a float, while a length such as 2.4 has to be rounded to
  // one.
  std::string eighths(UiLang lang, float pages) const;
  // clock_hour is meant for 0 to 23. It would write 24 as "12 pm", since 24 is neither 0 nor 12
  // nor below 12, so a span that ends at midnight needs 0 as its end if the hours are written that
  // way.
  std::string best_hours(UiLang lang, std::uint64_t from, std::uint64_t to) const;
  // The difference is signed, but number takes an unsigned value: −20 passed on as it is would
  // become 18446744073709551596. The sign has to be dealt with before the digits are written.
  std::string words_since(UiLang lang, std::int64_t diff) const;
  std::string changes_since(UiLang lang, std::uint64_t n, std::string_view name) const;
  // The flag several is separate from n because the two can differ: three matches may all lie in
  // one place, so it cannot be worked out from n alone.
  std::string found_elsewhere(UiLang lang, std::uint64_t n, std::string_view where,
                              bool several) const;
  // Rewritten, new and cut paragraphs.
  std::string compare_counts(UiLang lang, const std::array<std::uint64_t, 3>& counts) const;
  // remaining is already written out ("12:40"); words is signed.
  std::string sprint_running(UiLang lang, std::string_view remaining, std::int64_t words) const;
  // The finding type comes from the core library, which is why its checks header is included. A
  // new kind of finding needs a text in both instances as well as its case here.
  std::string check_text(UiLang lang, const vorlan_core::checks::Finding& finding) const;
  // --- Rows that mix scripts: one rule each for where marks and separators stand. ------------
  // A percentage ("42%"); in Urdu isolated left to right, so that the sign keeps the same side
  // of the digits in every line, whatever the line's direction.
  std::string share(UiLang lang, std::uint64_t percent) const;
  // A signed count: "+20", "−20" (the minus sign), "0"; in Urdu isolated left to right, so that
  // the sign stays before the digits in a right-to-left line.
  std::string signed_count(UiLang lang, std::int64_t n) const;
  // Names in a row, such as a scene's cast: each name followed by its own script's comma
  // ("آصف، ساره", "Asif, Sara"); in Urdu each name isolated.
  std::string names_list(UiLang lang, std::span<const std::string> names) const;
  // What joins the pieces of a scene's meta line (a story day, its heading's prefix and time, a
  // length): one separator for the whole line, chosen by the heading's direction: the middle dot
  // for a heading that reads left to right (`latin`), else the Urdu comma.
  std::string_view meta_separator(bool latin) const;
  // The pieces joined by `meta_separator`; in Urdu each Latin piece isolated and a line that
  // starts with one marked right to left, so that the pieces follow from the right.
  std::string meta_line(UiLang lang, std::span<const std::string> pieces, bool latin) const;
  // A quotation inside a message: the text between the quotation marks that end `prefix` and
  // start `suffix`; marks and text are isolated together, so that the marks stay around the text
  // whatever its script, and an Urdu message is marked right to left.
  std::string quotation(UiLang lang, std::string_view prefix, std::string_view text,
                        std::string_view suffix) const;
  // The variant's own message is shown only where the table has no text for it.
  std::string read_error(SpeechError error, std::string_view message) const;
  // Takes no UiLang, like read_error: the instance it is called on already settles the language,
  // and no number is written by this class for it. The message is needed even for variants with a
  // text, because the caller does not know which ones have one.
  std::string ai_error(AiError error, std::string_view message) const;
};

// Has to equal the number of string_view fields in Strings. strings.cpp compares the size of the
// struct with this many views, so a field added without raising the constant stops the build. The
// same cast needs the struct to keep its plain layout: a virtual function or a field of another
// type would break it.
inline constexpr std::size_t kStringCount = 776;

// extern is needed because a const object at namespace scope is otherwise private to each source
// file; with it, all users share one definition.
extern const Strings EN;
// Has the same 776 places as EN, so fields(EN)[i] and fields(UR)[i] are the same text in the two
// languages, which is what a check over both tables can rely on.
extern const Strings UR;

// UR for Urdu, EN otherwise.
const Strings& strings_for(UiLang lang);

// Every field in table order, for checks over the whole table.
std::span<const std::string_view, kStringCount> fields(const Strings& strings);

}  // namespace vorlan::i18n
