#pragma once
// The assistant's own texts that the interface table does not hold, each in English and Urdu.
#include <string_view>

namespace vorlan::ai {

struct Said {
  std::string_view en;
  std::string_view ur;
  std::string_view in(bool urdu) const { return urdu ? ur : en; }
};

namespace said {
inline constexpr Said kAddKey{"Add your Google AI key to write with AI.",
                              "اے آئی سے لکھنے کے لیے اپنی گوگل اے آئی کی کلید شامل کریں۔"};
inline constexpr Said kStillWriting{"Gemini is still on the last request.",
                                    "Gemini ابھی پچھلی درخواست پر کام کر رہا ہے۔"};
inline constexpr Said kOneParagraph{"Select within one paragraph, or put the caret in it.",
                                    "ایک ہی پیراگراف کے اندر منتخب کریں، یا کرسر اس میں رکھیں۔"};
inline constexpr Said kNoWords{"Select some text, or put the caret in a line with words.",
                               "کچھ متن منتخب کریں، یا کرسر الفاظ والی سطر میں رکھیں۔"};
inline constexpr Said kTextChanged{
    "The text changed while Gemini wrote, so nothing was replaced.",
    "Gemini کے لکھنے کے دوران متن بدل گیا، اس لیے کچھ نہیں بدلا گیا۔"};
inline constexpr Said kNotAKey{"That doesn’t look like a Google AI key.",
                               "یہ گوگل اے آئی کی کلید نہیں لگتی۔"};
inline constexpr Said kNotKept{"The key couldn’t be kept", "کلید محفوظ نہ ہو سکی"};
inline constexpr Said kAbout{
    "Turn Roman Urdu into Urdu, and improve, shorten, correct, translate or continue your "
    "writing with Google’s Gemini, on your own key (free from Google AI Studio). Only the words "
    "you ask about are sent to Google, when you ask; the key stays in your computer’s keychain.",
    "رومن اردو کو اردو میں بدلیں، اور اپنی تحریر کو گوگل کے Gemini سے بہتر، مختصر، درست، "
    "ترجمہ یا آگے بڑھائیں، اپنی کلید پر (گوگل AI اسٹوڈیو سے مفت)۔ گوگل کو صرف وہی الفاظ جاتے "
    "ہیں جن کے بارے میں آپ پوچھیں، جب آپ پوچھیں؛ کلید آپ کے کمپیوٹر کی کی چین میں رہتی ہے۔"};
inline constexpr Said kGoogleAi{"Google AI", "گوگل اے آئی"};
}  // namespace said

// Where keys for the service are made.
inline constexpr std::string_view kKeyPage = "https://aistudio.google.com/app/apikey";

}  // namespace vorlan::ai
