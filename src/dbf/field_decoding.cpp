/*
 * Turns the bytes of one field in a record image into a TFieldValue. DecodeFieldValue first cuts
 * the bytes to the field's size. IsBinaryStorage then decides, from the native type and table
 * level, whether they hold a binary encoding, decoded by the native type letter, or text, decoded
 * by the requested field type. Date-and-time results are day counts with the time of day as a
 * fraction. A blank, all-zero or too short value stays empty, while a timestamp before the first
 * day throws EConvertError.
 */
#include "dbf/field_decoding.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "base/conversions.h"
#include "base/date_time.h"
#include "base/exceptions.h"
#include "base/format.h"

namespace zered {

namespace {

constexpr int64_t kMillisecondsPerDay = 86400000;
// Days from 1 January 0001 (day 1) to 30 December 1899 (day 0 of the date-and-time value).
constexpr int64_t kDelphiDateOffset = 693594;
// Julian day number of the day before 1 January 0001.
constexpr int64_t kJulianDayOffset = 1721425;

// Bytes go through unsigned char so that those at or above 0x80 are not sign-extended.
uint32_t LoadLittle32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

uint32_t LoadBig32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return uint32_t{b[3]} | uint32_t{b[2]} << 8 | uint32_t{b[1]} << 16 | uint32_t{b[0]} << 24;
}

uint64_t LoadLittle64(const char* p) {
  return uint64_t{LoadLittle32(p)} | uint64_t{LoadLittle32(p + 4)} << 32;
}

uint64_t LoadBig64(const char* p) { return uint64_t{LoadBig32(p)} << 32 | LoadBig32(p + 4); }

bool AllZero(std::string_view bytes) {
  for (char c : bytes) {
    if (c != 0) return false;
  }
  return true;
}

// Whole days and a time of day (in milliseconds) as a date-and-time value; before day 0 the
// time is subtracted, so -1.25 is 29 December 1899, 06:00.
double DaysAndMilliseconds(int64_t whole_days, int64_t milliseconds) {
  const double fraction = static_cast<double>(milliseconds) / kMillisecondsPerDay;
  const auto whole = static_cast<double>(whole_days);
  return whole_days < 0 ? whole - fraction : whole + fraction;
}

[[noreturn]] void InvalidTimestamp(int64_t date, int64_t time) {
  throw EConvertError(Format("'%lld.%lld' is not a valid timestamp", static_cast<long long>(date),
                             static_cast<long long>(time)));
}

TFieldValue DecodeBinary(const TFieldCoding& coding, std::string_view bytes) {
  TFieldValue value;
  const char* p = bytes.data();
  switch (coding.native_type) {
    // At level 25 an 'I' field is a plain little-endian int32. Other levels, and '+' everywhere,
    // store it big-endian with the sign bit flipped: 80 00 00 01 gives 1, 7F FF FF FF gives -1,
    // and four zero bytes mean no value.
    case 'I':
    case '+':
      if (bytes.size() < 4) return value;
      if (coding.native_type == 'I' && coding.table_level == 25) {
        value.integer = static_cast<int32_t>(LoadLittle32(p));
      } else {
        if (AllZero(bytes.substr(0, 4))) return value;
        value.integer = static_cast<int32_t>(LoadBig32(p) ^ 0x80000000u);
      }
      break;
    case 'B':
      if (bytes.size() < 8) return value;
      value.number = std::bit_cast<double>(LoadLittle64(p));
      break;
    // A 64-bit count of ten-thousandths: 12345 gives 1.2345, and the raw integer is kept as well.
    case 'Y':
      if (bytes.size() < 8) return value;
      value.integer = static_cast<int64_t>(LoadLittle64(p));
      value.number = static_cast<double>(value.integer) / 10000;
      break;
    case 'O': {
      if (bytes.size() < 8 || AllZero(bytes.substr(0, 8))) return value;
      uint64_t bits = LoadBig64(p);
      // Positive numbers are stored with the sign bit set, negative ones with all bits
      // inverted, so that the bytes sort like the numbers.
      bits = static_cast<int64_t>(bits) > 0 ? ~bits : bits ^ (uint64_t{1} << 63);
      // Example: 1.0 (bits 3FF0...) is stored as BFF0...; loaded as a negative int64, it takes the
      // second branch, which clears bit 63 again.
      value.number = std::bit_cast<double>(bits);
      break;
    }
    case '@': {
      // Either 4-byte half being all zero means no value.
      if (bytes.size() < 8 || AllZero(bytes.substr(0, 4)) || AllZero(bytes.substr(4, 4))) {
        return value;
      }
      const double x = std::bit_cast<double>(LoadBig64(p));
      // dtDateTime keeps the stored double as it is; any other handling reads it as milliseconds.
      if (coding.date_time_handling == dtDateTime) {
        value.number = x;
        break;
      }
      // Milliseconds since 1 January 0001 minus one day. Clamped so that the conversion to
      // an integer is defined for any stored bits; NaN counts as 0.
      int64_t m = 0;
      if (x >= 9.2e18) {
        m = INT64_C(9200000000000000000);
      } else if (x <= -9.2e18) {
        m = -INT64_C(9200000000000000000);
      } else if (!std::isnan(x)) {
        m = static_cast<int64_t>(std::llround(x));
      }
      // Example: m = 693595 * 86400000 + 43200000 gives 693595 days and 43200000 ms, so the result
      // is 1 + 0.5 = 1.5.
      const int64_t days = m / kMillisecondsPerDay;
      const int64_t milliseconds = m % kMillisecondsPerDay;
      // A day count of 0 or less, which includes any negative m, cannot be placed and throws.
      if (days <= 0) InvalidTimestamp(days, milliseconds);
      value.number = DaysAndMilliseconds(days - kDelphiDateOffset, milliseconds);
      break;
    }
    case 'T': {
      if (bytes.size() < 8 || AllZero(bytes.substr(0, 8))) return value;
      // A Julian day number and the milliseconds of the day, both little-endian int32: day 2415020
      // with 43200000 ms gives 2415020 - 1721425 - 693594 = 1, so 1.5 in all.
      const int64_t day = static_cast<int32_t>(LoadLittle32(p));
      const int64_t milliseconds = static_cast<int32_t>(LoadLittle32(p + 4));
      if (day <= kJulianDayOffset || milliseconds < 0) {
        InvalidTimestamp(day - kJulianDayOffset, milliseconds);
      }
      value.number = DaysAndMilliseconds(day - kJulianDayOffset - kDelphiDateOffset, milliseconds);
      break;
    }
    case 'M':
      // A 4-byte memo field holds the block number, and block 0 means no memo.
      if (bytes.size() < 4) return value;
      value.integer = LoadLittle32(p);
      if (value.integer == 0) return value;
      break;
    // A native type without a binary decoding gives an empty value.
    default:
      return value;
  }
  value.empty = false;
  return value;
}

// A part of a stored date: `text` (at most its first characters) read as an integer, 1
// when it is not one.
int DatePart(std::string_view text) {
  // Blank or non-numeric parts become 1, so the date can still be encoded.
  int32_t part = 0;
  return TryStrToInt(text, part) ? part : 1;
}

bool AllDigits(const char* p, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
  }
  return true;
}

int Digits(const char* p, size_t size) {
  int value = 0;
  for (size_t i = 0; i < size; ++i) value = value * 10 + (p[i] - '0');
  return value;
}

double DecodeDate(std::string_view t) {
  int year;
  int month;
  int day;
  // Eight digits take a fast path with no padding copy and no integer parsing.
  if (t.size() == 8 && AllDigits(t.data(), 8)) {
    // A stored date as written: the parts read as the integer conversion would read them.
    year = Digits(t.data(), 4);
    month = Digits(t.data() + 4, 2);
    day = Digits(t.data() + 6, 2);
  } else {
    // Positions beyond the end of the field count as blanks.
    char digits[8];
    // Example: a 6-byte field keeps its six bytes, and its day part becomes two blanks for
    // DatePart to read.
    std::memset(digits, ' ', sizeof digits);
    std::memcpy(digits, t.data(), std::min(t.size(), sizeof digits));
    const std::string_view all(digits, sizeof digits);
    year = DatePart(all.substr(0, 4));
    month = DatePart(all.substr(4, 2));
    day = DatePart(all.substr(6, 2));
  }
  double date = 0;
  // An impossible date, such as one with month 13, gives 0 instead of an error.
  if (!TryEncodeDate(year, month, day, date)) return 0;
  return date;
}

double DecodeFloat(std::string_view t, char decimal_separator) {
  double number = 0;
  const size_t point = t.find('.');
  // When the separator is '.' or the text has no '.', the text is parsed as it stands.
  if (decimal_separator == '.' || point == std::string_view::npos) {
    return TryStrToFloat(t, decimal_separator, number) ? number : 0;
  }
  // The stored "." becomes the system's separator on a copy: the record stays untouched.
  char buffer[64];
  std::string long_copy;
  char* copy = buffer;
  // Texts of up to 64 bytes are copied to the stack, longer ones to a heap string.
  if (t.size() > sizeof buffer) {
    long_copy.assign(t);
    copy = long_copy.data();
  } else {
    std::memcpy(buffer, t.data(), t.size());
  }
  // Only the first '.' is replaced.
  copy[point] = decimal_separator;
  return TryStrToFloat(std::string_view(copy, t.size()), decimal_separator, number) ? number : 0;
}

// Eight blanks at a time first: text fields are mostly padding.
constexpr uint64_t kEightBlanks = 0x2020202020202020u;

// memcpy allows an unaligned load; since all eight bytes of kEightBlanks are equal, byte order
// does not matter.
uint64_t Load64(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

std::string_view TrimTrailingBlanks(std::string_view t) {
  while (t.size() >= 8 && Load64(t.data() + t.size() - 8) == kEightBlanks) t.remove_suffix(8);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

std::string_view TrimLeadingBlanks(std::string_view t) {
  while (t.size() >= 8 && Load64(t.data()) == kEightBlanks) t.remove_prefix(8);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  return t;
}

TFieldValue DecodeText(std::string_view t, TFieldType wanted, char decimal_separator) {
  TFieldValue value;
  t = TrimTrailingBlanks(t);
  // Strings keep their leading blanks; every other wanted type ignores them.
  if (wanted != ftString) t = TrimLeadingBlanks(t);
  // An all-blank field is an empty value.
  if (t.empty()) return value;
  switch (wanted) {
    case ftString:
      // A string ends at its first NUL.
      value.text = t.substr(0, t.find('\0'));
      break;
    case ftSmallint:
    case ftInteger: {
      int32_t integer = 0;
      // Text that TryStrToInt rejects still yields a non-empty value, with integer not set here.
      if (TryStrToInt(t, integer)) {
        // A smallint keeps the low 16 bits, so 40000 becomes -25536.
        value.integer = wanted == ftSmallint ? static_cast<int16_t>(integer) : integer;
      }
      break;
    }
    case ftLargeint: {
      int64_t integer = 0;
      if (TryStrToInt64(t, integer)) value.integer = integer;
      break;
    }
    case ftFloat:
      value.number = DecodeFloat(t, decimal_separator);
      break;
    case ftBoolean:
      // Only a first character of T or t is true; any other character is false.
      value.boolean = t.front() == 'T' || t.front() == 't';
      break;
    case ftDate:
      value.number = DecodeDate(t);
      break;
    // Other wanted types have no text decoding and stay empty.
    default:
      return value;
  }
  value.empty = false;
  return value;
}

}  // namespace

bool IsBinaryStorage(const TFieldCoding& coding) {
  switch (coding.native_type) {
    case 'I':
    case '+':
    case 'Y':
    case 'O':
    case '@':
    case 'T':
      return true;
    // 'B' is a binary double only at level 25; at other levels it is decoded as text.
    case 'B':
      return coding.table_level == 25;
    // 'M' is a binary block number only when it is 4 bytes wide; otherwise it is decoded as text.
    case 'M':
      return coding.size == 4;
    default:
      return false;
  }
}

TFieldValue DecodeFieldValue(const TFieldCoding& coding, std::string_view bytes, TFieldType wanted,
                             char decimal_separator) {
  // Bytes past the field's size are cut off; a negative size leaves them all.
  if (static_cast<int>(bytes.size()) > coding.size && coding.size >= 0) {
    bytes = bytes.substr(0, static_cast<size_t>(coding.size));
  }
  if (IsBinaryStorage(coding)) return DecodeBinary(coding, bytes);
  return DecodeText(bytes, wanted, decimal_separator);
}

}  // namespace zered
