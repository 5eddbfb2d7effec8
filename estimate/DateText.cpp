/*
 * Reads date texts into day numbers since 1970 through std::chrono. SplitDate cuts a field into
 * three digit runs joined by one repeated separator. FormFits admits a form by where the
 * four-digit part sits, and ReadDate then checks the calendar date. For a whole column, ReadColumn
 * tries year first, then reads it both month first and day first and picks one. DetectDateForm
 * returns its form and ReadDateColumn its day numbers.
 */
#include "estimate/DateText.h"

#include <array>
#include <chrono>
#include <utility>

namespace kelvora {

namespace {

// Three numeric parts split at one separator, the way the text wrote them.
struct DateParts {
  std::array<int, 3> value{};
  // Digit counts of each part, which FormFits uses to find the four-digit year.
  std::array<int, 3> digits{};
  char separator = 0;
};

// Leading spaces are skipped and the text is cut at the first space or 'T', so a trailing time
// never reaches the digit reader.
std::string_view WithoutTime(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  text.remove_prefix(first);
  const std::size_t end = text.find_first_of(" T");
  return end == std::string_view::npos ? text : text.substr(0, end);
}

std::optional<DateParts> SplitDate(std::string_view text) {
  text = WithoutTime(text);
  DateParts parts;
  std::size_t at = 0;
  for (int part = 0; part < 3; ++part) {
    if (part > 0) {
      if (at >= text.size()) return std::nullopt;
      const char separator = text[at++];
      // The first separator must be '-', '/' or '.', and the second must repeat it, so a text
      // mixing '-' and '/' is rejected.
      if (part == 1) {
        if (separator != '-' && separator != '/' && separator != '.') return std::nullopt;
        parts.separator = separator;
      } else if (separator != parts.separator) {
        return std::nullopt;
      }
    }
    int value = 0;
    int digits = 0;
    // At most five digits a part. A sixth digit stays unread and then fails either as a separator
    // or as trailing text.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 5) {
      value = value * 10 + (text[at++] - '0');
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    parts.value[part] = value;
    parts.digits[part] = digits;
  }
  if (at != text.size()) return std::nullopt;
  return parts;
}

// Which forms the written separator and the position of the four-digit year allow.
bool FormFits(const DateParts& parts, DateForm form) {
  // Year first needs four digits followed by two parts of at most two digits; year last needs the
  // reverse. The two exclude each other for any one text.
  const bool yearFirst = parts.digits[0] == 4 && parts.digits[1] <= 2 && parts.digits[2] <= 2;
  const bool yearLast = parts.digits[2] == 4 && parts.digits[0] <= 2 && parts.digits[1] <= 2;
  switch (form) {
    case DateForm::YearMonthDay:
      return yearFirst;
    case DateForm::DayMonthYear:
      return yearLast;
    case DateForm::MonthDayYear:
      // Month first refuses '.', so a text of the form a.b.yyyy can only be read day first.
      return yearLast && parts.separator != '.';
  }
  return false;
}

std::optional<std::int64_t> DayNumber(int year, int month, int day) {
  using namespace std::chrono;
  const year_month_day date{std::chrono::year{year},
                            std::chrono::month{static_cast<unsigned>(month)},
                            std::chrono::day{static_cast<unsigned>(day)}};
  // ok() rejects month 0, a month above 12, and a day past the month's end, including 29 February
  // outside leap years. A part above 12 in the month's place therefore rules a form out.
  if (!date.ok()) return std::nullopt;
  return sys_days{date}.time_since_epoch().count();
}

// Dates that run strictly one way, up or down, as a history does.
bool RunInSequence(const std::vector<std::int64_t>& days) {
  // Zero or one date counts as in sequence. Two equal neighbouring dates count as neither rising
  // nor falling.
  bool rising = true;
  bool falling = true;
  for (std::size_t k = 1; k < days.size(); ++k) {
    rising = rising && days[k] > days[k - 1];
    falling = falling && days[k] < days[k - 1];
  }
  return rising || falling;
}

std::optional<std::vector<std::int64_t>> ReadAll(const std::vector<std::string_view>& texts,
                                                 DateForm form) {
  std::vector<std::int64_t> days;
  days.reserve(texts.size());
  for (const std::string_view text : texts) {
    const std::optional<std::int64_t> day = ReadDate(text, form);
    // One unreadable text rejects the form for the whole column.
    if (!day) return std::nullopt;
    days.push_back(*day);
  }
  return days;
}

struct DateColumn {
  DateForm form;
  std::vector<std::int64_t> days;
};

// The form chosen for a column, with the day numbers it gives.
std::optional<DateColumn> ReadColumn(const std::vector<std::string_view>& texts) {
  // Year first is taken as soon as it reads every text.
  if (auto days = ReadAll(texts, DateForm::YearMonthDay))
    return DateColumn{DateForm::YearMonthDay, std::move(*days)};
  auto monthFirst = ReadAll(texts, DateForm::MonthDayYear);
  auto dayFirst = ReadAll(texts, DateForm::DayMonthYear);
  // Both orders read every text only when no day or month part exceeds 12. Day first wins only
  // when it alone runs in sequence; month first wins when both run in sequence or neither does.
  if (monthFirst && dayFirst) {
    // No part above 12 anywhere: let the sequence decide.
    if (!RunInSequence(*monthFirst) && RunInSequence(*dayFirst))
      return DateColumn{DateForm::DayMonthYear, std::move(*dayFirst)};
    return DateColumn{DateForm::MonthDayYear, std::move(*monthFirst)};
  }
  if (monthFirst) return DateColumn{DateForm::MonthDayYear, std::move(*monthFirst)};
  if (dayFirst) return DateColumn{DateForm::DayMonthYear, std::move(*dayFirst)};
  return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> ReadDate(std::string_view text, DateForm form) {
  const std::optional<DateParts> parts = SplitDate(text);
  if (!parts || !FormFits(*parts, form)) return std::nullopt;
  // The parts are reordered into year, month and day by form: parts a.b.c read day first give year
  // c, month b, day a.
  const auto& v = parts->value;
  switch (form) {
    case DateForm::YearMonthDay:
      return DayNumber(v[0], v[1], v[2]);
    case DateForm::DayMonthYear:
      return DayNumber(v[2], v[1], v[0]);
    case DateForm::MonthDayYear:
      return DayNumber(v[2], v[0], v[1]);
  }
  return std::nullopt;
}

// A single cell passes if any of the three forms reads it; ReadColumn makes the column-wide
// choice.
bool LooksLikeDate(std::string_view text) {
  for (const DateForm form :
       {DateForm::YearMonthDay, DateForm::DayMonthYear, DateForm::MonthDayYear}) {
    if (ReadDate(text, form)) return true;
  }
  return false;
}

bool HasTimeOfDay(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  text.remove_prefix(first);
  const std::size_t end = text.find_first_of(" T");
  // Only non-space text after the cut counts as a time, so trailing spaces after a date do not.
  return end != std::string_view::npos &&
         text.find_first_not_of(' ', end + 1) != std::string_view::npos;
}

std::optional<DateForm> DetectDateForm(const std::vector<std::string_view>& texts) {
  // DetectDateForm and ReadDateColumn each read the column afresh, so calling both reads every
  // text twice.
  std::optional<DateColumn> column = ReadColumn(texts);
  if (!column) return std::nullopt;
  return column->form;
}

std::optional<std::vector<std::int64_t>> ReadDateColumn(
    const std::vector<std::string_view>& texts) {
  std::optional<DateColumn> column = ReadColumn(texts);
  if (!column) return std::nullopt;
  return std::move(column->days);
}

}  // namespace kelvora
