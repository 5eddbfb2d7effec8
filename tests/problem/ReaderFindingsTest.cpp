// What the readers of problem files and pasted blocks say about input that spreadsheets,
// editors and old programs really write: invisible characters named, a broken quote reported
// where it is, old Mac line ends, numbers without a digit, numbers out of range, a decimal
// point and a decimal comma in either locale, names on several lines.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "problem/CsvTable.h"
#include "problem/ProblemCsvFile.h"
#include "problem/ProblemFile.h"
#include "problem/ProblemValues.h"
#include "problem/QuotedText.h"
#include "problem/TextBlock.h"

namespace kelvora {
namespace {

ProblemFile Read(const std::string& text, char separator = ',') {
  std::istringstream in(text);
  return ReadProblemFile(in, separator);
}

std::string ReadError(const std::string& text, char separator = ',') {
  try {
    Read(text, separator);
  } catch (const EProblemFileError& e) {
    return e.what();
  }
  return "(read)";
}

TEST(QuotedTextTest, NamesWhatAReaderCannotSee) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"0,1\xEF\xBB\xBF", "\"0,1<U+FEFF>\""},
      {"0,5\xC2\xA0", "\"0,5<U+00A0>\""},
      {"\xE2\x88\x92"
       "0,5",
       "\"<U+2212>0,5\""},
      {"1\xE2\x80\x89"
       "000,5",
       "\"1<U+2009>000,5\""},
      {"1\xE2\x80\xAF"
       "000",
       "\"1<U+202F>000\""},
      {"0\xE2\x80\x8B,5", "\"0<U+200B>,5\""},
      {"\xE2\x80\x93"
       "1",
       "\"<U+2013>1\""},
      {"\xEF\xBC\x90,5", "\"<U+FF10>,5\""},
      {"\xC2\x85", "\"<U+0085>\""},
      // Visible text stays as it is; bytes that are not UTF-8 and controls are written out.
      {"н/д", "\"н/д\""},
      {"say \"hi\" \\", "\"say \\\"hi\\\" \\\\\""},
      {std::string("\x01\xFF\0\t", 4), "\"\\x01\\xFF\\x00\\x09\""},
      {"\xC0\xAF\xED\xA0\x80", "\"\\xC0\\xAF\\xED\\xA0\\x80\""},
  };
  for (const Case& c : cases) EXPECT_EQ(QuotedText(c.text), c.shown) << c.shown;
  EXPECT_EQ(VisibleText("A\xC2\xA0"
                        "B"),
            "A<U+00A0>B");
}

// Each reader quotes what it found through the same naming.
TEST(ReaderFindingsTest, InvisibleCharactersAreNamedInEveryReadersMessage) {
  const std::string table =
      "Бумага;A;B\nДоходность;0,1\xEF\xBB\xBF;0,2\nA;1;0\nB;0;1\nЦелевая доходность;0,1\n";
  EXPECT_EQ(ReadError(table),
            "строка 2, поле 2: ожидалось число (доходность бумаги 1), найдено \"0,1<U+FEFF>\"");
  EXPECT_EQ(ProblemCellMessage({ProblemCell::Kind::CovCell, 2, 1,
                                "\xE2\x88\x92"
                                "0,5"}),
            "ковариация в столбце 2, строке 1 не число: \"<U+2212>0,5\"");
  EXPECT_EQ(TextBlockErrorText(ParseTextBlock("0,1\t0,2\xC2\xA0\n", ',')),
            "Вставляемый блок: строка 1, столбец 2: \"0,2<U+00A0>\" не число.");
}

TEST(ReaderFindingsTest, ABrokenQuoteIsReportedAtItsLine) {
  // Decimal points: ',' is a candidate delimiter, and read at ',' the names row would split.
  const std::string rest = "Доходность;0.1;0.2\nA;1;0\nB;0;1\nЦелевая доходность;0.1\n";
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"unterminated", "Бумага;\"Acme, Inc;B\n" + rest,
       "строка 1, поле 2: кавычка, открытая в этом поле, не закрыта до конца файла"},
      {"text after the quote", "Бумага;\"Acme, Inc\" Ltd;B\n" + rest,
       "строка 1, поле 2: после закрывающей кавычки ожидался разделитель или конец строки, "
       "найдено \"Ltd;B\""},
      {"later row", "Бумага;A;B\nДоходность;0.1;0.2\nA;1;0\nB;\"0;1\nЦелевая доходность;0.1\n",
       "строка 4, поле 2: кавычка, открытая в этом поле, не закрыта до конца файла"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadError(c.text, '.'), c.message) << c.name;
}

TEST(ReaderFindingsTest, ALoneCarriageReturnEndsALine) {
  const ProblemFile table =
      Read("Бумага;A;B\r\rДоходность;0,1;0,2\rA;1;0\rB;0;1\rЦелевая доходность;0,1\r");
  EXPECT_EQ(table.format, ProblemFormat::Csv);
  EXPECT_EQ(table.problem.names, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(table.lines.covRows, (std::vector<std::int64_t>{4, 5}));
  EXPECT_EQ(table.problem.targetReturn, "0,1");
  const ProblemFile text = Read("# old\r2\r\r0.1\r0.1 0.2\r\n1 0\r0 1\r");
  EXPECT_EQ(text.format, ProblemFormat::Text);
  EXPECT_EQ(text.problem.returns, (std::vector<std::string>{"0.1", "0.2"}));
  EXPECT_EQ(text.lines.covRows, (std::vector<std::int64_t>{6, 7}));
  // The lines are counted as the reader saw them.
  EXPECT_EQ(ReadError("2\r0.1\r0.1\r"),
            "строка 3: ожидалось 2 поля (доходности бумаг), найдено "
            "полей: 1");
  EXPECT_EQ(ReadError("Бумага;A;B\rДоходность;0,1;x\r"),
            "строка 2, поле 3: ожидалось число (доходность бумаги 2), найдено \"x\"");
}

// A lone mark, or a mark and an exponent, has no digit: no number in a file, a table or a
// pasted block, although a typed cell of the window reads a lone separator as 0.
TEST(ReaderFindingsTest, ANumberNeedsADigit) {
  for (const std::string text : {".", ",", "+.e1", "-,E5", ".e"}) {
    Problem p = Problem::WithCount(2);
    p.targetReturn = "0,1";
    p.returns = {"0,1", text};
    p.covGrid = {"1", "0", "0", "1"};
    EXPECT_THROW(ReadProblemValues(p, ','), EProblemValueError) << text;
    EXPECT_EQ(ReadError("Бумага;A;B\nДоходность;0,1;" + text +
                        "\nA;1;0\nB;0;1\nЦелевая доходность;0,1\n"),
              "строка 2, поле 3: ожидалось число (доходность бумаги 2), найдено \"" + text + "\"");
    EXPECT_EQ(ParseTextBlock(text, ',').status, TextBlockStatus::NotANumber) << text;
  }
  Problem typed = Problem::WithCount(2);
  typed.targetReturn = ",";
  typed.returns = {"0,1", "0,2"};
  typed.covGrid = {"1", "0", "0", "1"};
  EXPECT_EQ(ReadProblemValues(typed, ',', TNumberRule::Typed).targetReturn, 0.0L);
}

TEST(ReaderFindingsTest, ANumberOutOfRangeIsSaidToBe) {
  EXPECT_EQ(ReadError("Бумага;A;B\nДоходность;0,1;1E5000\nA;1;0\nB;0;1\nЦелевая доходность;0,1\n"),
            "строка 2, поле 3: число вне допустимого диапазона (доходность бумаги 2): "
            "\"1E5000\"");
  EXPECT_EQ(ProblemCellMessage({ProblemCell::Kind::TargetReturn, 0, 0, "-1,5e4933"}),
            "целевая доходность вне допустимого диапазона: \"-1,5e4933\"");
  EXPECT_EQ(TextBlockErrorText(ParseTextBlock("1 1E5000", ',')),
            "Вставляемый блок: строка 1, столбец 2: число \"1E5000\" вне допустимого диапазона.");
  // Too small for the range is no error: it reads as the nearest denormal or zero.
  EXPECT_EQ(CsvNumber("1E-5000"), 0.0L);
}

// Fields are split at blanks or ';', so either mark is unambiguous in the text format: both
// read, in every locale, as in a table.
TEST(ReaderFindingsTest, TheTextFormatReadsAPointAndACommaAlike) {
  const ProblemFile file = Read("2\n0.15\n0,1 0.2\n0,04 0\n0 0.09\n");
  for (const char separator : {',', '.'}) {
    const ProblemValues values = ReadProblemValues(file.problem, separator);
    EXPECT_EQ(values.targetReturn, 0.15L);
    EXPECT_EQ(values.returns, (std::vector<Extended>{0.1L, 0.2L}));
    EXPECT_EQ(values.V(0, 0), 0.04L);
    EXPECT_EQ(values.V(1, 1), 0.09L);
  }
}

// What the window writes in a point locale: ';' between fields, decimal points, and a name
// with commas on several lines, which read at ',' would split into many rows.
TEST(ReaderFindingsTest, ANameWithCommasOnSeveralLinesReadsBack) {
  std::string name = "Acme, Inc.";
  for (int line = 0; line < 60; ++line) name += "\nline, " + std::to_string(line) + ", more";
  Problem p = Problem::WithCount(2);
  p.names = {name, "B, \"the\" second"};
  p.targetReturn = "0.1";
  p.returns = {"0.1", "0.2"};
  p.covGrid = {"0.04", "0", "0", "0.09"};
  std::ostringstream out;
  ASSERT_TRUE(WriteProblemCsvFile(p, '.', out));
  const ProblemFile back = Read(out.str(), '.');
  EXPECT_EQ(back.format, ProblemFormat::Csv);
  EXPECT_EQ(back.problem, p);
  EXPECT_EQ(ReadCsvTable(out.str()).delimiter, ';');
}

}  // namespace
}  // namespace kelvora

namespace kelvora {
namespace {

// Found by fuzzing the readers with a write-and-read-back check: what reads is written so
// that it reads again the same.
TEST(ReaderFindingsTest, WhatReadsIsWrittenSoThatItReadsAgain) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      // Not a comment where read; it must not become one where written.
      {"a field starting with '#'", "2\n0.1\n0.1 0.2\n #x 0\n0 1\n"},
      // A label is free: a security may bear the target's.
      {"a security named as the target's label",
       "Бумага;A;Целевая доходность\nДоходность;0,1;0,2\nx;1;0\ny;0;1\nЦелевая доходность;0,1\n"},
      {"an empty target", "2\n;\n0.1; 0.2\n1; \n0; 1\n"},
  };
  for (const Case& c : cases) {
    const ProblemFile file = Read(c.text);
    std::ostringstream out;
    ASSERT_TRUE(WriteProblemFile(file.problem, file.format, ',', out)) << c.name;
    const ProblemFile back = Read(out.str());
    EXPECT_EQ(back.format, file.format) << c.name;
    EXPECT_EQ(back.problem, file.problem) << c.name << ":\n" << out.str();
  }
}

}  // namespace
}  // namespace kelvora
