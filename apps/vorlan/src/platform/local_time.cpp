/*
 * Converts Unix seconds with localtime_r, falling back to UTC when the C library cannot represent
 * the moment.
 */
#include "platform/local_time.hpp"

#include <time.h>

namespace vorlan::platform {
namespace {

// Rounds towards minus infinity, where "/" rounds towards zero: -1 / 86400 is 0, but the day is
// -1.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

LocalTime local_time(std::int64_t unix_seconds) {
  // localtime_r need not look at TZ again; tzset makes it.
  ::tzset();
  const time_t at = static_cast<time_t>(unix_seconds);
  struct tm parts {};
  if (!::localtime_r(&at, &parts)) {
    const std::int64_t day = floor_div(unix_seconds, 86400);
    return {day, static_cast<std::uint8_t>((unix_seconds - day * 86400) / 3600), 0};
  }
  const std::int64_t offset = parts.tm_gmtoff;
  return {floor_div(unix_seconds + offset, 86400), static_cast<std::uint8_t>(parts.tm_hour),
          offset};
}

}  // namespace vorlan::platform
