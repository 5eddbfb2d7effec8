// The CSV table reader over what spreadsheets write, its failures, and the line writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "problem/CsvTable.h"

namespace kelvora {
namespace {

using Fields = std::vector<std::string>;

// Drops each row's line number so cases can compare fields alone.
std::vector<Fields> FieldsOf(const CsvTable& table) {
  std::vector<Fields> rows;
  for (const CsvRow& row : table.rows) rows.push_back(row.fields);
  return rows;
}

TEST(CsvTableTest, DetectsTheDelimiterSpreadsheetsWrite) {
  struct Case {
    const char* name;
    std::string text;
    char delimiter;
    std::vector<Fields> rows;
  };
  // ReadCsvTable is given no delimiter and must pick it from the text. The last case has no ';' at
  // all, and ';' is what the table reports.
  const Case cases[] = {
      {"semicolons, decimal comma",
       "Бумага;A;B\nДоходность;0,1;0,2\n",
       ';',
       {{"Бумага", "A", "B"}, {"Доходность", "0,1", "0,2"}}},
      {"semicolons, decimal point",
       "Бумага;A;B\nДоходность;0.1;0.2\n",
       ';',
       {{"Бумага", "A", "B"}, {"Доходность", "0.1", "0.2"}}},
      {"tabs, decimal comma",
       "Бумага\tA\tB\nДоходность\t0,1\t0,2\n",
       '\t',
       {{"Бумага", "A", "B"}, {"Доходность", "0,1", "0,2"}}},
      {"commas, decimal point",
       "Бумага,A,B\nДоходность,0.1,0.2\n",
       ',',
       {{"Бумага", "A", "B"}, {"Доходность", "0.1", "0.2"}}},
      // Numbers with a decimal comma in quotes, as some spreadsheets export to ','.
      {"commas, quoted decimal commas",
       "Бумага,A,B\nДоходность,\"0,1\",\"0,2\"\n",
       ',',
       {{"Бумага", "A", "B"}, {"Доходность", "0,1", "0,2"}}},
      // A name with a comma does not make ',' the delimiter.
      {"tabs, comma in a name",
       "Бумага\tAcme, Inc.\tB\nДоходность\t0.1\t0.2\n",
       '\t',
       {{"Бумага", "Acme, Inc.", "B"}, {"Доходность", "0.1", "0.2"}}},
      // With a decimal comma, ',' never splits, even where it would split more rows.
      {"one column of decimal commas", "0,5\n1,25\n", ';', {{"0,5"}, {"1,25"}}},
  };
  for (const Case& c : cases) {
    const CsvTable table = ReadCsvTable(c.text);
    EXPECT_EQ(table.delimiter, c.delimiter) << c.name;
    EXPECT_EQ(FieldsOf(table), c.rows) << c.name;
  }
}

TEST(CsvTableTest, ReadsQuotesLineEndsAndPadding) {
  // The text opens with a UTF-8 byte-order mark, which must not end up in the first field, and its
  // last line has no line end.
  const std::string text =
      "\xEF\xBB\xBF"
      "Бумага;\"A;1\";\"say \"\"hi\"\"\"\r\n"
      "\r\n"
      "Целевая доходность;0,15;;\r\n"
      ";;;\r\n"
      "x;\"two\r\nlines\";\"\";\r\n"
      "last;  spaced  ";
  const CsvTable table = ReadCsvTable(text);
  EXPECT_EQ(table.delimiter, ';');
  ASSERT_EQ(table.rows.size(), 4u);
  EXPECT_EQ(table.rows[0].fields, (Fields{"Бумага", "A;1", "say \"hi\""}));
  EXPECT_EQ(table.rows[0].line, 1);
  // Trailing empty cells are padding; a blank row and a row of empty cells are skipped.
  EXPECT_EQ(table.rows[1].fields, (Fields{"Целевая доходность", "0,15"}));
  EXPECT_EQ(table.rows[1].line, 3);
  // A quoted empty field is kept even at the end; a quoted line break stays in its field.
  EXPECT_EQ(table.rows[2].fields, (Fields{"x", "two\r\nlines", ""}));
  EXPECT_EQ(table.rows[2].line, 5);
  // Unquoted spaces are kept as written here; only CsvNumberText trims them.
  EXPECT_EQ(table.rows[3].fields, (Fields{"last", "  spaced  "}));
  EXPECT_EQ(table.rows[3].line, 7);
}

TEST(CsvTableTest, NamesTheLineAndFieldOfABrokenQuote) {
  struct Case {
    const char* name;
    std::string text;
    std::int64_t line;
    int field;
    const char* message;
  };
  const Case cases[] = {
      {"unterminated", "a;b\nc;\"open\n\nmore\n", 2, 2,
       "строка 2, поле 2: кавычка, открытая в этом поле, не закрыта до конца файла"},
      {"text after the quote", "a;b;c\nd;e;\"f\"g;h\n", 2, 3,
       "строка 2, поле 3: после закрывающей кавычки ожидался разделитель или конец строки, "
       "найдено \"g;h\""},
  };
  for (const Case& c : cases) {
    try {
      ReadCsvTable(c.text);
      ADD_FAILURE() << c.name << ": read";
    } catch (const ECsvError& e) {
      EXPECT_EQ(e.Line(), c.line) << c.name;
      EXPECT_EQ(e.Field(), c.field) << c.name;
      EXPECT_STREQ(e.what(), c.message) << c.name;
    }
  }
}

TEST(CsvTableTest, NumberTextsTakeEitherMarkAndGiveTheCallersSeparator) {
  struct Case {
    const char* field;
    char separator;
    std::optional<std::string> text;
  };
  // Either '.' or ',' is read as the decimal mark, spaces around are trimmed, and the text comes
  // back with the caller's separator. Both marks, two marks, no digits, trailing letters and "nan"
  // give nullopt.
  const Case cases[] = {
      {"0,15", '.', "0.15"},         {"0.15", ',', "0,15"},
      {" -1,5E-3 ", ',', "-1,5E-3"}, {"12", ',', "12"},
      {"1e5", '.', "1e5"},           {"1.000,5", ',', std::nullopt},
      {"1,2,3", '.', std::nullopt},  {",", ',', std::nullopt},
      {"", ',', std::nullopt},       {"abc", ',', std::nullopt},
      {"0,1x", ',', std::nullopt},   {"nan", '.', std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CsvNumberText(c.field, c.separator), c.text) << c.field;
  }
}

TEST(CsvTableTest, WrittenLinesReadBackAsTheSameFields) {
  const std::vector<Fields> rows = {
      {"Бумага", "A;B", "with \"quotes\"", "two\nlines"},
      {"Доходность", "0,1", "", ""},
  };
  std::string text;
  for (const Fields& row : rows) text += CsvLine(row, ';');
  // CsvLine ends each line with CRLF and quotes empty fields, so trailing empty values are not
  // dropped as padding when read back.
  EXPECT_EQ(CsvLine(rows[1], ';'), "Доходность;0,1;\"\";\"\"\r\n");
  const CsvTable table = ReadCsvTable(text);
  // The ';' used by the writer must be the delimiter detected on reading.
  EXPECT_EQ(table.delimiter, ';');
  EXPECT_EQ(FieldsOf(table), rows);
}

}  // namespace
}  // namespace kelvora
