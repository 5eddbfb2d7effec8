#pragma once

// What kelvora-solve prints for a solved problem, in the form a reader asked for: today's
// text for people, or tab-separated values and JSON for scripts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/ClosedForm.h"
#include "calc/CornerPortfolio.h"
#include "calc/RiskContributions.h"
#include "platform/Extended.h"

namespace kelvora {

enum class ResultOutputFormat { Text, Tsv, Json };

// "text", "tsv" or "json"; nothing for any other name.
std::optional<ResultOutputFormat> ResultOutputFormatNamed(std::string_view name);

// A JSON string of the text; bytes that are not UTF-8 become U+FFFD.
std::string JsonString(std::string_view text);

// A value for scripts: 21 significant digits, enough to read back the same 80-bit long
// double, with '.' as the decimal mark whatever the locale; "nan", "inf" or "-inf".
std::string RawNumberText(Extended value);

// Expects: weights (of a result with weights, or the long-only answer) and their risk;
// `names` empty or one per weight; contributions of these weights, or none (any status but
// Solved), whose columns are then "nan" (tsv) or null (json). Returns the whole output:
//   Text  "k<TAB>shown weight" per security, then "risk<TAB>shown risk" (the window's texts);
//   Tsv   a header line "security<TAB>name<TAB>weight<TAB>text<TAB>marginal<TAB>contribution
//         <TAB>share", a line per security and a "risk" line of four fields (empty
//         name), raw values as RawNumberText, tabs and line breaks in names replaced by
//         spaces;
//   Json  {"weights": [{"security": k, "name": ..., "weight": raw, "text": shown, "marginal":
//         raw, "contribution": raw, "share": raw}, ...], "risk": {"value": raw, "text": shown},
//         "diversificationRatio": raw, "effectiveCount": raw}, a name null when there are
//         none, a value that is not finite null, and the last two null unless every weight is
//         non-negative.
// The share is in percent of the variance. Shown texts use `separator`, as the window shows
// them.
std::string ResultOutputText(const std::vector<Extended>& weights, Extended risk,
                             const RiskContributions& contributions,
                             const std::vector<std::string>& names, ResultOutputFormat format,
                             char separator);
// The same without contributions.
std::string ResultOutputText(const ClosedFormResult& result, const std::vector<std::string>& names,
                             ResultOutputFormat format, char separator);

// Expects: corners of N weights each, by increasing return; `names` empty or N. Returns:
//   Text  a line per corner: return, risk, the N weights, tab-separated, 18 significant
//         digits and `separator` (FrontierTsv);
//   Tsv   a header line "return<TAB>risk<TAB>1<TAB>..<TAB>N", then the same lines with raw
//         values (RawNumberText);
//   Json  {"names": [...] or null, "corners": [{"return": raw, "risk": raw, "weights": [raw,
//         ...]}, ...]}.
std::string FrontierOutputText(const std::vector<const CornerPortfolio*>& corners,
                               const std::vector<std::string>& names, ResultOutputFormat format,
                               char separator);

}  // namespace kelvora
