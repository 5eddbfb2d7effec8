/*
 * Renders a solved portfolio or a frontier's corners as text, tsv or json. The two public
 * ResultOutputText overloads and FrontierOutputText choose a writer by format. Each writer builds
 * its output in a string stream and ends through Finished, so running out of memory throws instead
 * of giving a truncated result. Tsv prints raw numbers with RawNumberText (21 significant digits,
 * with nan and inf spelled out). Json prints non-finite values as null. Display texts come from
 * WeightText and ResultNumberText using the decimal separator.
 */
#include "cli/ResultOutput.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <sstream>

#include "calc/FrontierText.h"
#include "calc/PackageCalcUnit.h"
#include "calc/ResultFormat.h"

namespace kelvora {

namespace {

// A string stream that found no memory drops the rest silently: never half a result.
std::string Finished(const std::ostringstream& text) {
  if (!text) throw std::bad_alloc();
  return text.str();
}

// ceil(1 + 64 * log10(2)): the digits that single out every 64-bit significand.
constexpr int kRawDigits = 21;

// Length of the valid UTF-8 sequence at text[at] (lead byte 0x80 or above), or 0.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  // Lead bytes C2–DF, E0–EF and F0–F4 start 2-, 3- and 4-byte sequences; C0, C1 and F5 and above
  // are rejected. Every continuation byte must be 10xxxxxx. Example: C3 A9 gives 2, while C3 at
  // the end of the text gives 0.
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

// A JSON string; bytes that are not UTF-8 become U+FFFD, so the output stays valid JSON.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80) {
      const std::size_t length = Utf8Length(text, at);
      // Each byte that does not start a valid sequence becomes one U+FFFD, and the scan moves on
      // by one byte.
      out.append(length > 0 ? text.substr(at, length) : std::string_view("\uFFFD"));
      at += length > 0 ? length : 1;
      continue;
    }
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", byte);
      out += escaped;
    } else {
      out += static_cast<char>(byte);
    }
    ++at;
  }
  return out + "\"";
}

namespace {

// JSON has no NaN or infinity, so those become null.
std::string JsonNumber(Extended value) {
  return std::isfinite(value) ? RawNumberText(value) : std::string("null");
}

// A tab or line break inside a name would shift the columns or split the row.
std::string TsvName(std::string name) {
  for (char& c : name) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return name;
}

// A missing name, as when `names` is empty or shorter than the weights, reads as an empty text.
const std::string& NameOf(const std::vector<std::string>& names, std::size_t i) {
  static const std::string kNone;
  return i < names.size() ? names[i] : kNone;
}

// One "k<TAB>weight text" line per security, counting from 1, then the risk; names and
// contributions are not shown in this format.
std::string TextOutput(const std::vector<Extended>& weights, Extended risk, char separator) {
  std::ostringstream text;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    text << i + 1 << '\t' << TPackageCalculator::WeightText(weights[i], separator) << '\n';
  }
  text << "risk\t" << ResultNumberText(risk, separator) << '\n';
  return Finished(text);
}

// The contribution columns of security i: raw values, or none when there are no contributions.
struct ContributionColumns {
  Extended marginal;
  Extended contribution;
  Extended share;
};

ContributionColumns ColumnsOf(const RiskContributions& c, std::size_t i) {
  // Without solved contributions every column is NaN, which tsv prints as "nan" and json as null.
  if (c.status != RiskContributionsStatus::Solved) {
    constexpr Extended kNone = std::numeric_limits<Extended>::quiet_NaN();
    return {kNone, kNone, kNone};
  }
  return {c.marginal[i], c.contribution[i], c.varianceShare[i]};
}

// The diversification ratio and the effective count are shown only for solved contributions of a
// long-only portfolio; otherwise they are NaN and so null.
Extended LongOnlyMeasure(const RiskContributions& c, Extended value) {
  return c.status == RiskContributionsStatus::Solved && c.longOnly
             ? value
             : std::numeric_limits<Extended>::quiet_NaN();
}

std::string TsvOutput(const std::vector<Extended>& weights, Extended risk,
                      const RiskContributions& contributions, const std::vector<std::string>& names,
                      char separator) {
  std::ostringstream text;
  text << "security\tname\tweight\ttext\tmarginal\tcontribution\tshare\n";
  for (std::size_t i = 0; i < weights.size(); ++i) {
    const Extended weight = weights[i];
    const ContributionColumns c = ColumnsOf(contributions, i);
    text << i + 1 << '\t' << TsvName(NameOf(names, i)) << '\t' << RawNumberText(weight) << '\t'
         << TPackageCalculator::WeightText(weight, separator) << '\t' << RawNumberText(c.marginal)
         << '\t' << RawNumberText(c.contribution) << '\t' << RawNumberText(c.share) << '\n';
  }
  // The risk row leaves the name column empty and has no contribution columns.
  text << "risk\t\t" << RawNumberText(risk) << '\t' << ResultNumberText(risk, separator) << '\n';
  return Finished(text);
}

std::string JsonOutput(const std::vector<Extended>& weights, Extended risk,
                       const RiskContributions& contributions,
                       const std::vector<std::string>& names, char separator) {
  std::ostringstream text;
  text << "{\n  \"weights\": [";
  for (std::size_t i = 0; i < weights.size(); ++i) {
    const Extended weight = weights[i];
    const ContributionColumns c = ColumnsOf(contributions, i);
    // With no names at all, every "name" is null; with names, a missing one is "".
    text << (i == 0 ? "\n" : ",\n") << "    {\"security\": " << i + 1
         << ", \"name\": " << (names.empty() ? std::string("null") : JsonString(NameOf(names, i)))
         << ", \"weight\": " << JsonNumber(weight)
         << ", \"text\": " << JsonString(TPackageCalculator::WeightText(weight, separator))
         << ", \"marginal\": " << JsonNumber(c.marginal)
         << ", \"contribution\": " << JsonNumber(c.contribution)
         << ", \"share\": " << JsonNumber(c.share) << '}';
  }
  text << "\n  ],\n  \"risk\": {\"value\": " << JsonNumber(risk)
       << ", \"text\": " << JsonString(ResultNumberText(risk, separator)) << "},\n"
       << "  \"diversificationRatio\": "
       << JsonNumber(LongOnlyMeasure(contributions, contributions.diversificationRatio))
       << ",\n  \"effectiveCount\": "
       << JsonNumber(LongOnlyMeasure(contributions, contributions.effectiveCount)) << "\n}\n";
  return Finished(text);
}

std::string NamesJson(const std::vector<std::string>& names) {
  if (names.empty()) return "null";
  std::string json = "[";
  for (std::size_t i = 0; i < names.size(); ++i)
    json += (i == 0 ? "" : ", ") + JsonString(names[i]);
  return json + "]";
}

// The column count is passed separately so that the header has its numbered columns even when
// there are no corners.
std::string FrontierTsvOutput(const std::vector<const CornerPortfolio*>& corners,
                              std::size_t count) {
  std::ostringstream text;
  text << "return\trisk";
  for (std::size_t i = 0; i < count; ++i) text << '\t' << i + 1;
  text << '\n';
  for (const CornerPortfolio* corner : corners) {
    text << RawNumberText(corner->ret) << '\t' << RawNumberText(corner->risk);
    for (const Extended w : corner->weights) text << '\t' << RawNumberText(w);
    text << '\n';
  }
  return Finished(text);
}

std::string FrontierJsonOutput(const std::vector<const CornerPortfolio*>& corners,
                               const std::vector<std::string>& names) {
  std::ostringstream text;
  text << "{\n  \"names\": " << NamesJson(names) << ",\n  \"corners\": [";
  for (std::size_t k = 0; k < corners.size(); ++k) {
    const CornerPortfolio& corner = *corners[k];
    text << (k == 0 ? "\n" : ",\n") << "    {\"return\": " << JsonNumber(corner.ret)
         << ", \"risk\": " << JsonNumber(corner.risk) << ", \"weights\": [";
    for (std::size_t i = 0; i < corner.weights.size(); ++i) {
      text << (i == 0 ? "" : ", ") << JsonNumber(corner.weights[i]);
    }
    text << "]}";
  }
  text << "\n  ]\n}\n";
  return Finished(text);
}

}  // namespace

// Only the exact lowercase names are accepted; anything else is nullopt.
std::optional<ResultOutputFormat> ResultOutputFormatNamed(std::string_view name) {
  if (name == "text") return ResultOutputFormat::Text;
  if (name == "tsv") return ResultOutputFormat::Tsv;
  if (name == "json") return ResultOutputFormat::Json;
  return std::nullopt;
}

std::string RawNumberText(Extended value) {
  // Handled first so that every NaN prints as "nan" and infinities as "inf" or "-inf".
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char digits[64];
  // 64 bytes hold 21 significant digits with a sign, a point and an exponent.
  const std::to_chars_result written =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, kRawDigits);
  return std::string(digits, written.ptr);
}

std::string ResultOutputText(const ClosedFormResult& result, const std::vector<std::string>& names,
                             ResultOutputFormat format, char separator) {
  // A closed-form result carries no risk contributions, so a default RiskContributions is passed.
  return ResultOutputText(result.weights, result.risk, RiskContributions{}, names, format,
                          separator);
}

std::string ResultOutputText(const std::vector<Extended>& weights, Extended risk,
                             const RiskContributions& contributions,
                             const std::vector<std::string>& names, ResultOutputFormat format,
                             char separator) {
  switch (format) {
    case ResultOutputFormat::Text:
      return TextOutput(weights, risk, separator);
    case ResultOutputFormat::Tsv:
      return TsvOutput(weights, risk, contributions, names, separator);
    case ResultOutputFormat::Json:
      return JsonOutput(weights, risk, contributions, names, separator);
  }
  // Reached only for a value outside the three formats, which gives an empty text.
  return {};
}

std::string FrontierOutputText(const std::vector<const CornerPortfolio*>& corners,
                               const std::vector<std::string>& names, ResultOutputFormat format,
                               char separator) {
  // Takes the column count from the first corner, or from the names when there are no corners.
  const std::size_t count = corners.empty() ? names.size() : corners.front()->weights.size();
  switch (format) {
    case ResultOutputFormat::Text:
      return FrontierTsv(corners, separator);
    case ResultOutputFormat::Tsv:
      return FrontierTsvOutput(corners, count);
    case ResultOutputFormat::Json:
      return FrontierJsonOutput(corners, names);
  }
  return {};
}

}  // namespace kelvora
