// Prices and lot sizes in both file formats: optional, written and read back as they were,
// and refused with the line when malformed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

#include "problem/ProblemCsvFile.h"
#include "problem/ProblemTextFile.h"

namespace kelvora {
namespace {

// Two securities in decimal commas. An empty vector means no prices or no lots at all, while an
// empty text inside one means that security's value is not given.
Problem WithOrder(std::vector<std::string> prices, std::vector<std::string> lots,
                  std::string riskFree = "") {
  Problem p = Problem::WithCount(2);
  p.targetReturn = "0,15";
  p.returns = {"0,1", "0,2"};
  p.covGrid = {"0,04", "0,01", "0,01", "0,09"};
  p.riskFree = std::move(riskFree);
  p.order.prices = std::move(prices);
  p.order.lots = std::move(lots);
  return p;
}

ProblemTextFile ReadText(const std::string& text) {
  std::istringstream in(text);
  return ReadProblemTextFile(in);
}

TEST(ProblemOrderFileTest, BothFormatsGiveTheSameTextsBack) {
  const Problem cases[] = {
      WithOrder({"271,9", "6850"}, {"10", "1"}),
      WithOrder({"271,9", ""}, {}, "0,05"),  // a price not given, no lots, a rate
      WithOrder({}, {"100", "1"}),
  };
  // Each problem goes through both writers and back; read at ',', texts with commas come back
  // unchanged.
  for (const Problem& p : cases) {
    std::ostringstream text;
    ASSERT_TRUE(WriteProblemTextFile(p, text));
    EXPECT_EQ(ReadText(text.str()).problem, p) << text.str();
    std::ostringstream csv;
    ASSERT_TRUE(WriteProblemCsvFile(p, ',', csv));
    // The table reader gives the names "1" and "2" to a problem written without names, so the
    // expectation carries them.
    Problem named = p;
    named.names = {"1", "2"};
    EXPECT_EQ(ReadProblemCsvFile(csv.str(), ',').problem, named) << csv.str();
  }
}

TEST(ProblemOrderFileTest, LinesInAnyOrderAfterTheGridAreRemembered) {
  const std::string head = "2\n0.1\n0.1 0.2\n1 0\n0 1\n";
  // Lot, rate and price read in reverse order. lines.order holds the price line first and the lot
  // line second, here 8 and 6.
  const ProblemTextFile f = ReadText(head + "lot 10 1\nriskfree 0.03\nprice 271.9 6850\n");
  EXPECT_EQ(f.problem.order.lots, (std::vector<std::string>{"10", "1"}));
  EXPECT_EQ(f.problem.order.prices, (std::vector<std::string>{"271.9", "6850"}));
  EXPECT_EQ(f.problem.riskFree, "0.03");
  EXPECT_EQ(f.lines.order, (ProblemOrderLines{8, 6}));
  // Without these lines the order part stays empty.
  EXPECT_TRUE(ReadText(head).problem.order.Empty());

  const ProblemCsvFile t = ReadProblemCsvFile(
      "Бумага;A;B\nДоходность;0,1;0,2\nA;1;0\nB;0;1\nЦелевая доходность;0,1\nлот;10;1\n"
      "Цена;271,9;6850\n",
      '.');
  EXPECT_EQ(t.problem.order.prices, (std::vector<std::string>{"271.9", "6850"}));
  EXPECT_EQ(t.lines.order, (ProblemOrderLines{7, 6}));

  // A spreadsheet drops the empty cells at the end of a row: the values not given read empty.
  const ProblemCsvFile shortRows = ReadProblemCsvFile(
      "Бумага;A;B;C\nДоходность;0,1;0,2;0,3\nA;1;0;0\nB;0;1;0\nC;0;0;1\n"
      "Целевая доходность;0,1\nЦена;271,9\nЛот;10;1\n",
      ',');
  EXPECT_EQ(shortRows.problem.order.prices, (std::vector<std::string>{"271,9", "", ""}));
  EXPECT_EQ(shortRows.problem.order.lots, (std::vector<std::string>{"10", "1", ""}));
}

TEST(ProblemOrderFileTest, RefusesMalformedLines) {
  // In the text format each price or lot line needs exactly one value per security. A second price
  // line is refused, naming the first one's line. An unknown keyword such as lots is reported as
  // text found where the end of the file was expected.
  const std::string head = "2\n0.1\n0.1 0.2\n1 0\n0 1\n";
  const std::pair<std::string, std::string> cases[] = {
      {"price 1\n",
       "строка 6: ожидалось «price», затем по значению на бумагу (цен бумаг, бумаг: 2), найдено "
       "значений: 1"},
      {"lot 1 2 3\n",
       "строка 6: ожидалось «lot», затем по значению на бумагу (размеров лотов, бумаг: 2), найдено "
       "значений: 3"},
      {"price 1 2\nprice 3 4\n", "строка 7: строка цен бумаг уже была (строка 6)"},
      {"price 1 2\nlots 1 1\n",
       "строка 7: после последней строки матрицы ковариаций ожидался конец файла, найдено "
       "\"lots 1 1\""},
  };
  for (const auto& [tail, message] : cases) {
    try {
      (void)ReadText(head + tail);
      ADD_FAILURE() << tail;
    } catch (const EProblemFileError& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
  // In a table, a cell that is not a number, a cell past the security count and a second lot row
  // are each refused with their message.
  const std::string table =
      "Бумага;A;B\nДоходность;0,1;0,2\nA;1;0\nB;0;1\nЦелевая доходность;0,1\n";
  const std::pair<std::string, std::string> rows[] = {
      {"Цена;1;x\n", "строка 6, поле 3: ожидалось число (цена бумаги 2), найдено \"x\""},
      {"Лот;1;1;1\n", "строка 6, поле 4: лишнее поле \"1\" (значений после метки должно быть: 2)"},
      {"Лот;1;1\nЛот;2;2\n", "строка 7: после строки лотов ожидался конец файла, найдено \"Лот\""},
  };
  for (const auto& [tail, message] : rows) {
    try {
      (void)ReadProblemCsvFile(table + tail, ',');
      ADD_FAILURE() << tail;
    } catch (const EProblemFileError& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
}

}  // namespace
}  // namespace kelvora
