#pragma once

// Numbers as files, spreadsheet tables and pasted blocks write them, in any locale: a
// decimal comma and a decimal point are both read, since a field there is split at blanks,
// ';' or tabs and neither mark can be taken for a delimiter.

#include <string>
#include <string_view>

#include "platform/Extended.h"
#include "platform/FloatConvert.h"

namespace kelvora {

struct TWrittenNumber {
  TFloatText status = TFloatText::NotANumber;
  // For a number: the text without the blanks around it, its decimal mark `separator`.
  std::string text;
  Extended value = 0;
};

// Expects: one field. Reads, between spaces and tabs, what StrToFloat reads, with one decimal
// mark that is ',', '.' or `separator`, and at least one digit before the exponent (a lone
// mark, "-." or "+.e1" is no number here, unlike in a typed cell).
TWrittenNumber ReadWrittenNumber(std::string_view field, char separator);

}  // namespace kelvora
