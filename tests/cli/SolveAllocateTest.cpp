// kelvora-solve --allocate: the order in whole lots made of each mode's answer, in every
// output form, and each refusal naming the security. The orders are worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/SolveCommand.h"
#include "support/SolveCase.h"

namespace kelvora {
namespace {

// Two uncorrelated securities, returns 0.1 and 0.2, variances 0.04 and 0.09: the tangency
// portfolio at 0.05 is (3/7, 4/7); at the target 0.25 the answer is (-0.5, 1.5).
const std::string kTwo = "2\n0.25\n0.1 0.2\n0.04 0\n0 0.09\nriskfree 0.05\n";
// Lots of 1000 and 1250 for 10 000: targets 4285.71 and 5714.29, so (4, 4) (deviation 1000)
// beats (5, 4) (1428.6); (4, 5) is over budget.
const std::string kTwoPriced = kTwo + "price 100 1250\nlot 10 1\n";
// Lots of 90 (a sale) and 100 for 1000: targets -500 and 1500; selling six lots pays for
// fifteen, selling five leaves only fourteen.
const std::string kTwoShort = kTwo + "lot 2 1\nprice 45 100\n";
// The three-security example at 0.15, (15, 14, 15) / 44 of 300 000: 37 lots of 2719, 14 of
// 6850 and 1023 of 100.
const std::string kThreeTable =
    "Бумага;Сбер;ГМК;Облигация\nДоходность;0,1;0,15;0,2\nСбер;0,04;0,01;0\nГМК;0,01;0,09;0,02\n"
    "Облигация;0;0,02;0,16\nЦелевая доходность;0,15\nЦена;271,9;6850;100\nЛот;10;1;1\n";

using AllocateCase = testing::SolveCase;

// Each instance runs one testing::SolveCase from the list below. The fixture adds no state or
// set-up of its own, so everything a run needs and everything it expects travels in that case.
// Test names come from each case's name through the lambda that closes the list.
class SolveAllocate : public ::testing::TestWithParam<AllocateCase> {};

// One body covers both outcomes. A solved case expects kExitSolved and the order on standard
// output. A refusal expects kExitBadInput, an empty standard output and a message naming the
// security, the line or the option at fault.
TEST_P(SolveAllocate, PrintsTheOrderOrSaysWhyThereIsNone) {
  // How the command is run and how its streams are compared is left to ExpectSolveCase, so a
  // change there changes every case here at once. In BudgetBelowEveryLot both lots cost 1000 (100
  // × 10 and 1000 × 1), which is above 999. In the trailing-price case a price row one cell short
  // leaves security 2 without a price.
  testing::ExpectSolveCase(GetParam());
}

// In TangencyText a lot costs 100 × 10 = 1000 and 1250 × 1 = 1250, so four of each spend 9000 of
// 10 000, giving weights 0.4 and 0.5. In ShortSoldAtThePrice, selling six lots of 2 × 45 = 90
// brings 540, and 1000 + 540 − 15 × 100 leaves 40. In the table, 37 × 10 × 271.9 + 14 × 6850 +
// 1023 × 100 = 298 803 leaves 1197, and 100 603 / 300 000 gives the first weight. LongOnly has no
// lot line and its 50 lots at 100 come to 5000, so a lot there is one unit.
INSTANTIATE_TEST_SUITE_P(
    Cases, SolveAllocate,
    ::testing::Values(
        AllocateCase{"TangencyText",
                     {"--tangency", "--allocate", "10000"},
                     kTwoPriced,
                     kExitSolved,
                     "1\t4\t4000\t0.4\n2\t4\t5000\t0.5\ncash\t1000\n",
                     "заявка на бюджет 10000: потрачено 9000, остаток 1000, отклонение от "
                     "целевых сумм 1000"},
        AllocateCase{"ShortSoldAtThePrice",
                     {"--allocate=1000"},
                     kTwoShort,
                     kExitSolved,
                     "1\t-6\t-540\t-0.54\n2\t15\t1500\t1.5\ncash\t40\n",
                     "остаток 40, отклонение от целевых сумм 40"},
        AllocateCase{"TableWithNamesAsTsv",
                     {"--allocate", "300000", "--output", "tsv"},
                     kThreeTable,
                     kExitSolved,
                     "security\tname\tlots\tamount\tweight\n"
                     "1\tСбер\t37\t100603\t0.335343333333333333329\n"
                     "2\tГМК\t14\t95900\t0.319666666666666666671\n"
                     "3\tОблигация\t1023\t102300\t0.340999999999999999997\n"
                     "cash\t\t\t1197\t0.00398999999999999999986\n",
                     "остаток 1197"},
        // Deviation 1669.73 + 445.45 + 27.27 from the targets 102 272.73, 95 454.55, 102 272.73.
        AllocateCase{"TableWithNamesAsJson",
                     {"--allocate", "300000", "--output", "json"},
                     kThreeTable,
                     kExitSolved,
                     "{\"order\": [\n"
                     "  {\"security\": 1, \"name\": \"Сбер\", \"lots\": 37, \"amount\": 100603, "
                     "\"weight\": 0.335343333333333333329},\n"
                     "  {\"security\": 2, \"name\": \"ГМК\", \"lots\": 14, \"amount\": 95900, "
                     "\"weight\": 0.319666666666666666671},\n"
                     "  {\"security\": 3, \"name\": \"Облигация\", \"lots\": 1023, \"amount\": "
                     "102300, \"weight\": 0.340999999999999999997}\n],\n\"cash\": 1197,\n"
                     "\"deviation\": 2142.45454545454549589,\n"
                     "\"trackingRisk\": 0.00113091629962949818661,\n\"proven\": true}\n",
                     "отклонение от целевых сумм 2142.454545"},
        AllocateCase{"LongOnly",
                     {"--long-only", "--allocate", "10000"},
                     "2\n0.15\n0.1 0.2\n0.04 0\n0 0.09\nprice 100 1000\n",
                     kExitSolved,
                     "1\t50\t5000\t0.5\n2\t5\t5000\t0.5\ncash\t0\n",
                     "остаток 0"},
        AllocateCase{"NoPrices",
                     {"--allocate", "1000"},
                     kTwo,
                     kExitBadInput,
                     "",
                     "задача не задаёт цены бумаг: для --allocate нужна строка «price p1 ... pN»"},
        AllocateCase{"PriceNotGivenNamesTheSecurity",
                     {"--allocate", "300000"},
                     "Бумага;Сбер;ГМК\nДоходность;0,1;0,2\nСбер;0,04;0\nГМК;0;0,09\n"
                     "Целевая доходность;0,15\nЦена;;6850\n",
                     kExitBadInput,
                     "",
                     "нет цены: бумага 1 (Сбер) — цена не задана"},
        // A spreadsheet's row without its last, empty, cell reads as that price not given.
        AllocateCase{"TrailingPriceNotGivenNamesTheSecurity",
                     {"--allocate", "300000"},
                     "Бумага;Сбер;ГМК\nДоходность;0,1;0,2\nСбер;0,04;0\nГМК;0;0,09\n"
                     "Целевая доходность;0,15\nЦена;271,9\n",
                     kExitBadInput,
                     "",
                     "нет цены: бумага 2 (ГМК) — цена не задана"},
        AllocateCase{"PriceNotANumber",
                     {"--allocate", "1000"},
                     kTwo + "price 100 abc\n",
                     kExitBadInput,
                     "",
                     "строка 7: цена — бумага 2: ожидалось число, найдено \"abc\""},
        AllocateCase{"LotNotWhole",
                     {"--allocate", "1000"},
                     kTwo + "price 100 100\nlot 1.5 1\n",
                     kExitBadInput,
                     "",
                     "размер лота должен быть целым положительным числом: бумага 1 — лот 1.5"},
        AllocateCase{"BudgetBelowEveryLot",
                     {"--allocate", "999"},
                     kTwo + "price 100 1000\nlot 10 1\n",
                     kExitBadInput,
                     "",
                     "бюджета 999 не хватает ни на один лот ни одной бумаги"},
        AllocateCase{"BudgetNotPositive",
                     {"--allocate", "0"},
                     kTwoPriced,
                     kExitBadInput,
                     "",
                     "--allocate \"0\": бюджет должен быть больше нуля"},
        AllocateCase{"NotWithTheFrontier",
                     {"--frontier", "--allocate", "1000"},
                     kTwoPriced,
                     kExitBadInput,
                     "",
                     "--allocate несовместимо с --check, --frontier и --composition"}),
    [](const ::testing::TestParamInfo<AllocateCase>& param) { return param.param.name; });

}  // namespace
}  // namespace kelvora
