#include "base/date_time.h"

#include <cmath>
#include <cstdint>

namespace zered {
namespace {

constexpr int64_t kMsPerDay = 86400000;
// Day number of 30 December 1899 when 1 January 0001 is day 1.
constexpr int64_t kDateDelta = 693594;
// Day numbers (1 January 0001 = 1) of 1 January 0001 and 31 December 9999.
constexpr int64_t kFirstDay = 1;
constexpr int64_t kLastDay = 3652059;

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days of a common year before the first of each month, and of the whole year.
constexpr int kDaysBefore[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

int DaysBefore(int year, int month) {
  return kDaysBefore[month - 1] + (month > 2 && IsLeapYear(year) ? 1 : 0);
}

// Days since 1 January 0001 (that day being 1).
int64_t DayNumber(int year, int month, int day) {
  const int64_t y = year - 1;
  return day + DaysBefore(year, month) + y * 365 + y / 4 - y / 100 + y / 400;
}

// Milliseconds of the value, rounded; false when the value is not a representable moment.
bool ToMilliseconds(TDateTime value, int64_t& ms) {
  if (!std::isfinite(value)) return false;
  const double scaled = std::round(value * static_cast<double>(kMsPerDay));
  // Far outside the calendar, the value has no date; the bound keeps the cast defined.
  if (std::fabs(scaled) > 1e18) return false;
  ms = static_cast<int64_t>(scaled);
  return true;
}

}  // namespace

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
  if (!IsValidDate(year, month, day)) return false;
  value = static_cast<double>(DayNumber(year, month, day) - kDateDelta);
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& value) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      millisecond < 0 || millisecond > 999)
    return false;
  const int64_t ms = ((hour * 60 + minute) * 60 + second) * int64_t{1000} + millisecond;
  value = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
  return true;
}

TDateTime CombineDateTime(TDateTime date, TDateTime time) {
  return date < 0 ? date - time : date + time;
}

DateParts DecodeDate(TDateTime value) {
  int64_t day_number = 0;
  // A whole day, as every stored date is, needs no rounding to milliseconds.
  if (value >= kFirstDay - kDateDelta && value <= kLastDay - kDateDelta &&
      value == static_cast<double>(static_cast<int64_t>(value))) {
    day_number = static_cast<int64_t>(value) + kDateDelta;
  } else {
    int64_t ms = 0;
    if (!ToMilliseconds(value, ms)) return {};
    day_number = ms / kMsPerDay + kDateDelta;
    if (day_number < kFirstDay || day_number > kLastDay) return {};
  }
  // Civil date from a day count, in years that begin on 1 March so that the leap day comes
  // last: 400-year eras of 146097 days, then the year of the era, the day of that year and
  // its month. Day 0 is 1 March of year 0, 306 days before 1 January 0001.
  const auto z = static_cast<uint32_t>(day_number - 1 + 306);
  const uint32_t era = z / 146097;
  const uint32_t day_of_era = z - era * 146097;
  const uint32_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const uint32_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const uint32_t month_from_march = (5 * day_of_year + 2) / 153;
  DateParts parts;
  parts.day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
  parts.month =
      static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
  parts.year = static_cast<int>(year_of_era + era * 400) + (parts.month <= 2 ? 1 : 0);
  return parts;
}

TimeParts DecodeTime(TDateTime value) {
  int64_t ms = 0;
  if (!ToMilliseconds(value, ms)) return {};
  // Before day 0 the fraction counts backwards from the whole day, so its magnitude is the
  // time of day.
  int64_t of_day = ms % kMsPerDay;
  if (of_day < 0) of_day = -of_day;
  TimeParts parts;
  parts.millisecond = static_cast<int>(of_day % 1000);
  of_day /= 1000;
  parts.second = static_cast<int>(of_day % 60);
  of_day /= 60;
  parts.minute = static_cast<int>(of_day % 60);
  parts.hour = static_cast<int>(of_day / 60);
  return parts;
}

}  // namespace zered
