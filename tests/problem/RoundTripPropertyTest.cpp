// Whatever Kelvora writes, it reads back: problems with generated names (quotes, commas,
// semicolons, line breaks, tabs, Cyrillic) and numbers, written in both formats with the
// decimal separator of either locale, read back as the same problem.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>

#include "problem/ProblemFile.h"

namespace kelvora {
namespace {

class TProblemGenerator {
 public:
  explicit TProblemGenerator(unsigned seed) : random_(seed) {}

  Problem Next(char separator) {
    const int n = Uniform(2, 7);
    Problem p = Problem::WithCount(n);
    for (int k = 0; k < n; ++k) p.names.push_back(Name());
    p.targetReturn = Number(separator);
    for (std::string& text : p.returns) text = Number(separator);
    for (std::string& text : p.covGrid) text = Number(separator);
    return p;
  }

 private:
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // Never empty and never a row label, as the window names its securities.
  std::string Name() {
    static const std::vector<std::string> kPieces = {
        "A", "Акции", " ",    "\"",  ",",   ";",         "\n", "\r\n",     "\t",
        "ё", "Ltd.",  "\"\"", "0,5", "1.5", "Облигации", "#",  "\xC2\xA0", "'"};
    std::string name;
    const int count = Uniform(1, 6);
    for (int k = 0; k < count; ++k) name += kPieces[static_cast<std::size_t>(Uniform(0, 17))];
    return name;
  }

  std::string Digits(int low, int high) {
    std::string digits;
    for (int k = Uniform(low, high); k > 0; --k) digits += static_cast<char>('0' + Uniform(0, 9));
    return digits;
  }

  // A number as a person or the window writes it: sign, digits, a fraction with the
  // separator, an exponent; now and then an empty cell.
  std::string Number(char separator) {
    if (Uniform(0, 15) == 0) return {};
    std::string text = Uniform(0, 3) == 0 ? "-" : "";
    text += Digits(1, 3);
    if (Uniform(0, 1) == 1) text += separator + Digits(1, 12);
    if (Uniform(0, 4) == 0)
      text +=
          (Uniform(0, 1) == 1 ? "E" : "e") + std::string(Uniform(0, 1) ? "-" : "") + Digits(1, 3);
    return text;
  }

  std::mt19937 random_;
};

TEST(RoundTripPropertyTest, WhatIsWrittenReadsBackEqual) {
  TProblemGenerator generator(2024);
  for (int round = 0; round < 300; ++round) {
    for (const char separator : {',', '.'}) {
      const Problem p = generator.Next(separator);
      for (const ProblemFormat format : {ProblemFormat::Csv, ProblemFormat::Text}) {
        std::ostringstream out;
        ASSERT_TRUE(WriteProblemFile(p, format, separator, out));
        std::istringstream in(out.str());
        const ProblemFile back = ReadProblemFile(in, separator);
        Problem expected = p;
        // The text format has no place for names.
        if (format == ProblemFormat::Text) expected.names.clear();
        ASSERT_EQ(back.format, format) << out.str();
        ASSERT_EQ(back.problem, expected) << out.str();

        // Opened in the other locale, the numbers take its separator and nothing else changes.
        const char other = separator == ',' ? '.' : ',';
        std::istringstream again(out.str());
        ProblemFile elsewhere = ReadProblemFile(again, other);
        ConvertNumberTexts(elsewhere.problem, separator);
        ASSERT_EQ(elsewhere.problem, expected) << out.str();
      }
    }
  }
}

}  // namespace
}  // namespace kelvora
