// kelvora-solve over both problem formats, and its output for scripts (--output tsv|json):
// raw values that read back as the same long double, the shown texts, names, and the risk.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ResultOutput.h"
#include "cli/SolveCommand.h"
#include "cli/SolveOptions.h"
#include "support/CommandRun.h"

namespace kelvora {
namespace {

using testing::CommandRun;

// Hands the arguments and the text, given as the input, to testing::RunCommandOn with
// RunSolveCommand; the empty default serves runs that read only named files.
CommandRun Solve(std::vector<std::string> arguments, const std::string& input = "") {
  return testing::RunCommandOn(RunSolveCommand, arguments, input);
}

// KELVORA_EXAMPLES_DIR comes from outside these files; the file name is joined to it with a single
// "/".
std::string Example(const char* file) {
  return std::string(KELVORA_EXAMPLES_DIR) + "/" + file;
}

// std::from_chars must both succeed and consume the whole text, so trailing characters in a field,
// such as "0.5x", fail the test with the text shown; on failure the value stays 0.
Extended Parsed(const std::string& text) {
  Extended value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_EQ(error, std::errc()) << text;
  EXPECT_EQ(end, text.data() + text.size()) << text;
  return value;
}

// Splits the output at newlines, then each line at every tab, keeping empty fields:
// "risk\t\tnan\tNAN" gives four fields with an empty second one.
std::vector<std::vector<std::string>> TsvRows(const std::string& out) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string>& row = rows.emplace_back();
    std::size_t at = 0;
    for (;;) {
      const std::size_t tab = line.find('\t', at);
      // With no tab left, npos as the count takes the rest of the line; otherwise tab - at is the
      // field's length.
      row.push_back(line.substr(at, tab == std::string::npos ? tab : tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
  }
  return rows;
}

// The default text output: each security's number and its weight to ten decimals, then the risk
// row, all tab-separated.
const char* const kThreeSecuritiesText =
    "1\t0.3409090909\n2\t0.3181818182\n3\t0.3409090909\nrisk\t0.1971386222\n";

// The .csv and .txt examples hold the same three-security problem, so their default outputs must
// match byte for byte.
TEST(SolveFormatsTest, TheTableExampleSolvesAsTheTextExample) {
  const CommandRun text = Solve({Example("three-securities.txt")});
  const CommandRun table = Solve({Example("three-securities.csv")});
  EXPECT_EQ(text.out, kThreeSecuritiesText) << text.err;
  EXPECT_EQ(table.out, text.out) << table.err;
  // The table's decimal commas become the separator asked for, whatever it is.
  EXPECT_EQ(Solve({"--separator", ",", Example("three-securities.csv")}).out,
            "1\t0,3409090909\n2\t0,3181818182\n3\t0,3409090909\nrisk\t0,1971386222\n");
}

TEST(SolveFormatsTest, TsvGivesRawWeightsTextsNamesContributionsAndRisk) {
  const CommandRun run = Solve({"--output", "tsv", Example("three-securities.csv")});
  ASSERT_EQ(run.exitCode, kExitSolved) << run.err;
  const auto rows = TsvRows(run.out);
  // One header row, three security rows and the risk row make five.
  ASSERT_EQ(rows.size(), 5u) << run.out;
  EXPECT_EQ(rows[0], (std::vector<std::string>{"security", "name", "weight", "text", "marginal",
                                               "contribution", "share"}));
  // The hand-solved weights 15/44, 7/22, 15/44 and risk sqrt(0.15 * 0.2590909...)...
  const Extended exact[] = {15.0L / 44, 7.0L / 22, 15.0L / 44};
  const char* const names[] = {"Облигации", "Акции А", "Акции Б"};
  const char* const texts[] = {"0.3409090909", "0.3181818182", "0.3409090909"};
  // V w = (0.74, 1.71, 2.68) / 44 and w'V w = 171 / 4400, by hand.
  const Extended vw[] = {0.74L / 44, 1.71L / 44, 2.68L / 44};
  const Extended sigma = std::sqrt(171.0L / 4400);
  // k runs over the rows after the header, so rows[k] is security k, and the hand-solved arrays
  // are indexed k - 1.
  for (int k = 1; k <= 3; ++k) {
    const auto& row = rows[static_cast<std::size_t>(k)];
    ASSERT_EQ(row.size(), 7u);
    EXPECT_EQ(row[0], std::to_string(k));
    EXPECT_EQ(row[1], names[k - 1]);
    // At least 17 significant digits, and the value, not the rounded text.
    EXPECT_GE(std::strspn(row[2].c_str() + 2, "0123456789"), 17u) << row[2];
    // The difference is taken in Extended before narrowing, so the 1e-17 bound checks the raw
    // value to long double accuracy, not to double rounding.
    EXPECT_NEAR(static_cast<double>(Parsed(row[2]) - exact[k - 1]), 0.0, 1e-17);
    EXPECT_EQ(row[3], texts[k - 1]);
    const Extended v = vw[k - 1];
    // Marginal risk is (V w)_k / sigma and the contribution is w_k times that; for security 1 this
    // is (0.74 / 44) / sqrt(171 / 4400).
    EXPECT_NEAR(static_cast<double>(Parsed(row[4]) - v / sigma), 0.0, 1e-17);
    EXPECT_NEAR(static_cast<double>(Parsed(row[5]) - exact[k - 1] * v / sigma), 0.0, 1e-17);
    // The share is a percentage of the variance, 100 w_k (V w)_k / sigma²: about 14.75, 31.82 and
    // 53.43, summing to 100. These values are in the tens, hence the looser 1e-14.
    EXPECT_NEAR(static_cast<double>(Parsed(row[6]) - 100 * exact[k - 1] * v / (sigma * sigma)), 0.0,
                1e-14);
  }
  // The risk row leaves the name empty and carries both the raw value and the ten-decimal text.
  EXPECT_EQ(rows[4][0], "risk");
  EXPECT_EQ(rows[4][1], "");
  EXPECT_NEAR(static_cast<double>(Parsed(rows[4][2])), 0.19713862220, 1e-10);
  EXPECT_EQ(rows[4][3], "0.1971386222");
}

TEST(SolveFormatsTest, JsonGivesTheSameValuesWithNamesEscaped) {
  // Weights 1/2 each; the variance 0.078125 is exact, so the risk is sqrtl of it.
  const std::string table =
      "Бумага;\"A \"\"1\"\"\";B\\C\nДоходность;0,125;0,25\nA;0,0625;0\nB;0;0,25\n"
      "Целевая доходность;0,1875\n";
  // The CSV header's quoted field with doubled quotes gives the name A "1", and B\C keeps its
  // backslash. JSON must escape both, as \" and \\.
  const CommandRun run = Solve({"--output=json", "--separator", ",", "-"}, table);
  ASSERT_EQ(run.exitCode, kExitSolved) << run.err;
  const Extended sigma = std::sqrt(0.078125L);
  // The expected risk comes from RawNumberText itself, so the comparison below checks the JSON
  // layout; the length check afterwards pins the digit count.
  const std::string risk = RawNumberText(sigma);
  // V w = (1/32, 1/8): the shares of the variance are 20 and 80 percent.
  const auto raw = [](Extended x) { return RawNumberText(x); };
  EXPECT_EQ(run.out,
            "{\n  \"weights\": [\n"
            "    {\"security\": 1, \"name\": \"A \\\"1\\\"\", \"weight\": 0.5, \"text\": \"0,5\", "
            "\"marginal\": " +
                raw(0.03125L / sigma) + ", \"contribution\": " + raw(0.5L * (0.03125L / sigma)) +
                ", \"share\": 20},\n"
                "    {\"security\": 2, \"name\": \"B\\\\C\", \"weight\": 0.5, \"text\": \"0,5\", "
                "\"marginal\": " +
                raw(0.125L / sigma) + ", \"contribution\": " + raw(0.5L * (0.125L / sigma)) +
                ", \"share\": 80}\n"
                "  ],\n  \"risk\": {\"value\": " +
                risk + ", \"text\": \"0,2795084972\"},\n  \"diversificationRatio\": " +
                raw(0.375L / sigma) + ",\n  \"effectiveCount\": 2\n}\n");
  EXPECT_EQ(risk.size(), 23u) << risk;  // "0." and 21 digits

  // A text file has no names; a risk that is not a number is null, its text NAN (exit 3).
  const CommandRun nan = Solve({"--output", "json", "-"}, "2\n0.3\n0.1 0.2\n1 2\n2 1\n");
  EXPECT_EQ(nan.exitCode, kExitNoSolution);
  EXPECT_NE(nan.out.find("{\"security\": 2, \"name\": null, \"weight\": "), std::string::npos)
      << nan.out;
  EXPECT_NE(nan.out.find("\"risk\": {\"value\": null, \"text\": \"NAN\"}"), std::string::npos)
      << nan.out;
  // A variance below zero has no contributions.
  EXPECT_NE(nan.out.find("\"marginal\": null, \"contribution\": null, \"share\": null"),
            std::string::npos)
      << nan.out;
  const CommandRun nanTsv = Solve({"--output", "tsv", "-"}, "2\n0.3\n0.1 0.2\n1 2\n2 1\n");
  // In TSV the same risk row has an empty name, the raw value "nan" and the text "NAN".
  EXPECT_NE(nanTsv.out.find("\nrisk\t\tnan\tNAN\n"), std::string::npos) << nanTsv.out;
}

TEST(SolveFormatsTest, RawNumbersReadBackAsTheSameLongDouble) {
  // The fixed seed gives the same 2000 values on every run.
  std::mt19937_64 random(11);
  // Exponents reach ±4000, far outside double's range of about ±1024.
  std::uniform_real_distribution<double> exponent(-4000.0, 4000.0);
  std::uniform_int_distribution<int> sign(0, 1);
  for (int round = 0; round < 2000; ++round) {
    // Every bit of the 64-bit significand set at random, over the whole exponent range.
    const Extended mantissa = static_cast<Extended>(random() | (1ULL << 63)) / 0x1p63L;
    const Extended value =
        std::ldexp(mantissa, static_cast<int>(exponent(random))) * (sign(random) ? -1 : 1);
    const std::string text = RawNumberText(value);
    EXPECT_EQ(Parsed(text), value) << text;
    // Raw numbers never take a decimal comma, whatever separator or locale is in force.
    EXPECT_EQ(text.find(','), std::string::npos);
  }
  EXPECT_EQ(RawNumberText(0.0L), "0");
  EXPECT_EQ(RawNumberText(-1.5L), "-1.5");
  // 2^-20 is exact in decimal, so all 14 of its digits appear. 1e-5 has no exact binary form, so
  // its round-tripping text needs 21 digits.
  EXPECT_EQ(RawNumberText(0x1p-20L), "9.5367431640625e-07");
  EXPECT_EQ(RawNumberText(1e-5L), "9.99999999999999999995e-06");
  EXPECT_EQ(RawNumberText(std::numeric_limits<Extended>::infinity()), "inf");
}

TEST(SolveFormatsTest, BadOutputAndMalformedTablesExitWithAMessage) {
  const CommandRun output = Solve({"--output", "xml", "-"});
  EXPECT_EQ(output.exitCode, kExitBadInput);
  // A bad --output value prints the message followed by the usage text on standard error.
  EXPECT_EQ(output.err, "kelvora-solve: --output \"xml\": ожидалось text, tsv или json\n" +
                            std::string(kSolveUsage) + "\n");
  const CommandRun table =
      Solve({"-"}, "Бумага;A;B\nДоходность;0,1;0,2\nA;1;0\nB;0;н/д\nЦелевая доходность;0,1\n");
  EXPECT_EQ(table.exitCode, kExitBadInput);
  // Nothing reaches standard output when the input is refused.
  EXPECT_EQ(table.out, "");
  EXPECT_EQ(
      table.err,
      "kelvora-solve: стандартный ввод: строка 4, поле 3: ожидалось число (ковариация бумаг 2 "
      "и 2), найдено \"н/д\"\n");
}

}  // namespace
}  // namespace kelvora
