#pragma once

// Dates as spreadsheets and brokers export them, read into day numbers so that their spacing
// gives the frequency of a history. Accepted forms (a time after a space or 'T' is ignored):
//   yyyy-mm-dd (also with '/' or '.'): year first, then month and day;
//   dd.mm.yyyy: day first, as written in Russia and most of Europe;
//   a/b/yyyy (also with '-'): month first in the US, day first elsewhere. A column decides
//     for itself: a first part above 12 makes it day first, a second part above 12 month
//     first; when no part tells, the order that makes the dates run in sequence wins, and
//     month first when both do.
// Two-digit years and month names are not read.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kelvora {

enum class DateForm : std::uint8_t { YearMonthDay, DayMonthYear, MonthDayYear };

// Expects: a field as written. Returns: the day number (days since 1970-01-01) of the text in
// `form`, or nothing when it is not a valid calendar date in that form.
std::optional<std::int64_t> ReadDate(std::string_view text, DateForm form);

// True when the text reads as a date in some form (the test for a date column).
bool LooksLikeDate(std::string_view text);

// True when the date is followed by a time of day (anything after a space or 'T').
bool HasTimeOfDay(std::string_view text);

// Expects: the texts of one date column in file order. Returns: the form that reads every
// one of them, chosen as described above, or nothing when no form does.
std::optional<DateForm> DetectDateForm(const std::vector<std::string_view>& texts);

// The same texts read in that form: their day numbers in file order, or nothing when no form
// reads every one of them.
std::optional<std::vector<std::int64_t>> ReadDateColumn(const std::vector<std::string_view>& texts);

}  // namespace kelvora
