// Every kind of malformed history gives its status and a message naming the row and column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "estimate/EstimateProblem.h"

namespace kelvora {
namespace {

// One malformed input and what EstimateProblem must report for it. The last three fields have
// defaults, so most rows set only the first six.
struct ErrorCase {
  const char* name;
  std::string csv;
  EstimateStatus status;
  // 1-based text row with the header as row 1, so the first data row is 2. 0 when the fault
  // belongs to no single row, e.g. too few dates or a whole-column fault.
  std::int64_t line;
  // 1-based with the date column as 1, so with kHeader security B is column 3. 0 when no single
  // column is at fault.
  int column;
  // Parts the message must hold.
  std::vector<std::string> parts;
  // Copied into options.periodsPerYear. nullopt leaves the frequency to the dates, and 0 triggers
  // the BadOption case.
  std::optional<int> periods = std::nullopt;
  // Prices unless a case reads its cells as returns directly.
  ValueKind values = ValueKind::Prices;
  // Only the shrinkage cases turn this on.
  bool shrink = false;
};

// Date column plus two securities, so a fault in B is reported at column 3.
const std::string kHeader = "Date;A;B\n";

std::vector<ErrorCase> Cases() {
  // kMaxFileSecurities + 1 names and no date column: one security more than allowed.
  std::string wide = "A";
  for (int k = 2; k <= kMaxFileSecurities + 1; ++k) wide += ";S" + std::to_string(k);
  std::string wideRow = "1";
  // The same values go in both rows, so every column would also be constant. The case expects the
  // width check to come before that. Periods are given because there are no dates.
  for (int k = 2; k <= kMaxFileSecurities + 1; ++k) wideRow += ";" + std::to_string(k);
  return {
      {"empty", "", EstimateStatus::NoData, 0, 0, {"пуста"}},
      {"header only", kHeader, EstimateStatus::NoData, 1, 0, {"заголовк"}},
      {"one security",
       "Date;A\n2024-01-02;1\n2024-01-03;2\n",
       EstimateStatus::TooFewSecurities,
       1,
       0,
       {"двух бумаг"}},
      {"broken quote",
       kHeader + "2024-01-02;\"1;2\n",
       EstimateStatus::UnreadableTable,
       2,
       2,
       {"прочитать таблицу"}},
      {"extra value",
       kHeader + "2024-01-02;1;2;3\n",
       EstimateStatus::ExtraField,
       2,
       4,
       {"Строка 2, столбец 4", "«3»"}},
      {"not a number",
       kHeader + "2024-01-02;1;2\n2024-01-03;1;x1\n2024-01-04;2;3\n",
       EstimateStatus::NotANumber,
       3,
       3,
       {"Строка 3, столбец 3 («B»)", "не число", "«x1»"}},
      {"not a date",
       kHeader + "2024-01-02;1;2\n2024-02-30;1;3\n2024-01-04;2;3\n",
       EstimateStatus::BadDate,
       3,
       1,
       {"Строка 3, столбец 1", "«2024-02-30»"}},
      {"missing first date",
       kHeader + ";1;2\n2024-01-03;1;3\n2024-01-04;2;3\n",
       EstimateStatus::BadDate,
       2,
       1,
       {"Строка 2, столбец 1", "«»"}},
      {"dates of two forms",
       kHeader + "2024-01-02;1;2\n03.01.2024;1;3\n2024-01-04;2;3\n",
       EstimateStatus::BadDate,
       3,
       1,
       {"Строка 3, столбец 1", "«03.01.2024»"}},
      {"dates out of order",
       kHeader + "2024-01-02;1;2\n2024-01-04;1;3\n2024-01-03;2;3\n",
       EstimateStatus::DatesOutOfOrder,
       4,
       1,
       {"Строка 4, столбец 1", "не по порядку"}},
      {"repeated date",
       kHeader + "2024-01-02;1;2\n2024-01-02;1;3\n2024-01-03;2;3\n",
       EstimateStatus::DatesOutOfOrder,
       3,
       1,
       {"Строка 3, столбец 1", "повторяется"}},
      {"zero price",
       kHeader + "2024-01-02;1;2\n2024-01-03;0;3\n2024-01-04;2;3\n",
       EstimateStatus::NonPositivePrice,
       3,
       2,
       {"Строка 3, столбец 2 («A»)", "больше нуля"}},
      {"negative price in a dropped row",
       kHeader + "2024-01-02;1;2\n2024-01-03;-1;\n2024-01-04;2;3\n2024-01-05;3;1\n",
       EstimateStatus::NonPositivePrice,
       3,
       2,
       {"Строка 3, столбец 2"}},
      {"two prices",
       kHeader + "2024-01-02;1;2\n2024-01-03;2;3\n",
       EstimateStatus::TooFewDates,
       0,
       0,
       {"Слишком мало дат", "нужно не меньше 3"}},
      {"too few complete rows",
       kHeader + "2024-01-02;1;2\n2024-01-03;2;\n2024-01-04;;3\n2024-01-05;3;1\n",
       EstimateStatus::TooFewDates,
       0,
       0,
       {"полных строк (без пустых ячеек) 2 из 4"}},
      {"constant column",
       kHeader + "2024-01-02;1;5\n2024-01-03;2;5\n2024-01-04;3;5\n2024-01-05;1;5\n",
       EstimateStatus::ConstantColumn,
       0,
       3,
       {"Строки 2–5, столбец 3 («B»)", "не меняется"}},
      {"no dates and no periods",
       "A;B\n1;2\n2;3\n3;1\n",
       EstimateStatus::UnknownFrequency,
       0,
       0,
       {"нет дат"}},
      {"quarterly dates",
       kHeader + "2024-03-31;1;2\n2024-06-30;2;3\n2024-09-30;3;1\n2024-12-31;1;2\n",
       EstimateStatus::UnknownFrequency,
       0,
       1,
       {"медианный шаг 92"}},
      {"one date",
       kHeader + "2024-01-02;1;2\n",
       EstimateStatus::TooFewDates,
       0,
       0,
       {"Слишком мало дат", "1 из 1"}},
      // "1,001" beside "998.50": a thousands separator that would read as a decimal comma.
      {"decimal point, then a quoted comma",
       "Date,A,B\n2024-01-02,998.50,1\n2024-01-03,\"1,001\",2\n2024-01-04,1000,3\n",
       EstimateStatus::MixedDecimalMarks,
       3,
       2,
       {"Строка 3, столбец 2 («A»)", "«1,001» записано с десятичной запятой",
        "«998.50» в строке 2 — с десятичной точкой", "отделяет тысячи"}},
      {"decimal comma, then a point",
       kHeader + "2024-01-02;1;1,5\n2024-01-03;2;2\n2024-01-04;1;2.25\n",
       EstimateStatus::MixedDecimalMarks,
       4,
       3,
       {"Строка 4, столбец 3 («B»)", "«2.25» записано с десятичной точкой",
        "«1,5» в строке 2 — с десятичной запятой"}},
      {"a price ratio beyond the range",
       kHeader + "2024-01-02;1e-4000;1\n2024-01-03;1e4000;2\n2024-01-04;1;3\n",
       EstimateStatus::OutOfRange,
       3,
       2,
       {"Строка 3, столбец 2 («A»)", "от цены строки 2", "за пределы чисел"}},
      {"a variance that overflows",
       kHeader + "2024-01-02;1;1e-2000\n2024-01-03;2;1e2000\n2024-01-04;1;3\n",
       EstimateStatus::OutOfRange,
       0,
       3,
       {"Столбец 3 («B»)", "за пределы чисел"}},
      {"returns near 1e-3000: the variance underflows",
       kHeader + "2024-01-02;0.1;1e-3000\n2024-01-03;0.2;3e-3000\n2024-01-04;0.1;2e-3000\n",
       EstimateStatus::OutOfRange,
       0,
       3,
       {"Столбец 3 («B»)", "за пределы чисел"},
       std::nullopt,
       ValueKind::Returns},
      {"returns near 1e-3000, shrunk",
       kHeader + "2024-01-02;0.1;1e-3000\n2024-01-03;0.2;3e-3000\n2024-01-04;0.1;2e-3000\n",
       EstimateStatus::OutOfRange,
       0,
       3,
       {"Столбец 3 («B»)", "за пределы чисел"},
       std::nullopt,
       ValueKind::Returns,
       true},
      // Each variance is in range, their product is not: the shrinkage target overflows.
      {"a shrinkage target beyond the range",
       "Date;A;B;C\n2024-01-02;1e-1250;1e-1250;1\n2024-01-03;3e-1250;2e-1250;2\n"
       "2024-01-04;2e-1250;3e-1250;1\n2024-01-05;1e-1250;1e-1250;3\n",
       EstimateStatus::OutOfRange,
       0,
       2,
       {"Столбец 2 («A»)"},
       std::nullopt,
       ValueKind::Returns,
       true},
      {"a return below -100%",
       kHeader + "2024-01-02;0.1;0.2\n2024-01-03;-1.5;0.1\n2024-01-04;0.2;-1\n",
       EstimateStatus::ReturnBelowTotalLoss,
       3,
       2,
       {"Строка 3, столбец 2 («A»)", "ниже −100%"},
       std::nullopt,
       ValueKind::Returns},
      {"returns of two times of one day",
       kHeader + "2024-01-02 10:00;0.1;0.2\n2024-01-02 16:00;0.2;0.1\n2024-01-03;0.2;-1\n",
       EstimateStatus::IntradayReturns,
       2,
       1,
       {"Строка 2, столбец 1", "несколько доходностей за один день"},
       std::nullopt,
       ValueKind::Returns},
      {"a repeated date, one without its time",
       kHeader + "2024-01-02;1;2\n2024-01-02 16:00;1;3\n2024-01-03;2;3\n",
       EstimateStatus::DatesOutOfOrder,
       3,
       1,
       {"Строка 3, столбец 1", "повторяется"}},
      {"periods below one",
       kHeader + "2024-01-02;1;2\n2024-01-03;2;3\n2024-01-04;3;1\n",
       EstimateStatus::BadOption,
       0,
       0,
       {"не меньше 1"},
       0},
      {"more securities than the command takes",
       wide + "\n" + wideRow + "\n" + wideRow + "\n",
       EstimateStatus::TooManySecurities,
       0,
       0,
       {"2001 бумаг"},
       12},
  };
}

// All cases run in one test. SCOPED_TRACE names the case behind each failure, and EXPECT keeps
// later cases running.
TEST(EstimateErrorTest, EachMalformedClassGivesItsStatusPlaceAndMessage) {
  for (const ErrorCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // Fresh default options per case, so only the three fields from the row differ.
    EstimateOptions options;
    options.periodsPerYear = c.periods;
    options.values = c.values;
    options.shrink = c.shrink;
    const EstimateResult result = EstimateProblem(c.csv, options);
    // The message is streamed so a wrong status shows what was actually reported.
    EXPECT_EQ(result.status, c.status) << result.message;
    EXPECT_EQ(result.line, c.line);
    EXPECT_EQ(result.column, c.column);
    for (const std::string& part : c.parts) {
      // Each part need only appear somewhere in the message, in any order.
      EXPECT_NE(result.message.find(part), std::string::npos) << result.message;
    }
    // Every failure must leave the problem empty.
    EXPECT_EQ(result.problem.count, 0);
  }
}

}  // namespace
}  // namespace kelvora
