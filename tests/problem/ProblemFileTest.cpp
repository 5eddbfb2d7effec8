// Problem files in both formats: what spreadsheets write, every malformed layout with its
// message, telling the formats apart, and open -> save -> open.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <utility>

#include "problem/ProblemCsvFile.h"
#include "problem/ProblemFile.h"
#include "problem/TextBlock.h"

namespace kelvora {
namespace {

// Row 2 column 1 differs from row 1 column 2, to show the grid's addressing survives.
Problem ThreeSecurities(char separator) {
  Problem p = Problem::WithCount(3);
  p.names = {"A", "B", "C"};
  p.returns = {"0,1", "0,15", "0,2"};
  // Nine texts for three securities, three per row of the covariance block; "9E-2" has no mark, so
  // the separator swap leaves it unchanged.
  p.covGrid = {"0,04",      "0,01", "0",  //
               "0,0123456", "9E-2", "0,02", "0", "-0,02", "0,16"};
  p.targetReturn = "0,15";
  // Only number texts get the separator; names stay as they are.
  const auto withSeparator = [separator](std::string& text) {
    std::replace(text.begin(), text.end(), ',', separator);
  };
  withSeparator(p.targetReturn);
  std::for_each(p.returns.begin(), p.returns.end(), withSeparator);
  std::for_each(p.covGrid.begin(), p.covGrid.end(), withSeparator);
  return p;
}

// The separator defaults to ',', which is what the expected problem uses.
ProblemFile Read(const std::string& text, char separator = ',') {
  std::istringstream in(text);
  return ReadProblemFile(in, separator);
}

TEST(ProblemCsvFileTest, ReadsWhatSpreadsheetsWrite) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"semicolons, decimal comma, CRLF",
       "Бумага;A;B;C\r\nДоходность;0,1;0,15;0,2\r\nA;0,04;0,01;0\r\nB;0,0123456;9E-2;0,02\r\n"
       "C;0;-0,02;0,16\r\nЦелевая доходность;0,15\r\n"},
      {"semicolons, decimal point",
       "Бумага;A;B;C\nДоходность;0.1;0.15;0.2\nA;0.04;0.01;0\nB;0.0123456;9E-2;0.02\n"
       "C;0;-0.02;0.16\nЦелевая доходность;0.15\n"},
      {"tabs, decimal comma",
       "Бумага\tA\tB\tC\nДоходность\t0,1\t0,15\t0,2\nA\t0,04\t0,01\t0\n"
       "B\t0,0123456\t9E-2\t0,02\nC\t0\t-0,02\t0,16\nЦелевая доходность\t0,15\n"},
      {"commas, decimal point",
       "Бумага,A,B,C\nДоходность,0.1,0.15,0.2\nA,0.04,0.01,0\nB,0.0123456,9E-2,0.02\n"
       "C,0,-0.02,0.16\nЦелевая доходность,0.15\n"},
      {"commas, quoted decimal commas",
       "Бумага,A,B,C\nДоходность,\"0,1\",\"0,15\",\"0,2\"\nA,\"0,04\",\"0,01\",0\n"
       "B,\"0,0123456\",9E-2,\"0,02\"\nC,0,\"-0,02\",\"0,16\"\nЦелевая доходность,\"0,15\"\n"},
      {"byte-order mark, padded rows, blank lines, quotes, other labels",
       "\xEF\xBB\xBF\"Тикер\";\"A\";B;C;;\r\n;;;;;\r\nдоходность; 0,1 ;0,15;0,2;;\r\n"
       "x;0,04;0,01;0;;\r\ny;0,0123456;9E-2;0,02;;\r\nz;0;-0,02;0,16;;\r\n"
       "Цель;0,15;;;;\r\n;;;;;\r\n"},
  };
  // Every layout is read under both separators, and the expected problem carries the caller's
  // separator, so decimal marks are rewritten to it whatever the file used. In the last case the
  // block's row labels (x, y, z) differ from the header, and the names still come only from the
  // first row.
  for (const Case& c : cases) {
    for (const char separator : {',', '.'}) {
      const ProblemFile file = Read(c.text, separator);
      EXPECT_EQ(file.format, ProblemFormat::Csv) << c.name;
      EXPECT_EQ(file.problem, ThreeSecurities(separator)) << c.name << ", separator " << separator;
    }
  }
}

TEST(ProblemCsvFileTest, RemembersTheLineOfEachPartAndKeepsEmptyValues) {
  const ProblemFile file =
      Read("Бумага;;\n\nДоходность;;0,2\nA;1;\"\"\n;;\n\"\";0;1\n\"Целевая доходность\";\"\"\n");
  EXPECT_EQ(file.lines.returns, 3);
  EXPECT_EQ(file.lines.covRows, (std::vector<std::int64_t>{4, 6}));
  EXPECT_EQ(file.lines.targetReturn, 7);
  // Empty names are no names; empty values stay empty texts.
  EXPECT_FALSE(file.problem.HasNames());
  EXPECT_EQ(file.problem.count, 2);
  EXPECT_EQ(file.problem.returns, (std::vector<std::string>{"", "0,2"}));
  EXPECT_EQ(file.problem.CovCell(2, 1), "");
  EXPECT_EQ(file.problem.targetReturn, "");
}

TEST(ProblemCsvFileTest, NamesTheLineFieldAndWhatWasExpected) {
  const std::string names = "Бумага;A;B;C\n";
  const std::string returns = "Доходность;0,1;0,15;0,2\n";
  const std::string block = "A;0,04;0,01;0\nB;0,01;0,09;0,02\nC;0;0,02;0,16\n";
  const std::string target = "Целевая доходность;0,15\n";
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"empty", "\n;;\n",
       "строка 1: файл кончается, ожидалась строка названий бумаг: метка «Бумага», затем от 2 до "
       "2000 названий"},
      {"one name", "Бумага;A\nДоходность;0,1\n",
       "строка 1: ожидалась строка названий бумаг: метка «Бумага», затем от 2 до 2000 названий, "
       "найдено названий: 1"},
      {"no delimiter", "Бумага A B C\n",
       "строка 1: ожидалась строка названий бумаг: метка «Бумага», затем от 2 до 2000 названий, "
       "найдено названий: 0 (поля разделяются «;», «,» или табуляцией)"},
      {"no names", returns + block + target,
       "строка 1: ожидалась строка названий бумаг: метка «Бумага», затем от 2 до 2000 названий, "
       "найдена строка доходностей: названия идут первой строкой"},
      {"short returns", names + "Доходность;0,1;0,15\n" + block + target,
       "строка 2, поле 4: строка кончается, ожидалась доходность бумаги 3 (значений после метки "
       "должно быть: 3, найдено: 2)"},
      {"long row",
       names + returns + "A;0,04;0,01;0\nB;0,01;0,09;0,02;0,5\nC;0;0,02;0,16\n" + target,
       "строка 4, поле 5: лишнее поле \"0,5\" (значений после метки должно быть: 3)"},
      {"not a number", names + returns + "A;0,04;0,01;0\nB;0,01;н/д;0,02\nC;0;0,02;0,16\n" + target,
       "строка 4, поле 3: ожидалось число (ковариация бумаг 2 и 2), найдено \"н/д\""},
      {"both marks", names + "Доходность;0,1;1.000,5;0,2\n" + block + target,
       "строка 2, поле 3: ожидалось число (доходность бумаги 2), найдено \"1.000,5\""},
      {"short block", names + returns + "A;0,04;0,01;0\nB;0,01;0,09;0,02\n" + target,
       "строка 5: ожидалась строка 3 блока ковариаций: метка, затем по числу на бумагу (бумаг: 3), "
       "найдена целевая доходность: в блоке ковариаций строк: 2, а бумаг: 3"},
      {"long block", names + returns + block + "D;0;0;0\n" + target,
       "строка 6: ожидалась строка целевой доходности: метка «Целевая доходность», затем число, "
       "найдено полей: 4: в блоке ковариаций строк больше, чем бумаг (3)"},
      {"ends in the block", names + returns + "A;0,04;0,01;0\n",
       "строка 4: файл кончается, ожидалась строка 2 блока ковариаций: метка, затем по числу на "
       "бумагу (бумаг: 3)"},
      {"no target", names + returns + block,
       "строка 6: файл кончается, ожидалась строка целевой доходности: метка «Целевая "
       "доходность», затем число"},
      {"empty target cell", names + returns + block + "Целевая доходность;\n",
       "строка 6, поле 2: строка кончается, ожидалась целевая доходность (значений после метки "
       "должно быть: 1, найдено: 0)"},
      {"two targets", names + returns + block + "Целевая доходность;0,15;0,2\n",
       "строка 6, поле 3: лишнее поле \"0,2\" (значений после метки должно быть: 1)"},
      {"after the end", names + returns + block + target + "\nИтого;1\n",
       "строка 8: после строки целевой доходности ожидался конец файла, найдено \"Итого\""},
      {"rate not a number", names + returns + block + target + "Безрисковая ставка;нет\n",
       "строка 7, поле 2: ожидалось число (безрисковая ставка), найдено \"нет\""},
      {"after the rate", names + returns + block + target + "безрисковая ставка;0,05\nИтого;1\n",
       "строка 8: после строки безрисковой ставки ожидался конец файла, найдено \"Итого\""},
      {"broken quote", names + "\"Доходность;0,1;0,15;0,2\n",
       "строка 2, поле 1: кавычка, открытая в этом поле, не закрыта до конца файла"},
  };
  for (const Case& c : cases) {
    try {
      // ReadProblemCsvFile is called directly, skipping format detection, so even a first row
      // without a delimiter gets the table reader's message here.
      const ProblemCsvFile file = ReadProblemCsvFile(c.text, ',');
      ADD_FAILURE() << c.name << ": read " << file.problem.count << " securities";
    } catch (const EProblemFileError& e) {
      EXPECT_EQ(e.what(), c.message) << c.name;
    }
  }
}

TEST(ProblemFileTest, TellsTheFormatsApartByContent) {
  struct Case {
    const char* name;
    std::string text;
    ProblemFormat format;
  };
  // A file whose first meaningful line is a count is text: the byte-order mark, '#' comments (even
  // one holding the table's label), blank and whitespace-only lines are passed over before
  // judging. A byte-order mark, a blank CRLF line and a quoted label still leave a table a table.
  const Case cases[] = {
      {"count", "2\n0.1\n0.1 0.2\n1 0\n0 1\n", ProblemFormat::Text},
      {"comments, blanks and a mark first",
       "\xEF\xBB\xBF# Бумага;A;B\n\n  \r\n 2 \r\n0.1\n0.1 0.2\n1 0\n0 1\n", ProblemFormat::Text},
      {"table", "Бумага;A;B\nДоходность;0,1;0,2\nA;1;0\nB;0;1\nЦелевая доходность;0,1\n",
       ProblemFormat::Csv},
      {"table with a mark",
       "\xEF\xBB\xBF\r\n\"Бумага\",A,B\nДоходность,0.1,0.2\nA,1,0\nB,0,1\nЦель,0.1\n",
       ProblemFormat::Csv},
  };
  for (const Case& c : cases) {
    // Read with '.', so the returns are expected with '.'.
    const ProblemFile file = Read(c.text, '.');
    EXPECT_EQ(file.format, c.format) << c.name;
    EXPECT_EQ(file.problem.count, 2) << c.name;
    EXPECT_EQ(file.problem.returns, (std::vector<std::string>{"0.1", "0.2"})) << c.name;
  }
  // A malformed text file still gets the text reader's message, and so does a first line
  // without a delimiter.
  const std::pair<std::string, std::string> malformed[] = {
      {"# count\n1\n", "строка 2: ожидалось число бумаг, целое от 2 до 2000, найдено \"1\""},
      {"\n3;4\n", "строка 2: ожидалось 1 поле (число бумаг, целое от 2 до 2000), найдено полей: 2"},
      {"Бумага A B\n",
       "строка 1: ожидалось 1 поле (число бумаг, целое от 2 до 2000), найдено полей: 3"},
  };
  for (const auto& [text, message] : malformed) {
    try {
      Read(text);
      ADD_FAILURE() << "read " << text;
    } catch (const EProblemFileError& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
}

TEST(ProblemFileTest, OpenSaveOpenGivesTheSameProblem) {
  // Names with a delimiter, with quotes and empty, an emptied covariance cell, and a return in
  // exponent form: each must survive writing in both formats.
  Problem unusual = ThreeSecurities(',');
  unusual.names = {"A;1", "say \"hi\"", ""};
  unusual.CovCell(3, 3).clear();
  unusual.returns[0] = "-1E-3";
  Problem unnamed = ThreeSecurities(',');
  unnamed.names.clear();
  Problem withRate = ThreeSecurities(',');
  withRate.riskFree = "0,05";
  for (const ProblemFormat format : {ProblemFormat::Csv, ProblemFormat::Text}) {
    for (const Problem& p : {ThreeSecurities(','), unusual, unnamed, withRate}) {
      std::ostringstream saved;
      ASSERT_TRUE(WriteProblemFile(p, format, ',', saved));
      const ProblemFile opened = Read(saved.str());
      EXPECT_EQ(opened.format, format);
      std::ostringstream savedAgain;
      ASSERT_TRUE(WriteProblemFile(opened.problem, format, ',', savedAgain));
      EXPECT_EQ(Read(savedAgain.str()).problem, opened.problem) << saved.str();
      // The second save must match the first byte for byte, so one read and write settles a
      // problem's saved form.
      EXPECT_EQ(savedAgain.str(), saved.str());
      // The numbers come back exactly; a table names the securities, the text format cannot.
      EXPECT_EQ(opened.problem.covGrid, p.covGrid) << saved.str();
      EXPECT_EQ(opened.problem.returns, p.returns);
      EXPECT_EQ(opened.problem.targetReturn, p.targetReturn);
      EXPECT_EQ(opened.problem.riskFree, p.riskFree);
    }
  }
}

// Junk of the characters tables are made of either reads or fails with a message; never a
// crash (the sanitised run checks memory too) or another exception. Pasting never throws.
TEST(ProblemFileTest, JunkFailsWithAMessage) {
  // A fixed seed makes every run try the same 500 texts. The alphabet repeats ';', '"' and '\n' to
  // make them likelier and holds the byte-order mark and '#'; every other round starts with a
  // valid names row so the reader gets past it.
  std::mt19937 random(11);
  const std::string alphabet = "0123456789.,;;\t\"\"\"\r\n\n\n aE-\xEF\xBB\xBF#";
  const std::string header = "Бумага;A;B\n";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> length(0, 120);
  for (int round = 0; round < 500; ++round) {
    std::string text = round % 2 == 0 ? header : "";
    const std::size_t size = length(random);
    for (std::size_t k = 0; k < size; ++k) text += alphabet[pick(random)];
    try {
      Read(text);
    } catch (const EProblemFileError& e) {
      // A refusal must carry a non-empty message.
      EXPECT_NE(std::string(e.what()), "");
    }
    // Pasting is tried on every text, whether the file reader refused it or not.
    EXPECT_NO_THROW(ParseTextBlock(text, ','));
  }
}

TEST(ProblemFileTest, NumberTextsTakeTheWindowsSeparator) {
  Problem p = ThreeSecurities('.');
  p.returns[1] = "0,15";
  p.CovCell(2, 3) = "x.5";
  // "0,15" already has ',' and stays as it is; "x.5" is not a number, so its '.' is left alone.
  ConvertNumberTexts(p, ',');
  Problem expected = ThreeSecurities(',');
  expected.CovCell(2, 3) = "x.5";
  EXPECT_EQ(p, expected);
  // Only the file's own extension counts, in any letter case; a dot in a directory name does not
  // make one, and a name with no dot at all is Text.
  EXPECT_EQ(ProblemFormatForFileName("/tmp/a.b/Задача.CSV"), ProblemFormat::Csv);
  EXPECT_EQ(ProblemFormatForFileName("задача.txt"), ProblemFormat::Text);
  EXPECT_EQ(ProblemFormatForFileName("csv"), ProblemFormat::Text);
}

TEST(ProblemCsvFileTest, WritesSemicolonsAndTheGivenSeparator) {
  std::ostringstream out;
  Problem p = ThreeSecurities(',');
  p.returns[2] = "0.2";
  // The writer always uses ';' and CRLF, whatever the separator; "0.2" comes out with '.' here
  // and, with ',' below, as "0,2", so each number is written with the given separator.
  ASSERT_TRUE(WriteProblemCsvFile(p, '.', out));
  EXPECT_EQ(out.str(),
            "Бумага;A;B;C\r\n"
            "Доходность;0.1;0.15;0.2\r\n"
            "A;0.04;0.01;0\r\n"
            "B;0.0123456;9E-2;0.02\r\n"
            "C;0;-0.02;0.16\r\n"
            "Целевая доходность;0.15\r\n");
  std::ostringstream unnamed;
  // With no names, the writer labels the header and each covariance row 1..N.
  p.names.clear();
  ASSERT_TRUE(WriteProblemCsvFile(p, ',', unnamed));
  EXPECT_TRUE(unnamed.str().starts_with("Бумага;1;2;3\r\nДоходность;0,1;0,15;0,2\r\n1;0,04"))
      << unnamed.str();
}

}  // namespace
}  // namespace kelvora
