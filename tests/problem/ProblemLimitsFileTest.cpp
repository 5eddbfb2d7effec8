// Weight limits in both file formats: written, read back unchanged; files without them read
// and write as before; every malformed limit named by its line and field.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "problem/ProblemCsvFile.h"
#include "problem/ProblemLineReader.h"
#include "problem/ProblemTextFile.h"

namespace kelvora {
namespace {

// Three securities with every kind of limit. An empty text in lower or upper means no limit for
// that security. A group holds a name, a lower and an upper limit (either may be empty) and
// 1-based security numbers in any order. The third name carries a quote and a semicolon so that
// its quoting is tested.
Problem WithLimits() {
  Problem p = Problem::WithCount(3);
  p.targetReturn = "0.15";
  p.returns = {"0.1", "0.15", "0.2"};
  p.covGrid = {"0.04", "0.01", "0", "0.01", "0.09", "0.02", "0", "0.02", "0.16"};
  p.limits.lower = {"0", "", "-0.2"};
  p.limits.upper = {"0.5", "0.6", ""};
  p.limits.groups = {{"Акции США", "", "0.6", {1, 3}},
                     {"Облигации", "0.02", "", {2}},
                     {"a\"b;c", "0.1", "0.9", {3, 1, 2}}};
  return p;
}

ProblemTextFile ReadText(const std::string& text) {
  std::istringstream in(text);
  return ReadProblemTextFile(in);
}

TEST(ProblemLimitsText, WrittenAfterTheGridAndReadBack) {
  std::ostringstream out;
  ASSERT_TRUE(WriteProblemTextFile(WithLimits(), out));
  // Limits follow the six problem lines: first min, then max, then one line per group in their
  // order. An empty limit is written as '-'. A group name with a blank or a quote is quoted, with
  // the quote doubled, while Облигации needs no quotes.
  EXPECT_EQ(out.str(),
            "3\n0.15\n0.1 0.15 0.2\n0.04 0.01 0\n0.01 0.09 0.02\n0 0.02 0.16\n"
            "min 0 - -0.2\n"
            "max 0.5 0.6 -\n"
            "group \"Акции США\" - 0.6 1 3\n"
            "group Облигации 0.02 - 2\n"
            "group \"a\"\"b;c\" 0.1 0.9 3 1 2\n");
  const ProblemTextFile back = ReadText(out.str());
  EXPECT_EQ(back.problem, WithLimits());
  EXPECT_EQ(back.lines.limits.lower, 7);
  EXPECT_EQ(back.lines.limits.groups, (std::vector<std::int64_t>{9, 10, 11}));
}

TEST(ProblemLimitsText, WithoutLimitsNothingChanges) {
  Problem p = WithLimits();
  p.limits = {};
  std::ostringstream out;
  ASSERT_TRUE(WriteProblemTextFile(p, out));
  // With the limits cleared, the writer gives exactly the six problem lines, and reading them back
  // gives empty limits.
  EXPECT_EQ(out.str(), "3\n0.15\n0.1 0.15 0.2\n0.04 0.01 0\n0.01 0.09 0.02\n0 0.02 0.16\n");
  EXPECT_TRUE(ReadText(out.str()).problem.limits.Empty());
}

TEST(ProblemLimitsText, AnyOrderSemicolonsAndCommasAreRead) {
  // The comment line is skipped and a group comes before max. Fields are split by ';' with blanks
  // around them, and '0,1' stays as written. The empty field between two ';' is the group's empty
  // upper limit.
  const ProblemTextFile f =
      ReadText("2\n0.1\n0.1 0.2\n1 0\n0 1\n# limits\ngroup; Две бумаги; 0,1; ; 1; 2\nmax - 0,7\n");
  EXPECT_EQ(f.problem.limits.upper, (std::vector<std::string>{"", "0,7"}));
  // With no min line, the lower limits stay an empty vector rather than one empty text per
  // security.
  EXPECT_TRUE(f.problem.limits.lower.empty());
  ASSERT_EQ(f.problem.limits.groups.size(), 1u);
  EXPECT_EQ(f.problem.limits.groups[0], (ProblemGroup{"Две бумаги", "0,1", "", {1, 2}}));
}

TEST(ProblemLimitsText, MalformedLimitsNameLineAndField) {
  const std::string head = "2\n0.1\n0.1 0.2\n1 0\n0 1\n";
  const struct {
    std::string tail;
    std::string message;
  } cases[] = {
      {"min 0\n", "строка 6, поле 2: после «min» ожидалось полей: 2, найдено: 1"},
      {"min 0 0 0\n", "строка 6, поле 3: после «min» ожидалось полей: 2, найдено: 3"},
      {"max 0 x\n",
       "строка 6, поле 3: ожидалось число или «-» (наибольшая доля бумаги 2), найдено \"x\""},
      {"min 0 0\nmin 0 0\n", "строка 7, поле 1: строка «min» уже была на строке 6"},
      {"group A 0 1\n",
       "строка 6, поле 5: ожидалось: group ИМЯ НИЖНИЙ ВЕРХНИЙ и номера бумаг группы, найдено "
       "полей: 4"},
      {"group A 0 1 3\n", "строка 6, поле 5: ожидался номер бумаги от 1 до 2, найдено \"3\""},
      {"group A 0 1 1 1\n", "строка 6, поле 6: бумага 1 уже есть в группе"},
      {"group A 0 y 1\n",
       "строка 6, поле 4: ожидалось число или «-» (верхний предел группы \"A\"), найдено \"y\""},
      {"group A 0 1 1\ngroup A 0 1 2\n", "строка 7, поле 2: группа \"A\" уже задана на строке 6"},
      {"group \"A 0 1 1\n", "строка 6, поле 2: кавычка в имени группы не закрыта"},
  };
  // Each tail must be refused with exactly its message; a read that succeeds is reported as a
  // failure naming the tail.
  for (const auto& c : cases) {
    try {
      ReadText(head + c.tail);
      ADD_FAILURE() << c.tail;
    } catch (const EProblemFileError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

TEST(ProblemLimitsCsv, LabelledRowsAfterTheTargetRoundTrip) {
  // Names are set because the table carries them. With ',' the writer gives decimal commas, so
  // -0.2 appears as -0,2, an empty limit as a quoted empty cell, and rows end in CRLF.
  Problem p = WithLimits();
  p.names = {"A", "B", "C"};
  std::ostringstream out;
  ASSERT_TRUE(WriteProblemCsvFile(p, ',', out));
  const std::string text = out.str();
  EXPECT_NE(text.find("Мин. доля;0;\"\";-0,2\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Группа;Акции США;\"\";0,6;1;3\r\n"), std::string::npos) << text;
  const ProblemCsvFile back = ReadProblemCsvFile(text, '.');
  EXPECT_EQ(back.problem, p);
  EXPECT_EQ(back.lines.limits.upper, 8);
}

TEST(ProblemLimitsCsv, ShortRowsAndMalformedCells) {
  const std::string head =
      "Бумага;A;B\nДоходность;0,1;0,2\nA;1;0\nB;0;1\nЦелевая доходность;0,15\n";
  // A spreadsheet drops the empty cells at the end of a row.
  EXPECT_EQ(ReadProblemCsvFile(head + "мин. доля;0,1\n", '.').problem.limits.lower,
            (std::vector<std::string>{"0.1", ""}));
  // A row that ends before the group's fields are all there is refused at the field where it ends.
  // A repeated label names the line where it first appeared.
  const struct {
    std::string tail;
    std::string message;
  } cases[] = {
      {"Мин. доля;x\n",
       "строка 6, поле 2: ожидалось число (наименьшая доля бумаги 1), найдено \"x\""},
      {"Группа;G;0;1;5\n", "строка 6, поле 5: ожидался номер бумаги от 1 до 2, найдено \"5\""},
      {"Группа;G;0\n",
       "строка 6, поле 4: строка кончается, ожидались имя группы, её нижний и верхний пределы и "
       "номера её бумаг"},
      {"Макс. доля;1;1\nМакс. доля;1;1\n",
       "строка 7, поле 1: строка «Макс. доля» уже была на строке 6"},
  };
  for (const auto& c : cases) {
    try {
      ReadProblemCsvFile(head + c.tail, '.');
      ADD_FAILURE() << c.tail;
    } catch (const EProblemFileError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace kelvora
