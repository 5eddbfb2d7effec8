#pragma once

// What kelvora-solve prints for a solved problem, in the form a reader asked for: today's
// text for people, or tab-separated values and JSON for scripts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/ClosedForm.h"
#include "calc/CornerPortfolio.h"
#include "platform/Extended.h"

namespace kelvora {

enum class ResultOutputFormat { Text, Tsv, Json };

// "text", "tsv" or "json"; nothing for any other name.
std::optional<ResultOutputFormat> ResultOutputFormatNamed(std::string_view name);

// A value for scripts: 21 significant digits, enough to read back the same 80-bit long
// double, with '.' as the decimal mark whatever the locale; "nan", "inf" or "-inf".
std::string RawNumberText(Extended value);

// Expects: a result with weights (Solved or NegativeVariance); `names` empty or one per
// weight. Returns the whole output:
//   Text  "k<TAB>shown weight" per security, then "risk<TAB>shown risk" (the window's texts);
//   Tsv   a header line "security<TAB>name<TAB>weight<TAB>text", a line per security and a
//         "risk" line (empty name), raw values as RawNumberText, tabs and line breaks in names
//         replaced by spaces;
//   Json  {"weights": [{"security": k, "name": ..., "weight": raw, "text": shown}, ...],
//          "risk": {"value": raw, "text": shown}}, a name null when there are none and a
//         value that is not finite null.
// Shown texts use `separator`, as the window shows them.
std::string ResultOutputText(const ClosedFormResult& result, const std::vector<std::string>& names,
                             ResultOutputFormat format, char separator);
// The same for any portfolio given by its weights and risk (the long-only answer).
std::string ResultOutputText(const std::vector<Extended>& weights, Extended risk,
                             const std::vector<std::string>& names, ResultOutputFormat format,
                             char separator);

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
