/*
 * Reads and writes the limit lines of the text format. ReadLimitLine picks the splitter by the
 * first word: a group line splits at ';' when one stands outside quotes, and otherwise at blanks
 * with quoted fields kept whole. ReadBounds and ReadGroup check each field and keep limits as
 * texts, with '-' made empty. They note line numbers in ProblemLimitLines, which catches a second
 * min or max line and a repeated group name. WriteLimitLines writes empty limits back as '-' and
 * quotes names that would not read back as one field.
 */
#include "problem/ProblemLimitText.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "platform/NumberText.h"
#include "problem/Blanks.h"
#include "problem/ProblemTextFile.h"
#include "problem/QuotedText.h"

namespace kelvora {
namespace {

constexpr std::string_view kMin = "min";
constexpr std::string_view kMax = "max";
constexpr std::string_view kGroup = "group";
constexpr std::string_view kNone = "-";

// Stops at a ';' as well as at a blank, so "min;0.1;0.2" gives "min", just as "min 0.1 0.2" does.
std::string_view FirstWord(std::string_view text) {
  text = Trimmed(text);
  std::size_t end = 0;
  while (end < text.size() && !IsBlankChar(text[end]) && text[end] != ';') ++end;
  return text.substr(0, end);
}

[[noreturn]] void Fail(const TProblemLine& line, std::size_t field, const std::string& what) {
  throw EProblemFileError("строка " + std::to_string(line.number) + ", поле " +
                          std::to_string(field) + ": " + what);
}

// Fields of a group line split at blanks, a field in double quotes kept whole ("" a quote).
std::optional<std::vector<std::string>> SplitQuoted(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  for (;;) {
    while (at < line.size() && IsBlankChar(line[at])) ++at;
    if (at == line.size()) return fields;
    std::string field;
    if (line[at] != '"') {
      while (at < line.size() && !IsBlankChar(line[at])) field += line[at++];
      fields.push_back(std::move(field));
      continue;
    }
    ++at;
    for (;;) {
      if (at == line.size()) return std::nullopt;  // the quote never closes
      if (line[at] == '"') {
        // A doubled quote inside a quoted field is one quote: the field "a ""b""" reads as a "b".
        if (at + 1 < line.size() && line[at + 1] == '"') {
          field += '"';
          at += 2;
          continue;
        }
        ++at;
        break;
      }
      field += line[at++];
    }
    // A closing quote must be followed by a blank or the line's end. Thus "ab"c returns nothing,
    // just as an unclosed quote does.
    if (at < line.size() && !IsBlankChar(line[at])) return std::nullopt;
    fields.push_back(std::move(field));
  }
}

// Every quote flips the state, so a doubled quote inside a name flips it twice and leaves it as it
// was.
bool SemicolonOutsideQuotes(std::string_view line) {
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) return true;
  }
  return false;
}

// Either '.' or ',' passes as the decimal mark, since the text is stored as written, not converted
// here.
bool IsLimit(const std::string& text) {
  return text == kNone || text.empty() ||
         ReadWrittenNumber(text, '.').status == TFloatText::Number ||
         ReadWrittenNumber(text, ',').status == TFloatText::Number;
}

// `-` is kept as no limit: an empty text.
std::string LimitText(const TProblemLine& line, std::size_t field, const std::string& text,
                      const std::string& what) {
  if (!IsLimit(text)) {
    Fail(line, field, "ожидалось число или «-» (" + what + "), найдено " + QuotedText(text));
  }
  return text == kNone ? std::string() : text;  // empty between ';' is none too
}

void ReadBounds(const TProblemLine& line, const std::vector<std::string>& fields, int count,
                bool lower, ProblemLimits& limits, ProblemLimitLines& lines) {
  std::vector<std::string>& target = lower ? limits.lower : limits.upper;
  std::int64_t& where = lower ? lines.lower : lines.upper;
  const std::string keyword(lower ? kMin : kMax);
  // A nonzero line number means this keyword was already read; the message names that earlier
  // line.
  if (where != 0) {
    Fail(line, 1, "строка «" + keyword + "» уже была на строке " + std::to_string(where));
  }
  const auto n = static_cast<std::size_t>(count);
  // The keyword is field 1, so N securities need N+1 fields. With count 3, "min 0 0" fails at
  // field 3, having found 2.
  if (fields.size() != n + 1) {
    Fail(line, std::min(fields.size(), n + 1),
         "после «" + keyword + "» ожидалось полей: " + std::to_string(n) +
             ", найдено: " + std::to_string(fields.size() - 1));
  }
  const std::string what = lower ? "наименьшая доля бумаги " : "наибольшая доля бумаги ";
  target.clear();
  for (std::size_t k = 1; k <= n; ++k) {
    // fields[k] is the field numbered k+1, the keyword being field 1.
    target.push_back(LimitText(line, k + 1, fields[k], what + std::to_string(k)));
  }
  where = line.number;
}

std::optional<int> Member(const std::string& text, int count) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number. "2x" fails the end check; " 2" and "+2" fail from_chars; 0
  // or anything above count fails the range.
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > count) {
    return std::nullopt;
  }
  return value;
}

void ReadGroup(const TProblemLine& line, const std::vector<std::string>& fields, int count,
               ProblemLimits& limits, ProblemLimitLines& lines) {
  // Keyword, name, two limits and at least one member make 5 fields. Fewer is reported at the
  // first missing field.
  if (fields.size() < 5) {
    Fail(line, fields.size() + 1,
         "ожидалось: group ИМЯ НИЖНИЙ ВЕРХНИЙ и номера бумаг группы, найдено полей: " +
             std::to_string(fields.size()));
  }
  ProblemGroup group;
  group.name = fields[1];
  if (IsBlank(group.name)) Fail(line, 2, "у группы нет имени");
  // lines.groups runs in step with limits.groups, so the index of a clashing name gives the line
  // it was first set on.
  for (std::size_t g = 0; g < limits.groups.size(); ++g) {
    if (limits.groups[g].name == group.name) {
      Fail(line, 2,
           "группа " + QuotedText(group.name) + " уже задана на строке " +
               std::to_string(lines.groups[g]));
    }
  }
  const std::string named = "группы " + QuotedText(group.name);
  group.lower = LimitText(line, 3, fields[2], "нижний предел " + named);
  group.upper = LimitText(line, 4, fields[3], "верхний предел " + named);
  // Members start at index 4, the fifth field, and keep their written order.
  for (std::size_t k = 4; k < fields.size(); ++k) {
    const std::optional<int> member = Member(fields[k], count);
    if (!member) {
      Fail(line, k + 1,
           "ожидался номер бумаги от 1 до " + std::to_string(count) + ", найдено " +
               QuotedText(fields[k]));
    }
    if (std::find(group.members.begin(), group.members.end(), *member) != group.members.end()) {
      Fail(line, k + 1, "бумага " + std::to_string(*member) + " уже есть в группе");
    }
    group.members.push_back(*member);
  }
  limits.groups.push_back(std::move(group));
  lines.groups.push_back(line.number);
}

bool NeedsQuotes(const std::string& name) {
  // An empty name needs quotes to stay a field, and blanks, ';' and quotes would split it. A name
  // starting with '#' is quoted as well.
  return name.empty() || name.find_first_of(" \t;\"") != std::string::npos || name.starts_with('#');
}

std::string QuotedName(const std::string& name) {
  if (!NeedsQuotes(name)) return name;
  std::string quoted = "\"";
  for (const char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string Written(const std::string& limit) {
  // An empty limit is written as '-', so no field vanishes and a min line for N securities reads
  // back with N fields.
  return limit.empty() ? std::string(kNone) : limit;
}

}  // namespace

bool IsLimitLine(std::string_view text) {
  const std::string_view word = FirstWord(text);
  return word == kMin || word == kMax || word == kGroup;
}

void ReadLimitLine(const TProblemLine& line, int count, ProblemLimits& limits,
                   ProblemLimitLines& lines) {
  const std::string_view word = FirstWord(line.text);
  // Only group lines may hold quoted names, so only they look at quotes before choosing how to
  // split.
  if (word == kGroup) {
    std::optional<std::vector<std::string>> fields;
    if (SemicolonOutsideQuotes(line.text)) {
      fields = SplitFields(line.text);
    } else {
      fields = SplitQuoted(line.text);
    }
    if (!fields) Fail(line, 2, "кавычка в имени группы не закрыта");
    ReadGroup(line, *fields, count, limits, lines);
    return;
  }
  // Under the IsLimitLine precondition, any word other than group is min or max, and word == kMin
  // picks the lower bounds.
  ReadBounds(line, SplitFields(line.text), count, word == kMin, limits, lines);
}

void WriteLimitLines(const ProblemLimits& limits, std::ostream& out) {
  const auto bounds = [&out](std::string_view keyword, const std::vector<std::string>& texts) {
    // An empty vector means that limit was not given and writes no line, which the reader leaves
    // empty.
    if (texts.empty()) return;
    out << keyword;
    for (const std::string& text : texts) out << ' ' << Written(text);
    out << '\n';
  };
  bounds(kMin, limits.lower);
  bounds(kMax, limits.upper);
  for (const ProblemGroup& group : limits.groups) {
    out << kGroup << ' ' << QuotedName(group.name) << ' ' << Written(group.lower) << ' '
        << Written(group.upper);
    for (const int member : group.members) out << ' ' << member;
    out << '\n';
  }
}

}  // namespace kelvora
