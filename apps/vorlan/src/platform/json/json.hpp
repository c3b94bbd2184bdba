#pragma once
// The application's JSON: a value type that keeps objects in document order, a small reader for
// the answers of the web services and the quoting of string values for their requests. No state,
// no I/O.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorlan::json {

struct Member;

struct Json {
  struct Null {
    friend bool operator==(Null, Null) = default;
  };
  using Bool = bool;
  using Number = double;
  using String = std::string;  // UTF-8
  using Array = std::vector<Json>;
  // Not a map: members stay in document order, duplicate names included; lookup is linear.
  using Object = std::vector<Member>;

  std::variant<Null, Bool, Number, String, Array, Object> value;

  // The value of the first member named `name` byte for byte; null when there is none or this is
  // not an object. The pointer lives as long as this value is unchanged.
  const Json* get(std::string_view name) const;

  bool is_null() const { return std::holds_alternative<Null>(value); }
  const Bool* as_bool() const { return std::get_if<Bool>(&value); }
  const Number* as_number() const { return std::get_if<Number>(&value); }
  const String* as_string() const { return std::get_if<String>(&value); }
  const Array* as_array() const { return std::get_if<Array>(&value); }
  const Object* as_object() const { return std::get_if<Object>(&value); }

  // Structural: same kind and equal contents; numbers compare as doubles (a NaN equals nothing)
  // and objects member by member in order.
  friend bool operator==(const Json&, const Json&);
};

struct Member {
  std::string name;
  Json value;
  friend bool operator==(const Member&, const Member&) = default;
};

// Reads JSON from one byte string expected to hold UTF-8. Every failure is only the absence of a
// value: no position, no message. Arrays and objects nest at most 64 deep, which bounds the
// recursion of the reader.
struct Parser {
  static constexpr std::size_t kMaxDepth = 64;

  std::string_view bytes;
  std::size_t pos = 0;    // index of the next unread byte
  std::size_t depth = 0;  // arrays and objects currently open

  // One value from `pos`, leading white space skipped; `pos` ends just after it and whatever
  // follows is left unread.
  std::optional<Json> value();
  // One string literal; `pos` must be at its opening quote.
  std::optional<std::string> string();
  // The four characters of a "\u" escape; `pos` advances by four even when they are rejected.
  std::optional<std::uint32_t> hex4();
  // The keyword at `pos` ("true", "false", "null") giving `result`; the next byte is not checked.
  std::optional<Json> word(std::string_view keyword, Json result);
  // Steps over tab, line feed, form feed, carriage return and space.
  void skip_blanks();

 private:
  std::optional<Json> number();
  std::optional<Json> array();
  std::optional<Json> object();
};

// The whole text as one value with nothing but white space after it.
std::optional<Json> parse(std::string_view text);

// The text as a JSON string literal, quotes included. Ill-formed UTF-8 is written as U+FFFD so
// that the literal is always valid JSON.
std::string quote(std::string_view text);

}  // namespace vorlan::json
