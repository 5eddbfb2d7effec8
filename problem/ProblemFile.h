#pragma once

// A problem file in either format, told apart by its content, not by its name: a file whose
// first line that is neither blank nor a '#' comment has a delimiter (';', ',' or tab) and
// text besides numbers is a spreadsheet table (problem/ProblemCsvFile.h); any other is in the
// text format (problem/ProblemTextFile.h), whose reader names what is wrong with it.

#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string_view>

#include "problem/Problem.h"
#include "problem/ProblemLineReader.h"
#include "problem/ProblemTextFile.h"

namespace kelvora {

enum class ProblemFormat { Text, Csv };

// A spreadsheet table is read whole; no problem of up to 2000 securities comes near this.
inline constexpr std::int64_t kMaxCsvFileBytes = std::int64_t{512} << 20;

struct ProblemFile {
  ProblemFormat format = ProblemFormat::Text;
  Problem problem;
  // Where the target, the returns and each grid row stood, for messages about their numbers.
  ProblemTextLines lines;
};

// Expects: a stream positioned at the start of a problem file.
// Returns: the problem and its format. A text-format file keeps its number texts exactly as
// written (the reader of the numbers names the separator); a table's numbers get `separator`
// as their decimal mark.
// Fails: EProblemFileError naming the line (and for a table the field) and what was expected
// there, or a table longer than kMaxCsvFileBytes; EProblemReadError (one of them) when the
// stream cannot be read, with the system's reason; nothing is returned.
ProblemFile ReadProblemFile(std::istream& in, char separator);

// Writes the problem in `format`; `separator` is the decimal mark of a table's numbers (the
// text format writes texts as they are). Returns false if the stream failed.
// For large text files: hands a text-format input to `readText` as a stream from its very
// start (its numbers not converted), and reads a table whole into `table`.
// Returns the format. Fails as ReadProblemFile for a table; whatever `readText` throws.
ProblemFormat ReadProblemFileOrStream(std::istream& in, char separator,
                                      const std::function<void(std::istream&)>& readText,
                                      ProblemFile& table);

bool WriteProblemFile(const Problem& problem, ProblemFormat format, char separator,
                      std::ostream& out);

// Gives every number text of the problem (the target, the returns, the grid) `separator` as
// its decimal mark, whichever mark it was written with, as the window shows numbers; a text
// that is not a number stays as it is. For a text-format file opened in the window.
void ConvertNumberTexts(Problem& problem, char separator);

// The format to save in for a file name: a table for a name ending in ".csv" (any case), the
// text format for any other. Reading never looks at the name.
ProblemFormat ProblemFormatForFileName(std::string_view fileName);

}  // namespace kelvora
